/*
 * Splits a run that starts on a chosen level into a step before the first frame and one after it,
 * joined by a pending level number. PrepareLevelLaunch checks the level, then marks the tutorial
 * as over and records the number; FinishLevelLaunch takes the number back out and acts on it only
 * for level 0.
 */
#include "flow/LevelLaunch.h"

#include "data/DataError.h"
#include "data/SceneFile.h"
#include "flow/FlowUtil.h"
#include "flow/GameManager.h"
#include "flow/LevelManager.h"
#include "loop/Engine.h"

namespace skylift {

namespace {

bool gTutorialOver = false;
int32_t gPendingLevel = -1;

}  // namespace

int32_t TutorialOverValue() { return gTutorialOver ? 1 : Store().GetInt("TutorialOver"); }

bool PrepareLevelLaunch(sky::Engine& engine, int32_t level, std::string* error) {
    LevelManager* lm = engine.FindComponent<LevelManager>();
    if (!lm || lm->_levelPrefabs.empty()) {
        *error = "the scene \"" + engine.ActiveScene().Name() + "\" has no levels";
        return false;
    }
    const int32_t last = int32_t(lm->_levelPrefabs.size()) - 1;
    if (!lm->HasLevel(level)) {
        *error =
            "there is no level " + std::to_string(level) + " (levels are 0 to " + std::to_string(last) + ")";
        return false;
    }
    // The loaded template is not used here: loading it now turns an unreadable file into a message
    // before any state changes.
    try {
        engine.LoadTemplate(lm->_levelPrefabs[size_t(level)]);
    } catch (const sky::DataError& e) {
        *error = "level " + std::to_string(level) + " cannot be loaded: " + e.what();
        return false;
    }
    gTutorialOver = true;
    // What the level's marker writes. With the tutorial over, the scene start resumes the
    // level it names (1 and up); level 0 is started after the first frame.
    Store().SetInt("lastPlayedLevel", level);
    gPendingLevel = level;
    return true;
}

void FinishLevelLaunch(sky::Engine& engine) {
    // The exchange empties the pending number, so a second call reads -1 and returns.
    const int32_t level = std::exchange(gPendingLevel, -1);
    if (level != 0) return;
    LevelManager* lm = engine.FindComponent<LevelManager>();
    if (!lm || !GameManager::instance) return;
    lm->StartLevel(0);
    GameManager::instance->currentLevelNumber = 0;
}

void ResetLevelLaunch() {
    gTutorialOver = false;
    gPendingLevel = -1;
}

}  // namespace skylift
