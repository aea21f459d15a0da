// The shipped helicopter's tuning, flown on the real template at 60 frames per second: it
// keeps up with a car at 30 m/s, stops within a few seconds, climbs briskly and strafes at a
// pace that a keyboard pilot can place on a 10 m pad.

#include <gtest/gtest.h>

#include <cmath>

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

class Tuning : public ::testing::Test {
protected:
    void SetUp() override {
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
    void Fly(float seconds) {
        for (int i = 0; i < int(seconds * 60 + 0.5f); ++i) engine->RunFrame(1.0 / 60);
    }
    float Speed() const { return glm::length(body->velocity()); }
    float Height() const { return heli->GetTransform().Position().y; }

    std::unique_ptr<sky::Engine> engine;
    HelicopterController* heli = nullptr;
    MobileInputController* stick = nullptr;
    sky::Rigidbody* body = nullptr;
};

TEST_F(Tuning, KeepsUpWithACarAndStopsWithinAFewSeconds) {
    Fly(0.5f);
    heli->IdleStart();
    heli->GetTransform().SetPosition(sky::Vec3(0, 40, 0));
    stick->PointPosition = sky::Vec2(0, 1);
    Fly(3);
    EXPECT_GT(Speed(), 30) << "3 s of full stick";
    Fly(5);
    EXPECT_LT(Speed(), 45) << "but not a rocket";
    stick->PointPosition = sky::Vec2(0);
    Fly(4);
    EXPECT_LT(Speed(), 1) << "at rest 4 s after letting go";
}

TEST_F(Tuning, ClimbsBrisklyAndLevelsOffBelowEffectiveHeight) {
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

TEST_F(Tuning, StrafesAndDescendsAtAPaceForPrecisionLanding) {
    Fly(0.5f);
    heli->IdleStart();
    heli->GetTransform().SetPosition(sky::Vec3(0, 30, 0));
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

TEST_F(Tuning, AKeyboardPilotLandsOnAHelipadSixtyMetresAway) {
    auto& input = engine->GetInput();
    auto hold = [&](sky::Key key, float seconds) {
        input.QueueKey(key, true);
        Fly(seconds);
        input.QueueKey(key, false);
        Fly(1.0f / 60);
    };
    Fly(0.5f);
    hold(sky::Key::W, 0.8f);  // lift off
    Fly(1);
    // Forward on the arrow key until the pad is near, then let it coast to a stop.
    input.QueueKey(sky::Key::Up, true);
    for (int i = 0; i < 600 && heli->GetTransform().Position().z < 42; ++i) Fly(1.0f / 60);
    input.QueueKey(sky::Key::Up, false);
    for (int i = 0; i < 600 && Speed() > 0.3f; ++i) Fly(1.0f / 60);
    // Short taps of S until the gear touches.
    for (int i = 0; i < 40 && !heli->IsOnGround; ++i) hold(sky::Key::S, 0.2f);

    EXPECT_TRUE(heli->IsOnGround);
    const sky::Vec3 p = heli->GetTransform().Position();
    EXPECT_LT(std::abs(p.x), 5);
    EXPECT_LT(std::abs(p.z - 60), 5) << "on the 10 m pad";
    EXPECT_NEAR(p.y, 0.2f, 0.3f) << "resting on its top";
}

}  // namespace
