// Banner, interstitial and rewarded video: AdsManager's delays, flags and exit path, the
// trigger components and VexaAds, against a scripted SDK whose notices the test delivers.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "ads/SHOWBIXO.h"
#include "ads_fixture.h"
#include "adsdk/DesktopAds.h"
#include "ui/Image.h"

using namespace sky;
using namespace skylift;
using namespace adstest;

namespace {

// Tests drive both sides by hand. A call such as sdk.Loaded or sdk.Closed only delivers a notice;
// AdsManager acts on it in the next frame the test runs. A check placed between the notice and the
// frame therefore still sees the old state, and several tests use that gap on purpose.
class Ads : public AdsFixture {
protected:
    /// The menu opened at launch, the SDK initialised and the first interstitial requested.
    void Launch() {
        // Opening the menu is what starts the SDK's initialisation, so it has to come before
        // FinishInit. The ready notice is then handled in the frame after, which makes the first
        // request.
        Open("MainMenu");
        sdk.FinishInit();
        Frames(1);
        ASSERT_NE(sdk.Interstitial(), nullptr) << "the first request follows the initialisation";
    }
    /// Shown count of the newest interstitial.
    int Shows() const { return sdk.Interstitial() ? sdk.Interstitial()->shows : 0; }
    bool CoverShown() const { return Shown("Cover"); }
    bool QuitAsked() const { return engine->QuitRequested(); }
};

TEST_F(Ads, LaunchInTheMenuShowsTheCoverThenTheFirstInterstitialASecondLater) {
    LogCapture log;
    Open("MainMenu");
    EXPECT_EQ(sdk.initCalls, 1);
    // Idle frames alone must not cause a request; only the ready notice may.
    Frames(3);
    EXPECT_TRUE(sdk.interstitials.empty()) << "nothing is requested before the SDK is ready";
    sdk.FinishInit();
    EXPECT_TRUE(sdk.interstitials.empty()) << "the ready notice is handed over to the next frame";
    Frames(1);
    ASSERT_EQ(sdk.interstitials.size(), 1u);
    EXPECT_EQ(sdk.Interstitial()->unit, ads().interstitialAdID);
    EXPECT_EQ(sdk.Interstitial()->loads, 1);
    EXPECT_TRUE(sdk.banners.empty()) << "the banner waits for the first interstitial";

    sdk.Loaded(sdk.Interstitial());
    Frames(1);
    EXPECT_TRUE(log.Has("Interstitial Ad Loaded."));
    EXPECT_TRUE(CoverShown());
    // The first load in the menu leaves firstTimeAdShowing false and isAdShowAlready true. With
    // the flags in that state a further load in the menu is not put up by itself, until a visit to
    // the game scene clears isAdShowAlready.
    EXPECT_FALSE(ads().firstTimeAdShowing);
    EXPECT_TRUE(ads().isAdShowAlready);
    ASSERT_EQ(sdk.banners.size(), 1u) << "the banner is requested at the first load";
    EXPECT_EQ(sdk.Banner()->loads, 1);

    // The two waits bracket the delay: nothing after 0.875 s, and the ad is up once 0.125 s more
    // makes 1 s. Time counts from the frame that handled the load notice.
    Seconds(0.875);
    EXPECT_EQ(Shows(), 0);
    Seconds(0.125);
    EXPECT_EQ(Shows(), 1) << "shown 1 s after the load";
    EXPECT_FALSE(CoverShown()) << "the cover goes as the ad goes up";
}

TEST_F(Ads, FirstLoadInTheGameSceneShowsWithoutCover) {
    Launch();
    // The request made in the menu outlives the scene change, so its load arrives in the game
    // scene. The 1 s delay and the banner request at the first load are the same there.
    Go("Game");
    sdk.Loaded(sdk.Interstitial());
    Frames(1);
    EXPECT_TRUE(ads().isAdShowAlready);
    Seconds(0.875);
    EXPECT_EQ(Shows(), 0);
    Seconds(0.125);
    EXPECT_EQ(Shows(), 1);
    EXPECT_EQ(sdk.banners.size(), 1u);
}

TEST_F(Ads, BackKeyEndsTheAppAtOnceUnlessAnInterstitialIsLoaded) {
    enum class State { NoneMade, Loading, Loaded };
    for (State state : {State::NoneMade, State::Loading, State::Loaded}) {
        SCOPED_TRACE(int(state));
        // Each state needs a fresh run, or a quit request and ads from the round before would
        // carry over. The first round tears down what the framework has just set up, and the
        // framework's own final TearDown matches the last SetUp, so the calls stay paired.
        TearDown();
        SetUp();
        Open("MainMenu");
        // With the initialisation left unfinished no interstitial object exists at all. Finishing
        // it gives one that is requested but still loading, since no load notice follows.
        if (state != State::NoneMade) {
            sdk.FinishInit();
            Frames(1);
        }
        if (state == State::Loaded) {
            // A later load in the menu, so that nothing is put up on its own first.
            ads().firstTimeAdShowing = false;
            ads().isAdShowAlready = true;
            sdk.Loaded(sdk.Interstitial());
            Frames(1);
        }
        engine->GetInput().QueueKey(Key::Escape, true);
        Frames(1);
        // With no loaded ad to put up, the quit is asked for in the very frame that takes the key,
        // and no "AppClose" is left in the store.
        if (state != State::Loaded) {
            EXPECT_TRUE(QuitAsked());
            EXPECT_FALSE(store().HasKey("AppClose"));
            continue;
        }
        // With a loaded ad, Back puts it up without the 1 s delay and stores "AppClose" as 1. That
        // key is what makes the ad's close end the app, and it is removed when the quit is asked
        // for.
        EXPECT_FALSE(QuitAsked());
        EXPECT_EQ(Shows(), 1);
        EXPECT_EQ(store().GetInt("AppClose"), 1);
        Seconds(3);
        EXPECT_FALSE(QuitAsked()) << "the app waits for the ad to close";
        sdk.Closed(sdk.Interstitial());
        Frames(1);
        EXPECT_TRUE(QuitAsked());
        EXPECT_FALSE(store().HasKey("AppClose"));
    }
}

// A run that ended while the exit ad was up saved "AppClose"; the next run drops it at start, so
// closing its launch ad does not end it.
TEST_F(Ads, AStaleLeaveRequestDoesNotEndTheNextRun) {
    // The key has to be stored before the menu opens, because the manager drops it as the run
    // starts. Set after Launch it would count as a real request to leave, which the video exit
    // test below makes use of.
    store().SetInt("AppClose", 1);
    store().Flush();
    Launch();
    EXPECT_FALSE(store().HasKey("AppClose"));
    sdk.Loaded(sdk.Interstitial());
    // The show delay is 1 s from the handling of the load notice; the extra 0.0625 s leaves room
    // for the frame that handles it, so no separate Frames call is needed.
    Seconds(1.0625);
    ASSERT_EQ(Shows(), 1) << "the launch ad is up";
    sdk.Closed(sdk.Interstitial());
    Frames(1);
    EXPECT_FALSE(QuitAsked());
    Seconds(2);
    EXPECT_FALSE(QuitAsked());
    EXPECT_EQ(sdk.interstitials.size(), 2u) << "the next ad is requested as usual";
}

TEST_F(Ads, ClosingRequestsTheNextAdTwoSecondsLater) {
    LogCapture log;
    Launch();
    sdk.Loaded(sdk.Interstitial());
    Seconds(1.0625);
    ASSERT_EQ(Shows(), 1);
    sdk.Closed(sdk.Interstitial());
    Frames(1);
    EXPECT_TRUE(log.Has("HandleAdClosed event received"));
    // The 2 s run from the frame that handled the close: 1.875 s is still too early, and 0.125 s
    // more reaches it.
    Seconds(1.875);
    EXPECT_EQ(sdk.interstitials.size(), 1u);
    Seconds(0.125);
    EXPECT_EQ(sdk.interstitials.size(), 2u);
    EXPECT_TRUE(sdk.interstitials[0]->destroyed) << "each request replaces the previous ad";
    // A load in the menu after the first one is not put up again before a game visit.
    sdk.Loaded(sdk.Interstitial());
    // Twice the 1 s show delay, so a show that was on its way would have happened by now. The
    // count read next belongs to the second ad and starts at 0; the earlier show was counted on
    // the first.
    Seconds(2);
    EXPECT_EQ(Shows(), 0);
    EXPECT_FALSE(CoverShown());
}

TEST_F(Ads, AGameVisitClearsTheFlagAndTheReturnPutsUpTwoInterstitials) {
    Launch();
    sdk.Loaded(sdk.Interstitial());
    Seconds(1.0625);
    sdk.Closed(sdk.Interstitial());
    Seconds(2.0625);
    ASSERT_EQ(sdk.interstitials.size(), 2u);
    // This ad loads but stays down, because the launch ad has already set isAdShowAlready. It is
    // kept loaded through the game visit and is the one put up on the return.
    sdk.Loaded(sdk.Interstitial());
    Frames(1);

    Go("Game");
    EXPECT_FALSE(ads().isAdShowAlready);
    Seconds(2);
    EXPECT_EQ(Shows(), 0) << "entering the game scene puts up nothing";

    Go("MainMenu");
    EXPECT_TRUE(CoverShown()) << "back in the menu with a loaded ad: the cover first";
    Seconds(0.875);
    EXPECT_EQ(Shows(), 0);
    Seconds(0.125);
    EXPECT_EQ(Shows(), 1);
    sdk.Closed(sdk.Interstitial());
    Seconds(2.0625);
    ASSERT_EQ(sdk.interstitials.size(), 3u);

    // The game visit cleared the flag, so this next load in the menu is put up too...
    sdk.Loaded(sdk.Interstitial());
    // The third ad's load finds the flag still cleared by the game visit, so it takes the same
    // path as the launch ad: cover, 1 s, show. That sets the flag again, which is why the fourth
    // ad stays down.
    Frames(1);
    EXPECT_TRUE(CoverShown());
    Seconds(1);
    EXPECT_EQ(Shows(), 1);
    sdk.Closed(sdk.Interstitial());
    Seconds(2.0625);
    // ...and the one after it is not.
    ASSERT_EQ(sdk.interstitials.size(), 4u);
    sdk.Loaded(sdk.Interstitial());
    Seconds(2);
    EXPECT_EQ(Shows(), 0);
}

TEST_F(Ads, ShowWhileLoadingRestartsTheLoadAndCancelsPendingRetries) {
    LogCapture log;
    Launch();
    sdk.Failed(sdk.Interstitial(), "no fill");
    Frames(1);
    EXPECT_TRUE(log.Has("Interstitial failed to load with message: no fill"));
    ASSERT_TRUE(ads().IsInvoking("RequestInterstitial"));
    // Called straight from the test with no frame in between, so the log line, the new request and
    // the cancelled retry must all come about within the call itself.
    ads().ShowInterstitialAd();
    EXPECT_TRUE(log.Has("Interstitial is not ready yet"));
    ASSERT_EQ(sdk.interstitials.size(), 2u);
    EXPECT_TRUE(sdk.interstitials[0]->destroyed);
    EXPECT_EQ(sdk.Interstitial()->loads, 1);
    EXPECT_FALSE(ads().IsInvoking("RequestInterstitial")) << "the pending retry is cancelled";
    // Longer than the 15 s retry delay. Had the retry of the failed load survived, a third
    // interstitial would have been made by now.
    Seconds(16);
    EXPECT_EQ(sdk.interstitials.size(), 2u);

    // A notice of the replaced ad, still in flight, is dropped.
    sdk.Loaded(sdk.interstitials[0]);
    Seconds(2);
    EXPECT_FALSE(log.Has("Interstitial Ad Loaded."));
    // Still true, so the late notice did not reach the load handling at all; a handled first load
    // would have cleared it.
    EXPECT_TRUE(ads().firstTimeAdShowing);
}

TEST_F(Ads, LoadsThatKeepFailingAreRequestedAgainEvery15Seconds) {
    Launch();
    // The banner is requested only when the first interstitial loads, so this load is needed
    // before there is a banner to fail.
    sdk.Loaded(sdk.Interstitial());
    Frames(1);
    ASSERT_NE(sdk.Banner(), nullptr);
    struct Kind {
        const char* name;
        std::vector<std::shared_ptr<ScriptedAd>>* ads;
    };
    // The lists are held by pointer because they grow during the rounds; a copy would keep its old
    // size and last entry.
    for (Kind kind : {Kind{"interstitial", &sdk.interstitials}, Kind{"banner", &sdk.banners}}) {
        SCOPED_TRACE(kind.name);
        for (int round = 0; round < 3; ++round) {
            size_t made = kind.ads->size();
            sdk.Failed(kind.ads->back(), "timeout");
            Frames(1);
            // 14.875 s after the failure was handled there is still no new request, and 0.125 s
            // more makes the 15 s. Three rounds show that a retry which fails sets up the next
            // one.
            Seconds(14.875);
            EXPECT_EQ(kind.ads->size(), made);
            Seconds(0.125);
            EXPECT_EQ(kind.ads->size(), made + 1);
            EXPECT_TRUE((*kind.ads)[made - 1]->destroyed);
        }
    }
}

TEST_F(Ads, ShowWithNoInterstitialLogsNull) {
    LogCapture log;
    Open("MainMenu");
    // The initialisation was never finished, so there is no interstitial object. That case has its
    // own log line, unlike an ad that is still loading, and it does not quit because "AppClose" is
    // not stored.
    ads().ShowInterstitialAd();
    EXPECT_TRUE(log.Has("ShowInterstitialAd(): Null"));
    EXPECT_FALSE(QuitAsked());
}

TEST_F(Ads, TheBannerShowsWhileItsTriggerIsEnabled) {
    LogCapture log;
    Launch();
    SHOWBIXO* trigger = MainMenuUiManager::instance->_showBixoScript.Get();
    ASSERT_NE(trigger, nullptr);
    ASSERT_FALSE(trigger->Enabled());
    sdk.Loaded(sdk.Interstitial());
    Frames(1);
    sdk.Loaded(sdk.Banner());
    Frames(1);
    EXPECT_TRUE(log.Has("Banner Ad Loaded."));
    EXPECT_TRUE(trigger->Enabled()) << "the banner's load in the menu enables the trigger";
    EXPECT_TRUE(sdk.Banner()->visible);
    EXPECT_TRUE(log.Has("MainMenu : Banner Ad Show()"));
    EXPECT_TRUE(log.Has("Bixo: BannerAd Shown."));

    // A trigger that is already enabled does not ask again.
    log.Clear();
    // The handler is called directly, so it runs at once with the trigger already on. The log had
    // to be cleared first, since the same line was written when the trigger was enabled.
    ads().HandleAdLoaded();
    EXPECT_FALSE(log.Has("MainMenu : Banner Ad Show()"));

    // The menu's screen goes away with its scene: the banner hides.
    Go("Game");
    EXPECT_FALSE(sdk.Banner()->visible);
    Obj("BannerScreen")->SetActive(true);
    EXPECT_TRUE(sdk.Banner()->visible) << "a game screen's trigger shows it there";
    Obj("BannerScreen")->SetActive(false);
    EXPECT_FALSE(sdk.Banner()->visible);

    // Back in the menu, the scene change enables the menu's new trigger.
    Go("MainMenu");
    // The trigger is looked up again through the instance: the pointer taken earlier belonged to
    // the menu scene that has since been left.
    EXPECT_TRUE(MainMenuUiManager::instance->_showBixoScript->Enabled());
    EXPECT_TRUE(sdk.Banner()->visible);
}

// The menu's trigger can be on before its banner has loaded: back in the menu before the first
// loads, or with a banner made anew after a failed load. The banner shows when it loads.
TEST_F(Ads, ABannerThatLoadsWhileItsTriggerIsOnShows) {
    LogCapture log;
    Launch();
    Go("Game");
    // Coming back to the menu enables its trigger by way of the scene change, before any banner
    // was requested. The trigger asks once and finds nothing, so the later load has to do the
    // showing.
    Go("MainMenu");
    SHOWBIXO* trigger = MainMenuUiManager::instance->_showBixoScript.Get();
    ASSERT_TRUE(trigger && trigger->ActiveAndEnabled());
    EXPECT_TRUE(log.HasContaining(LogLevel::Info, "no banner to show yet"));
    sdk.Loaded(sdk.Interstitial());
    Frames(1);
    ASSERT_NE(sdk.Banner(), nullptr);
    EXPECT_FALSE(sdk.Banner()->visible);
    sdk.Loaded(sdk.Banner());
    Frames(1);
    EXPECT_TRUE(sdk.Banner()->visible) << "shown as it loads";

    // A failed load, a game visit, and the banner made again 15 s after the failure.
    sdk.Failed(sdk.Banner(), "timeout");
    Frames(1);
    Go("Game");
    Go("MainMenu");
    // The 15 s began at the failure, before the two scene changes, so 15.5 s from here is sure to
    // pass the retry.
    Seconds(15.5);
    ASSERT_EQ(sdk.banners.size(), 2u);
    EXPECT_FALSE(sdk.Banner()->visible);
    sdk.Loaded(sdk.Banner());
    Frames(1);
    EXPECT_TRUE(sdk.Banner()->visible);
}

TEST_F(Ads, BannerRequestsWithNoBannerAreLogged) {
    LogCapture log;
    Open("MainMenu");
    ads().ShowBannerAd();
    // The two requests are logged at different levels: showing too early is an ordinary event,
    // hiding what does not exist is a warning.
    EXPECT_TRUE(log.HasContaining(LogLevel::Info, "no banner to show"));
    ads().HideBannerView();
    EXPECT_TRUE(log.HasContaining(LogLevel::Warning, "no banner to hide"));
}

TEST_F(Ads, ThePersistentComponentsSurviveLoadsAndCopiesRemoveThemselves) {
    Launch();
    AdsManager* first = AdsManager::instance;
    VexaAds* video = VexaAds::instance;
    CustomAds* house = CustomAds::instance;
    Go("Game");
    Go("MainMenu");
    Frames(1);
    EXPECT_EQ(AdsManager::instance, first);
    EXPECT_EQ(VexaAds::instance, video);
    EXPECT_EQ(CustomAds::instance, house);
    int managers = 0;
    // A kept object lives outside the scene, so both the scene's roots and the kept roots are
    // counted. Looking at one list alone could miss a copy.
    for (const auto& root : engine->ActiveScene().Roots()) managers += root->Name() == "AdsManager";
    for (const auto& root : engine->KeptRoots()) managers += root->Name() == "AdsManager";
    EXPECT_EQ(managers, 1) << "the menu's new copy removed itself";
    EXPECT_EQ(sdk.initCalls, 1) << "a removed copy of AdsManager does nothing";
    EXPECT_EQ(sdk.rewardedInits, 2) << "a removed copy of VexaAds still asks the SDK to initialise";
    EXPECT_EQ(sdk.gameId, video->gameID);
}

TEST_F(Ads, EveryVideoOutcomeIsLoggedAndFollowedByAnInterstitial) {
    struct Case {
        int result;
        const char* line;
        LogLevel level;
    };
    // The last case is a result outside the three known ones: it must log nothing, yet the
    // interstitial still follows.
    const Case cases[] = {{2, "The ad was successfully shown.", LogLevel::Info},
                          {1, "The ad was skipped before reaching the end.", LogLevel::Info},
                          {0, "The ad failed to be shown.", LogLevel::Error},
                          {7, nullptr, LogLevel::Info}};
    Launch();
    // Rules out the show that goes with a first load, so the one counted below comes from the
    // video's outcome.
    ads().firstTimeAdShowing = false;
    ads().isAdShowAlready = true;
    Go("Game");
    sdk.videoReady = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        sdk.Loaded(sdk.Interstitial());
        Frames(1);
        // Created after the load was handled, so that load's own message does not count towards
        // the exact number of lines checked below.
        LogCapture log;
        VexaAds::instance->ShowRewardedVideoAd();
        ASSERT_FALSE(sdk.videosShown.empty());
        EXPECT_EQ(sdk.videosShown.back(), "rewarded");
        sdk.VideoResult(c.result);
        EXPECT_EQ(Shows(), 0) << "the outcome is handed over to the main loop";
        Frames(1);
        if (c.line) {
            EXPECT_TRUE(log.HasContaining(c.level, c.line));
        }
        EXPECT_EQ(log.Count(LogLevel::Info) + log.Count(LogLevel::Error), c.line ? 1u : 0u);
        EXPECT_EQ(Shows(), 1) << "a loaded interstitial follows at once";
        sdk.Closed(sdk.Interstitial());
        // Time for the close to be handled and the next interstitial to be requested, which the
        // next round then loads.
        Seconds(2.0625);
    }
}

