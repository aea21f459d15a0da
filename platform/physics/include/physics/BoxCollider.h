#pragma once

#include "physics/Collider.h"

namespace sky {

class BoxCollider : public Collider {
public:
    /// Full size along the object's local axes.
    Vec3 size{1};
    void SetSize(Vec3 s) { size = s; }
    ShapeDesc Describe() const override;
};

}  // namespace sky
