// The helicopter's smaller parts: rotors, the joystick and its desktop stand-ins, the fuel
// gauge, the cameras and the minimap.

#include <cmath>
#include <limits>

#include "heli_fixture.h"
#include "helicopter/CameraAngles.h"
#include "helicopter/FirstPersonCam.h"
#include "helicopter/FollowTargetCamera.h"
#include "helicopter/FuelManager.h"
#include "helicopter/MapAnimation.h"
#include "helicopter/MinimapCamera.h"
#include "ui/Image.h"
#include "ui/RectTransform.h"

using namespace skylift;
using namespace skylift::test;

namespace {

// Loads a scene through the fixture, changes the input or fields of one part, runs a known number
// of frames and compares the outcome with values worked out by hand. Queued keys, touches and
// pointer motion need a frame to take effect, while direct calls such as MapOpened or
// DecreaseFuelValue are checked at once. Expected rates rest on the 0.02 s frame, so another step
// length would change many of the numbers. Joystick and Fuel add a loaded scene and helpers of
// their own; the other tests share this plain fixture and load what they need.
class Parts : public HeliFixture {};

// ---- Rotors

TEST_F(Parts, RotorSpeedIsClampedAndTheRotorTurnsByItsAccumulatedAngle) {
    Load();
    Frame();
    HeliRotorController* rotor = Heli()->MainRotorController.Get();
    // NaN needs its own case: it fails ordinary comparisons, so a simple min/max clamp could let
    // it through and spoil the rotor's angle for good.
    const struct {
        float set, stored;
    } speeds[] = {{-5, 0}, {4000, 3000}, {1500, 1500}, {std::numeric_limits<float>::quiet_NaN(), 0}};
    // No frame runs in this loop, so the speeds tried here never turn the rotor.
    for (const auto& s : speeds) {
        rotor->RotarSpeed(s.set);
        EXPECT_EQ(rotor->RotarSpeed(), s.stored) << s.set;
    }

    rotor->RotarSpeed(0);
    const sky::Quat rest = rotor->GetTransform().LocalRotation();
    Frame(3);
    // The absolute value is needed because a quaternion and its negative are the same rotation.
    EXPECT_GT(std::abs(glm::dot(rotor->GetTransform().LocalRotation(), rest)), 1 - 1e-6)
        << "at rest it stays";

    // 1000 degrees per second at 0.02 s frames: the angle steps 20, 40, 60; the rotor turns by
    // each of them in turn, 120 degrees in all.
    rotor->RotarSpeed(1000);
    Frame(3);
    EXPECT_NEAR(rotor->RotateDegree(), 60, 1e-3);
    // Undoing the rest rotation first leaves just the turn made since then. The total of 120 stays
    // under 180, so the yaw reads back without wrapping.
    const float yaw = sky::QuatToEuler(glm::inverse(rest) * rotor->GetTransform().LocalRotation()).y;
    EXPECT_NEAR(yaw, 120, 1e-2);
}

// ---- Joystick

class Joystick : public HeliFixture {
protected:
    void SetUp() override {
        HeliFixture::SetUp();
        Load();
        Frame();
    }
    sky::Vec2 Centre() const {
        sky::UiRect r = Find("Joystick")->GetComponent<sky::RectTransform>()->PixelRect();
        return (r.min + r.max) * 0.5f;
    }
    // Sends one touch event, given in window pixels, through the UI's scaling into input
    // coordinates. The frame it runs lets the stick handle the event before the caller checks
    // anything.
    void Touch(sky::PointerPhase phase, sky::Vec2 windowPixel) {
        engine->GetInput().QueuePointer({1, phase, ui->Scaling().InputFromWindow(windowPixel)});
        Frame();
    }
    sky::Vec2 KnobAt() const {
        return Find("Hud/Play/Joystick/Knob")->GetComponent<sky::RectTransform>()->anchoredPosition;
    }
};

// The stick's radius is 70 pixels. A drag inside it is divided by the radius, so 35 pixels up
// gives 35 / 70 = 0.5; a longer one keeps its direction at length 1, so (500, -500) gives 0.707 on
// both axes. Window y runs down and Vertical runs up, hence the opposite signs.
TEST_F(Joystick, DragsNormaliseOntoTheUnitCircle) {
    MobileInputController* stick = Stick();
    const struct {
        const char* what;
        sky::Vec2 at;  // from the centre, window pixels (y down)
        float h, v;
    } cases[] = {
        {"centre", {0, 0}, 0, 0},
        {"right edge", {100, 0}, 1, 0},
        {"half way up", {0, -35}, 0, 0.5f},
        {"far diagonal", {500, -500}, 0.70710678f, 0.70710678f},
    };
    for (const auto& c : cases) {
        Touch(sky::PointerPhase::Down, Centre());
        Touch(sky::PointerPhase::Move, Centre() + c.at);
        EXPECT_NEAR(stick->Horizontal, c.h, 1e-4) << c.what;
        EXPECT_NEAR(stick->Vertical, c.v, 1e-4) << c.what;
        // The knob shows the limited value, not the finger: with the finger 100 pixels to the
        // right it stops at 70.
        EXPECT_NEAR(glm::length(KnobAt() - sky::Vec2(c.h, c.v) * 70.0f), 0, 1e-3) << c.what;
        Touch(sky::PointerPhase::Up, Centre() + c.at);
        EXPECT_EQ(stick->Coordinate(), sky::Vec2(0)) << c.what << ": release";
        EXPECT_EQ(KnobAt(), sky::Vec2(0));
    }
}

TEST_F(Joystick, OffsetZeroKeepsTheKnobStillWhileTheAxesFollow) {
    MobileInputController* stick = Stick();
    stick->offset = 0;
    Touch(sky::PointerPhase::Down, Centre());
    // This drag is about 54 pixels long, inside the radius of 70, so both axes are plain quotients
    // with no shortening.
    Touch(sky::PointerPhase::Move, Centre() + sky::Vec2(-50, 20));
    Frame();
    EXPECT_NEAR(stick->Horizontal, -50.0f / 70.0f, 1e-4);
    EXPECT_NEAR(stick->Vertical, -20.0f / 70.0f, 1e-4);
    EXPECT_EQ(KnobAt(), sky::Vec2(0));
}

TEST_F(Joystick, ArrowKeysAndAControllerStickMoveItWhileNoFingerDoes) {
    MobileInputController* stick = Stick();
    // Two keys together would give (1, 1), which is longer than a full push of the stick, so the
    // result is brought back to length 1.
    engine->GetInput().QueueKey(sky::Key::Up, true);
    engine->GetInput().QueueKey(sky::Key::Right, true);
    Frame();
    EXPECT_NEAR(stick->Horizontal, 0.70710678f, 1e-4);
    EXPECT_NEAR(stick->Vertical, 0.70710678f, 1e-4);
    EXPECT_GT(KnobAt().x, 0) << "the knob shows the keys";

    // A finger takes over from the keys.
    Touch(sky::PointerPhase::Down, Centre() + sky::Vec2(-70, 0));
    Frame();
    EXPECT_NEAR(stick->Horizontal, -1, 1e-4);
    // The keys are still down when the finger lifts. They have to be released too before the stick
    // can be expected to centre.
    Touch(sky::PointerPhase::Up, Centre());
    engine->GetInput().QueueKey(sky::Key::Up, false);
    engine->GetInput().QueueKey(sky::Key::Right, false);
    Frame(2);
    EXPECT_EQ(stick->Coordinate(), sky::Vec2(0));

    auto& pads = sky::Gamepads::Get();
    pads.Connect(7, "pad");
    // The controller's Y axis is negative when pushed away, so -1 has to arrive as Vertical +1.
    pads.SetAxis(7, sky::GamepadAxis::LeftY, -1);  // pushed away: forward
    Frame();
    EXPECT_NEAR(stick->Vertical, 1, 1e-4);
    // A deflection of 0.05 falls in the dead zone and must give exactly zero, or the helicopter
    // would creep with nobody touching the stick.
    pads.SetAxis(7, sky::GamepadAxis::LeftY, 0.05f);  // resting drift
    Frame();
    EXPECT_EQ(stick->Coordinate(), sky::Vec2(0));
    EXPECT_EQ(KnobAt(), sky::Vec2(0));
}

TEST_F(Joystick, KeysAndControllerButtonsActAsTheHoldButtons) {
    HelicopterController* h = Heli();
    auto& pads = sky::Gamepads::Get();
    pads.Connect(3, "pad");
    pads.SetAxis(3, sky::GamepadAxis::RightTrigger, 1);
    Frame();
    EXPECT_EQ(h->_engineCurrentSpeed, 1) << "the right trigger climbs";
    pads.SetAxis(3, sky::GamepadAxis::RightTrigger, 0);
    // A high rotor speed and IdleStart put the helicopter in its running state at once, so the
    // strafe checks need not wait for the spin-up.
    h->fansRotationSpeed = 80;
    h->IdleStart();
    Frame();
    pads.SetButton(3, sky::GamepadButton::LeftShoulder, true);
    Frame();
    EXPECT_EQ(h->tiltVar, -kStep) << "the left shoulder strafes left";
    pads.SetButton(3, sky::GamepadButton::LeftShoulder, false);
    engine->GetInput().QueueKey(sky::Key::D, true);
    Frame();
    // The tilt was -0.02 a frame ago. Simply adding a step would give 0, so the expected +0.02
    // means that a change of direction starts afresh from zero.
    EXPECT_EQ(h->tiltVar, kStep) << "D strafes right";
}

// ---- Fuel

class Fuel : public HeliFixture {
protected:
    // Runs no frame after loading, because the first frame starts the drain and the tests differ
    // in when they want that.
    void SetUp() override {
        HeliFixture::SetUp();
        Load("heli_fuel");
        fuel = Find("Fuel")->GetComponent<FuelManager>();
    }
    float Fill(int i) const { return fuel->fuelPoints[size_t(i)]->fillAmount; }
    // Ticks by hand until the index moves; returns how many it took.
    int TicksToNextSegment() {
        const int from = fuel->currentIndex;
        int ticks = 0;
        // The tick limit ends the loop if the index never moves, so a broken gauge fails the check
        // instead of hanging the run.
        while (fuel->currentIndex == from && ticks < 100000) {
            fuel->DecreaseFuelValue();
            ++ticks;
        }
        return ticks;
    }
    FuelManager* fuel = nullptr;
};

TEST_F(Fuel, SegmentsLastEightHundredTicksAndTheWarningComesInTheLastOne) {
    Frame();
    // A fresh start; the ticks below run by hand, none in a frame until the gauge is empty.
    fuel->StartDecreasingFuel();
    // Segments empty from the highest index down: 2, 1, 0, and then -1 for an empty gauge.
    EXPECT_EQ(fuel->currentIndex, 2);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Fill(i), 1);
    sky::Object* warning = fuel->refilWarningObject.Get();

