// The desktop advertising SDK and its screen: loads after a latency on the worker thread with
// notices on that thread, the modes, the catalogue, and what the player sees and does: the
// banner strip, the interstitial with its delayed close control, the rewarded video with its
// skip control, the paused game that takes no input.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "adsdk/DesktopAds.h"
#include "core/Log.h"
#include "input/Gamepads.h"
#include "local_http_server.h"
#include "loop/Engine.h"
#include "system/MainThread.h"
#include "system/OpenAddress.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/PictureSprite.h"
#include "ui/RectTransform.h"
#include "ui/UiSystem.h"

using namespace sky;
using namespace sky::ads;
using adstest::LocalHttpServer;
using adstest::Reply;

namespace {

using namespace std::chrono_literals;
// A sixteenth of a second is exact in binary, so frame times add up without rounding error: 32
// frames are exactly 2 s.
constexpr double kFrame = 1.0 / 16;

// What the game would see of the frame's input.
struct InputProbe : Component {
    int escapes = 0;
    int pointerEvents = 0;
    bool heldW = false;
    // The two counters add up over the whole test, so a zero means that nothing ever got through.
    // heldW holds only the latest frame's state and needs a frame run after a change.
    void OnFrame() override {
        escapes += GetInput().KeyPressed(Key::Escape);
        pointerEvents += int(GetInput().PointerEvents().size());
        heldW = GetInput().KeyHeld(Key::W);
    }
};

// Notices as they arrive, with the thread they came on.
struct Notices {
    // Guards the list and the flag, which the SDK's worker writes while the test's thread reads
    // the list.
    std::mutex mutex;
    std::vector<std::string> seen;
    bool onMainThread = false;
    // Taken when the object is made, so it has to be made on the test's own thread for
    // onMainThread to mean anything.
    std::thread::id main = std::this_thread::get_id();

    // The callback keeps a pointer to this object, so the object must outlive the last notice the
    // ad can send.
    std::function<void()> Note(std::string what) {
        return [this, what] { Add(what); };
    }
    std::function<void(const std::string&)> NoteMessage(std::string what) {
        return [this, what](const std::string& message) { Add(what + ": " + message); };
    }
    void Add(const std::string& what) {
        std::lock_guard lock(mutex);
        seen.push_back(what);
        // Sticks once set: a single notice on the test's thread is enough to fail a later check.
        onMainThread = onMainThread || std::this_thread::get_id() == main;
    }
    // Returns a copy, so the caller can go through it without holding the lock while the worker
    // adds more.
    std::vector<std::string> Seen() {
        std::lock_guard lock(mutex);
        return seen;
    }
    /// Waits (bounded) until `what` has arrived.
    bool WaitFor(const std::string& what, std::chrono::milliseconds limit = 5s) {
        // Looks through everything seen so far, so a notice that came earlier satisfies the wait
        // at once. To wait for a second notice of the same name, use a fresh Notices object.
        auto until = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < until) {
            for (const auto& s : Seen())
                if (s == what) return true;
            std::this_thread::sleep_for(1ms);
        }
        return false;
    }
};

// Draws nothing; keeps the size of each picture drawn, by its sprite's name.
struct PicturePainter : UiPainter {
    std::vector<std::pair<int, int>> drawn;  ///< the decoded size of each picture drawn
    // Clearing here means the list holds the pictures of the latest Draw only.
    void Begin(Vec2) override { drawn.clear(); }
    // Images whose style names no live picture, such as plain panels, are passed over.
    void DrawImage(const UiRect&, const UiImageStyle& style) override {
        if (auto picture = PictureSprite::Find(style.sprite))
            drawn.emplace_back(picture->width, picture->height);
    }
    void DrawText(const UiRect&, std::string_view, float, Color, TextAlign) override {}
    void DrawTexture(const UiRect&, uint32_t, Color) override {}
    Vec2 MeasureText(std::string_view text, float size) override {
        return Vec2(float(text.size()) * size * 0.5f, size);
    }
    void End() override {}
};

