/*
 * Implements the banner, interstitial and rewarded video interfaces over a catalogue of creatives,
 * with delays and failures chosen by the configured mode. A load posts a task to the shared
 * Worker, which picks the next creative after the latency, stores it in the ad's mutex-guarded
 * state and tells the listener. Showing a full-screen ad hands that creative to AdsScreen, and its
 * closing callback goes back through the worker, so notices come from there and not from inside
 * the caller's own call. DesktopAds builds the shared Core first, then both SDK objects, and
 * Install makes them the ones the game reaches.
 */
#include "adsdk/DesktopAds.h"

#include <algorithm>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "core/Log.h"

namespace sky::ads {

// Named (not anonymous) because DesktopAds::Core, declared in the header, holds a Worker.
namespace desktop {

using Clock = std::chrono::steady_clock;

#ifdef __EMSCRIPTEN__
// A page has no threads: each task runs at its due time from the browser's event loop, on the
// main thread between two frames, and what it reports still reaches the game through the
// main-thread queue like any SDK notice. Tasks still pending when the worker goes are dropped.
class Worker {
public:
    ~Worker() { *alive_ = false; }

    void After(std::chrono::milliseconds delay, std::function<void()> task) {
        auto* pending = new Pending{alive_, std::move(task)};
        // A negative delay is raised to 0, because emscripten_async_call treats negative values as
        // a request for the next animation frame instead of a timer.
        emscripten_async_call(&Worker::RunPending, pending, int(std::max<int64_t>(0, delay.count())));
    }

private:
    struct Pending {
        std::shared_ptr<bool> alive;
        std::function<void()> task;
    };

    static void RunPending(void* arg) {
        // Takes ownership before testing the flag, so the record is freed even when its worker has
        // gone and the task is skipped.
        std::unique_ptr<Pending> pending(static_cast<Pending*>(arg));
        if (*pending->alive) pending->task();
    }

    // Shared with each pending record, so the flag can still be read after the worker itself is
    // destroyed.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
#else
// One thread running tasks at their due times; loads, notices and catalogue reads happen here.
class Worker {
public:
    // Waits for a task that is already running, while tasks still queued are dropped. It must not
    // run on the worker's own thread, which would then be joining itself.
    ~Worker() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        cv_.notify_all();
        if (thread_.joinable()) thread_.join();
    }

    void After(std::chrono::milliseconds delay, std::function<void()> task) {
        {
            std::lock_guard lock(mutex_);
            if (stop_) return;
            // The thread starts with the first task. Run blocks on the mutex held here, so it
            // cannot look at the queue before the task is in it.
            if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
            tasks_.emplace(Clock::now() + delay, std::move(task));
        }
        cv_.notify_all();
    }

private:
    void Run() {
        std::unique_lock lock(mutex_);
        // Each wake-up goes back to the top and reads the queue again, since a task posted during
        // the wait may be due earlier, or stop_ may have been set.
        while (!stop_) {
            if (tasks_.empty()) {
                cv_.wait(lock);
                continue;
            }
            auto due = tasks_.begin()->first;
            if (Clock::now() < due) {
                cv_.wait_until(lock, due);
                continue;
            }
            // The task is taken out of the queue and run without the lock, so it may call After
            // itself, as the video retry does, and other threads can post meanwhile.
            std::function<void()> task = std::move(tasks_.begin()->second);
            tasks_.erase(tasks_.begin());
            lock.unlock();
            task();
            lock.lock();
        }
    }

    std::mutex mutex_;
    std::condition_variable cv_;
    // Ordered by due time; tasks due at the same instant keep the order in which they were posted.
    std::multimap<Clock::time_point, std::function<void()>> tasks_;
    bool stop_ = false;
    std::thread thread_;
};
#endif

}  // namespace desktop

using desktop::Clock;
using desktop::Worker;

// What the SDK objects share: the worker, the catalogue and the screen. Worker tasks hold a
// plain pointer to it (the worker dies with it), so it is never destroyed on the worker.
struct DesktopAds::Core {
    // Filled in by the DesktopAds constructor before any task is posted, which is why worker tasks
    // read it without a lock.
    DesktopAdsConfig config;
    // Weak because the screen is given callbacks that own the core; a strong pointer here could
    // close an ownership cycle.
    std::weak_ptr<AdsScreen> screen;

    // Guards the catalogue and the three rotation counters below.
    std::mutex catalogueMutex;
    std::shared_ptr<const Catalogue> catalogue;
    size_t nextBanner = 0, nextInterstitial = 0, nextVideo = 0;

    Worker worker;  // last: stopped and joined before the rest goes

    std::chrono::milliseconds Latency() const {
        return config.mode == AdsMode::Slow ? config.slowLatency : config.latency;
    }