    // A tick takes 0.005, so 800 ticks use up 4 units. The tolerance of one tick allows for
    // rounding in the repeated subtraction.
    EXPECT_NEAR(TicksToNextSegment(), 800, 1);
    EXPECT_EQ(Fill(2), 0);
    EXPECT_NEAR(TicksToNextSegment(), 800, 1);
    EXPECT_EQ(fuel->currentIndex, 0);
    EXPECT_FALSE(warning->ActiveSelf()) << "segment 0 is still full on the tick that reaches it";

    int ticks = 0;
    while (!warning->ActiveSelf() && ticks < 1000) {
        fuel->DecreaseFuelValue();
        ++ticks;
    }
    // By then 250 x 0.005 = 1.25 of the segment's 4 units are gone, which leaves about 0.69 of it.
    EXPECT_NEAR(ticks, 250, 2);
    EXPECT_LT(Fill(0), 0.75f);

    TicksToNextSegment();
    EXPECT_EQ(fuel->currentIndex, -1);
    EXPECT_FALSE(warning->ActiveSelf());
    EXPECT_TRUE(fuel->RefillObject->ActiveSelf());
    EXPECT_FALSE(fuel->RefuelButtons[0]->ActiveSelf());
    // The two waits, 5.9 s and then 0.2 s more, bracket a delay of about 6 s before the refuel
    // buttons appear.
    Seconds(5.9f);
    EXPECT_FALSE(fuel->RefuelButtons[0]->ActiveSelf());
    Seconds(0.2f);
    EXPECT_TRUE(fuel->RefuelButtons[0]->ActiveSelf() && fuel->RefuelButtons[1]->ActiveSelf());
    // Frames have run for 6.1 s since the gauge emptied. A drain still ticking would work on index
    // -1, which is no segment.
    EXPECT_EQ(fuel->currentIndex, -1) << "the drain stopped when empty";
}

