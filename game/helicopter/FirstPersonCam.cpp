#include "helicopter/FirstPersonCam.h"

#include <algorithm>

#include "helicopter/HeliInput.h"
#include "helicopter/HelicopterController.h"
#include "loop/Engine.h"
#include "reflect/Reflect.h"

namespace skylift {

SKY_REGISTER(FirstPersonCam) {
    r.Field("speedH", &FirstPersonCam::speedH);
    r.Field("speedV", &FirstPersonCam::speedV);
    r.Method("UpdateStartRotation", &FirstPersonCam::UpdateStartRotation);
    r.Method("OnClickDownEvent", &FirstPersonCam::OnClickDownEvent);
    r.Method("OnClickUpEvent", &FirstPersonCam::OnClickUpEvent);
}

namespace {

// Degrees per second the view turns with the right stick pushed all the way.
constexpr float kStickLookRate = 120;

}  // namespace

void FirstPersonCam::OnFirstFrame() { Capture(); }

void FirstPersonCam::Capture() {
    originalRotation = GetTransform().EulerAngles();
    previousRotation = originalRotation;
}

void FirstPersonCam::UpdateStartRotation() {
    if (!sky::SamePosition(previousRotation, GetTransform().EulerAngles())) Capture();
}

void FirstPersonCam::OnFrame() {
    // A controller's right stick looks around as a drag does, while no drag is going on; let
    // go, the view swings back as after a drag.
    const sky::Vec2 look = heliinput::LookFromDevices();
    if (!isDragging && look != sky::Vec2(0)) {
        OnClickDownEvent();
        stickLooking_ = true;
    } else if (stickLooking_ && look == sky::Vec2(0)) {
        stickLooking_ = false;
        OnClickUpEvent();
    }
    if (!isDragging) return;
    const auto& input = sky::GetInput();
    const float dt = sky::DeltaTime();
    yaw += speedH * input.Axis("Mouse X") + kStickLookRate * look.x * dt;
    pitch = std::clamp(pitch - speedV * input.Axis("Mouse Y") - kStickLookRate * look.y * dt, 0.0f, 90.0f);
    GetTransform().SetEulerAngles(sky::Vec3(pitch, yaw, 0) + originalRotation);
}

void FirstPersonCam::OnClickDownEvent() {
    isDragging = true;
    if (auto* heli = sky::Engine::Get().FindComponent<HelicopterController>()) heli->isFPSInUse = true;
}

void FirstPersonCam::OnClickUpEvent() {
    isDragging = false;
    stickLooking_ = false;
    if (auto* heli = sky::Engine::Get().FindComponent<HelicopterController>()) heli->isFPSInUse = false;
    yaw = 0;
    pitch = 0;
}

}  // namespace skylift
