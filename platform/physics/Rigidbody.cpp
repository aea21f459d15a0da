/*
 * Stores what game code asks of a body until the physics step takes it up: forces and torques add
 * up in two accumulators, while velocities and move targets overwrite the last value and raise a
 * flag. Nothing here moves the transform. Enabling and disabling put the body in the current
 * physics world and take it out.
 */
#include "physics/Rigidbody.h"

#include "physics/PhysicsWorld.h"
#include "reflect/Reflect.h"
#include "scene/Object.h"

namespace sky {

// The four sums stay apart because mass and step length scale them differently. With mass 2 and a
// step of 0.02, a Force of 10 adds 0.1 to the velocity, an Impulse of 10 adds 5.
void Rigidbody::Accumulate(Accumulator& into, Vec3 value, ForceMode mode) {
    switch (mode) {
        case ForceMode::Force:
            into.force += value;
            break;
        case ForceMode::Acceleration:
            into.acceleration += value;
            break;
        case ForceMode::Impulse:
            into.impulse += value;
            break;
        case ForceMode::VelocityChange:
            into.velocityChange += value;
            break;
    }
}

void Rigidbody::AddForce(Vec3 force, ForceMode mode) { Accumulate(linear_, force, mode); }

void Rigidbody::AddRelativeForce(Vec3 force, ForceMode mode) {
    Accumulate(linear_, GetTransform().Rotation() * force, mode);
}

void Rigidbody::AddForceAtPosition(Vec3 force, Vec3 point, ForceMode mode) {
    Accumulate(linear_, force, mode);
    // The arm starts at the transform's position at the time of the call. A force (0,0,1) applied
    // one unit along x gives the torque (0,-1,0).
    Accumulate(angular_, glm::cross(point - GetTransform().Position(), force), mode);
}

void Rigidbody::AddTorque(Vec3 torque, ForceMode mode) { Accumulate(angular_, torque, mode); }

void Rigidbody::AddRelativeTorque(Vec3 torque, ForceMode mode) {
    Accumulate(angular_, GetTransform().Rotation() * torque, mode);
}

void Rigidbody::SetVelocity(Vec3 v) {
    velocity_ = v;
    velocitySet_ = true;
}

void Rigidbody::SetAngularVelocity(Vec3 w) {
    angularVelocity_ = w;
    angularVelocitySet_ = true;
}

void Rigidbody::MovePosition(Vec3 position) {
    movePosition_ = position;
    hasMovePosition_ = true;
}

void Rigidbody::MoveRotation(Quat rotation) {
    moveRotation_ = glm::normalize(rotation);
    hasMoveRotation_ = true;
}

// Without a current world the body stays unregistered and InWorld() is false.
void Rigidbody::OnEnable() {
    if (MarkedForRemoval()) return;
    if (PhysicsWorld* w = PhysicsWorld::Current()) w->AddBody(*this);
}

void Rigidbody::OnDisable() {
    if (PhysicsWorld* w = PhysicsWorld::Current()) w->RemoveBody(*this);
}

// Leaves the world at once; a later OnDisable does no harm, since RemoveBody returns when the slot
// is null.
void Rigidbody::OnMarkedForRemoval() { OnDisable(); }

SKY_REGISTER(Rigidbody) {
    r.Field("mass", &Rigidbody::mass);
    r.Field("drag", &Rigidbody::drag);
    r.Field("angularDrag", &Rigidbody::angularDrag);
    r.Field("useGravity", &Rigidbody::useGravity);
    r.Field("isKinematic", &Rigidbody::isKinematic);
    r.Field("constraints", &Rigidbody::constraints);
    r.Method("SetKinematic", &Rigidbody::SetKinematic);
    r.Method("SetUseGravity", &Rigidbody::SetUseGravity);
    r.Method("RemoveConstraints", &Rigidbody::RemoveConstraints);
}

}  // namespace sky
