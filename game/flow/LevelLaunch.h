#pragma once
// Starting the game with a level already chosen (the command line's --level N): the game
// scene opens with level N started as if its marker had been touched. For the rest of the run
// the tutorial counts as over, without the key "TutorialOver" being written; the only key
// written is the one the marker writes, "lastPlayedLevel".

#include <cstdint>
#include <string>

namespace sky {
class Engine;
}

namespace skylift {

/// "TutorialOver" as this run sees it: 1 in a run started on a level, the stored value otherwise.
int32_t TutorialOverValue();

/// Call with the game scene loaded and before its first frame. False with a message when the
/// scene has no level N or its template cannot be read (nothing is changed then).
bool PrepareLevelLaunch(sky::Engine& engine, int32_t level, std::string* error);
/// Call after the first frame: starts level 0, which the scene start does not resume.
void FinishLevelLaunch(sky::Engine& engine);

/// Back to a plain run (tests).
void ResetLevelLaunch();

}  // namespace skylift
