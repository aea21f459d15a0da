#pragma once
// On the helicopter's water stream: every physics step the stream stays on a fire (an object
// tagged "fire" with a FireEndScript) lowers its health by 0.5; the first touch starts putting
// out its flame objects one by one; a fire found at 0 is out and wins the level, once.

#include <cstdint>
#include <vector>

#include "loop/Routine.h"
#include "scene/Component.h"
#include "scene/Handle.h"

namespace sky {
class Collider;
}

namespace skylift {

class FireEndScript;

class DetectFire : public sky::Component {
public:
    void OnPhysicsStep() override;
    void OnTriggerEnter(const sky::TriggerNotice& notice) override;
    void OnTriggerStay(const sky::TriggerNotice& notice) override;
    void OnTriggerExit(const sky::TriggerNotice& notice) override;

    /// Switches a fire's flame objects off, one every 0.5 s. It runs on the fire itself, so that
    /// it keeps its schedule when the stream slides off or is closed, and uses nothing of this
    /// stream's. (A member only because clang 14 cannot build it static with UBSan and debug
    /// information, as the fuzz targets are built: "Cannot represent a difference across sections".)
    sky::Routine delayedfire(sky::Handle<FireEndScript> fire) const;

    bool FireEnded() const { return isFirEnd; }

private:
    void Douse(const sky::TriggerNotice& notice);

    sky::Handle<sky::Collider> BR;
    /// Set when the stream slid off a fire; cleared when it comes onto one again.
    bool isStay = false;
    bool isFirEnd = false;

    // A fire is doused once per physics step, however many of its volumes (or the two sides of
    // two overlapping triggers) report the touch.
    uint64_t physicsSteps_ = 0;
    uint64_t dousedStep_ = 0;
    std::vector<sky::Handle<FireEndScript>> dousedThisStep_;
};

}  // namespace skylift
