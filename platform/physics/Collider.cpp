/*
 * Puts colliders into the current physics world when they are enabled and takes them out when
 * disabled or marked for removal. The world is looked up on each call, so a missing one is
 * tolerated.
 */
#include "physics/Collider.h"

#include "core/Log.h"
#include "physics/PhysicsWorld.h"
#include "reflect/Reflect.h"

namespace sky {

namespace {
// Warns once per run, naming only the first object that met the problem.
void WarnNoWorld(const Component& c) {
    static bool warned = false;
    if (warned) return;
    warned = true;
    LogWarning("no physics world: colliders and bodies on \"" + c.GetObject().Name() +
               "\" and elsewhere do nothing (call AddPhysics at start-up)");
}
}  // namespace

Rigidbody* Collider::AttachedRigidbody() const {
    PhysicsWorld* w = PhysicsWorld::Current();
    return w ? w->BodyOf(*this) : nullptr;
}

void Collider::OnEnable() {
    // A collider marked for removal has already left the world and must not be added again.
    if (MarkedForRemoval()) return;
    if (PhysicsWorld* w = PhysicsWorld::Current())
        w->AddCollider(*this);
    else
        WarnNoWorld(*this);
}

void Collider::OnDisable() {
    if (PhysicsWorld* w = PhysicsWorld::Current()) w->RemoveCollider(*this);
}

// Out of the world at once: later notices of this step are dropped, the other side gets exit.
void Collider::OnMarkedForRemoval() { OnDisable(); }

SKY_REGISTER(Collider) {
    r.Field("isTrigger", &Collider::isTrigger);
    r.Field("center", &Collider::center);
    r.Method("SetTrigger", &Collider::SetTrigger);
}

}  // namespace sky
