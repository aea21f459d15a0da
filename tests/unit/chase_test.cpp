// Chases on the fixture game scene: vehicles on their paths, the distance rules, the police
// capture meter, the tank reticle, the danger indicator and the path detectors.

#include <array>
#include <functional>
#include <map>

#include "core/Log.h"
#include "flow_fixture.h"
#include "helicopter/HelicopterController.h"
#include "hud/MissionSteps.h"
#include "missions/ChaseableCar.h"
#include "missions/CollisionDetector.h"
#include "missions/MovementHandler.h"
#include "missions/WaypointController.h"
#include "path/PathFollower.h"
#include "physics/BoxCollider.h"
#include "physics/Rigidbody.h"
#include "render/WorldText.h"
#include "ui/Image.h"
#include "ui/Text.h"

using namespace sky;
using namespace skylift;
using flowtest::Near;

namespace {

// The label colours the danger indicator is checked against: red beyond the danger distance, green
// inside it.
constexpr Color kRed{1, 0, 0, 1};
constexpr Color kGreen{0, 1, 0, 1};

// Loads the fixture game scene for each test, then drives a chase by placing the helicopter
// relative to the car and running frames, so distance is the input and the HUD, level flags and
// stored stars are the output. Tests that loop over cases call TearDown and SetUp themselves to
// give each case a fresh scene.
class Chase : public flowtest::FlowFixture {
protected:
    enum class Kind { Plain, Police, Tank };

    void SetUp() override {
        FlowFixture::SetUp();
        // The recorded guide calls live outside the fixture, so calls left by one test would
        // otherwise show up in the next.
        flowtest::gGuideCalls.clear();
        Load();
        // The helicopter's reticle rest point, 6 m ahead of it.
        Object* anchor = engine->CreateObject("ReticleAnchor", &heli());
        // As a child of the helicopter the anchor moves with it, so the reticle's rest point
        // follows each jump made by Behind.
        anchor->GetTransform().SetLocalPosition(Vec3(0, 0, 6));
        gm().Helicopter()->targetImageTransforms = &anchor->GetTransform();
    }

    /// Starts the fixture chase as level 3 of the given kind, past its objective dialog.
    void Start(Kind kind, bool carDrives = true) {
        lm()._levelPrefabs.push_back("chase_level");
        lm().StartLevel(3);
        gm().currentLevelNumber = 3;
        ChaseableCar& c = car();
        // The kind is set on both the car and its level, with at most one flag true on each side.
        // A plain chase leaves both car flags false and sets only the level's chaseLevel.
        c.isPoliceChase = kind == Kind::Police;
        c.isTank = kind == Kind::Tank;
        level()->chaseLevel = kind == Kind::Plain;
        level()->policeChase = kind == Kind::Police;
        level()->isTankChase = kind == Kind::Tank;
        // Done before play begins, so the car never sets off and a gap given to Follow is the
        // exact distance measured in that frame.
        if (!carDrives) Obj("Car")->GetComponent<MovementHandler>()->SetEnabled(false);
        hud().GoBtn();
    }

