#pragma once
// Look-around: while the player drags on the HUD's look area, the camera rig turns freely
// around the helicopter relative to where it pointed when the drag began.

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
};

}  // namespace skylift
