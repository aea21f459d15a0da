/*
 * Rotates the object by degreesPerSecond times the frame time, so the speed does not depend on the
 * frame rate.
 */
#include "missions/Spin.h"

#include "loop/Engine.h"

namespace skylift {

SKY_REGISTER(Spin) {
    r.Field("axis", &Spin::axis);
    r.Field("degreesPerSecond", &Spin::degreesPerSecond);
}

void Spin::OnFrame() {
    static const sky::Vec3 kAxes[3] = {sky::kRight, sky::kUp, sky::kForward};
    GetTransform().Rotate(kAxes[int(axis) % 3], degreesPerSecond * sky::DeltaTime());
}

}  // namespace skylift
