// Rescue and oxygen: the pick-up with the ladder down (one cut scene per pick point, the walk
// and climb, the helicopter back with its ladder up and the guide moved on), the cylinder
// pad's rest timer in game time and its single load, a person who is touched losing the level,
// and the cut-scene camera that switches itself off.

#include <cmath>

#include "flow/GameManager.h"
#include "missions/CutSceneCameraDelay.h"
#include "missions/OxygenCylinderPickPoint.h"
#include "missions/PickPointHandler.h"
#include "missions/WaypointController.h"
#include "missions_fixture.h"
#include "physics/BoxCollider.h"
#include "render/Camera.h"

using namespace sky;
using namespace skylift;

namespace {

class Rescue : public missiontest::MissionFixture {
protected:
    void SetUp() override {
        MissionFixture::SetUp();
        level = StartLevel("missions_rescue");
        Frames(1);
    }
    WaypointController& Guide() { return *engine->FindComponent<WaypointController>(); }
    Transform* Current() { return Guide().CurrentWaypoint(); }
    PickPointHandler& PickPoint() { return *Obj("PickPoint")->GetComponent<PickPointHandler>(); }
    OxygenCylinderPickPoint& Pad() { return *Obj("OxygenPad")->GetComponent<OxygenCylinderPickPoint>(); }
    Animator& PersonAnim() { return *Obj("Person")->GetComponent<Animator>(); }
    /// Gear resting on the pad's top (y 0.4).
    void LandOnPad() {
        PlaceHeli(Vec3(0, 0.45f, 80));
        Body().SetVelocity(Vec3(0, -2, 0));
        Frames(3);
        Body().SetVelocity(Vec3(0));
    }
    float Yaw() const { return Player().GetTransform().EulerAngles().y; }

