/*
 * Turns mouse movement during a drag into an offset from a captured base rotation. The click
 * events start and end the drag and tell the HelicopterController about it, while
 * UpdateStartRotation renews the base after the rig has been turned.
 */
#include "helicopter/FirstPersonCam.h"

#include <algorithm>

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

void FirstPersonCam::OnFirstFrame() { Capture(); }

void FirstPersonCam::Capture() {
    originalRotation = GetTransform().EulerAngles();
    previousRotation = originalRotation;
}

void FirstPersonCam::UpdateStartRotation() {
    if (!sky::SamePosition(previousRotation, GetTransform().EulerAngles())) Capture();
}

void FirstPersonCam::OnFrame() {
    if (!isDragging) return;
    const auto& input = sky::GetInput();
    yaw += speedH * input.Axis("Mouse X");
    // Limited before the base is added: from pitch 10 with speedV 2, an axis value of 3 gives 4,
    // and 6 gives 0 instead of -2.
    pitch = std::clamp(pitch - speedV * input.Axis("Mouse Y"), 0.0f, 90.0f);
    // The rotation is rebuilt from the totals each frame, so any other turn of the rig during a
    // drag is overwritten.
    GetTransform().SetEulerAngles(sky::Vec3(pitch, yaw, 0) + originalRotation);
}

void FirstPersonCam::OnClickDownEvent() {
    isDragging = true;
    if (auto* heli = sky::Engine::Get().FindComponent<HelicopterController>()) heli->isFPSInUse = true;
}

void FirstPersonCam::OnClickUpEvent() {
    isDragging = false;
    if (auto* heli = sky::Engine::Get().FindComponent<HelicopterController>()) heli->isFPSInUse = false;
    // Clearing the totals makes the next drag begin at the base rotation.
    yaw = 0;
    pitch = 0;
}

}  // namespace skylift
