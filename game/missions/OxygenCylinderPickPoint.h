#pragma once
// A landing pad with oxygen cylinders (a solid collider). When the helicopter has rested on it
// for 2 s of game time, the helicopter is held still for 8 s while a cut scene loads the
// cylinders; then it is free again and the waypoint guide moves on. A pad loads once.

#include <cstdint>

#include "loop/Routine.h"
#include "scene/Component.h"
#include "scene/Handle.h"

namespace skylift {

class WaypointController;

class OxygenCylinderPickPoint : public sky::Component {
public:
    /// The cylinders standing on the pad; hidden once loaded.
    sky::Handle<sky::Object> Cylinders;
    sky::Handle<sky::Object> CutSceneCamera;
    sky::Handle<WaypointController> waypointController;
    int32_t waypointNumber = 0;

    void OnContactEnter(const sky::ContactNotice& notice) override;
    void OnContactStay(const sky::ContactNotice& notice) override;
    void OnContactExit(const sky::ContactNotice& notice) override;
    void OnFrame() override;

    sky::Routine pickupDelay();

    bool Picked() const { return isPicked; }
    float Timer() const { return timer; }
    /// The cylinders are aboard and the helicopter is free again.
    bool Loaded() const { return loaded_; }

private:
    void Touching(const sky::ContactNotice& notice);

    bool isPicked = false;
    bool isTimerStart = false;
    /// Seconds of the current contact, in scaled frame time.
    float timer = 0;
    bool loaded_ = false;
};

}  // namespace skylift
