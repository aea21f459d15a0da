#pragma once
// Look-around: while the player drags on the HUD's look area (or pushes a controller's right
// stick), the camera rig turns freely around the helicopter relative to where it pointed when
// the look began.

#include "core/Math.h"
#include "scene/Component.h"

namespace skylift {

class FirstPersonCam : public sky::Component {
public:
    float speedH = 2;
    float speedV = 2;
    float yaw = 0;
    float pitch = 0;
    sky::Vec3 originalRotation{0};
    sky::Vec3 previousRotation{0};
    bool isDragging = false;

    void OnFirstFrame() override;
    void OnFrame() override;

    /// Re-captures the rig's rotation when it has turned since the last capture.
    void UpdateStartRotation();
    void OnClickDownEvent();
    void OnClickUpEvent();

private:
    void Capture();
    bool stickLooking_ = false;
};

}  // namespace skylift
