#pragma once

#include "physics/Collider.h"

namespace sky {

class CapsuleCollider : public Collider {
public:
    float radius = 0.5f;
    /// Full height, both caps included (never less than twice the radius).
    float height = 2;
    Axis direction = Axis::Y;
    ShapeDesc Describe() const override;
};

}  // namespace sky