    LevelHandler* level = nullptr;
};

TEST_F(Rescue, LadderDownPicksUpOnceThenTheHelicopterComesBackWithItRaised) {
    PlaceHeli(Vec3(50, 12, 0));
    Frames(30);
    EXPECT_TRUE(Player().ActiveSelf()) << "the ladder is up: nothing happens";
    EXPECT_FALSE(PickPoint().isWalking);

    LogCapture log;
    Heli().LadderBtn();
    ASSERT_TRUE(Heli().isladderon);
    Frames(1);
    EXPECT_FALSE(Player().ActiveSelf()) << "the dummy helicopter takes its place";
    EXPECT_TRUE(Shown("DummyHeli"));
    EXPECT_TRUE(Shown("CutCamera"));
    EXPECT_EQ(&Camera::ScreenCamera()->GetObject(), Obj("CutCamera")) << "the cut scene has the screen";
    EXPECT_TRUE(CutSceneCameraOn());
    EXPECT_FALSE(Obj("PickPoint")->GetComponent<BoxCollider>()->Enabled());
    EXPECT_FALSE(Shown("PickMarker"));
    EXPECT_TRUE(PickPoint().isWalking);
    EXPECT_TRUE(PersonAnim().GetBool("walking"));

    // 10 m at 5 m/s: climbing after 2 s, standing exactly at the ladder's foot.
    Frames(95);
    EXPECT_TRUE(PickPoint().isWalking);
    Frames(10);
    EXPECT_FALSE(PickPoint().isWalking);
    EXPECT_TRUE(
        SamePosition(Obj("Person")->GetTransform().Position(), Obj("LadderFoot")->GetTransform().Position()));
    EXPECT_FALSE(PersonAnim().GetBool("walking"));
    EXPECT_TRUE(PersonAnim().GetBool("climbing"));
    EXPECT_EQ(log.Count(LogLevel::Info), 1u);
    EXPECT_TRUE(log.Has("Here iT IS CLIMBING"));
    EXPECT_EQ(Current(), &Obj("WP1")->GetTransform()) << "the guide waits for the end of the cut scene";

    Frames(250);  // 7 s after the start
    EXPECT_TRUE(Player().ActiveSelf());
    EXPECT_FALSE(Shown("CutCamera"));
    EXPECT_FALSE(Shown("Person"));
    EXPECT_FALSE(Shown("DummyHeli"));
    EXPECT_FALSE(CutSceneCameraOn());
    EXPECT_FALSE(Heli().isladderon);
    EXPECT_EQ(Heli().ladderCount, 1);
    EXPECT_TRUE(Obj("Ladder")->GetComponent<Animator>()->GetBool("ladderUp"));
    EXPECT_EQ(Current(), &Obj("WP2")->GetTransform()) << "moved on once";

    // Back in the (now closed) volume with the ladder down: no second cut scene.
    Heli().LadderBtn();
    PlaceHeli(Vec3(50, 12, 0));
    Frames(30);
    EXPECT_TRUE(Player().ActiveSelf());
    EXPECT_EQ(Current(), &Obj("WP2")->GetTransform());
}

TEST_F(Rescue, ThePersonTurnsToFaceTheHelicopterAboutTheVerticalAxis) {
    PlaceHeli(Vec3(-50, 30, 40));
    Frames(2);
    Transform& person = Obj("Bystander")->GetTransform();
    EXPECT_NEAR(person.Forward().y, 0, 1e-5f);
    EXPECT_NEAR(person.Forward().z, 1, 1e-4f);
}

TEST_F(Rescue, TouchingAPersonLosesTheLevelWhateverItsFlags) {
    struct Case {
        const char* name;
        void (*set)(LevelHandler&);
    };
    const Case cases[] = {
        {"rescue", [](LevelHandler& l) { l.rescueMission = true; }},
        {"fire",
         [](LevelHandler& l) {
             l.rescueMission = false;
             l.waterTank = true;
         }},
        {"no flag", [](LevelHandler& l) { l.rescueMission = false; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine->LoadSceneNow("missions_game");
        Frames(1);
        c.set(*StartLevel("missions_rescue"));
        Frames(1);
        LogCapture log;
        PlaceHeli(Vec3(-50, 0.5f, -4));
        Body().SetVelocity(Vec3(0, 0, 3));
        Frames(60);
        EXPECT_TRUE(log.Has("heli collided with player"));
        EXPECT_TRUE(gm().isGameOver);
        EXPECT_TRUE(Shown("HitHuman"));
        EXPECT_TRUE(Shown("StarsLost")) << "the failure screen";
    }
}

TEST_F(Rescue, PadLoadsAfterTwoSecondsOfRestHoldsTheHelicopterEightAndLoadsOnce) {
    LandOnPad();
    ASSERT_GT(Pad().Timer(), 0);
    Frames(87);  // 1.8 s
    EXPECT_FALSE(Pad().Picked());
    PlaceHeli(Vec3(0, 10, 80));  // lifts off before 2 s
    Frames(2);
    EXPECT_EQ(Pad().Timer(), 0);

    LandOnPad();
    SetTimeScale(0);
    Frames(200);
    EXPECT_LT(Pad().Timer(), 0.05f) << "the pause holds the timer";
    SetTimeScale(1);
    Frames(95);
    EXPECT_FALSE(Pad().Picked()) << "a new landing needs 2 s again";
    Frames(10);
    ASSERT_TRUE(Pad().Picked());
    EXPECT_TRUE(Body().isKinematic) << "held still";
    EXPECT_TRUE(Shown("PadCamera"));
    EXPECT_TRUE(CutSceneCameraOn());

    // The controls do not turn the helicopter while the cut scene has the screen.
    Heli()._engineCurrentSpeed = 1;
    Heli().hTilt.x = 5;
    const float yaw = Yaw();
    Frames(20);
    EXPECT_NEAR(Yaw(), yaw, 1e-3f);

    Frames(130);  // 3 s after loading began
    EXPECT_FALSE(Shown("Cylinders"));
    EXPECT_TRUE(Body().isKinematic);
    EXPECT_EQ(Current(), &Obj("WP1")->GetTransform());
    Frames(250);  // 8 s
    EXPECT_FALSE(Body().isKinematic);
    EXPECT_FALSE(Shown("PadCamera"));
    EXPECT_EQ(Current(), &Obj("WP2")->GetTransform());

    // Landing again on the loaded pad does nothing.
    Heli().hTilt.x = 0;
    PlaceHeli(Vec3(0, 10, 80));
    Frames(2);
    LandOnPad();
    Frames(200);
    EXPECT_FALSE(Body().isKinematic);
    EXPECT_EQ(Current(), &Obj("WP2")->GetTransform());
}

TEST_F(Rescue, ACutSceneCameraSwitchesItselfOffAfterEachActivationInGameTime) {
    Object* cam = engine->CreateObject("TimedCamera");
    cam->SetActive(false);
    cam->AddComponent<Camera>()->priority = 40;
    cam->AddComponent<CutSceneCameraDelay>()->duration = 1;
    Frames(10);
    EXPECT_FALSE(CutSceneCameraOn());
    cam->SetActive(true);
    Frames(2);
    EXPECT_EQ(&Camera::ScreenCamera()->GetObject(), cam);
    SetTimeScale(0);
    Frames(200);
    EXPECT_TRUE(cam->ActiveSelf()) << "paused, the wait stands still";
    SetTimeScale(1);
    Frames(45);
    EXPECT_TRUE(cam->ActiveSelf());
    Frames(10);
    EXPECT_FALSE(cam->ActiveSelf());
    EXPECT_EQ(Camera::ScreenCamera()->GetObject().Name(), "Main Camera");

    // Switched on again later, it runs its time again and switches itself off.
    cam->SetActive(true);
    Frames(45);
    EXPECT_TRUE(cam->ActiveSelf());
    Frames(10);
    EXPECT_FALSE(cam->ActiveSelf()) << "a second activation ends too";

    // Switched off early and on again: the new activation gets its full time, and ends.
    cam->SetActive(true);
    Frames(25);
    cam->SetActive(false);
    Frames(5);
    cam->SetActive(true);
    Frames(45);
    EXPECT_TRUE(cam->ActiveSelf()) << "the time counts from the last activation";
    Frames(10);
    EXPECT_FALSE(cam->ActiveSelf()) << "a camera switched off early and on again still ends";
    EXPECT_FALSE(CutSceneCameraOn()) << "the controls are the player's again";
}

}  // namespace
