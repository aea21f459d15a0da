#pragma once
// Spins a rotor about one of its local axes at the speed the flight model sets.

#include "physics/Collider.h"
#include "scene/Component.h"

namespace skylift {

class HeliRotorController : public sky::Component {
public:
    /// Local axis to spin about (X = 0, Y = 1, Z = 2).
    sky::Axis RotateAxis = sky::Axis::Y;

    /// Spin speed in degrees per second.
    float RotarSpeed() const { return _rotarSpeed; }
    /// Stored clamped to [0, 3000].
    void RotarSpeed(float value);

    void OnFrame() override;

    float RotateDegree() const { return rotateDegree; }

private:
    float _rotarSpeed = 0;
    float rotateDegree = 0;
};

}  // namespace skylift
