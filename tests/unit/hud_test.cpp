// The gameplay HUD: control layout, graphics control, pause, end-of-level screens, the fade,
// mission panels by level type and the mission-button zones.

#include <functional>

#include "flow/LevelNumberSpawner.h"
#include "flow_fixture.h"
#include "helicopter/FuelManager.h"
#include "helicopter/HelicopterController.h"
#include "hud/ObjectiveLine.h"
#include "input/InputDevice.h"
#include "physics/BoxCollider.h"
#include "physics/Rigidbody.h"
#include "render/GraphicsQuality.h"
#include "render/Light.h"
#include "ui/Image.h"
#include "ui/RectTransform.h"
#include "ui/Text.h"

using namespace sky;
using namespace skylift;

namespace {

// Gives the tests short ways to a named object's rectangle and text. Both helpers dereference what
// they look up without a null check, so the name must exist in the loaded scene and carry that
// component; otherwise the test crashes instead of reporting a failed expectation.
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
    // The absent key and the value 1 both expect the designed layout, so only a stored 0 may swap.
    // Each pass writes or deletes the key before Load, so that the new scene comes up with it.
    for (Case c : {Case{-1, false}, Case{1, false}, Case{0, true}}) {
        SCOPED_TRACE("LeftHandMode " + std::to_string(c.key));
        if (c.key < 0)
            store().DeleteKey("LeftHandMode");
        else
            store().SetInt("LeftHandMode", c.key);
        // Created before Load so that it catches what the scene logs while starting up, and anew
        // on each pass so that one case's lines are not counted in the next.
        LogCapture log;
        Load();
        Frames(3);
        const RectTransform& joy = Rect("Joystick");
        const RectTransform& lift = Rect("LiftButtons");
        if (c.swapped) {
            // The swap moves the anchors as well as the offsets: each control takes the other's
            // anchoredPosition, and both end up measured from the canvas's bottom left corner.
            EXPECT_EQ(lift.anchoredPosition, Vec2(260, 260)) << "the lift buttons take the joystick's place";
            EXPECT_EQ(lift.anchorMin, Vec2(0, 0));
            EXPECT_EQ(joy.anchorMin, Vec2(0, 0));
            EXPECT_EQ(joy.anchorMax, Vec2(0, 0));
            EXPECT_EQ(joy.anchoredPosition, Vec2(1700, 240)) << "the joystick gets the lift buttons' offset";
        } else {
            EXPECT_EQ(joy.anchoredPosition, Vec2(260, 260));
            EXPECT_EQ(lift.anchoredPosition, Vec2(1700, 240));
        }
        // Each comparison adds 0 or 1, so this counts the entries whose text matches exactly. The
        // swapped layout must log the line once, not once per frame over the three frames run.
        size_t said = 0;
        for (const auto& e : log.Entries()) said += e.text == "hererererere";
        EXPECT_EQ(said, c.swapped ? 1u : 0u);
    }
}

TEST_F(Hud, GraphicsControlSetsTextAndSunShadowsAndShowsTheChoice) {
    Load();
    // The buttons start out on the shadows in force (the fixture's sun has soft ones).
    auto lit = [&] {
        // Joins the names of all buttons in the selected colour. Comparing the result with a
        // single name therefore also proves that the other two are unlit: two lit buttons would
        // give "GfxLowGfxMedium", and none an empty string.
        std::string on;
        for (const char* name : {"GfxLow", "GfxMedium", "GfxHigh"})
            if (Obj(name)->GetComponent<Image>()->color == hud().graphicsSelectedColor) on += name;
        return on;
    };
    EXPECT_EQ(lit(), "GfxMedium");
    struct Case {
        float value;
        const char* text;
        ShadowMode shadows;
        GraphicsQuality quality;  ///< the renderer's (Low: the smaller 3D view)
        const char* button;
    };
    // Only 0 and 1 have settings of their own here; 2, 0.5 and -1 are all expected to give High,
    // so the value is neither rounded nor clamped to the nearest choice.
    for (Case c : {Case{0, "Graphics: Low", ShadowMode::None, GraphicsQuality::Low, "GfxLow"},
                   Case{1, "Graphics: Medium", ShadowMode::Soft, GraphicsQuality::Medium, "GfxMedium"},
                   Case{2, "Graphics: High", ShadowMode::Hard, GraphicsQuality::High, "GfxHigh"},
                   Case{0.5f, "Graphics: High", ShadowMode::Hard, GraphicsQuality::High, "GfxHigh"},
                   Case{-1, "Graphics: High", ShadowMode::Hard, GraphicsQuality::High, "GfxHigh"}}) {
        hud().OnClickGraphicsHandle(c.value);
        EXPECT_EQ(TextOf("GraphicsText"), c.text) << c.value;
        EXPECT_EQ(Obj("Directional Light")->GetComponent<Light>()->shadows, c.shadows) << c.value;
        EXPECT_EQ(CurrentGraphicsQuality(), c.quality) << c.value;
        EXPECT_EQ(lit(), c.button) << c.value;
    }
    // The quality is set through a free function and not held by the scene, so loading another
    // scene is no reason for it to change back. The last case leaves it at High, which later tests
    // would otherwise inherit.
    SetGraphicsQuality(GraphicsQuality::Medium);
}