TEST_F(Fuel, RefuelMidDrainDoublesTheRateAndPauseFreezesIt) {
    // Measures what is missing from the current segment only, so it holds as long as the test
    // stays within one segment.
    auto drained = [&] { return fuel->refillTimeDuration - fuel->currentFillAmount; };
    Seconds(1);  // the first frame starts the drain: about 100 ticks a second
    EXPECT_NEAR(drained(), 100 * 0.005f, 2 * 0.005f);

    fuel->StartDecreasingFuel();
    Seconds(1);
    // The restart also refills the segment: 200 ticks from full drain 1.0, whereas carrying on
    // from the first second would show 1.5.
    EXPECT_NEAR(drained(), 200 * 0.005f, 3 * 0.005f) << "two drains tick together";

    sky::SetTimeScale(0);
    const float frozen = fuel->currentFillAmount;
    Seconds(2);
    EXPECT_EQ(fuel->currentFillAmount, frozen);
    // Time has to run again before GameOver, or the pause alone would explain the frozen gauge. No
    // frame runs in between, so the amount is still the frozen one.
    sky::SetTimeScale(1);

    fuel->GameOver();
    Seconds(1);
    EXPECT_EQ(fuel->currentFillAmount, frozen) << "a finished level stops every drain";
}

// ---- Cameras and minimap

