// Bodies: forces and their timing, gravity, teleports, kinematic bodies, constraints, drag,
// determinism, static batching, terrain and meshes, and bodies read from a scene file.

#include <cstring>

#include "data/SceneFile.h"
#include "physics/MeshCollider.h"
#include "physics/TerrainCollider.h"
#include "physics_fixture.h"
#include "reflect/TypeInfo.h"

using namespace sky;
using namespace sky::test;

namespace {

// Pushes its body every frame, from the every-frame callback.
class Pusher : public Component {
public:
    Vec3 force{0};
    ForceMode mode = ForceMode::Force;
    // Looks the body up on each call, so the object must carry a Rigidbody by the time frames run.
    void OnFrame() override { GetObject().GetComponent<Rigidbody>()->AddForce(force, mode); }
};

class BodyTest : public PhysicsFixture {
protected:
    // A unit box with a body that is neither kinematic nor under gravity, so its velocity changes
    // only through what a test does to it. Angular drag is zeroed to keep spin from fading.
    Rigidbody* FloatingBody(Vec3 pos, float mass = 1) {
        Object* o = Make("Body", pos);
        Box(o, Vec3(1));
        Rigidbody* b = Body(o, false, false);
        b->mass = mass;
        b->angularDrag = 0;
        return b;
    }
};

struct ForceCase {
    const char* name;
    double frameTime;
    int frames;
    int forcesApplied;  // frames whose force reached a step
};

class ForceTiming : public BodyTest, public ::testing::WithParamInterface<ForceCase> {};

TEST_P(ForceTiming, EachFrameForceActsInExactlyOneStep) {
    const ForceCase& c = GetParam();
    // The mass of 2 makes the division by mass visible in the result.
    Rigidbody* b = FloatingBody(Vec3(0), 2);
    b->GetObject().AddComponent<Pusher>()->force = Vec3(10, 0, 0);
    for (int i = 0; i < c.frames; ++i) engine->RunFrame(c.frameTime);
    // Each force gives 10 / 2 x 0.02 = 0.1.
    EXPECT_NEAR(b->velocity().x, 0.1f * float(c.forcesApplied), 1e-4f) << c.name;
}

// The expected counts are one below the frame counts because a force added in one frame is used by
// a step in a later frame, and the last frame's force is still waiting when the test reads the
// velocity. Ten frames of 0.01 s make only five steps, yet nine forces arrive: 9 x 0.1 = 0.9.
INSTANTIATE_TEST_SUITE_P(Physics, ForceTiming,
                         ::testing::Values(ForceCase{"one_step_per_frame", 0.02, 10, 9},
                                           // Steps in every second frame: two frames' forces add up.
                                           ForceCase{"frames_without_step_accumulate", 0.01, 10, 9},
                                           // Two steps per frame: only the first gets the force.
                                           ForceCase{"two_steps_per_frame", 0.04, 5, 4}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BodyTest, ForceModesAndRelativeForce) {
    Rigidbody* b = FloatingBody(Vec3(0), 4);
    b->AddForce(Vec3(8, 0, 0), ForceMode::Impulse);         // +2
    b->AddForce(Vec3(1, 0, 0), ForceMode::VelocityChange);  // +1
    // Only the impulse is divided by the mass: 8 / 4 = 2. The velocity change is taken as it is,
    // and the acceleration is multiplied by the step: 50 x 0.02 = 1. Together they make 4.
    b->AddForce(Vec3(50, 0, 0), ForceMode::Acceleration);   // +1
    Steps(1);
    EXPECT_NEAR(b->velocity().x, 4.0f, 1e-4f);
    Steps(1);
    EXPECT_NEAR(b->velocity().x, 4.0f, 1e-4f) << "forces are cleared after their step";

    Rigidbody* turned = FloatingBody(Vec3(0, 10, 0), 1);
    turned->GetTransform().SetEulerAngles(Vec3(0, 90, 0));  // local forward is world +x
    turned->AddRelativeForce(Vec3(0, 0, 1), ForceMode::VelocityChange);
    Steps(1);
    EXPECT_NEAR(turned->velocity().x, 1.0f, 1e-4f);
    EXPECT_NEAR(turned->velocity().z, 0.0f, 1e-4f);
}

TEST_F(BodyTest, GravityOffHoldsAltitudeGravityOnFalls) {
    Rigidbody* still = FloatingBody(Vec3(0, 10, 0));
    Object* o = Make("Falling", Vec3(5, 10, 0));
    Box(o, Vec3(1));
    Rigidbody* falling = Body(o);
    Steps(50);
    // Exact equality: with gravity off, nothing may nudge the body, not even by rounding.
    EXPECT_EQ(still->GetTransform().Position().y, 10.0f);
    EXPECT_EQ(still->velocity(), Vec3(0));
    // 50 steps are 1 s, so the formula gives 10 - 4.905 = 5.095. Stepwise integration differs a
    // little from it; updating the velocity before the position, for instance, falls about 0.1
    // further, which the tolerance covers.
    EXPECT_NEAR(falling->GetTransform().Position().y, 10 - 0.5f * 9.81f * 1.0f, 0.15f);
    // The body has been still for a second, so switching gravity on must also get a resting body
    // moving.
    still->SetUseGravity(true);
    Steps(5);
    EXPECT_LT(still->GetTransform().Position().y, 10.0f);
}

TEST_F(BodyTest, TeleportKeepsTheVelocity) {
    Rigidbody* b = FloatingBody(Vec3(0));
    b->SetVelocity(Vec3(3, 0, 0));
    Steps(5);
    Quat turned = EulerToQuat(Vec3(0, 90, 0));
    // Writing to the transform directly is a teleport: the body takes the new pose, but the jump
    // must not be turned into a velocity.
    b->GetTransform().SetRotation(turned);
    Steps(1);
    EXPECT_NEAR(b->velocity().x, 3.0f, 1e-4f);
    EXPECT_NEAR(glm::dot(b->GetTransform().Rotation(), turned), 1.0f, 1e-5f);
    b->GetTransform().SetPosition(Vec3(0, 5, 0));
    Steps(1);
    EXPECT_NEAR(b->velocity().x, 3.0f, 1e-4f);
    // The step after the teleport starts from the new place and adds one step of travel, 3 x 0.02
    // = 0.06. Height stays exactly 5 because the body floats.
    EXPECT_NEAR(b->GetTransform().Position().x, 3.0f * 0.02f, 1e-4f);
    EXPECT_EQ(b->GetTransform().Position().y, 5.0f);
}

TEST_F(BodyTest, DragSlowsByItsFormula) {
    Rigidbody* b = FloatingBody(Vec3(0));
    b->drag = 5;
    b->SetVelocity(Vec3(10, 0, 0));
    Steps(1);
    // 10 / 1.1 is about 9.09 after one step.
    EXPECT_NEAR(b->velocity().x, 10.0f / (1 + 5 * 0.02f), 1e-4f);
}

TEST_F(BodyTest, ConstraintsFreezeAxesAndCanBeRemoved) {
    Object* ground = Make("Ground", Vec3(0, -0.5f, 0));
    Box(ground, Vec3(20, 1, 20));
    Rigidbody* b = FloatingBody(Vec3(0, 3, 0));
    b->useGravity = true;
    b->constraints = RigidbodyConstraints::FreezePositionY | RigidbodyConstraints::FreezeRotation;
    // The torque and the push are given while the constraints hold: the spin must be swallowed,
    // but the push along x, which is left free, must work. 20 steps at 1 unit per second give
    // about 0.4.
    b->AddTorque(Vec3(0, 0, 5), ForceMode::VelocityChange);
    b->AddForce(Vec3(1, 0, 0), ForceMode::VelocityChange);
    Steps(20);
    EXPECT_EQ(b->GetTransform().Position().y, 3.0f);
    EXPECT_GT(b->GetTransform().Position().x, 0.3f);
    // Quat takes w first, so this compares with no rotation at all.
    EXPECT_NEAR(glm::dot(b->GetTransform().Rotation(), Quat(1, 0, 0, 0)), 1.0f, 1e-6f);
    b->RemoveConstraints();
    Steps(100);
    // The ground's top is at y = 0, so a unit box rests with its centre at 0.5. The 100 steps are
    // 2 s, more than the fall of 2.5 needs.
    EXPECT_NEAR(b->GetTransform().Position().y, 0.5f, 0.05f);
}

TEST_F(BodyTest, KinematicBodyIsNotPushedAndCanSwitch) {
    Object* o = Make("Lift", Vec3(0, 5, 0));
    Box(o, Vec3(1));
    Rigidbody* b = Body(o, true);
    Steps(20);
    EXPECT_EQ(o->GetTransform().Position().y, 5.0f);
    b->MovePosition(Vec3(1, 5, 0));
    EXPECT_EQ(o->GetTransform().Position().x, 0.0f) << "the move happens in the step";
    Steps(1);
    EXPECT_EQ(o->GetTransform().Position().x, 1.0f);
    // One unit within one step of 0.02 s is 50 units per second.
    EXPECT_NEAR(b->velocity().x, 1 / 0.02f, 1e-2f) << "a kinematic move gives a velocity";
    // Once dynamic, the body falls under the gravity it was created with.
    b->SetKinematic(false);
    Steps(10);
    EXPECT_LT(o->GetTransform().Position().y, 5.0f);
}

// A container carried by a magnet: kinematic, parented under a moving object.
TEST_F(BodyTest, KinematicChildFollowsItsParentAndReports) {
    Object* zone = Make("Zone", Vec3(5, 0, 0));
    Box(zone, Vec3(2), true);
    Listen(zone, "zone");
    Object* magnet = Make("Magnet", Vec3(0));
    Object* container = Make("Container", Vec3(0, -1, 0), magnet);
    Box(container, Vec3(1));
    Body(container, true);
    for (int i = 0; i < 100; ++i) {
        // The magnet is at y = 1 and the container hangs 1 below it, so the container crosses the
        // zone at y = 0. Only the parent is moved; the container's own transform is never written.
        magnet->GetTransform().SetPosition(Vec3(0.1f * float(i), 1, 0));
        Steps(1);
    }
    EXPECT_NEAR(container->GetTransform().Position().x, 9.9f, 1e-5f);
    // The container's box overlaps the zone from about x = 3.5 to 6.5, some 30 steps, and that
    // must still give one enter and one exit.
    EXPECT_EQ(std::count(log.begin(), log.end(), "zone:TriggerEnter:Container"), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "zone:TriggerExit:Container"), 1);
}

// The cargo magnet: a kinematic body under a body that physics moves goes where it is taken.
TEST_F(BodyTest, KinematicChildOfAMovingBodyFollowsItInTheWorld) {
    Object* zone = Make("Zone", Vec3(10, 0, 0));
    Box(zone, Vec3(2), true);
    Listen(zone, "zone");
    Rigidbody* carrier = FloatingBody(Vec3(0, 5, 0));
    Object* magnet = Make("Magnet", Vec3(0, 0, 0), &carrier->GetObject());
    Box(magnet, Vec3(1));
    Body(magnet, true, false);
    carrier->SetVelocity(Vec3(10, 0, 0));
    // The magnet's body first enters the world at the carrier's centre. It is lowered only
    // afterwards, so the body must follow a change of local position as well as the carrier's
    // motion.
    Steps(1);
    carrier->GetObject().GetTransform().SetPosition(Vec3(0, 5, 0));  // the magnet hangs 5 m below
    magnet->GetTransform().SetLocalPosition(Vec3(0, -5, 0));
    Steps(150);
    // The zone ends at x = 11 and the magnet is half a unit to each side, so past 12 it has left.
    // The carrier itself flies at y = 5, above the zone, which reaches only to y = 1.
    EXPECT_GT(carrier->GetTransform().Position().x, 12);
    EXPECT_EQ(std::count(log.begin(), log.end(), "zone:TriggerEnter:Magnet"), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "zone:TriggerExit:Magnet"), 1);
}

