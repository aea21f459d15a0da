// The typed tutorial: its start on the first visit, typing speed and pauses, hints by step,
// hand-over to level 0, and later visits.

#include <algorithm>
#include <cmath>

#include "flow_fixture.h"
#include "hud/ControlNames.h"
#include "hud/TutorialManager.h"
#include "input/InputDevice.h"
#include "ui/Text.h"

using namespace sky;
using namespace skylift;

namespace {

class Tutorial : public flowtest::FlowFixture {
protected:
    std::string Typed() const { return Obj("TutorialText")->GetComponent<Text>()->text; }
    TutorialManager& tutorial() const { return *Obj("TutorialTrigger")->GetComponent<TutorialManager>(); }
    /// Flies into the trigger; returns the game time at which the tutorial began.
    double Enter() {
        heli().SetPosition({0, 2, -300});
        for (int i = 0; i < 10 && !store().HasKey("TutorialOver"); ++i) Frames(1, 0.01);
        return engine->Time();
    }
    /// Runs frames of 0.01 s until this much game time has passed since t0.
    void RunUntil(double t0, double seconds) {
        while (engine->Time() - t0 < seconds - 1e-6) Frames(1, 0.01);
    }
};

TEST(TutorialText, SplitsAtLineFeedsOnly) {
    EXPECT_EQ(SplitLines("a\nb"), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(SplitLines("a\r\nb\n"), (std::vector<std::string>{"a\r", "b", ""}));
    EXPECT_EQ(SplitLines(""), (std::vector<std::string>{""}));
}

TEST(TutorialText, NamesTheControlsOfTheDeviceInUse) {
    struct Case {
        InputDevice device;
        const char* text;
        const char* shown;
    };
    const Case cases[] = {
        {InputDevice::KeyboardMouse, "Hold {climb} to climb and {descend} to descend.",
         "Hold W to climb and S to descend."},
        {InputDevice::Controller, "Hold {climb} to climb.", "Hold the right trigger to climb."},
        {InputDevice::Touch, "Hold {climb} to climb.", "Hold the CLIMB button to climb."},
        // A name that opens a sentence starts with a capital letter.
        {InputDevice::KeyboardMouse, "{turn} to turn. Great! {forward} now.",
         "Press the Left or Right arrow key to turn. Great! Hold the Up arrow key now."},
        {InputDevice::Touch, "Then {turn}.", "Then push the joystick left or right."},
        // Unknown names and unclosed braces stay as they are.
        {InputDevice::Touch, "{nothing} and {climb", "{nothing} and {climb"},
    };
    for (const Case& c : cases) EXPECT_EQ(ExpandControls(c.text, c.device), c.shown) << c.text;
}

TEST_F(Tutorial, EachLineNamesTheControlsOfTheDeviceInUseWhenItBegins) {
    Load();
    tutorial().dataFilePath = "hud_controls";
    SetLastInputDevice(InputDevice::Controller);
    const double t0 = Enter();
    RunUntil(t0, 0.05 * 40);
    EXPECT_EQ(Typed(), "Hold the right trigger.");
    // The line waits for its control, however long the player takes.
    RunUntil(t0, 30);
    EXPECT_EQ(Typed(), "Hold the right trigger.") << "climb was never used";
    // The player picks up the keyboard and climbs a moment: the next line names its keys.
    SetLastInputDevice(InputDevice::KeyboardMouse);
    engine->GetInput().QueueKey(Key::W, true);
    RunUntil(t0, 30.5);
    engine->GetInput().QueueKey(Key::W, false);
    RunUntil(t0, 30.5 + 1.5 + 0.05 * 60);
    EXPECT_EQ(Typed(), "Press the Left or Right arrow key now.");
    ResetLastInputDevice();
}

TEST_F(Tutorial, FirstVisitStartsTheTutorialAtOnce) {
    Load();
    const double t0 = Enter();
    EXPECT_EQ(store().GetInt("TutorialOver"), 1);
    EXPECT_TRUE(tutorial().isTutorialStarted);
    EXPECT_EQ(tutorial().fileDataArray.size(), 12u);
    EXPECT_TRUE(Shown("TutorialPanel"));
    EXPECT_EQ(Typed(), "H");
    EXPECT_FALSE(Shown("Marker1"));
    EXPECT_FALSE(Shown("Joystick")) << "play controls are hidden during the tutorial";
    EXPECT_TRUE(Shown("Fade"));

    // Twenty characters a second: "Hello" is complete after 4 x 0.05 s.
    RunUntil(t0, 0.14);
    EXPECT_EQ(Typed(), "Hel");
    RunUntil(t0, 0.21);
    EXPECT_EQ(Typed(), "Hello");
    // The line's 5 characters take 0.25 s, then a 7 s pause.
    RunUntil(t0, 7.24);
    EXPECT_EQ(Typed(), "Hello");
    RunUntil(t0, 7.26);
    EXPECT_EQ(Typed(), "a");

    // The game scene's blackboard tells the chase camera that the tutorial runs, until the
    // tutorial is gone.
    EXPECT_TRUE(gm().tutorialRunning);
    Destroy(&tutorial().GetObject());
    Frames(1, 0.01);
    EXPECT_FALSE(gm().tutorialRunning);
}

TEST_F(Tutorial, GreatShortensThePauseAndHintsFollowTheSteps) {
    Load();
    const double t0 = Enter();
    // Lines: "Hello" (5), "ab", "cd", "Great", then single letters.
    const double line1 = 0.25 + 7, line2 = line1 + 0.1 + 7, line3 = line2 + 0.1 + 7, line4 = line3 + 0.25 + 2;
    RunUntil(t0, line2 + 0.01);
    EXPECT_EQ(Typed(), "c");
    EXPECT_TRUE(Shown("HintLook")) << "step 2";
    RunUntil(t0, line4 - 0.01);
    EXPECT_EQ(Typed(), "Great");
    RunUntil(t0, line4 + 0.01);
    EXPECT_EQ(Typed(), "e") << "a line with Great is followed by 2 s only";
    EXPECT_FALSE(Shown("HintLook"));
    EXPECT_TRUE(Shown("HintLiftGroup"));
    EXPECT_TRUE(Shown("HintLift")) << "step 4";

    const double perLetter = 0.05 + 7;
    RunUntil(t0, line4 + 2 * perLetter + 0.01);  // step 6
    EXPECT_FALSE(Shown("HintLift"));
    EXPECT_TRUE(Shown("HintSlide"));
    RunUntil(t0, line4 + 4 * perLetter + 0.01);  // step 8
    EXPECT_FALSE(Shown("HintSlide"));
    EXPECT_TRUE(Shown("HintStickGroup"));
    EXPECT_TRUE(Shown("HintStickH"));
    RunUntil(t0, line4 + 6 * perLetter + 0.01);  // step 10
    EXPECT_FALSE(Shown("HintStickH"));
    EXPECT_TRUE(Shown("HintStickV"));
    RunUntil(t0, line4 + 7 * perLetter + 0.01);  // step 11, the last
    EXPECT_EQ(Typed(), "l");
    EXPECT_FALSE(Shown("HintStickV"));
    EXPECT_EQ(level(), nullptr);

    EXPECT_TRUE(gm().tutorialRunning);

    RunUntil(t0, line4 + 8 * perLetter + 0.01);
    EXPECT_FALSE(Shown("TutorialPanel"));
    EXPECT_FALSE(gm().tutorialRunning);
    ASSERT_NE(level(), nullptr) << "level 0 follows the tutorial";
    EXPECT_TRUE(level()->checkPointLevel);
    EXPECT_TRUE(Shown("Joystick"));
    EXPECT_TRUE(Shown("Dialog")) << "level 0 opens on its briefing, as the others do";
    EXPECT_FALSE(Shown("TutorialTrigger")) << "the trigger stands among the markers";
}

TEST_F(Tutorial, FirstFlightStartsFacingTheTriggerWithTheArrowOnIt) {
    Load();
    const Vec3 trigger = Obj("TutorialTrigger")->GetTransform().Position();
    auto aimError = [&](const Transform& t) {
        Vec3 to = trigger - t.Position();
        to.y = 0;
        Vec3 f = t.Forward();
        f.y = 0;
        return glm::degrees(
            std::acos(std::clamp(glm::dot(glm::normalize(f), glm::normalize(to)), -1.0f, 1.0f)));
    };
    Frames(1);
    EXPECT_LT(aimError(heli()), 0.5f) << "the helicopter faces the trigger";
    ASSERT_TRUE(Shown("Waypoint Arrow"));
    // The arrow keeps pointing at it while the helicopter flies about.
    heli().SetPosition({80, 30, 40});
    Frames(2);
    EXPECT_LT(aimError(Obj("Waypoint Arrow")->GetTransform()), 0.5f);
    Enter();
    Frames(1);
    EXPECT_FALSE(Shown("Waypoint Arrow")) << "the tutorial itself has begun";

    // After the tutorial the game starts as it always did: no arrow in free flight, the start
    // point's own heading.
    Load();
    EXPECT_FALSE(Shown("Waypoint Arrow"));
}

TEST_F(Tutorial, SkipEndsItAtOnceFromItsButtonOrEnterButNotWhilePaused) {
    for (bool byKey : {false, true}) {
        SCOPED_TRACE(byKey ? "Enter" : "SKIP");
        store().DeleteKey("TutorialOver");
        Load();
        const double t0 = Enter();
        RunUntil(t0, 9);  // into the second line
        EXPECT_TRUE(tutorial().Running());
        if (byKey) {
            // On the pause screen Enter belongs to its buttons.
            hud().OnClickPauseButton();
            engine->GetInput().QueueKey(TutorialManager::kSkipKey, true);
            Frames(1);
            engine->GetInput().QueueKey(TutorialManager::kSkipKey, false);
            Frames(1);
            EXPECT_TRUE(tutorial().Running());
            hud().OnClickResumeButton();
            engine->GetInput().QueueKey(TutorialManager::kSkipKey, true);
            Frames(1);
            engine->GetInput().QueueKey(TutorialManager::kSkipKey, false);
        } else {
            tutorial().Skip();
        }
        Frames(1);
        EXPECT_FALSE(tutorial().Running());
        EXPECT_FALSE(Shown("TutorialPanel"));
        for (const char* hint : {"HintLook", "HintLift", "HintSlide", "HintStickH", "HintStickV"})
            EXPECT_FALSE(Shown(hint)) << hint;
        ASSERT_NE(level(), nullptr) << "level 0 starts as after the last line";
        EXPECT_TRUE(level()->checkPointLevel);
        EXPECT_TRUE(Shown("Joystick"));
        ASSERT_TRUE(Shown("Dialog")) << "level 0 opens on its briefing";
        hud().GoBtn();
        // Nothing of the stopped tutorial comes later.
        const std::string typed = Typed();
        RunUntil(t0, 30);
        EXPECT_EQ(Typed(), typed);
        EXPECT_EQ(store().GetInt("TutorialOver"), 1);
    }
    // With no tutorial running it does nothing.
    tutorial().Skip();
    EXPECT_NE(level(), nullptr);
}

TEST_F(Tutorial, PauseStopsTheTyping) {
    Load();
    const double t0 = Enter();
    hud().OnClickPauseButton();
    for (int i = 0; i < 200; ++i) Frames(1, 0.01);
    EXPECT_EQ(Typed(), "H");
    hud().OnClickResumeButton();
    RunUntil(t0, 0.21);
    EXPECT_EQ(Typed(), "Hello");
}

TEST_F(Tutorial, LaterVisitStartsLevelZeroDirectly) {
    store().SetInt("TutorialOver", 1);
    Load();
    Enter();
    Frames(2);
    ASSERT_NE(level(), nullptr);
    EXPECT_TRUE(level()->checkPointLevel);
    EXPECT_FALSE(Shown("TutorialPanel"));
    EXPECT_FALSE(tutorial().isTutorialStarted);
}

TEST_F(Tutorial, KeyValuesOtherThanZeroAndOneDoNothing) {
    store().SetInt("TutorialOver", 2);
    Load();
    Enter();
    Frames(5);
    EXPECT_EQ(level(), nullptr);
    EXPECT_FALSE(Shown("TutorialPanel"));
    EXPECT_EQ(store().GetInt("TutorialOver"), 2);
}

}  // namespace
