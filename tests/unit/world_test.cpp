// The shipped world as levels rely on it: the city's street grid stays clear, the ground is
// flat where levels play, water and boundary carry what the code looks for, the ambient traffic
// touches nothing, and every level's start point (and the free-flight start points) leaves the
// helicopter clear of buildings.

#include <filesystem>

#include "data/SceneFile.h"
#include "flow_fixture.h"
#include "path/PathFollower.h"
#include "physics/BoxCollider.h"
#include "physics/Rigidbody.h"
#include "physics/TerrainCollider.h"
#include "world_boxes.h"

namespace {

using sky::Vec3;

using worldtest::Box3;
using worldtest::WorldBox;

class World : public flowtest::FlowFixture {
protected:
    void SetUp() override {
        FlowFixture::SetUp();
        engine.reset();
        engine = std::make_unique<sky::Engine>(sky::Engine::Config{SKY_ASSET_DIR, 0.02f, 1.0f / 3.0f});
        sky::AddPhysics(*engine);
        sky::SetTimeScale(1);
    }
    void TearDown() override {
        sky::SetTimeScale(1);
        FlowFixture::TearDown();
    }

    /// Solid colliders of the world (triggers and the helicopter's own left out).
    std::vector<std::pair<const sky::BoxCollider*, Box3>> Solids() const {
        std::vector<std::pair<const sky::BoxCollider*, Box3>> out;
        const sky::Transform* heli = &Obj("Helicopter")->GetTransform();
        for (const sky::BoxCollider* c : engine->ActiveScene().FindComponents<sky::BoxCollider>()) {
            if (c->isTrigger || c->GetObject().Tag() == "Boundary") continue;
            bool own = false;
            for (const sky::Transform* t = &c->GetTransform(); t; t = t->Parent()) own |= t == heli;
            if (!own) out.emplace_back(c, WorldBox(*c));
        }
        return out;
    }
    /// The highest ground under a point: the terrain's heights there, or 0.
    float TerrainHeight(float x, float z) {
        if (terrain_.empty()) terrain_ = engine->ActiveScene().FindComponents<sky::TerrainCollider>();
        return worldtest::TerrainHeight(terrain_, x, z);
    }
    /// Why a helicopter placed at `p` would not be clear ("" when it is).
    std::string Obstruction(Vec3 p, const std::vector<std::pair<const sky::BoxCollider*, Box3>>& solids) {
        // The helicopter with its rotor: 12 m across, 4 m tall, standing on what is below it.
        const Box3 heli{p + Vec3(-6, 0.3f, -6), p + Vec3(6, 4, 6)};
        for (const auto& [c, box] : solids)
            if (box.Overlaps(heli)) return "inside \"" + c->GetObject().Name() + "\"";
        const float ground = TerrainHeight(p.x, p.z);
        if (ground > p.y + 0.3f) return "under the terrain (" + std::to_string(ground) + " m)";
        return "";
    }

private:
    std::vector<sky::TerrainCollider*> terrain_;
};

TEST_F(World, EveryStartPointIsClearOfBuildingsAndTerrain) {
    Load("Game");
    const auto solids = Solids();
    ASSERT_GT(solids.size(), 300u) << "the world's buildings";
    for (const char* name : {"StartPoint1", "StartPoint2", "StartPoint3"}) {
        const Vec3 p = Obj(name)->GetTransform().Position();
        EXPECT_EQ(Obstruction(p, solids), "") << name;
    }
    const std::vector<std::string> levels = engine->FindComponent<skylift::LevelManager>()->_levelPrefabs;
    size_t checked = 0;
    for (size_t n = 0; n < levels.size(); ++n) {
        if (!std::filesystem::exists(std::string(SKY_ASSET_DIR) + "/levels/" + levels[n] + ".json")) continue;
        SCOPED_TRACE(levels[n]);
        const sky::Template& level = engine->LoadTemplate(levels[n]);
        std::unique_ptr<sky::Object> tree = level.Build(*engine);
        sky::Transform& root = tree->GetTransform();
        ASSERT_GT(root.ChildCount(), 0);
        // The start point as the level will stand in the world (created at its own place).
        const Vec3 p = root.Child(root.ChildCount() - 1)->Position();
        EXPECT_EQ(Obstruction(p, solids), "") << "start point at " << p.x << ", " << p.y << ", " << p.z;
        ++checked;
    }
    EXPECT_GE(checked, 2u);
}

TEST_F(World, CityStreetsStayClearAndBuildingsStayInTheirBlocks) {
    Load("Game");
    // Streets 26 m wide along x and z = 255 and 345 + 90k, blocks at 300 + 90k.
    const float streets[] = {255, 345, 435, 525, 615, 705, 795};
    size_t buildings = 0;
    for (const auto& [c, box] : Solids()) {
        const Vec3 mid = (box.lo + box.hi) * 0.5f;
        if (mid.x < 242 || mid.x > 808 || mid.z < 242 || mid.z > 808 || box.hi.y < 3) continue;
        SCOPED_TRACE(c->GetObject().Name() + " at " + std::to_string(mid.x) + ", " + std::to_string(mid.z));
        ++buildings;
        for (float s : streets) {
            EXPECT_FALSE(box.lo.x < s + 13 && box.hi.x > s - 13) << "stands in the street at x = " << s;
            EXPECT_FALSE(box.lo.z < s + 13 && box.hi.z > s - 13) << "stands in the street at z = " << s;
        }
    }
    EXPECT_GT(buildings, 60u);
    // The landmarks' blocks hold only the landmark: the hospital's roof at 24 m is the highest
    // solid there.
    for (const auto& [c, box] : Solids()) {
        if (box.hi.x > 268 && box.lo.x < 332 && box.hi.z > 268 && box.lo.z < 332) {
            EXPECT_LE(box.hi.y, 24.01f) << c->GetObject().Name();
        }
    }
}

TEST_F(World, GroundIsFlatWhereLevelsPlay) {
    Load("Game");
    ASSERT_GE(engine->ActiveScene().FindComponents<sky::TerrainCollider>().size(), 4u);
    // Zones of the map where levels play; the terrain may rise only elsewhere.
    struct Zone {
        const char* name;
        float x0, x1, z0, z1;
    };
    const Zone zones[] = {
        {"airfield", -200, 60, -280, 280},           {"city and ring road", 190, 910, 190, 910},
        {"highway", -1400, 1000, -470, -430},        {"lake shore", -700, -300, 380, 660},
        {"container yard", 650, 950, -700, -500},    {"harbour", 950, 1050, -900, -200},
        {"military base", -1300, -800, -1300, -900}, {"canyon floor", -1125, -1075, -300, 550},
        {"base road", -910, -890, -900, -460}};
    for (const Zone& z : zones)
        for (float x = z.x0; x <= z.x1; x += 10)
            for (float zz = z.z0; zz <= z.z1; zz += 10) {
                const float h = TerrainHeight(x, zz);
                ASSERT_LE(h, 0.05f) << z.name << " at " << x << ", " << zz;
            }
    // And the mountains do rise: the canyon has walls.
    EXPECT_GT(TerrainHeight(-1180, 100), 80);
    EXPECT_GT(TerrainHeight(-1020, 100), 80);
}

TEST_F(World, WaterAndBoundaryCarryWhatTheCodeLooksFor) {
    Load("Game");
    // The lake's water source: a trigger named exactly "Water".
    sky::Object* water = Obj("Water");
    ASSERT_NE(water, nullptr);
    auto* lake = water->GetComponent<sky::BoxCollider>();
    ASSERT_NE(lake, nullptr);
    EXPECT_TRUE(lake->isTrigger);
    // The sea's surfaces: named "Sea", with a trigger whose top is the water's surface.
    size_t seas = 0;
    engine->ActiveScene().ForEachObject([&](sky::Object& o) {
        if (o.Name() != "Sea") return;
        auto* c = o.GetComponent<sky::BoxCollider>();
        ASSERT_NE(c, nullptr);
        EXPECT_TRUE(c->isTrigger);
        EXPECT_NEAR(WorldBox(*c).hi.y, 0.2f, 0.01f);
        ++seas;
    });
    EXPECT_GE(seas, 1u);
    // Four walls tagged "Boundary" close the world at +-1500 m.
    Box3 around{Vec3(1e9f), Vec3(-1e9f)};
    size_t walls = 0;
    for (const sky::BoxCollider* c : engine->ActiveScene().FindComponents<sky::BoxCollider>())
        if (c->GetObject().Tag() == "Boundary") {
            const Box3 b = WorldBox(*c);
            around.lo = glm::min(around.lo, b.lo);
            around.hi = glm::max(around.hi, b.hi);
            ++walls;
        }
    EXPECT_EQ(walls, 4u);
    EXPECT_NEAR(around.lo.x, -1502, 3);
    EXPECT_NEAR(around.hi.x, 1502, 3);
    EXPECT_NEAR(around.lo.z, -1502, 3);
    EXPECT_NEAR(around.hi.z, 1502, 3);
}

TEST_F(World, TheSeaDestroysTheHelicopterAndTheLakeDoesNot) {
    // Dipped into the lake the helicopter goes on (its water fills the tank); into the sea,
    // off the beach and in the harbour basin, the level is lost.
    struct Case {
        Vec3 at;
        bool destroyed;
    };
    const Case cases[] = {{{-500, 2, 520}, false}, {{1250, 2, 300}, true}, {{1058, 2, -400}, true}};
    for (const Case& c : cases) {
        Load("Game");
        SCOPED_TRACE(std::to_string(c.at.x) + ", " + std::to_string(c.at.z));
        sky::Object* heli = Obj("Helicopter");
        auto* body = heli->GetComponent<sky::Rigidbody>();
        ASSERT_NE(body, nullptr);
        heli->GetTransform().SetPosition(c.at);
        for (int i = 0; i < 40 && !gm().isGameOver; ++i) {
            body->SetVelocity(Vec3(0, -4, 0));
            Frames(1);
        }
        EXPECT_EQ(gm().isGameOver, c.destroyed);
    }
}

TEST_F(World, ShipsSailTheirLaneAndKeepADeckToLandOn) {
    Load("Game");
    sky::Object* ship = Obj("SailingShip0");
    ASSERT_NE(ship, nullptr);
    const Vec3 start = ship->GetTransform().Position();
    Frames(250);  // 5 s
    const Vec3 later = ship->GetTransform().Position();
    EXPECT_NEAR(glm::length(later - start), 20, 2) << "4 m/s along the lane";
    EXPECT_NEAR(later.y, 0, 1e-3f);
    EXPECT_GT(later.x, 1100) << "out at sea";
    // The deck's helipad is solid, at the deck's height, and named so that landing on it
    // releases the movement buttons.
    sky::Transform* pad = ship->GetTransform().Find("Pad/Helipad");
    ASSERT_NE(pad, nullptr);
    auto* c = pad->GetObject().GetComponent<sky::BoxCollider>();
    ASSERT_NE(c, nullptr);
    EXPECT_FALSE(c->isTrigger);
    EXPECT_NEAR(WorldBox(*c).hi.y, 5.13f, 0.05f);
}

// Followers that move scenery (the ambient traffic) stand still in headless runs: nothing may
// touch them or refer to them.
TEST_F(World, SceneryTrafficTouchesNothing) {
    Load("Game");
    int scenery = 0;
    for (const sky::PathFollower* p : engine->ActiveScene().FindComponents<sky::PathFollower>()) {
        if (!p->scenery) continue;
        ++scenery;
        SCOPED_TRACE(p->GetObject().Name());
        sky::Object& o = p->GetObject();
        EXPECT_TRUE(o.GetComponentsInChildren<sky::Collider>(true).empty()) << "no collider";
        EXPECT_TRUE(o.GetComponentsInChildren<sky::Rigidbody>(true).empty()) << "no body";
        o.ForEachInTree(
            [](sky::Object& each) { EXPECT_FALSE(each.Referenced()) << each.Name() << " referred to"; });
        EXPECT_TRUE(p->pointEvents.empty() && p->onEnd.Size() == 0) << "no events";
    }
    EXPECT_GE(scenery, 10) << "the ring road's and the highway's traffic";
}

TEST_F(World, LevelsCanDriveAlongTheRoadPaths) {
    // A level instances a path template and drives a car through its points, as the map's
    // notes say; the ring road's path keeps to the ring road all the way round.
    const nlohmann::json doc = R"({"objects": [
        {"name": "Ring", "template": "world/path_RingRoad", "id": "ring"},
        {"name": "Chased", "components": [{"type": "PathFollower", "speed": 30,
                                           "waypoints": ["#ring/P0", "#ring/P1", "#ring/P2", "#ring/P3",
                                                         "#ring/P4", "#ring/P5", "#ring/P6", "#ring/P7",
                                                         "#ring/P8", "#ring/P9", "#ring/P10"]}]}]})"_json;
    for (auto& root : sky::BuildScene(doc, "inline.json", *engine)) engine->Attach(std::move(root));
    Frames(1);
    sky::Object* ring = engine->Find("Ring");
    ASSERT_NE(ring, nullptr);
    ASSERT_GT(ring->GetTransform().ChildCount(), 20u);
    // Every point lies on the ring road's centre line: the rounded rectangle (200, 200) -
    // (900, 900) with corners of radius 60.
    auto offRoad = [](Vec3 p) {
        const float qx = std::max(std::abs(p.x - 550) - 290, 0.0f),
                    qz = std::max(std::abs(p.z - 550) - 290, 0.0f);
        const float inside = std::min(std::max(std::abs(p.x - 550) - 290, std::abs(p.z - 550) - 290), 0.0f);
        return std::abs(std::sqrt(qx * qx + qz * qz) + inside - 60);
    };
    for (size_t i = 0; i < ring->GetTransform().ChildCount(); ++i) {
        const Vec3 p = ring->GetTransform().Child(i)->Position();
        EXPECT_LT(offRoad(p), 0.5f) << "P" << i << " at " << p.x << ", " << p.z;
        EXPECT_NEAR(p.y, 0.1f, 1e-4f);
    }
    sky::Object* car = engine->Find("Chased");
    Frames(50);  // 1 s at 30 m/s
    EXPECT_LT(offRoad(car->GetTransform().Position()), 1.0f);
    EXPECT_GT(glm::length(car->GetTransform().Position() - ring->GetTransform().Child(0)->Position()), 25);
}

}  // namespace