TEST_F(BodyTest, KinematicPushesDynamic) {
    Object* pusher = Make("Pusher", Vec3(-2, 0, 0));
    Box(pusher, Vec3(1));
    Rigidbody* k = Body(pusher, true);
    Rigidbody* d = FloatingBody(Vec3(0));
    for (int i = 1; i <= 50; ++i) {
        // Moves of 0.05 a step take the pusher from x = -2 to 0.5, through the place where the
        // other box starts.
        k->MovePosition(Vec3(-2 + 0.05f * float(i), 0, 0));
        Steps(1);
    }
    EXPECT_GT(d->GetTransform().Position().x, 0.5f);
    // The pusher ends exactly where it was sent: contact with a dynamic body does not hold it
    // back.
    EXPECT_EQ(pusher->GetTransform().Position().x, -2 + 0.05f * 50);
}

// Runs a fixed scene in an engine of its own and returns the pose of each moving body after each
// step. Bodies are created, pushed and read in the same order on every call, since a change of
// order alone could change the results. Each step adds 7 bodies x 7 floats = 49 values.
std::vector<float> RunScripted(int steps) {
    Engine engine(Engine::Config{SKY_TEST_SCENES, 0.02f, 1.0f / 3.0f});
    AddPhysics(engine);
    Object* ground = engine.CreateObject("Ground");
    ground->GetTransform().SetPosition(Vec3(0, -0.5f, 0));
    ground->AddComponent<BoxCollider>()->size = Vec3(30, 1, 30);
    std::vector<Rigidbody*> bodies;
    for (int i = 0; i < 6; ++i) {
        Object* o = engine.CreateObject("Crate" + std::to_string(i));
        // The offsets and the growing tilt make an uneven stack with many contacts, where a small
        // difference between runs would soon spread.
        o->GetTransform().SetPosition(Vec3(0.3f * float(i % 2), 0.6f + 1.1f * float(i), 0.2f * float(i % 3)));
        o->GetTransform().SetEulerAngles(Vec3(0, 15.0f * float(i), 3.0f * float(i)));
        o->AddComponent<BoxCollider>()->size = Vec3(1);
        bodies.push_back(o->AddComponent<Rigidbody>());
    }
    Object* ball = engine.CreateObject("Ball");
    ball->GetTransform().SetPosition(Vec3(-6, 1, 0.1f));
    ball->AddComponent<SphereCollider>();
    Rigidbody* ballBody = ball->AddComponent<Rigidbody>();
    bodies.push_back(ballBody);
    std::vector<float> poses;
    for (int s = 0; s < steps; ++s) {
        if (s == 100) ballBody->AddForce(Vec3(400, 50, 0));
        // A twist at steps 0, 37, 74 and so on keeps new input coming after the bodies have begun
        // to settle.
        if (s % 37 == 0) ballBody->AddTorque(Vec3(0, 1, 0), ForceMode::Impulse);
        engine.RunFrame(0.02);
        for (Rigidbody* b : bodies) {
            Vec3 p = b->GetTransform().Position();
            Quat q = b->GetTransform().Rotation();
            poses.insert(poses.end(), {p.x, p.y, p.z, q.w, q.x, q.y, q.z});
        }
    }
    return poses;
}

