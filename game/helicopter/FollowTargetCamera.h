#pragma once
// The chase-camera rig: follows the helicopter's position and heading with smoothing and
// stays level.

#include "scene/Component.h"
#include "scene/Handle.h"

namespace skylift {

class FollowTargetCamera : public sky::Component {
public:
    sky::Handle<sky::Object> Target;
    float PositionFolowForce = 5;
    float RotationFolowForce = 5;

    void OnPhysicsStep() override;
};

}  // namespace skylift
