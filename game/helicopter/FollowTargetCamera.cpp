#include "helicopter/FollowTargetCamera.h"

#include <cmath>

#include "loop/Engine.h"
#include "reflect/Reflect.h"

namespace skylift {

SKY_REGISTER(FollowTargetCamera) {
    r.Field("Target", &FollowTargetCamera::Target);
    r.Field("PositionFolowForce", &FollowTargetCamera::PositionFolowForce);
    r.Field("RotationFolowForce", &FollowTargetCamera::RotationFolowForce);
}

void FollowTargetCamera::OnPhysicsStep() {
    if (!Target) return;
    const float dt = sky::FixedStep();
    const sky::Transform& target = Target->GetTransform();
    sky::Vec3 f = target.Forward();
    f.y = 0;
    float len = glm::length(f);
    // A target facing straight up or down leaves only rounding noise in the plane: no heading.
    f = len > 1e-5f ? f / len : sky::kForward;

    sky::Transform& rig = GetTransform();
    sky::Vec3 position = sky::Lerp(rig.Position(), target.Position(), PositionFolowForce * dt);
    // Looking along a level direction with the world up as up is a pure yaw.
    sky::Quat heading = sky::EulerToQuat(sky::Vec3(0, glm::degrees(std::atan2(f.x, f.z)), 0));
    sky::Quat rotation = sky::Slerp(rig.Rotation(), heading, RotationFolowForce * dt);
    rig.SetPositionAndRotation(position, rotation);
}

}  // namespace skylift