TEST(PhysicsDeterminism, SameInputsSamePosesBitForBit) {
    SetLogToStderr(false);
    std::vector<float> a = RunScripted(1000);
    std::vector<float> b = RunScripted(1000);
    ASSERT_EQ(a.size(), b.size());
    // Comparing bytes is stricter than comparing floats: it tells 0 from -0 and accepts a NaN only
    // if its bits match.
    EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(float)), 0);
    // The stack must actually have moved, or the comparison says little.
    EXPECT_NE(a[0 + 7 * 6], a[a.size() - 7 + 0]);
}

TEST_F(BodyTest, StaticCollidersAreBatched) {
    for (int x = 0; x < 40; ++x)
        for (int z = 0; z < 50; ++z) {
            Object* o =
                Make("Block" + std::to_string(x) + "_" + std::to_string(z), Vec3(x * 4.0f, 1, z * 4.0f));
            Box(o, Vec3(2));
        }
    // Directly above Block2_2, which stands at x = 2 x 4 and z = 2 x 4 with its top at y = 2. The
    // crate therefore rests at 2.5.
    Object* crate = Make("Crate", Vec3(8, 4, 8));
    Box(crate, Vec3(1));
    Body(crate);
    NoticeLog* l = Listen(crate, "crate");
    Steps(60);
    EXPECT_LT(world->CollisionObjectCount(), 30) << "2000 boxes in a few batches";
    EXPECT_NEAR(crate->GetTransform().Position().y, 2.5f, 0.05f);
    ASSERT_FALSE(l->contacts.empty());
    // Contacts must name the single block even though it is simulated as part of a batch.
    EXPECT_EQ(l->contacts.front().otherName, "Block2_2");
    // A resting batched collider that moves away is noticed within one round of checks
    // (2,000 boxes at 16 a step), then the crate falls.
    engine->Find("Block2_2")->GetTransform().SetPosition(Vec3(-50, 1, -50));
    // 2001 / 16 + 1 = 126 steps cover a full round of checks wherever the block comes in it. The
    // 50 steps after that are 1 s, enough to fall the 2.5 units to y = 0, and there is no floor
    // below.
    Steps(2001 / 16 + 1 + 50);
    EXPECT_LT(crate->GetTransform().Position().y, 0);
    EXPECT_EQ(log.back().find("crate:"), 0u);
    EXPECT_NE(std::find(log.begin(), log.end(), "crate:ContactExit:Block2_2"), log.end());
}

