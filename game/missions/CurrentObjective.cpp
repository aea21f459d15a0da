#include "missions/CurrentObjective.h"

#include <algorithm>
#include <limits>

#include "flow/FlowUtil.h"
#include "flow/GameManager.h"
#include "flow/LevelHandler.h"
#include "hud/GamePlayUiManager.h"
#include "loop/Engine.h"
#include "missions/ChaseableCar.h"
#include "missions/Checkpoint.h"
#include "missions/DropContainerPoint.h"
#include "missions/DroppingContainerHandler.h"
#include "missions/FireEndScript.h"
#include "missions/MissionLinks.h"
#include "missions/OxygenCylinderPickPoint.h"
#include "missions/PickPointHandler.h"
#include "missions/WaterTank.h"
#include "missions/Waypoint.h"
#include "physics/BoxCollider.h"

namespace skylift {

namespace {

using Kind = Objective::Kind;

// A full tank reads this on the HUD; the last quarter never leaves it.
constexpr float kTankFull = 100, kTankDry = 0.25f;

bool Live(const sky::Object& o) { return o.ActiveInHierarchy() && !o.MarkedForRemoval(); }

// The world centre of an object's box collider, or its position.
sky::Vec3 BoxCentre(const sky::Object& o) {
    const sky::Transform& t = o.GetTransform();
    if (const auto* box = o.GetComponent<sky::BoxCollider>()) return t.TransformPoint(box->center);
    return t.Position();
}

// The middle of the top face of an object's box collider (a pad's surface).
sky::Vec3 BoxTop(const sky::Object& o) {
    const sky::Transform& t = o.GetTransform();
    if (const auto* box = o.GetComponent<sky::BoxCollider>())
        return t.TransformPoint(box->center + sky::Vec3(0, box->size.y * 0.5f, 0));
    return t.Position();
}

float Flat2(sky::Vec3 a, sky::Vec3 b) {
    const sky::Vec2 d(a.x - b.x, a.z - b.z);
    return glm::dot(d, d);
}

Objective Make(Kind kind, const sky::Object& o, sky::Vec3 point, bool fromAbove) {
    Objective out;
    out.kind = kind;
    out.object = const_cast<sky::Object*>(&o);
    out.point = point;
    out.fromAbove = fromAbove;
    return out;
}

// The nearest live object of the tree with the tag, by horizontal distance.
sky::Object* NearestTagged(sky::Object& root, const char* tag, sky::Vec3 from) {
    sky::Object* best = nullptr;
    float bestDistance = std::numeric_limits<float>::max();
    root.ForEachInTree(
        [&](sky::Object& o) {
            if (o.Tag() != tag || !Live(o)) return;
            const float d = Flat2(o.GetTransform().Position(), from);
            if (d < bestDistance) {
                bestDistance = d;
                best = &o;
            }
        },
        false);
    return best;
}

Objective FinishPad(sky::Object& root, sky::Vec3 heli) {
    if (sky::Object* pad = NearestTagged(root, "Finish", heli))
        return Make(Kind::Pad, *pad, BoxTop(*pad), true);
    return {};
}

// The live component of the lowest guide number for which `open` holds.
template <class T, class Open>
T* NextInGuide(sky::Object& root, Open open) {
    T* best = nullptr;
    for (T* c : root.GetComponentsInChildren<T>(false))
        if (Live(c->GetObject()) && open(*c) && (!best || c->waypointNumber < best->waypointNumber)) best = c;
    return best;
}

Objective Rings(const LevelHandler& level, sky::Object& root, sky::Vec3 heli) {
    if (!level.allCheckpointsAchieved)
        if (auto* ring = NextInGuide<Checkpoint>(root, [](const Checkpoint&) { return true; }))
            return Make(Kind::Ring, ring->GetObject(), BoxCentre(ring->GetObject()), false);
    return FinishPad(root, heli);
}

Objective Rescue(sky::Object& root, sky::Vec3 heli) {
    // A pick-up switches its pick point's volume off.
    auto waiting = [](const PickPointHandler& p) {
        const auto* box = p.GetObject().GetComponent<sky::BoxCollider>();
        return box && box->Enabled();
    };
    if (auto* point = NextInGuide<PickPointHandler>(root, waiting))
        return Make(Kind::PickPoint, point->GetObject(), point->GetTransform().Position(), true);
    return FinishPad(root, heli);
}

Objective Oxygen(sky::Object& root, sky::Vec3 heli) {
    auto waiting = [](const OxygenCylinderPickPoint& p) { return !p.Picked(); };
    if (auto* pad = NextInGuide<OxygenCylinderPickPoint>(root, waiting))
        return Make(Kind::Pad, pad->GetObject(), BoxTop(pad->GetObject()), true);
    return FinishPad(root, heli);
}

// The water source to fill from: the level's own, else the world's lake. The point is the
// part of its surface nearest the helicopter.
Objective Water(sky::Object& root, sky::Vec3 heli) {
    sky::Object* water = nullptr;
    root.ForEachInTree(
        [&](sky::Object& o) {
            if (!water && o.Name() == "Water" && o.GetComponent<sky::BoxCollider>()) water = &o;
        },
        false);
    if (!water) {
        // The world's lake: a search of the whole scene, so it is remembered for the level.
        static sky::Handle<sky::Object> lake;
        static const sky::Object* lakeFor = nullptr;
        if (lakeFor != &root || !lake) {
            lake = sky::Engine::Get().Find("Water");
            lakeFor = &root;
        }
        water = lake.Get();
    }
    if (!water) return {};
    sky::Vec3 point = BoxTop(*water);
    if (const auto* box = water->GetComponent<sky::BoxCollider>()) {
        const sky::Transform& t = water->GetTransform();
        const sky::Vec3 local = t.InverseTransformPoint(heli) - box->center;
        const sky::Vec3 half = box->size * 0.5f;
        point = t.TransformPoint(box->center + sky::Vec3(std::clamp(local.x, -half.x, half.x), half.y,
                                                         std::clamp(local.z, -half.z, half.z)));
    }
    return Make(Kind::Water, *water, point, true);
}

Objective Fire(sky::Object& root, sky::Vec3 heli) {
    const GamePlayUiManager* hud = GamePlayUiManager::instance;
    const float tank = hud ? hud->waterfillCount : 0;
    const WaterTank* bucket = sky::Engine::Get().FindComponentCached<WaterTank>();
    // Water first: while the tank is dry, and while the bucket is in the water and not full.
    if (tank <= kTankDry || (bucket && bucket->filling && tank < kTankFull)) return Water(root, heli);
    for (FireEndScript* fire : root.GetComponentsInChildren<FireEndScript>(false))
        if (Live(fire->GetObject()) && fire->FireHealth > 0)
            return Make(Kind::Fire, fire->GetObject(), BoxCentre(fire->GetObject()), true);
    return {};
}

// A drop pad that already holds a delivered container (containers are guide waypoints and
// become children of the pad they are set on).
bool Occupied(const sky::Object& drop) {
    for (const auto& child : drop.Children())
        if (child->GetComponent<Waypoint>()) return true;
    return false;
}

Objective Cargo(const LevelHandler& level, sky::Object& root, sky::Vec3 heli) {
    if (level.allContainersDropped) return FinishPad(root, heli);
    const sky::Object* player = PlayerObject();
    sky::Object* carried = nullptr;
    std::vector<sky::Object*> waiting;
    root.ForEachInTree(
        [&](sky::Object& o) {
            if (o.Tag() != "Container" || !Live(o)) return;
            if (player && o.GetTransform().IsChildOf(player->GetTransform()))
                carried = &o;
            else
                waiting.push_back(&o);
        },
        false);
    // The same search as above: by horizontal distance from the helicopter.
    auto nearest = [&](const std::vector<sky::Object*>& candidates) {
        sky::Object* best = nullptr;
        float bestDistance = std::numeric_limits<float>::max();
        for (sky::Object* o : candidates) {
            const float d = Flat2(o->GetTransform().Position(), heli);
            if (d < bestDistance) {
                bestDistance = d;
                best = o;
            }
        }
        return best;
    };
    if (carried) {
        // A container that counts itself goes onto anything tagged Drop (a truck's bed);
        // the others onto a drop pad.
        const bool countsItself = carried->GetComponent<DroppingContainerHandler>() != nullptr;
        std::vector<sky::Object*> drops;
        root.ForEachInTree(
            [&](sky::Object& o) {
                if (!Live(o) || Occupied(o)) return;
                if (countsItself ? o.Tag() == "Drop" : o.GetComponent<DropContainerPoint>() != nullptr)
                    drops.push_back(&o);
            },
            false);
        if (sky::Object* drop = nearest(drops)) return Make(Kind::Drop, *drop, BoxTop(*drop), true);
        return {};
    }
    if (sky::Object* box = nearest(waiting)) return Make(Kind::Container, *box, BoxCentre(*box), true);
    return FinishPad(root, heli);
}

Objective Vehicle(sky::Object& root, bool target) {
    for (ChaseableCar* car : root.GetComponentsInChildren<ChaseableCar>(false)) {
        if (car->isTank != target || !Live(car->GetObject())) continue;
        return Make(target ? Kind::Target : Kind::Vehicle, car->GetObject(),
                    car->GetTransform().Position() + sky::Vec3(0, 1, 0), false);
    }
    return {};
}

}  // namespace

Objective ObjectiveOf(const LevelHandler& level, sky::Vec3 heli) {
    sky::Object& root = const_cast<sky::Object&>(level.GetObject());
    if (level.checkPointLevel) return Rings(level, root, heli);
    if (level.chaseLevel || level.policeChase) return Vehicle(root, false);
    if (level.isTankChase) return Vehicle(root, true);
    if (level.rescueMission) return Rescue(root, heli);
    if (level.oxygenTanks) return Oxygen(root, heli);
    if (level.waterTank) return Fire(root, heli);
    if (level.saveContainers) return Cargo(level, root, heli);
    return FinishPad(root, heli);
}

Objective CurrentObjective() {
    // Several readers ask in each frame (the cameras, the opening shot, the run's measure).
    static const sky::Engine* engine = nullptr;
    static const GameManager* scene = nullptr;
    static uint64_t frame = ~uint64_t(0);
    static Objective cached;
    sky::Engine& now = sky::Engine::Get();
    const bool gone = cached.kind != Kind::None && !cached.object.Get();
    if (engine != &now || scene != GameManager::instance || frame != now.FrameCount() || gone) {
        engine = &now;
        scene = GameManager::instance;
        frame = now.FrameCount();
        cached = {};
        const GameManager* gm = GameManager::instance;
        const GamePlayUiManager* hud = GamePlayUiManager::instance;
        const LevelHandler* level = GameManager::CurrentLevel();
        const sky::Object* heli = PlayerObject();
        const bool ended = (gm && gm->isGameOver) || (hud && (hud->isFinish || IsShown(hud->finishScreen)));
        if (level && heli && !ended && !level->levelComplete)
            cached = ObjectiveOf(*level, heli->GetTransform().Position());
    }
    return cached;
}

}  // namespace skylift
