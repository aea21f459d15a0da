#pragma once
// Spins a display model's rotor at a steady speed, so the hangar and the menu's stage show
// the helicopters idling.

#include "scene/Component.h"

namespace skylift {

class StoreHeliFan : public sky::Component {
public:
    /// True: about the rotor's local up (Y) axis; false: about its local Z axis.
    bool rotY = true;
    /// Degrees per second.
    float speed = 10;

    void OnFrame() override;
};

}  // namespace skylift
