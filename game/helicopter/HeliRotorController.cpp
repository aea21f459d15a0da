#include "helicopter/HeliRotorController.h"

#include <algorithm>
#include <cmath>

#include "loop/Engine.h"
#include "reflect/Reflect.h"

namespace skylift {

SKY_REGISTER(HeliRotorController) { r.Field("RotateAxis", &HeliRotorController::RotateAxis); }

void HeliRotorController::RotarSpeed(float value) {
    // NaN would poison the angle for good; treat it as a stopped rotor.
    if (std::isnan(value)) value = 0;
    _rotarSpeed = std::clamp(value, 0.0f, 3000.0f);
}

void HeliRotorController::OnFrame() {
    rotateDegree = std::fmod(rotateDegree + _rotarSpeed * sky::DeltaTime(), 360.0f);
    // The turn each frame is the accumulated angle, relative to the current orientation.
    sky::Vec3 euler{0};
    switch (RotateAxis) {
        case sky::Axis::X:
            euler = {rotateDegree, 0, 0};
            break;
        case sky::Axis::Y:
            euler = {0, rotateDegree, 0};
            break;
        case sky::Axis::Z:
            euler = {0, 0, rotateDegree};
            break;
        default:
            return;
    }
    sky::Transform& t = GetTransform();
    t.SetLocalRotation(t.LocalRotation() * sky::EulerToQuat(euler));
}

}  // namespace skylift
