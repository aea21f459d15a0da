// The shipped scenes' advertising parts: the menu's are wired to the menu, and the out-of-fuel
// card's WATCH AD asks for a rewarded video.

#include <gtest/gtest.h>

#include "ads/IAMAD.h"
#include "ads/SHOWBIXO.h"
#include "ads_fixture.h"
#include "physics/PhysicsWorld.h"

using namespace sky;
using namespace skylift;
using namespace adstest;

namespace {

class ShippedAds : public AdsFixture {};

// The shipped scenes: the menu's ad parts are wired to the menu, and the fuel gauge's
// watch-ad button plays a rewarded video each time it is tapped.
TEST_F(ShippedAds, TheMenusAdPartsAndTheWatchAdButtonAreWired) {
    engine.reset();
    engine = std::make_unique<Engine>(Engine::Config{SKY_ASSET_DIR, 0.02f, 1.0f / 3.0f});
    engine->SetSceneList({"MainMenu", "Game"});
    AddMainThreadQueue(*engine);
    AddPhysics(*engine);
    ui = AddUi(*engine);
    LogCapture log;
    Open("MainMenu");
    ASSERT_NE(AdsManager::instance, nullptr);
    ASSERT_NE(VexaAds::instance, nullptr);
    ASSERT_NE(CustomAds::instance, nullptr);
    const MainMenuUiManager& menu = *MainMenuUiManager::instance;
    ASSERT_NE(menu._showBixoScript.Get(), nullptr);
    EXPECT_FALSE(menu._showBixoScript->Enabled()) << "the banner waits for its first load";
    ASSERT_NE(menu.loadingAdImg.Get(), nullptr);
    EXPECT_FALSE(menu.loadingAdImg->ActiveSelf());
    ASSERT_NE(menu.AdsObject.Get(), nullptr);
    EXPECT_FALSE(menu.AdsObject->ActiveSelf()) << "the house-ads panel waits for its document";
    EXPECT_EQ(menu.AdsObject->GetComponentsInChildren<IAMAD>(true).size(), 2u);
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);

    // The out-of-fuel card's WATCH AD asks VexaAds for a video.
    sdk.videoReady = true;
    Go("Game");
    Object* card = Obj("RefillNotice");
    ASSERT_NE(card, nullptr);
    card->SetActive(true);
    Object* button = Obj("RefuelButton1");
    ASSERT_NE(button, nullptr);
    button->SetActive(true);
    ASSERT_TRUE(Shown("RefuelButton1")) << "the button shows: the game has a rewarded-video service";
    ASSERT_TRUE(ui->PressWidget("RefuelButton1"));
    Frames(1);
    ASSERT_TRUE(ui->ReleaseWidget("RefuelButton1"));
    Frames(1);
    EXPECT_EQ(sdk.videosShown, std::vector<std::string>{"rewarded"});
}

}  // namespace
