/*
 * Drops a unit crate from a height of 3 onto a slab with its top at 0, then checks that it rests
 * at 0.5 after one enter and without bouncing clear.
 */
#include "physics_fixture.h"

using namespace sky;
using namespace sky::test;

namespace {

class PhysicsTest : public PhysicsFixture {};

TEST_F(PhysicsTest, BoxFallsOntoGroundAndRests) {
    Object* ground = Make("Ground", Vec3(0, -0.5f, 0));
    Box(ground, Vec3(20, 1, 20));
    Object* crate = Make("Crate", Vec3(0, 3, 0));
    Box(crate, Vec3(1));
    Body(crate);
    Listen(crate, "crate");
    Steps(150);
    EXPECT_NEAR(crate->GetTransform().Position().y, 0.5f, 0.05f);
    EXPECT_EQ(std::count(log.begin(), log.end(), "crate:ContactEnter:Ground"), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "crate:ContactExit:Ground"), 0);
}

}  // namespace
