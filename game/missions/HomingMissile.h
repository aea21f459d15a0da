#pragma once
// The homing missile the helicopter fires: it flies straight ahead, or homes on the object
// tagged `targetTag` while the scene's chased target is locked, and explodes at its first
// trigger contact. One at a time is the firing side's rule.

#include <cstdint>
#include <string>

#include "core/Math.h"
#include "reflect/Reflect.h"
#include "scene/Component.h"

namespace skylift {

class HomingMissile : public sky::Component {
public:
    /// `rotationSpeed` is kept within this range (radians per second).
    static constexpr float kMaxRotationSpeed = 20;
    /// An explosion effect stays this long (seconds of game time) before it is removed.
    static constexpr float kEffectLife = 3;

    float speed = 15;
    int32_t damage = 20;
    float rotationSpeed = 0;
    float focusDistance = 5;
    std::string targetTag;
    bool faceTarget = false;
    /// Template of the explosion effect.
    std::string explosionParticles;
    /// A missile that has hit nothing after this many seconds explodes in the air, so that
    /// the next one can be fired.
    float lifeTime = 8;

    void OnFirstFrame() override;
    void OnFrame() override;
    void OnTriggerEnter(const sky::TriggerNotice& notice) override;

    /// Moves along the missile's own forward axis by rate x speed.
    void MoveForward(float rate);
    /// Removes the exploded missile (a delayed call, after the physics notices of the frame).
    void RemoveMissile();

    bool Exploded() const { return exploded_; }
    bool IsFollowingTarget() const { return isFollowingTarget; }

private:
    bool TagMissing() const;
    void Explode();

    sky::TransformRef target;
    bool isFollowingTarget = true;
    sky::Vec3 tempVector{0};
    bool exploded_ = false;
    float age_ = 0;
};

/// True while the scene's chased vehicle has the target reticle locked on it.
bool TargetLocked();

}  // namespace skylift
