/*
 * A radius on top of Collider, which Describe passes to the world.
 */
#pragma once

#include "physics/Collider.h"

namespace sky {

class SphereCollider : public Collider {
public:
    float radius = 0.5f;
    void SetRadius(float r) { radius = r; }
    ShapeDesc Describe() const override;
};

}  // namespace sky
