/*
 * Counts a ring when the player leaves its volume, moves the waypoint guide on and destroys the
 * ring's object. The guide comes from the ring's own reference or from a search, and
 * AdvanceWaypointGuide then finds the component on it that takes the step.
 */
#include "missions/Checkpoint.h"

#include "core/Log.h"
#include "flow/LevelHandler.h"
#include "loop/Engine.h"
#include "missions/WaypointController.h"
#include "reflect/Reflect.h"

namespace skylift {

SKY_REGISTER(Checkpoint) {
    r.Field("waypointController", &Checkpoint::waypointController);
    r.Field("waypointNumber", &Checkpoint::waypointNumber);
}

void AdvanceWaypointGuide(sky::Object* guide, int32_t number) {
    if (!guide) {
        sky::LogWarning("Checkpoint: no waypoint guide to advance");
        return;
    }
    if (auto* controller = guide->GetComponent<WaypointController>()) {
        AdvanceGuide(controller, number);
        return;
    }
    for (const auto& c : guide->Components()) {
        const sky::TypeInfo* type = c->Type();
        // Both methods have to be found before either is called, so a component with only one of
        // them never receives half a step.
        if (c->MarkedForRemoval() || !type || !type->FindMethod("WaypointEvent") ||
            !type->FindMethod("ChangeTarget"))
            continue;
        c->CallMethod("WaypointEvent", sky::MethodArg(int(number)));
        c->CallMethod("ChangeTarget");
        return;
    }
    sky::LogWarning("Checkpoint: \"" + guide->Name() + "\" carries no waypoint guide");
}

void Checkpoint::OnTriggerExit(const sky::TriggerNotice& notice) {
    if (!notice.other || notice.other->Tag() != "Player") return;
    LevelHandler* level = GetObject().GetComponentInParent<LevelHandler>();
    if (level && level->checkPointLevel) {
        ++level->currentCheckpoints;
        // Tested after the increment and for equality: with 3 rings in total, the third one sets
        // the flag.
        if (level->currentCheckpoints == level->totalCheckpoints) level->allCheckpointsAchieved = true;
    }
    sky::Object* guide = waypointController.Get();
    // A ring without its own reference follows the guide of the level it belongs to.
    if (!guide) {
        // Searching inside the level keeps the ring from moving another level's guide; a ring
        // outside a level has only the engine-wide search.
        WaypointController* levelGuide = level
                                             ? level->GetObject().GetComponentInChildren<WaypointController>()
                                             : sky::Engine::Get().FindComponent<WaypointController>();
        if (levelGuide) guide = &levelGuide->GetObject();
    }
    AdvanceWaypointGuide(guide, waypointNumber);
    sky::LogNoise("here is collided with Player");
    // Comes last because it removes the object this component belongs to.
    sky::Destroy(&GetObject());
}

}  // namespace skylift
