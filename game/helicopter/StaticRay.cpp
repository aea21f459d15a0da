#include "helicopter/StaticRay.h"

#include "physics/PhysicsWorld.h"

namespace skylift {

bool StaticRaycast(sky::Vec3 origin, sky::Vec3 direction, float maxDistance, sky::RaycastHit* hit) {
    sky::PhysicsWorld* world = sky::PhysicsWorld::Current();
    if (!world || glm::dot(direction, direction) < 1e-12f || !(maxDistance > 0)) return false;
    direction = glm::normalize(direction);
    // Each body in the way is stepped past; a few bodies at most lie on any one ray.
    float travelled = 0;
    for (int i = 0; i < 16 && travelled < maxDistance; ++i) {
        sky::RaycastHit h;
        if (!world->Raycast(origin + direction * travelled, direction, maxDistance - travelled, &h))
            return false;
        if (!h.body) {
            if (hit) {
                *hit = h;
                hit->distance += travelled;
            }
            return true;
        }
        travelled += h.distance + 0.05f;
    }
    return false;
}

}  // namespace skylift
