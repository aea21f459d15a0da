#include "helicopter/FollowTargetCamera.h"

#include <cmath>

#include "helicopter/FirstPersonCam.h"
#include "loop/Engine.h"
#include "reflect/Reflect.h"

namespace skylift {

SKY_REGISTER(FollowTargetCamera) {
    r.Field("Target", &FollowTargetCamera::Target);
    r.Field("PositionFolowForce", &FollowTargetCamera::PositionFolowForce);
    r.Field("RotationFolowForce", &FollowTargetCamera::RotationFolowForce);
    r.Field("MaxLag", &FollowTargetCamera::MaxLag);
    r.Field("MaxHeightLag", &FollowTargetCamera::MaxHeightLag);
    r.Field("SnapDistance", &FollowTargetCamera::SnapDistance);
    r.Method("Snap", &FollowTargetCamera::Snap);
}

namespace {

// The level rotation that looks along the target's heading.
sky::Quat HeadingOf(const sky::Transform& target) {
    sky::Vec3 f = target.Forward();
    f.y = 0;
    float len = glm::length(f);
    // A target facing straight up or down leaves only rounding noise in the plane: no heading.
    f = len > 1e-5f ? f / len : sky::kForward;
    // Looking along a level direction with the world up as up is a pure yaw.
    return sky::EulerToQuat(sky::Vec3(0, glm::degrees(std::atan2(f.x, f.z)), 0));
}

}  // namespace

void FollowTargetCamera::OnPhysicsStep() {
    if (!Target || SnapIfFar()) return;
    const float dt = sky::FixedStep();
    const sky::Transform& target = Target->GetTransform();
    sky::Transform& rig = GetTransform();
    sky::Vec3 position = sky::Lerp(rig.Position(), target.Position(), PositionFolowForce * dt);

    // The smoothing trails a fast target; past the limits the rig is pulled along with it.
    sky::Vec3 lag = target.Position() - position;
    const float flat = glm::length(sky::Vec2(lag.x, lag.z));
    if (MaxLag > 0 && flat > MaxLag) {
        const float keep = MaxLag / flat;
        lag.x *= keep;
        lag.z *= keep;
    }
    if (MaxHeightLag > 0) lag.y = glm::clamp(lag.y, -MaxHeightLag, MaxHeightLag);
    position = target.Position() - lag;

    sky::Quat rotation = sky::Slerp(rig.Rotation(), HeadingOf(target), RotationFolowForce * dt);
    rig.SetPositionAndRotation(position, rotation);
}

// A target moved in this frame's first-frame calls (the start pad) is joined before the
// first picture, which may come before the first physics step.
void FollowTargetCamera::OnLateFrame() {
    if (Target) SnapIfFar();
}

bool FollowTargetCamera::SnapIfFar() {
    if (!(SnapDistance > 0)) return false;
    const sky::Vec3 d = Target->GetTransform().Position() - GetTransform().Position();
    if (glm::dot(d, d) <= SnapDistance * SnapDistance) return false;
    Snap();
    return true;
}

void FollowTargetCamera::Snap() {
    if (!Target) return;
    const sky::Transform& target = Target->GetTransform();
    GetTransform().SetPositionAndRotation(target.Position(), HeadingOf(target));
    // The look-around measures from the rig's rotation: let it see the new one.
    if (auto* look = GetObject().GetComponent<FirstPersonCam>(); look && !look->isDragging)
        look->UpdateStartRotation();
}

}  // namespace skylift
