/*
 * When enabled, finds the capsule and box colliders on the root and on this object, copies each
 * matching pair's shape to the root, then switches this object's own colliders off.
 */
#include "helicopter/PlayerCollisionManager.h"

#include "physics/BoxCollider.h"
#include "physics/CapsuleCollider.h"
#include "reflect/Reflect.h"

namespace skylift {

SKY_REGISTER(PlayerCollisionManager) {}

void PlayerCollisionManager::OnEnable() {
    sky::Transform* rootTransform = GetTransform().Root();
    sky::Object& root = rootTransform->GetObject();
    sky::Object& own = GetObject();
    rootCapsule = root.GetComponent<sky::CapsuleCollider>();
    ownCapsule = own.GetComponent<sky::CapsuleCollider>();
    rootBox = root.GetComponent<sky::BoxCollider>();
    ownBox = own.GetComponent<sky::BoxCollider>();
    // On the root itself both sets are the same colliders, and going on would disable them.
    if (&root == &own) return;

    // Shifts centres into the root's space: centre (0, 1, 0) at local position (0, 0.5, 0) becomes
    // (0, 1.5, 0).
    const sky::Vec3 offset = GetTransform().LocalPosition();
    if (rootCapsule && ownCapsule) {
        rootCapsule->center = ownCapsule->center + offset;
        rootCapsule->radius = ownCapsule->radius;
        rootCapsule->height = ownCapsule->height;
        rootCapsule->direction = ownCapsule->direction;
    }
    if (rootBox && ownBox) {
        rootBox->center = ownBox->center + offset;
        rootBox->size = ownBox->size;
    }
    if (ownCapsule) ownCapsule->SetEnabled(false);
    if (ownBox) ownBox->SetEnabled(false);
}

}  // namespace skylift
