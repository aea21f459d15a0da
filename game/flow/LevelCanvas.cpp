#include "flow/LevelCanvas.h"

#include <cmath>

namespace skylift {

SKY_REGISTER(LevelCanvas) { r.Field("_target", &LevelCanvas::_target); }

void LevelCanvas::OnFrame() {
    sky::Transform* target = _target.Get();
    if (!target) return;
    // The heading of the target's forward axis seen from above (robust even when it points
    // straight up or down, where Euler angles lose the heading).
    sky::Vec3 f = target->Forward();
    if (f.x * f.x + f.z * f.z < 1e-10f) f = target->Up() * (f.y > 0 ? -1.0f : 1.0f);
    const float yaw = std::atan2(f.x, f.z) * 57.29577951f;
    GetTransform().SetRotation(sky::EulerToQuat({0, yaw, 0}));
}

}  // namespace skylift