TEST_F(Parts, FollowRigSmoothsPositionAndHeadingAndStaysLevel) {
    Load("heli_cameras");
    sky::Object* target = Find("Target");
    sky::Transform& rig = Find("Rig")->GetTransform();
    // The pitch of 30 and roll of 10 are there to be ignored; only the heading of 90 may reach the
    // rig.
    target->GetTransform().SetPositionAndRotation(sky::Vec3(10, 0, 0),
                                                  sky::EulerToQuat(sky::Vec3(30, 90, 10)));
    Frame();
    // Factor 5 x 0.02 = 0.1 of the way per step.
    EXPECT_NEAR(rig.Position().x, 1, 1e-4);
    sky::Vec3 e = rig.EulerAngles();
    EXPECT_NEAR(e.y, 9, 0.05);
    // An angle just below zero can read back as nearly 360, so it is wrapped before being compared
    // with 0.
    EXPECT_NEAR(sky::WrapAngle180(e.x), 0, 1e-3);
    EXPECT_NEAR(sky::WrapAngle180(e.z), 0, 1e-3);

    auto* follow = rig.GetObject().GetComponent<FollowTargetCamera>();
    follow->PositionFolowForce = 50;  // factor 1: onto the target in one step
    follow->RotationFolowForce = 50;
    // Looking straight up leaves no horizontal part of the forward direction to take a heading
    // from.
    target->GetTransform().SetEulerAngles(sky::Vec3(-90, 0, 0));  // facing straight up
    // Starting from 120 shows that the rig really turns to 0 and does not just keep the heading it
    // had.
    rig.SetEulerAngles(sky::Vec3(0, 120, 0));
    Frame();
    EXPECT_LT(glm::length(rig.Position() - target->GetTransform().Position()), 1e-4);
    EXPECT_NEAR(sky::WrapAngle180(rig.EulerAngles().y), 0, 0.05)
        << "world forward when the heading is undefined";
}

