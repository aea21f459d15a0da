#pragma once
// What the physics world tells components after a step.

#include <string>
#include <vector>

#include "core/Math.h"

namespace sky {

class Object;
class Collider;
class Rigidbody;

/// A trigger notice: one trigger collider and one other side.
struct TriggerNotice {
    Collider* thisCollider = nullptr;   ///< the collider on the receiving side
    Collider* otherCollider = nullptr;  ///< the collider of the other side
    Object* other = nullptr;            ///< the other side's object (its body's object or the static collider's)
};

struct ContactPoint {
    Vec3 point{0};
    Vec3 normal{0};
    Collider* thisCollider = nullptr;
    Collider* otherCollider = nullptr;
};

/// A solid-contact notice for one pair of sides.
struct ContactNotice {
    Object* other = nullptr;
    Collider* otherCollider = nullptr;
    Rigidbody* otherBody = nullptr;
    Vec3 relativeVelocity{0};
    std::vector<ContactPoint> contacts;
};

}  // namespace sky