TEST_F(Ads, NoVideoReadyFallsBackOnTheInterstitial) {
    Launch();
    ads().firstTimeAdShowing = false;
    Go("Game");
    LogCapture log;
    sdk.videoReady = false;
    // Activating the object fires its trigger. With no video ready it falls through to the
    // interstitial, which is still loading, so that one is replaced by a new request.
    Obj("VideoTrigger")->SetActive(true);
    EXPECT_TRUE(log.Has("VexaAds: Ad not ready"));
    EXPECT_TRUE(sdk.videosShown.empty());
    EXPECT_TRUE(log.Has("Interstitial is not ready yet")) << "none loaded either: one is requested";
    EXPECT_EQ(sdk.interstitials.size(), 2u);

    // Loaded now: the next trigger puts it up at once.
    Obj("VideoTrigger")->SetActive(false);
    sdk.Loaded(sdk.Interstitial());
    Frames(1);
    Seconds(1.0625);
    // The count is taken just before the trigger, so the check measures only what the trigger
    // itself adds.
    const int before = Shows();
    Obj("InterTrigger")->SetActive(true);
    EXPECT_EQ(Shows(), before + 1);
}

TEST_F(Ads, AVideoOutcomeOnTheExitPathEndsTheApp) {
    Launch();
    sdk.videoReady = true;
    VexaAds::instance->ShowRewardedVideoAd();
    // Stored after Launch, since starting the run drops the key. The outcome asks for an
    // interstitial, none is loaded, and the stored key turns that into a quit instead of just a
    // new request.
    store().SetInt("AppClose", 1);
    sdk.VideoResult(2);
    Frames(1);
    EXPECT_TRUE(QuitAsked()) << "no interstitial loaded on the exit path: the app ends";
    EXPECT_FALSE(store().HasKey("AppClose"));
}

