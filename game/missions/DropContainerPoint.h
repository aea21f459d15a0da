#pragma once
// A drop point (a solid collider): a container that touches it is released onto it, counted,
// and the waypoint guide moves on. The container then falls under physics for 4 s and stays
// where it came to rest.

#include <cstdint>

#include "scene/Component.h"
#include "scene/Handle.h"

namespace skylift {

class WaypointController;

class DropContainerPoint : public sky::Component {
public:
    sky::Handle<WaypointController> waypointController;
    int32_t waypointNumber = 0;

    void OnContactEnter(const sky::ContactNotice& notice) override;
};

}  // namespace skylift
