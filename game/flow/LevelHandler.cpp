/*
 * Sets up the HUD and ropes for one level's mission, counts its progress and turns the end of the
 * level into stars. The counters set the gate flags that LevelSuccess checks; LevelSuccess then
 * stores the stars and tells the HUD only of a win. LevelLost and LevelSuccess shut each other out
 * through `lost_` and `earnedStars_`. ShownStars is the reading side, used by the success screen
 * to show and pay this run's result.
 */
#include "flow/LevelHandler.h"

#include "core/Log.h"
#include "flow/FlowUtil.h"
#include "flow/GameManager.h"
#include "flow/HeliLink.h"
#include "hud/GamePlayUiManager.h"
#include "path/PathFollower.h"
#include "render/MeshRenderer.h"
#include "ui/Text.h"

namespace skylift {

SKY_REGISTER(LevelHandler) {
    r.Field("mainObjective", &LevelHandler::mainObjective);
    r.Field("missions", &LevelHandler::missions);
    r.Field("steps", &LevelHandler::steps);
    r.Field("starLine", &LevelHandler::starLine);
    r.Field("totalCheckpoints", &LevelHandler::totalCheckpoints);
    r.Field("currentCheckpoints", &LevelHandler::currentCheckpoints);
    r.Field("totalContainers", &LevelHandler::totalContainers);
    r.Field("currentContainer", &LevelHandler::currentContainer);
    r.Field("allCheckpointsAchieved", &LevelHandler::allCheckpointsAchieved);
    r.Field("allContainersDropped", &LevelHandler::allContainersDropped);
    r.Field("checkPointLevel", &LevelHandler::checkPointLevel);
    r.Field("chaseLevel", &LevelHandler::chaseLevel);
    r.Field("policeChase", &LevelHandler::policeChase);
    r.Field("shipParking", &LevelHandler::shipParking);
    r.Field("isTankChase", &LevelHandler::isTankChase);
    r.Field("rescueMission", &LevelHandler::rescueMission);
    r.Field("waterTank", &LevelHandler::waterTank);
    r.Field("saveContainers", &LevelHandler::saveContainers);
    r.Field("oxygenTanks", &LevelHandler::oxygenTanks);
    r.Field("vehicles", &LevelHandler::vehicles);
    r.Field("differentAngles", &LevelHandler::differentAngles);
    r.Field("isWaterTankLevel", &LevelHandler::isWaterTankLevel);
    r.Field("extreameWeather", &LevelHandler::extreameWeather);
    r.Field("levelComplete", &LevelHandler::levelComplete);
    r.Field("distanceNotMaintained", &LevelHandler::distanceNotMaintained);
    r.Field("collectedStar", &LevelHandler::collectedStar);
    r.Method("UpdateCheckPointCount", &LevelHandler::UpdateCheckPointCount);
    r.Method("UpdateContainerCount", &LevelHandler::UpdateContainerCount);
    r.Method("LevelSuccess", &LevelHandler::LevelSuccess);
}

// Level 3 gives "LevelsStar3". Saved records are found by this text, so changing it would lose
// them.
std::string LevelHandler::StarKey(int32_t levelNumber) { return "LevelsStar" + std::to_string(levelNumber); }

void LevelHandler::OnFirstFrame() {
    GameManager* gm = GameManager::instance;
    GamePlayUiManager* hud = GamePlayUiManager::instance;
    if (!gm || !hud) {
        sky::LogError(
            "LevelHandler: no GameManager or HUD in the scene; the level's panels stay as they are");
        return;
    }

    // Without `differentAngles` the arrow's mesh and the camera switcher keep the state they have
    // in the scene.
    if (differentAngles) {
        sky::Object* arrow = gm->FollowArrow.Get();
        if (arrow && !arrow->Children().empty())
            if (auto* mesh = arrow->Children()[0]->GetComponent<sky::MeshRenderer>())
                mesh->SetEnabled(!isWaterTankLevel);
        // The camera-angle switcher belongs to the helicopter's cameras; found by its name.
        if (sky::Object* rig = gm->smoothCamera.Get())
            if (sky::Component* angles = rig->GetComponentByTypeName("CameraAngles"))
                angles->SetEnabled(true);
    }

    // Each panel is written both ways, so a panel this mission does not use is hidden even if it
    // was showing before.
    SetShown(hud->tankHealthObject, isTankChase);
    SetShown(hud->fireMissileBtn, isTankChase);
    SetShown(hud->targetImage, isTankChase);

    SetShown(gm->rope, waterTank);
    SetShown(hud->waterFilled, waterTank);
    SetShown(hud->fireHealth, waterTank);

    SetShown(gm->magneticRope, saveContainers);
    SetShown(hud->containersObj, saveContainers);
    SetShown(hud->magnetBtn, saveContainers);
    if (saveContainers)
        if (sky::Text* total = hud->totalContainers.Get())
            total->SetText("/" + std::to_string(totalContainers));
}

// Has to keep the branch order of LevelSuccess. With `shipParking` and `isTankChase` both set,
// LevelSuccess takes the parking branch and its star pickup, so this returns false.
bool LevelHandler::ThirdStarByDistance() const {
    // The first set flag decides, as in LevelSuccess.
    if (checkPointLevel) return false;
    return chaseLevel || policeChase || (!shipParking && isTankChase);
}

void LevelHandler::UpdateCheckPointCount() {
    if (!checkPointLevel) return;
    ++currentCheckpoints;
    // The count is raised first: with a total of 3 the third call sets the flag, and a fourth
    // leaves it set.
    if (currentCheckpoints == totalCheckpoints) allCheckpointsAchieved = true;
}

void LevelHandler::UpdateContainerCount() {
    if (!saveContainers) return;
    ++currentContainer;
    // The magnet is switched off for every counted container, the last one included, and even when
    // there is no HUD to show the count.
    if (GameManager::instance) HeliReleaseMagnet(*GameManager::instance);
    if (GamePlayUiManager* hud = GamePlayUiManager::instance)
        if (sky::Text* text = hud->containersText.Get()) text->SetText(std::to_string(currentContainer));
    if (currentContainer == totalContainers) allContainersDropped = true;
}

namespace {

// A star record only rises; a stored value that is no star count (hand-edited) is replaced.
void RaiseStarRecord(const std::string& key, int32_t stars) {
    auto& store = Store();
    const int32_t stored = store.GetInt(key);
    // A stored 2 stays when 1 is earned and becomes 3 when 3 is earned. A stored 7 is no star
    // count, so even 1 replaces it.
    if (stored >= 0 && stored <= 3 && stored >= stars) return;
    store.SetInt(key, stars);
}

}  // namespace

int32_t LevelHandler::ShownStars(int32_t levelNumber) {
    const GameManager* gm = GameManager::instance;
    const LevelHandler* level = GameManager::CurrentLevel();
    // The run's own stars count only for the level in the world and only once LevelSuccess has
    // given some. With a record of 3 and a replay that earned 2, this returns 2; for another level
    // it returns the record.
    if (level && gm && gm->currentLevelNumber == levelNumber && level->earnedStars_ > 0)
        return level->earnedStars_;
    return Store().GetInt(StarKey(levelNumber));
}

void LevelHandler::PauseVehicles() {
    for (const auto& v : vehicles)
        if (sky::PathFollower* follower = v.Get()) follower->Pause();
}

// A single star does not protect from losing, because LevelSuccess also gives 1 when the gate is
// not passed. Once `lost_` is set, later LevelSuccess calls return before they touch stars or
// records.
void LevelHandler::LevelLost() {
    // A passed gate (2 or 3 stars) is a win, and the success screen is final.
    if (lost_ || earnedStars_ >= 2) return;
    lost_ = true;
    PauseVehicles();
    // The -1 appears only in the log line, when no GameManager is published.
    const int32_t number = GameManager::instance ? GameManager::instance->currentLevelNumber : -1;
    sky::LogInfo("level " + std::to_string(number) + " is lost: nothing wins it until it is started again");
}

// May be called again after a failed gate. A checkpoint level called too early stores 1 star and
// shows no success screen; called again with all checkpoints reached, it gives 2 or 3 and
// finishes.
void LevelHandler::LevelSuccess() {
    GameManager* gm = GameManager::instance;
    if (!gm) {
        sky::LogError("LevelHandler: LevelSuccess without a GameManager; nothing is stored");
        return;
    }
    if (lost_) {
        sky::LogInfo("LevelHandler: level " + std::to_string(gm->currentLevelNumber) +
                     " was lost; LevelSuccess changes nothing");
        return;
    }
    // This call's result: 1 for reaching here, 2 for a passed gate, 3 with the bonus.
    int32_t stars = 1;
    // The three mission types whose bonus is never having fallen behind the chased vehicle.
    auto distanceBonus = [&] {
        // Falling behind costs only the third star: the win still gives 2.
        stars = 2;
        if (!distanceNotMaintained) {
            stars = 3;
            sky::LogNoise("here iam");
        }
    };
    // Reads `collectedStar` at the moment of the call, so the star has to be picked up before the
    // level is finished.
    auto starBonus = [&] { stars = collectedStar ? 3 : 2; };

    bool won = true;
    // The first set flag decides and the rest are ignored: with `checkPointLevel` and `chaseLevel`
    // both set, only the checkpoints matter. Reordering the branches changes the result of levels
    // with several flags, and ThirdStarByDistance would have to follow.
    if (checkPointLevel) {
        won = allCheckpointsAchieved;
        if (won) {
            levelComplete = true;
            starBonus();
            sky::LogInfo("CheckPoint Achieved Finish");
        }
    } else if (chaseLevel) {
        sky::LogInfo("Chase complete....Level Finished");
        PauseVehicles();
        levelComplete = true;
        distanceBonus();
    } else if (policeChase) {
        sky::LogInfo("Police Chase complete....Level Finished");
        PauseVehicles();
        levelComplete = true;
        distanceBonus();
    } else if (shipParking) {
        PauseVehicles();
        levelComplete = true;
        starBonus();
    } else if (isTankChase) {
        sky::LogInfo("Tank Destroyed....Level Finished");
        levelComplete = true;
        distanceBonus();
    } else if (rescueMission) {
        sky::LogInfo("Succesfully rescue....Level Finished");
        // Rescue, water tank and oxygen missions check no gate here, so the call itself is the
        // win. Whoever calls has to be sure the task is done.
        starBonus();
    } else if (waterTank) {
        sky::LogInfo("Succesfully Fire Extinguish....Level Finished");
        starBonus();
    } else if (saveContainers) {
        // This gate is set by UpdateContainerCount when the count meets `totalContainers`.
        won = allContainersDropped;
        if (won) {
            sky::LogInfo("Succesfully SaveContainers....Level Finished");
            starBonus();
        }
    } else if (oxygenTanks) {
        sky::LogInfo("Succesfully OxygenCylinder....Level Finished");
        starBonus();
    } else {
        // A level with no mission flag cannot be won; it still stores the 1 star for reaching
        // here.
        won = false;
    }

    // A repeated call cannot lower the run's result: 3 followed by 2 stays 3.
    earnedStars_ = std::max(earnedStars_, stars);
    RaiseStarRecord(StarKey(gm->currentLevelNumber), stars);
    if (!won) return;
    // The stars have to be stored before this call, because the success screen's star group reads
    // them through ShownStars as soon as it is enabled.
    if (GamePlayUiManager* hud = GamePlayUiManager::instance) hud->LevelFinish();
}

}  // namespace skylift
