#pragma once
// A rigid body: moves its object (and the colliders gathered under it) by physics.
// Forces are gathered and applied in the next physics step, then cleared.

#include <cstdint>
#include <utility>

#include "core/Math.h"
#include "scene/Component.h"

namespace sky {

enum class ForceMode : int32_t {
    Force,           ///< newtons: velocity += force / mass x step length
    Acceleration,    ///< velocity += acceleration x step length
    Impulse,         ///< velocity += impulse / mass
    VelocityChange,  ///< velocity += change
};

/// Frozen axes, in world axes; combine with |.
enum class RigidbodyConstraints : int32_t {
    None = 0,
    FreezePositionX = 2,
    FreezePositionY = 4,
    FreezePositionZ = 8,
    FreezeRotationX = 16,
    FreezeRotationY = 32,
    FreezeRotationZ = 64,
    FreezePosition = 14,
    FreezeRotation = 112,
    FreezeAll = 126,
};
template <class E>
struct EnumNames;
template <>
struct EnumNames<RigidbodyConstraints> {
    using C = RigidbodyConstraints;
    static constexpr bool kFlags = true;
    static constexpr std::pair<const char*, C> kValues[] = {
        {"None", C::None},
        {"FreezePositionX", C::FreezePositionX},
        {"FreezePositionY", C::FreezePositionY},
        {"FreezePositionZ", C::FreezePositionZ},
        {"FreezeRotationX", C::FreezeRotationX},
        {"FreezeRotationY", C::FreezeRotationY},
        {"FreezeRotationZ", C::FreezeRotationZ},
        {"FreezePosition", C::FreezePosition},
        {"FreezeRotation", C::FreezeRotation},
        {"FreezeAll", C::FreezeAll},
    };
};

inline RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
    return RigidbodyConstraints(int32_t(a) | int32_t(b));
}
inline bool HasFlag(RigidbodyConstraints set, RigidbodyConstraints flag) {
    return (int32_t(set) & int32_t(flag)) == int32_t(flag);
}

class Rigidbody : public Component {
public:
    float mass = 1;
    /// Linear drag: each step velocity *= 1 / (1 + drag x step length).
    float drag = 0;
    float angularDrag = 0.05f;
    bool useGravity = true;
    /// Not pushed by anything; moves where its transform (or MovePosition) puts it.
    bool isKinematic = false;
    RigidbodyConstraints constraints = RigidbodyConstraints::None;

    void SetMass(float m) { mass = m; }
    void SetUseGravity(bool on) { useGravity = on; }
    void SetKinematic(bool on) { isKinematic = on; }
    void SetConstraints(RigidbodyConstraints c) { constraints = c; }
    /// Clears every frozen axis.
    void RemoveConstraints() { constraints = RigidbodyConstraints::None; }

    /// A force in world axes, applied in the next physics step.
    void AddForce(Vec3 force, ForceMode mode = ForceMode::Force);
    /// A force in the body's local axes (turned into world axes now).
    void AddRelativeForce(Vec3 force, ForceMode mode = ForceMode::Force);
    /// A force at a world point: the force plus the torque about the body's origin.
    void AddForceAtPosition(Vec3 force, Vec3 point, ForceMode mode = ForceMode::Force);
    /// A torque in world axes (newton metres for Force; radians per second for VelocityChange).
    void AddTorque(Vec3 torque, ForceMode mode = ForceMode::Force);
    void AddRelativeTorque(Vec3 torque, ForceMode mode = ForceMode::Force);

    /// World velocity in units per second.
    Vec3 velocity() const { return velocity_; }
    void SetVelocity(Vec3 v);
    /// World angular velocity in radians per second.
    Vec3 angularVelocity() const { return angularVelocity_; }
    void SetAngularVelocity(Vec3 w);

    /// Moves the body in the next step (a kinematic body sweeps there and pushes what it meets);
    /// the transform follows after that step.
    void MovePosition(Vec3 position);
    void MoveRotation(Quat rotation);

    /// Registered with the physics world (live and a world exists).
    bool InWorld() const { return slot_ != nullptr; }

    void OnEnable() override;
    void OnDisable() override;
    void OnMarkedForRemoval() override;

private:
    friend class PhysicsWorld;
    friend struct PhysicsImpl;
    struct Accumulator {
        Vec3 force{0}, acceleration{0}, impulse{0}, velocityChange{0};
    };
    void Accumulate(Accumulator& into, Vec3 value, ForceMode mode);

    void* slot_ = nullptr;
    uint64_t id_ = 0;
    Vec3 velocity_{0};
    Vec3 angularVelocity_{0};
    bool velocitySet_ = false;
    bool angularVelocitySet_ = false;
    Accumulator linear_, angular_;
    bool hasMovePosition_ = false, hasMoveRotation_ = false;
    Vec3 movePosition_{0};
    Quat moveRotation_{1, 0, 0, 0};
};

}  // namespace sky
