#pragma once
// Box helpers shared by the world and level tests.

#include "physics/BoxCollider.h"
#include "scene/Object.h"

namespace worldtest {

struct Box3 {
    sky::Vec3 lo, hi;
    bool Overlaps(const Box3& o) const {
        return lo.x < o.hi.x && o.lo.x < hi.x && lo.y < o.hi.y && o.lo.y < hi.y && lo.z < o.hi.z &&
               o.lo.z < hi.z;
    }
};

// The world-space box around a box collider.
inline Box3 WorldBox(const sky::BoxCollider& c) {
    const sky::Mat4 m = c.GetTransform().LocalToWorld();
    const sky::Vec3 centre = sky::Vec3(m * sky::Vec4(c.center, 1)), e = c.size * 0.5f;
    const sky::Vec3 extent =
        glm::abs(sky::Vec3(m[0])) * e.x + glm::abs(sky::Vec3(m[1])) * e.y + glm::abs(sky::Vec3(m[2])) * e.z;
    return {centre - extent, centre + extent};
}

// Whether t is root or lies under it.
inline bool Within(const sky::Transform& t, const sky::Transform& root) {
    for (const sky::Transform* p = &t; p; p = p->Parent())
        if (p == &root) return true;
    return false;
}

}  // namespace worldtest
