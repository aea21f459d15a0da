// Contacts, the crash and its wreck, and the equipment buttons, through the real loop.

#include <string>

#include "anim/Animator.h"
#include "flow/LevelHandler.h"
#include "heli_fixture.h"
#include "helicopter/FollowTargetCamera.h"
#include "physics/BoxCollider.h"
#include "physics/CapsuleCollider.h"

using namespace skylift;
using namespace skylift::test;

namespace {

// Obstacles are placed relative to this height, so changing it moves the helicopter, the pads and
// the walls together. It has to stay well above the fixture's ground, or Hover would not end the
// ground contact.
constexpr float kAltitude = 50;

// A contact test calls Hover first, sets the shown speed or other state, then places one obstacle
// with PadBelow or WallAhead and runs a few frames so that the physics step reports the contact.
// Hover must come first because it loads the scene and zeroes the velocity, which would undo the
// approach speed the obstacle helpers set.
class Contacts : public HeliFixture {
protected:
    // Lifted off the fixture's ground into still air, engine off, so currentSpeed stays as set.
    void Hover() {
        // Loading again gives fresh state even in the middle of a test, so pointers from before a
        // Hover must be fetched again after it.
        Load();
        Frame();
        Root().SetPosition(sky::Vec3(0, kAltitude, 0));
        Body()->SetVelocity(sky::Vec3(0));
        Frame();
        // A fatal assertion in a helper returns from the helper alone. If this fails, the calling
        // test is marked failed but still runs on.
        ASSERT_FALSE(Heli()->IsOnGround);
    }
    sky::Object* Block(const std::string& name, const std::string& tag, sky::Vec3 centre, sky::Vec3 size) {
        sky::Object* o = engine->CreateObject(name);
        o->SetTag(tag);
        o->GetTransform().SetPosition(centre);
        o->AddComponent<sky::BoxCollider>()->SetSize(size);
        return o;
    }
    // A pad just under the landing gear, approached from above.
    void PadBelow(const std::string& name, const std::string& tag) {
        // The pad is 1 high and centred at 49.45, so its top is at 49.95, just 0.05 below the
        // root. At 3 units per second a 0.02 s step covers 0.06, so contact comes within the first
        // few frames.
        Block(name, tag, sky::Vec3(0, kAltitude - 0.55f, 0), sky::Vec3(10, 1, 10));
        Body()->SetVelocity(sky::Vec3(0, -3, 0));
    }
    // A wall just ahead of the hull's nose, approached head on.
    void WallAhead(const std::string& name, const std::string& tag) {
        // The wall is 1 deep and centred at z 2.6, which puts its near face at 2.1. It spans
        // heights 46 to 56, so the hull meets the flat face and not an edge.
        Block(name, tag, sky::Vec3(0, kAltitude + 1, 2.6f), sky::Vec3(10, 10, 1));
        Body()->SetVelocity(sky::Vec3(0, 0, 3));
    }
    bool GameOverSet() const { return GameManager::instance->isGameOver; }
};

// The wall flag picks which part touches first: true sends the hull into a wall, false sets the
// gear down on a pad. The shown speed is written to currentSpeed and is separate from the body's
// real approach speed, which is 3 in both set-ups.
struct ContactCase {
    const char* what;
    const char* name;
    const char* tag;
    bool wall;
    float shownSpeed;
    bool crashes;
    bool grounds;
};

TEST_F(Contacts, ContactRules) {
    // The pair at 20 and 20.01 pins the limit as strictly above 20. The ground row at 40 shows
    // that the gear may touch at a speed that would wreck the hull, and the two boundary rows at
    // 50 show that the tag rules out both a crash and a landing.
    const ContactCase cases[] = {
        {"gear on ground", "Ground", "Untagged", false, 40, false, true},
        {"hull at 20", "Wall", "Untagged", true, 20, false, false},
        {"hull above 20", "Wall", "Untagged", true, 20.01f, true, false},
        {"boundary wall", "Wall", "Boundary", true, 50, false, false},
        {"boundary floor", "Edge", "Boundary", false, 50, false, false},
        {"helipad", "Helipad 2", "Untagged", false, 5, false, true},
    };
    for (const ContactCase& c : cases) {
        // The row after the crash expects no game over and an enabled collider, so each row
        // depends on this reload to shed what the previous one left.
        Hover();
        HelicopterController* h = Heli();
        h->currentSpeed = c.shownSpeed;
        if (c.wall)
            WallAhead(c.name, c.tag);
        else
            PadBelow(c.name, c.tag);
        Frame(4);
        EXPECT_EQ(GameOverSet(), c.crashes) << c.what;
        // A crash switches the hull's colliders off, so the capsule confirms the result
        // independently of the game-over flag.
        EXPECT_EQ(h->GetObject().GetComponent<sky::CapsuleCollider>()->Enabled(), !c.crashes) << c.what;
        EXPECT_EQ(h->IsOnGround, c.grounds) << c.what;
        if (c.grounds) {
            EXPECT_EQ(HudText("Altitude"), "Grounded") << c.what;
        }
    }
}

TEST_F(Contacts, AHelipadReleasesEveryHeldButton) {
    Hover();
    HelicopterController* h = Heli();
    h->OnClickDownMoveDown();
    h->OnClickDownMoveLeft();
    h->OnClickDownMoveRight();
    h->isMovingUp = true;
    PadBelow("Roof Helipad", "Untagged");
    Frame(3);
    // The flags are joined with "or", so a single button still held fails the test.
    EXPECT_FALSE(h->isMovingUp || h->isMovingDown || h->isMovingLeft || h->isMovingRight);
}

TEST_F(Contacts, FirstLandingSwitchesGravityOffOnceAndLeavingClearsTheGround) {
    Load();
    Root().SetPosition(sky::Vec3(0, 1, 0));
    ASSERT_TRUE(Body()->useGravity);
    HelicopterController* h = Heli();
    // The loop stops at the landing and gives up after 100 frames, or two seconds, so a landing
    // that never comes ends in a failed expectation and not in a hang.
    for (int i = 0; i < 100 && h->firstPlay; ++i) Frame();
    EXPECT_TRUE(h->IsOnGround);
    EXPECT_FALSE(h->firstPlay);
    EXPECT_FALSE(Body()->useGravity);

    // Gravity back on by hand: a later landing leaves it alone.
    Root().SetPosition(sky::Vec3(0, 3, 0));
    Frame();
    EXPECT_FALSE(h->IsOnGround) << "the end of the contact clears the ground state";
    // The first landing switched gravity off, so this is needed to bring the helicopter down
    // again. It also sets the value that the last expectation finds unchanged, because firstPlay
    // is already false.
    Body()->SetUseGravity(true);
    for (int i = 0; i < 100 && !h->IsOnGround; ++i) Frame();
    EXPECT_TRUE(h->IsOnGround);
    EXPECT_TRUE(Body()->useGravity);
}

TEST_F(Contacts, LandingOnAFinishPadCompletesTheLevel) {
    Hover();
    sky::Object* level = engine->CreateObject("Level");
    level->AddComponent<LevelHandler>();
    // The manager must point at the level before touchdown, since the landing reports its success
    // through it.
    GameManager::instance->_levelManager = &level->GetTransform();
    GameManager::instance->currentLevelNumber = 7;
    // The fixture's SetUp clears just two other keys, so stars stored earlier could otherwise make
    // the HasKey check below pass without a landing.
    sky::SettingsStore::Get().DeleteKey("LevelsStar7");
    PadBelow("FinishPad", "Finish");
    Frame(3);
    EXPECT_TRUE(Heli()->IsOnGround);
    EXPECT_TRUE(sky::SettingsStore::Get().HasKey("LevelsStar7")) << "LevelSuccess stored the stars";
    EXPECT_FALSE(GameOverSet()) << "the finish landing leaves the flag to the level";
}

TEST_F(Contacts, CrashThenTheRotorsFlyOffAQuarterSecondLater) {
    Hover();
    HelicopterController* h = Heli();
    // Both rotors are looked up before the crash, because once detached they are no longer found
    // under this path.
    sky::Object* mainRotor = Find("Helicopter/Bell 407/Body/MainRotor");
    sky::Object* tailRotor = Find("Helicopter/Bell 407/Body/TailRotor");
    ASSERT_TRUE(mainRotor && tailRotor);
    h->currentSpeed = 30;
    WallAhead("Tower", "Untagged");
    // Stepping stops on the frame of the crash, so the quarter-second timing below is counted from
    // the crash itself and not from a fixed number of frames.
    for (int i = 0; i < 10 && !GameOverSet(); ++i) Frame();
    ASSERT_TRUE(GameOverSet());

    EXPECT_FALSE(h->HeliSoundManager->Enabled()) << "engine sound off";
    // Euler angles may come back as 270, which wrapping turns into -90 before the comparison.
    EXPECT_NEAR(sky::WrapAngle180(Root().EulerAngles().x), -90, 0.1) << "nose straight up";
    EXPECT_FALSE(Find("CameraRig")->GetComponent<FollowTargetCamera>()->Enabled());
    EXPECT_TRUE(h->deathEffect->ActiveSelf());
    EXPECT_TRUE(h->smokeEffect->ActiveSelf());
    // As a child of the hull the smoke moves with the wreck, and its offset of 2.5 upwards is
    // measured from the hull's own origin.
    EXPECT_EQ(h->smokeEffect->Parent(), &h->_RotRb->GetObject());
    EXPECT_EQ(h->smokeEffect->GetTransform().LocalPosition(), sky::Vec3(0, 2.5f, 0));
    for (sky::Collider* c : h->GetObject().GetComponents<sky::Collider>()) EXPECT_FALSE(c->Enabled());
    EXPECT_NE(mainRotor->Parent(), nullptr) << "the rotors hold on for a quarter second";

    // Ten frames reach 0.20 s and the next three reach 0.26 s, so the two checks bracket the 0.25
    // s delay.
    Seconds(0.2f);
    EXPECT_NE(tailRotor->Parent(), nullptr);
    Seconds(0.06f);
    for (sky::Object* rotor : {mainRotor, tailRotor}) {
        EXPECT_EQ(rotor->Parent(), nullptr) << rotor->Name();
        EXPECT_FALSE(rotor->GetComponent<HeliRotorController>()->Enabled());
        auto* rb = rotor->GetComponent<sky::Rigidbody>();
        // A kinematic body ignores gravity and a constrained one is held on its frozen axes, so
        // all of these must change before the rotor can fall.
        EXPECT_FALSE(rb->isKinematic);
        EXPECT_TRUE(rb->useGravity);
        EXPECT_EQ(rb->constraints, sky::RigidbodyConstraints::None);
    }
    EXPECT_TRUE(Find("Hud/Finish") != nullptr) << "the failure screen is shown with the wreck";
    const float y = mainRotor->GetTransform().Position().y;
    Seconds(0.5f);
    EXPECT_LT(mainRotor->GetTransform().Position().y, y) << "a thrown rotor falls";

    // The water hazard may crash the wreck again: the hull keeps its parts.
    sky::Object* hull = &h->_RotRb->GetObject();
    // Counted after the rotors have left and the smoke has been attached. The half second after
    // the second GameOver outlasts the quarter-second delay, so a repeated break-up would show in
    // the count.
    const size_t parts = hull->GetTransform().ChildCount();
    h->GameOver();
    Seconds(0.5f);
    EXPECT_EQ(hull->GetTransform().ChildCount(), parts);
}

TEST_F(Contacts, CrashSoundPlaysUnlessMuted) {
    for (bool muted : {false, true}) {
        // The setting has to be stored before Hover loads the scene, because it is read when the
        // scene's objects are created. A value of 1 means muted.
        sky::SettingsStore::Get().SetInt("Sounds", muted ? 1 : 0);
        Hover();
        sky::AudioSource* crash = Find("Game")->GetComponent<sky::AudioSource>();
        Heli()->GameOver();
        EXPECT_EQ(crash->IsPlaying(), !muted) << muted;
        EXPECT_EQ(crash->clip, muted ? "" : "synth:explosion") << muted;
    }
}

class Equipment : public HeliFixture {};

// Each button counts its presses and takes its state from whether the count is odd or even, not by
// flipping its flag. Code that clears a flag from outside must therefore reset the counter too, or
// the next press goes the wrong way.
TEST_F(Equipment, TogglesFollowTheirCountersParity) {
    Load();
    Frame();
    HelicopterController* h = Heli();
    sky::Animator* ladder = h->ladder->GetComponent<sky::Animator>();

    h->LadderBtn();
    EXPECT_TRUE(h->isladderon);
    EXPECT_TRUE(ladder->Enabled());
    EXPECT_FALSE(ladder->GetBool("ladderUp")) << "the ladder comes down";
    h->LadderBtn();
    EXPECT_FALSE(h->isladderon);
    EXPECT_TRUE(ladder->GetBool("ladderUp"));
    h->LadderBtn();
    // The rescue raises the ladder and resets the counter; the next press lowers it again.
    h->isladderon = false;
    // The third press left the counter even, meaning lowered. Set back to 1 it is odd again, so
    // the next press makes it 2 and lowers the ladder; with the flag alone cleared, that press
    // would have raised it.
    h->ladderCount = 1;
    h->LadderBtn();
    EXPECT_TRUE(h->isladderon);
    EXPECT_EQ(h->ladderCount, 2);

    h->MagneticContainerBtn();
    EXPECT_TRUE(h->isMagnetOn);
    h->isMagnetOn = false;  // the cargo logic clears the flag, not the counter
    h->MagneticContainerBtn();
    EXPECT_FALSE(h->isMagnetOn) << "the second press follows the counter";
    h->MagneticContainerBtn();
    EXPECT_TRUE(h->isMagnetOn);

    h->WaterTankBtn();
    EXPECT_TRUE(h->isWaterTankOpen);
    EXPECT_TRUE(h->Left->GetBool("open") && h->right->GetBool("open"));
    EXPECT_FALSE(h->water->ActiveSelf()) << "an empty tank opens without water";
    h->WaterTankBtn();
    EXPECT_FALSE(h->isWaterTankOpen);
    EXPECT_FALSE(h->Left->GetBool("open") || h->right->GetBool("open"));
}

TEST_F(Equipment, WaterStreamCarriesItsTriggerTwoSecondsOfGameTimeAfterOpening) {
    Load();
    Frame();
    HelicopterController* h = Heli();
    sky::Object* stream = Find("Helicopter/Water/Stream");
    // The fill must be set before the button is pressed, because an empty tank opens without
    // showing water.
    GamePlayUiManager::instance->waterfillCount = 10;
    h->WaterTankBtn();
    EXPECT_TRUE(h->water->ActiveSelf()) << "the water shows at once";
    stream = &h->water->GetTransform().Child(0)->GetObject();
    Seconds(1.5f);
    // Seconds counts frames, which still run while time is stopped. Game time since opening is 1.5
    // s here and 2.1 s after the last wait; if the 3 paused seconds counted, the trigger would
    // already exist at the first check. The scale has to return to 1 or the delay would never
    // finish.
    sky::SetTimeScale(0);
    Seconds(3);
    sky::SetTimeScale(1);
    EXPECT_EQ(stream->GetComponent<sky::BoxCollider>(), nullptr) << "paused time does not count";
    Seconds(0.6f);
    auto* trigger = stream->GetComponent<sky::BoxCollider>();
    ASSERT_NE(trigger, nullptr);
    EXPECT_TRUE(trigger->isTrigger);

    h->WaterTankBtn();
    Frame();
    EXPECT_FALSE(h->water->ActiveSelf());
    EXPECT_EQ(stream->GetComponent<sky::BoxCollider>(), nullptr) << "closing removes the trigger";
}

TEST_F(Equipment, OnlyOneMissileFliesAtATime) {
    Load();
    Frame();
    HelicopterController* h = Heli();
    sky::LogCapture log;
    h->MissileFiring();
    Frame();
    sky::Object* first = engine->FindWithTag("Missile");
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(log.Has("firing a missile"));
    // The lookup is guarded so that an absent launch point fails the assertion below and does not
    // crash the test run.
    sky::Transform* launch = Find("Helicopter/Bell 407/Body/LaunchPoint")
                                 ? &Find("Helicopter/Bell 407/Body/LaunchPoint")->GetTransform()
                                 : nullptr;
    ASSERT_NE(launch, nullptr);
    EXPECT_LT(glm::length(first->GetTransform().Position() - launch->Position()), 1e-4);

    // Clearing drops the first shot's message, so the later check can see a message from the
    // second call alone.
    log.Clear();
    h->MissileFiring();
    Frame();
    EXPECT_EQ(engine->FindAllWithTag("Missile").size(), 1u);
    EXPECT_FALSE(log.Has("firing a missile"));

    sky::Destroy(first);
    Frame();
    h->MissileFiring();
    // Counted straight after the call with no frame between, so the new missile must exist as soon
    // as MissileFiring returns.
    EXPECT_EQ(engine->FindAllWithTag("Missile").size(), 1u) << "a new one once the first is gone";
}

}  // namespace
