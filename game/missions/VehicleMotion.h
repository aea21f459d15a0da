#pragma once
// Makes a vehicle that something else moves look driven: its wheels roll with the distance it
// covers and its body leans out of the turns. It reads only its own object's motion.

#include <vector>

#include "core/Math.h"
#include "reflect/Reflect.h"
#include "scene/Component.h"

namespace skylift {

class VehicleMotion : public sky::Component {
public:
    /// Turned about their local x axis as the vehicle rolls forward.
    std::vector<sky::TransformRef> wheels;
    float wheelRadius = 0.4f;
    /// Leans (about its local z axis) out of the turns.
    sky::TransformRef body;
    /// Degrees of lean per (degree per second) of turning.
    float leanPerTurnRate = 0.08f;
    float maxLean = 6;
    /// How quickly the lean follows the turn (per second).
    float leanResponse = 4;

    void OnFirstFrame() override;
    void OnFrame() override;

    float Lean() const { return lean_; }
    float WheelAngle() const { return wheelAngle_; }

private:
    /// The rest poses the roll and the lean are applied to.
    std::vector<sky::Quat> wheelRest_;
    sky::Quat bodyRest_{1, 0, 0, 0};
    sky::Vec3 lastPosition_{0};
    sky::Vec3 lastForward_{0, 0, 1};
    float lean_ = 0;
    float wheelAngle_ = 0;
};

}  // namespace skylift