TEST_F(Ads, NoticesFromAnotherThreadAreHandledOnTheMainLoop) {
    sdk.fromOtherThread = true;
    LogCapture log;
    Open("MainMenu");
    sdk.FinishInit();
    // The notice has been queued but not run: one task waits, and the request appears only after
    // the next frame.
    EXPECT_EQ(PendingMainThreadTasks(), 1u);
    EXPECT_TRUE(sdk.interstitials.empty());
    Frames(1);
    ASSERT_EQ(sdk.interstitials.size(), 1u);
    sdk.Loaded(sdk.Interstitial());
    EXPECT_FALSE(log.Has("Interstitial Ad Loaded.")) << "nothing runs on the SDK's thread";
    EXPECT_FALSE(CoverShown());
    Frames(1);
    EXPECT_TRUE(log.Has("Interstitial Ad Loaded."));
    EXPECT_TRUE(CoverShown());
    sdk.Loaded(sdk.Banner());
    // The banner's notice is still queued here; the first of these frames handles it, while the
    // rest complete the interstitial's 1 s delay.
    Seconds(1);
    EXPECT_EQ(Shows(), 1);
    EXPECT_TRUE(sdk.Banner()->visible);
    sdk.videoReady = true;
    VexaAds::instance->ShowRewardedVideoAd();
    sdk.VideoResult(1);
    Frames(1);
    EXPECT_TRUE(log.Has("The ad was skipped before reaching the end."));
}