TEST_F(Hud, FailureScreenNamesTheCause) {
    struct Case {
        const char* what;
        int level;
        std::function<void()> cause;
        std::string reason;
    };
    // The causes are stored as functions because they touch level() and the helicopter, which must
    // be looked up after the case's own Load and StartLevel. The chase crash sets both conditions
    // at once to show that the crash wording wins over the lost car.
    const Case cases[] = {
        {"a crash", 1, [this] { gm().Helicopter()->GameOver(); }, "The helicopter is down. Try again!"},
        {"a person hit", 1, [this] { Obj("HitHuman")->SetActive(true); }, "You hit a person. Try again!"},
        {"a chase lost", 1, [this] { level()->chaseLevel = true; }, "The car got away. Try again!"},
        {"a crash in a chase", 1,
         [this] {
             level()->policeChase = true;
             gm().Helicopter()->GameOver();
         },
         "The helicopter is down. Try again!"},
        {"a mission's own", 2, [this] { hud().SetFailureReason("The fire spread. Try again!"); },
         "The fire spread. Try again!"},
    };
    // The order matters: the level has to exist before the cause can act on it, and the cause has
    // to be in place before GameOver picks the wording.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Load();
        lm().StartLevel(c.level);
        hud().GoBtn();
        c.cause();
        hud().GameOver();
        EXPECT_EQ(TextOf("Reason"), c.reason);
        EXPECT_TRUE(Shown("Reason"));
    }
    // A reason set for one failure is not kept for the next.
    hud().isFinish = false;
    hud().GameOver();
    // The last case ran the fire level with a reason of its own. With none set for this second
    // failure, the text falls back to the crash wording instead of repeating the fire's.
    EXPECT_EQ(TextOf("Reason"), "The helicopter is down. Try again!");
}

TEST_F(Hud, SuccessScreenShowsTheCoinsThisLevelPaidAndTheTotal) {
    struct Case {
        bool star;
        const char* line;
    };
    // Both cases start from 10 coins. Without the star the level pays 2, which makes 12. With it
    // the pick-up adds 1 first, giving 11, and the finish pays 3 more, giving 14; the line reports
    // both payments together as +4.
    for (Case c : {Case{false, "+2 coins   Total: 12"},
                   Case{true, "+4 coins (3 for stars, 1 for the gold star)   Total: 14"}}) {
        SCOPED_TRACE(c.star ? "with the star" : "without the star");
        store().SetInt("Coins", 10);
        // The total lives in the store and in the GameData instance, so both are set. Otherwise
        // the second pass could go on from the 12 coins the first one left. There may be no
        // instance yet on the first pass.
        if (GameData::instance) GameData::instance->totalCoins = 10;
        Load();
        lm().StartLevel(0);
        gm().currentLevelNumber = 0;
        if (c.star) {  // as the pick-up does
            GameData::AddCoins(1);
            level()->collectedStar = true;
        }
        // The rings are marked as flown by hand, both the count and the flag, because this level
        // is won without flying it. The rescue level used in other tests needs no such
        // preparation.
        level()->currentCheckpoints = level()->totalCheckpoints;
        level()->allCheckpointsAchieved = true;
        level()->LevelSuccess();
        EXPECT_EQ(TextOf("Coins"), c.line);
        EXPECT_EQ(store().GetInt("Coins"), c.star ? 14 : 12);
    }
}

