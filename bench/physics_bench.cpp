// A world shaped like ours: a city of 2,000 static boxes, 20 kinematic vehicles on paths,
// one dynamic compound helicopter resting on the ground and 30 triggers on the streets.
// Reports the median cost of one physics step through our layer (notices included) and of
// raw Bullet stepping the same collision objects, in the same run.

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "core/Log.h"
#include "loop/Engine.h"
#include "path/PathFollower.h"
#include "path/Spline.h"
#include "physics/BoxCollider.h"
#include "physics/CapsuleCollider.h"
#include "physics/PhysicsWorld.h"
#include "physics/Rigidbody.h"

using namespace sky;

namespace {

// With 12 units between centres, the blocks stand at x 0 to 468 and z 0 to 588, well inside the
// ground box, which spans x -60 to 540 and z -50 to 650.
constexpr int kBlocksX = 40, kBlocksZ = 50;  // 2,000 buildings
constexpr float kBlockPitch = 12;            // 8-unit buildings, 4-unit streets
constexpr int kVehicles = 20, kTriggers = 30;
constexpr float kStep = 0.02f;
constexpr int kWarmSteps = 50;

Vec3 BlockCenter(int x, int z) { return Vec3(x * kBlockPitch, 4, z * kBlockPitch); }
// Heights cycle through 4, 6, 8, 10 and 12: block (2, 1) gives 17 % 5 = 2, so it is 8 high. Both
// worlds size their blocks from here, which keeps them comparable.
Vec3 BlockSize(int x, int z) { return Vec3(8, 4 + float((x * 7 + z * 3) % 5) * 2, 8); }

// Vehicles drive up and down the streets between the block columns.
std::vector<Vec3> VehiclePath(int i) {
    // The half pitch puts the path midway between two block columns: for i = 0, x is 6, in the gap
    // from 4 to 8 left by the blocks centred on 0 and 12.
    float street = (float(i % kBlocksX) + 0.5f) * kBlockPitch;
    float z0 = float(i % 5) * 40, z1 = z0 + 300;
    return {{street, 1, z0}, {street, 1, (z0 + z1) / 2}, {street, 1, z1}};
}
Vec3 TriggerCenter(int i) {
    return Vec3((float(i % kBlocksX) + 0.5f) * kBlockPitch, 1, 20.0f + 9.0f * float(i));
}
constexpr float kVehicleSpeed = 8;

// Takes a copy because it sorts. With an even count it picks the upper of the two middle values
// rather than their mean, so {1, 2, 3, 4} gives 3; an empty list gives 0.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Builds the scene from engine objects and components. Any change to a size, position or count
// here has to be repeated in RawWorld, or the ratio compares two different scenes.
struct OurWorld {
    std::unique_ptr<Engine> engine;
    PhysicsWorld* world = nullptr;
    OurWorld() {
        SetLogToStderr(false);
        engine = std::make_unique<Engine>(Engine::Config{"", kStep, 1.0f / 3.0f});
        world = AddPhysics(*engine);
        Object* ground = engine->CreateObject("Ground");
        ground->GetTransform().SetPosition(Vec3(240, -0.5f, 300));
        ground->AddComponent<BoxCollider>()->size = Vec3(600, 1, 700);
        for (int x = 0; x < kBlocksX; ++x)
            for (int z = 0; z < kBlocksZ; ++z) {
                Object* b = engine->CreateObject("Block");
                Vec3 size = BlockSize(x, z);
                b->GetTransform().SetPosition(Vec3(BlockCenter(x, z).x, size.y / 2, BlockCenter(x, z).z));
                b->AddComponent<BoxCollider>()->size = size;
            }
        for (int i = 0; i < kVehicles; ++i) {
            Object* v = engine->CreateObject("Car");
            auto* p = v->AddComponent<PathFollower>();
            p->points = VehiclePath(i);
            p->speed = kVehicleSpeed;
            // The path ends instead of wrapping, matching the open spline and the clamped distance
            // in RawWorld.
            p->loop = false;
            v->AddComponent<BoxCollider>()->size = Vec3(2, 1.5f, 4);
            v->AddComponent<Rigidbody>()->isKinematic = true;
        }
        for (int i = 0; i < kTriggers; ++i) {
            Object* t = engine->CreateObject("Detector");
            t->GetTransform().SetPosition(TriggerCenter(i));
            auto* c = t->AddComponent<BoxCollider>();
            c->size = Vec3(4, 2, 2);
            c->isTrigger = true;
        }
        Object* heli = engine->CreateObject("Heli");
        // The gear's underside starts at 1.1 - 0.8 - 0.15 = 0.15 above the ground, so the
        // helicopter has a short drop to settle during the warm-up steps.
        heli->GetTransform().SetPosition(Vec3(-20, 1.1f, 10));
        auto* hull = heli->AddComponent<CapsuleCollider>();
        hull->radius = 0.6f;
        hull->height = 5;
        hull->direction = Axis::Z;
        Object* gear = engine->CreateObject("Gear", &heli->GetTransform());
        gear->GetTransform().SetLocalPosition(Vec3(0, -0.8f, 0));
        gear->AddComponent<BoxCollider>()->size = Vec3(1.6f, 0.3f, 2);
        heli->AddComponent<Rigidbody>()->mass = 1200;
        // Vehicles move in the frame; the step itself is timed alone.
        engine->SetFixedStep(0);
        // The times of these steps are thrown away, which keeps start-up work and the helicopter's
        // landing out of the medians.
        for (int i = 0; i < kWarmSteps; ++i) Step();
    }
    // Returns the seconds spent in the physics step alone: the clock starts after RunFrame has
    // returned.
    double Step() {
        engine->RunFrame(kStep);
        auto t0 = std::chrono::steady_clock::now();
        world->PhysicsStep(kStep);
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
};

// The same collision objects in plain Bullet: city boxes batched per 64-unit cell as our
// layer does, vehicles moved by setting their transforms, the same groups and masks.
struct RawWorld {
    // Declaration order matters: the world holds pointers to the four members above it, so they
    // must be built before it and destroyed after it. The shapes and objects come later and are
    // therefore freed before the world, which is why the destructor empties it first.
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    // This list, paths and distance run in parallel: index i is the same vehicle in each. The
    // bodies themselves are owned by objects.
    std::vector<btRigidBody*> vehicles;
    std::vector<Spline> paths;
    std::vector<float> distance;
    bool batched;