TEST_F(BodyTest, TerrainAndMeshHoldBodiesUp) {
    // A terrain 10 x 10 with heights rising along x: 0 at x = 0 to 2 at x = 10.
    Object* land = Make("Land", Vec3(0));
    auto* terrain = land->AddComponent<TerrainCollider>();
    std::vector<float> h;
    for (int row = 0; row < 11; ++row)
        for (int col = 0; col < 11; ++col) h.push_back(0.2f * float(col));
    terrain->size = Vec3(10, 1, 10);
    terrain->SetHeights(11, 11, h);
    Object* ball = Make("Ball", Vec3(5, 3, 5));
    ball->AddComponent<SphereCollider>()->radius = 0.5f;
    // With x and z frozen the ball cannot roll downhill, so it settles at x = 5, where the surface
    // is at height 1.
    Body(ball)->constraints = RigidbodyConstraints::FreezePositionX | RigidbodyConstraints::FreezePositionZ;
    // A mesh floor (two triangles) at y = 5, over x in [20, 30].
    Object* roof = Make("Roof", Vec3(20, 5, 0));
    // The vertices are relative to the object, and both triangles are wound so that their normals
    // point up by the right-hand rule.
    roof->AddComponent<MeshCollider>()->SetMesh({{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}},
                                                {0, 2, 1, 0, 3, 2});
    Object* crate = Make("Crate", Vec3(25, 7, 5));
    Box(crate, Vec3(1));
    Body(crate);
    Steps(100);
    float slopeCos = 1 / std::sqrt(1 + 0.2f * 0.2f);
    // The sphere touches the slope at a right angle, so its centre is the radius / cos above the
    // surface measured straight up: 0.5 x 1.02 = 0.51, which gives about 1.51.
    EXPECT_NEAR(ball->GetTransform().Position().y, 1.0f + 0.5f / slopeCos, 0.05f);
    EXPECT_NEAR(crate->GetTransform().Position().y, 5.5f, 0.05f);

    // A flat terrain has its surface at its object's height.
    Object* flat = Make("Flat", Vec3(50, 2, 0));
    auto* flatTerrain = flat->AddComponent<TerrainCollider>();
    flatTerrain->size = Vec3(10, 1, 10);
    flatTerrain->SetHeights(3, 3, std::vector<float>(9, 0.0f));
    Steps(1);

    RaycastHit hit;
    ASSERT_TRUE(world->Raycast(Vec3(55, 10, 5), Vec3(0, -1, 0), 20, &hit));
    EXPECT_NEAR(hit.point.y, 2.0f, 1e-5f);
    ASSERT_TRUE(world->Raycast(Vec3(2.5f, 10, 7), Vec3(0, -1, 0), 20, &hit));
    // x = 2.5 lies halfway between the samples 0.4 and 0.6, so the surface there is 0.5.
    EXPECT_NEAR(hit.point.y, 0.5f, 1e-3f);
    EXPECT_EQ(hit.collider, terrain);
    ASSERT_TRUE(world->Raycast(Vec3(25, 20, 5), Vec3(0, -1, 0), 20, &hit));
    EXPECT_EQ(hit.body, crate->GetComponent<Rigidbody>());
    // Static rays pass through the crate, from above it and from inside it, to the roof.
    for (Vec3 from : {Vec3(25, 20, 5), crate->GetTransform().Position()}) {
        // The direction has length 2 on purpose: the distance must still come back in world units,
        // 15 from above and about 0.5 from inside the crate.
        ASSERT_TRUE(world->RaycastStatic(from, Vec3(0, -2, 0), 20, &hit));
        EXPECT_NEAR(hit.point.y, 5.0f, 1e-3f);
        EXPECT_NEAR(hit.distance, from.y - 5.0f, 1e-3f);
        EXPECT_EQ(hit.body, nullptr);
    }
    // The roof is 15 below the start, so a ray of 14.9 just misses it.
    EXPECT_FALSE(world->RaycastStatic(Vec3(25, 20, 5), Vec3(0, -1, 0), 14.9f));
}

