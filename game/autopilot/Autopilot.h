#pragma once
// The autopilot: plays the game scene the way a player does. Every frame it reads the world
// (the helicopter, the level's objects, the HUD), answers the screens (the objective dialog's
// Go, a refuel), picks what to do next in the level (MissionPlanner) or in free flight (fly to
// a level's marker), keeps clear of buildings by climbing over them, and moves the HUD's
// controls with its hands, through one device (PilotHands). It never moves the helicopter or
// touches a level's state itself.
//
// It lives on an object that survives scene loads, so that one autopilot plays on through
// restarts and the levels that follow.

#include <cstdint>
#include <string>
#include <vector>

#include "autopilot/MissionPlanner.h"
#include "autopilot/PilotFlight.h"
#include "autopilot/PilotHands.h"
#include "autopilot/PilotTerrain.h"
#include "scene/Component.h"
#include "scene/Handle.h"

namespace skylift {

class GameManager;
class LevelHandler;
class LevelNumberSpawner;
class TutorialManager;

class Autopilot : public sky::Component {
public:
    /// In free flight: the level to fly to (its marker, or the tutorial's trigger for level 0);
    /// -1 waits where it is.
    int32_t goToLevel = -1;
    /// Real seconds an objective dialog stays up before Go is pressed (a watched run leaves
    /// time to read it; a headless one none).
    float readingTime = 0;
    /// Logs where it is and where it goes, twice a second (SKYLIFT_AUTOPILOT_TRACE=1).
    bool trace = false;

    void OnFrame() override;
    void OnDisable() override;

    /// What it is doing now ("flying through Ring3"), for the log and the tests.
    const std::string& Activity() const { return activity_; }
    /// Lets go of every control.
    void LetGo();
    /// Plays through this device only (touch until told).
    void SetDevice(autopilot::PilotDevice device);
    autopilot::PilotDevice Device() const;
    /// Takes a screen's button with the device (see PilotHands::Choose).
    bool Choose(sky::Object* button);

private:
    /// A new game scene: the HUD's controls are found again and everything seen is forgotten.
    void Bind(GameManager& gm);
    bool FreeFlight(const autopilot::HeliState& s, const sky::Object& heli, autopilot::Plan& plan);
    void Hover(const autopilot::HeliState& s, autopilot::Plan& plan);
    void SetActivity(const std::string& what);
    /// The heights that clear what is on the way to the leg's goal, looked at a few times a second.
    void UpdateClearance(const autopilot::HeliState& s, const autopilot::Plan& plan, const sky::Object& heli);

    autopilot::PilotHands hands_;
    autopilot::PilotTerrain terrain_;
    autopilot::MissionPlanner planner_;
    sky::Handle<GameManager> gm_;
    /// The scene's tutorial trigger and level markers, found once per scene.
    sky::Handle<TutorialManager> tutorial_;
    std::vector<sky::Handle<LevelNumberSpawner>> markers_;
    sky::Handle<LevelHandler> level_;
    bool bound_ = false;
    bool hovering_ = false;
    sky::Vec3 hoverPoint_{0};
    float hoverHeading_ = 0;
    int clearanceCountdown_ = 0;
    float minHeight_ = 0;
    float obstacleDistance_ = 1e9f;
    double dialogSince_ = -1;
    std::string activity_;
};

}  // namespace skylift
