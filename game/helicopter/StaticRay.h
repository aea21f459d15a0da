#pragma once
// Rays against the world's static colliders only: bodies (the helicopter itself, vehicles,
// containers) are passed through, so a ray may start inside the helicopter.

#include "core/Math.h"

namespace sky {
struct RaycastHit;
}

namespace skylift {

/// Closest static solid collider along a ray (direction need not be normalised); false when
/// there is none within maxDistance or no physics world.
bool StaticRaycast(sky::Vec3 origin, sky::Vec3 direction, float maxDistance, sky::RaycastHit* hit = nullptr);

}  // namespace skylift
