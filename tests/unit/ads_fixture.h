#pragma once
// The advertising tests' fixture: a fresh engine on the small ads scenes (with the main-thread
// hand-over queue and the UI), the settings store on a temporary folder, and a scripted SDK
// whose notices the test delivers, inline or from another thread.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ads/AdsManager.h"
#include "ads/CustomAds.h"
#include "ads/VexaAds.h"
#include "adsdk/Ads.h"
#include "core/Log.h"
#include "core/Random.h"
#include "loop/Engine.h"
#include "menu/MainMenuUiManager.h"
#include "named_objects.h"
#include "store/SettingsStore.h"
#include "system/MainThread.h"
#include "system/OpenAddress.h"
#include "ui/UiSystem.h"

namespace adstest {

/// What the scripted SDK knows of one banner or interstitial it made (outlives the object).
struct ScriptedAd {
    std::string unit;
    int loads = 0;
    int shows = 0;
    bool loaded = false;
    bool visible = false;
    bool destroyed = false;
    sky::ads::InterstitialListener interstitial;
    sky::ads::BannerListener banner;
};

class ScriptedAds : public sky::ads::BannerInterstitialSdk, public sky::ads::RewardedVideoSdk {
public:
    /// Notices come from a thread of their own (joined before the call returns).
    bool fromOtherThread = false;

    // Banner and interstitial SDK.
    int initCalls = 0;
    std::function<void(const sky::ads::InitStatus&)> init;
    std::vector<std::shared_ptr<ScriptedAd>> interstitials, banners;

    void Initialize(std::function<void(const sky::ads::InitStatus&)> onComplete) override {
        ++initCalls;
        init = std::move(onComplete);
    }
    std::unique_ptr<sky::ads::BannerView> CreateBanner(const std::string& unit, sky::ads::AdSize,
                                                       sky::ads::AdPosition) override;
    std::unique_ptr<sky::ads::InterstitialAd> CreateInterstitial(const std::string& unit) override;

    // Rewarded-video SDK.
    int rewardedInits = 0;
    std::string gameId;
    bool videoReady = false;
    std::vector<std::string> videosShown;
    std::function<void(sky::ads::ShowResult)> videoCallback;

    void Initialize(const std::string& id, bool) override {
        ++rewardedInits;
        gameId = id;
    }
    bool IsReady(const std::string&) override { return videoReady; }
    void Show(const std::string& placement, sky::ads::ShowOptions options) override {
        videosShown.push_back(placement);
        videoCallback = std::move(options.resultCallback);
    }