TEST_F(Hud, ContinueOpensTheNextLevelAndAfterTheLastFreeFlight) {
    store().SetInt("TutorialOver", 1);
    Load();
    Obj("Marker1")->GetComponent<LevelNumberSpawner>()->LevelSpawner();
    hud().GoBtn();
    level()->LevelSuccess();  // a rescue level: every call wins
    ASSERT_TRUE(hud().isFinish);
    hud().OnClickContinueButton();
    // The next level's number is stored before the scene reloads, and the reloaded scene starts
    // from it. The two frames below let that reload happen, so level() has to be fetched again
    // afterwards.
    EXPECT_EQ(store().GetInt("lastPlayedLevel"), 2);
    EXPECT_EQ(engine->TimeScale(), 1);
    Frames(2);
    ASSERT_NE(level(), nullptr) << "the scene came back with the next level";
    EXPECT_TRUE(level()->waterTank);
    EXPECT_EQ(gm().currentLevelNumber, 2);
    EXPECT_TRUE(Shown("Dialog")) << "with its objective dialog";
    EXPECT_EQ(engine->TimeScale(), 0);

    // Level 2 is the last in the fixture's list: free flight follows.
    hud().GoBtn();
    level()->LevelSuccess();
    hud().OnClickContinueButton();
    // Here 0 stands for nothing to resume, not for level 0: after the reload there is no level and
    // the markers are back.
    EXPECT_EQ(store().GetInt("lastPlayedLevel"), 0);
    Frames(2);
    EXPECT_EQ(level(), nullptr);
    EXPECT_TRUE(Shown("Markers"));
}

TEST_F(Hud, FailureAfterSuccessChangesNothing) {
    Load();
    Obj("Marker1")->GetComponent<LevelNumberSpawner>()->LevelSpawner();
    hud().GoBtn();
    level()->LevelSuccess();
    ASSERT_TRUE(hud().isFinish);
    EXPECT_EQ(TextOf("Title"), "Mission Complete");
    EXPECT_EQ(store().GetInt("lastPlayedLevel"), 0) << "a won level is not resumed";
    // The level is already won, so this late failure must leave the whole end screen alone: the
    // winning stars, the Go button and the hidden Play group.
    hud().GameOver();
    EXPECT_TRUE(Shown("StarsWin"));
    EXPECT_FALSE(Shown("StarsLost"));
    EXPECT_TRUE(Shown("GoButton"));
    EXPECT_FALSE(Shown("RetryButton"));
    EXPECT_FALSE(Shown("Play"));
}

