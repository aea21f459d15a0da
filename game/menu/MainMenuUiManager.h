#pragma once
// The main menu's controller: prepares the menu from the settings store when the scene opens
// (coin total, sound and left-hand toggles, the hangar return flag, the flown helicopter on the
// stage), starts the game scene, switches between the main view and the hangar store, opens the
// publisher's page, keeps the coin labels and the stage's display model up to date, and answers
// the Back key. The hangar store and the advertising components reach it through `instance`.

#include <string>
#include <vector>

#include "reflect/Reflect.h"
#include "scene/Component.h"
#include "scene/Handle.h"

namespace sky {
class Text;
class Toggle;
}  // namespace sky

namespace skylift {

class SHOWBIXO;

class MainMenuUiManager : public sky::Component {
public:
    /// The first live menu; a later one is left alone and not published.
    static MainMenuUiManager* instance;
    /// The publisher's account name this build was made for (the app sets it at start); a
    /// menu whose layout leaves `developerAccountUserName` empty uses it.
    static std::string buildAccountName;

    /// The publisher's account name in the app store, for the more-games link.
    std::string developerAccountUserName;

    /// Every label that shows the coin total.
    std::vector<sky::Handle<sky::Text>> totalCoinsTexts;
    /// The stage's display models, each named exactly as its helicopter.
    std::vector<sky::Handle<sky::Object>> mainMenuHelicopters;
    /// The roster's instance on the stage: when set, its children are the display models.
    sky::Handle<sky::Object> helicopterRoster;
    /// On means muted.
    sky::Handle<sky::Toggle> soundToggle;
    /// Root of the store view; while the menu has none, the hangar flag opens the main view.
    sky::Handle<sky::Object> storeObject;
    sky::Handle<sky::Object> generalCanvas;
    sky::Handle<sky::Object> generalCanvasCamera;
    /// The left-hand controls switch.
    sky::Handle<sky::Toggle> controlsToggle;
    /// The house-ads panel, the banner trigger and the loading cover shown before an
    /// interstitial (driven by the advertising components).
    sky::Handle<sky::Object> AdsObject;
    sky::Handle<SHOWBIXO> _showBixoScript;
    sky::Handle<sky::Object> loadingAdImg;

    /// Set once the Back key has asked the app to end.
    bool quitRequested = false;

    void OnCreate() override;
    void OnFirstFrame() override;
    void OnFrame() override;
    void OnRemove() override;

    void OnClickPlayButton();
    /// Opens the publisher's list of games in the app store (its web page on desktop).
    void OnClickTopGames();
    /// Opens the hangar store in place of the main view.
    void OnClickHangarButton();
    void OnClickToggleSounds(bool on);
    void OnClickToggleLeftHandMode(bool on);
    /// Closes the store view and brings back the main view.
    void OnClickStoreSelectButton();

    /// Writes the coin total to "Coins" (with a flush) and shows it on every coin label.
    void UpdateCoins();
    /// Shows the display model named `name` and hides every other one.
    void UpdateMainMenuHelicopters(std::string name);

private:
    void ShowStoreView();
    /// The Back key's exit path.
    void ShowInterstitialAd();
};

}  // namespace skylift