    // Driving the notices.
    void Deliver(std::function<void()> notice) {
        if (fromOtherThread)
            std::thread(std::move(notice)).join();
        else
            notice();
    }
    void FinishInit() {
        Deliver([this] { init(sky::ads::InitStatus{true, "ready"}); });
    }
    /// The newest interstitial (null when none was made).
    std::shared_ptr<ScriptedAd> Interstitial() const {
        return interstitials.empty() ? nullptr : interstitials.back();
    }
    std::shared_ptr<ScriptedAd> Banner() const { return banners.empty() ? nullptr : banners.back(); }
    /// Reports a load of that ad, whether or not it was destroyed meanwhile (a notice in flight).
    void Loaded(const std::shared_ptr<ScriptedAd>& ad) {
        ad->loaded = true;
        Deliver([ad] {
            if (ad->interstitial.loaded) ad->interstitial.loaded();
            if (ad->banner.loaded) ad->banner.loaded();
        });
    }
    void Failed(const std::shared_ptr<ScriptedAd>& ad, const std::string& message) {
        Deliver([ad, message] {
            if (ad->interstitial.failedToLoad) ad->interstitial.failedToLoad(message);
            if (ad->banner.failedToLoad) ad->banner.failedToLoad(message);
        });
    }
    void Closed(const std::shared_ptr<ScriptedAd>& ad) {
        Deliver([ad] {
            if (ad->interstitial.closed) ad->interstitial.closed();
        });
    }
    void VideoResult(int result) {
        auto callback = videoCallback;
        Deliver([callback, result] { callback(sky::ads::ShowResult(result)); });
    }
};

class ScriptedInterstitial : public sky::ads::InterstitialAd {
public:
    explicit ScriptedInterstitial(std::shared_ptr<ScriptedAd> ad) : ad_(std::move(ad)) {}
    void SetListener(sky::ads::InterstitialListener l) override { ad_->interstitial = std::move(l); }
    void LoadAd(const sky::ads::AdRequest&) override {
        ++ad_->loads;
        ad_->loaded = false;
    }
    bool IsLoaded() const override { return ad_->loaded && !ad_->destroyed; }
    void Show() override {
        if (!IsLoaded()) return;
        ++ad_->shows;
        ad_->loaded = false;
    }
    void Destroy() override { ad_->destroyed = true; }

private:
    std::shared_ptr<ScriptedAd> ad_;
};

class ScriptedBanner : public sky::ads::BannerView {
public:
    explicit ScriptedBanner(std::shared_ptr<ScriptedAd> ad) : ad_(std::move(ad)) {}
    void SetListener(sky::ads::BannerListener l) override { ad_->banner = std::move(l); }
    void LoadAd(const sky::ads::AdRequest&) override { ++ad_->loads; }
    void Show() override { ad_->visible = true; }
    void Hide() override { ad_->visible = false; }
    void Destroy() override {
        ad_->destroyed = true;
        ad_->visible = false;
    }

private:
    std::shared_ptr<ScriptedAd> ad_;
};

inline std::unique_ptr<sky::ads::BannerView> ScriptedAds::CreateBanner(const std::string& unit,
                                                                       sky::ads::AdSize,
                                                                       sky::ads::AdPosition) {
    banners.push_back(std::make_shared<ScriptedAd>());
    banners.back()->unit = unit;
    return std::make_unique<ScriptedBanner>(banners.back());
}

inline std::unique_ptr<sky::ads::InterstitialAd> ScriptedAds::CreateInterstitial(const std::string& unit) {
    interstitials.push_back(std::make_shared<ScriptedAd>());
    interstitials.back()->unit = unit;
    return std::make_unique<ScriptedInterstitial>(interstitials.back());
}

/// Frames of 1/16 s: delays of whole and half seconds fall exactly on frame boundaries.
inline constexpr double kFrame = 1.0 / 16;

class AdsFixture : public ::testing::Test {
protected:
    void SetUp() override {
        sky::SetLogToStderr(false);
        char pattern[] = "/tmp/skylift_ads_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dataDir = pattern;
        ASSERT_TRUE(store().Open(dataDir));
        sky::Random::Global().Seed(7);
        sky::DiscardMainThreadTasks();
        sky::ResetAddressRateLimit();
        sky::SetAddressHandler([this](const std::string& address) {
            opened.push_back(address);
            return true;
        });
        unsetenv("SKYLIFT_HOUSE_ADS_URL");
        sky::ads::InstallBannerAds(&sdk);
        sky::ads::InstallRewardedAds(&sdk);
        StartEngine();
    }
    void TearDown() override {
        engine.reset();
        sky::DiscardMainThreadTasks();
        sky::ads::InstallBannerAds(nullptr);
        sky::ads::InstallRewardedAds(nullptr);
        sky::SetAddressHandler({});
        unsetenv("SKYLIFT_HOUSE_ADS_URL");
        store().Close();
        std::filesystem::remove_all(dataDir);
    }

    void StartEngine() {
        engine = std::make_unique<sky::Engine>(
            sky::Engine::Config{SKY_TEST_SCENES "/ads_assets", 0.02f, 1.0f / 3.0f});
        engine->SetSceneList({"MainMenu", "Game"});
        sky::AddMainThreadQueue(*engine);
        ui = sky::AddUi(*engine);
    }

    static sky::SettingsStore& store() { return sky::SettingsStore::Get(); }

    /// Opens a scene at once (as the app's start does) and runs its first frame.
    void Open(const std::string& scene) {
        engine->LoadSceneNow(scene);
        Frames(1);
    }
    /// Loads a scene the way game code does (at the end of a frame), then runs one more frame.
    void Go(const std::string& scene) {
        engine->LoadScene(scene);
        Frames(2);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine->RunFrame(kFrame);
    }
    void Seconds(double s) { Frames(int(s / kFrame + 0.5)); }

    sky::Object* Obj(const std::string& name) const { return sky::test::AnyNamed(*engine, name); }
    bool Shown(const std::string& name) const { return sky::test::ShownNamed(*engine, name); }
    skylift::AdsManager& ads() const { return *skylift::AdsManager::instance; }

    ScriptedAds sdk;
    std::string dataDir;
    std::unique_ptr<sky::Engine> engine;
    sky::UiSystem* ui = nullptr;
    std::vector<std::string> opened;
};

}  // namespace adstest
