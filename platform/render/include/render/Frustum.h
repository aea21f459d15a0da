#pragma once
// View frustum planes and sphere tests, for culling.

#include <array>

#include "core/Math.h"

namespace sky {

struct Frustum {
    std::array<Vec4, 6> planes;  ///< inside where dot(plane.xyz, p) + plane.w >= 0

    /// The frustum of a view-projection matrix (GL clip space).
    static Frustum FromMatrix(const Mat4& viewProjection) {
        Frustum f;
        Mat4 m = glm::transpose(viewProjection);
        f.planes = {m[3] + m[0], m[3] - m[0], m[3] + m[1], m[3] - m[1], m[3] + m[2], m[3] - m[2]};
        for (Vec4& p : f.planes) p /= glm::length(Vec3(p));
        return f;
    }
    bool SphereVisible(Vec3 centre, float radius) const {
        for (const Vec4& p : planes)
            if (glm::dot(Vec3(p), centre) + p.w < -radius) return false;
        return true;
    }
    /// False only when the axis-aligned box [lo, hi] lies wholly outside one plane.
    bool BoxVisible(Vec3 lo, Vec3 hi) const {
        for (const Vec4& p : planes) {
            Vec3 far(p.x >= 0 ? hi.x : lo.x, p.y >= 0 ? hi.y : lo.y, p.z >= 0 ? hi.z : lo.z);
            if (glm::dot(Vec3(p), far) + p.w < 0) return false;
        }
        return true;
    }
};

}  // namespace sky
