/*
 * Advances a waypoint guide the first time something tagged "Car" enters the trigger.
 */
#include "missions/CollisionDetector.h"

#include "core/Log.h"
#include "missions/WaypointController.h"

namespace skylift {

SKY_REGISTER(CollisionDetector) {
    r.Field("waypointController", &CollisionDetector::waypointController);
    r.Field("waypointNumber", &CollisionDetector::waypointNumber);
}

void CollisionDetector::OnTriggerEnter(const sky::TriggerNotice& notice) {
    if (fired_ || notice.otherTag != "Car") return;
    // Set before the guide moves, so an entry arriving during that call is ignored too.
    fired_ = true;
    sky::LogNoise("Car detectedddddd");
    AdvanceGuide(waypointController.Get(), waypointNumber);
}

}  // namespace skylift
