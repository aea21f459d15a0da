// The gameplay HUD: control layout, graphics control, pause, end-of-level screens, the fade,
// mission panels by level type and the mission-button zones.

#include "flow/LevelNumberSpawner.h"
#include "flow_fixture.h"
#include "helicopter/FuelManager.h"
#include "physics/BoxCollider.h"
#include "physics/Rigidbody.h"
#include "render/Light.h"
#include "ui/RectTransform.h"
#include "ui/Text.h"

using namespace sky;
using namespace skylift;

namespace {

class Hud : public flowtest::FlowFixture {
protected:
    RectTransform& Rect(const std::string& name) const { return *Obj(name)->GetComponent<RectTransform>(); }
    std::string TextOf(const std::string& name) const { return Obj(name)->GetComponent<Text>()->text; }
};

TEST_F(Hud, LeftHandLayoutSwapsOnlyWhenTheKeyReadsZero) {
    struct Case {
        int key;  // -1: absent
        bool swapped;
    };
    for (Case c : {Case{-1, false}, Case{1, false}, Case{0, true}}) {
        SCOPED_TRACE("LeftHandMode " + std::to_string(c.key));
        if (c.key < 0)
            store().DeleteKey("LeftHandMode");
        else
            store().SetInt("LeftHandMode", c.key);
        LogCapture log;
        Load();
        Frames(3);
        const RectTransform& joy = Rect("Joystick");
        const RectTransform& lift = Rect("LiftButtons");
        if (c.swapped) {
            EXPECT_EQ(lift.anchoredPosition, Vec2(260, 260)) << "the lift buttons take the joystick's place";
            EXPECT_EQ(lift.anchorMin, Vec2(0, 0));
            EXPECT_EQ(joy.anchorMin, Vec2(0, 0));
            EXPECT_EQ(joy.anchorMax, Vec2(0, 0));
            EXPECT_EQ(joy.anchoredPosition, Vec2(1700, 240)) << "the joystick gets the lift buttons' offset";
        } else {
            EXPECT_EQ(joy.anchoredPosition, Vec2(260, 260));
            EXPECT_EQ(lift.anchoredPosition, Vec2(1700, 240));
        }
        size_t said = 0;
        for (const auto& e : log.Entries()) said += e.text == "hererererere";
        EXPECT_EQ(said, c.swapped ? 1u : 0u);
    }
}

TEST_F(Hud, GraphicsControlSetsTextAndSunShadows) {
    Load();
    struct Case {
        float value;
        const char* text;
        ShadowMode shadows;
    };
    for (Case c :
         {Case{0, "Graphics: Low", ShadowMode::None}, Case{1, "Graphics: Medium", ShadowMode::Soft},
          Case{2, "Graphics: High", ShadowMode::Hard}, Case{0.5f, "Graphics: High", ShadowMode::Hard},
          Case{-1, "Graphics: High", ShadowMode::Hard}}) {
        hud().OnClickGraphicsHandle(c.value);
        EXPECT_EQ(TextOf("GraphicsText"), c.text) << c.value;
        EXPECT_EQ(Obj("Directional Light")->GetComponent<Light>()->shadows, c.shadows) << c.value;
    }
}

TEST_F(Hud, FailureAfterSuccessChangesNothing) {
    Load();
    Obj("Marker1")->GetComponent<LevelNumberSpawner>()->LevelSpawner();
    hud().GoBtn();
    level()->LevelSuccess();
    ASSERT_TRUE(hud().isFinish);
    EXPECT_EQ(TextOf("Title"), "Mission Complete");
    EXPECT_EQ(store().GetInt("lastPlayedLevel"), 0) << "a won level is not resumed";
    hud().GameOver();
    EXPECT_TRUE(Shown("StarsWin"));
    EXPECT_FALSE(Shown("StarsLost"));
    EXPECT_TRUE(Shown("GoButton"));
    EXPECT_FALSE(Shown("RetryButton"));
    EXPECT_FALSE(Shown("Play"));
}

TEST_F(Hud, FailureKeepsTheLevelAndSuccessMayStillFollow) {
    Load();
    Obj("Marker1")->GetComponent<LevelNumberSpawner>()->LevelSpawner();
    hud().GoBtn();
    hud().fuelManagerObj->StartDecreasingFuel();
    ASSERT_TRUE(hud().fuelManagerObj->IsInvoking("DecreaseFuelValue"));
    hud().GameOver();
    EXPECT_FALSE(hud().fuelManagerObj->IsInvoking("DecreaseFuelValue")) << "the fuel gauge stops";
    EXPECT_TRUE(Shown("Finish"));
    EXPECT_FALSE(Shown("Play"));
    EXPECT_TRUE(Shown("StarsLost"));
    EXPECT_FALSE(Shown("StarsWin"));
    EXPECT_TRUE(Shown("RetryButton"));
    EXPECT_FALSE(Shown("GoButton"));
    EXPECT_EQ(TextOf("Title"), "Mission Failed");
    EXPECT_EQ(store().GetInt("lastPlayedLevel"), 1) << "a restart replays the lost level";

    level()->LevelSuccess();
    EXPECT_TRUE(Shown("StarsWin"));
    EXPECT_FALSE(Shown("RetryButton"));
    EXPECT_EQ(TextOf("Title"), "Mission Complete");
}

TEST_F(Hud, FadeLastsHalfASecondOfGameTime) {
    Load();
    hud().PostLevelLoading();
    Frames(24);  // 0.48 s
    EXPECT_TRUE(Shown("Fade"));
    Frames(2);
    EXPECT_FALSE(Shown("Fade"));

    // Behind the objective dialog the world is paused, so the fade waits for Go.
    lm().StartLevel(1);
    Frames(100);
    EXPECT_TRUE(Shown("Fade"));
    EXPECT_TRUE(Shown("Dialog"));
    hud().GoBtn();
    EXPECT_FALSE(Shown("Dialog"));
    EXPECT_EQ(engine->TimeScale(), 1);
    Frames(24);
    EXPECT_TRUE(Shown("Fade"));
    Frames(2);
    EXPECT_FALSE(Shown("Fade"));
}

TEST_F(Hud, PauseResumeAndFocusLoss) {
    Load();
    hud().OnClickPauseButton();
    EXPECT_EQ(engine->TimeScale(), 0);
    EXPECT_TRUE(gm().isGamePaused);
    hud().OnClickResumeButton();
    EXPECT_EQ(engine->TimeScale(), 1);
    EXPECT_FALSE(gm().isGamePaused);

    hud().OnApplicationFocus(false);
    EXPECT_TRUE(Shown("Pause"));
    EXPECT_EQ(engine->TimeScale(), 0);
    EXPECT_TRUE(gm().isGamePaused);
    hud().OnApplicationFocus(true);
    EXPECT_EQ(engine->TimeScale(), 0) << "coming back leaves the choice to the resume button";

    // No pause over the end screen.
    Obj("Pause")->SetActive(false);
    hud().OnClickResumeButton();
    hud().GameOver();
    hud().OnApplicationFocus(false);
    EXPECT_FALSE(Shown("Pause"));
    EXPECT_EQ(engine->TimeScale(), 1);
}

TEST_F(Hud, LeavingForTheHangarOrMenuResumesTime) {
    Load();
    LogCapture log;
    hud().OnClickPauseButton();
    hud().OnClickHangarButton();
    EXPECT_EQ(engine->TimeScale(), 1);
    EXPECT_EQ(store().GetInt("Store"), 1);
    EXPECT_TRUE(store().LastFlushOk());
    Frames(1);
    EXPECT_TRUE(log.HasContaining(LogLevel::Error, "MainMenu")) << "the fixture folder has no main menu";

    hud().OnClickPauseButton();
    hud().OnClickMainMenu();
    EXPECT_EQ(engine->TimeScale(), 1);
}

TEST_F(Hud, TextsWrittenByTheHelicopter) {
    Load();
    hud().UpdateGroundState("Grounded");
    hud().UpdateSpeed("12.5");
    EXPECT_EQ(TextOf("Grounded"), "Grounded");
    EXPECT_EQ(TextOf("Speed"), "12.5");
}

TEST_F(Hud, LevelShowsThePanelsOfItsMissionType) {
    struct Case {
        const char* flag;
        bool tank, water, containers;
    };
    for (Case c : {Case{"isTankChase", true, false, false}, Case{"waterTank", false, true, false},
                   Case{"saveContainers", false, false, true}, Case{"rescueMission", false, false, false}}) {
        SCOPED_TRACE(c.flag);
        Load();
        // Every panel starts shown, so hiding is tested too.
        for (const char* name : {"TankPanel", "MissileButton", "Target", "WaterPanel", "FirePanel",
                                 "ContainerPanel", "Rope", "Magnet"})
            Obj(name)->SetActive(true);
        Object* root = engine->CreateObject("Level");
        auto* l = root->AddComponent<LevelHandler>();
        l->isTankChase = std::string(c.flag) == "isTankChase";
        l->waterTank = std::string(c.flag) == "waterTank";
        l->saveContainers = std::string(c.flag) == "saveContainers";
        l->rescueMission = std::string(c.flag) == "rescueMission";
        l->totalContainers = 4;
        Frames(1);
        EXPECT_EQ(Shown("TankPanel"), c.tank);
        EXPECT_EQ(Shown("MissileButton"), c.tank);
        EXPECT_EQ(Shown("Target"), c.tank);
        EXPECT_EQ(Shown("WaterPanel"), c.water);
        EXPECT_EQ(Shown("FirePanel"), c.water);
        EXPECT_EQ(Shown("Rope"), c.water);
        EXPECT_EQ(Shown("ContainerPanel"), c.containers);
        EXPECT_EQ(Shown("Magnet"), c.containers);
        if (c.containers) {
            EXPECT_EQ(TextOf("ContainersTotal"), "/4");
        }
    }
}

TEST_F(Hud, MissionZonesShowTheirButtonWhileThePlayerIsInside) {
    Load();
    lm().StartLevel(1);  // a rescue level with a zone at (2000, 40, 0)
    hud().GoBtn();
    Object* bird = engine->CreateObject("Bird");
    bird->AddComponent<Rigidbody>()->useGravity = false;
    bird->AddComponent<BoxCollider>()->size = Vec3(1);
    bird->GetTransform().SetPosition({2000, 40, 0});
    Frames(2);
    EXPECT_FALSE(Shown("LadderButton"));
    heli().SetPosition({2000, 40, 0});
    Frames(2);
    EXPECT_TRUE(Shown("LadderButton"));
    EXPECT_FALSE(Shown("WaterButton"));
    heli().SetPosition({2000, 40, 100});
    Frames(2);
    EXPECT_FALSE(Shown("LadderButton"));
}

}  // namespace
