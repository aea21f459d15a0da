#include "hud/GamePlayUiManager.h"

#include "core/Log.h"
#include "flow/FlowUtil.h"
#include "ui/Image.h"
#include "ui/RectTransform.h"
#include "ui/Text.h"

namespace skylift {

GamePlayUiManager* GamePlayUiManager::instance = nullptr;

SKY_REGISTER(GamePlayUiManager) {
    r.Field("joyStickObject", &GamePlayUiManager::joyStickObject);
    r.Field("movementButtonsObject", &GamePlayUiManager::movementButtonsObject);
    r.Field("_graphicsText", &GamePlayUiManager::_graphicsText);
    r.Field("_groundedText", &GamePlayUiManager::_groundedText);
    r.Field("_speedText", &GamePlayUiManager::_speedText);
    r.Field("gamePlayUi", &GamePlayUiManager::gamePlayUi);
    r.Field("finishScreen", &GamePlayUiManager::finishScreen);
    r.Field("hitHumanText", &GamePlayUiManager::hitHumanText);
    r.Field("mainObjective", &GamePlayUiManager::mainObjective);
    r.Field("missionsTexts", &GamePlayUiManager::missionsTexts);
    r.Field("fadeInImage", &GamePlayUiManager::fadeInImage);
    r.Field("ObjectiveDialogue", &GamePlayUiManager::ObjectiveDialogue);
    r.Field("capturedCount", &GamePlayUiManager::capturedCount);
    r.Field("waterfillCount", &GamePlayUiManager::waterfillCount);
    r.Field("captureCountText", &GamePlayUiManager::captureCountText);
    r.Field("tankPowertext", &GamePlayUiManager::tankPowertext);
    r.Field("waterfillText", &GamePlayUiManager::waterfillText);
    r.Field("fireHealthText", &GamePlayUiManager::fireHealthText);
    r.Field("containersText", &GamePlayUiManager::containersText);
    r.Field("totalContainers", &GamePlayUiManager::totalContainers);
    r.Field("capturedTextObject", &GamePlayUiManager::capturedTextObject);
    r.Field("tankHealthObject", &GamePlayUiManager::tankHealthObject);
    r.Field("fireHealth", &GamePlayUiManager::fireHealth);
    r.Field("waterFilled", &GamePlayUiManager::waterFilled);
    r.Field("containersObj", &GamePlayUiManager::containersObj);
    r.Field("fireMissileBtn", &GamePlayUiManager::fireMissileBtn);
    r.Field("targetImage", &GamePlayUiManager::targetImage);
    r.Field("ladderBtn", &GamePlayUiManager::ladderBtn);
    r.Field("waterreleaseBtn", &GamePlayUiManager::waterreleaseBtn);
    r.Field("starGlowSprite", &GamePlayUiManager::starGlowSprite);
    r.Field("StarsParentWin", &GamePlayUiManager::StarsParentWin);
    r.Field("StarsParentLost", &GamePlayUiManager::StarsParentLost);
    r.Field("goButton", &GamePlayUiManager::goButton);
    r.Field("retryBtn", &GamePlayUiManager::retryBtn);
    r.Method("OnClickGraphicsHandle", &GamePlayUiManager::OnClickGraphicsHandle);
    r.Method("OnClickPauseButton", &GamePlayUiManager::OnClickPauseButton);
    r.Method("OnClickResumeButton", &GamePlayUiManager::OnClickResumeButton);
    r.Method("OnClickHangarButton", &GamePlayUiManager::OnClickHangarButton);
    r.Method("OnClickMainMenu", &GamePlayUiManager::OnClickMainMenu);
    r.Method("OnClickRefilGoButton", &GamePlayUiManager::OnClickRefilGoButton);
    r.Method("GoBtn", &GamePlayUiManager::GoBtn);
    r.Method("UpdateGroundState", &GamePlayUiManager::UpdateGroundState);
    r.Method("UpdateSpeed", &GamePlayUiManager::UpdateSpeed);
    r.Method("PostLevelLoading", &GamePlayUiManager::PostLevelLoading);
    r.Method("HidePostLoadingImage", &GamePlayUiManager::HidePostLoadingImage);
    r.Method("LevelFinish", &GamePlayUiManager::LevelFinish);
    r.Method("GameOver", &GamePlayUiManager::GameOver);
}

void GamePlayUiManager::OnCreate() {
    if (!instance) instance = this;
}

void GamePlayUiManager::OnRemove() {
    if (instance == this) instance = nullptr;
}

void GamePlayUiManager::OnFirstFrame() {}
void GamePlayUiManager::OnClickGraphicsHandle(float) {}
void GamePlayUiManager::OnClickPauseButton() {}
void GamePlayUiManager::OnClickResumeButton() {}
void GamePlayUiManager::OnClickHangarButton() {}
void GamePlayUiManager::OnClickMainMenu() {}
void GamePlayUiManager::OnClickRefilGoButton() {}
void GamePlayUiManager::GoBtn() {}

void GamePlayUiManager::UpdateGroundState(std::string val) {
    if (sky::Text* t = _groundedText.Get()) t->SetText(val);
}

void GamePlayUiManager::UpdateSpeed(std::string val) {
    if (sky::Text* t = _speedText.Get()) t->SetText(val);
}

void GamePlayUiManager::PostLevelLoading() {}
void GamePlayUiManager::HidePostLoadingImage() {}
void GamePlayUiManager::LevelFinish() {}
void GamePlayUiManager::GameOver() {}

}  // namespace skylift
