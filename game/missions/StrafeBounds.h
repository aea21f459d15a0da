#pragma once
// Keeps a HelicopterAI on the same object strafing to and fro between two bounds: it presses
// the AI's move operations and turns back early enough to stop within the bounds.

#include "core/Math.h"
#include "reflect/Reflect.h"
#include "scene/Component.h"
#include "scene/Handle.h"

namespace skylift {

class HelicopterAI;

class StrafeBounds : public sky::Component {
public:
    /// How far to each side of its starting point (along its right axis there) it may go.
    float halfWidth = 30;
    /// The first strafe goes right (or left).
    bool startRight = true;

    void OnFirstFrame() override;
    void OnFrame() override;
    void OnEnable() override;
    void OnDisable() override;

    /// Signed distance from the starting point along the strafe axis.
    float Offset() const;

private:
    void Strafe(bool right);

    sky::Handle<HelicopterAI> ai_;
    sky::Vec3 origin_{0};
    sky::Vec3 axis_{1, 0, 0};
    bool right_ = true;
    bool started_ = false;
};

}  // namespace skylift
