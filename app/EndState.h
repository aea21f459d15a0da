#pragma once
// The state a run ends in, as text (the command line's --end-state FILE): what a replay of an
// input script is checked against. One fact a line, in a fixed order:
//
//   frame 5400                       frames run
//   scene Game
//   level 5 won                      the level in play and its outcome (playing, won, lost);
//                                    "level none" in free flight or another scene
//   helicopter 12.34 20.00 -8.90 rotation 0.0 123.4 -0.2   position (cm), Euler angles (0.1°,
//                                                           -180 to 180)
//   fuel 3 0.57                      segment and its fill
//   step 0 3 of 8                    the mission's step, and how many of a repeated one are done
//   counters checkpoints 3 containers 0 star 1 water 0 captured 0 fire 100 target 100 behind 0
//   stars 3 3 0 0 ...                the stored stars of every level
//   coins 1250
//
// Positions are rounded to centimetres and angles to a tenth of a degree: the text names the
// place, not the last bits of a float.

#include <cstdint>
#include <string>

namespace sky {
class Engine;
}

namespace skylift {

std::string EndStateText(sky::Engine& engine, uint64_t framesRun);

}  // namespace skylift
