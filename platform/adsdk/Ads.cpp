#include "adsdk/Ads.h"

#include "core/Log.h"

namespace sky::ads {
namespace {

// What a build without an advertising SDK has: nothing ever loads, so the game never waits
// on an ad and the Back key ends the app at once.
class NoBanner : public BannerView {
public:
    void SetListener(BannerListener) override {}
    void LoadAd(const AdRequest&) override {}
    void Show() override {}
    void Hide() override {}
    void Destroy() override {}
};

class NoInterstitial : public InterstitialAd {
public:
    void SetListener(InterstitialListener) override {}
    void LoadAd(const AdRequest&) override {}
    bool IsLoaded() const override { return false; }
    void Show() override {}
    void Destroy() override {}
};

class NoBannerAds : public BannerInterstitialSdk {
public:
    // The callback is ignored and not called, so no caller may wait for it here.
    void Initialize(std::function<void(const InitStatus&)>) override {
        LogInfo("advertising: this run has no banner and interstitial SDK; no ads are served");
    }
    std::unique_ptr<BannerView> CreateBanner(const std::string&, AdSize, AdPosition) override {
        return std::make_unique<NoBanner>();
    }
    std::unique_ptr<InterstitialAd> CreateInterstitial(const std::string&) override {
        return std::make_unique<NoInterstitial>();
    }
};

class NoRewardedAds : public RewardedVideoSdk {
public:
    void Initialize(const std::string&, bool) override {}
    bool IsReady(const std::string&) override { return false; }
    void Show(const std::string&, ShowOptions options) override {
        // Answers before Show returns, so the caller must be ready for its callback to run inside
        // the call.
        if (options.resultCallback) options.resultCallback(ShowResult::Failed);
    }
};

NoBannerAds gNoBannerAds;
NoRewardedAds gNoRewardedAds;
BannerInterstitialSdk* gBannerAds = nullptr;
RewardedVideoSdk* gRewardedAds = nullptr;

}  // namespace

BannerInterstitialSdk& BannerAds() { return gBannerAds ? *gBannerAds : gNoBannerAds; }
RewardedVideoSdk& RewardedAds() { return gRewardedAds ? *gRewardedAds : gNoRewardedAds; }
// The pointer is borrowed: the object must outlive its use, and null brings the idle one back.
void InstallBannerAds(BannerInterstitialSdk* sdk) { gBannerAds = sdk; }
void InstallRewardedAds(RewardedVideoSdk* sdk) { gRewardedAds = sdk; }

}  // namespace sky::ads
