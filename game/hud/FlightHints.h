#pragma once
// What stands in the way of the mission's step at this moment, said on the objective panel in
// place of the step line while it holds:
// - the ladder's key pressed (or the ladder down) straight over the pick-up column but higher
//   than it reaches: how low to go, in the ALTITUDE reading;
// - the helicopter set down somewhere in the level after it has flown (a roof, a pad beside the
//   finish), where the stick does nothing: the climb control of the device in use.
// Resting on a pad the mission wants it on (an oxygen pad while it loads) says nothing.

#include <string>

#include "hud/MissionSteps.h"
#include "scene/Handle.h"

namespace skylift {

class LevelHandler;
class PickPointHandler;

class FlightHints {
public:
    /// {reach}: the altitude to go below.
    std::string tooHighText = "Too high: go below {reach} m";
    /// Control names in braces, as ExpandControls takes them.
    std::string groundedText = "On the ground: hold {climb} to climb";
    /// Seconds of game time on the ground before the grounded line shows (a touch and go says
    /// nothing).
    float groundedDelay = 0.5f;

    /// The line for this frame ("" when nothing is in the way); called once per frame.
    std::string Line(const LevelHandler& level, const MissionStep& step);

private:
    const LevelHandler* level_ = nullptr;
    /// The pick point over which the ladder was asked for while too high.
    sky::Handle<PickPointHandler> tooHighAt_;
    bool flown_ = false;
    float grounded_ = 0;
};

}  // namespace skylift
