#include "hud/MissionSteps.h"

#include <algorithm>

#include "flow/GameManager.h"
#include "flow/LevelHandler.h"
#include "helicopter/HelicopterController.h"
#include "hud/GamePlayUiManager.h"
#include "missions/ChaseableCar.h"
#include "missions/OxygenCylinderPickPoint.h"
#include "missions/PickPointHandler.h"

namespace skylift {

namespace {

enum class Mission { None, Checkpoints, Chase, Police, Ship, Tank, Rescue, Fire, Containers, Oxygen };

Mission TypeOf(const LevelHandler& l) {
    if (l.checkPointLevel) return Mission::Checkpoints;
    if (l.chaseLevel) return Mission::Chase;
    if (l.policeChase) return Mission::Police;
    if (l.shipParking) return Mission::Ship;
    if (l.isTankChase) return Mission::Tank;
    if (l.rescueMission) return Mission::Rescue;
    if (l.waterTank) return Mission::Fire;
    if (l.saveContainers) return Mission::Containers;
    if (l.oxygenTanks) return Mission::Oxygen;
    return Mission::None;
}

sky::Object& Root(const LevelHandler& l) { return const_cast<sky::Object&>(l.GetObject()); }

const ChaseableCar* ChasedOf(const LevelHandler& l) { return Root(l).GetComponentInChildren<ChaseableCar>(true); }

bool FarFrom(const ChaseableCar* car) { return car && car->distance > car->dangerDistance; }

// A container hangs on the magnet (it is parented to it when taken).
bool CarryingContainer() {
    GameManager* gm = GameManager::instance;
    sky::Object* rope = gm ? gm->magneticRope.Get() : nullptr;
    if (!rope) return false;
    bool carried = false;
    rope->ForEachInTree([&](sky::Object& o) { carried = carried || o.Tag() == "Container"; }, false);
    return carried;
}

float ShipPadDistance(const LevelHandler& l) {
    GameManager* gm = GameManager::instance;
    const sky::Object* heli = gm ? gm->_player.Get() : nullptr;
    if (!heli) return 1e30f;
    float nearest = 1e30f;
    Root(l).ForEachInTree([&](sky::Object& o) {
        if (o.Tag() != "Finish") return;
        const sky::Vec3 d = o.GetTransform().Position() - heli->GetTransform().Position();
        nearest = std::min(nearest, glm::length(sky::Vec2(d.x, d.z)));
    });
    return nearest;
}

MissionStep RescueStep(const LevelHandler& l) {
    MissionStep s;
    bool boarding = false, inside = false;
    for (const PickPointHandler* pick : Root(l).GetComponentsInChildren<PickPointHandler>(true)) {
        ++s.total;
        if (pick->Done()) ++s.done;
        else if (pick->Started()) boarding = true;
        else if (pick->PlayerInside()) inside = true;
    }
    if (s.done == s.total) return {3, 0, 0};
    s.index = boarding ? 2 : inside ? 1 : 0;
    return s;
}

MissionStep OxygenStep(const LevelHandler& l) {
    MissionStep s;
    bool loading = false;
    for (const OxygenCylinderPickPoint* pad : Root(l).GetComponentsInChildren<OxygenCylinderPickPoint>(true)) {
        ++s.total;
        if (pad->Loaded()) ++s.done;
        // Resting on it (its timer runs) or loading.
        else if (pad->Picked() || pad->Timer() > 0) loading = true;
    }
    if (s.done == s.total) return {2, 0, 0};
    s.index = loading ? 1 : 0;
    return s;
}

MissionStep FireStep() {
    GameManager* gm = GameManager::instance;
    const HelicopterController* heli = gm ? gm->Helicopter() : nullptr;
    const sky::Object* stream = heli ? heli->water.Get() : nullptr;
    if (stream && stream->ActiveInHierarchy()) return {2, 0, 0};
    const GamePlayUiManager* hud = GamePlayUiManager::instance;
    return {hud && hud->waterfillCount >= 100 ? size_t(1) : size_t(0), 0, 0};
}

}  // namespace

MissionStep CurrentStep(const LevelHandler& l) {
    switch (TypeOf(l)) {
        case Mission::Checkpoints:
            if (l.allCheckpointsAchieved) return {1, 0, 0};
            return {0, l.currentCheckpoints, l.totalCheckpoints};
        case Mission::Containers:
            if (l.allContainersDropped) return {2, 0, 0};
            return {CarryingContainer() ? size_t(1) : size_t(0), l.currentContainer, l.totalContainers};
        case Mission::Rescue:
            return RescueStep(l);
        case Mission::Fire:
            return FireStep();
        case Mission::Chase:
            return {FarFrom(ChasedOf(l)) ? size_t(1) : size_t(0), 0, 0};
        case Mission::Police: {
            const ChaseableCar* car = ChasedOf(l);
            return {car && !FarFrom(car) ? size_t(1) : size_t(0), 0, 0};
        }
        case Mission::Ship:
            return {ShipPadDistance(l) < kShipPadNear ? size_t(1) : size_t(0), 0, 0};
        case Mission::Tank: {
            const ChaseableCar* car = ChasedOf(l);
            return {car && car->targetLocked ? size_t(1) : size_t(0), 0, 0};
        }
        case Mission::Oxygen:
            return OxygenStep(l);
        case Mission::None:
            break;
    }
    return {};
}

size_t StepCount(const LevelHandler& l) {
    switch (TypeOf(l)) {
        case Mission::Rescue:
            return 4;
        case Mission::Containers:
        case Mission::Fire:
        case Mission::Oxygen:
            return 3;
        case Mission::Checkpoints:
        case Mission::Chase:
        case Mission::Police:
        case Mission::Ship:
        case Mission::Tank:
            return 2;
        case Mission::None:
            break;
    }
    return 0;
}

}  // namespace skylift
