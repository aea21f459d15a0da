// The shipped helicopter's tuning, flown on the real template at 30, 60 and 144 frames per
// second: it keeps up with a car at 30 m/s, stops within a few lengths, turns a street corner
// on the keyboard, climbs and descends briskly and touches down gently, strafes at a pace that
// a keyboard pilot can place on a 10 m pad, stops a turn soon after the stick is let go, and
// flies the same path at every frame rate.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/Log.h"
#include "data/SceneFile.h"
#include "helicopter/HelicopterController.h"
#include "helicopter/MobileInputController.h"
#include "loop/Engine.h"
#include "physics/PhysicsWorld.h"
#include "physics/Rigidbody.h"
#include "store/SettingsStore.h"

using namespace skylift;

namespace {

// The real helicopter template over wide flat ground with a 10 m pad 60 m ahead, and a stick.
struct FlightScene {
    FlightScene() {
        sky::SetLogToStderr(false);
        sky::SettingsStore::Get().DeleteKey("SelectedHelicopter");
        engine = std::make_unique<sky::Engine>(sky::Engine::Config{SKY_ASSET_DIR, 0.02f, 1.0f / 3.0f});
        sky::AddPhysics(*engine);
        const nlohmann::json doc = {
            {"objects",
             {{{"name", "Ground"},
               {"position", {0, -0.5, 0}},
               {"components", {{{"type", "BoxCollider"}, {"size", {2000, 1, 2000}}}}}},
              {{"name", "Helipad"},
               {"position", {0, 0.1, 60}},
               {"components", {{{"type", "BoxCollider"}, {"size", {10, 0.2, 10}}}}}},
              {{"name", "Stick"}, {"components", {{{"type", "MobileInputController"}}}}},
              {{"template", "Helicopter"}}}}};
        for (auto& root : sky::BuildScene(doc, "tuning", *engine)) engine->Attach(std::move(root));
        heli = engine->Find("Helicopter")->GetComponent<HelicopterController>();
        stick = engine->Find("Stick")->GetComponent<MobileInputController>();
        body = heli->GetObject().GetComponent<sky::Rigidbody>();
    }

    std::unique_ptr<sky::Engine> engine;
    HelicopterController* heli = nullptr;
    MobileInputController* stick = nullptr;
    sky::Rigidbody* body = nullptr;
};

class Tuning : public ::testing::TestWithParam<int> {
protected:
    int Fps() const { return GetParam(); }
    void Frame() { engine->RunFrame(1.0 / Fps()); }
    void Fly(float seconds) {
        for (int i = 0; i < int(seconds * float(Fps()) + 0.5f); ++i) Frame();
    }
    void Airborne(float height) {
        Fly(0.5f);
        heli->IdleStart();
        heli->GetTransform().SetPosition(sky::Vec3(0, height, 0));
    }
    float Speed() const { return glm::length(body->velocity()); }
    float Height() const { return heli->GetTransform().Position().y; }
    float Heading() const { return heli->GetTransform().EulerAngles().y; }

