/*
 * Each frame this measures how far the object moved and turned since the frame before, and turns
 * that into wheel roll and body lean. OnFirstFrame stores the rest rotations and the starting
 * pose; OnFrame multiplies each rest rotation by the current roll or lean, so offsets never pile
 * up on the parts, and saves the pose last for the next frame.
 */
#include "missions/VehicleMotion.h"

#include <algorithm>
#include <cmath>

#include "loop/Engine.h"

namespace skylift {

SKY_REGISTER(VehicleMotion) {
    r.Field("wheels", &VehicleMotion::wheels);
    r.Field("wheelRadius", &VehicleMotion::wheelRadius);
    r.Field("body", &VehicleMotion::body);
    r.Field("leanPerTurnRate", &VehicleMotion::leanPerTurnRate);
    r.Field("maxLean", &VehicleMotion::maxLean);
    r.Field("leanResponse", &VehicleMotion::leanResponse);
}

namespace {

// Heading in degrees about the up axis (positive to the right seen from above).
float Heading(sky::Vec3 forward) { return glm::degrees(std::atan2(forward.x, forward.z)); }

}  // namespace

void VehicleMotion::OnFirstFrame() {
    wheelRest_.clear();
    // An empty slot still gets an identity rotation, so that wheelRest_[i] stays matched to
    // wheels[i].
    for (const auto& w : wheels) wheelRest_.push_back(w.Get() ? w->LocalRotation() : sky::Quat(1, 0, 0, 0));
    if (sky::Transform* b = body.Get()) bodyRest_ = b->LocalRotation();
    lastPosition_ = GetTransform().Position();
    lastForward_ = GetTransform().Forward();
}

void VehicleMotion::OnFrame() {
    const float dt = sky::DeltaTime();
    // Skipping here leaves the last pose as it was, so the movement counts in the next frame, and
    // the turn rate below is never divided by zero.
    if (dt <= 0) return;
    sky::Transform& self = GetTransform();
    const sky::Vec3 position = self.Position();
    const sky::Vec3 forward = self.Forward();

    // Signed distance along the heading: reversing rolls the wheels back and a pure sideways slide
    // does not roll them.
    const float rolled = glm::dot(position - lastPosition_, forward);
    if (wheelRadius > 0) {
        // Distance over radius is the angle in radians: 0.2 covered on a radius of 0.4 is 0.5,
        // about 28.6 degrees. Taking the remainder keeps the float small and precise on long
        // drives.
        wheelAngle_ = std::fmod(wheelAngle_ + glm::degrees(rolled / wheelRadius), 360.0f);
        const sky::Quat roll = glm::angleAxis(glm::radians(wheelAngle_), sky::kRight);
        for (size_t i = 0; i < wheels.size() && i < wheelRest_.size(); ++i)
            if (sky::Transform* wheel = wheels[i].Get()) wheel->SetLocalRotation(wheelRest_[i] * roll);
    }

    // Without the wrap, going from 179 to -179 degrees would count as a turn of -358 instead of 2.
    // At the default 0.08, 50 degrees per second asks for a lean of 4, and 100 asks for 8, which
    // is held at 6.
    const float turnRate = sky::WrapAngle180(Heading(forward) - Heading(lastForward_)) / dt;
    // Out of the turn: turning right, the body sinks to the left, raising the right side.
    const float wanted = std::clamp(turnRate * leanPerTurnRate, -maxLean, maxLean);
    lean_ = sky::Lerp(lean_, wanted, leanResponse * dt);
    if (sky::Transform* b = body.Get())
        b->SetLocalRotation(bodyRest_ * sky::EulerToQuat(sky::Vec3(0, 0, lean_)));

    lastPosition_ = position;
    lastForward_ = forward;
}

}  // namespace skylift
