/*
 * Steers a missile frame by frame and ends it by contact or by age. The target is looked up once,
 * on the first frame; after that the lock state, asked anew each frame, decides between straight
 * flight and homing. Homing either turns the nose and flies along it, or slides the position
 * towards the target. Both endings go through Explode, whose flag stops further movement and
 * contacts until the object is removed. Damage is only carried here: HealthHandler reads it when
 * it is touched.
 */
#include "missions/HomingMissile.h"

#include <algorithm>

#include "core/Log.h"
#include "loop/Engine.h"
#include "missions/ChaseableCar.h"
#include "missions/MissionUtil.h"

namespace skylift {

SKY_REGISTER(HomingMissile) {
    r.Field("speed", &HomingMissile::speed);
    r.Field("damage", &HomingMissile::damage);
    r.Field("rotationSpeed", &HomingMissile::rotationSpeed);
    r.Field("focusDistance", &HomingMissile::focusDistance);
    r.Field("targetTag", &HomingMissile::targetTag);
    r.Field("faceTarget", &HomingMissile::faceTarget);
    r.Field("explosionParticles", &HomingMissile::explosionParticles);
    r.Field("lifeTime", &HomingMissile::lifeTime);
    r.Method("MoveForward", &HomingMissile::MoveForward);
    r.Method("RemoveMissile", &HomingMissile::RemoveMissile);
}

namespace {

constexpr const char* kEnterTagPls =
    "Please enter the tag of the object you'd like to target, in the field 'Target Tag' in the Inspector.";

sky::Transform* FindTarget(const std::string& tag) {
    sky::Object* o = sky::Engine::Get().FindWithTag(tag);
    return o ? &o->GetTransform() : nullptr;
}

}  // namespace

// A scene without a ChaseableCar counts as not locked, so missiles there fly straight.
bool TargetLocked() {
    ChaseableCar* car = sky::Engine::Get().FindComponentCached<ChaseableCar>();
    return car && car->targetLocked;
}

// Logs on every call, so a missile without a tag repeats the error each frame.
bool HomingMissile::TagMissing() const {
    if (!targetTag.empty()) return false;
    sky::LogError(kEnterTagPls);
    return true;
}

void HomingMissile::OnFirstFrame() {
    rotationSpeed = std::clamp(rotationSpeed, 0.0f, kMaxRotationSpeed);
    if (TagMissing()) return;
    // Kept for the whole flight: an object that gets the tag later is not picked up.
    target = FindTarget(targetTag);
    if (TargetLocked()) {
        target = FindTarget(targetTag);
        sky::LogInfo("target Locked");
    }
}

void HomingMissile::MoveForward(float rate) {
    sky::Transform& t = GetTransform();
    t.SetPosition(t.Position() + t.Forward() * (rate * speed));
}

void HomingMissile::OnFrame() {
    if (exploded_) return;
    const float dt = sky::DeltaTime();
    // Age is counted before the tag check, so a missile without a tag, which does not move, still
    // explodes when its lifetime is over.
    age_ += dt;
    if (age_ >= lifeTime) {
        Explode();
        return;
    }
    if (TagMissing()) return;

    sky::Transform& self = GetTransform();
    if (!TargetLocked()) {
        self.SetPosition(self.Position() + self.Forward() * (dt * speed));
        sky::LogNoise("GoesStraight");
    }
    // Asked again: a lock gained during this frame steers at once.
    if (!TargetLocked()) return;
    sky::Transform* aim = target.Get();
    if (!aim) {
        // The target is gone (or never was): keep flying the current heading.
        MoveForward(dt);
        return;
    }

    // One-way: nothing sets the flag again, so a missile that has come within focusDistance stops
    // correcting its course for the rest of its flight, even if the target moves away.
    if (glm::length(aim->Position() - self.Position()) < focusDistance) isFollowingTarget = false;
    const sky::Vec3 d = aim->Position() - self.Position();
    if (faceTarget) {
        // The turn is limited by time: at a rotationSpeed of 2 and a frame of 0.02 s the step is
        // 0.04 radians.
        const sky::Vec3 turned = RotateTowards(self.Forward(), d, rotationSpeed * dt);
        // Moves before turning, so this frame still follows the old heading and the new one takes
        // effect in the next.
        MoveForward(dt);
        // Close to vertical the heading is nearly parallel to the up axis, which then cannot fix
        // the roll, so the forward axis stands in for it.
        if (isFollowingTarget)
            self.LookAt(self.Position() + turned, std::abs(turned.y) > 0.999f ? sky::kForward : sky::kUp);
    } else if (isFollowingTarget) {
        // Saves the heading for the flight after following ends. The length test avoids
        // normalising a zero vector, which would give NaN.
        if (glm::length(d) > 0) tempVector = glm::normalize(d);
        self.SetPosition(MoveTowards(self.Position(), aim->Position(), speed * dt));
    } else {
        self.SetPosition(self.Position() + tempVector * (dt * speed));
        sky::LogNoise("here it is ");
    }
}

void HomingMissile::OnTriggerEnter(const sky::TriggerNotice& notice) {
    // A missile touching two things in one step explodes once.
    if (exploded_) return;
    const std::string& tag = notice.otherTag;
    // The tag changes only what is logged; any trigger contact sets the missile off.
    if (!targetTag.empty() && tag == targetTag) sky::LogInfo("collided with Tank");
    sky::LogInfo(tag == "water" ? "collided with water" : "its some other target");
    Explode();
}

void HomingMissile::Explode() {
    // Set first, since OnFrame and OnTriggerEnter both rely on it to ignore a missile that is
    // waiting for removal.
    exploded_ = true;
    sky::Transform& self = GetTransform();
    SpawnEffect(explosionParticles, self.Position(), self.Rotation(), kEffectLife);
    // The look goes at once; the object itself goes after this frame's physics notices, so
    // that the target hears the same touch whichever side is told first.
    for (const auto& child : GetObject().Children()) child->SetActive(false);
    // The call goes by name, so this string must match the one RemoveMissile is registered under.
    Invoke("RemoveMissile", 0);
}

void HomingMissile::RemoveMissile() { sky::Destroy(&GetObject()); }

}  // namespace skylift
