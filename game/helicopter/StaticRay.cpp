/*
 * Passes ray queries on to the current physics world and reports a miss when there is none.
 */
#include "helicopter/StaticRay.h"

#include "physics/PhysicsWorld.h"

namespace skylift {

bool StaticRaycast(sky::Vec3 origin, sky::Vec3 direction, float maxDistance, sky::RaycastHit* hit) {
    sky::PhysicsWorld* world = sky::PhysicsWorld::Current();
    if (!world) return false;
    // One ray that leaves bodies out before any shape is tested.
    return world->RaycastStatic(origin, direction, maxDistance, hit);
}

void StaticRaycastFan(const sky::Vec3* origins, size_t count, sky::Vec3 direction, float maxDistance,
                      bool* found, sky::RaycastHit* hits) {
    if (sky::PhysicsWorld* world = sky::PhysicsWorld::Current()) {
        world->RaycastStaticFan(origins, count, direction, maxDistance, found, hits);
        return;
    }
    // Without a world each ray is a miss and hits stays untouched, so hits[i] has meaning only
    // where found[i] is true.
    for (size_t i = 0; i < count; ++i) found[i] = false;
}

}  // namespace skylift
