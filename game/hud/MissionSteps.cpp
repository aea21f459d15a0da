/*
 * Works out on each call which step of its mission a level is on, from the present state of the
 * level's objects. Current gathers handles to those objects when it is given a different level,
 * then picks a case by mission type and reads them afresh. No progress is stored between calls, so
 * a step can go back as well as forward, as when the player leaves a pick-up volume.
 */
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

// The first flag set wins: a level with both chaseLevel and isTankChase counts as Chase. Current
// and StepCount both choose through here, so they agree on the type.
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

// False for a null car too, so a caller that reads false as near has to test the car itself.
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

MissionStep FireStep() {
    GameManager* gm = GameManager::instance;
    const HelicopterController* heli = gm ? gm->Helicopter() : nullptr;
    const sky::Object* stream = heli ? heli->water.Get() : nullptr;
    // Tested before the fill count, so the step stays at 2 while the stream is active even if the
    // count drops below 100.
    if (stream && stream->ActiveInHierarchy()) return {2, 0, 0};
    const GamePlayUiManager* hud = GamePlayUiManager::instance;
    return {hud && hud->waterfillCount >= 100 ? size_t(1) : size_t(0), 0, 0};
}

}  // namespace

void MissionSteps::Gather(const LevelHandler& l) {
    level_ = const_cast<LevelHandler*>(&l);
    sky::Object& root = const_cast<sky::Object&>(l.GetObject());
    // The lists are emptied first, since they still hold the previous level's handles. Objects
    // added to the level after this are not picked up until the level changes.
    picks_.clear();
    for (PickPointHandler* pick : root.GetComponentsInChildren<PickPointHandler>(true))
        picks_.emplace_back(pick);
    pads_.clear();
    for (OxygenCylinderPickPoint* pad : root.GetComponentsInChildren<OxygenCylinderPickPoint>(true))
        pads_.emplace_back(pad);
    finishes_.clear();
    root.ForEachInTree([&](sky::Object& o) {
        if (o.Tag() == "Finish") finishes_.emplace_back(&o);
    });
    car_ = root.GetComponentInChildren<ChaseableCar>(true);
}

MissionStep MissionSteps::Current(const LevelHandler& l) {
    if (level_.Get() != &l) Gather(l);
    switch (TypeOf(l)) {
        case Mission::Checkpoints:
            if (l.allCheckpointsAchieved) return {1, 0, 0};
            return {0, l.currentCheckpoints, l.totalCheckpoints};
        case Mission::Containers:
            if (l.allContainersDropped) return {2, 0, 0};
            return {CarryingContainer() ? size_t(1) : size_t(0), l.currentContainer, l.totalContainers};
        case Mission::Rescue: {
            MissionStep s;
            bool boarding = false, inside = false;
            for (const auto& handle : picks_) {
                const PickPointHandler* pick = handle.Get();
                // An object that is gone drops out of both counts: with one of three gone, the
                // total is 2.
                if (!pick) continue;
                ++s.total;
                if (pick->Done())
                    ++s.done;
                else if (pick->Started())
                    boarding = true;
                else if (pick->PlayerInside())
                    inside = true;
            }
            if (s.done == s.total) return {3, 0, 0};
            // Boarding outranks being inside a volume: with three picks, one done, one started and
            // the player inside the third, the result is index 2 with 1 of 3.
            s.index = boarding ? 2 : inside ? 1 : 0;
            return s;
        }
        case Mission::Fire:
            return FireStep();
        case Mission::Chase: {
            const ChaseableCar* car = car_.Get();
            if (!FarFrom(car)) return {0, 0, 0};
            return {car->PlayerAhead() ? size_t(2) : size_t(1), 0, 0};
        }
        case Mission::Police: {
            const ChaseableCar* car = car_.Get();
            // Null has to be tested here, as !FarFrom alone would make a missing car count as
            // near.
            return {car && !FarFrom(car) ? size_t(1) : size_t(0), 0, 0};
        }
        case Mission::Ship: {
            GameManager* gm = GameManager::instance;
            const sky::Object* heli = gm ? gm->_player.Get() : nullptr;
            float nearest = 1e30f;
            for (const auto& pad : finishes_)
                if (heli && pad) {
                    const sky::Vec3 d = pad->GetTransform().Position() - heli->GetTransform().Position();
                    // Height is left out: a pad 48 away in x and 64 in z is 80 away however high
                    // the helicopter is, and since the test below is strict, 80 still gives step
                    // 0.
                    nearest = std::min(nearest, glm::length(sky::Vec2(d.x, d.z)));
                }
            return {nearest < kShipPadNear ? size_t(1) : size_t(0), 0, 0};
        }
        case Mission::Tank: {
            const ChaseableCar* car = car_.Get();
            return {car && car->targetLocked ? size_t(1) : size_t(0), 0, 0};
        }
        case Mission::Oxygen: {
            MissionStep s;
            bool loading = false;
            for (const auto& handle : pads_) {
                const OxygenCylinderPickPoint* pad = handle.Get();
                if (!pad) continue;
                ++s.total;
                if (pad->Loaded()) ++s.done;
                // Resting on it (its timer runs) or loading.
                else if (pad->Picked() || pad->Timer() > 0)
                    loading = true;
            }
            if (s.done == s.total) return {2, 0, 0};
            s.index = loading ? 1 : 0;
            return s;
        }
        case Mission::None:
            break;
    }
    return {};
}

// Each count is one more than the highest index Current returns for that type: Rescue goes up to
// 3, so it has 4.
size_t StepCount(const LevelHandler& l) {
    switch (TypeOf(l)) {
        case Mission::Rescue:
            return 4;
        case Mission::Chase:
        case Mission::Containers:
        case Mission::Fire:
        case Mission::Oxygen:
            return 3;
        case Mission::Checkpoints:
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