    // The next creative of a kind, or null with the reason (worker thread).
    std::shared_ptr<const Creative> Pick(std::vector<std::shared_ptr<const Creative>> Catalogue::*kind,
                                         size_t& next, std::string* error) {
        if (config.mode == AdsMode::Fail) {
            *error = "no fill (this run fails every ad load: --ads fail)";
            return nullptr;
        }
        std::lock_guard lock(catalogueMutex);
        if (!catalogue) {
            std::string why;
            // Read on the first pick that needs it. A failed read is not remembered, so the next
            // pick tries again.
            catalogue = LoadCatalogue(config.catalogue, &why);
            if (!catalogue) {
                *error = "the ad catalogue cannot be read: " + why;
                return nullptr;
            }
        }
        const auto& list = (*catalogue).*kind;
        if (list.empty()) {
            *error = "no fill (the ad catalogue has no ad of this kind)";
            return nullptr;
        }
        // Creatives of a kind are served in turn: with 3 in the list, a counter at 4 gives index 1
        // and moves on to 5.
        return list[next++ % list.size()];
    }
};

namespace {

using Core = DesktopAds::Core;

// ---- Banner

struct BannerState : BannerSlot {
    BannerListener listener;
    // Number of the latest LoadAd call; a task carrying an older number drops its result.
    uint64_t generation = 0;
};

class DesktopBanner : public BannerView {
public:
    DesktopBanner(std::shared_ptr<Core> core, AdPosition position) : core_(std::move(core)) {
        state_->position = position;
        // The slot is shared with the screen, so the position is set before the screen can see it.
        if (auto screen = core_->screen.lock()) screen->AddBanner(state_);
    }
    ~DesktopBanner() override { Destroy(); }

    void SetListener(BannerListener listener) override {
        std::lock_guard lock(state_->mutex);
        if (!state_->destroyed) state_->listener = std::move(listener);
    }

    void LoadAd(const AdRequest&) override {
        uint64_t generation;
        {
            std::lock_guard lock(state_->mutex);
            if (state_->destroyed) return;
            generation = ++state_->generation;
        }
        if (core_->config.mode == AdsMode::None) return;
        Core* core = core_.get();
        // The task holds the state by shared pointer, so the banner object may be deleted while a
        // load is pending.
        core_->worker.After(core_->Latency(), [core, state = state_, generation] {
            std::string error;
            auto creative = core->Pick(&Catalogue::banners, core->nextBanner, &error);
            std::lock_guard lock(state->mutex);
            // After two quick loads the first task carries 1 and finds 2, so only the second
            // reports. The dropped one has still used up a turn in the rotation.
            if (state->destroyed || state->generation != generation) return;
            if (creative) {
                state->creative = std::move(creative);
                // Listeners are called with the state's mutex held: Destroy on another thread
                // waits for them to finish, and they must not call this banner's methods directly.
                // A failed load leaves the previous creative in place.
                if (state->listener.loaded) state->listener.loaded();
            } else if (state->listener.failedToLoad) {
                state->listener.failedToLoad(error);
            }
        });
    }

    void Show() override {
        std::lock_guard lock(state_->mutex);
        state_->visible = !state_->destroyed;
    }

    void Hide() override {
        std::lock_guard lock(state_->mutex);
        state_->visible = false;
    }

    void Destroy() override {
        std::lock_guard lock(state_->mutex);
        // Permanent: later calls to LoadAd, Show and SetListener have no effect, and a load in
        // flight finds the flag and reports nothing.
        state_->destroyed = true;
        state_->visible = false;
        state_->listener = {};
    }

private:
    std::shared_ptr<Core> core_;
    std::shared_ptr<BannerState> state_ = std::make_shared<BannerState>();
};

// ---- Interstitial

struct InterstitialState {
    // A load goes from Idle through Loading to Loaded, or back to Idle on failure; Show moves
    // Loaded to Showing, and closing returns it to Idle. Destroyed is final.
    enum class Status { Idle, Loading, Loaded, Showing, Destroyed };
    std::mutex mutex;
    InterstitialListener listener;
    uint64_t generation = 0;
    Status status = Status::Idle;
    std::shared_ptr<const Creative> creative;
};

class DesktopInterstitial : public InterstitialAd {
    using Status = InterstitialState::Status;

public:
    explicit DesktopInterstitial(std::shared_ptr<Core> core) : core_(std::move(core)) {}
    ~DesktopInterstitial() override { Destroy(); }

    void SetListener(InterstitialListener listener) override {
        std::lock_guard lock(state_->mutex);
        if (state_->status != Status::Destroyed) state_->listener = std::move(listener);
    }

