/*
 * Describes a triangle mesh by pointing at the collider's own arrays, with a version number to
 * show when they changed.
 */
#include "physics/MeshCollider.h"

#include "reflect/Reflect.h"

namespace sky {

void MeshCollider::SetMesh(std::vector<Vec3> newVertices, std::vector<int32_t> newIndices) {
    vertices = std::move(newVertices);
    indices = std::move(newIndices);
    ++version_;
}

ShapeDesc MeshCollider::Describe() const {
    ShapeDesc d;
    d.kind = ShapeDesc::Kind::Mesh;
    // No copy is made, so the description must not outlive this collider.
    d.vertices = &vertices;
    d.indices = &indices;
    d.size = Vec3(1);
    // The counter catches a SetMesh that keeps the same counts; the sizes catch arrays resized
    // without it.
    d.dataVersion = version_ + vertices.size() * 1000003ull + indices.size();
    return d;
}

SKY_REGISTER(MeshCollider) {
    r.Still();
    r.Base<Collider>();
    r.Field("vertices", &MeshCollider::vertices);
    r.Field("indices", &MeshCollider::indices);
}

}  // namespace sky
