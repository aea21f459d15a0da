#pragma once
// One waypoint of a level's guide. It does nothing by itself: the mission objects decide when
// an objective is met and advance the guide with the waypoint's number.

#include <cstdint>

#include "scene/Component.h"
#include "scene/Handle.h"

namespace skylift {

class WaypointController;

class Waypoint : public sky::Component {
public:
    /// Authoring size of the waypoint's marker; nothing reads it while the game runs.
    int32_t radius = 0;
    sky::Handle<WaypointController> waypointController;
    /// 1-based number in the guide's list: what mission objects pass to WaypointEvent.
    int32_t waypointNumber = 0;
};

}  // namespace skylift
