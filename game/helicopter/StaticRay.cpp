#include "helicopter/StaticRay.h"

#include "physics/PhysicsWorld.h"

namespace skylift {

bool StaticRaycast(sky::Vec3 origin, sky::Vec3 direction, float maxDistance, sky::RaycastHit* hit) {
    sky::PhysicsWorld* world = sky::PhysicsWorld::Current();
    if (!world) return false;
    // One ray that leaves bodies out before any shape is tested.
    return world->RaycastStatic(origin, direction, maxDistance, hit);
}

}  // namespace skylift