    FlightScene scene;
    std::unique_ptr<sky::Engine>& engine = scene.engine;
    HelicopterController*& heli = scene.heli;
    MobileInputController*& stick = scene.stick;
    sky::Rigidbody*& body = scene.body;
};

INSTANTIATE_TEST_SUITE_P(FrameRates, Tuning, ::testing::Values(30, 60, 144),
                         [](const auto& info) { return std::to_string(info.param) + "fps"; });

TEST_P(Tuning, KeepsUpWithACarAndStopsWithinAFewSeconds) {
    Airborne(40);
    stick->PointPosition = sky::Vec2(0, 1);
    Fly(3);
    EXPECT_GT(Speed(), 30) << "3 s of full stick";
    Fly(5);
    EXPECT_LT(Speed(), 45) << "but not a rocket";
    const sky::Vec3 released = heli->GetTransform().Position();
    stick->PointPosition = sky::Vec2(0);
    Fly(2);
    EXPECT_LT(Speed(), 1) << "at rest 2 s after letting go";
    EXPECT_LT(glm::length(heli->GetTransform().Position() - released), 12) << "within a few lengths";
}

// A chase on the keyboard: a short lift of the forward key (to fall back behind the car) keeps
// most of the pace; the brake waits for the key to rest a moment.
TEST_P(Tuning, AShortLiftOfTheForwardKeyKeepsThePace) {
    Airborne(40);
    auto& input = engine->GetInput();
    input.QueueKey(sky::Key::Up, true);
    Fly(4);
    const float cruise = Speed();
    input.QueueKey(sky::Key::Up, false);
    Fly(0.15f);
    input.QueueKey(sky::Key::Up, true);
    Frame();
    EXPECT_GT(Speed(), cruise * 0.6f) << "from " << cruise << " m/s";
    EXPECT_LT(Speed(), cruise * 0.85f) << "but it does fall back";
}

// Level 1's streets turn at right angles every 90 m. From full speed, letting go of forward
// and holding a turn key: the helicopter is round the corner within a street's width.
TEST_P(Tuning, AKeyboardPilotTurnsAStreetCornerWithinAStreetsWidth) {
    Airborne(40);
    auto& input = engine->GetInput();
    input.QueueKey(sky::Key::Up, true);
    Fly(6);
    input.QueueKey(sky::Key::Up, false);
    input.QueueKey(sky::Key::Right, true);
    const sky::Vec3 corner = heli->GetTransform().Position();
    const float start = Heading();
    int frames = 0;
    for (; frames < 5 * Fps() && sky::WrapAngle180(Heading() - start) < 85; ++frames) Frame();
    input.QueueKey(sky::Key::Right, false);
    Fly(1);
    EXPECT_LT(float(frames) / float(Fps()), 1.8f) << "seconds to turn a right angle";
    EXPECT_NEAR(sky::WrapAngle180(Heading() - start), 90, 10);
    EXPECT_LT(heli->GetTransform().Position().z - corner.z, 12) << "metres run on past the corner";
}

// Descent is about as brisk as climbing, and ends gently on the gear when held to the ground.
TEST_P(Tuning, DescendsBrisklyAndTouchesDownGently) {
    Airborne(15);
    heli->OnClickDownMoveUp();
    Fly(0.5f);
    float from = Height();
    Fly(1);
    const float climb = Height() - from;
    heli->OnClickUpMoveUp();
    Fly(1);
    heli->GetTransform().SetPosition(sky::Vec3(0, 50, 0));
    heli->OnClickDownMoveDown();
    Fly(0.5f);
    from = Height();
    Fly(1);
    const float descent = from - Height();
    EXPECT_GT(descent, 10) << "m/s";
    EXPECT_GT(descent, climb * 0.5f) << "climbing at " << climb << " m/s";

    // Held all the way down onto the open ground.
    float touchdown = 0;
    for (int i = 0; i < 10 * Fps() && !heli->IsOnGround; ++i) {
        touchdown = -body->velocity().y;
        Frame();
    }
    heli->OnClickUpMoveDown();
    ASSERT_TRUE(heli->IsOnGround);
    EXPECT_LT(touchdown, 4) << "m/s at touchdown";
}

TEST_P(Tuning, ClimbsBrisklyAndLevelsOffBelowEffectiveHeight) {
    Fly(0.5f);
    heli->OnClickDownMoveUp();
    Fly(2);
    EXPECT_GT(Height(), 20) << "2 s of climb from the ground";
    Fly(10);
    EXPECT_LT(Height(), heli->EffectiveHeight);
    heli->OnClickUpMoveUp();
    const float top = Height();
    Fly(3);
    EXPECT_NEAR(Height(), top, 3) << "holds its altitude without input";
}

TEST_P(Tuning, StrafesAndDescendsAtAPaceForPrecisionLanding) {
    Airborne(30);
    heli->OnClickDownMoveRight();
    Fly(1);
    heli->OnClickUpMoveRight();
    const float x = heli->GetTransform().Position().x;
    EXPECT_GT(x, 2);
    EXPECT_LT(x, 10) << "a one-second tap moves a few metres";
    Fly(3);
    EXPECT_LT(heli->GetTransform().Position().x - x, 8) << "and the drift dies out";

    heli->OnClickDownMoveDown();
    Fly(1);
    heli->OnClickUpMoveDown();
    const float dropped = 30 - Height();
    EXPECT_GT(dropped, 3);
    EXPECT_LT(dropped, 15);
}

TEST_P(Tuning, AKeyboardPilotLandsOnAHelipadSixtyMetresAway) {
    auto& input = engine->GetInput();
    auto hold = [&](sky::Key key, float seconds) {
        input.QueueKey(key, true);
        Fly(seconds);
        input.QueueKey(key, false);
        Frame();
    };
    Fly(0.5f);
    hold(sky::Key::W, 0.8f);  // lift off
    Fly(1);
    // Forward on the arrow key until the pad is near, then let it coast to a stop.
    input.QueueKey(sky::Key::Up, true);
    for (int i = 0; i < 10 * Fps() && heli->GetTransform().Position().z < 49; ++i) Frame();
    input.QueueKey(sky::Key::Up, false);
    for (int i = 0; i < 10 * Fps() && Speed() > 0.3f; ++i) Frame();
    // Short taps of S until the gear touches.
    for (int i = 0; i < 40 && !heli->IsOnGround; ++i) hold(sky::Key::S, 0.2f);

    EXPECT_TRUE(heli->IsOnGround);
    const sky::Vec3 p = heli->GetTransform().Position();
    EXPECT_LT(std::abs(p.x), 5);
    EXPECT_LT(std::abs(p.z - 60), 5) << "on the 10 m pad";
    EXPECT_NEAR(p.y, 0.2f, 0.3f) << "resting on its top";
}

TEST_P(Tuning, ATurnStopsSoonAfterTheStickAndTheNoseLevelsAsItSlows) {
    Airborne(40);
    stick->PointPosition = sky::Vec2(1, 0);
    Fly(3);
    stick->PointPosition = sky::Vec2(0);
    const float released = Heading();
    Fly(3);
    EXPECT_LT(std::abs(sky::WrapAngle180(Heading() - released)), 10)
        << "the turn runs on by less than 10 degrees";

    stick->PointPosition = sky::Vec2(0, 1);
    Fly(5);
    const float cruise = Speed();
    const float fullPitch = heli->hTilt.y;
    ASSERT_GT(fullPitch, 10) << "nose down at full stick";
    stick->PointPosition = sky::Vec2(0);
    // Once half the speed is gone, the nose has given back at least half of its pitch.
    while (Speed() > cruise / 2) Frame();
    EXPECT_LT(heli->hTilt.y, fullPitch / 2);
    while (Speed() > cruise / 10) Frame();
    EXPECT_LT(heli->hTilt.y, fullPitch / 5) << "nearly level once it has slowed down";
}

TEST_P(Tuning, TouchingDownWithTheStickHeldComesToRest) {
    Airborne(6);
    // Backwards and turning, away from the pad, then down with the stick still held.
    stick->PointPosition = sky::Vec2(0.5f, -1);
    Fly(2);
    ASSERT_GT(Speed(), 10);
    heli->OnClickDownMoveDown();
    for (int i = 0; i < 5 * Fps() && !heli->IsOnGround; ++i) Frame();
    heli->OnClickUpMoveDown();
    ASSERT_TRUE(heli->IsOnGround);
    EXPECT_EQ(heli->hMove, sky::Vec2(0)) << "forward and turn input fall to 0 at touchdown";
    EXPECT_EQ(heli->hTilt, sky::Vec2(0)) << "and so do the tilts";

    Fly(3);
    const float heading = Heading();
    const sky::Vec3 at = heli->GetTransform().Position();
    Fly(1);
    EXPECT_TRUE(heli->IsOnGround);
    EXPECT_LT(Speed(), 0.1f) << "no skid along the ground";
    EXPECT_LT(glm::length(heli->GetTransform().Position() - at), 0.1f);
    EXPECT_NEAR(sky::WrapAngle180(Heading() - heading), 0, 0.1f) << "no turn on the ground";
    EXPECT_NEAR(heli->hTilt.y, 0, 1e-4f) << "the hull stays level";
}

// One course (lift off, climb, fly forward, turn, strafe, descend, coast) flown at 30 and
// 144 fps ends each phase where it does at 60 fps.
TEST(TuningAcrossFrameRates, TheSameInputsFlyTheSamePath) {
    // Each phase: seconds, then what is held.
    struct Phase {
        float seconds;
        bool climb, descend, right;
        sky::Vec2 stick;
    };
    const Phase course[] = {
        {0.5f, false, false, false, {0, 0}}, {1.5f, true, false, false, {0, 0}},
        {2.0f, false, false, false, {0, 1}}, {1.5f, false, false, false, {0.7f, 0.7f}},
        {1.0f, false, false, true, {0, 0}},  {1.0f, false, true, false, {0, -0.5f}},
        {2.0f, false, false, false, {0, 0}},
    };
    auto fly = [&](int fps) {
        FlightScene scene;
        HelicopterController* heli = scene.heli;
        MobileInputController* stick = scene.stick;
        std::vector<sky::Vec3> path;
        for (const Phase& p : course) {
            heli->isMovingUp = p.climb;
            heli->isMovingDown = p.descend;
            heli->isMovingRight = p.right;
            stick->PointPosition = p.stick;
            const int frames = int(p.seconds * float(fps) + 0.5f);
            for (int i = 0; i < frames; ++i) scene.engine->RunFrame(1.0 / fps);
            path.push_back(heli->GetTransform().Position());
        }
        return path;
    };
    const std::vector<sky::Vec3> reference = fly(60);
    ASSERT_GT(reference[1].y, 15) << "the course climbs";
    ASSERT_GT(glm::length(reference[3] - reference[1]), 30) << "and flies off";
    for (int fps : {30, 144}) {
        const std::vector<sky::Vec3> path = fly(fps);
        ASSERT_EQ(path.size(), reference.size());
        for (size_t i = 0; i < path.size(); ++i) {
            // Within 5% of the distance flown so far, and never more than 3 m.
            const float flown = glm::length(reference[i] - reference[0]) + 1;
            EXPECT_LT(glm::length(path[i] - reference[i]), std::min(3.0f, 0.05f * flown + 0.3f))
                << fps << " fps, after phase " << i;
        }
    }
}

// A keyboard pilot places the helicopter: what each key does stops when it is let go, and
// how far it runs on is short and the same at every frame rate.
class Placing : public Tuning {
protected:
    void Hold(sky::Key key, bool down) { engine->GetInput().QueueKey(key, down); }
    float Forward() const { return glm::dot(body->velocity(), heli->GetTransform().Forward()); }
    float Along() const { return glm::dot(heli->GetTransform().Position(), heli->GetTransform().Forward()); }
};

INSTANTIATE_TEST_SUITE_P(FrameRates, Placing, ::testing::Values(30, 60, 144),
                         [](const auto& info) { return std::to_string(info.param) + "fps"; });

// W or S held for a tap, a while or long enough for full climb: let go, the helicopter stops
// climbing or sinking within 1.5 m.
TEST_P(Placing, LettingGoOfClimbOrDescentStopsAtOnce) {
    for (float held : {0.3f, 1.0f, 3.0f}) {
        for (sky::Key key : {sky::Key::W, sky::Key::S}) {
            Airborne(key == sky::Key::W ? 15.0f : 70.0f);
            Fly(0.5f);
            Hold(key, true);
            Fly(held);
            Hold(key, false);
            Frame();
            const float at = Height();
            float far = 0;
            for (int i = 0; i < 3 * Fps(); ++i) {
                Frame();
                far = std::max(far, std::abs(Height() - at));
            }
            EXPECT_LT(far, 1.5f) << (key == sky::Key::W ? "W" : "S") << " held " << held << " s";
        }
    }
}

// From full speed: letting go stops within 15 m, the back key stops sooner and then flies
// backwards, and a short tap of the back key from a hover moves only a few metres.
TEST_P(Placing, ForwardStopsShortAndBackBrakesBeforeItReverses) {
    Airborne(40);
    auto fullSpeed = [&] {
        Hold(sky::Key::Up, true);
        Fly(6);
        Hold(sky::Key::Up, false);
        return Forward();
    };
    auto stop = [&](float& metres, float& seconds) {
        const float from = Along();
        int frames = 0;
        for (; frames < 10 * Fps() && Forward() > 0.5f; ++frames) Frame();
        metres = Along() - from;
        seconds = float(frames) / float(Fps());
    };
    ASSERT_GT(fullSpeed(), 30);
    float coast = 0, coastTime = 0;
    stop(coast, coastTime);
    EXPECT_LT(coast, 15) << "metres to a stop after letting go";
    EXPECT_LT(coastTime, 2) << "seconds";

    fullSpeed();
    Hold(sky::Key::Down, true);
    float braked = 0, brakedTime = 0;
    stop(braked, brakedTime);
    EXPECT_LT(braked, coast * 0.8f) << "the back key brakes harder than letting go";
    Fly(2);
    EXPECT_LT(Forward(), -5) << "and then flies backwards";
    Hold(sky::Key::Down, false);
    Fly(3);
    ASSERT_LT(Speed(), 0.3f);

    const float from = Along();
    Hold(sky::Key::Down, true);
    Fly(0.33f);
    Hold(sky::Key::Down, false);
    float back = 0;
    for (int i = 0; i < 3 * Fps(); ++i) {
        Frame();
        back = std::max(back, from - Along());
    }
    EXPECT_GT(back, 0.3f) << "a tap does move back";
    EXPECT_LT(back, 3.5f) << "but only a little";
}

// Tapping forward holds a middle pace: the more of the time the key is down, the faster, and
// a short lift (4 frames in 24) keeps nearly all of it.
TEST_P(Placing, TheShareOfTimeForwardIsHeldSetsThePace) {
    Airborne(40);
    const float top = heli->ForwardForce / body->drag;
    struct Case {
        float share, least, most;
    } cases[] = {{0.5f, 0.3f, 0.6f}, {0.83f, 0.8f, 1.0f}, {0.25f, 0.02f, 0.3f}};
    for (const Case& c : cases) {
        float sum = 0;
        int n = 0;
        for (int cycle = 0; cycle < 20; ++cycle) {
            Hold(sky::Key::Up, true);
            Fly(0.4f * c.share);
            if (cycle >= 10) sum += Forward(), ++n;
            Hold(sky::Key::Up, false);
            Fly(0.4f * (1 - c.share));
            if (cycle >= 10) sum += Forward(), ++n;
        }
        const float pace = sum / float(n) / top;
        EXPECT_GT(pace, c.least) << "held " << c.share << " of the time";
        EXPECT_LT(pace, c.most) << "held " << c.share << " of the time";
    }
}

}  // namespace