// Builds an engine with an input probe but no SDK: each test picks its mode and catalogue through
// Start, or builds DesktopAds itself when it needs other settings. Loads run in real time on the
// worker, while the ad screen's own delays advance with the frames the test runs, so tests poll
// for the first and step through the second.
class DesktopSdk : public ::testing::Test {
protected:
    void SetUp() override {
        SetLogToStderr(false);
        // Queued tasks, the address rate limit and the address handler are not members of the
        // fixture, so what an earlier test left behind is cleared before this one starts.
        DiscardMainThreadTasks();
        ResetAddressRateLimit();
        SetAddressHandler([this](const std::string& a) {
            opened.push_back(a);
            return true;
        });
        engine = std::make_unique<Engine>(Engine::Config{SKY_TEST_SCENES, 0.02f, 1.0f / 3.0f});
        AddMainThreadQueue(*engine);
        probe = engine->CreateObject("Probe")->AddComponent<InputProbe>();
    }
    void TearDown() override {
        // The SDK was built with a reference to the engine, so it goes first. The address handler
        // captures this fixture and must be taken out before the fixture is gone.
        ads.reset();
        engine.reset();
        DiscardMainThreadTasks();
        SetAddressHandler({});
    }

    /// The SDK in a mode, wired as the app wires it: its input before the UI, drawing after.
    void Start(AdsMode mode = AdsMode::On, std::string catalogue = std::string(SKY_ASSET_DIR) + "/ads") {
        DesktopAdsConfig config;
        config.mode = mode;
        config.latency = 20ms;
        // Far enough from the normal 20 ms that a test can tell the slow mode apart by waiting for
        // a time in between.
        config.slowLatency = 400ms;
        config.catalogue = std::move(catalogue);
        // The first number is the wait before an interstitial's close control shows, the second
        // the wait before a video's skip control does, both in seconds.
        config.timings = {2, 3};
        config.videoSeconds = 6;
        ads = std::make_unique<DesktopAds>(*engine, config);
        // These calls must keep their order. The ad screen has to see the input before the UI
        // does, or a tap on the banner would also press the button beneath it.
        AddAdsScreenInput(*engine, ads->Screen());
        ui = AddUi(*engine);
        AddAdsScreenDrawing(*engine, ads->Screen());
    }
    AdsScreen& screen() { return *ads->Screen(); }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine->RunFrame(kFrame);
    }
    // Adding a half rounds to the nearest frame instead of cutting down: 5.875 s gives 94 frames,
    // 0.25 s gives 4.
    void Seconds(double s) { Frames(int(s / kFrame + 0.5)); }

    /// A tap at a window pixel (the UI has no window size, so pixels are the input layout).
    void Tap(Vec2 at, int pointer = 3) {
        // Down and up go into separate frames, so the press is seen before the release. A tap
        // therefore also moves time on by two frames.
        engine->GetInput().QueuePointer({pointer, PointerPhase::Down, at});
        Frames(1);
        engine->GetInput().QueuePointer({pointer, PointerPhase::Up, at});
        Frames(1);
    }
    static Vec2 Centre(const UiRect& r) { return (r.min + r.max) * 0.5f; }

    std::unique_ptr<InterstitialAd> LoadedInterstitial(Notices& n) {
        auto ad = ads->Banners().CreateInterstitial("test");
        ad->SetListener({n.Note("loaded"), n.NoteMessage("failed"), n.Note("closed")});
        ad->LoadAd({});
        // EXPECT rather than ASSERT, which cannot be used in a function that returns a value. The
        // ad is handed back even when the load notice never came.
        EXPECT_TRUE(n.WaitFor("loaded"));
        return ad;
    }

    std::unique_ptr<Engine> engine;
    std::unique_ptr<DesktopAds> ads;
    UiSystem* ui = nullptr;
    InputProbe* probe = nullptr;
    std::vector<std::string> opened;
};