    void LoadAd(const AdRequest&) override {
        uint64_t generation;
        {
            std::lock_guard lock(state_->mutex);
            // Refused while showing, since a change of status would make the closing callback skip
            // its notice. Loading again over a loaded ad discards that ad.
            if (state_->status == Status::Destroyed || state_->status == Status::Showing) return;
            generation = ++state_->generation;
            state_->status = Status::Loading;
            state_->creative = nullptr;
        }
        // With ads off the status stays at Loading: neither listener call comes and IsLoaded
        // remains false.
        if (core_->config.mode == AdsMode::None) return;
        Core* core = core_.get();
        core_->worker.After(core_->Latency(), [core, state = state_, generation] {
            std::string error;
            auto creative = core->Pick(&Catalogue::interstitials, core->nextInterstitial, &error);
            std::lock_guard lock(state->mutex);
            if (state->status != Status::Loading || state->generation != generation) return;
            if (creative) {
                state->status = Status::Loaded;
                state->creative = std::move(creative);
                if (state->listener.loaded) state->listener.loaded();
            } else {
                state->status = Status::Idle;
                if (state->listener.failedToLoad) state->listener.failedToLoad(error);
            }
        });
    }

    bool IsLoaded() const override {
        std::lock_guard lock(state_->mutex);
        return state_->status == Status::Loaded;
    }

    void Show() override {
        std::shared_ptr<AdsScreen> screen = core_->screen.lock();
        std::shared_ptr<const Creative> creative;
        {
            std::lock_guard lock(state_->mutex);
            if (state_->status != Status::Loaded) {
                LogWarning("interstitial: nothing is loaded to show");
                return;
            }
            // Checked before the status changes, so an ad refused because the screen is busy can
            // be shown later without a new load.
            if (!screen || screen->Showing() != AdsScreen::Modal::None) {
                LogWarning("interstitial: another ad is on screen; this one stays loaded");
                return;
            }
            state_->status = Status::Showing;
            creative = state_->creative;
        }
        std::shared_ptr<Core> core = core_;
        screen->ShowInterstitial(creative, [core, state = state_] {
            // The inner task captures only the state. If it also owned the core, the last
            // reference could be released on the worker thread, whose destructor would then join
            // itself.
            core->worker.After(std::chrono::milliseconds(0), [state] {
                std::lock_guard lock(state->mutex);
                // Destroy may have come while the ad was on screen; then the status is no longer
                // Showing and no closed notice is sent.
                if (state->status != Status::Showing) return;
                state->status = Status::Idle;
                state->creative = nullptr;
                if (state->listener.closed) state->listener.closed();
            });
        });
    }

    void Destroy() override {
        std::lock_guard lock(state_->mutex);
        state_->status = Status::Destroyed;
        state_->listener = {};
        state_->creative = nullptr;
    }

private:
    std::shared_ptr<Core> core_;
    std::shared_ptr<InterstitialState> state_ = std::make_shared<InterstitialState>();
};

class DesktopBannerAds : public BannerInterstitialSdk {
public:
    explicit DesktopBannerAds(std::shared_ptr<Core> core) : core_(std::move(core)) {}

    void Initialize(std::function<void(const InitStatus&)> onComplete) override {
        // With ads off onComplete is not called at all, so callers must not wait for it.
        if (core_->config.mode == AdsMode::None) {
            LogInfo("advertising is off for this run (--ads none)");
            return;
        }
        core_->worker.After(core_->Latency() / 2, [onComplete = std::move(onComplete)] {
            if (onComplete) onComplete(InitStatus{true, "ready"});
        });
    }

    // The unit id and size are ignored; banners differ only by position and draw from one shared
    // rotation.
    std::unique_ptr<BannerView> CreateBanner(const std::string&, AdSize, AdPosition position) override {
        return std::make_unique<DesktopBanner>(core_, position);
    }

    std::unique_ptr<InterstitialAd> CreateInterstitial(const std::string&) override {
        return std::make_unique<DesktopInterstitial>(core_);
    }

private:
    std::shared_ptr<Core> core_;
};

// ---- Rewarded video

class DesktopRewardedAds : public RewardedVideoSdk {
public:
    explicit DesktopRewardedAds(std::shared_ptr<Core> core) : core_(std::move(core)) {}

    void Initialize(const std::string& gameId, bool testMode) override {
        {
            std::lock_guard lock(state_->mutex);
            // A second call would otherwise start a second chain of loads beside the first.
            if (state_->initialised) return;  // asked again by a copy of the caller: nothing new
            state_->initialised = true;
        }
        LogInfo("rewarded video: initialised for game \"" + gameId + "\"" +
                (testMode ? " in test mode" : ""));
        LoadNext();
    }

