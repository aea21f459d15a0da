#include "menu/MainMenuUiManager.h"

#include "ads/AdsManager.h"
#include "ads/SHOWBIXO.h"
#include "core/Log.h"
#include "flow/FlowUtil.h"
#include "flow/GameConstants.h"
#include "flow/GameData.h"
#include "loop/Engine.h"
#include "ui/Text.h"
#include "ui/Toggle.h"

namespace skylift {

MainMenuUiManager* MainMenuUiManager::instance = nullptr;

SKY_REGISTER(MainMenuUiManager) {
    r.Field("totalCoinsTexts", &MainMenuUiManager::totalCoinsTexts);
    r.Field("mainMenuHelicopters", &MainMenuUiManager::mainMenuHelicopters);
    r.Field("soundToggle", &MainMenuUiManager::soundToggle);
    r.Field("storeObject", &MainMenuUiManager::storeObject);
    r.Field("generalCanvas", &MainMenuUiManager::generalCanvas);
    r.Field("generalCanvasCamera", &MainMenuUiManager::generalCanvasCamera);
    r.Field("controlsToggle", &MainMenuUiManager::controlsToggle);
    r.Field("AdsObject", &MainMenuUiManager::AdsObject);
    r.Field("_showBixoScript", &MainMenuUiManager::_showBixoScript);
    r.Field("loadingAdImg", &MainMenuUiManager::loadingAdImg);
    r.Method("OnClickPlayButton", &MainMenuUiManager::OnClickPlayButton);
    r.Method("OnClickToggleSounds", &MainMenuUiManager::OnClickToggleSounds);
    r.Method("OnClickToggleLeftHandMode", &MainMenuUiManager::OnClickToggleLeftHandMode);
    r.Method("OnClickStoreSelectButton", &MainMenuUiManager::OnClickStoreSelectButton);
    r.Method("UpdateCoins", &MainMenuUiManager::UpdateCoins);
    r.Method("UpdateMainMenuHelicopters", &MainMenuUiManager::UpdateMainMenuHelicopters);
}

namespace {

// A toggle follows its key only when the key exists; otherwise it keeps the layout's state.
// The key already holds the value, so the toggle's listeners are not told.
void ToggleFromKey(const sky::Handle<sky::Toggle>& toggle, const std::string& key) {
    auto& store = Store();
    if (!store.HasKey(key)) return;
    if (sky::Toggle* t = toggle.Get()) t->SetIsOnWithoutNotify(store.GetInt(key) == 1);
}

}  // namespace

void MainMenuUiManager::OnCreate() {
    if (!instance) instance = this;
}

void MainMenuUiManager::OnRemove() {
    if (instance == this) instance = nullptr;
}

void MainMenuUiManager::OnFirstFrame() {
    auto& store = Store();
    const std::string& storeFlag = GameConstants::PLAYER_PREFS_Store;
    if (store.HasKey(storeFlag)) {
        // The hangar button of the game scene asked for the store view; the flag is one-shot.
        store.DeleteKey(storeFlag);
        store.Flush();
        if (storeObject.Get()) {
            SetShown(generalCanvas, false);
            SetShown(generalCanvasCamera, false);
            SetShown(storeObject, true);
        } else {
            sky::LogWarning("MainMenuUiManager: this menu has no store view yet; opening the main view");
        }
    }
    ToggleFromKey(soundToggle, GameConstants::PLAYER_PREFS_Sound);
    ToggleFromKey(controlsToggle, GameConstants::PLAYER_PREFS_LeftHandedMode);
    // The next game scene starts in free flight.
    store.SetInt("lastPlayedLevel", 0);
    if (GameData::instance)
        GameData::instance->totalCoins = store.GetInt("Coins");
    else
        sky::LogError("MainMenuUiManager: no GameData in this scene; the coin total is not loaded");
    if (instance) instance->UpdateCoins();
}

void MainMenuUiManager::OnFrame() {
    if (!sky::GetInput().KeyPressed(sky::Key::Escape)) return;
    Store().SetInt("AppClose", 1);
    // The exit path: a loaded interstitial shows and the app ends when it closes.
    if (AdsManager::instance) {
        AdsManager::instance->ShowInterstitialAd();
        return;
    }
    // Without the advertising exit path there is no interstitial to wait for: the app ends at
    // once, and the request is taken back first, as the exit path does, so it cannot outlive
    // this run and end a later one.
    quitRequested = true;
    sky::LogInfo("MainMenuUiManager: quit requested");
    Store().DeleteKey("AppClose");
    sky::Engine::Get().RequestQuit();
}

void MainMenuUiManager::OnClickPlayButton() { sky::Engine::Get().LoadScene("Game"); }

void MainMenuUiManager::OnClickToggleSounds(bool on) {
    Store().SetInt(GameConstants::PLAYER_PREFS_Sound, on ? 1 : 0);
    Store().Flush();
}

void MainMenuUiManager::OnClickToggleLeftHandMode(bool on) {
    Store().SetInt(GameConstants::PLAYER_PREFS_LeftHandedMode, on ? 1 : 0);
    Store().Flush();
}

void MainMenuUiManager::OnClickStoreSelectButton() {
    SetShown(generalCanvas, true);
    SetShown(generalCanvasCamera, true);
    SetShown(storeObject, false);
}

void MainMenuUiManager::UpdateCoins() {
    if (!GameData::instance) {
        sky::LogError("MainMenuUiManager: no GameData in this scene; the coin labels stay as they are");
        return;
    }
    const int32_t total = GameData::instance->totalCoins;
    Store().SetInt("Coins", total);
    Store().Flush();
    const std::string digits = std::to_string(total);
    for (const auto& label : totalCoinsTexts)
        if (sky::Text* t = label.Get()) t->SetText(digits);
}

void MainMenuUiManager::UpdateMainMenuHelicopters(std::string name) {
    for (const auto& model : mainMenuHelicopters) {
        sky::Object* o = model.Get();
        if (!o) continue;
        if (o->Name() == name)
            o->SetActive(true);
        else if (o->ActiveSelf())
            o->SetActive(false);
    }
}

}  // namespace skylift
