// The shipped levels play fair: every objective stands on something and can be reached clear of
// the world, a rescue or oxygen level cannot be won before its people or cylinders are aboard,
// a container counts once wherever it is set down, and the storms are where the map has them.

#include <filesystem>
#include <set>

#include "data/SceneFile.h"
#include "flow/LevelManager.h"
#include "missions/DropContainerPoint.h"
#include "missions/DroppingContainerHandler.h"
#include "missions/FireEndScript.h"
#include "missions/OxygenCylinderPickPoint.h"
#include "missions/PickPointHandler.h"
#include "missions/Waypoint.h"
#include "missions/WaypointController.h"
#include "path/PathFollower.h"
#include "physics/BoxCollider.h"
#include "physics/TerrainCollider.h"
#include "shipped_levels_fixture.h"

namespace {

using sky::Vec3;

using worldtest::Box3;
using worldtest::Within;
using worldtest::WorldBox;

struct Solid {
    std::string name;
    Box3 box;
};

class ShippedObjectives : public worldtest::ShippedLevelsFixture {
protected:
    /// The shipped levels, with the world's terrain noted.
    std::vector<int> Levels() {
        std::vector<int> levels = ShippedLevelsFixture::Levels();
        terrain_ = engine->ActiveScene().FindComponents<sky::TerrainCollider>();
        return levels;
    }

    /// The solid colliders of the world as loaded and of a level's tree (triggers, walls and the
    /// helicopter's own left out).
    std::vector<Solid> Solids(sky::Object& level) const {
        std::vector<Solid> out;
        const sky::Transform& heli = Obj("Helicopter")->GetTransform();
        auto add = [&](const sky::BoxCollider& c) {
            if (c.isTrigger || c.GetObject().Tag() == "Boundary" || Within(c.GetTransform(), heli)) return;
            out.push_back({c.GetObject().Name(), WorldBox(c)});
        };
        for (const sky::BoxCollider* c : engine->ActiveScene().FindComponents<sky::BoxCollider>()) add(*c);
        for (const sky::BoxCollider* c : level.GetComponentsInChildren<sky::BoxCollider>(true)) add(*c);
        return out;
    }
    /// The highest ground under a point: the terrain's heights there, or 0.
    float TerrainHeight(float x, float z) const { return worldtest::TerrainHeight(terrain_, x, z); }
    /// Why the helicopter (12 m across with its rotor, 4 m tall) could not be at `p` ("" when it
    /// can): what it would stand in.
    std::string Obstruction(Vec3 p, const std::vector<Solid>& solids) const {
        const Box3 heli{p + Vec3(-6, 0.3f, -6), p + Vec3(6, 4, 6)};
        for (const Solid& s : solids)
            if (s.box.Overlaps(heli)) return "inside \"" + s.name + "\"";
        if (TerrainHeight(p.x, p.z) > p.y + 0.3f) return "under the terrain";
        return "";
    }
    /// Whether something solid (or the ground) carries a point: a top face within half a metre
    /// below it.
    bool StandsOnSomething(Vec3 p, const std::vector<Solid>& solids) const {
        if (p.y < 0.5f && p.y > -0.05f) return true;  // the ground
        if (std::abs(TerrainHeight(p.x, p.z) - p.y) < 0.5f) return true;
        for (const Solid& s : solids)
            if (p.x > s.box.lo.x && p.x < s.box.hi.x && p.z > s.box.lo.z && p.z < s.box.hi.z &&
                p.y - s.box.hi.y > -0.05f && p.y - s.box.hi.y < 0.5f)
                return true;
        return false;
    }

