#pragma once
// One transform track of an animation controller: when the parameter takes the value, the
// target's local position, rotation and / or scale go to the given values over the duration.

#include <string>

#include "core/Math.h"
#include "reflect/Reflect.h"
#include "scene/Component.h"

namespace sky {

class AnimatorTrack : public Component {
public:
    std::string parameter;
    bool value = true;
    /// The object moved (its own object when empty).
    TransformRef target;
    bool movePosition = false, moveRotation = false, moveScale = false;
    Vec3 position{0};
    /// Euler angles in degrees (local).
    Vec3 rotation{0};
    Vec3 scale{1};
    /// Seconds (scaled game time); 0 jumps there at once.
    float duration = 1;
    /// Fires when the target arrives.
    EventList onArrive;

    Transform* Target() const { return target ? target.Get() : &GetTransform(); }
};

}  // namespace sky
