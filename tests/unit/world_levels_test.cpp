// The shipped levels as the game expects them: each template has one level handler with a
// mission type, a main objective and three mission lines, its start point last, a guide whose
// waypoints are its own, its rings counted, and the star where the third star depends on it; and
// each level has one marker in the world, on open flat ground, apart from the others, within a
// minute's flight of the airfield, and hidden with the others while the tutorial runs.

#include <filesystem>
#include <map>
#include <set>

#include "data/SceneFile.h"
#include "flow/CollectableStar.h"
#include "flow/LevelNumberSpawner.h"
#include "flow_fixture.h"
#include "hud/TutorialManager.h"
#include "missions/ChaseableCar.h"
#include "missions/Checkpoint.h"
#include "missions/Waypoint.h"
#include "missions/WaypointController.h"
#include "path/PathFollower.h"
#include "physics/Collider.h"
#include "physics/PhysicsWorld.h"
#include "render/WorldText.h"
#include "world_boxes.h"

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
        return worldtest::ExistingLevels(list_);
    }
    std::vector<std::string> list_;
};

using worldtest::Within;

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
                EXPECT_TRUE(numbers.count(ring->waypointNumber))
                    << ring->GetObject().Name() << " moves the guide on";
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

TEST_F(ShippedLevels, EachLevelHasOneMarkerOnOpenGroundWithinAMinutesFlight) {
    const std::vector<int> levels = Levels();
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
        EXPECT_TRUE(std::find(levels.begin(), levels.end(), n) != levels.end())
            << "starts a level that exists";
        EXPECT_TRUE(markers.emplace(n, marker.GetTransform().Position()).second)
            << "a second marker of level " << n;
        EXPECT_EQ(spawner->LM.Get(), engine->FindComponent<skylift::LevelManager>());
        EXPECT_TRUE(hidden.count(&marker)) << "the tutorial hides it";
        const sky::Transform* title = marker.GetTransform().Find("Label/Title");
        const sky::Transform* type = marker.GetTransform().Find("Label/Type");
        ASSERT_TRUE(title && type);
        EXPECT_EQ(title->GetObject().GetComponent<sky::WorldText>()->text, "LEVEL " + std::to_string(n));
        EXPECT_NE(type->GetObject().GetComponent<sky::WorldText>()->text, "MISSION")
            << "names its mission type";
    }
    for (int n : levels) EXPECT_TRUE(markers.count(n)) << "level " << n << " has a marker";

    // The airfield's helipads are where free flight starts.
    std::vector<Vec3> helipads;
    for (const char* name : {"StartPoint1", "StartPoint2", "StartPoint3"})
        helipads.push_back(Obj(name)->GetTransform().Position());
    const sky::PhysicsWorld* physics = sky::PhysicsWorld::Current();
    ASSERT_NE(physics, nullptr);
    for (const auto& [n, at] : markers) {
        SCOPED_TRACE("marker of level " + std::to_string(n));
        float nearestPad = 1e9f;
        for (Vec3 pad : helipads)
            nearestPad = std::min(nearestPad, glm::length(Vec3(at.x - pad.x, 0, at.z - pad.z)));
        EXPECT_LT(nearestPad, 1500) << "a minute's flight from the airfield";
        for (const auto& [m, other] : markers)
            if (m != n) {
                EXPECT_GE(glm::length(Vec3(at.x - other.x, 0, at.z - other.z)), 60) << "from level " << m;
            }
        // Open flat ground all round the pillar, out to the 14 m base's rim: straight down from
        // high above, the first solid thing is the ground, not terrain or a roof.
        for (float dx : {-7.0f, -4.5f, 0.0f, 4.5f, 7.0f})
            for (float dz : {-7.0f, -4.5f, 0.0f, 4.5f, 7.0f}) {
                if (std::abs(dx) < 4 && std::abs(dz) < 4) continue;  // the pillar itself
                sky::RaycastHit hit;
                ASSERT_TRUE(physics->Raycast(at + Vec3(dx, 300, dz), Vec3(0, -1, 0), 400, &hit));
                EXPECT_LT(hit.point.y, 0.5f)
                    << "at " << dx << ", " << dz << ": \"" << hit.collider->GetObject().Name() << "\"";
            }
    }
}

}  // namespace