    std::vector<sky::TerrainCollider*> terrain_;
};

TEST_F(ShippedObjectives, EveryObjectiveStandsOnSomethingAndCanBeReachedClearOfTheWorld) {
    size_t checked = 0;
    for (int n : Levels()) {
        SCOPED_TRACE(list_[size_t(n)]);
        std::unique_ptr<sky::Object> tree = Build(n);
        const std::vector<Solid> solids = Solids(*tree);
        auto where = [](Vec3 p) {
            return " at " + std::to_string(int(p.x)) + ", " + std::to_string(int(p.y)) + ", " +
                   std::to_string(int(p.z));
        };
        // People to rescue: someone stands there, and the helicopter hovers 9 m above them.
        for (const skylift::PickPointHandler* pick :
             tree->GetComponentsInChildren<skylift::PickPointHandler>(true)) {
            const Vec3 p = pick->GetTransform().Position();
            EXPECT_TRUE(StandsOnSomething(p, solids)) << pick->GetObject().Name() << " floats" << where(p);
            EXPECT_EQ(Obstruction(p + Vec3(0, 9, 0), solids), "")
                << "hovering over " << pick->GetObject().Name();
            ++checked;
        }
        // Oxygen pads are landed on: room above them.
        for (const auto* pad : tree->GetComponentsInChildren<skylift::OxygenCylinderPickPoint>(true)) {
            const Box3 top = WorldBox(*pad->GetObject().GetComponent<sky::BoxCollider>());
            const Vec3 p((top.lo.x + top.hi.x) / 2, top.hi.y, (top.lo.z + top.hi.z) / 2);
            EXPECT_TRUE(StandsOnSomething(Vec3(p.x, top.lo.y, p.z), solids))
                << pad->GetObject().Name() << where(p);
            EXPECT_EQ(Obstruction(p, solids), "") << "landing on " << pad->GetObject().Name();
            ++checked;
        }
        // Fires are doused from above the top of their volume, where the stream reaches them.
        for (const skylift::FireEndScript* fire :
             tree->GetComponentsInChildren<skylift::FireEndScript>(true)) {
            const auto* volume = fire->GetObject().GetComponent<sky::BoxCollider>();
            ASSERT_NE(volume, nullptr);
            const Box3 b = WorldBox(*volume);
            const Vec3 p((b.lo.x + b.hi.x) / 2, b.hi.y + 6, (b.lo.z + b.hi.z) / 2);
            EXPECT_EQ(Obstruction(p, solids), "") << "hovering over " << fire->GetObject().Name() << where(p);
            ++checked;
        }
        // Finish pads are landed on.
        tree->ForEachInTree([&](sky::Object& o) {
            auto* pad = o.GetComponent<sky::BoxCollider>();
            if (o.Tag() != "Finish" || !pad || pad->isTrigger) return;
            const Box3 b = WorldBox(*pad);
            const Vec3 p((b.lo.x + b.hi.x) / 2, b.hi.y, (b.lo.z + b.hi.z) / 2);
            // A finish on a sailing ship moves with it; the ship's own tests see to its deck.
            if (o.GetComponentInParent<sky::PathFollower>()) return;
            EXPECT_EQ(Obstruction(p, solids), "") << "landing on " << o.Name() << where(p);
            ++checked;
        });
    }
    EXPECT_GE(checked, 20u);
}

// A rescue or oxygen level is won by any landing on a finish: none may be there to land on until
// the guide reaches its last waypoint, the one after the pick-ups.
TEST_F(ShippedObjectives, NoRescueOrOxygenLevelCanBeFinishedBeforeItsPickUps) {
    size_t checked = 0;
    for (int n : Levels()) {
        std::unique_ptr<sky::Object> tree = Build(n);
        const auto* level = tree->GetComponentInChildren<skylift::LevelHandler>(true);
        ASSERT_NE(level, nullptr);
        if (!level->rescueMission && !level->oxygenTanks) continue;
        SCOPED_TRACE(list_[size_t(n)]);
        const auto* guide = tree->GetComponentInChildren<skylift::WaypointController>(true);
        ASSERT_NE(guide, nullptr);
        ASSERT_FALSE(guide->waypointList.empty());
        const skylift::Waypoint* lastWaypoint = guide->waypointList.back().waypoint.Get();
        ASSERT_NE(lastWaypoint, nullptr);
        const sky::Transform& last = lastWaypoint->GetTransform();
        size_t finishes = 0;
        tree->ForEachInTree([&](sky::Object& o) {
            if (o.Tag() != "Finish") return;
            ++finishes;
            EXPECT_FALSE(o.ActiveInHierarchy()) << o.Name() << " can be landed on from the start";
            EXPECT_TRUE(Within(o.GetTransform(), last)) << o.Name() << " comes with the last waypoint";
        });
        EXPECT_GE(finishes, 1u) << "somewhere to land at the end";
        ++checked;
    }
    EXPECT_GE(checked, 4u);
    // Nor does the world hold one of its own.
    engine->ActiveScene().ForEachObject([](sky::Object& o) { EXPECT_NE(o.Tag(), "Finish") << o.Name(); });
}

// Containers are counted by the drop point they touch or, carrying their own counter, by
// touching anything tagged Drop. Set down on the other kind of target than the level meant, a
// container is counted once or not at all, never twice.
TEST_F(ShippedObjectives, AContainerCountsOnceWhereverItIsSetDown) {
    size_t checked = 0;
    for (int n : Levels()) {
        {
            std::unique_ptr<sky::Object> tree = Build(n);
            if (!tree->GetComponentInChildren<skylift::LevelHandler>(true)->saveContainers) continue;
        }
        SCOPED_TRACE(list_[size_t(n)]);
        Load("Game");
        engine->FindComponent<skylift::LevelManager>()->StartLevel(n);
        sky::SetTimeScale(1);
        Frames(2);
        skylift::LevelHandler* handler = level();
        ASSERT_NE(handler, nullptr);
        std::vector<sky::Object*> containers, pads, drops;  // drops: tagged Drop, without a drop point
        handler->GetObject().ForEachInTree([&](sky::Object& o) {
            if (o.Tag() == "Container") containers.push_back(&o);
            if (o.GetComponent<skylift::DropContainerPoint>())
                pads.push_back(&o);
            else if (o.Tag() == "Drop")
                drops.push_back(&o);
        });
        ASSERT_GE(int(containers.size()), handler->totalContainers);
        for (size_t i = 0; i < containers.size(); ++i) {
            sky::Object* container = containers[i];
            const bool selfCounting = container->GetComponent<skylift::DroppingContainerHandler>() != nullptr;
            // The target the level did not mean for it, where there is one.
            const std::vector<sky::Object*>& other =
                selfCounting ? (pads.empty() ? drops : pads) : (drops.empty() ? pads : drops);
            ASSERT_FALSE(other.empty());
            sky::Object* target = other[i % other.size()];
            const bool counts = target->GetComponent<skylift::DropContainerPoint>() ||
                                (selfCounting && target->Tag() == "Drop");
            SCOPED_TRACE(container->Name() + " on " + target->Name());
            // Set down: its bottom just into the target's top.
            const Box3 top = WorldBox(*target->GetComponent<sky::BoxCollider>());
            const Box3 box = WorldBox(*container->GetComponent<sky::BoxCollider>());
            const Vec3 at((top.lo.x + top.hi.x) / 2, top.hi.y + (box.hi.y - box.lo.y) / 2 - 0.05f,
                          (top.lo.z + top.hi.z) / 2);
            const int before = handler->currentContainer;
            container->GetTransform().SetPosition(at);
            Frames(3);
            EXPECT_EQ(handler->currentContainer - before, counts ? 1 : 0);
            // Out of the way of the next one.
            container->GetTransform().SetPosition(at + Vec3(0, 40 + 5 * float(i), 0));
            Frames(2);
            ++checked;
        }
    }
    EXPECT_GE(checked, 6u);
}

// The storms of the level table: rain and the dark sky in these levels only.
TEST_F(ShippedObjectives, StormsAreWhereTheMapHasThem) {
    const std::set<int> storms = {10, 12, 15, 20};
    for (int n : Levels()) {
        std::unique_ptr<sky::Object> tree = Build(n);
        EXPECT_EQ(tree->GetComponentInChildren<skylift::LevelHandler>(true)->extreameWeather,
                  storms.count(n) == 1)
            << list_[size_t(n)];
    }
}

}  // namespace
