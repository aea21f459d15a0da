/*
 * Decides how the game scene begins and restarts, and gives other components one way to the level
 * in the world. OnFirstFrame either stops for an unfinished tutorial, resumes the stored level or
 * places the helicopter for free flight. Starting a level goes through LevelManager, which fills
 * `_levelManager`; CurrentLevelHandler then reads the LevelHandler from that root on each call.
 * The published `instance` is set in OnCreate and cleared in OnRemove, so callers have to allow
 * for null.
 */
#include "flow/GameManager.h"

#include <algorithm>

#include "core/Log.h"
#include "core/Random.h"
#include "flow/FlowUtil.h"
#include "flow/HeliLink.h"
#include "flow/LevelHandler.h"
#include "flow/LevelLaunch.h"
#include "flow/LevelManager.h"
#include "hud/GamePlayUiManager.h"
#include "loop/Engine.h"
#include "render/Camera.h"

namespace skylift {

GameManager* GameManager::instance = nullptr;

SKY_REGISTER(GameManager) {
    r.Field("isGameOver", &GameManager::isGameOver);
    r.Field("isGamePaused", &GameManager::isGamePaused);
    r.Field("_player", &GameManager::_player);
    r.Field("_followCamera", &GameManager::_followCamera);
    r.Field("_miniMapCamera", &GameManager::_miniMapCamera);
    r.Field("miniMap", &GameManager::miniMap);
    r.Field("smoothCamera", &GameManager::smoothCamera);
    r.Field("gamePlayToBeShownUI", &GameManager::gamePlayToBeShownUI);
    r.Field("_levelManager", &GameManager::_levelManager);
    r.Field("LevelSelectionParent", &GameManager::LevelSelectionParent);
    r.Field("PlayerPosition", &GameManager::PlayerPosition);
    r.Field("rope", &GameManager::rope);
    r.Field("magneticRope", &GameManager::magneticRope);
    r.Field("FollowArrow", &GameManager::FollowArrow);
    r.Field("RainParticles", &GameManager::RainParticles);
    r.Field("skyBoxes", &GameManager::skyBoxes).Names("sky");
    r.Field("currentLevelNumber", &GameManager::currentLevelNumber);
    r.Method("GameOver", &GameManager::GameOver);
    r.Method("TutorialStarted", &GameManager::TutorialStarted);
    r.Method("TutorialFinished", &GameManager::TutorialFinished);
    r.Method("restartLevel", &GameManager::restartLevel);
}

namespace {

// The scene keeps one LevelManager, on the same object as the GameManager and the fuel gauge.
LevelManager* FindLevelManager(const sky::Object& own) {
    // The own object is asked first; the search through the whole scene is only the fallback.
    if (auto* lm = own.GetComponent<LevelManager>()) return lm;
    return sky::Engine::Get().FindComponent<LevelManager>();
}

void PostLevelLoading() {
    if (GamePlayUiManager* hud = GamePlayUiManager::instance) hud->PostLevelLoading();
}

}  // namespace

void GameManager::OnCreate() {
    if (!instance) instance = this;
}

// Removing a second GameManager leaves the published one in place.
void GameManager::OnRemove() {
    if (instance == this) instance = nullptr;
}

void GameManager::OnFirstFrame() {
    SetShown(FollowArrow, false);
    auto& store = Store();
    // With any value but 1, neither the stored level nor a free-flight point is used;
    // TutorialFinished starts level 0 instead.
    if (TutorialOverValue() != 1) return;

    const int32_t level = store.GetInt("lastPlayedLevel");
    if (level != 0) {
        LevelManager* lm = FindLevelManager(GetObject());
        if (lm && lm->HasLevel(level)) {
            // StartLevel points _levelManager at the new level's root, and leaves it alone when
            // the level's template cannot be built.
            const sky::Transform* before = _levelManager.Get();
            lm->StartLevel(level);
            if (_levelManager.Get() && _levelManager.Get() != before) {
                // Set only once the new root is in place, because LevelHandler stores stars under
                // this number. Setting it after a failed start would name a level that is not in
                // the world.
                currentLevelNumber = level;
                HeliIdleStart(*this);
                return;
            }
        }
        // A stored level can outlive a change of the level list or of its template: forget it
        // and fly freely.
        sky::LogWarning("GameManager: \"lastPlayedLevel\" names level " + std::to_string(level) +
                        ", which does not exist or cannot be built; starting in free flight");
        // A stored 0 skips this whole branch at the next start, so the same failure is not
        // repeated.
        store.SetInt("lastPlayedLevel", 0);
    }

    // With five start points `count` is 3, with two it is 2. An empty list returns before Range is
    // asked to choose from nothing.
    const int count = int(std::min<size_t>(PlayerPosition.size(), 3));
    sky::Object* player = _player.Get();
    if (count == 0 || !player) return;
    sky::Object* point = PlayerPosition[size_t(sky::Random::Global().Range(0, count))].Get();
    // An unassigned start point leaves the helicopter where the scene placed it.
    if (point)
        player->GetTransform().SetPositionAndRotation(point->GetTransform().Position(),
                                                      point->GetTransform().Rotation());
}

void GameManager::GameOver() { isGameOver = true; }

void GameManager::TutorialStarted() {
    PostLevelLoading();
    for (const auto& o : gamePlayToBeShownUI) SetShown(o, false);
}

// The HUD elements hidden by TutorialStarted come back and the ground state is cleared before
// level 0 starts. Unlike OnFirstFrame, this looks for the LevelManager on its own object only.
void GameManager::TutorialFinished() {
    PostLevelLoading();
    for (const auto& o : gamePlayToBeShownUI) SetShown(o, true);
    HeliLeaveGround(*this);
    if (auto* lm = GetObject().GetComponent<LevelManager>())
        lm->StartLevel(0);
    else
        sky::LogError("GameManager: no LevelManager on its object; level 0 is not started");
}

// While the level markers' parent is shown, the helicopter is asked to respawn, and "Game" is
// loaded only if it has no controller. Otherwise the active scene is loaded again by its name.
// Both loads first set the time scale to 1; the respawn path leaves it to ReSpawn.
void GameManager::restartLevel() {
    if (IsShown(LevelSelectionParent)) {
        if (HeliReSpawn(*this)) return;
        sky::SetTimeScale(1);
        sky::Engine::Get().LoadScene("Game");
        return;
    }
    sky::SetTimeScale(1);
    auto& engine = sky::Engine::Get();
    engine.LoadScene(engine.ActiveScene().Name());
}

LevelHandler* GameManager::CurrentLevelHandler() const {
    sky::Transform* root = _levelManager.Get();
    return root ? root->GetObject().GetComponent<LevelHandler>() : nullptr;
}

LevelHandler* GameManager::CurrentLevel() { return instance ? instance->CurrentLevelHandler() : nullptr; }

bool CutSceneCameraOn() {
    const sky::Camera* screen = sky::Camera::ScreenCamera();
    const GameManager* gm = GameManager::instance;
    // A missing camera, manager or rig counts as no cut scene, so an incomplete scene does not
    // lock the flight controls.
    if (!screen || !gm) return false;
    const sky::Object* rig = gm->_followCamera.Get();
    return rig && !screen->GetTransform().IsChildOf(rig->GetTransform());
}

}  // namespace skylift
