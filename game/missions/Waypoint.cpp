/*
 * Registers the waypoint's three fields with reflection, under the same names as the members.
 */
#include "missions/Waypoint.h"

#include "missions/WaypointController.h"
#include "reflect/Reflect.h"

namespace skylift {

SKY_REGISTER(Waypoint) {
    r.Field("radius", &Waypoint::radius);
    r.Field("waypointController", &Waypoint::waypointController);
    r.Field("waypointNumber", &Waypoint::waypointNumber);
}

}  // namespace skylift