TEST_F(Parts, LevelRigMovesTheSmoothCameraOnceEnabled) {
    Load("heli_cameras");
    sky::Object* smooth = Find("Rig/Smooth");
    Frame();
    EXPECT_EQ(smooth->GetTransform().LocalPosition(), sky::Vec3(0, 3, -8)) << "disabled: untouched";
    smooth->GetComponent<CameraAngles>()->SetEnabled(true);
    Frame();
    // The camera takes its new place in a single frame, with no smoothing, so the comparison can
    // be exact.
    EXPECT_EQ(smooth->GetTransform().LocalPosition(), sky::Vec3(0, 1, -15));
}

TEST_F(Parts, LookAroundPitchStaysBetweenZeroAndNinety) {
    Load("heli_cameras");
    Frame();
    auto* look = Find("Rig")->GetComponent<FirstPersonCam>();
    // Opens the drag that the queued motions below belong to; OnClickUpEvent closes it.
    look->OnClickDownEvent();
    const struct {
        sky::Vec2 motion;
        float pitch;
    } drags[] = {{{0, 5000}, 90}, {{0, -5000}, 0}};  // pointer pixels, y down
    // The pitch carries over between the drags: the second starts at the upper limit of 90 and
    // must travel all the way down to 0.
    for (const auto& d : drags) {
        engine->GetInput().QueuePointerMotion(d.motion);
        Frame();
        EXPECT_EQ(look->pitch, d.pitch);
    }
    engine->GetInput().QueuePointerMotion(sky::Vec2(100, 0));
    Frame();
    // The earlier drags had no sideways motion, so the yaw starts from 0 here. The 2 is the look
    // speed applied to the scaled pointer motion.
    EXPECT_NEAR(look->yaw, 2 * 100 * sky::Input::kPointerAxisScale, 1e-3);
    look->OnClickUpEvent();
    EXPECT_EQ(look->yaw, 0);
    EXPECT_EQ(look->pitch, 0);
    EXPECT_FALSE(look->isDragging);
}

TEST_F(Parts, FullScreenMapSwapsWithTheMinimap) {
    Load("heli_cameras");
    Frame();
    auto* map = Find("Map")->GetComponent<MapAnimation>();
    map->MapOpened();
    EXPECT_FALSE(map->miniMap->ActiveSelf());
    map->MapClosed();
    EXPECT_TRUE(map->miniMap->ActiveSelf());
    // Closing switches off the map's own object as well. It is only inactive, not destroyed, so
    // the pointer can still be used.
    EXPECT_FALSE(map->GetObject().ActiveSelf());
    EXPECT_FALSE(map->mapCamera->ActiveSelf());
}

TEST_F(Parts, MinimapFollowsInThePlaneAndKeepsItsHeight) {
    Load("heli_cameras");
    Frame();
    sky::Transform& map = Find("Minimap")->GetTransform();
    Find("Target")->GetTransform().SetPosition(sky::Vec3(40, 25, -7));
    Frame();
    // The camera keeps an offset of 1 in x and 2 in z from the target, giving 41 and -5. Its
    // height stays 80 although the target rose to 25.
    EXPECT_EQ(map.Position(), sky::Vec3(40 + 1, 80, -7 + 2));
}

}  // namespace