// A fan of static rays finds, ray by ray, what RaycastStatic finds: through bodies and
// triggers, against boxes (batched and not), terrain and a mesh, hits and misses alike.
TEST_F(BodyTest, AFanOfStaticRaysHitsWhatEachRayHits) {
    Object* land = Make("Land", Vec3(-10, 0, -10));
    auto* terrain = land->AddComponent<TerrainCollider>();
    std::vector<float> h;
    for (int row = 0; row < 11; ++row)
        for (int col = 0; col < 11; ++col) h.push_back(0.3f * float(col) + 0.1f * float(row));
    terrain->size = Vec3(20, 1, 20);
    terrain->SetHeights(11, 11, h);
    for (int i = 0; i < 6; ++i)
        Box(Make("Wall" + std::to_string(i), Vec3(float(i) * 3 - 8, 2, 4)), Vec3(1, 4, 1));
    Make("Roof", Vec3(0, 6, -5))
        ->AddComponent<MeshCollider>()
        ->SetMesh({{0, 0, 0}, {6, 0, 0}, {6, 0, 6}, {0, 0, 6}}, {0, 2, 1, 0, 3, 2});
    Box(Make("Gate", Vec3(0, 3, 0)), Vec3(2), true);
    Object* crate = Make("Crate", Vec3(-2, 3, 4));
    Box(crate, Vec3(1.5f));
    // Kinematic, so the crate stays where it was put, overlapping Wall2, and gives the static rays
    // a body to pass through.
    Body(crate, true);
    Steps(2);
    struct Fan {
        Vec3 from, direction;
        float length;
    };
    const Fan fans[] = {
        {Vec3(-9, 3, 0), Vec3(1, 0, 0.9f), 20},     // along the walls, through the crate
        {Vec3(1, 10, -3), Vec3(0, -1, 0), 12},      // down onto the roof and past its edge
        {Vec3(0, 12, 0), Vec3(0.2f, -1, 0.1f), 3},  // short of everything
        {Vec3(-5, 9, -8), Vec3(0.3f, -1, 0.5f), 30},
        {Vec3(-2, 9, 4), Vec3(0, -1, 0), 15},   // down through the crate
        {Vec3(0.5f, 3, -4), Vec3(0, 0, 1), 8},  // through the gate
    };
    // Offsets of the five origins around the fan's start. All rays of a fan share one direction
    // and length, and results are matched by index.
    const Vec3 rim[] = {Vec3(0), Vec3(0.7f, 0, 0), Vec3(-0.7f, 0, 0), Vec3(0, 0.7f, 0), Vec3(0, -0.7f, 0.4f)};
    int hitsSeen = 0, missesSeen = 0;
    for (const Fan& fan : fans) {
        Vec3 origins[5];
        for (int i = 0; i < 5; ++i) origins[i] = fan.from + rim[i];
        bool found[5];
        RaycastHit hits[5];
        world->RaycastStaticFan(origins, 5, fan.direction, fan.length, found, hits);
        for (int i = 0; i < 5; ++i) {
            RaycastHit one;
            const bool hit = world->RaycastStatic(origins[i], fan.direction, fan.length, &one);
            EXPECT_EQ(found[i], hit) << "ray " << i;
            ++(hit ? hitsSeen : missesSeen);
            // The hit details are compared only when both calls report a hit; for a miss the entry
            // is not read.
            if (!hit || !found[i]) continue;
            // Exact equality: the fan must give the same numbers as the single call, not merely
            // close ones.
            EXPECT_EQ(hits[i].distance, one.distance) << "ray " << i;
            EXPECT_EQ(hits[i].collider, one.collider) << "ray " << i;
            EXPECT_EQ(hits[i].body, nullptr);
        }
    }
    // Of the 30 rays, enough must hit and enough must miss, or agreement between the two calls
    // would prove little.
    EXPECT_GE(hitsSeen, 10);
    EXPECT_GE(missesSeen, 3);
}