    ChaseableCar& car() const { return *Obj("Car")->GetComponent<ChaseableCar>(); }
    PathFollower& follower() const { return *Obj("Car")->GetComponent<PathFollower>(); }
    Vec3 carAt() const { return Obj("Car")->GetTransform().Position(); }
    /// Puts the helicopter `gap` metres behind the car (the car drives along +x).
    void Behind(float gap) { heli().SetPosition(carAt() - Vec3(gap, 0, 0)); }
    /// Frames with the helicopter kept `gap` metres behind the car before each one.
    void Follow(float gap, int frames, double dt = 0.02) {
        // The helicopter is placed again before every frame because a driving car would otherwise
        // pull away. At the default step of 0.02 s, 50 frames make one second of play.
        for (int i = 0; i < frames; ++i) {
            Behind(gap);
            Frames(1, dt);
        }
    }
    // The Finish panel alone does not tell the outcome; it counts as a loss only while isFinish is
    // still false.
    bool Lost() const { return Shown("Finish") && !hud().isFinish; }
    bool Won() const { return hud().isFinish; }
    std::string Meter() const { return Obj("Capture")->GetComponent<Text>()->text; }
    Object* Reticle() const { return Obj("Target"); }
};

TEST_F(Chase, VehiclesStartAfterTheirDelayAndStopWhenTheLevelIsWon) {
    Start(Kind::Plain);
    const Vec3 start = carAt();
    Follow(10, 45);  // 0.9 s
    EXPECT_TRUE(Near(carAt(), start)) << "still waiting for its delay";
    EXPECT_FALSE(follower().Enabled());
    // Brings the total to 70 frames, or 1.4 s, which is past the start delay.
    Follow(10, 25);
    EXPECT_GT(carAt().x, start.x + 1) << "on its way";

    level()->LevelSuccess();
    const Vec3 stopped = carAt();
    Follow(10, 50);
    EXPECT_TRUE(Near(carAt(), stopped)) << "paused when won";
    EXPECT_TRUE(follower().Paused());
    ASSERT_NE(Obj("Car"), nullptr);
    EXPECT_TRUE(Obj("Car")->ActiveInHierarchy()) << "paused, not removed";
}

// A chase that is lost stays lost: the car stops where it is, and what would have won the level
// (a detector's bound LevelSuccess, the police meter full) changes nothing.
TEST_F(Chase, ALostChaseStopsItsVehiclesAndCannotBeWon) {
    for (Kind kind : {Kind::Plain, Kind::Police}) {
        SCOPED_TRACE(kind == Kind::Plain ? "plain" : "police");
        TearDown();
        SetUp();
        Start(kind);
        // 1.4 s takes the car past its delay, so the later check that it has stopped is made on a
        // car that was really driving.
        Follow(10, 70);
        ASSERT_TRUE(follower().Enabled());
        // One frame is enough to lose: 50 m is beyond the plain limit of 40 m, while a police
        // chase is lost only beyond 200 m, hence 250.
        Follow(kind == Kind::Plain ? 50 : 250, 1);
        ASSERT_TRUE(Lost());
        const Vec3 stopped = carAt();
        Frames(50);
        EXPECT_TRUE(Near(carAt(), stopped)) << "the car stops when the level is lost";
        EXPECT_TRUE(follower().Paused());
        if (kind == Kind::Police) hud().capturedCount = 100;
        // Being near again with a full meter gives the police win its chance to fire before
        // LevelSuccess is called directly.
        Follow(10, 5);
        level()->LevelSuccess();
        EXPECT_FALSE(Won());
        EXPECT_TRUE(Lost());
        // No stars may be stored at all for a lost level, not even a low count.
        EXPECT_FALSE(store().HasKey(LevelHandler::StarKey(3)));
    }
}

// Distances around the fixture's danger (20 m) and allowed (40 m) distances, per chase kind.
TEST_F(Chase, DistanceRules) {
    struct Row {
        const char* name;
        Kind kind;
        std::vector<float> gaps;  // one frame at each
        bool lost;
        bool starLost;
    };
    // In the second row, 30 m is past danger (20) but within allowed (40): the level goes on, yet
    // the distance star is gone, so winning stores 2 stars. The tank rows show that its star is at
    // stake only after the helicopter has first come within 20 m: 30, 30, 10 keeps it, while 30,
    // 10, 30 loses it.
    const std::vector<Row> rows{
        {"plain, near all along", Kind::Plain, {10, 10, 10}, false, false},
        {"plain, once between danger and allowed", Kind::Plain, {10, 30, 10}, false, true},
        {"plain, once beyond allowed, then back", Kind::Plain, {10, 50, 10, 10}, true, true},
        {"police, beyond allowed is not lost", Kind::Police, {10, 50, 150, 10}, false, true},
        {"police, beyond 200", Kind::Police, {10, 201, 10}, true, true},
        {"tank, beyond allowed", Kind::Tank, {10, 50, 10}, true, true},
        {"tank, out of reach at the start, then closed in", Kind::Tank, {30, 30, 10, 10}, false, false},
        {"tank, closed in, then fell back", Kind::Tank, {30, 10, 30, 10}, false, true},
        {"at exactly the danger distance", Kind::Plain, {20, 20}, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TearDown();
        SetUp();
        Start(row.kind, false);
        for (float gap : row.gaps) Follow(gap, 1);
        EXPECT_EQ(Lost(), row.lost);
        EXPECT_EQ(gm().isGameOver, row.lost);
        EXPECT_EQ(level()->distanceNotMaintained, row.starLost);
        // Only a level still in play can be won, so the stored star count is checked for those
        // rows alone.
        if (!row.lost) {
            level()->LevelSuccess();
            EXPECT_EQ(store().GetInt(LevelHandler::StarKey(3)), row.starLost ? 2 : 3);
        }
    }
}

// Far from the car, the objective line tells a helicopter behind it to close in and one that
// has overtaken it to wait (the fixture's car drives along +x; it has not set off yet).
TEST_F(Chase, FarFromTheCarTheStepSaysWhetherToCloseInOrWait) {
    Start(Kind::Plain, false);
    level()->steps = {"follow", "close in", "wait"};
    struct Row {
        const char* name;
        Vec3 offset;
        size_t step;
    };
    // Distance is measured in all three axes, but ahead or behind depends on x only. The offset
    // (-20, 0, 25) is about 32 m away and behind; (5, 30, 0) is about 30 m away and counts as
    // ahead, though only by 5 m.
    const std::vector<Row> rows{
        {"near, behind", Vec3(-10, 0, 0), 0}, {"near, ahead", Vec3(10, 0, 0), 0},
        {"far behind", Vec3(-30, 0, 0), 1},   {"far behind, off to the side", Vec3(-20, 0, 25), 1},
        {"far ahead", Vec3(30, 0, 0), 2},     {"far ahead, high above", Vec3(5, 30, 0), 2},
    };
    MissionSteps steps;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        heli().SetPosition(carAt() + row.offset);
        Frames(1);
        EXPECT_EQ(steps.Current(*level()).index, row.step);
        // Checked for the near rows too, where the step stays at 0 whichever side the helicopter
        // is on.
        EXPECT_EQ(car().PlayerAhead(), row.offset.x > 0);
    }
}

TEST_F(Chase, ExactlyAtTheDangerDistanceNothingChanges) {
    Start(Kind::Police, false);
    Follow(10, 5);
    // Five near frames first, so there is a running time and a near look that could change.
    const float time = car().time;
    const Color colour = Obj("Label")->GetComponent<WorldText>()->color;
    const std::string sprite = Obj("Sprite")->GetComponent<Image>()->sprite;
    // 20 m is neither nearer nor farther than the danger distance, so the time should neither grow
    // nor reset and the indicator should keep its last look.
    Follow(20, 10);
    EXPECT_FLOAT_EQ(car().time, time);
    EXPECT_EQ(Obj("Label")->GetComponent<WorldText>()->color, colour);
    EXPECT_EQ(Obj("Sprite")->GetComponent<Image>()->sprite, sprite);
    EXPECT_FALSE(level()->distanceNotMaintained);
}

TEST_F(Chase, DangerIndicatorShowsTheDistanceAndItsTwoLooks) {
    Start(Kind::Plain, false);
    Follow(30, 1);
    auto* label = Obj("Label")->GetComponent<WorldText>();
    auto* marker = Obj("Sprite")->GetComponent<Image>();
    EXPECT_EQ(label->text, "30m");
    EXPECT_EQ(label->color, kRed);
    EXPECT_EQ(marker->sprite, "triangle");
    // The marker takes its colour from the scene's Far and Near images, so the test compares with
    // those and not with fixed values.
    EXPECT_EQ(marker->color, Obj("Far")->GetComponent<Image>()->color);
    Follow(12.4f, 1);
    EXPECT_EQ(label->text, "12m");
    EXPECT_EQ(label->color, kGreen);
    EXPECT_EQ(marker->sprite, "ring");
    EXPECT_EQ(marker->color, Obj("Near")->GetComponent<Image>()->color);
}

TEST_F(Chase, CaptureMeterWaitsThenFillsAndWinsOnce) {
    Start(Kind::Police);
    LogCapture log;
    Follow(10, 45);  // 0.9 s of the 1 s wait
    EXPECT_EQ(hud().capturedCount, 0);
    EXPECT_FALSE(Shown("CapturePanel"));
    Follow(10, 20);
    EXPECT_GT(hud().capturedCount, 0);
    EXPECT_TRUE(Shown("CapturePanel"));
    // The meter gains about 5 a second, so going from empty to 100 takes some 20 s; 1000 frames on
    // top of those already filled are just enough.
    Follow(10, 1000);
    EXPECT_TRUE(Won());
    EXPECT_EQ(store().GetInt(LevelHandler::StarKey(3)), 3) << "never fell behind";
    EXPECT_TRUE(gm().isGameOver);
    EXPECT_TRUE(follower().Paused());
    // Stays near for two more seconds after the win, so a second completion would show up in the
    // log count.
    Follow(10, 100);
    size_t wins = 0;
    for (const auto& e : log.Entries()) wins += e.text == "Level Complete";
    EXPECT_EQ(wins, 1u);
    EXPECT_TRUE(log.Has("Police Chase complete....Level Finished"));
}

TEST_F(Chase, ANewPoliceChaseStartsFromAnEmptyMeter) {
    hud().capturedCount = 100;  // left full by an earlier chase in this scene
    Start(Kind::Police, false);
    // 0.6 s is still inside the 1 s wait, so nothing new has been filled and the zero below can
    // come only from the old value being cleared.
    Follow(10, 30);
    EXPECT_FALSE(Won());
    EXPECT_EQ(hud().capturedCount, 0);
}

TEST_F(Chase, CaptureMeterDrainsWhenFarAndResetsBeyondTheAllowedDistance) {
    Start(Kind::Police, false);
    // 50 frames use up the 1 s wait and the other 200 fill the meter for 4 s, to about 20.
    Follow(10, 50 + 200);
    const float filled = hud().capturedCount;
    ASSERT_GT(filled, 15);
    // Between danger and allowed the meter drains by 0.1 a frame, so ten frames take off 1.
    Follow(30, 10);
    EXPECT_NEAR(hud().capturedCount, filled - 1, 1e-3);
    EXPECT_EQ(Meter(), "19");
    // Beyond 40 m the meter is emptied at once, but the chase goes on because 50 m is well under
    // the police limit of 200 m.
    Follow(50, 1);
    EXPECT_EQ(hud().capturedCount, 0);
    EXPECT_EQ(Meter(), "0");
    EXPECT_FALSE(Lost());
    Follow(10, 45);
    EXPECT_EQ(hud().capturedCount, 0) << "the wait starts again";
    Follow(30, 20);
    EXPECT_EQ(hud().capturedCount, 0) << "far never fills, and never drains below 0";
}

TEST_F(Chase, ReticleLocksOnlyWhenItReachesTheMarker) {
    Start(Kind::Tank, false);
    Follow(15, 1);
    // The car stands still and the gap stays at 15 m, so this position remains valid as the target
    // for the later frames.
    const Vec3 lockPoint = Obj("Sprite")->GetTransform().Position();
    ASSERT_TRUE(Reticle()->ActiveSelf() || car().targetLocked == false);
    EXPECT_FALSE(car().targetLocked) << "it has to travel first";
    const Vec3 before = Reticle()->GetTransform().Position();
    Follow(15, 1);
    // The reticle travels at 30 m/s, which is 0.6 m in a frame of 0.02 s.
    EXPECT_NEAR(glm::length(Reticle()->GetTransform().Position() - before), 30 * 0.02f, 1e-3);
    // 60 frames allow up to 36 m of travel, more than the distance to the marker.
    Follow(15, 60);
    EXPECT_TRUE(car().targetLocked);
    EXPECT_FALSE(Reticle()->ActiveSelf()) << "hidden once locked";
    EXPECT_TRUE(SamePosition(Reticle()->GetTransform().Position(), lockPoint));

    Follow(30, 1);
    EXPECT_FALSE(car().targetLocked) << "unlocked as soon as far";
    EXPECT_TRUE(Reticle()->ActiveSelf());
    Follow(30, 60);
    EXPECT_TRUE(
        SamePosition(Reticle()->GetTransform().Position(), Obj("ReticleAnchor")->GetTransform().Position()))
        << "back at its rest point on the helicopter";
}

TEST_F(Chase, ReticleNeverCatchesAVehicleFasterThanItself) {
    Start(Kind::Tank);
    Obj("Car")->GetComponent<MovementHandler>()->startDelay = 0;
    // Faster than the reticle's 30 m/s, so the marker moves away quicker than the reticle can
    // close in.
    follower().SetSpeed(40);
    Follow(15, 300);
    // Makes sure the car really drove; the missing lock means nothing if it had stood still.
    EXPECT_GT(carAt().x, 100);
    EXPECT_FALSE(car().targetLocked);
}

TEST_F(Chase, DetectorsAdvanceTheGuideOnceEach) {
    Start(Kind::Plain);
    LogCapture log;
    follower().SetSpeed(25);
    // Something that is not the car crosses the second detector first.
    Object* van = engine->CreateObject("Van");
    // Kinematic, so physics leaves the van where the test puts it, while its collider can still
    // touch the detector.
    van->AddComponent<Rigidbody>()->SetKinematic(true);
    van->AddComponent<BoxCollider>();
    van->GetTransform().SetPosition(Vec3(200, 1, 480));
    // Moves the van from z 480 to 520 at x 200 within 0.4 s, while the car is still waiting for
    // its start delay.
    for (int i = 0; i < 20; ++i) {
        van->GetTransform().SetPosition(van->GetTransform().Position() + Vec3(0, 0, 2));
        Follow(10, 1);
    }
    EXPECT_TRUE(flowtest::gGuideCalls.empty());

    Follow(10, 280);
    // The two bounds place the car after the first detector and before the second, so exactly one
    // event is due.
    ASSERT_GT(carAt().x, 110);
    ASSERT_LT(carAt().x, 190);
    EXPECT_EQ(flowtest::gGuideCalls, std::vector<std::string>{"event 1"});
    ASSERT_NE(engine->FindComponent<WaypointController>(), nullptr);
    EXPECT_EQ(engine->FindComponent<WaypointController>()->CurrentWaypoint(), &Obj("WP2")->GetTransform());
    Follow(10, 260);
    ASSERT_GT(carAt().x, 210);
    const std::vector<std::string> once{"event 1", "event 2"};
    EXPECT_EQ(flowtest::gGuideCalls, once);
    EXPECT_EQ(engine->FindComponent<WaypointController>(), nullptr) << "moved on past its last waypoint";
    // The car comes round again.
    follower().Restart();
    // Ten seconds at 25 m/s is 250 m, enough to pass both detectors again; neither may report a
    // second time.
    Follow(10, 500);
    EXPECT_EQ(flowtest::gGuideCalls, once);
    size_t detected = 0;
    for (const auto& e : log.Entries()) detected += e.text == "Car detectedddddd";
    EXPECT_EQ(detected, 2u);
}

TEST_F(Chase, SpeedAdjusterDrawsTwentyTwentyFiveOrThirty) {
    Start(Kind::Plain, false);
    auto* mover = Obj("Car")->GetComponent<MovementHandler>();
    std::map<float, int> counts;
    for (int i = 0; i < 7000; ++i) {
        mover->SpeedAdjuster();
        ++counts[follower().speed];
    }
    // Exactly three keys means no other speed was ever drawn. Whole numbers are exact as floats,
    // so they work as map keys.
    ASSERT_EQ(counts.size(), 3u);
    // The draws are weighted 2 : 3 : 2, so 7000 of them should give about 2000, 3000 and 2000. The
    // margin of 150 is more than three standard deviations, which are near 40.
    EXPECT_NEAR(counts[20], 2000, 150);
    EXPECT_NEAR(counts[25], 3000, 150);
    EXPECT_NEAR(counts[30], 2000, 150);
}

}  // namespace
