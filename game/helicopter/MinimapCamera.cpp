/*
 * Records the camera's offset from its target on the first frame, then follows the target in x and
 * z each frame while keeping its own y.
 */
#include "helicopter/MinimapCamera.h"

#include "reflect/Reflect.h"

namespace skylift {

SKY_REGISTER(MinimapCamera) { r.Field("_target", &MinimapCamera::_target); }

void MinimapCamera::OnFirstFrame() {
    if (_target) posOffset = GetTransform().Position() - _target->GetTransform().Position();
}

void MinimapCamera::OnFrame() {
    if (!_target) return;
    sky::Vec3 p = _target->GetTransform().Position() + posOffset;
    sky::Transform& t = GetTransform();
    t.SetPosition(sky::Vec3(p.x, t.Position().y, p.z));
}

}  // namespace skylift
