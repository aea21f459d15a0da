/*
 * Turns a level number into a level being played. StartLevel checks the number, builds the
 * template's object tree, and only then changes the world: HUD, level selection, helicopter,
 * cameras, rain and sky. The LevelHandler found in the new tree is kept in loaded_, from which
 * CustomeLevelTutorial fills the objective dialog before it stops the time scale. StartLevel
 * therefore has to set loaded_ before it opens the dialog.
 */
#include "flow/LevelManager.h"

#include "core/Log.h"
#include "data/SceneFile.h"
#include "flow/FlowUtil.h"
#include "flow/GameManager.h"
#include "flow/HeliLink.h"
#include "flow/LevelHandler.h"
#include "hud/GamePlayUiManager.h"
#include "loop/Engine.h"
#include "reflect/Reflect.h"
#include "render/RenderSettings.h"
#include "ui/Text.h"

namespace skylift {

SKY_REGISTER(LevelManager) {
    r.Field("_levelPrefabs", &LevelManager::_levelPrefabs);
    r.Method("StartLevel", &LevelManager::StartLevel);
    r.Method("CustomeLevelTutorial", &LevelManager::CustomeLevelTutorial);
}

// The sign is tested before the cast, since -1 as a size_t would be a huge number. With three
// templates, 0 to 2 pass.
bool LevelManager::HasLevel(int32_t levelIndex) const {
    return levelIndex >= 0 && size_t(levelIndex) < _levelPrefabs.size();
}

void LevelManager::StartLevel(int32_t levelIndex) {
    GameManager* gm = GameManager::instance;
    if (!gm) {
        sky::LogError("LevelManager: no GameManager in the scene; level " + std::to_string(levelIndex) +
                      " is not started");
        return;
    }
    if (!HasLevel(levelIndex)) {
        sky::LogError("LevelManager: there is no level " + std::to_string(levelIndex) + " (the list has " +
                      std::to_string(_levelPrefabs.size()) + "); staying in free flight");
        return;
    }
    // Build the level before touching the world, so that a broken template changes nothing.
    auto& engine = sky::Engine::Get();
    std::unique_ptr<sky::Object> tree;
    try {
        tree = engine.LoadTemplate(_levelPrefabs[size_t(levelIndex)]).Build(engine);
    } catch (const sky::DataError& e) {
        sky::LogError("LevelManager: level " + std::to_string(levelIndex) +
                      " cannot be created: " + e.what());
        return;
    }

    SetShown(gm->FollowArrow, true);
    SetShown(gm->miniMap, false);
    if (GamePlayUiManager* hud = GamePlayUiManager::instance) hud->PostLevelLoading();

    // The template keeps its own stored position and rotation.
    sky::Object* level = engine.Attach(std::move(tree));
    LevelHandler* handler = level->GetComponentInChildren<LevelHandler>(true);
    if (!handler) sky::LogError("LevelManager: level " + std::to_string(levelIndex) + " has no LevelHandler");
    // Without a handler this becomes null, so the dialog below is logged as missing and time is
    // not stopped, though the level stays attached.
    loaded_ = handler;
    gm->_levelManager = handler ? &handler->GetTransform() : &level->GetTransform();

    SetShown(gm->LevelSelectionParent, false);
    HeliLeaveGround(*gm);
    CustomeLevelTutorial();

    sky::Transform& root = level->GetTransform();
    sky::Object* player = gm->_player.Get();
    // The root's last child marks the start: with four children, child 3. A child added after it
    // in the template would become the start instead.
    if (player && root.ChildCount() > 0) {
        sky::Transform* start = root.Child(root.ChildCount() - 1);
        sky::Transform& heli = player->GetTransform();
        heli.SetPosition(start->Position());
        heli.SetRotation(start->Rotation());
        if (sky::Object* follow = gm->_followCamera.Get())
            follow->GetTransform().SetPositionAndRotation(heli.Position(), heli.Rotation());
        if (sky::Object* mapCam = gm->_miniMapCamera.Get()) {
            sky::Vec3 p = mapCam->GetTransform().Position();
            // Only x and z follow the helicopter; the map camera keeps its own height.
            mapCam->GetTransform().SetPosition({heli.Position().x, p.y, heli.Position().z});
        }
    }
    // Comes after the helicopter has been turned to the start's rotation.
    HeliUpdateStartRotation();

    const bool storm = handler && handler->extreameWeather;
    SetShown(gm->RainParticles, storm);
    // Sky 0 goes with the storm and sky 1 with everything else, a level without a handler
    // included.
    const size_t skyIndex = storm ? 0 : 1;
    if (skyIndex < gm->skyBoxes.size())
        sky::SetSky(gm->skyBoxes[skyIndex]);
    else
        sky::LogWarning("GameManager: no sky " + std::to_string(skyIndex) + " in skyBoxes");
    if (storm) sky::LogInfo("extreame weather conditions");
}

void LevelManager::CustomeLevelTutorial() {
    GamePlayUiManager* hud = GamePlayUiManager::instance;
    LevelHandler* level = loaded_.Get();
    if (!hud || !level) {
        sky::LogError("LevelManager: no HUD or no level for the objective dialog");
        return;
    }
    SetShown(hud->ObjectiveDialogue, true);
    if (sky::Text* t = hud->mainObjective.Get()) t->SetText(level->mainObjective);
    for (size_t i = 0; i < 3; ++i) {
        if (i >= hud->missionsTexts.size()) break;
        // Rows beyond the level's missions are emptied, so that no text of an earlier level stays:
        // with two missions, row 2 is cleared.
        if (sky::Text* t = hud->missionsTexts[i].Get())
            t->SetText(i < level->missions.size() ? level->missions[i] : "");
    }
    sky::SetTimeScale(0);
}

}  // namespace skylift
