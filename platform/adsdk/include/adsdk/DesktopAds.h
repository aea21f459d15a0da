#pragma once
// The desktop build's own advertising SDKs: banners, interstitials and rewarded videos served
// from an ad catalogue (by default the creatives shipped in assets/ads/, so ads work offline;
// a build may name an http(s) catalogue instead). Initialisation and loads complete after a
// short latency on the SDK's worker thread, and every notice is delivered on that thread, as
// a phone SDK's would be; in a browser, which has no threads, they come from its event loop
// between frames instead (and an http(s) catalogue cannot be waited for there). What is on
// screen is drawn by an AdsScreen.
//
// Modes, chosen per run (--ads MODE): "on" serves ads; "fail" fails every load (to see the
// retries); "none" never finishes initialising, so nothing is ever requested; "slow" serves
// ads after a long latency (to reach the game scene before the first load, or to restart a
// load that is under way).

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

#include "adsdk/Ads.h"
#include "adsdk/AdsScreen.h"

namespace sky::ads {

enum class AdsMode { On, Fail, None, Slow };

/// "on", "fail", "none" or "slow"; false for anything else.
bool ParseAdsMode(std::string_view text, AdsMode* mode);
const char* AdsModeName(AdsMode mode);

struct DesktopAdsConfig {
    AdsMode mode = AdsMode::On;
    std::chrono::milliseconds latency{600};
    std::chrono::milliseconds slowLatency{8000};
    /// A folder holding catalogue.json, or an http(s) address of a catalogue document.
    std::string catalogue;
    AdsScreen::Timings timings;
    /// A video's length in seconds; 0 plays each creative for its own length.
    float videoSeconds = 0;
    /// A rewarded video that failed to load is tried again after this long (as the game tries
    /// a failed interstitial again).
    std::chrono::milliseconds videoRetry{15000};
};

class DesktopAds {
public:
    /// Makes the SDKs and their screen for this engine; Install() puts them in use.
    DesktopAds(Engine& engine, DesktopAdsConfig config);
    /// Uninstalls them (if installed) and stops the worker.
    ~DesktopAds();
    DesktopAds(const DesktopAds&) = delete;
    DesktopAds& operator=(const DesktopAds&) = delete;

    void Install();
    BannerInterstitialSdk& Banners();
    RewardedVideoSdk& Rewarded();
    const std::shared_ptr<AdsScreen>& Screen() const { return screen_; }

    struct Core;

private:
    std::shared_ptr<Core> core_;
    std::shared_ptr<AdsScreen> screen_;
    std::unique_ptr<BannerInterstitialSdk> banners_;
    std::unique_ptr<RewardedVideoSdk> rewarded_;
    bool installed_ = false;
};

}  // namespace sky::ads
