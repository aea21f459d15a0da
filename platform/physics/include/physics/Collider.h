#pragma once
// Colliders: shapes on scene objects. A collider with a rigid body on its object or above it
// (and no closer body) moves with that body; one with no body above it is static.

#include <cstdint>
#include <utility>
#include <vector>

#include "core/Math.h"
#include "scene/Component.h"

namespace sky {

class Rigidbody;
class PhysicsWorld;

/// Axis of a capsule.
enum class Axis : int32_t { X = 0, Y = 1, Z = 2 };

template <class E>
struct EnumNames;
template <>
struct EnumNames<Axis> {
    static constexpr std::pair<const char*, Axis> kValues[] = {
        {"X", Axis::X}, {"Y", Axis::Y}, {"Z", Axis::Z}};
};

/// What a collider looks like to the physics world, before the object's scale is applied.
struct ShapeDesc {
    enum class Kind { None, Box, Sphere, Capsule, Mesh, HeightField };
    Kind kind = Kind::None;
    Vec3 center{0};
    Vec3 size{1};      ///< box: full size; height field: x and z extent, y height scale
    float radius = 0;  ///< sphere, capsule
    float height = 0;  ///< capsule: full height, caps included
    Axis axis = Axis::Y;
    const std::vector<Vec3>* vertices = nullptr;    ///< mesh
    const std::vector<int32_t>* indices = nullptr;  ///< mesh: three per triangle
    const std::vector<float>* heights = nullptr;    ///< height field: rows x columns, row-major
    int32_t columns = 0, rows = 0;
    uint64_t dataVersion = 0;  ///< mesh / height data version (bumped by their setters)
    bool operator==(const ShapeDesc&) const = default;
};

class Collider : public Component {
public:
    /// Detects and reports but never pushes.
    bool isTrigger = false;
    /// Offset of the shape in the object's local axes.
    Vec3 center{0};

    void SetTrigger(bool trigger) { isTrigger = trigger; }
    void SetCenter(Vec3 c) { center = c; }
    /// The body this collider moves with (null for a static collider, or before the first step).
    Rigidbody* AttachedRigidbody() const;
    /// Enabled, on an active object and not marked for removal: takes part in the world.
    bool Live() const { return ActiveAndEnabled() && !MarkedForRemoval(); }

    /// Registered with the physics world (live and a world exists).
    bool InWorld() const { return slot_ != nullptr; }
    /// The shape in local terms; the world compares it every step and rebuilds on a change.
    virtual ShapeDesc Describe() const = 0;

    void OnEnable() override;
    void OnDisable() override;
    void OnMarkedForRemoval() override;

private:
    friend class PhysicsWorld;
    friend struct PhysicsImpl;
    void* slot_ = nullptr;
    uint64_t id_ = 0;
};

}  // namespace sky
