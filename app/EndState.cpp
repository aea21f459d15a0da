/*
 * Builds a plain-text summary of a run by reading the live game objects at the moment of the call.
 * EndStateText appends one line per fact and passes decimal values through Fixed, so equal states
 * give equal text. The frame, scene, level, stars and coins lines are written on every call, while
 * the helicopter, fuel, step and counters lines are left out when the object they read is missing.
 * Nothing is changed in the game.
 */
#include "EndState.h"

#include <cmath>
#include <cstdio>
#include <filesystem>

#include "core/Math.h"
#include "flow/FlowUtil.h"
#include "flow/GameData.h"
#include "flow/GameManager.h"
#include "flow/LevelHandler.h"
#include "helicopter/FuelManager.h"
#include "hud/GamePlayUiManager.h"
#include "hud/MissionSteps.h"
#include "loop/Engine.h"
#include "missions/FireEndScript.h"
#include "missions/HealthHandler.h"
#include "scene/Object.h"
#include "scene/Scene.h"

namespace skylift {

namespace {

// A number with a fixed count of decimals; a value that rounds to zero reads "0", never "-0".
std::string Fixed(double v, int decimals) {
    const double scale = std::pow(10.0, decimals);
    double rounded = std::round(v * scale) / scale;
    // Negative zero compares equal to 0, so this assignment drops its sign. For example, -0.04 at
    // one decimal becomes round(-0.4) = -0, and prints as "0.0" instead of "-0.0".
    if (rounded == 0) rounded = 0;
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, rounded);
    return text;
}

std::string Vector(sky::Vec3 v, int decimals) {
    return Fixed(v.x, decimals) + " " + Fixed(v.y, decimals) + " " + Fixed(v.z, decimals);
}

// The win is tested first because a shown finish screen without isFinish counts as a loss. With no
// HUD only IsLost() decides, so the answer is then "lost" or "playing".
std::string Outcome(const LevelHandler& level, const GamePlayUiManager* hud) {
    if (hud && hud->isFinish) return "won";
    if (level.IsLost() || (hud && IsShown(hud->finishScreen))) return "lost";
    return "playing";
}

}  // namespace

std::string EndStateText(sky::Engine& engine, uint64_t framesRun) {
    std::string text = "frame " + std::to_string(framesRun) + "\n";
    text += "scene " + engine.ActiveScene().Name() + "\n";
    const GameManager* gm = GameManager::instance;
    const GamePlayUiManager* hud = GamePlayUiManager::instance;
    // While LevelSelectionParent is shown no level counts as in play, even if a handler exists.
    // The null also drops the step and counters lines further down.
    LevelHandler* level = gm && !IsShown(gm->LevelSelectionParent) ? gm->CurrentLevelHandler() : nullptr;
    if (level)
        text += "level " + std::to_string(gm->currentLevelNumber) + " " + Outcome(*level, hud) + "\n";
    else
        text += "level none\n";
    if (const sky::Object* heli = gm ? gm->_player.Get() : nullptr) {
        const sky::Transform& t = heli->GetTransform();
        // Angles from -180 to 180: a level helicopter reads 0, not 0 one time and 359.9 the next.
        const sky::Vec3 e = t.EulerAngles();
        const sky::Vec3 angles(sky::WrapAngle180(e.x), sky::WrapAngle180(e.y), sky::WrapAngle180(e.z));
        text += "helicopter " + Vector(t.Position(), 2) + " rotation " + Vector(angles, 1) + "\n";
    }
    if (const FuelManager* fuel = hud ? hud->fuelManagerObj.Get() : nullptr)
        text += "fuel " + std::to_string(fuel->currentIndex) + " " + Fixed(fuel->currentFillAmount, 2) + "\n";
    if (level) {
        const MissionStep step = MissionSteps().Current(*level);
        text += "step " + std::to_string(step.index) + " " + std::to_string(step.done) + " of " +
                std::to_string(step.total) + "\n";
        const sky::Object& root = level->GetObject();
        // A level without a fire or a target still prints both fields, as 0, so the line keeps its
        // shape for comparison.
        const FireEndScript* fire = root.GetComponentInChildren<FireEndScript>(true);
        const HealthHandler* target = root.GetComponentInChildren<HealthHandler>(true);
        text += "counters checkpoints " + std::to_string(level->currentCheckpoints) + " containers " +
                std::to_string(level->currentContainer) + " star " +
                std::to_string(int(level->collectedStar)) + " water " +
                Fixed(hud ? hud->waterfillCount : 0, 1) + " captured " +
                Fixed(hud ? hud->capturedCount : 0, 1) + " fire " + Fixed(fire ? fire->FireHealth : 0, 1) +
                " target " + std::to_string(target ? target->CurrentHealth : 0) + " behind " +
                std::to_string(int(level->distanceNotMaintained)) + "\n";
    }
    text += "stars";
    std::error_code ec;
    // Level files are probed from 0 upwards and the count ends at the first missing number.
    // Passing ec makes a file system error end the loop as well, instead of throwing.
    for (int32_t n = 0;
         std::filesystem::exists(engine.AssetPath("levels", "level_" + std::to_string(n), ".json"), ec); ++n)
        text += " " + std::to_string(Store().GetInt(LevelHandler::StarKey(n)));
    text += "\n";
    // The running total wins over the stored one, which is read only when no GameData exists.
    const int32_t coins = GameData::instance ? GameData::instance->totalCoins : Store().GetInt("Coins");
    text += "coins " + std::to_string(coins) + "\n";
    return text;
}

}  // namespace skylift
