#pragma once
// The helicopter's water tank, on the volume that dips into water sources (objects named
// "Water"): it fills the tank while it stays in one, drains it while the stream runs and ends
// the stream when the tank runs dry, closing the doors and the water button. The level itself
// is the HUD's waterfillCount.

#include "scene/Component.h"
#include "scene/Handle.h"

namespace skylift {

class WaterTank : public sky::Component {
public:
    /// True while the tank's volume stays in a water source.
    bool filling = false;
    bool isCounting = false;
    /// The falling water: the stream the water button shows; its first child carries the
    /// stream's trigger box.
    sky::Handle<sky::Object> water;

    void OnTriggerEnter(const sky::TriggerNotice& notice) override;
    void OnTriggerStay(const sky::TriggerNotice& notice) override;
    void OnTriggerExit(const sky::TriggerNotice& notice) override;
    /// One fill step and one drain step per frame, 0.25 each.
    void OnFrame() override;
};

}  // namespace skylift