    // One loaded video serves every placement, so the id only has to be non-empty.
    bool IsReady(const std::string& placementId) override {
        std::lock_guard lock(state_->mutex);
        return state_->creative != nullptr && !placementId.empty();
    }

    void Show(const std::string& placementId, ShowOptions options) override {
        std::shared_ptr<AdsScreen> screen = core_->screen.lock();
        std::shared_ptr<const Creative> creative;
        {
            std::lock_guard lock(state_->mutex);
            if (state_->creative && !placementId.empty() && screen &&
                screen->Showing() == AdsScreen::Modal::None)
                creative = std::move(state_->creative);
        }
        auto callback = std::move(options.resultCallback);
        Core* core = core_.get();
        auto report = [core, callback](ShowResult result) {
            core->worker.After(std::chrono::milliseconds(0), [callback, result] {
                if (callback) callback(result);
            });
        };
        if (!creative) {
            report(ShowResult::Failed);
            return;
        }
        // A positive configured length overrides the creative's own: with 5 set, a 30-second video
        // runs for 5 seconds, and with 0 it runs for 30.
        float seconds = core_->config.videoSeconds > 0 ? core_->config.videoSeconds : creative->seconds;
        std::shared_ptr<Core> keep = core_;
        std::weak_ptr<State> state = state_;
        // Owning the core keeps the plain pointer inside report valid even if this object goes
        // first. The state is held weakly, so no further video is loaded once nothing else holds
        // it.
        screen->ShowVideo(creative, seconds, [keep, state, report](ShowResult result) {
            report(result);
            if (auto s = state.lock()) LoadNext(keep.get(), s);
        });
    }

private:
    struct State {
        std::mutex mutex;
        bool initialised = false;
        std::shared_ptr<const Creative> creative;  ///< the video ready to play
    };

    void LoadNext() { LoadNext(core_.get(), state_); }

    // Worker tasks hold the core by plain pointer: the worker, and its tasks, die with it.
    static void LoadNext(Core* c, const std::shared_ptr<State>& state) {
        if (c->config.mode == AdsMode::None) return;
        c->worker.After(c->Latency(), [c, state] {
            std::string error;
            auto creative = c->Pick(&Catalogue::videos, c->nextVideo, &error);
            if (!creative) {
                const long long ms = c->config.videoRetry.count();
                LogInfo("rewarded video: " + error + "; trying again in " +
                        (ms % 1000 == 0 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms"));
                c->worker.After(c->config.videoRetry, [c, state] { LoadNext(c, state); });
                return;
            }
            std::lock_guard lock(state->mutex);
            state->creative = std::move(creative);
        });
    }

    std::shared_ptr<Core> core_;
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace

// Matches the exact, case-sensitive names from AdsModeName and leaves *mode untouched when none
// fits. A new mode has to be added to this list as well as to the switch below.
bool ParseAdsMode(std::string_view text, AdsMode* mode) {
    for (AdsMode m : {AdsMode::On, AdsMode::Fail, AdsMode::None, AdsMode::Slow})
        if (text == AdsModeName(m)) {
            *mode = m;
            return true;
        }
    return false;
}

const char* AdsModeName(AdsMode mode) {
    switch (mode) {
        case AdsMode::On:
            return "on";
        case AdsMode::Fail:
            return "fail";
        case AdsMode::None:
            return "none";
        case AdsMode::Slow:
            return "slow";
    }
    return "?";
}

// The screen takes its timings in the initialiser list, before the body moves config into the
// core.
DesktopAds::DesktopAds(Engine& engine, DesktopAdsConfig config)
    : core_(std::make_shared<Core>()), screen_(std::make_shared<AdsScreen>(engine, config.timings)) {
    core_->config = std::move(config);
    core_->screen = screen_;
    banners_ = std::make_unique<DesktopBannerAds>(core_);
    rewarded_ = std::make_unique<DesktopRewardedAds>(core_);
}

// Each SDK is uninstalled only if it is still the current one, so another instance installed later
// stays in place. This runs before the members that own the SDK objects are destroyed.
DesktopAds::~DesktopAds() {
    if (installed_) {
        if (&BannerAds() == banners_.get()) InstallBannerAds(nullptr);
        if (&RewardedAds() == rewarded_.get()) InstallRewardedAds(nullptr);
    }
}

void DesktopAds::Install() {
    InstallBannerAds(banners_.get());
    InstallRewardedAds(rewarded_.get());
    installed_ = true;
}

BannerInterstitialSdk& DesktopAds::Banners() { return *banners_; }
RewardedVideoSdk& DesktopAds::Rewarded() { return *rewarded_; }

}  // namespace sky::ads
