#include "menu/MainMenuUiManager.h"

#include <algorithm>
#include <cstdio>

#include "ads/AdsManager.h"
#include "ads/SHOWBIXO.h"
#include "audio/AudioSystem.h"
#include "core/Log.h"
#include "flow/FlowUtil.h"
#include "flow/GameConstants.h"
#include "flow/GameData.h"
#include "loop/Engine.h"
#include "system/OpenAddress.h"
#include "ui/Text.h"
#include "ui/Toggle.h"

namespace skylift {

MainMenuUiManager* MainMenuUiManager::instance = nullptr;
std::string MainMenuUiManager::buildAccountName;

SKY_REGISTER(MainMenuUiManager) {
    r.Field("developerAccountUserName", &MainMenuUiManager::developerAccountUserName);
    r.Field("totalCoinsTexts", &MainMenuUiManager::totalCoinsTexts);
    r.Field("mainMenuHelicopters", &MainMenuUiManager::mainMenuHelicopters);
    r.Field("helicopterRoster", &MainMenuUiManager::helicopterRoster);
    r.Field("soundToggle", &MainMenuUiManager::soundToggle);
    r.Field("storeObject", &MainMenuUiManager::storeObject);
    r.Field("generalCanvas", &MainMenuUiManager::generalCanvas);
    r.Field("generalCanvasCamera", &MainMenuUiManager::generalCanvasCamera);
    r.Field("controlsToggle", &MainMenuUiManager::controlsToggle);
    r.Field("AdsObject", &MainMenuUiManager::AdsObject);
    r.Field("_showBixoScript", &MainMenuUiManager::_showBixoScript);
    r.Field("loadingAdImg", &MainMenuUiManager::loadingAdImg);
    r.Method("OnClickPlayButton", &MainMenuUiManager::OnClickPlayButton);
    r.Method("OnClickTopGames", &MainMenuUiManager::OnClickTopGames);
    r.Method("OnClickHangarButton", &MainMenuUiManager::OnClickHangarButton);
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

// Everything but the letters, digits and "-._~" is percent-encoded, so that no account name can
// reach past the query of the address it is put in.
std::string EncodeQueryValue(const std::string& value) {
    std::string out;
    for (char c : value) {
        auto u = static_cast<unsigned char>(c);
        if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || c == '-' ||
            c == '.' || c == '_' || c == '~') {
            out += c;
        } else {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", unsigned(u));
            out += escaped;
        }
    }
    return out;
}

}  // namespace

void MainMenuUiManager::OnCreate() {
    if (!instance) instance = this;
    if (developerAccountUserName.empty()) developerAccountUserName = buildAccountName;
    if (sky::Object* roster = helicopterRoster.Get()) {
        mainMenuHelicopters.clear();
        for (const auto& model : roster->Children()) mainMenuHelicopters.emplace_back(model.get());
    }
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
            ShowStoreView();
        } else {
            sky::LogWarning("MainMenuUiManager: this menu has no store view yet; opening the main view");
        }
    }
    ToggleFromKey(soundToggle, GameConstants::PLAYER_PREFS_Sound);
    ToggleFromKey(controlsToggle, GameConstants::PLAYER_PREFS_LeftHandedMode);
    // The stage shows the helicopter the player flies; until one is chosen, the layout's model.
    const std::string flown = store.GetString(GameConstants::PLAYER_PREFS_SelectedHelicopter);
    if (std::any_of(mainMenuHelicopters.begin(), mainMenuHelicopters.end(),
                    [&](const auto& model) { return model && model->Name() == flown; }))
        UpdateMainMenuHelicopters(flown);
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
    ShowInterstitialAd();
}

// The exit path hands over to AdsManager::ShowInterstitialAd(), which shows a loaded
// interstitial and ends the app when it closes, or ends it at once when none is loaded. With no
// advertising in this build there is never one to wait for: the app ends at once, and the
// request is taken back first, as the exit path does, so that it cannot end a later run.
void MainMenuUiManager::ShowInterstitialAd() {
    if (AdsManager::instance) {
        AdsManager::instance->ShowInterstitialAd();
        return;
    }
    quitRequested = true;
    sky::LogInfo("MainMenuUiManager: quit requested");
    Store().DeleteKey("AppClose");
    sky::Engine::Get().RequestQuit();
}

void MainMenuUiManager::OnClickPlayButton() { sky::Engine::Get().LoadScene("Game"); }

void MainMenuUiManager::OnClickTopGames() {
    sky::LogInfo("OPEN STORE ACCOUNT");
    // On desktop the opener maps market: to the publisher's web page given to this build, and
    // logs it when nothing can open the address.
    sky::OpenAddress("market://search?q=pub:" + EncodeQueryValue(developerAccountUserName));
}

void MainMenuUiManager::OnClickHangarButton() { ShowStoreView(); }

void MainMenuUiManager::ShowStoreView() {
    SetShown(generalCanvas, false);
    SetShown(generalCanvasCamera, false);
    SetShown(storeObject, true);
}

void MainMenuUiManager::OnClickToggleSounds(bool on) {
    Store().SetInt(GameConstants::PLAYER_PREFS_Sound, on ? 1 : 0);
    Store().Flush();
    // The menu's own music falls silent (or plays again) at once, as the options' mute does.
    if (sky::AudioSystem* audio = sky::AudioSystem::Instance()) audio->SetMuted(on);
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
