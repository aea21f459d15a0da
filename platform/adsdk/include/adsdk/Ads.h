#pragma once
// The two advertising SDKs the game talks to, as interfaces: one for banners and
// interstitials, one for rewarded videos. A phone build plugs in a vendor's SDK; the desktop
// build has its own (DesktopAds.h); tests script one. The game reaches whichever is installed
// through BannerAds() and RewardedAds(); with none installed, both answer with SDKs that never
// finish initialising and serve nothing.
//
// Threads: an SDK may deliver every notice (initialised, loaded, failed, closed, a video's
// result) on a thread of its own. Receivers must hand notices over to the main loop before
// they touch anything of the game (system/MainThread.h). Operations are called from the main
// thread only.

#include <functional>
#include <memory>
#include <string>

namespace sky::ads {

/// What initialisation reports.
struct InitStatus {
    bool ready = false;
    std::string message;
};

/// A plain ad request: no keywords, test devices or extras.
struct AdRequest {};

enum class AdSize { SmartBanner };  ///< full width, height after the screen
enum class AdPosition { Bottom, Top };

struct BannerListener {
    std::function<void()> loaded;
    std::function<void(const std::string& message)> failedToLoad;
};

class BannerView {
public:
    virtual ~BannerView() = default;
    /// Set before LoadAd; notices may arrive on another thread.
    virtual void SetListener(BannerListener listener) = 0;
    virtual void LoadAd(const AdRequest& request) = 0;
    virtual void Show() = 0;
    virtual void Hide() = 0;
    /// No notices arrive after this returns; the object does nothing any more.
    virtual void Destroy() = 0;
};

struct InterstitialListener {
    std::function<void()> loaded;
    std::function<void(const std::string& message)> failedToLoad;
    std::function<void()> closed;
};

class InterstitialAd {
public:
    virtual ~InterstitialAd() = default;
    /// Set before LoadAd; notices may arrive on another thread.
    virtual void SetListener(InterstitialListener listener) = 0;
    /// Loads an ad; a load that is under way is dropped and started again.
    virtual void LoadAd(const AdRequest& request) = 0;
    /// Loaded and not shown yet.
    virtual bool IsLoaded() const = 0;
    /// Puts the loaded ad up (nothing when none is loaded); `closed` follows when it goes.
    virtual void Show() = 0;
    /// No notices arrive after this returns; the object does nothing any more.
    virtual void Destroy() = 0;
};

class BannerInterstitialSdk {
public:
    virtual ~BannerInterstitialSdk() = default;
    /// Starts the SDK; onComplete follows once (possibly on another thread).
    virtual void Initialize(std::function<void(const InitStatus&)> onComplete) = 0;
    virtual std::unique_ptr<BannerView> CreateBanner(const std::string& adUnitId, AdSize size,
                                                     AdPosition position) = 0;
    virtual std::unique_ptr<InterstitialAd> CreateInterstitial(const std::string& adUnitId) = 0;
};

/// A rewarded video's outcome, as the SDK reports it.
enum class ShowResult { Failed = 0, Skipped = 1, Finished = 2 };

struct ShowOptions {
    /// Called once with the outcome (possibly on another thread).
    std::function<void(ShowResult)> resultCallback;
};

class RewardedVideoSdk {
public:
    virtual ~RewardedVideoSdk() = default;
    virtual void Initialize(const std::string& gameId, bool testMode) = 0;
    virtual bool IsReady(const std::string& placementId) = 0;
    /// Plays the placement; a placement that is not ready reports Failed.
    virtual void Show(const std::string& placementId, ShowOptions options) = 0;
};

/// The installed SDKs (never null).
BannerInterstitialSdk& BannerAds();
RewardedVideoSdk& RewardedAds();

/// Installs SDKs (null puts back the ones that serve nothing). The caller keeps them alive
/// while installed.
void InstallBannerAds(BannerInterstitialSdk* sdk);
void InstallRewardedAds(RewardedVideoSdk* sdk);

}  // namespace sky::ads
