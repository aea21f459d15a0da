#include "menu/StoreCamera.h"

#include <algorithm>

#include "core/Math.h"
#include "loop/Engine.h"
#include "reflect/Reflect.h"

namespace skylift {

SKY_REGISTER(StoreCamera) {
    r.Field("speedH", &StoreCamera::speedH);
    r.Field("speedV", &StoreCamera::speedV);
    r.Field("RotationSpeed", &StoreCamera::RotationSpeed);
    r.Method("_OnBeginDrag", &StoreCamera::_OnBeginDrag);
    r.Method("_OnEndDrag", &StoreCamera::_OnEndDrag);
}

void StoreCamera::OnFrame() {
    sky::Transform& pivot = GetTransform();
    if (!isDragging) {
        pivot.Rotate(sky::kUp, RotationSpeed * sky::DeltaTime(), true);
        return;
    }
    const auto& input = sky::GetInput();
    yaw += speedH * input.Axis("Mouse X");
    pitch = std::clamp(pitch - speedV * input.Axis("Mouse Y"), kMinPitch, kMaxPitch);
    pivot.SetEulerAngles(sky::Vec3(pitch, yaw, 0));
}

void StoreCamera::_OnBeginDrag() {
    // The drag picks up the orientation on screen, which the automatic turn has moved on since
    // the last drag, so the view does not jump when a finger lands.
    const sky::Vec3 shown = GetTransform().EulerAngles();
    yaw = shown.y;
    pitch = std::clamp(sky::WrapAngle180(shown.x), kMinPitch, kMaxPitch);
    isDragging = true;
}

void StoreCamera::_OnEndDrag() { isDragging = false; }

}  // namespace skylift