// The real desktop SDK, whose notices come from its worker thread while the loop runs.
TEST_F(Ads, WithTheDesktopSdkTheMenuShowsItsAdsAndBackEndsTheApp) {
    ads::DesktopAdsConfig config;
    config.latency = std::chrono::milliseconds(20);
    config.catalogue = std::string(SKY_ASSET_DIR) + "/ads";
    config.timings = {1, 1};
    auto desktop = std::make_unique<ads::DesktopAds>(*engine, config);
    desktop->Install();
    ads::AddAdsScreenInput(*engine, desktop->Screen());
    ads::AdsScreen& screen = *desktop->Screen();
    // Runs frames (and lets the worker work) until the condition holds; bounded.
    auto until = [&](auto done) {
        // The SDK's latency passes in real time on its worker while the manager's delays count
        // game time, so each turn advances both. The limit of 2000 turns makes a missing notice
        // fail the test rather than hang it.
        for (int i = 0; i < 2000 && !done(); ++i) {
            Frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    };
    LogCapture log;
    Open("MainMenu");
    ASSERT_TRUE(until([&] { return CoverShown(); })) << "the first load puts the cover up";
    ASSERT_TRUE(until([&] { return screen.Showing() == ads::AdsScreen::Modal::Interstitial; }));
    EXPECT_FALSE(CoverShown());
    ASSERT_TRUE(until([&] { return screen.VisibleBanner() != nullptr; })) << "the banner shows in the menu";
    screen.Dismiss();
    ASSERT_TRUE(until([&] { return log.Has("HandleAdClosed event received"); }));
    // The pointer is tested first, as there may be no interstitial between the close and the next
    // request.
    ASSERT_TRUE(until([&] { return ads().interstitial && ads().interstitial->IsLoaded(); }))
        << "the next one loads";

    engine->GetInput().QueueKey(Key::Escape, true);
    Frames(1);
    EXPECT_EQ(screen.Showing(), ads::AdsScreen::Modal::Interstitial) << "Back puts the loaded ad up";
    EXPECT_FALSE(QuitAsked());
    screen.Dismiss();
    EXPECT_TRUE(until([&] { return QuitAsked(); })) << "and its close ends the app";
    EXPECT_FALSE(store().HasKey("AppClose"));
    // The engine belongs to the fixture and would outlive the local SDK. Resetting it here lets
    // the scene's components go while the SDK they use still exists.
    engine.reset();
}

}  // namespace
