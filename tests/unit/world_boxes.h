#pragma once
// Helpers shared by the world and level tests: boxes, the terrain's height, the shipped levels.

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "physics/BoxCollider.h"
#include "physics/TerrainCollider.h"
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

// The highest ground under a point: the terrains' heights there, or 0. The highest of the four
// samples around the point: the ground can be no higher.
inline float TerrainHeight(const std::vector<sky::TerrainCollider*>& terrain, float x, float z) {
    float h = 0;
    for (const sky::TerrainCollider* t : terrain) {
        const sky::Vec3 origin = t->GetTransform().Position();
        const float u = (x - origin.x) / t->size.x * float(t->columns - 1),
                    v = (z - origin.z) / t->size.z * float(t->rows - 1);
        if (u < 0 || v < 0 || u > float(t->columns - 1) || v > float(t->rows - 1)) continue;
        for (int j : {int(v), std::min(int(v) + 1, t->rows - 1)})
            for (int i : {int(u), std::min(int(u) + 1, t->columns - 1)})
                h = std::max(h, t->heights[size_t(j * t->columns + i)] * t->size.y + origin.y);
    }
    return h;
}

// The numbers of the levels in a level list whose files exist in the shipped content.
inline std::vector<int> ExistingLevels(const std::vector<std::string>& list) {
    std::vector<int> out;
    for (size_t n = 0; n < list.size(); ++n)
        if (std::filesystem::exists(std::string(SKY_ASSET_DIR) + "/levels/" + list[n] + ".json"))
            out.push_back(int(n));
    return out;
}

}  // namespace worldtest
