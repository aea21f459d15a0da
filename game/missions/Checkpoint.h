#pragma once
// A ring of a checkpoint level: counts once when the helicopter leaves it, advances the
// waypoint guide and removes itself.

#include <cstdint>

#include "scene/Component.h"
#include "scene/Handle.h"

namespace skylift {

class Checkpoint : public sky::Component {
public:
    /// The object of the level's WaypointController (the waypoint guide); when unset, the
    /// guide inside the ring's own level.
    sky::Handle<sky::Object> waypointController;
    /// This ring's 1-based number in the guide's list.
    int32_t waypointNumber = 0;

    void OnTriggerExit(const sky::TriggerNotice& notice) override;
};

/// Calls WaypointEvent(number) then ChangeTarget() on the guide carried by an object: its
/// WaypointController, else the first component there that offers both. Missing guides are logged.
void AdvanceWaypointGuide(sky::Object* guide, int32_t number);

}  // namespace skylift
