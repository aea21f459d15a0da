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
    Object* other = nullptr;         ///< the other side's object (its body's object or the static collider's)
    Rigidbody* otherBody = nullptr;  ///< the other side's body (null for a static collider)
    std::string otherName, otherTag;  ///< kept even when the other object is already gone (exits)
};

struct ContactPoint {
    Vec3 point{0};
    Vec3 normal{0};  ///< points from the other collider towards this one
    Collider* thisCollider = nullptr;
    Collider* otherCollider = nullptr;
};

/// A solid-contact notice for one pair of sides.
struct ContactNotice {
    Object* other = nullptr;
    Collider* thisCollider = nullptr;   ///< the receiving side's collider of the first contact point
    Collider* otherCollider = nullptr;  ///< the other side's collider of the first contact point
    Rigidbody* otherBody = nullptr;
    /// This side's velocity minus the other's, as they were before the step (impact speed).
    Vec3 relativeVelocity{0};
    /// First the collider pair that began touching first (empty in an exit).
    std::vector<ContactPoint> contacts;
    std::string otherName, otherTag;  ///< kept even when the other object is already gone (exits)
};

}  // namespace sky
