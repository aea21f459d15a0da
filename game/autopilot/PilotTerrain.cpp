#include "autopilot/PilotTerrain.h"

#include <algorithm>
#include <cmath>

#include "autopilot/PilotFlight.h"
#include "missions/WaterDamage.h"
#include "physics/BoxCollider.h"
#include "physics/Collider.h"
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

// The lowest point of a trigger volume, to look on below it.
float BottomOf(const sky::Collider& trigger, float hitHeight) {
    const auto* box = dynamic_cast<const sky::BoxCollider*>(&trigger);
    if (!box) return hitHeight - 1;
    const sky::Transform& t = trigger.GetObject().GetTransform();
    const sky::Vec3 c = t.TransformPoint(box->center);
    const sky::Vec3 half = box->size * t.LossyScale() * 0.5f;
    // Its lowest corner, whichever way it is turned.
    float low = c.y;
    for (int i = 0; i < 8; ++i) {
        const sky::Vec3 corner((i & 1 ? 1 : -1) * half.x, (i & 2 ? 1 : -1) * half.y,
                               (i & 4 ? 1 : -1) * half.z);
        low = std::min(low, c.y + (t.Rotation() * corner).y);
    }
    return std::min(low, hitHeight) - 0.05f;
}

}  // namespace

float PilotTerrain::TopAt(float x, float z, const sky::Rigidbody* self) {
    const int64_t key = CellKey(x, z);
    if (auto it = cells_.find(key); it != cells_.end()) return it->second;
    const sky::PhysicsWorld* world = sky::PhysicsWorld::Current();
    if (!world) return 0;
    // The cell's centre stands for the cell; the ray looks through the helicopter itself.
    const float cx = (std::floor(x / kCell) + 0.5f) * kCell, cz = (std::floor(z / kCell) + 0.5f) * kCell;
    float top = -50;
    bool moving = false;
    for (float from = kSkyTop; from > -50;) {
        sky::RaycastHit hit;
        ++rays_;
        if (!world->Raycast(sky::Vec3(cx, from, cz), sky::Vec3(0, -1, 0), from + 50, &hit)) break;
        if (hit.body && hit.body == self) {
            from = hit.point.y - 3.5f;
            continue;
        }
        top = hit.point.y;
        moving = hit.body != nullptr;
        break;
    }
    // Water that destroys a helicopter counts as ground; other volumes are looked through.
    for (float from = kSkyTop; from > top;) {
        sky::RaycastHit hit;
        ++rays_;
        if (!world->Raycast(sky::Vec3(cx, from, cz), sky::Vec3(0, -1, 0), from - top, &hit, true)) break;
        if (!hit.collider || !hit.collider->isTrigger || hit.point.y <= top) break;
        if (hit.collider->GetObject().GetComponent<WaterDamage>()) {
            top = hit.point.y;
            break;
        }
        from = BottomOf(*hit.collider, hit.point.y);
    }
    // Only what has no body stays put; vehicles and loads are looked at afresh. A ray that met
    // nothing at all (not even the ground) was cast before the world's colliders were in place,
    // at the first frame of a level: it is asked again rather than kept.
    if (!moving && top > -50) cells_[key] = top;
    return top;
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
