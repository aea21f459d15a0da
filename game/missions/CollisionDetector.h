#pragma once
// A trigger volume along a chased vehicle's path: when the car passes, it advances the
// level's waypoint guide (firing the waypoint's event list first).

#include <cstdint>

#include "reflect/Reflect.h"
#include "scene/Component.h"
#include "scene/Handle.h"

namespace skylift {

class WaypointController;

class CollisionDetector : public sky::Component {
public:
    /// The level's waypoint guide.
    sky::Handle<WaypointController> waypointController;
    /// 1-based number of the waypoint this detector stands for.
    int32_t waypointNumber = 0;

    void OnTriggerEnter(const sky::TriggerNotice& notice) override;

    bool Fired() const { return fired_; }

private:
    /// A detector counts once: a car that comes round again must not move the guide twice.
    bool fired_ = false;
};

}  // namespace skylift
