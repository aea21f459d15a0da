// The flight model through the real loop: ground state, engine start, forward input, turning,
// climb and descent forces, strafing, read-outs and the rotor spin-up.

#include <cmath>

#include "heli_fixture.h"

using namespace skylift;
using namespace skylift::test;

namespace {

class Flight : public HeliFixture {};

TEST_F(Flight, OnTheGroundOnlyClimbActsAndTheFirstClimbFrameStartsTheEngine) {
    // SetUp builds the engine but loads no scene, so a test calls Load itself, once any stored
    // settings it depends on are in place.
    Load();
    Frame();
    // Resting under gravity keeps the gear's contact going.
    Body()->SetUseGravity(true);
    Frame(5);
    HelicopterController* h = Heli();
    ASSERT_TRUE(h->IsOnGround);
    const sky::Vec3 start = Root().Position();

    // Stick, descent and right strafe are all held at once, so if any of them acted on the ground,
    // one of the checks below would show it.
    HoldStick(1, 1);
    h->OnClickDownMoveDown();
    h->OnClickDownMoveRight();
    Frame(30);
    EXPECT_EQ(h->_engineCurrentSpeed, 0) << "nothing but climb starts the engine";
    EXPECT_EQ(h->hMove, sky::Vec2(0));
    EXPECT_EQ(h->tiltVar, 0);
    EXPECT_NEAR(glm::length(Root().Position() - start), 0, 0.01) << "it only settles";
    EXPECT_EQ(h->_engineDownForce, 10) << "the descent force is untouched on the ground";

    h->OnClickUpMoveDown();
    h->OnClickUpMoveRight();
    HoldStick(0, 0);
    // A known starting force makes the ramp checkable: one frame adds 5 * 1.2 = 6, giving 16.
    h->_engineUpForce = 10;
    h->OnClickDownMoveUp();
    Frame();
    EXPECT_EQ(h->_engineCurrentSpeed, 1);
    EXPECT_FLOAT_EQ(h->_engineUpForce, 10 + 5 * kFrameScale) << "one ramp of engineSpeed 5 per 1/60 s";
    Frame(20);
    EXPECT_GT(Root().Position().y, start.y + 0.05f) << "the climb lifted it off";
}

TEST_F(Flight, BeforeTheEngineStartsThePhysicsStepDoesNothing) {
    Load();
    Frame();
    HelicopterController* h = Heli();
    // The airborne flag and an input are written directly, without IdleStart or a climb, so the
    // helicopter looks airborne while its engine has not been started.
    h->IsOnGround = false;
    h->hMove = sky::Vec2(0.5f, 1);
    Frame(20);
    EXPECT_EQ(h->hTilt, sky::Vec2(0)) << "no tilt";
    EXPECT_NEAR(Body()->velocity().z, 0, 1e-5) << "no forward force";
    EXPECT_NEAR(Root().EulerAngles().y, 0, 1e-4) << "no turn";
}

TEST_F(Flight, ForwardInputBuildsUpToOneAndDropsAtOnceWhilePitchEasesBack) {
    Load();
    StartAirborne(20);
    HelicopterController* h = Heli();
    HoldStick(0, 1);
    Frame(10);
    // Input grows by 0.02 * 1.2 = 0.024 a frame, so ten frames give 0.24.
    EXPECT_NEAR(h->hMove.y, 10 * kStep * kFrameScale, 1e-5);
    Frame(45);
    // Unclamped, 55 frames would give 1.32. The limit is reached on the 42nd frame (42 * 0.024 =
    // 1.008), which is why exact equality holds here.
    EXPECT_EQ(h->hMove.y, 1) << "clamped at 1 after 50 frames' worth of 1/60 s";
    const float pitch = h->hTilt.y;
    EXPECT_GT(pitch, 0) << "nose down";
    EXPECT_GT(Body()->velocity().z, 0) << "pushed forward";

    HoldStick(0, 0);
    Frame();
    EXPECT_EQ(h->hMove.y, 0);
    const float released = h->hTilt.y;  // this frame's step ran before the release was read
    Frame();
    EXPECT_GT(h->hTilt.y, 0) << "the hull levels out gradually";
    EXPECT_LT(h->hTilt.y, released);
    // The step in the release frame still used full input, so the tilt has barely changed from its
    // held value.
    EXPECT_GT(released, pitch * 0.9f);
    Frame(300);
    EXPECT_NEAR(h->hTilt.y, 0, 0.05);

    HoldStick(0, -1);
    Frame(60);
    EXPECT_EQ(h->hMove.y, -1);
    EXPECT_LT(h->hTilt.y, 0) << "nose up when pulling back";
}

TEST_F(Flight, TurnRateApproachesStickTimesTurnTiltForce) {
    Load();
    StartAirborne(20);
    HelicopterController* h = Heli();
    HoldStick(1, 0);
    // The turn rate builds up gradually, so six seconds pass before the one second that is
    // measured.
    Seconds(6);
    const float before = Root().EulerAngles().y;
    Seconds(1);
    // Adding 360 before the remainder keeps the difference right across north: from 350 to 20
    // degrees gives 20 - 350 + 360 = 30, and from 10 to 40 gives 390, which also reduces to 30.
    float turned = std::fmod(Root().EulerAngles().y - before + 360.0f, 360.0f);
    EXPECT_NEAR(turned, 30, 0.5) << "30 degrees per second at full stick";
    EXPECT_NEAR(h->hTilt.x, 1 * kStep * 30, 0.01);
    EXPECT_NEAR(sky::WrapAngle180(Root().EulerAngles().z), -0.6, 0.02) << "the root banks into the turn";
}

TEST_F(Flight, ClimbPowerFadesToNothingAtEffectiveHeight) {
    struct Case {
        float height;
        // Expected share of the lift, 1 - height / 100 held between 0 and 1: 50 m gives 0.5, 140 m
        // gives 0 rather than a downward push, and -5 m gives no more than full lift.
        float liftFraction;
    } cases[] = {{-5, 1}, {0, 1}, {50, 0.5f}, {100, 0}, {140, 0}};
    for (const Case& c : cases) {
        // Reloading for each height keeps the velocity and forces of the previous case out of this
        // one.
        Load();
        StartAirborne(c.height);
        HelicopterController* h = Heli();
        h->_engineUpForce = 10;
        h->OnClickDownMoveUp();
        Frame();  // adds the force (engine up force 10 + 5 per 1/60 s, for a frame's share)
        Frame();  // its step
        // Per unit of mass for one step, faded with height; the second frame's force waits.
        const float force = (10 + 5 * kFrameScale) * kFrameScale;
        // IdleStart switched gravity off, so the velocity comes from the engine: (10 + 6) * 1.2 =
        // 19.2, times 0.02 is 0.384 at ground level and 0.192 at 50 m.
        EXPECT_NEAR(Body()->velocity().y, force * c.liftFraction * kStep, 1e-4) << "height " << c.height;
    }
}

TEST_F(Flight, DescentForceFloorsAtTwoAndAHalfThenJumpsToTen) {
    Load();
    StartAirborne(50);
    HelicopterController* h = Heli();
    h->_engineDownForce = 10;
    // With engineSpeed 5 per 1/60 s (d a frame) the release decays 10, 10 - d, 10 - 2d (a frame
    // under the floor), then swings between 2.5 and 2.5 - d: only the frames below 2.5 are raised.
    const float d = 5 * kFrameScale;
    // With d = 6 the values are 4, -2, 2.5, -3.5, 2.5. The floor is applied in the frame after the
    // force drops below it, so a negative value lasts for one frame.
    const float released[] = {10 - d, 10 - 2 * d, 2.5f, 2.5f - d, 2.5f};
    for (float expected : released) {
        Frame();
        EXPECT_FLOAT_EQ(h->_engineDownForce, expected);
    }
    h->OnClickDownMoveDown();
    // The force stands at 2.5 here, and 2.5 + 6 = 8.5 is still under the held descent's lower
    // bound of 10.
    Frame();
    EXPECT_EQ(h->_engineDownForce, 10) << "raised to the lower bound, not 2.5 + d";
    // From 10 the ramp gives 16, 22, 28 and then stops at 30 in the fourth frame, so ten frames
    // are ample.
    Frame(10);
    EXPECT_EQ(h->_engineDownForce, 30) << "upper bound";
    EXPECT_LT(Body()->velocity().y, 0);
}

TEST_F(Flight, RightWinsOverLeft) {
    Load();
    StartAirborne(20);
    HelicopterController* h = Heli();
    h->OnClickDownMoveLeft();
    h->OnClickDownMoveRight();
    Frame(10);
    EXPECT_EQ(h->tiltVar, kStep);
    EXPECT_GT(Body()->velocity().x, 0);
    EXPECT_GT(h->zTilt.x, 0) << "the hull banks to the right";
    // Left has been held all along, so letting go of right alone is enough to reverse the strafe.
    h->OnClickUpMoveRight();
    Frame();
    EXPECT_EQ(h->tiltVar, -kStep);
}

TEST_F(Flight, AltitudeAndSpeedReadOuts) {
    // Altitude drops the fraction instead of rounding, so 99.99 reads 99, and heights below zero
    // read 0.
    struct Case {
        float height;
        const char* text;
    } cases[] = {{12.9f, "12 Meters"}, {-3.5f, "0 Meters"}, {99.99f, "99 Meters"}, {0.4f, "0 Meters"}};
    for (const Case& c : cases) {
        Load();
        StartAirborne(c.height);
        Root().SetPosition(sky::Vec3(0, c.height, 0));
        Frame();
        EXPECT_EQ(HudText("Altitude"), c.text) << c.height;
    }
    // The two measures differ for the same velocity: 1.2345 * 3.6 = 4.44 is displayed as 4, while
    // currentSpeed holds 3.7. One cannot replace the other.
    Body()->SetVelocity(sky::Vec3(0, 0, 1.2345f));
    Frame();
    EXPECT_EQ(HudText("Speed"), "4 km/h");
    EXPECT_FLOAT_EQ(Heli()->currentSpeed, 3.7f) << "the crash rule's measure";
}

// The read-out: whole km/h over the ground; climbing or sinking alone reads 0.
TEST(SpeedReadOut, WholeKilometresPerHourOverTheGround) {
    const float nan = std::nanf("");
    // Speed rounds to the nearest whole number, unlike altitude: 0.2 m/s is 0.72 km/h and reads 1.
    // A NaN velocity reads 0, and a huge one is capped at 1000000.
    struct Case {
        sky::Vec3 velocity;
        const char* text;
    } cases[] = {{{0, 0, 10}, "36 km/h"},        {{3, 0, 4}, "18 km/h"},   {{0, 29, 0}, "0 km/h"},
                 {{0.1f, -20, 0}, "0 km/h"},     {{0, 0, 0.2f}, "1 km/h"}, {{nan, 0, 1}, "0 km/h"},
                 {{1e30f, 0, 0}, "1000000 km/h"}};
    for (const Case& c : cases)
        EXPECT_EQ(SpeedText(c.velocity), c.text) << c.velocity.x << "," << c.velocity.y;
}

// Down onto the ground with S held: the read-out shows the standing helicopter, not the speed it
// came down at.
TEST_F(Flight, SpeedReadsWhatAHelicopterStandingOnTheGroundDoes) {
    Load();
    StartAirborne(6);
    engine->GetInput().QueueKey(sky::Key::S, true);
    // The limit of 500 frames, ten seconds, makes a descent that never lands fail the assertion
    // below instead of looping forever.
    for (int i = 0; i < 500 && !Heli()->IsOnGround; ++i) Frame();
    ASSERT_TRUE(Heli()->IsOnGround);
    Seconds(1);
    EXPECT_LT(std::stod(HudText("Speed")), 1.0) << "standing, S still held";
}

TEST_F(Flight, MutedSoundsNeverStartTheEngineSound) {
    // A missing key and a stored 0 both leave sound on; a stored 1 mutes it, the reverse of what
    // the key's name suggests.
    struct Case {
        bool setKey;
        int value;
        bool muted;
    } cases[] = {{false, 0, false}, {true, 0, false}, {true, 1, true}};
    for (const Case& c : cases) {
        auto& store = sky::SettingsStore::Get();
        // SetUp clears the key once per test, not per case, so the loop clears it before each
        // load.
        store.DeleteKey("Sounds");
        if (c.setKey) store.SetInt("Sounds", c.value);
        Load();
        Frame();
        ASSERT_EQ(AudioManager::instance->muteSounds, c.muted);
        HelicopterController* h = Heli();
        sky::AudioSource* sound = h->HeliSoundManager.Get();
        // 0.5 differs from both the climbing pitch of 1.0 and the release pitch of 0.8, so an
        // untouched pitch can be told apart.
        sound->SetPitch(0.5f);
        h->OnClickDownMoveUp();
        Frame();
        EXPECT_EQ(sound->IsPlaying(), !c.muted);
        EXPECT_FLOAT_EQ(sound->pitch, c.muted ? 0.5f : 1.0f) << "muted climbing leaves the pitch alone";
        h->OnClickUpMoveUp();
        Frame();
        EXPECT_FLOAT_EQ(sound->pitch, 0.8f) << "releasing climb always sets 0.8";
    }
}

TEST_F(Flight, HeldClimbStacksSpinUpTicksThatStopExactlyAtEighty) {
    Load();
    Frame();
    HelicopterController* h = Heli();
    h->OnClickDownMoveUp();
    Frame(5);  // five repeating calls, one per frame
    h->OnClickUpMoveUp();
    Seconds(0.5f);
    // A single repeating call would add only about 5 in this half second; five stacked ones add
    // about 5 every 0.1 s.
    EXPECT_GE(h->fansRotationSpeed, 25) << "several ticks per 0.1 s";
    Seconds(3);
    EXPECT_EQ(h->fansRotationSpeed, 80);
    EXPECT_FALSE(h->startEngine);
    // All the stacked calls must be gone, since one left over would push the speed past 80.
    EXPECT_FALSE(h->IsInvoking("IncreaseFansSpeed"));
    EXPECT_EQ(h->MainRotorController->RotarSpeed(), 3000);
    EXPECT_EQ(h->SubRotorController->RotarSpeed(), 2000);
    h->OnClickDownMoveUp();
    Seconds(1);
    EXPECT_EQ(h->fansRotationSpeed, 80) << "a finished spin-up never restarts";
}

TEST_F(Flight, IdleStartSpinsUpOneTickPerTenthOfASecond) {
    Load();
    Frame();
    HelicopterController* h = Heli();
    h->IdleStart();
    EXPECT_FALSE(Body()->useGravity);
    EXPECT_FALSE(h->IsOnGround);
    EXPECT_EQ(h->_engineCurrentSpeed, 1);
    Seconds(1.0f);
    // Ten ticks fit in one second, and the tolerance of 1 allows for where the first and last fall
    // between frames.
    EXPECT_NEAR(h->fansRotationSpeed, 10, 1);
    // While spinning up, the main rotor turns at 50 times the fan speed, so 10 gives 500. At 80
    // that ratio would give 4000, yet a finished spin-up is expected to read 3000.
    EXPECT_NEAR(h->MainRotorController->RotarSpeed(), h->fansRotationSpeed * 50, 1e-3);
    Seconds(8);
    EXPECT_EQ(h->fansRotationSpeed, 80);
    EXPECT_EQ(h->SubRotorController->RotarSpeed(), 2000);

    // Called again once spun up: no tick is left running.
    h->IdleStart();
    EXPECT_FALSE(h->startEngine);
    Seconds(1);
    EXPECT_EQ(h->fansRotationSpeed, 80);
}

}  // namespace