TEST_F(DesktopSdk, InitialisationAndLoadsCompleteOnTheWorkerThread) {
    Start();
    Notices n;
    ads->Banners().Initialize([&](const InitStatus& s) { n.Add(s.ready ? "ready" : "not ready"); });
    // Checked right after the call, well inside the 20 ms latency.
    EXPECT_TRUE(n.Seen().empty()) << "initialisation takes its latency";
    ASSERT_TRUE(n.WaitFor("ready"));
    auto ad = LoadedInterstitial(n);
    EXPECT_TRUE(ad->IsLoaded());
    auto banner = ads->Banners().CreateBanner("test", AdSize::SmartBanner, AdPosition::Bottom);
    banner->SetListener({n.Note("banner loaded"), n.NoteMessage("banner failed")});
    banner->LoadAd({});
    ASSERT_TRUE(n.WaitFor("banner loaded"));
    EXPECT_FALSE(n.onMainThread) << "every notice comes on the SDK's own thread";
}

TEST_F(DesktopSdk, TheInterstitialPausesTheGameAndClosesAfterItsDelay) {
    Start();
    Notices n;
    auto ad = LoadedInterstitial(n);
    // A scale other than 1 shows that the pause is undone by restoring a value and not by simply
    // setting 1.
    engine->SetTimeScale(0.5f);
    ad->Show();
    EXPECT_FALSE(ad->IsLoaded()) << "a shown ad is used up";
    EXPECT_EQ(screen().Showing(), AdsScreen::Modal::Interstitial);
    EXPECT_EQ(engine->TimeScale(), 0) << "the game is paused under the ad";

    // Before the close control shows, the Back key and taps on its corner do nothing.
    engine->GetInput().QueueKey(Key::W, true);
    engine->GetInput().QueueKey(Key::Escape, true);
    Frames(1);
    engine->GetInput().QueueKey(Key::Escape, false);
    Tap(Centre(screen().CloseRect()));
    EXPECT_EQ(screen().Showing(), AdsScreen::Modal::Interstitial);
    EXPECT_FALSE(screen().CloseControlShown());
    EXPECT_EQ(probe->escapes, 0) << "the game takes no input while the ad is up";
    EXPECT_EQ(probe->pointerEvents, 0);
    EXPECT_FALSE(probe->heldW);

    // A time scale set while the ad is up waits for the ad to go.
    engine->SetTimeScale(0.75f);
    Frames(1);
    EXPECT_EQ(engine->TimeScale(), 0);

    // The ad's own delay keeps running although the game's time scale is 0. Together with the four
    // frames already run, 2.25 s have passed, beyond the 2 s the close control waits.
    Seconds(2);
    EXPECT_TRUE(screen().CloseControlShown());
    Tap(Centre(screen().CloseRect()));
    EXPECT_EQ(screen().Showing(), AdsScreen::Modal::None);
    EXPECT_EQ(engine->TimeScale(), 0.75f) << "the time scale is put back as the game last set it";
    // The probe reads input only inside a frame, so one more is needed after the close to see W
    // again. It also gives a stray release of the closing tap a chance to show up in the pointer
    // count.
    Frames(1);
    EXPECT_TRUE(probe->heldW) << "keys held through the ad count again";
    EXPECT_EQ(probe->pointerEvents, 0) << "the taps meant for the ad never reach the game";
    ASSERT_TRUE(n.WaitFor("closed"));
    EXPECT_FALSE(n.onMainThread);
    EXPECT_TRUE(opened.empty());
}

TEST_F(DesktopSdk, BackClosesTheInterstitialOnceItCanAndATapOpensItsAddress) {
    Start();
    Notices n;
    auto ad = LoadedInterstitial(n);
    ad->Show();
    Tap(Vec2(600, 500));
    ASSERT_EQ(opened.size(), 1u) << "a tap on the ad opens it";
    // rfind with position 0 looks only at the start of the string, so this checks a prefix.
    EXPECT_EQ(opened[0].rfind("https://example.com/", 0), 0u);
    Seconds(2);
    engine->GetInput().QueueKey(Key::Escape, true);
    Frames(1);
    EXPECT_EQ(screen().Showing(), AdsScreen::Modal::None);
    EXPECT_EQ(probe->escapes, 0) << "the Back key that closed the ad is not the game's";
    ASSERT_TRUE(n.WaitFor("closed"));
}

