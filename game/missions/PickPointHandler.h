#pragma once
// A rescue pick point: a trigger volume where a person waits. When the helicopter hovers in it
// with its ladder down, a cut scene plays (the helicopter is swapped for a dummy one, the
// person walks to its ladder and climbs); 7 s later the helicopter is back with the ladder up
// and the waypoint guide moves on.

#include <cstdint>

#include "loop/Routine.h"
#include "reflect/Reflect.h"
#include "scene/Component.h"
#include "scene/Handle.h"

namespace skylift {

class WaypointController;

class PickPointHandler : public sky::Component {
public:
    sky::Handle<sky::Object> cutSceneCamera;
    /// The person; its animation controller has the parameters "walking" and "climbing".
    sky::Handle<sky::Object> character;
    /// The foot of the dummy helicopter's ladder, where the person walks to.
    sky::TransformRef pickPointLadder;
    bool isWalking = false;
    /// Units per second.
    float walkingSpeed = 5;
    sky::Handle<sky::Object> DummyHeli;
    sky::Handle<WaypointController> waypointController;
    int32_t waypointNumber = 0;

    void OnTriggerEnter(const sky::TriggerNotice& notice) override;
    void OnTriggerStay(const sky::TriggerNotice& notice) override;
    void OnTriggerExit(const sky::TriggerNotice& notice) override;
    void OnFrame() override;

    /// The cut scene: the walk at once, the return of the helicopter 7 s later.
    sky::Routine rescuePickupDelay();
    /// Starts the walk (only while the helicopter's ladder is down).
    void Walking();

    /// The helicopter is in the pick point's volume (where the ladder button shows).
    bool PlayerInside() const { return playerInside_; }
    /// The pick-up has begun (the person is on the way up).
    bool Started() const { return started_; }
    /// The person is aboard and the helicopter is back.
    bool Done() const { return done_; }

private:
    void TryPickUp(const sky::TriggerNotice& notice);
    bool started_ = false;
    bool done_ = false;
    bool playerInside_ = false;
};

}  // namespace skylift
