/*
 * Carries one interstitial and one banner through request, load, show and replacement. The SDK's
 * initialisation notice leads to the first interstitial request, and the first interstitial that
 * loads leads to the first banner request; failed loads and closed ads lead back to new requests
 * through delayed Invoke calls. Scene changes and load notices decide when the main menu's cover
 * goes up and an ad follows it one second later. The saved AppClose value cuts across all this:
 * while it is 1, a show request or a closed interstitial leads to quitting.
 */
#include "ads/AdsManager.h"

#include "ads/SHOWBIXO.h"
#include "ads/SceneIndex.h"
#include "adsdk/BuildSettings.h"
#include "core/Log.h"
#include "flow/FlowUtil.h"
#include "loop/Engine.h"
#include "menu/MainMenuUiManager.h"
#include "reflect/Reflect.h"
#include "system/MainThread.h"

namespace skylift {

AdsManager* AdsManager::instance = nullptr;

// Invoke and CancelInvoke further down take method names as strings, which the compiler does not
// check, so a rename here must be carried over to those calls.
SKY_REGISTER(AdsManager) {
    r.Field("interstitialAdID", &AdsManager::interstitialAdID);
    r.Field("bannerAdId", &AdsManager::bannerAdId);
    r.Method("ShowInterstitialAd", &AdsManager::ShowInterstitialAd);
    r.Method("ShowBannerAd", &AdsManager::ShowBannerAd);
    r.Method("HideBannerView", &AdsManager::HideBannerView);
    r.Method("RequestInterstitial", &AdsManager::RequestInterstitial);
    r.Method("RequestBanner", &AdsManager::RequestBanner);
}

namespace {

constexpr const char* kAppClose = "AppClose";

int ActiveSceneIndex() { return sky::Engine::Get().ActiveScene().Index(); }

// The main menu's controller, or null with the failure logged (any other scene has none).
MainMenuUiManager* MainMenu(const char* step) {
    if (MainMenuUiManager* menu = MainMenuUiManager::instance) return menu;
    sky::LogInfo(std::string("AdsManager: ") + step + ": the main menu is not open");
    return nullptr;
}

}  // namespace

AdsManager::AdsManager()
    : interstitialAdID(sky::ads::Build().interstitialAdUnit), bannerAdId(sky::ads::Build().bannerAdUnit) {}

void AdsManager::OnCreate() {
    if (instance && instance != this) {
        sky::Destroy(&GetObject());
        return;
    }
    instance = this;
    // Must be set before Init, which copies this handle into the SDK's callback.
    self_ = this;
    sky::Engine::Get().KeepAcrossLoads(&GetObject());
    // A request to leave belongs to the run that made it: one that ended with the exit ad still
    // up (window closed, a signal) saved it, and it would end this run at its first ad's close.
    if (Store().HasKey(kAppClose)) {
        Store().DeleteKey(kAppClose);
        sky::LogInfo("AdsManager: the last run's request to leave is dropped");
    }
    Init();
}

void AdsManager::OnFirstFrame() {
    if (instance != this) return;
    sky::Handle<AdsManager> self = self_;
    sceneChangedToken_ = sky::Engine::Get().SubscribeSceneChanged(
        [self](const std::string& previous, const std::string& next) {
            if (AdsManager* m = self.Get()) m->ChangedActiveScene(previous, next);
        });
}

void AdsManager::OnRemove() {
    // A token of 0 means nothing was subscribed, as with a later copy, which leaves OnFirstFrame
    // early; the engine is checked too because it may already be gone at shutdown.
    if (sceneChangedToken_ && sky::Engine::Exists())
        sky::Engine::Get().UnsubscribeSceneChanged(sceneChangedToken_);
    sceneChangedToken_ = 0;
    if (interstitial) interstitial->Destroy();
    if (bannerView) bannerView->Destroy();
    // A later copy being removed must leave the pointer to the surviving manager alone.
    if (instance == this) instance = nullptr;
}

// ---- Start-up

void AdsManager::Init() {
    // The callback holds a handle, not this, because the notice may arrive after the manager is
    // gone; Get then gives null and the notice is dropped.
    sky::Handle<AdsManager> self = self_;
    sky::ads::BannerAds().Initialize(
        [self](const sky::ads::InitStatus& status) { HandleInitCompleteAction(self, status); });
}

void AdsManager::HandleInitCompleteAction(sky::Handle<AdsManager> manager,
                                          const sky::ads::InitStatus& status) {
    // Runs on the SDK's thread: nothing of the game is touched before the hand-over.
    sky::PostToMainThread([manager, status] {
        AdsManager* m = manager.Get();
        if (!m) return;
        sky::LogInfo("AdsManager: the SDK is initialised (" + status.message + ")");
        m->RequestInterstitial();
    });
}

// ---- Requests

void AdsManager::RequestInterstitial() {
    if (interstitial) interstitial->Destroy();
    interstitial = sky::ads::BannerAds().CreateInterstitial(interstitialAdID);
    // If the ad with serial 1 is replaced, the counter moves to 2, and a notice still queued with
    // serial 1 fails the comparison in onMain, so it cannot act on the new ad.
    const uint64_t serial = ++interstitialSerial_;
    sky::Handle<AdsManager> self = self_;
    // Each notice is handed over to the main loop and dropped there if its ad was replaced.
    auto onMain = [self, serial](auto handle) {
        // One wrapper serves handlers with and without a message; the arguments are copied into
        // the posted lambda because it runs after the SDK's call has returned.
        return [self, serial, handle](auto&&... args) {
            sky::PostToMainThread([self, serial, handle, args...] {
                AdsManager* m = self.Get();
                if (m && m->interstitialSerial_ == serial) (m->*handle)(args...);
            });
        };
    };
    sky::ads::InterstitialListener listener;
    listener.loaded = onMain(&AdsManager::HandleInterstitialLoaded);
    listener.failedToLoad = onMain(&AdsManager::HandleInterstitialFailedToLoad);
    listener.closed = onMain(&AdsManager::HandleOnInterstitialAdClosed);
    // The listener goes in before LoadAd, so a load that finishes quickly still finds its
    // handlers.
    interstitial->SetListener(std::move(listener));
    interstitial->LoadAd(CreateAdRequest());
}

void AdsManager::RequestBanner() {
    if (bannerView) bannerView->Destroy();
    bannerView = sky::ads::BannerAds().CreateBanner(bannerAdId, sky::ads::AdSize::SmartBanner,
                                                    sky::ads::AdPosition::Bottom);
    // Counted apart from the interstitials, so replacing one kind of ad does not drop the other's
    // notices.
    const uint64_t serial = ++bannerSerial_;
    sky::Handle<AdsManager> self = self_;
    sky::ads::BannerListener listener;
    listener.loaded = [self, serial] {
        sky::PostToMainThread([self, serial] {
            AdsManager* m = self.Get();
            if (m && m->bannerSerial_ == serial) m->HandleAdLoaded();
        });
    };
    listener.failedToLoad = [self, serial](const std::string& message) {
        sky::PostToMainThread([self, serial, message] {
            AdsManager* m = self.Get();
            if (m && m->bannerSerial_ == serial) m->HandleAdFailedToLoad(message);
        });
    };
    bannerView->SetListener(std::move(listener));
    bannerView->LoadAd(CreateAdRequest());
}

// ---- Interstitial notices

void AdsManager::CoverAndShowSoon() {
    MainMenuUiManager* menu = MainMenu("the loading cover");
    if (!menu) return;
    sky::Object* cover = menu->loadingAdImg.Get();
    if (!cover) {
        sky::LogInfo("AdsManager: the main menu has no loading cover");
        return;
    }
    // A cover that is already up is taken to mean a show is already due, so no second one is
    // scheduled.
    if (cover->ActiveSelf()) return;
    cover->SetActive(true);
    Invoke("ShowInterstitialAd", 1);
}

void AdsManager::HandleInterstitialLoaded() {
    sky::LogInfo("Interstitial Ad Loaded.");
    const bool inMenu = ActiveSceneIndex() == kMenuSceneIndex;
    // Example: the first load happens in the menu, so the two flags become false and true and the
    // ad is due in 1 s. Later loads in the menu schedule nothing from here until
    // ChangedActiveScene sees the game scene and clears isAdShowAlready; the next load in the menu
    // then takes the second branch. The first load of a run sets isAdShowAlready even outside the
    // menu.
    if (firstTimeAdShowing) {
        firstTimeAdShowing = false;
        isAdShowAlready = true;
        if (!inMenu)
            Invoke("ShowInterstitialAd", 1);
        else
            CoverAndShowSoon();
    } else if (inMenu && !isAdShowAlready) {
        isAdShowAlready = true;
        CoverAndShowSoon();
    }
    if (!bannerView) RequestBanner();
}

void AdsManager::HandleInterstitialFailedToLoad(const std::string& message) {
    sky::LogInfo("Interstitial failed to load with message: " + message);
    Invoke("RequestInterstitial", 15);
}

void AdsManager::HandleOnInterstitialAdClosed() {
    sky::LogInfo("HandleAdClosed event received");
    if (Store().GetInt(kAppClose) == 1) {
        CloseApp();
        return;
    }
    // An ad that is still loaded is kept for the next show; otherwise a new request goes out after
    // 2 s.
    if (!interstitial || !interstitial->IsLoaded()) Invoke("RequestInterstitial", 2);
}

void AdsManager::ShowInterstitialAd() {
    // Checked before everything else, so that leaving works with no ad loaded and even while
    // changes are held.
    if (Store().GetInt(kAppClose) == 1) {
        // The exit path: a loaded ad goes up and its close ends the app; without one the app ends now.
        if (interstitial && interstitial->IsLoaded())
            interstitial->Show();
        else
            CloseApp();
        return;
    }
    // Not over the menu's demo flight, which nobody is watching.
    if (Store().ChangesHeld()) return;
    // The cover comes down before the ad is checked, so a missing or unready ad does not leave the
    // menu hidden behind it.
    if (sky::Engine::Get().ActiveScene().Name() == "MainMenu") {
        if (MainMenuUiManager* menu = MainMenu("hiding the loading cover"))
            if (sky::Object* cover = menu->loadingAdImg.Get(); cover && cover->ActiveSelf())
                cover->SetActive(false);
    }
    if (!interstitial) {
        sky::LogInfo("ShowInterstitialAd(): Null");
        return;
    }
    if (!interstitial->IsLoaded()) {
        sky::LogInfo("Interstitial is not ready yet");
        // A retry queued by a failed load or a close would otherwise fire later and destroy the ad
        // requested on the next line.
        CancelInvoke("RequestInterstitial");
        RequestInterstitial();
        return;
    }
    interstitial->Show();
}

void AdsManager::CloseApp() {
    Store().DeleteKey(kAppClose);
    sky::LogInfo("AdsManager: closing the app");
    sky::Engine::Get().RequestQuit();
}

// ---- Scene changes

void AdsManager::ChangedActiveScene(const std::string&, const std::string&) {
    // The menu's demo flight (settings held) changes scenes with nobody there: no ads for it.
    if (Store().ChangesHeld()) return;
    // Has to come before the menu lookup, which returns null in the game scene and ends the
    // method.
    if (ActiveSceneIndex() == kGameSceneIndex) isAdShowAlready = false;
    MainMenuUiManager* menu = MainMenu("the banner trigger");
    if (!menu) return;
    if (SHOWBIXO* trigger = menu->_showBixoScript.Get())
        trigger->SetEnabled(true);
    else
        sky::LogInfo("AdsManager: the main menu has no banner trigger");
    if (interstitial && interstitial->IsLoaded()) {
        if (sky::Object* cover = menu->loadingAdImg.Get(); cover && !cover->ActiveSelf())
            cover->SetActive(true);
        Invoke("ShowInterstitialAd", 1);
    }
}

// ---- Banner

void AdsManager::HandleAdLoaded() {
    if (ActiveSceneIndex() == kMenuSceneIndex) {
        if (MainMenuUiManager* menu = MainMenu("the banner trigger")) {
            SHOWBIXO* trigger = menu->_showBixoScript.Get();
            if (!trigger)
                sky::LogInfo("AdsManager: the main menu has no banner trigger");
            else if (!trigger->Enabled())
                trigger->SetEnabled(true);
            else if (trigger->ActiveAndEnabled())
                // The trigger asked before this banner was there (the player came back to the
                // menu before it loaded, or an earlier one failed and was replaced): show it now.
                ShowBannerAd();
        }
    }
    sky::LogInfo("Banner Ad Loaded.");
}

void AdsManager::HandleAdFailedToLoad(const std::string& message) {
    sky::LogInfo("Banner Ad failed to Receive Ad with message: " + message);
    Invoke("RequestBanner", 15);
}

void AdsManager::ShowBannerAd() {
    if (!bannerView) {
        sky::LogInfo("AdsManager: no banner to show yet");
        return;
    }
    bannerView->Show();
    sky::LogInfo("Bixo: BannerAd Shown.");
}

void AdsManager::HideBannerView() {
    if (!bannerView) {
        sky::LogWarning("AdsManager: no banner to hide");
        return;
    }
    bannerView->Hide();
}

}  // namespace skylift