TEST_F(DesktopSdk, ControllerBackOrStartClosesTheInterstitialOnceItCan) {
    Start();
    Gamepads::Get().Connect(1, "pad");
    for (GamepadButton button : {GamepadButton::B, GamepadButton::Start}) {
        // New in each round, so the first round's "closed" cannot satisfy the second round's wait.
        Notices n;
        auto ad = LoadedInterstitial(n);
        ad->Show();
        // The button is released again within the helper, so the second call is a new press and
        // not the first one still held.
        auto press = [&] {
            Gamepads::Get().SetButton(1, button, true);
            Frames(1);
            Gamepads::Get().SetButton(1, button, false);
            Frames(1);
        };
        press();
        EXPECT_EQ(screen().Showing(), AdsScreen::Modal::Interstitial) << "not before the close control shows";
        Seconds(2);
        press();
        EXPECT_EQ(screen().Showing(), AdsScreen::Modal::None);
        ASSERT_TRUE(n.WaitFor("closed"));
    }
    // The controller list is shared by the whole process; a pad left connected would be there in
    // the next test.
    Gamepads::Get().Clear();
}

TEST_F(DesktopSdk, ARestartedLoadNotifiesOnceAndADestroyedAdNeverAgain) {
    Start(AdsMode::Slow);
    Notices n;
    auto ad = ads->Banners().CreateInterstitial("test");
    ad->SetListener({n.Note("loaded"), n.NoteMessage("failed"), n.Note("closed")});
    ad->LoadAd({});
    // With the slow latency of 400 ms the first load would report at 400 ms. Restarting it at 200
    // ms moves the report to about 600 ms.
    std::this_thread::sleep_for(200ms);
    ad->LoadAd({});
    // This wait ends at about 500 ms: past the time of the dropped load and short of the restarted
    // one. A notice here would mean that the first load was not dropped.
    EXPECT_FALSE(n.WaitFor("loaded", 300ms)) << "slow mode: nothing after the normal latency";
    ASSERT_TRUE(n.WaitFor("loaded"));
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(n.Seen().size(), 1u) << "the dropped load never reports";

    auto gone = ads->Banners().CreateInterstitial("test");
    Notices m;
    gone->SetListener({m.Note("loaded"), m.NoteMessage("failed"), m.Note("closed")});
    gone->LoadAd({});
    gone->Destroy();
    // Waits well beyond the 400 ms latency, so a notice that Destroy had failed to stop would have
    // come.
    EXPECT_FALSE(m.WaitFor("loaded", 700ms));
    EXPECT_FALSE(gone->IsLoaded());
}

TEST_F(DesktopSdk, TheModesFailOrServeNothing) {
    struct Case {
        AdsMode mode;
        bool initialises;
        const char* interstitial;  // the notice a load brings ("": none)
    };
    for (Case c : {Case{AdsMode::Fail, true, "failed: no fill (this run fails every ad load: --ads fail)"},
                   Case{AdsMode::None, false, ""}}) {
        SCOPED_TRACE(AdsModeName(c.mode));
        // The SDK of the round before is destroyed first, so its worker is gone before the next
        // one is built on the same engine.
        ads.reset();
        Start(c.mode);
        Notices n;
        ads->Banners().Initialize([&](const InitStatus&) { n.Add("ready"); });
        auto ad = ads->Banners().CreateInterstitial("test");
        ad->SetListener({n.Note("loaded"), n.NoteMessage("failed"), n.Note("closed")});
        ad->LoadAd({});
        auto banner = ads->Banners().CreateBanner("test", AdSize::SmartBanner, AdPosition::Bottom);
        banner->SetListener({n.Note("banner loaded"), n.NoteMessage("banner failed")});
        banner->LoadAd({});
        ads->Rewarded().Initialize("game", true);
        if (c.initialises) {
            // In the failing mode initialisation still succeeds; only the loads fail, each with
            // the reason given in the table.
            EXPECT_TRUE(n.WaitFor("ready"));
            EXPECT_TRUE(n.WaitFor(c.interstitial));
            EXPECT_TRUE(n.WaitFor(std::string("banner ") + c.interstitial));
        } else {
            // There is no notice to wait for when nothing is served, so the test waits ten times
            // the normal latency and expects silence.
            std::this_thread::sleep_for(200ms);
            EXPECT_TRUE(n.Seen().empty());
        }
        EXPECT_FALSE(ad->IsLoaded());
        EXPECT_FALSE(ads->Rewarded().IsReady("rewarded"));
    }
}

