// The shipped levels as the game expects them: each template has one level handler with a
// mission type, a main objective and three mission lines, its start point last, a guide whose
// waypoints are its own, its rings counted, and the star where the third star depends on it; and
// each level has one marker in the world, on open flat ground, apart from the others, within a
// minute's flight of the airfield, and hidden with the others while the tutorial runs.

#include <filesystem>
#include <map>
#include <set>

#include "data/SceneFile.h"
#include "flow/Checkpoint.h"
#include "flow/CollectableStar.h"
#include "flow/LevelNumberSpawner.h"
#include "flow_fixture.h"
#include "hud/TutorialManager.h"
#include "missions/ChaseableCar.h"
#include "missions/Waypoint.h"
#include "missions/WaypointController.h"
#include "path/PathFollower.h"
#include "physics/BoxCollider.h"
#include "physics/TerrainCollider.h"
#include "render/WorldText.h"

namespace {

using sky::Vec3;

class ShippedLevels : public flowtest::FlowFixture {
protected:
    void SetUp() override {
        FlowFixture::SetUp();
        UseShippedContent();
    }
    /// Loads the game scene; the numbers of the levels in its list whose files exist.
    std::vector<int> Levels() {
        Load("Game");
        list_ = engine->FindComponent<skylift::LevelManager>()->_levelPrefabs;
        std::vector<int> out;
        for (size_t n = 0; n < list_.size(); ++n)
            if (std::filesystem::exists(std::string(SKY_ASSET_DIR) + "/levels/" + list_[n] + ".json"))
                out.push_back(int(n));
        return out;
    }
    std::vector<std::string> list_;
};

bool Within(const sky::Transform& t, const sky::Transform& root) {
    for (const sky::Transform* p = &t; p; p = p->Parent())
        if (p == &root) return true;
    return false;
}

TEST_F(ShippedLevels, EachLevelHasTheShapeTheGameExpects) {
    const std::vector<int> levels = Levels();
    ASSERT_GE(levels.size(), 10u);
    for (int n : levels) {
        SCOPED_TRACE(list_[size_t(n)]);
        std::unique_ptr<sky::Object> tree = engine->LoadTemplate(list_[size_t(n)]).Build(*engine);
        sky::Transform& root = tree->GetTransform();

        const auto handlers = tree->GetComponentsInChildren<skylift::LevelHandler>(true);
        ASSERT_EQ(handlers.size(), 1u) << "one level handler";
        const skylift::LevelHandler& level = *handlers.front();
        EXPECT_FALSE(level.mainObjective.empty());
        ASSERT_EQ(level.missions.size(), 3u) << "three mission lines";
        for (const std::string& line : level.missions) EXPECT_FALSE(line.empty());
        const int types = level.checkPointLevel + level.chaseLevel + level.policeChase + level.shipParking +
                          level.isTankChase + level.rescueMission + level.waterTank + level.saveContainers +
                          level.oxygenTanks;
        EXPECT_EQ(types, 1) << "one mission type";

        // The start point is the last child: a bare place, not a mission object.
        ASSERT_GT(root.ChildCount(), 1u);
        const sky::Object& start = root.Child(root.ChildCount() - 1)->GetObject();
        EXPECT_TRUE(start.Components().empty()) << "\"" << start.Name() << "\" is no start point";
        EXPECT_EQ(start.GetTransform().ChildCount(), 0u) << "\"" << start.Name() << "\" is no start point";

        // One guide, through waypoints of the level's own.
        const auto guides = tree->GetComponentsInChildren<skylift::WaypointController>(true);
        ASSERT_EQ(guides.size(), 1u) << "one waypoint guide";
        ASSERT_FALSE(guides.front()->waypointList.empty());
        std::set<int> numbers;
        for (const skylift::WaypointComponents& entry : guides.front()->waypointList) {
            skylift::Waypoint* wp = entry.waypoint.Get();
            ASSERT_NE(wp, nullptr) << "waypoint \"" << entry.waypointName << "\"";
            EXPECT_TRUE(Within(wp->GetTransform(), root)) << "waypoint \"" << entry.waypointName << "\"";
            numbers.insert(wp->waypointNumber);
        }
        EXPECT_EQ(numbers.size(), guides.front()->waypointList.size()) << "each waypoint its own number";

        const auto rings = tree->GetComponentsInChildren<skylift::Checkpoint>(true);
        if (level.checkPointLevel) {
            EXPECT_EQ(level.totalCheckpoints, int32_t(rings.size())) << "every ring counts towards the total";
            for (const skylift::Checkpoint* ring : rings)
                EXPECT_TRUE(numbers.count(ring->waypointNumber)) << ring->GetObject().Name() << " moves the guide on";
        }

        // The third star of every mission type but the chases comes from the collectable star.
        const bool starWins = !(level.chaseLevel || level.policeChase || level.isTankChase);
        const auto stars = tree->GetComponentsInChildren<skylift::CollectableStar>(true);
        if (starWins) {
            EXPECT_EQ(stars.size(), 1u) << "the star that earns the third star";
        }
        EXPECT_LE(stars.size(), 1u);

        if (level.chaseLevel || level.policeChase) {
            EXPECT_FALSE(level.vehicles.empty()) << "the chased car stops on the win";
            EXPECT_NE(tree->GetComponentInChildren<skylift::ChaseableCar>(true), nullptr);
        }
        if (level.shipParking) {
            // The finish pad sails with a ship that the win stops.
            ASSERT_FALSE(level.vehicles.empty());
            bool padOnShip = false;
            for (const auto& ship : level.vehicles) {
                ASSERT_NE(ship.Get(), nullptr);
                ship->GetObject().ForEachInTree([&](sky::Object& o) { padOnShip |= o.Tag() == "Finish"; });
            }
            EXPECT_TRUE(padOnShip) << "a finish pad on the ship";
        }
    }
}

// The highest ground under a point: the terrain's heights there, or 0.
float GroundHeight(const std::vector<sky::TerrainCollider*>& terrain, float x, float z) {
    float h = 0;
    for (const sky::TerrainCollider* t : terrain) {
        const Vec3 origin = t->GetTransform().Position();
        const float u = (x - origin.x) / t->size.x * float(t->columns - 1),
                    v = (z - origin.z) / t->size.z * float(t->rows - 1);
        if (u < 0 || v < 0 || u > float(t->columns - 1) || v > float(t->rows - 1)) continue;
        for (int j : {int(v), std::min(int(v) + 1, t->rows - 1)})
            for (int i : {int(u), std::min(int(u) + 1, t->columns - 1)})
                h = std::max(h, t->heights[size_t(j * t->columns + i)] * t->size.y + origin.y);
    }
    return h;
}

TEST_F(ShippedLevels, EachLevelHasOneMarkerOnOpenGroundWithinAMinutesFlight) {
    const std::vector<int> levels = Levels();
    const auto terrain = engine->ActiveScene().FindComponents<sky::TerrainCollider>();
    auto* tutorial = engine->FindComponent<skylift::TutorialManager>();
    ASSERT_NE(tutorial, nullptr);
    std::set<const sky::Object*> hidden;
    for (const auto& o : tutorial->selectionLevels) hidden.insert(o.Get());

    // Each marker: the level it starts, where it stands.
    std::map<int, Vec3> markers;
    for (const skylift::LevelNumberSpawner* spawner :
         engine->ActiveScene().FindComponents<skylift::LevelNumberSpawner>()) {
        const sky::Object& marker = *spawner->GetObject().Parent();
        const int n = spawner->levelNumber;
        SCOPED_TRACE(marker.Name());
        EXPECT_TRUE(std::find(levels.begin(), levels.end(), n) != levels.end()) << "starts a level that exists";
        EXPECT_TRUE(markers.emplace(n, marker.GetTransform().Position()).second) << "a second marker of level " << n;
        EXPECT_EQ(spawner->LM.Get(), engine->FindComponent<skylift::LevelManager>());
        EXPECT_TRUE(hidden.count(&marker)) << "the tutorial hides it";
        const sky::Transform* title = marker.GetTransform().Find("Label/Title");
        const sky::Transform* type = marker.GetTransform().Find("Label/Type");
        ASSERT_TRUE(title && type);
        EXPECT_EQ(title->GetObject().GetComponent<sky::WorldText>()->text, "LEVEL " + std::to_string(n));
        EXPECT_NE(type->GetObject().GetComponent<sky::WorldText>()->text, "MISSION") << "names its mission type";
    }
    for (int n : levels) EXPECT_TRUE(markers.count(n)) << "level " << n << " has a marker";

    // The airfield's helipads are where free flight starts.
    std::vector<Vec3> helipads;
    for (const char* name : {"StartPoint1", "StartPoint2", "StartPoint3"})
        helipads.push_back(Obj(name)->GetTransform().Position());
    // Solid things a marker's 14 m base could stand in (the marker's own and the helicopter's
    // colliders aside).
    std::vector<std::pair<std::string, std::pair<Vec3, Vec3>>> solids;
    const sky::Transform& heli = Obj("Helicopter")->GetTransform();
    for (const sky::BoxCollider* c : engine->ActiveScene().FindComponents<sky::BoxCollider>()) {
        if (c->isTrigger || c->GetObject().Tag() == "Boundary" || Within(c->GetTransform(), heli)) continue;
        if (c->GetObject().GetComponent<skylift::LevelNumberSpawner>()) continue;
        const sky::Mat4 m = c->GetTransform().LocalToWorld();
        const Vec3 centre = Vec3(m * sky::Vec4(c->center, 1)), e = c->size * 0.5f;
        const Vec3 extent =
            glm::abs(Vec3(m[0])) * e.x + glm::abs(Vec3(m[1])) * e.y + glm::abs(Vec3(m[2])) * e.z;
        if (centre.y + extent.y > 0.5f) solids.push_back({c->GetObject().Name(), {centre - extent, centre + extent}});
    }
    for (const auto& [n, at] : markers) {
        SCOPED_TRACE("marker of level " + std::to_string(n));
        float nearestPad = 1e9f;
        for (Vec3 pad : helipads) nearestPad = std::min(nearestPad, glm::length(Vec3(at.x - pad.x, 0, at.z - pad.z)));
        EXPECT_LT(nearestPad, 1500) << "a minute's flight from the airfield";
        for (const auto& [m, other] : markers)
            if (m != n) {
                EXPECT_GE(glm::length(Vec3(at.x - other.x, 0, at.z - other.z)), 60) << "from level " << m;
            }
        for (float dx : {-7.0f, 0.0f, 7.0f})
            for (float dz : {-7.0f, 0.0f, 7.0f}) EXPECT_LE(GroundHeight(terrain, at.x + dx, at.z + dz), 0.05f);
        for (const auto& [name, box] : solids)
            EXPECT_FALSE(box.first.x < at.x + 7 && box.second.x > at.x - 7 && box.first.z < at.z + 7 &&
                         box.second.z > at.z - 7 && box.first.y < 30)
                << "stands in \"" << name << "\"";
    }
}

}  // namespace
