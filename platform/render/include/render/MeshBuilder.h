#pragma once
// Meshes made in code, flat shaded (every triangle has its own normal) for the low-poly look.
// All shapes are unit sized around the origin; a MeshRenderer's size scales them:
//   box        cube of side 1
//   cylinder   radius 0.5, height 1, along y
//   cone       base radius 0.5 at y = -0.5, tip at y = +0.5
//   sphere     radius 0.5
//   capsule    radius 0.5, total height `param` (>= 1), along y
//   torus      ring radius 0.5 in the xz plane, tube radius `param`
//   plane      1 x 1 in the xz plane, facing up
//   terrain    1 x 1 in the xz plane, heights from a square grid of samples

#include <cstddef>
#include <vector>

#include "core/Math.h"
#include "reflect/Reflect.h"

namespace sky {

enum class MeshKind { Box, Cylinder, Cone, Sphere, Capsule, Torus, Plane, Terrain };

template <>
struct EnumNames<MeshKind> {
    static constexpr std::pair<const char*, MeshKind> kValues[] = {
        {"Box", MeshKind::Box},       {"Cylinder", MeshKind::Cylinder}, {"Cone", MeshKind::Cone},
        {"Sphere", MeshKind::Sphere}, {"Capsule", MeshKind::Capsule},   {"Torus", MeshKind::Torus},
        {"Plane", MeshKind::Plane},   {"Terrain", MeshKind::Terrain}};
};

struct MeshData {
    /// Interleaved position (3 floats) and normal (3 floats) per vertex; three vertices a triangle.
    std::vector<float> vertices;
    Vec3 min{0}, max{0};
    size_t VertexCount() const { return vertices.size() / 6; }
    Vec3 Position(size_t i) const { return {vertices[i * 6], vertices[i * 6 + 1], vertices[i * 6 + 2]}; }
    Vec3 Normal(size_t i) const { return {vertices[i * 6 + 3], vertices[i * 6 + 4], vertices[i * 6 + 5]}; }
};

/// What decides a shared mesh's shape (size is applied as a scale and is not part of it).
struct MeshShape {
    MeshKind kind = MeshKind::Box;
    int segments = 0;  ///< round shapes: slices around; 0 picks the default
    float param = 0;   ///< capsule height / torus tube radius
    bool operator==(const MeshShape&) const = default;
};

/// Builds a shared shape (not Terrain).
MeshData BuildMesh(const MeshShape& shape);
/// A height field of resolution x resolution samples (row by row along z), heights as given.
MeshData BuildTerrain(const std::vector<float>& heights, int resolution);

}  // namespace sky