TEST_F(DesktopSdk, TheBannerShowsOnRequestAndTakesItsOwnTaps) {
    Start();
    // A game button right under the banner's strip.
    Object* canvas = engine->CreateObject("Canvas");
    canvas->AddComponent<Canvas>();
    Object* under = engine->CreateObject("Under", &canvas->GetTransform());
    auto* rect = under->AddComponent<RectTransform>();
    // Anchored to both bottom corners with its pivot on the bottom edge, the button spans the full
    // width and the lowest 200 units, so it reaches above the banner as well as under it.
    rect->anchorMin = Vec2(0, 0);
    rect->anchorMax = Vec2(1, 0);
    rect->pivot = Vec2(0.5f, 0);
    rect->sizeDelta = Vec2(0, 200);
    under->AddComponent<Image>();
    int clicks = 0;
    under->AddComponent<Button>()->onClick.AddListener([&](const MethodArg&) { ++clicks; });

    Notices n;
    auto banner = ads->Banners().CreateBanner("test", AdSize::SmartBanner, AdPosition::Bottom);
    banner->SetListener({n.Note("loaded"), n.NoteMessage("failed")});
    banner->LoadAd({});
    ASSERT_TRUE(n.WaitFor("loaded"));
    EXPECT_EQ(screen().VisibleBanner(), nullptr) << "a loaded banner waits to be shown";
    banner->Show();
    ASSERT_NE(screen().VisibleBanner(), nullptr);
    const UiRect strip = screen().BannerRect();
    // Here y grows downwards, so the bottom edge of a 1080 high screen is 1080.
    EXPECT_EQ(strip.max.y, 1080) << "at the bottom";
    EXPECT_EQ(strip.Size().x, 1920) << "across the whole width";

    Tap(Centre(strip));
    EXPECT_EQ(opened.size(), 1u);
    EXPECT_EQ(clicks, 0) << "the tap on the banner does not reach the button under it";
    // Still on the button, whose area starts at y = 880, but outside the banner. It shows that the
    // banner takes only the taps on its own strip.
    Tap(Vec2(960, strip.min.y - 40));
    EXPECT_EQ(clicks, 1) << "above the banner the button works";

    banner->Hide();
    EXPECT_EQ(screen().VisibleBanner(), nullptr);
    // The same point as the first tap, now reaching the button: it was the visible banner that
    // took it before.
    Tap(Centre(strip));
    EXPECT_EQ(clicks, 2);
    // Shown again so that Destroy has something on screen to take away; no Hide is needed first.
    banner->Show();
    banner->Destroy();
    EXPECT_EQ(screen().VisibleBanner(), nullptr);
}

