// What the shipped game tells a player who is stuck: the big map marks every level's present
// objective; over a pick-up column too high, the ladder's key gets "Too high: go below N m"
// with the altitude at which the pick-up truly works, which the column's label names too; set
// down mid-level, the objective line names the climb control of the device in use.

#include <cmath>

#include "flow_fixture.h"
#include "helicopter/HelicopterController.h"
#include "hud/ControlNames.h"
#include "hud/MapOverlay.h"
#include "hud/ObjectiveLine.h"
#include "input/InputDevice.h"
#include "missions/CurrentObjective.h"
#include "missions/OxygenCylinderPickPoint.h"
#include "missions/PickPointHandler.h"
#include "physics/Rigidbody.h"
#include "render/WorldText.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/RectTransform.h"
#include "ui/Text.h"
#include "ui/UiSystem.h"
#include "view/LevelIntro.h"
#include "world_boxes.h"

namespace {

using namespace skylift;
using sky::Vec2;
using sky::Vec3;

class Hints : public flowtest::FlowFixture {
protected:
    void SetUp() override {
        FlowFixture::SetUp();
        UseShippedContent();
        sky::AddUi(*engine);
        store().SetInt("TutorialOver", 1);
        Load("Game");
    }
    void TearDown() override {
        sky::ResetLastInputDevice();
        FlowFixture::TearDown();
    }
    /// Level n in place of the one in play, GO pressed and its opening look skipped.
    void Start(int n) {
        if (level()) {
            sky::Destroy(&level()->GetObject());
            Frames(1);
        }
        engine->FindComponent<LevelManager>()->StartLevel(n);
        hud().GoBtn();
        auto* intro = engine->FindComponent<LevelIntro>();
        for (int i = 0; intro && i < 100 && !intro->Opened(); ++i) Frames(1);
        Tap(sky::Key::Space);
        Frames(2);
    }
    void Tap(sky::Key key, int frames = 1) {
        engine->GetInput().QueueKey(key, true);
        Frames(frames);
        engine->GetInput().QueueKey(key, false);
    }
    /// Holds the descent until the helicopter is down (at most `frames`).
    void SetDown(int frames) {
        engine->GetInput().QueueKey(sky::Key::S, true);
        for (int i = 0; i < frames && !Heli().IsOnGround; ++i) Frames(1);
        engine->GetInput().QueueKey(sky::Key::S, false);
        Frames(1);
    }
    void Hold(Vec3 at, int frames) {
        for (int i = 0; i < frames; ++i) {
            heli().SetPosition(at);
            if (auto* body = heli().GetObject().GetComponent<sky::Rigidbody>()) body->SetVelocity(Vec3(0));
            Frames(1);
        }
    }
    std::string Line() const { return engine->FindComponent<ObjectiveLine>()->missionText->text; }
    HelicopterController& Heli() const { return *gm().Helicopter(); }
};

TEST_F(Hints, TheBigMapMarksThePresentObjectiveOfEveryLevel) {
    const std::vector<int> levels =
        worldtest::ExistingLevels(engine->FindComponent<LevelManager>()->_levelPrefabs);
    ASSERT_GE(levels.size(), 10u);
    for (int n : levels) {
        SCOPED_TRACE("level " + std::to_string(n));
        Start(n);
        // A level put the map away as it started.
        engine->Find("HUD/GamePlayUI/Minimap")->GetComponent<sky::Button>()->onClick.Invoke();
        Frames(20);
        const MapOverlay& map = *engine->Find("BigMap/Frame")->GetComponent<MapOverlay>();
        const Objective goal = CurrentObjective();
        ASSERT_TRUE(goal);
        const Vec2 half = map.view->Rect().Size() * 0.5f;
        const Vec2 want = map.MapPoint(goal.point) * half;
        bool marked = false;
        for (const auto& icon : map.iconLayer->GetObject().Children())
            if (icon->ActiveSelf() && icon->GetComponent<sky::Image>()->color == map.targetColor &&
                glm::length(icon->GetComponent<sky::RectTransform>()->anchoredPosition - want) < map.iconSize)
                marked = true;
        EXPECT_TRUE(marked) << "no mission target on the map at the objective";
    }
}

// Every rescue level's pick point: the label names the altitude, an ALTITUDE reading one under
// it is inside the pick-up volume and one at it is not, and the ladder's key pressed up there
// says how low to go.
TEST_F(Hints, TooHighOverTheColumnTheLadderKeySaysHowLowAndThatHeightWorks) {
    sky::SetLastInputDevice(sky::InputDevice::KeyboardMouse);
    for (int n : {2, 11, 20}) {
        SCOPED_TRACE("level " + std::to_string(n));
        Start(n);
        const Objective goal = CurrentObjective();
        ASSERT_EQ(goal.kind, Objective::Kind::PickPoint);
        const PickPointHandler& pick = *goal.object->GetComponent<PickPointHandler>();
        const int reach = pick.ReachAltitude();
        const std::string step = Line();
        EXPECT_EQ(pick.reachLabel->text, "LOWER THE LADDER BELOW " + std::to_string(reach) + " m");

        // Reading "reach" metres: still outside, and nothing is said until the key is pressed.
        const Vec3 over = pick.GetTransform().Position();
        Hold(Vec3(over.x, reach + 0.5f, over.z), 3);
        EXPECT_FALSE(pick.PlayerInside());
        EXPECT_FALSE(Shown("LadderButton"));
        EXPECT_EQ(Line(), step);
        engine->GetInput().QueueKey(sky::Key::L, true);
        Hold(Vec3(over.x, reach + 0.5f, over.z), 1);
        engine->GetInput().QueueKey(sky::Key::L, false);
        Hold(Vec3(over.x, reach + 0.5f, over.z), 2);
        EXPECT_EQ(Line(), "Too high: go below " + std::to_string(reach) + " m");
        EXPECT_FALSE(Heli().isladderon) << "the key does nothing up there";

        // Reading one metre less: inside, where the ladder's button works.
        Hold(Vec3(over.x, reach - 0.05f, over.z), 3);
        EXPECT_TRUE(pick.PlayerInside());
        EXPECT_TRUE(Shown("LadderButton"));
        EXPECT_EQ(Line().rfind(ExpandControls(level()->steps[1], sky::InputDevice::KeyboardMouse), 0), 0u)
            << Line();

        // Away from the column the line is the step's again.
        Hold(Vec3(over.x + 40, reach + 0.5f, over.z), 3);
        EXPECT_EQ(Line(), step);
    }
}

// Level 5's chase: set down on whatever lies under the start (B4's roof), the line names the
// climb control of the device in use, and climbing brings the step back.
TEST_F(Hints, SetDownMidLevelTheLineNamesTheClimbControl) {
    Start(5);
    const std::string step = Line();
    Tap(sky::Key::W, 10);
    SetDown(1200);
    ASSERT_TRUE(Heli().IsOnGround) << "never came down";
    EXPECT_EQ(Line(), step) << "a touch-down says nothing at once";
    struct Case {
        sky::InputDevice device;
        const char* line;
    };
    for (Case c : {Case{sky::InputDevice::KeyboardMouse, "On the ground: hold W to climb"},
                   Case{sky::InputDevice::Controller, "On the ground: hold the right trigger to climb"},
                   Case{sky::InputDevice::Touch, "On the ground: hold the CLIMB button to climb"}}) {
        sky::SetLastInputDevice(c.device);
        Frames(30);
        EXPECT_EQ(Line(), c.line);
    }
    engine->GetInput().QueueKey(sky::Key::W, true);
    Frames(30);
    engine->GetInput().QueueKey(sky::Key::W, false);
    Frames(1);
    EXPECT_FALSE(Heli().IsOnGround);
    EXPECT_NE(Line().rfind("On the ground", 0), 0u);
}

// Level 7: resting on an oxygen pad while it loads is what the step asks for.
TEST_F(Hints, RestingOnAnOxygenPadWhileItLoadsSaysNothingElse) {
    sky::SetLastInputDevice(sky::InputDevice::KeyboardMouse);
    Start(7);
    const Objective goal = CurrentObjective();
    ASSERT_EQ(goal.kind, Objective::Kind::Pad);
    const auto& pad = *goal.object->GetComponent<OxygenCylinderPickPoint>();
    Tap(sky::Key::W, 10);
    Hold(goal.point + Vec3(0, 3, 0), 2);
    SetDown(600);
    ASSERT_TRUE(Heli().IsOnGround);
    for (int i = 0; i < 400 && !pad.Loaded(); ++i) {
        Frames(2);
        EXPECT_EQ(Line().rfind("On the ground", 0), std::string::npos) << Line();
    }
    EXPECT_TRUE(pad.Loaded()) << "landed on the pad and loaded";
}

}  // namespace
