#pragma once
// On each helicopter model: copies the model's hull capsule and gear box onto the root's
// colliders when the model is shown, so contacts always come from the root.

#include "scene/Component.h"
#include "scene/Handle.h"

namespace sky {
class CapsuleCollider;
class BoxCollider;
}  // namespace sky

namespace skylift {

class PlayerCollisionManager : public sky::Component {
public:
    sky::Handle<sky::CapsuleCollider> rootCapsule;
    sky::Handle<sky::CapsuleCollider> ownCapsule;
    sky::Handle<sky::BoxCollider> rootBox;
    sky::Handle<sky::BoxCollider> ownBox;

    void OnEnable() override;
};

}  // namespace skylift