// Once lost, a level stays lost until it is started again: no success after the failure, by
// any path, no stars and no coins; the retry brings the level back, and it can be won then.
TEST_F(Hud, FailureKeepsTheLevelAndNothingWinsItAfterwards) {
    store().SetInt("TutorialOver", 1);
    store().SetInt("Coins", 5);
    Load();
    ASSERT_EQ(GameData::instance->totalCoins, 5);
    Obj("Marker1")->GetComponent<LevelNumberSpawner>()->LevelSpawner();
    hud().GoBtn();
    // The gauge is started by hand and checked first. Without that, the later expectation that it
    // has stopped would also hold for a gauge that never ran.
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
    EXPECT_TRUE(level()->IsLost());

    // A rescue level: every call would win it.
    level()->LevelSuccess();
    level()->LevelSuccess();
    // This goes past the level and calls the HUD's finish directly, so the refusal has to hold
    // there too and not just in LevelSuccess.
    hud().LevelFinish();
    EXPECT_FALSE(hud().isFinish);
    EXPECT_TRUE(Shown("StarsLost"));
    EXPECT_FALSE(Shown("StarsWin"));
    EXPECT_TRUE(Shown("RetryButton"));
    EXPECT_EQ(TextOf("Title"), "Mission Failed");
    // HasKey tells a missing entry from a stored 0, which GetInt could not be relied on to do.
    EXPECT_FALSE(store().HasKey(LevelHandler::StarKey(1))) << "no stars are stored";
    EXPECT_EQ(store().GetInt("Coins"), 5) << "no coins are paid";
    EXPECT_EQ(GameData::instance->totalCoins, 5);
    EXPECT_EQ(store().GetInt("lastPlayedLevel"), 1);

    // The retry starts it again, and now it can be won.
    gm().restartLevel();
    Frames(2);
    ASSERT_NE(level(), nullptr);
    EXPECT_FALSE(level()->IsLost());
    hud().GoBtn();
    level()->LevelSuccess();
    EXPECT_TRUE(hud().isFinish);
    EXPECT_EQ(TextOf("Title"), "Mission Complete");
    // Won without the gold star, the level earns two stars and two coins. The 5 coins from the
    // start become 7, which also shows that the lost attempt paid nothing.
    EXPECT_EQ(store().GetInt(LevelHandler::StarKey(1)), 2);
    EXPECT_EQ(store().GetInt("Coins"), 7);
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
    // At normal speed 100 frames would be 2 s, four times the fade's length. With the time scale
    // at 0 none of it counts, so the same 24 and 2 frames apply again after Go.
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
    // Puts the time scale back to 1 before the end screen comes up. The final check for 1 then
    // shows that losing focus did not pause the game again.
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
    // The hangar request travels to the menu scene through the store, so it must have been written
    // out successfully by the time the player leaves.
    EXPECT_TRUE(store().LastFlushOk());
    // The scene change is carried out on a later frame, not inside the click, so the error appears
    // only after this one. The failed load leaves the current scene in place, and the test goes on
    // using its HUD.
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

TEST_F(Hud, ObjectiveLineFollowsTheMissionAndNamesTheThirdStar) {
    Load();
    Object* panel = nullptr;
    Text *objective = nullptr, *mission = nullptr, *star = nullptr;
    // Fills the variables declared above, which the lambda below reads by reference. A new Load
    // discards the created objects, so this must run again before the texts are checked, or the
    // pointers would dangle.
    auto makePanel = [&] {
        panel = engine->CreateObject("ObjectivePanel");
        objective = engine->CreateObject("Objective", &panel->GetTransform())->AddComponent<Text>();
        mission = engine->CreateObject("Mission", &panel->GetTransform())->AddComponent<Text>();
        star = engine->CreateObject("Star", &panel->GetTransform())->AddComponent<Text>();
        auto* line = panel->AddComponent<ObjectiveLine>();
        line->objectiveText = objective;
        line->missionText = mission;
        line->starText = star;
    };
    // Runs one frame before reading, since the line is brought up to date as frames pass and not
    // at the moment the mission's state changes.
    auto shows = [&](const std::string& o, const std::string& m, const std::string& s) {
        Frames(1);
        EXPECT_EQ(objective->text, o);
        EXPECT_EQ(mission->text, m);
        EXPECT_EQ(star->text, s);
    };
    makePanel();
    // Before the tutorial the line names the keys of the device in use.
    SetLastInputDevice(InputDevice::KeyboardMouse);
    shows("FREE FLIGHT", "Fly into the green TUTORIAL ring: W and S to climb, the arrow keys to fly", "");
    SetLastInputDevice(InputDevice::Touch);
    shows("FREE FLIGHT",
          "Fly into the green TUTORIAL ring: the CLIMB and DESCEND buttons to climb, the joystick to fly",
          "");
    // The input device is shared state outside the scene, so the value forced above is cleared
    // before the rest of the test.
    ResetLastInputDevice();
    store().SetInt("TutorialOver", 1);
    shows("FREE FLIGHT", "Fly into a LEVEL marker to start its mission", "");

    // Rings: the count on the first step, then the landing; the star line until it is collected.
    lm().StartLevel(0);
    level()->mainObjective = "Fly the rings";
    level()->steps = {"Follow the rings", "Land on the pad"};
    level()->starLine = "Gold star: over the hangar";
    shows("Fly the rings", "Follow the rings (0/2)", "Gold star: over the hangar");
    // Stands in for flying through a ring. The level has two: the first call changes 0/2 to 1/2,
    // and the second completes the count and moves the line on to the landing step.
    level()->UpdateCheckPointCount();
    level()->collectedStar = true;
    shows("Fly the rings", "Follow the rings (1/2)", "Gold star collected: finish for three stars");
    level()->UpdateCheckPointCount();
    shows("Fly the rings", "Land on the pad", "Gold star collected: finish for three stars");

    // A fire: filled, then the water runs; an empty tank asks for water again.
    Load();
    lm().StartLevel(2);
    hud().GoBtn();
    makePanel();
    level()->steps = {"Fill the tank", "Fly to the fire", "Keep the water on it"};
    level()->starLine = "Gold star: over the lake";
    shows("Put out the fire", "Fill the tank", "Gold star: over the lake");
    hud().waterfillCount = 100;
    shows("Put out the fire", "Fly to the fire", "Gold star: over the lake");
    Object* water = engine->CreateObject("Water", &heli());
    gm().Helicopter()->water = water;
    shows("Put out the fire", "Keep the water on it", "Gold star: over the lake");
    // Both conditions change together: the water is switched off and the fill count drops from 100
    // to 0.25. The line then returns to the first step instead of staying at the second.
    water->SetActive(false);
    hud().waterfillCount = 0.25f;
    shows("Put out the fire", "Fill the tank", "Gold star: over the lake");

    // A level without step lines keeps its first mission line; a chase names the distance star
    // and says when it is lost.
    level()->steps.clear();
    level()->waterTank = false;
    level()->chaseLevel = true;
    level()->starLine = "Keep within 70 m";
    shows("Put out the fire", "Fill the tank", "Keep within 70 m");
    level()->distanceNotMaintained = true;
    shows("Put out the fire", "Fill the tank", "Fell behind: the third star is lost this time");
}

TEST_F(Hud, LevelShowsThePanelsOfItsMissionType) {
    struct Case {
        const char* flag;
        bool tank, water, containers;  // containers: the counter, the magnet rope and the magnet button
    };
    for (Case c : {Case{"isTankChase", true, false, false}, Case{"waterTank", false, true, false},
                   Case{"saveContainers", false, false, true}, Case{"rescueMission", false, false, false}}) {
        SCOPED_TRACE(c.flag);
        Load();
        // Every panel starts shown, so hiding is tested too.
        for (const char* name : {"TankPanel", "MissileButton", "Target", "WaterPanel", "FirePanel",
                                 "ContainerPanel", "Rope", "Magnet", "MagnetButton"})
            Obj(name)->SetActive(true);
        // The level is built by hand instead of started from the list, so that exactly one mission
        // flag is set. The flags must be in place before the frame below, in which the level shows
        // and hides the panels.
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
        // Rope goes with the water mission. The containers' counterpart is the object named
        // Magnet, checked below.
        EXPECT_EQ(Shown("Rope"), c.water);
        EXPECT_EQ(Shown("ContainerPanel"), c.containers);
        EXPECT_EQ(Shown("Magnet"), c.containers);
        EXPECT_EQ(Shown("MagnetButton"), c.containers);
        if (c.containers) {
            EXPECT_EQ(TextOf("ContainersTotal"), "/4");
        }
    }
}

TEST_F(Hud, MissionZonesShowTheirButtonWhileThePlayerIsInside) {
    Load();
    lm().StartLevel(1);  // a rescue level with a zone at (2000, 40, 0)
    hud().GoBtn();
    // A solid body that is not the helicopter, placed in the zone first: it must not bring up the
    // button. Gravity is off so that it stays inside while the frames run.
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
    // Moves the helicopter 100 units along z, out of the zone, while the other body stays inside.
    // The button must go by the helicopter alone.
    heli().SetPosition({2000, 40, 100});
    Frames(2);
    EXPECT_FALSE(Shown("LadderButton"));
}

}  // namespace