TEST_F(DesktopSdk, TheRewardedVideoPlaysToItsEndOrIsSkippedOnceItMayBe) {
    Start();
    ads->Rewarded().Initialize("game", true);
    // Readiness is polled with a time limit, as the test has no load notice for a video to wait
    // on.
    auto waitReady = [&] {
        auto until = std::chrono::steady_clock::now() + 5s;
        while (!ads->Rewarded().IsReady("rewarded") && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(1ms);
        return ads->Rewarded().IsReady("rewarded");
    };
    struct Outcome {
        std::mutex mutex;
        std::vector<ShowResult> results;
        bool onMain = false;
    } outcome;
    const std::thread::id mainThread = std::this_thread::get_id();
    auto options = [&] {
        ShowOptions o;
        // Runs on the SDK's thread, hence the lock. It refers to a local of the test, so the
        // outcome of each show is collected before the next one begins.
        o.resultCallback = [&](ShowResult r) {
            std::lock_guard lock(outcome.mutex);
            outcome.results.push_back(r);
            outcome.onMain = outcome.onMain || std::this_thread::get_id() == mainThread;
        };
        return o;
    };
    auto results = [&] {
        // Gives the outcome at least 5 s. On a timeout it returns an empty list, so the comparison
        // fails instead of the test hanging.
        for (int i = 0; i < 5000; ++i) {
            {
                std::lock_guard lock(outcome.mutex);
                if (!outcome.results.empty()) return outcome.results;
            }
            std::this_thread::sleep_for(1ms);
        }
        return std::vector<ShowResult>{};
    };

    // Not ready yet: the outcome is a failure.
    ads->Rewarded().Show("rewarded", options());
    EXPECT_EQ(results(), std::vector<ShowResult>{ShowResult::Failed});
    outcome.results.clear();

    ASSERT_TRUE(waitReady());
    ads->Rewarded().Show("rewarded", options());
    EXPECT_EQ(screen().Showing(), AdsScreen::Modal::Video);
    EXPECT_EQ(engine->TimeScale(), 0);
    EXPECT_FALSE(ads->Rewarded().IsReady("rewarded")) << "the video is used up";
    Tap(Centre(screen().SkipRect()));
    EXPECT_EQ(screen().Showing(), AdsScreen::Modal::Video) << "no skipping before the skip control shows";
    // Together with the two frames of the early tap this is 3.125 s, past the 3 s wait for the
    // skip control and well short of the video's 6 s.
    Seconds(3);
    ASSERT_TRUE(screen().SkipControlShown());
    Tap(Centre(screen().SkipRect()));
    EXPECT_EQ(screen().Showing(), AdsScreen::Modal::None);
    EXPECT_EQ(results(), std::vector<ShowResult>{ShowResult::Skipped});
    outcome.results.clear();

    ASSERT_TRUE(waitReady()) << "the next video loads after one was shown";
    ads->Rewarded().Show("rewarded", options());
    // 94 frames stop just short of the 6 s length, and the 4 frames after them reach 6.125 s. The
    // end is thus pinned to within a quarter of a second.
    Seconds(5.875);
    EXPECT_EQ(screen().Showing(), AdsScreen::Modal::Video);
    Seconds(0.25);
    EXPECT_EQ(screen().Showing(), AdsScreen::Modal::None) << "the video ends after its length";
    EXPECT_EQ(results(), std::vector<ShowResult>{ShowResult::Finished});
    EXPECT_EQ(engine->TimeScale(), 1);
    EXPECT_FALSE(outcome.onMain);
}

TEST_F(DesktopSdk, BrokenCatalogueEntriesAreLeftOut) {
    LogCapture log;
    std::string error;
    auto catalogue = LoadCatalogue(SKY_TEST_SCENES "/ads_catalogue", &error);
    ASSERT_NE(catalogue, nullptr) << error;
    ASSERT_EQ(catalogue->banners.size(), 1u);
    EXPECT_EQ(catalogue->banners[0]->headline, "Good");
    // Each channel is a byte divided by 255, so 0x10, which is 16, becomes about 0.063; alpha is
    // 1.
    EXPECT_EQ(catalogue->banners[0]->color,
              (Color{float(0x10) / 255, float(0x20) / 255, float(0x30) / 255, 1}));
    EXPECT_TRUE(catalogue->interstitials.empty());
    ASSERT_EQ(catalogue->videos.size(), 1u);
    EXPECT_EQ(catalogue->videos[0]->pictures.size(), 2u);
    // Bad entries cost only themselves: each is dropped with a warning, while the good banner and
    // video beside them are still loaded.
    EXPECT_EQ(log.Count(LogLevel::Warning), 7u) << "one warning for each entry left out";
    EXPECT_TRUE(log.HasContaining(LogLevel::Warning, "not a plain relative name"));

    // A catalogue that cannot be opened gives null and an error text, unlike one with bad entries,
    // which loads with those left out.
    EXPECT_EQ(LoadCatalogue(SKY_TEST_SCENES "/nowhere", &error), nullptr);
    EXPECT_NE(error.find("cannot open"), std::string::npos);

    // The shipped catalogue is whole.
    auto shipped = LoadCatalogue(std::string(SKY_ASSET_DIR) + "/ads", &error);
    ASSERT_NE(shipped, nullptr) << error;
    EXPECT_EQ(shipped->banners.size(), 3u);
    EXPECT_EQ(shipped->interstitials.size(), 3u);
    EXPECT_EQ(shipped->videos.size(), 1u);
    // Its pictures are kept as they came until one is shown.
    for (const auto& kind : {shipped->banners, shipped->interstitials, shipped->videos})
        for (const auto& creative : kind)
            for (const auto& picture : creative->pictures) {
                // The size is known before decoding, so a layout can be worked out without paying
                // for the pixels.
                EXPECT_FALSE(picture->Decoded());
                EXPECT_GT(picture->Width(), 0);
            }
    EXPECT_EQ(shipped->interstitials[0]->pictures[0]->Width(), 1280);
    EXPECT_EQ(shipped->interstitials[0]->pictures[0]->Height(), 720);
}

// A creative's pictures are decoded as they come on screen, at the size they are shown there,
// and let go when they leave it: the interstitial's picture, each frame of a video (no more
// than the one shown and the one fading in), the banner's icon.
TEST_F(DesktopSdk, PicturesAreDecodedAtTheSizeShownAndLetGoAfter) {
    Start();
    PicturePainter painter;
    // Sprites are counted across the whole process, so the checks use the difference from this
    // starting count.
    const size_t before = PictureSprite::Count();
    // The frame lets the screen move on first, then Draw decodes what it needs and lets go of what
    // is no longer shown. The count is only up to date after a Draw.
    auto draw = [&] {
        Frames(1);
        screen().Draw(painter);
        return PictureSprite::Count() - before;
    };
    Notices n;
    auto interstitial = LoadedInterstitial(n);
    interstitial->Show();
    EXPECT_EQ(draw(), 1u);
    // The picture is fitted whole, keeping its shape: 1680 / 1280 is 1.3125 and 640 / 720 is about
    // 0.889, so the height decides. 1280 x 0.889 gives 1138, and the height becomes 640.
    ASSERT_EQ(painter.drawn.size(), 1u);
    // 1280 x 720 shown in the 1680 x 640 units between the margins of a 1920 x 1080 window.
    EXPECT_EQ(painter.drawn[0], std::make_pair(1138, 640));
    EXPECT_EQ(draw(), 1u) << "decoded once while it stays up";
    screen().Dismiss();
    EXPECT_EQ(draw(), 0u) << "let go once closed";

    ads->Rewarded().Initialize("game", true);
    auto until = std::chrono::steady_clock::now() + 5s;
    while (!ads->Rewarded().IsReady("rewarded") && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(5ms);
        Frames(1);
    }
    ASSERT_TRUE(ads->Rewarded().IsReady("rewarded"));
    ads->Rewarded().Show("rewarded", {});
    ASSERT_EQ(screen().Showing(), AdsScreen::Modal::Video);
    // The count is sampled on every frame of the video, so the highest value covers the moments
    // when one frame fades into the next.
    size_t most = 0;
    while (screen().Showing() == AdsScreen::Modal::Video) most = std::max(most, draw());
    EXPECT_GE(most, 1u);
    EXPECT_LE(most, 2u) << "the frame shown and the next";
    EXPECT_EQ(draw(), 0u) << "none once the video is over";

    auto banner = ads->Banners().CreateBanner("test", AdSize::SmartBanner, AdPosition::Bottom);
    banner->SetListener({n.Note("banner loaded"), n.NoteMessage("banner failed")});
    banner->LoadAd({});
    ASSERT_TRUE(n.WaitFor("banner loaded"));
    banner->Show();
    EXPECT_EQ(draw(), 1u);
    ASSERT_EQ(painter.drawn.size(), 1u);
    EXPECT_LT(painter.drawn[0].first, 256) << "the icon at the banner's size";
    banner->Hide();
    EXPECT_EQ(draw(), 0u);
    banner->Destroy();
}

// A rewarded video that fails to load ("no fill", a catalogue that cannot be read) is tried
// again after a while, as a failed interstitial is, and is ready once a load works.
TEST_F(DesktopSdk, AFailedVideoLoadIsTriedAgain) {
    // Read by the server's handler while the test changes it, hence atomic.
    std::atomic<bool> serving{false};
    LocalHttpServer server([&](const std::string& path) {
        if (!serving) return Reply::Status(503);
        if (path == "/ads/catalogue.json")
            return Reply::Text(R"({"videos": [{"frames": ["p.png"], "seconds": 2, "headline": "Remote"}]})");
        if (path == "/ads/p.png")
            return Reply::Text(adstest::ReadFile(std::string(SKY_ASSET_DIR) + "/ads/icon_rotor_rush.png"));
        return Reply::Status(404);
    });
    // Built by hand rather than through Start, because the retry delay has to be short. No ad is
    // shown here, so the screen's input and drawing are not connected.
    DesktopAdsConfig config;
    config.latency = 20ms;
    config.videoRetry = 100ms;
    config.catalogue = server.Url("/ads/catalogue.json");
    ads = std::make_unique<DesktopAds>(*engine, config);
    LogCapture log;
    ads->Rewarded().Initialize("game", true);
    // One deadline of 10 s covers both waits below, so the time spent on the first is taken off
    // the second.
    auto until = std::chrono::steady_clock::now() + 10s;
    // A second request for the catalogue can only come from a retry, as Initialize was called
    // once.
    while (server.Requests("/ads/catalogue.json") < 2 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(5ms);
    EXPECT_GE(server.Requests("/ads/catalogue.json"), 2) << "the failed load is tried again";
    EXPECT_FALSE(ads->Rewarded().IsReady("rewarded"));
    EXPECT_TRUE(log.HasContaining(LogLevel::Info, "trying again in 100 ms"));
    // Only now does the server answer properly. Nothing else is called, so the video can become
    // ready only through the SDK's own next try.
    serving = true;
    while (!ads->Rewarded().IsReady("rewarded") && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(5ms);
    EXPECT_TRUE(ads->Rewarded().IsReady("rewarded")) << "a later try loads the video";
}

TEST_F(DesktopSdk, ACatalogueComesOverHttpToo) {
    LocalHttpServer server([&](const std::string& path) {
        if (path == "/ads/catalogue.json")
            return Reply::Text(R"({"interstitials": [{"picture": "p.png", "headline": "Remote"}]})");
        // The catalogue names its picture just "p.png", and the request arrives as /ads/p.png:
        // relative names are resolved against the catalogue's own address.
        if (path == "/ads/p.png")
            return Reply::Text(adstest::ReadFile(std::string(SKY_ASSET_DIR) + "/ads/icon_rotor_rush.png"));
        return Reply::Status(404);
    });
    Start(AdsMode::On, server.Url("/ads/catalogue.json"));
    Notices n;
    auto ad = LoadedInterstitial(n);
    ad->Show();
    EXPECT_EQ(screen().Showing(), AdsScreen::Modal::Interstitial);
    // Exactly one request: loading and showing the ad share a single download of the picture.
    EXPECT_EQ(server.Requests("/ads/p.png"), 1);
    auto banner = ads->Banners().CreateBanner("test", AdSize::SmartBanner, AdPosition::Bottom);
    banner->SetListener({n.Note("banner loaded"), n.NoteMessage("banner failed")});
    banner->LoadAd({});
    // This catalogue lists interstitials only. The banner's load fails with a reason of its own,
    // while the same catalogue has just served an interstitial.
    EXPECT_TRUE(n.WaitFor("banner failed: no fill (the ad catalogue has no ad of this kind)"));
}

}  // namespace
