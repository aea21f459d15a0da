// Fire fighting: filling and draining the tank, what counts as a water source, dousing a fire
// (its health, its effect objects, the win, a second pass) and the water surface that destroys
// the helicopter.

#include "flow/FlowUtil.h"
#include "missions/DetectFire.h"
#include "missions/FireEndScript.h"
#include "missions/WaterTank.h"
#include "missions_fixture.h"
#include "physics/BoxCollider.h"
#include "physics/CapsuleCollider.h"
#include "render/MeshRenderer.h"

using namespace sky;
using namespace skylift;

namespace {

// Every test starts from the same state: level 2 running on the "missions_fire" template with the
// rope switched on. One frame is one physics step of 0.02 s, so the frame counts below double as
// times: 25 frames are 0.5 s.
class Fire : public missiontest::MissionFixture {
protected:
    void SetUp() override {
        MissionFixture::SetUp();
        level = StartLevel("missions_fire");
        Obj("Rope")->SetActive(true);
        Frames(1);
    }
    // Returned by reference, so a test can set the fill level as well as read it. The value lives
    // in the HUD, which is a percentage from 0 to 100.
    float& Tank() { return hud().waterfillCount; }
    WaterTank& TankComponent() { return *Obj("Bucket")->GetComponent<WaterTank>(); }
    /// The bucket (6 m below the helicopter) in a trigger whose centre is at y 1.
    void DipInto(const std::string& source) {
        // The source is looked up inside the level because the helicopter has a "Water" object
        // too, the one StreamOn switches on. The 6 m added here cancel the bucket's offset, which
        // puts the bucket at the source's own position.
        PlaceHeli(InLevel(source)->GetTransform().Position() + Vec3(0, 6, 0));
    }
    /// The stream as the water button leaves it after its delay: shown, with its trigger.
    void StreamOn() {
        // Each call adds another BoxCollider to "Stream", so a test that calls this twice has to
        // remove the first one in between.
        Obj("Water")->SetActive(true);
        auto* box = Obj("Stream")->AddComponent<BoxCollider>();
        box->SetTrigger(true);
    }
    FireEndScript& FireScript() { return *Obj("Fire")->GetComponent<FireEndScript>(); }
    /// Hovers with the stream (12 m tall, centred 8 m below) inside the fire's volume.
    void OverFire() { PlaceHeli(Vec3(0, 14, -100)); }
    // Same height as OverFire but 60 m further along z, which ends the contact.
    void AwayFromFire() { PlaceHeli(Vec3(0, 14, -160)); }
    bool Won() const { return hud().isFinish; }

