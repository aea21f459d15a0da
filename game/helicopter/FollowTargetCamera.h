#pragma once
// The chase-camera rig: follows the helicopter's position and heading with smoothing and
// stays level. Optionally the smoothing may lag only so far behind (so a fast climb or a
// backward flight keeps the helicopter framed), and a target that jumps far away (a start on
// another pad, a level start) is joined at once instead of swept to.

#include "scene/Component.h"
#include "scene/Handle.h"

namespace skylift {

class FollowTargetCamera : public sky::Component {
public:
    sky::Handle<sky::Object> Target;
    float PositionFolowForce = 5;
    float RotationFolowForce = 5;
    /// Largest horizontal distance the rig may trail the target by (metres; 0: no limit).
    float MaxLag = 0;
    /// Largest height the rig may trail the target by (metres; 0: no limit).
    float MaxHeightLag = 0;
    /// A target farther than this from the rig is joined at once (metres; 0: never).
    float SnapDistance = 0;

    void OnPhysicsStep() override;
    void OnLateFrame() override;

    /// Puts the rig on the target, facing its heading.
    void Snap();

private:
    bool SnapIfFar();
};

}  // namespace skylift
