#pragma once
// Turns its object about its parent's up axis towards the player's helicopter, at a limited rate.

#include "reflect/Reflect.h"
#include "scene/Component.h"

namespace skylift {

class TurretAim : public sky::Component {
public:
    /// Degrees per second.
    float turnSpeed = 45;

    void OnFrame() override;
};

}  // namespace skylift
