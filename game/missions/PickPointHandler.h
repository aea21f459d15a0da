#pragma once
// A rescue pick point: a trigger volume where a person waits. When the helicopter hovers in it
// with its ladder down, a cut scene plays (the helicopter is swapped for a dummy one, the
// person walks to its ladder and climbs); 7 s later the helicopter is back with the ladder up
// and the waypoint guide moves on. Its label names the ALTITUDE below which the ladder reaches.

#include <cstdint>
#include <string>

#include "loop/Routine.h"
#include "reflect/Reflect.h"
#include "scene/Component.h"
#include "scene/Handle.h"

namespace sky {
class WorldText;
}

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
    /// The label over the column; `reachText` with {reach} the altitude of ReachAltitude().
    sky::Handle<sky::WorldText> reachLabel;
    std::string reachText = "LOWER THE LADDER BELOW {reach} m";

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
    /// The ALTITUDE reading (whole metres) that the helicopter must be under for the volume to
    /// hold it: below it, straight over the ring, the ladder works.
    int ReachAltitude() const;
    /// The helicopter is straight over the volume (give or take a few metres) but higher than
    /// it reaches.
    bool PlayerAbove() const;
    /// The pick-up has begun (the person is on the way up).
    bool Started() const { return started_; }
    /// The person is aboard and the helicopter is back.
    bool Done() const { return done_; }

private:
    void ShowReach();
    void TryPickUp(const sky::TriggerNotice& notice);
    bool started_ = false;
    bool done_ = false;
    bool playerInside_ = false;
};

}  // namespace skylift
