/*
 * Plays Animator tracks on a small scene built from inline JSON and checks where the moved parts
 * stand after a counted number of frames. The fixture attaches the scene to a fresh engine; a test
 * then changes the bool "open", runs frames of 0.02 s and reads local transforms. Elapsed time is
 * frames times 0.02 s, so the expected values follow from the durations in the JSON.
 */
#include <gtest/gtest.h>

#include "anim/Animator.h"
#include "core/Log.h"
#include "data/SceneFile.h"
#include "loop/Engine.h"
#include "physics/BoxCollider.h"
#include "physics/PhysicsWorld.h"
#include "physics/Rigidbody.h"

using namespace sky;

namespace {

class AnimTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetLogToStderr(false);
        engine = std::make_unique<Engine>(Engine::Config{SKY_TEST_SCENES, 0.02f, 1.0f / 3.0f});
        // A tank with doors: "open" swings the door and lowers the ladder.
        auto roots = BuildScene(nlohmann::json::parse(R"({"objects": [
            {"name": "Tank", "components": [
                {"type": "Animator"},
                {"type": "AnimatorTrack", "parameter": "open", "value": true, "target": "#door",
                 "moveRotation": true, "rotation": [0, 90, 0], "duration": 1},
                {"type": "AnimatorTrack", "parameter": "open", "value": false, "target": "#door",
                 "moveRotation": true, "rotation": [0, 0, 0], "duration": 0.5},
                {"type": "AnimatorTrack", "parameter": "open", "value": true, "target": "#ladder",
                 "movePosition": true, "position": [0, -2, 0], "moveScale": true, "scale": [1, 2, 1],
                 "duration": 2}],
             "children": [
                {"name": "Door", "id": "door"},
                {"name": "Ladder", "id": "ladder", "position": [0, 0, 0]}]}]})"),
                                "fixture", *engine);
        // The lookups come after the root has been moved into the engine. The pointers are
        // borrowed and dangle once TearDown resets the engine.
        tank = engine->Attach(std::move(roots.front()));
        animator = tank->GetComponent<Animator>();
        door = engine->Find("Tank/Door");
        ladder = engine->Find("Tank/Ladder");
    }
    void TearDown() override { engine.reset(); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine->RunFrame(0.02);
    }
    // Wrapping keeps a yaw a hair below zero close to 0: 359.999 becomes -0.001, which still
    // passes a comparison with 0.
    float Yaw(Object* o) { return WrapAngle180(o->GetTransform().LocalEulerAngles().y); }

    std::unique_ptr<Engine> engine;
    Object* tank = nullptr;
    Animator* animator = nullptr;
    Object* door = nullptr;
    Object* ladder = nullptr;
};

TEST_F(AnimTest, ParameterDrivesTracksOverTheirDurations) {
    ASSERT_NE(animator, nullptr);
    EXPECT_FALSE(animator->GetBool("open"));
    animator->SetBool("open", true);
    EXPECT_TRUE(animator->GetBool("open"));
    // 25 frames are 0.5 s: half of the door's 1 s turn to 90, but a quarter of the ladder's 2 s
    // move to -2.
    Frames(25);
    EXPECT_NEAR(Yaw(door), 45.0f, 1.0f) << "half way after half the duration";
    EXPECT_NEAR(ladder->GetTransform().LocalPosition().y, -0.5f, 0.02f);
    Frames(26);
    EXPECT_NEAR(Yaw(door), 90.0f, 0.01f);
    Frames(50);
    EXPECT_NEAR(ladder->GetTransform().LocalPosition().y, -2.0f, 1e-4f);
    EXPECT_NEAR(ladder->GetTransform().LocalScale().y, 2.0f, 1e-4f);
    EXPECT_FALSE(animator->Playing());

    animator->SetBool("open", false);  // the door closes; the ladder has no track for false
    Frames(26);
    EXPECT_NEAR(Yaw(door), 0.0f, 0.01f);
    EXPECT_NEAR(ladder->GetTransform().LocalPosition().y, -2.0f, 1e-4f);
}

TEST_F(AnimTest, ChangesApplyOnlyWhileEnabled) {
    animator->SetEnabled(false);
    animator->SetBool("open", true);
    // 1.2 s is longer than the door's 1 s turn, so an animator still running while disabled would
    // show up here. The value set meanwhile is kept and starts the turn once enabled.
    Frames(60);
    EXPECT_NEAR(Yaw(door), 0.0f, 1e-3f);
    animator->SetEnabled(true);
    Frames(51);
    EXPECT_NEAR(Yaw(door), 90.0f, 0.01f);
}

TEST_F(AnimTest, ReversingMidWayStartsFromWhereItIs) {
    animator->SetBool("open", true);
    Frames(25);
    float mid = Yaw(door);
    animator->Toggle("open");
    EXPECT_FALSE(animator->GetBool("open"));
    Frames(1);
    // One frame tells a smooth reversal from a jump: starting again from 90 would break this
    // check, snapping to 0 the next one.
    EXPECT_LT(Yaw(door), mid);
    EXPECT_GT(Yaw(door), mid - 5);
    Frames(30);
    EXPECT_NEAR(Yaw(door), 0.0f, 0.01f);
    EXPECT_TRUE(animator->CallMethod("SetTrue", MethodArg("open")));
    EXPECT_TRUE(animator->GetBool("open"));
}

// A static collider on an animated part follows it at once, even in a big static world.
TEST_F(AnimTest, AnimatedStaticColliderFollowsAtOnce) {
    AddPhysics(*engine);
    for (int i = 0; i < 800; ++i) {
        Object* b = engine->CreateObject("Block");
        // The integer division gives 40 rows of 20 blocks. x runs from 100 to 157, far from the
        // ladder and the probe at x 0.
        b->GetTransform().SetPosition(Vec3(100 + 3.0f * float(i % 20), 0, 3.0f * float(i / 20)));
        b->AddComponent<BoxCollider>();
    }
    ladder->AddComponent<BoxCollider>();
    Object* probe = engine->CreateObject("Probe");
    probe->GetTransform().SetPosition(Vec3(0, -1.05f, 0));  // just below the ladder
    auto* box = probe->AddComponent<BoxCollider>();
    box->isTrigger = true;
    probe->AddComponent<Rigidbody>()->isKinematic = true;
    struct Seen : Component {
        int enters = 0;
        void OnTriggerEnter(const TriggerNotice&) override { ++enters; }
    };
    Seen* seen = probe->AddComponent<Seen>();
    Frames(60);  // everything static has come to rest
    EXPECT_EQ(seen->enters, 0);
    // The ladder goes down 1 unit per second: it reaches the probe in a few steps.
    animator->SetBool("open", true);
    // 0.1 s lowers the ladder by 0.1, twice the 0.05 by which the probe lies further than one unit
    // below it.
    Frames(5);
    EXPECT_EQ(seen->enters, 1);
}

}  // namespace
