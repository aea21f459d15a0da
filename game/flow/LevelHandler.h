#pragma once
// One per level, on the level's root: the level's objectives, its mission-type flag, its
// progress counters, and the one operation that decides a win and stores the stars.

#include <cstdint>
#include <string>
#include <vector>

#include "reflect/Reflect.h"
#include "scene/Component.h"
#include "scene/Handle.h"

namespace sky {
class PathFollower;
}

namespace skylift {

class LevelHandler : public sky::Component {
public:
    std::string mainObjective;
    /// Entries 0, 1 and 2 are shown in the objective dialog.
    std::vector<std::string> missions;
    /// The HUD's line for each step of the mission, in order; which state of the mission
    /// each entry stands for depends on the mission type (see hud/MissionSteps.h).
    std::vector<std::string> steps;
    /// What earns the level's third star, named on the HUD under the step.
    std::string starLine;
    int32_t totalCheckpoints = 0;
    int32_t currentCheckpoints = 0;
    int32_t totalContainers = 0;
    int32_t currentContainer = 0;
    bool allCheckpointsAchieved = false;
    bool allContainersDropped = false;
    bool checkPointLevel = false;
    bool chaseLevel = false;
    bool policeChase = false;
    bool shipParking = false;
    bool isTankChase = false;
    bool rescueMission = false;
    bool waterTank = false;
    bool saveContainers = false;
    bool oxygenTanks = false;
    /// Path-following vehicles of chase, police-chase and vessel levels.
    std::vector<sky::Handle<sky::PathFollower>> vehicles;
    bool differentAngles = false;
    bool isWaterTankLevel = false;
    bool extreameWeather = false;
    bool levelComplete = false;
    /// Set by the chase vehicle when the helicopter falls behind; costs the third star.
    bool distanceNotMaintained = false;
    /// Set when the level's collectable star is picked up; earns the third star.
    bool collectedStar = false;

    /// Shows the HUD panels and helicopter gear of the level's mission type.
    void OnFirstFrame() override;

    void UpdateCheckPointCount();
    /// A container was delivered (called by the drop points).
    void UpdateContainerCount();
    /// Decides a win, stores the stars and shows the success screen; may run many times. The
    /// stored record only ever rises. A lost level is not won this way.
    void LevelSuccess();
    /// The level is lost (the failure screen, or the helicopter's crash before it): from now on
    /// nothing wins it, pays for it or stores its stars, and its vehicles stop. Starting the level
    /// again makes it anew. A level already won stays won.
    void LevelLost();
    bool IsLost() const { return lost_; }
    /// The stars this run of the level has earned: 0 before LevelSuccess, then 1, 2 or 3.
    int32_t EarnedStars() const { return earnedStars_; }

    /// Whether the third star is kept by never falling behind the chased vehicle (chase,
    /// police-chase and tank levels) rather than earned with the collectable star.
    bool ThirdStarByDistance() const;

    /// The settings key of a level's stars: "LevelsStar" and the number.
    static std::string StarKey(int32_t levelNumber);
    /// The stars the success screen of a level shows and pays: those the level in play earned
    /// in this run, or else its stored record.
    static int32_t ShownStars(int32_t levelNumber);

private:
    void PauseVehicles();

    int32_t earnedStars_ = 0;
    bool lost_ = false;
};

}  // namespace skylift
