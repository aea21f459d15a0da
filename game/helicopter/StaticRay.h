#pragma once
// Rays against the world's static colliders only: bodies (the helicopter itself, vehicles,
// containers) are passed through, so a ray may start inside the helicopter.

#include <cstddef>

#include "core/Math.h"

namespace sky {
struct RaycastHit;
}

namespace skylift {

/// Closest static solid collider along a ray (direction need not be normalised); false when
/// there is none within maxDistance or no physics world.
bool StaticRaycast(sky::Vec3 origin, sky::Vec3 direction, float maxDistance, sky::RaycastHit* hit = nullptr);
/// StaticRaycast for rays that share a direction and a length from nearby origins, with one
/// look through the world for all of them; found[i] and hits[i] as StaticRaycast's answer.
void StaticRaycastFan(const sky::Vec3* origins, size_t count, sky::Vec3 direction, float maxDistance,
                      bool* found, sky::RaycastHit* hits);

}  // namespace skylift