    explicit RawWorld(bool batch) : batched(batch) {
        // Bullet then refreshes the bounds of active objects only. The static boxes and triggers
        // are marked ISLAND_SLEEPING and cost nothing here, while whatever moves has to stay
        // active.
        world.setForceUpdateAllAabbs(false);
        std::map<std::pair<int, int>, btCompoundShape*> cells;
        // Takes a centre and half extents. Batched, the box becomes a child of its cell's compound
        // at its world position, which works because the compound's own object stays at the
        // identity transform; otherwise it gets a collision object of its own.
        auto addStatic = [&](btVector3 pos, btVector3 half) {
            auto box = std::make_unique<btBoxShape>(half);
            if (batched) {
                // A block at x 60, z 72 falls in cell (0, 1). The blocks fill 8 by 10 cells, so 80
                // objects replace 2,000; the ground, centred on (240, 300), joins cell (3, 4).
                auto key = std::make_pair(int(std::floor(pos.x() / 64)), int(std::floor(pos.z() / 64)));
                auto& c = cells[key];
                if (!c) {
                    auto compound = std::make_unique<btCompoundShape>(true);
                    c = compound.get();
                    shapes.push_back(std::move(compound));
                }
                c->addChildShape(btTransform(btQuaternion::getIdentity(), pos), box.get());
            } else {
                auto o = std::make_unique<btCollisionObject>();
                o->setCollisionShape(box.get());
                o->setWorldTransform(btTransform(btQuaternion::getIdentity(), pos));
                o->setActivationState(ISLAND_SLEEPING);
                // Bullet pairs two objects only if each one's mask holds the other's group.
                // Statics (4) and triggers (16) leave each other out, but both meet the helicopter
                // (1) and the vehicles (2). The transform is set beforehand because the bounds are
                // computed on adding.
                world.addCollisionObject(o.get(), 4, 1 | 2 | 8);
                objects.push_back(std::move(o));
            }
            // Bullet does not own shapes, so each box is kept here in both modes for as long as
            // objects or compounds point to it.
            shapes.push_back(std::move(box));
        };
        addStatic(btVector3(240, -0.5f, 300), btVector3(300, 0.5f, 350));
        for (int x = 0; x < kBlocksX; ++x)
            for (int z = 0; z < kBlocksZ; ++z) {
                Vec3 s = BlockSize(x, z);
                addStatic(btVector3(BlockCenter(x, z).x, s.y / 2, BlockCenter(x, z).z),
                          btVector3(s.x, s.y, s.z) * 0.5f);
            }
        // The compounds enter the world only once all their children are in, so the bounds taken
        // on adding cover the whole cell.
        for (auto& [key, compound] : cells) {
            auto o = std::make_unique<btCollisionObject>();
            o->setCollisionShape(compound);
            o->setActivationState(ISLAND_SLEEPING);
            world.addCollisionObject(o.get(), 4, 1 | 2 | 8);
            objects.push_back(std::move(o));
        }
        auto carShape = std::make_unique<btBoxShape>(btVector3(1, 0.75f, 2));
        for (int i = 0; i < kVehicles; ++i) {
            auto compound = std::make_unique<btCompoundShape>(true);
            compound->addChildShape(btTransform::getIdentity(), carShape.get());
            btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, compound.get());
            auto rb = std::make_unique<btRigidBody>(info);
            rb->setCollisionFlags(rb->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
            // Keeps the vehicle active. A sleeping one would not have its bounds refreshed after
            // Step moves it, and the broadphase would go on seeing it at its old place.
            rb->setActivationState(DISABLE_DEACTIVATION);
            Spline sp;
            sp.Build(VehiclePath(i), false);
            rb->setWorldTransform(btTransform(btQuaternion::getIdentity(),
                                              btVector3(sp.PositionAt(0).x, 1, sp.PositionAt(0).z)));
            world.addRigidBody(rb.get(), 2, 31);
            vehicles.push_back(rb.get());
            paths.push_back(sp);
            distance.push_back(0);
            shapes.push_back(std::move(compound));
            objects.push_back(std::move(rb));
        }
        // One box serves all the vehicle compounds, so it is handed over only after the loop.
        shapes.push_back(std::move(carShape));
        for (int i = 0; i < kTriggers; ++i) {
            auto box = std::make_unique<btBoxShape>(btVector3(2, 1, 1));
            auto o = std::make_unique<btCollisionObject>();
            o->setCollisionShape(box.get());
            o->setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBtVec(TriggerCenter(i))));
            // Contacts with a trigger are still detected, but the solver does not push anything
            // away from it.
            o->setCollisionFlags(o->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
            o->setActivationState(ISLAND_SLEEPING);
            world.addCollisionObject(o.get(), 16, 1 | 2 | 8);
            shapes.push_back(std::move(box));
            objects.push_back(std::move(o));
        }
        auto heli = std::make_unique<btCompoundShape>(true);
        // Bullet's capsule height leaves out the round caps: 5 - 2 * 0.6 = 3.8 between the cap
        // centres, 5 from end to end.
        auto hull = std::make_unique<btCapsuleShapeZ>(0.6f, 5 - 1.2f);
        auto gear = std::make_unique<btBoxShape>(btVector3(0.8f, 0.15f, 1));
        heli->addChildShape(btTransform::getIdentity(), hull.get());
        heli->addChildShape(btTransform(btQuaternion::getIdentity(), btVector3(0, -0.8f, 0)), gear.get());
        btVector3 inertia;
        // Needs both children in place. Bullet does not derive inertia from the mass, and a body
        // left with zero inertia would not rotate.
        heli->calculateLocalInertia(1200, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(1200, nullptr, heli.get(), inertia);
        auto rb = std::make_unique<btRigidBody>(info);
        rb->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(-20, 1.1f, 10)));
        // Without this the resting helicopter would fall asleep, and later steps would no longer
        // include solving its ground contact.
        rb->setActivationState(DISABLE_DEACTIVATION);
        world.addRigidBody(rb.get(), 1, 31);
        shapes.push_back(std::move(heli));
        shapes.push_back(std::move(hull));
        shapes.push_back(std::move(gear));
        objects.push_back(std::move(rb));
        for (int i = 0; i < kWarmSteps; ++i) Step();
    }
    static btVector3 ToBtVec(Vec3 v) { return btVector3(v.x, v.y, v.z); }
    ~RawWorld() {
        // Goes from the end because each removal shortens the array being read.
        for (int i = world.getNumCollisionObjects() - 1; i >= 0; --i)
            world.removeCollisionObject(world.getCollisionObjectArray()[i]);
    }
    double Step() {
        for (size_t i = 0; i < vehicles.size(); ++i) {
            // Each step advances a vehicle by 8 * 0.02 = 0.16 units and holds it at the end of its
            // path. This happens before the clock starts, as the vehicle movement does in
            // OurWorld.
            distance[i] = std::min(distance[i] + kVehicleSpeed * kStep, paths[i].Length());
            vehicles[i]->setWorldTransform(
                btTransform(btQuaternion::getIdentity(), ToBtVec(paths[i].PositionAt(distance[i]))));
        }
        auto t0 = std::chrono::steady_clock::now();
        // Zero substeps makes Bullet take exactly one step of the given length, with no time
        // carried over to the next call.
        world.stepSimulation(kStep, 0, kStep);
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
};

// Passes the extra arguments to the world's constructor, so building and warm-up happen outside
// the measured loop. The time Step returns is what the benchmark records, which requires
// UseManualTime at registration.
template <class W, class... A>
void RunSteps(benchmark::State& state, A... args) {
    W w(args...);
    std::vector<double> times;
    for (auto _ : state) {
        double t = w.Step();
        times.push_back(t);
        state.SetIterationTime(t);
    }
    // Named as in BM_OurLayerAgainstRawBullet: a CSV report has one set of columns for all.
    state.counters["raw_median_us"] = Median(times) * 1e6;
}

// Both worlds step in turns in one loop, so a change in machine load hits both alike.
void BM_OurLayerAgainstRawBullet(benchmark::State& state) {
    OurWorld ours;
    RawWorld raw(true);
    std::vector<double> oursTimes, rawTimes;
    for (auto _ : state) {
        double a = ours.Step();
        double b = raw.Step();
        oursTimes.push_back(a);
        rawTimes.push_back(b);
        // Only our layer's time counts as the iteration time; raw Bullet's shows up just in the
        // counters.
        state.SetIterationTime(a);
    }
    double mo = Median(oursTimes), mr = Median(rawTimes);
    state.counters["ours_median_us"] = mo * 1e6;
    state.counters["raw_median_us"] = mr * 1e6;
    state.counters["ratio"] = mr > 0 ? mo / mr : 0;
}

// Raw Bullet with one collision object per building, for scale.
void BM_RawBulletUnbatchedStep(benchmark::State& state) { RunSteps<RawWorld>(state, false); }

// Paths are 300 units at 8 units per second: 1,500 steps keep the vehicles moving.
BENCHMARK(BM_OurLayerAgainstRawBullet)->UseManualTime()->Iterations(1500)->Unit(benchmark::kMicrosecond);
// With the 50 warm-up steps a vehicle covers 1,550 * 0.16 = 248 units, short of its path's end.
// Beyond 1,825 iterations the vehicles would stand still and the steps would measure something
// else.
BENCHMARK(BM_RawBulletUnbatchedStep)->UseManualTime()->Iterations(1500)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
