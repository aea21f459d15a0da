#pragma once
// A small panel on the HUD with what to do now: in a level its main objective, the line of the
// step the mission is on (it moves on as the mission does: filled, locked on, picked up...;
// see MissionSteps.h) and what earns the third star; in free flight how to start a mission.
// While something stands in the way of the step (too high over a pick-up column, set down mid-
// level; see FlightHints.h) its line shows in place of the step's.

#include <string>

#include "hud/FlightHints.h"
#include "hud/MissionSteps.h"
#include "scene/Component.h"
#include "scene/Handle.h"

namespace sky {
class Text;
}

namespace skylift {

class LevelHandler;

class ObjectiveLine : public sky::Component {
public:
    sky::Handle<sky::Text> objectiveText;
    sky::Handle<sky::Text> missionText;
    /// The third star's line (empty in free flight).
    sky::Handle<sky::Text> starText;
    std::string freeFlightTitle = "FREE FLIGHT";
    std::string freeFlightText = "Fly into a LEVEL marker to start its mission";
    /// Free flight before the tutorial has begun.
    std::string tutorialText = "Fly into the green TUTORIAL ring: {lift} to climb, {stick} to fly";
    /// The star line once the level's gold star is picked up (where it earns the third star).
    std::string starCollectedText = "Gold star collected: finish for three stars";
    /// The star line of a chase, police-chase or tank level once the helicopter fell behind.
    std::string starLostText = "Fell behind: the third star is lost this time";

    void OnFrame() override;

    /// The step line of a level as the panel shows it: the step's line and, for a step that
    /// repeats, the count ("Follow the rings (2/5)").
    static std::string StepLine(const LevelHandler& level, const MissionStep& step);
    /// The level's star line in its present state.
    std::string StarLine(const LevelHandler& level) const;

    /// The lines said in place of the step's.
    FlightHints hints;

private:
    MissionSteps steps_;
    const LevelHandler* shownLevel_ = nullptr;
    MissionStep shownStep_;
    std::string stepLine_, hint_;
};

}  // namespace skylift
