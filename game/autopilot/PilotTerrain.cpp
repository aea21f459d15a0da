#include "autopilot/PilotTerrain.h"

#include <algorithm>
#include <cmath>

#include "autopilot/PilotFlight.h"
#include "physics/PhysicsWorld.h"

namespace skylift::autopilot {

namespace {

constexpr float kCell = 4;
constexpr float kSkyTop = 400;
constexpr float kSampleSpacing = 5;

int64_t CellKey(float x, float z) {
    const auto ix = int64_t(std::floor(x / kCell)), iz = int64_t(std::floor(z / kCell));
    return (ix << 32) ^ (iz & 0xffffffff);
}

}  // namespace

float PilotTerrain::TopAt(float x, float z, const sky::Rigidbody* self) {
    const int64_t key = CellKey(x, z);
    if (auto it = cells_.find(key); it != cells_.end()) return it->second;
    const sky::PhysicsWorld* world = sky::PhysicsWorld::Current();
    if (!world) return 0;
    // The cell's centre stands for the cell.
    const float cx = (std::floor(x / kCell) + 0.5f) * kCell, cz = (std::floor(z / kCell) + 0.5f) * kCell;
    float from = kSkyTop;
    for (int tries = 0; tries < 4; ++tries) {
        sky::RaycastHit hit;
        ++rays_;
        if (!world->Raycast(sky::Vec3(cx, from, cz), sky::Vec3(0, -1, 0), from + 50, &hit)) {
            cells_[key] = -50;
            return -50;
        }
        if (hit.body && hit.body == self) {
            from = hit.point.y - 3.5f;
            continue;
        }
        // Only what has no body stays put; vehicles and loads are looked at afresh.
        if (!hit.body) cells_[key] = hit.point.y;
        return hit.point.y;
    }
    return 0;
}

PilotTerrain::Clearance PilotTerrain::Along(sky::Vec3 from, sky::Vec3 to, float endRadius, float halfWidth,
                                            float below, const sky::Rigidbody* self) {
    Clearance c;
    const sky::Vec3 d = Flat(to - from);
    const float length = glm::length(d) - endRadius;
    const sky::Vec3 dir = glm::length(d) > 1e-3f ? d / glm::length(d) : sky::Vec3(0, 0, 1);
    const sky::Vec3 side(dir.z, 0, -dir.x);
    float top = -1e9f;
    for (float s = 0; s <= std::max(length, 0.0f); s += kSampleSpacing) {
        const sky::Vec3 at = from + dir * s;
        float here = TopAt(at.x, at.z, self);
        if (halfWidth > 0) {
            const sky::Vec3 l = at - side * halfWidth, r = at + side * halfWidth;
            here = std::max({here, TopAt(l.x, l.z, self), TopAt(r.x, r.z, self)});
        }
        if (here + kMargin > below && c.distance > 1e8f) c.distance = s;
        top = std::max(top, here);
    }
    c.height = top > -1e8f ? top + kMargin : 0;
    return c;
}

}  // namespace skylift::autopilot
