// Resting contact: a body that lands and rests hears "stay" every step for as long as it rests,
// also when its gravity is switched off from the enter notice (the helicopter does this on
// landing); it does not drift off the ground; and it hears "exit" in the step it climbs away.

#include <cmath>

#include "physics/TerrainCollider.h"
#include "physics_fixture.h"

using namespace sky;
using namespace sky::test;

namespace {

enum class Shape { Heli, Crate };
enum class Ground { Box, Terrain };

struct RestCase {
    const char* name;
    Shape shape;
    bool gravityOffOnTouch;
    Ground ground;
    float climb;  // upward acceleration once it has rested
};

void PrintTo(const RestCase& c, std::ostream* os) { *os << c.name; }

class RestTable : public PhysicsFixture, public ::testing::WithParamInterface<RestCase> {
protected:
    // Ground with its top face at y = 0.
    void BuildGround(Ground kind) {
        if (kind == Ground::Box) {
            Box(Make("Ground", Vec3(0, -0.5f, 0)), Vec3(40, 1, 40));
            return;
        }
        Object* land = Make("Ground", Vec3(-20, 0, -20));
        auto* t = land->AddComponent<TerrainCollider>();
        t->size = Vec3(40, 1, 40);
        t->SetHeights(5, 5, std::vector<float>(25, 0.0f));
    }
    // The body's lowest point is at its object's y (the heli's gear, the crate's base) and
    // starts 1 m above the ground.
    Rigidbody* BuildBody(Shape shape) {
        Object* o = Make("Body", Vec3(0, 1, 0));
        if (shape == Shape::Heli) {
            // Like the helicopter template: a hull capsule above a flat landing-gear box.
            hull = o->AddComponent<CapsuleCollider>();
            hull->center = Vec3(0, 1.35f, 0);
            hull->radius = 0.95f;
            hull->height = 5.2f;
            hull->direction = Axis::Z;
            gear = Box(o, Vec3(1.9f, 0.3f, 2.8f), false, Vec3(0, 0.15f, 0));
        } else {
            gear = Box(o, Vec3(1), false, Vec3(0, 0.5f, 0));
        }
        Rigidbody* b = Body(o);
        b->mass = 10;
        if (shape == Shape::Heli) {
            b->drag = 2.4f;
            b->constraints = RigidbodyConstraints::FreezeRotation;
        }
        return b;
    }
    CapsuleCollider* hull = nullptr;
    BoxCollider* gear = nullptr;
};

TEST_P(RestTable, RestsWithAStayEveryStepThenExitsInTheStepItLeaves) {
    const RestCase& c = GetParam();
    BuildGround(c.ground);
    Rigidbody* body = BuildBody(c.shape);
    NoticeLog* notices = Listen(&body->GetObject(), "body");
    const Collider* firstTouch = nullptr;
    notices->onNotice = [&](const std::string& kind) {
        if (kind != "ContactEnter") return;
        firstTouch = notices->contacts.back().thisCollider;
        if (c.gravityOffOnTouch) body->SetUseGravity(false);
    };
    auto gap = [&] { return body->GetTransform().Position().y; };

    int steps = 0;
    while (!firstTouch && steps < 200) Steps(1), ++steps;
    ASSERT_NE(firstTouch, nullptr) << c.name << ": never landed";
    EXPECT_EQ(firstTouch, gear) << c.name << ": lands on its gear";
    EXPECT_EQ(log, std::vector<std::string>{"body:ContactEnter:Ground"}) << c.name;

    // Resting without input: one stay per step, no drift up, no velocity left over from
    // pushing it out of the ground.
    int badStep = -1;
    std::vector<std::string> badLines;
    float maxGap = -1, maxVertical = 0, gapAt200 = 0;
    for (int i = 1; i <= 300; ++i) {
        auto lines = Steps(1);
        if (badStep < 0 && lines != std::vector<std::string>{"body:ContactStay:Ground"})
            badStep = i, badLines = lines;
        maxGap = std::max(maxGap, gap());
        maxVertical = std::max(maxVertical, std::abs(body->velocity().y));
        if (i == 200) gapAt200 = gap();
    }
    EXPECT_EQ(badStep, -1) << c.name << ": " << ::testing::PrintToString(badLines);
    EXPECT_LT(maxVertical, 0.01f) << c.name << ": vertical speed while resting";
    EXPECT_LT(maxGap, 0.01f) << c.name << ": lifted off the ground";
    EXPECT_GT(gap(), -0.02f) << c.name << ": sank into the ground";
    EXPECT_NEAR(gap(), gapAt200, 1e-4f) << c.name << ": still moving after 200 steps";

    // Climbing away: stays while within the contact offset, the exit in the first step that
    // ends above it, and nothing after.
    float lift = body->mass * (c.climb + (c.gravityOffOnTouch ? 0.0f : 9.81f));
    int exitStep = -1, firstClear = -1;
    for (int i = 1; i <= 60 && firstClear < 0; ++i) {
        body->AddForce(Vec3(0, lift, 0));
        auto lines = Steps(1);
        bool clear = gap() > PhysicsWorld::kContactOffset;
        if (clear) firstClear = i;
        if (lines == std::vector<std::string>{"body:ContactExit:Ground"})
            exitStep = i;
        else
            EXPECT_EQ(lines, std::vector<std::string>{"body:ContactStay:Ground"}) << c.name << " step " << i;
    }
    ASSERT_GT(firstClear, 0) << c.name << ": never climbed clear";
    EXPECT_EQ(exitStep, firstClear) << c.name << ": exit in the step it leaves";
    for (int i = 0; i < 20; ++i) body->AddForce(Vec3(0, lift, 0)), Steps(1);
    EXPECT_EQ(log.back(), "body:ContactExit:Ground") << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Physics, RestTable,
    ::testing::Values(
        // Slow climbs: the last steps within the offset are told by distance, after Bullet
        // has let go of the parted pair.
        RestCase{"heli_gravity_off_on_touch", Shape::Heli, true, Ground::Box, 2},
        RestCase{"heli_gravity_on", Shape::Heli, false, Ground::Box, 2},
        RestCase{"crate_gravity_on", Shape::Crate, false, Ground::Box, 2},
        RestCase{"crate_gravity_off_on_touch", Shape::Crate, true, Ground::Box, 2},
        RestCase{"heli_on_terrain_gravity_off_on_touch", Shape::Heli, true, Ground::Terrain, 2},
        // A jump clear in one step: Bullet's points, found before the step, still overlap.
        RestCase{"crate_jumps_off", Shape::Crate, false, Ground::Box, 150},
        RestCase{"heli_jumps_off_terrain", Shape::Heli, true, Ground::Terrain, 150}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