    LevelHandler* level = nullptr;
};

// Both rates are 0.25 a frame: 400 x 0.25 = 100 to fill, and 399 x 0.25 = 99.75 to drain, which
// leaves 0.25. Quarters are exact in a float, so the comparisons need no tolerance.
TEST_F(Fire, TankFillsIn400FramesAndDrainsIn399KeepingTheLastQuarter) {
    DipInto("Water");
    int frames = 0;
    // The limit of 1000 frames turns a tank that stops filling into a failed count instead of an
    // endless loop.
    while (Tank() < 100 && frames < 1000) {
        Frames(1);
        ++frames;
    }
    EXPECT_EQ(frames, 400);
    EXPECT_EQ(HudText(&GamePlayUiManager::waterfillText), "100");
    Frames(20);
    EXPECT_EQ(Tank(), 100) << "a full tank stays full";
    EXPECT_TRUE(Obj("ArrowMesh")->GetComponent<MeshRenderer>()->Enabled());

    // The bucket has to be out of the source before the stream starts, or filling would cancel the
    // draining that is counted next.
    PlaceHeli(Vec3(0, 30, 0));
    Frames(2);
    EXPECT_FALSE(TankComponent().filling);
    // Opened by hand, so that the check after draining can see the doors close.
    Heli().Left->SetBool("open", true);
    StreamOn();
    LogCapture log;
    frames = 0;
    while (Obj("Water")->ActiveSelf() && frames < 1000) {
        Frames(1);
        ++frames;
    }
    EXPECT_EQ(frames, 399);
    EXPECT_EQ(Tank(), 0.25f);
    // The text shows whole numbers, so the remaining 0.25 reads as 0.
    EXPECT_EQ(HudText(&GamePlayUiManager::waterfillText), "0");
    EXPECT_FALSE(Heli().Left->GetBool("open")) << "the doors close";
    EXPECT_TRUE(log.Has("water finish"));
    Frames(1);
    EXPECT_EQ(Obj("Stream")->GetComponent<BoxCollider>(), nullptr) << "the stream's trigger is gone";

    // Refilling starts from the kept quarter.
    DipInto("Water");
    // 0.25 + 3 x 0.25 = 1.0, so the first frame in the source already fills.
    Frames(3);
    EXPECT_EQ(Tank(), 1.0f);
}

TEST_F(Fire, FillingAndDrainingInOneFrameCancelBelowAFullTank) {
    struct Case {
        float start;
        std::vector<float> next;
    };
    // From 50, +0.25 and -0.25 leave 50. From 100 there is no room to fill, so the first frame
    // ends at 99.75; after that each frame fills to 100 and drains back to 99.75. Draining before
    // filling would end on 100 instead.
    for (const Case& c : {Case{50, {50, 50}}, Case{100, {99.75f, 99.75f}}}) {
        SCOPED_TRACE(c.start);
        Tank() = c.start;
        StreamOn();
        DipInto("Water");
        Frames(2);  // the source is noticed
        for (float expected : c.next) {
            Frames(1);
            EXPECT_EQ(Tank(), expected);
        }
        // Undoes StreamOn, because the next case calls it again and would otherwise run with two
        // triggers.
        Obj("Stream")->GetComponent<BoxCollider>()->SetEnabled(false);
        Destroy(Obj("Stream")->GetComponent<BoxCollider>());
        Obj("Water")->SetActive(false);
        Frames(1);
    }
}

TEST_F(Fire, OnlyAnObjectNamedWaterFills) {
    struct Case {
        const char* source;
        bool fills;
    };
    // Both sources are entered in the same way, so the name is what separates the two results.
    for (const Case& c : {Case{"Pond", false}, Case{"Water", true}}) {
        SCOPED_TRACE(c.source);
        Tank() = 0;
        DipInto(c.source);
        Frames(10);
        EXPECT_EQ(TankComponent().filling, c.fills);
        EXPECT_EQ(Tank() > 0, c.fills);
        PlaceHeli(Vec3(0, 30, 0));
        Frames(2);
        EXPECT_FALSE(TankComponent().filling) << "leaving the source stops the filling";
    }
}

TEST_F(Fire, FireIsWonOnThe201stStepOfContactAndItsEffectsGoHalfASecondApart) {
    StreamOn();
    OverFire();
    LogCapture log;
    // Each frame of contact takes 0.5, so step 200 reaches 100 - 200 x 0.5 = 0. The win comes with
    // the next contact, which finds the health already at 0.
    for (int step = 1; step <= 200; ++step) {
        Frames(1);
        ASSERT_EQ(FireScript().FireHealth, 100 - 0.5f * step) << "step " << step;
        // Effect k goes out 0.5 x (k + 1) s after the first contact (a frame either way).
        if (step == 24) {
            // k counts from 0: Flame1 is due after 25 frames, Flame2 after 50 and Smoke after 75.
            // The checks sit just before and just after those frames.
            EXPECT_TRUE(Shown("Flame1"));
        }
        if (step == 27) {
            EXPECT_FALSE(Shown("Flame1"));
        }
        if (step == 49) {
            EXPECT_TRUE(Shown("Flame2"));
        }
        if (step == 52) {
            EXPECT_FALSE(Shown("Flame2"));
        }
        // Step 2 is the first with a whole health, 100 - 2 x 0.5 = 99, so rounding plays no part
        // in the text.
        if (step == 2) {
            EXPECT_EQ(HudText(&GamePlayUiManager::fireHealthText), "99");
        }
    }
    EXPECT_EQ(HudText(&GamePlayUiManager::fireHealthText), "") << "the pattern writes 0 as nothing";
    EXPECT_FALSE(Won()) << "at 0 after 200 steps, not yet out";
    EXPECT_FALSE(Shown("Smoke")) << "three effects are off 1.5 s after the first contact";
    Frames(1);
    EXPECT_TRUE(Won());
    EXPECT_TRUE(gm().isGameOver);
    EXPECT_TRUE(log.Has("Fire finish"));
    EXPECT_TRUE(log.Has("Succesfully Fire Extinguish....Level Finished"));
    // The winning step writes its own "0" over the empty text left by step 200.
    EXPECT_EQ(HudText(&GamePlayUiManager::fireHealthText), "0");
    EXPECT_TRUE(Obj("Stream")->GetComponent<DetectFire>()->FireEnded());
    // The fixture runs this level as number 2, hence the key; the stored value is the stars won.
    EXPECT_EQ(sky::SettingsStore::Get().GetInt(LevelHandler::StarKey(2)), 2);
}

// One touch starts the flames' schedule, and it runs on whether the stream slides off the fire
// at once or the tank is closed (the stream's object goes inactive).
TEST_F(Fire, EffectsGoOutOnScheduleWhenTheStreamSlidesOffOrIsClosed) {
    for (bool closed : {false, true}) {
        SCOPED_TRACE(closed ? "closed" : "slid off");
        TearDown();
        SetUp();
        StreamOn();
        OverFire();
        Frames(1);
        if (closed)
            Heli().water->SetActive(false);
        else
            AwayFromFire();
        Frames(1);
        EXPECT_EQ(FireScript().FireHealth, 99.5f);
        Frames(21);  // 23 frames after the contact
        EXPECT_TRUE(Shown("Flame1"));
        Frames(4);
        EXPECT_FALSE(Shown("Flame1"));
        Frames(21);  // 48
        EXPECT_TRUE(Shown("Flame2"));
        Frames(4);
        EXPECT_FALSE(Shown("Flame2"));
        EXPECT_TRUE(Shown("Smoke"));
        Frames(25);  // 77
        EXPECT_FALSE(Shown("Smoke"));
        EXPECT_EQ(FireScript().FireHealth, 99.5f);
    }
}

// A fire that is out wins once, however long the stream stays on it.
TEST_F(Fire, ASpentFireWinsOnce) {
    FireScript().FireHealth = 1;
    StreamOn();
    OverFire();
    LogCapture log;
    Frames(60);
    EXPECT_TRUE(Won());
    size_t wins = 0, outs = 0;
    for (const auto& e : log.Entries()) {
        wins += e.text == "Succesfully Fire Extinguish....Level Finished";
        outs += e.text == "Fire finish";
    }
    EXPECT_EQ(wins, 1u);
    EXPECT_EQ(outs, 1u);
}

// A tank that runs dry closes the doors and the water button together: after refilling, one
// press opens the tank again and the water comes out.
TEST_F(Fire, AfterTheTankRanDryOnePressOpensItAgain) {
    HelicopterController& h = Heli();
    PlaceHeli(Vec3(0, 30, 0));
    Tank() = 2;
    Frames(2);
    h.WaterTankBtn();
    ASSERT_TRUE(h.isWaterTankOpen);
    ASSERT_TRUE(h.water->ActiveSelf());
    Frames(20);
    ASSERT_FALSE(h.water->ActiveSelf()) << "the tank ran dry";
    EXPECT_FALSE(h.isWaterTankOpen);
    EXPECT_FALSE(h.Left->GetBool("open") || h.right->GetBool("open"));
    Tank() = 50;
    h.WaterTankBtn();
    EXPECT_TRUE(h.isWaterTankOpen);
    EXPECT_TRUE(h.Left->GetBool("open") && h.right->GetBool("open"));
    EXPECT_TRUE(h.water->ActiveSelf()) << "the first press lets the water out";
}

// Health is kept between passes: 50 frames take 25, the 30 frames away take nothing, 150 more take
// the remaining 75, and the 201st frame of contact wins.
TEST_F(Fire, AFireCanBePutOutInTwoPasses) {
    StreamOn();
    OverFire();
    Frames(50);
    EXPECT_EQ(FireScript().FireHealth, 75);
    AwayFromFire();
    Frames(30);
    EXPECT_EQ(FireScript().FireHealth, 75);
    OverFire();
    Frames(150);
    EXPECT_EQ(FireScript().FireHealth, 0);
    EXPECT_FALSE(Won());
    Frames(1);
    EXPECT_TRUE(Won());
}

// 0.3 - 0.5 would be below zero; the health is held at 0, and the next contact wins as usual.
TEST_F(Fire, AHealthOffTheHalfStepGridStillEndsAtZero) {
    FireScript().FireHealth = 0.3f;
    StreamOn();
    OverFire();
    Frames(1);
    EXPECT_EQ(FireScript().FireHealth, 0);
    Frames(1);
    EXPECT_TRUE(Won());
}

TEST_F(Fire, AWaterSurfaceDestroysTheHelicopterFlyingOrLanded) {
    for (bool landed : {false, true}) {
        SCOPED_TRACE(landed ? "landed" : "flying");
        // The crash ends the game, so the second case needs a fresh scene, and its level has to be
        // started again in it.
        engine->LoadSceneNow("missions_game");
        Frames(1);
        StartLevel("missions_fire");
        Frames(1);
        // Set by hand, so the landed case does not depend on a real touchdown.
        Heli().IsOnGround = landed;
        PlaceHeli(Vec3(200, landed ? 0.5f : 1.5f, 0));
        Frames(2);
        EXPECT_TRUE(gm().isGameOver);
        EXPECT_FALSE(Player().GetComponent<CapsuleCollider>()->Enabled())
            << "the crash switches the colliders off";
        Frames(15);
        EXPECT_TRUE(Shown("StarsLost")) << "the wreck shows the failure screen";
    }
}

}  // namespace
