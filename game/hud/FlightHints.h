#pragma once
// What stands in the way of the mission's step at this moment, said on the objective panel in
// place of the step line while it holds: the ladder's key pressed (or the ladder down) straight
// over the pick-up column but higher than it reaches: how low to go, in the ALTITUDE reading.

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

    /// The line for this frame ("" when nothing is in the way); called once per frame.
    std::string Line(const LevelHandler& level, const MissionStep& step);

private:
    const LevelHandler* level_ = nullptr;
    /// The pick point over which the ladder was asked for while too high.
    sky::Handle<PickPointHandler> tooHighAt_;
};

}  // namespace skylift
