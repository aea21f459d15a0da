#pragma once

#include "physics/Collider.h"

namespace sky {

/// A static triangle mesh (buildings, terrain pieces). Only static: under a body it is ignored
/// with a warning.
class MeshCollider : public Collider {
public:
    std::vector<Vec3> vertices;
    /// Three vertex indices per triangle.
    std::vector<int32_t> indices;
    /// Replaces the mesh; the world rebuilds it at the next step.
    void SetMesh(std::vector<Vec3> newVertices, std::vector<int32_t> newIndices);
    /// Call after editing `vertices` or `indices` in place.
    void MarkChanged() { ++version_; }
    ShapeDesc Describe() const override;

private:
    uint64_t version_ = 0;
};

}  // namespace sky