TEST_F(BodyTest, ShapeValuesChangeAtRunTime) {
    Object* ground = Make("Ground", Vec3(0, -0.5f, 0));
    Box(ground, Vec3(20, 1, 20));
    Object* o = Make("Heli", Vec3(0, 3, 0));
    BoxCollider* box = Box(o, Vec3(1));
    Body(o);
    Steps(80);
    EXPECT_NEAR(o->GetTransform().Position().y, 0.5f, 0.05f);
    // The box grows to 3 high around a centre at 0.5, so its lower face is suddenly 1 below the
    // ground's top. The contact has to lift it until the centre rests at 1.5.
    box->size = Vec3(1, 3, 1);  // the model's shape copied onto the root
    Steps(80);
    EXPECT_NEAR(o->GetTransform().Position().y, 1.5f, 0.05f);
}

TEST_F(BodyTest, BodiesAndCollidersFromASceneFile) {
    // The expected values below mirror phys_drop, so the scene and this test must be changed
    // together. They cover a number, flags and enums read from data.
    engine->LoadSceneNow("phys_drop");
    Object* ball = engine->Find("Ball");
    ASSERT_NE(ball, nullptr);
    auto* body = ball->GetComponent<Rigidbody>();
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->mass, 2.0f);
    EXPECT_EQ(body->constraints, RigidbodyConstraints::FreezeRotation);
    auto* pill = engine->Find("Pill")->GetComponent<CapsuleCollider>();
    EXPECT_EQ(pill->direction, Axis::X);
    EXPECT_TRUE(engine->Find("Pill")->GetComponent<Rigidbody>()->isKinematic);
    EXPECT_TRUE(engine->Find("Gate")->GetComponent<BoxCollider>()->isTrigger);
    Steps(150);
    EXPECT_NEAR(ball->GetTransform().Position().y, 0.5f, 0.05f);
    // Exact equality: the pill is kinematic, so 3 s of simulation leave it at its place from the
    // scene.
    EXPECT_EQ(engine->Find("Pill")->GetTransform().Position(), Vec3(3, 2, 0));
}

}  // namespace
