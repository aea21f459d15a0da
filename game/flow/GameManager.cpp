#include "flow/GameManager.h"

#include "core/Log.h"
#include "flow/FlowUtil.h"
#include "flow/LevelHandler.h"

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
    r.Field("skyBoxes", &GameManager::skyBoxes);
    r.Field("currentLevelNumber", &GameManager::currentLevelNumber);
    r.Method("GameOver", &GameManager::GameOver);
    r.Method("TutorialStarted", &GameManager::TutorialStarted);
    r.Method("TutorialFinished", &GameManager::TutorialFinished);
    r.Method("restartLevel", &GameManager::restartLevel);
}

void GameManager::OnCreate() {
    if (!instance) instance = this;
}

void GameManager::OnRemove() {
    if (instance == this) instance = nullptr;
}

void GameManager::OnFirstFrame() {}

void GameManager::GameOver() { isGameOver = true; }

void GameManager::TutorialStarted() {}

void GameManager::TutorialFinished() {}

void GameManager::restartLevel() {}

HelicopterController* GameManager::Helicopter() const { return nullptr; }

LevelHandler* GameManager::CurrentLevelHandler() const {
    sky::Transform* root = _levelManager.Get();
    return root ? root->GetObject().GetComponent<LevelHandler>() : nullptr;
}

LevelHandler* GameManager::CurrentLevel() { return instance ? instance->CurrentLevelHandler() : nullptr; }

}  // namespace skylift
