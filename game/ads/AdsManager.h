#pragma once
// The banner and the interstitial: initialises the banner-and-interstitial SDK, keeps an
// interstitial loaded, retries failed loads, puts interstitials up at fixed moments (the
// first load of a run, entering the main menu, the first load in the main menu after a visit
// to the game scene, and on request), shows and hides the banner for the trigger components,
// and carries out the exit path of the main menu's Back key.
//
// A persistent singleton: the first one created survives scene loads; a later copy removes
// its own object. The SDK delivers its notices on a thread of its own; each one is handed
// over to the main loop and handled there, and a notice of an ad object that was replaced
// meanwhile is dropped.

#include <cstdint>
#include <memory>
#include <string>

#include "adsdk/Ads.h"
#include "scene/Component.h"
#include "scene/Handle.h"

namespace skylift {

class AdsManager : public sky::Component {
public:
    static AdsManager* instance;

    /// The current banner and interstitial (null before the first request).
    std::unique_ptr<sky::ads::BannerView> bannerView;
    std::unique_ptr<sky::ads::InterstitialAd> interstitial;
    /// Ad-unit identifiers; the build's values unless the layout sets others.
    std::string interstitialAdID;
    std::string bannerAdId;
    /// No interstitial has loaded yet in this run.
    bool firstTimeAdShowing = true;
    /// An interstitial has been put up in the main menu since the last entry into the game scene.
    bool isAdShowAlready = false;

    AdsManager();
    void OnCreate() override;
    void OnFirstFrame() override;
    void OnRemove() override;

    void ShowInterstitialAd();
    void ShowBannerAd();
    void HideBannerView();
    void RequestInterstitial();
    void RequestBanner();
    void ChangedActiveScene(const std::string& previous, const std::string& next);

    void Init();
    /// The SDK's initialisation notice (any thread): hands the first request to the main loop.
    static void HandleInitCompleteAction(sky::Handle<AdsManager> manager, const sky::ads::InitStatus& status);
    sky::ads::AdRequest CreateAdRequest() const { return {}; }

    // The SDK's notices, on the main loop.
    void HandleInterstitialLoaded();
    void HandleInterstitialFailedToLoad(const std::string& message);
    void HandleOnInterstitialAdClosed();
    void HandleAdLoaded();
    void HandleAdFailedToLoad(const std::string& message);

private:
    /// The cover rule of a load in the main menu: show the hidden cover and put the ad up 1 s later.
    void CoverAndShowSoon();
    /// Ends the app by the exit path.
    void CloseApp();

    sky::Handle<AdsManager> self_;
    int sceneChangedToken_ = 0;
    /// Bumped with each new ad object, so that notices of a replaced one are dropped.
    uint64_t interstitialSerial_ = 0;
    uint64_t bannerSerial_ = 0;
};

}  // namespace skylift
