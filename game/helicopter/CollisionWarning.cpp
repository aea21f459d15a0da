#include "helicopter/CollisionWarning.h"

#include <cmath>

#include "audio/AudioSource.h"
#include "flow/GameManager.h"
#include "helicopter/AudioManager.h"
#include "helicopter/HelicopterController.h"
#include "helicopter/StaticRay.h"
#include "loop/Engine.h"
#include "physics/CapsuleCollider.h"
#include "physics/PhysicsWorld.h"
#include "physics/Rigidbody.h"
#include "reflect/Reflect.h"

namespace skylift {

SKY_REGISTER(CollisionWarning) {
    r.Field("warningSign", &CollisionWarning::warningSign);
    r.Field("warningClip", &CollisionWarning::warningClip).Names("clip");
    r.Field("lookAhead", &CollisionWarning::lookAhead);
}

namespace {

// The warning stays on this long after the path was last seen blocked (seconds).
constexpr double kHold = 0.3;
// The sign flashes: on for this part of each period (seconds).
constexpr double kFlashPeriod = 0.5, kFlashOn = 0.32;
// A surface whose normal points up this much is met by the gear first.
constexpr float kFacingUp = 0.7f;

sky::Vec3 AxisOf(sky::Axis a) {
    return a == sky::Axis::X ? sky::kRight : a == sky::Axis::Y ? sky::kUp : sky::kForward;
}

}  // namespace

void CollisionWarning::OnFirstFrame() {
    auto* source = GetObject().AddComponent<sky::AudioSource>();
    source->clip = warningClip;
    source->loop = true;
    source->volume = 0.7f;
    tone_ = source;
    if (warningSign) warningSign->SetActive(false);
}

bool CollisionWarning::Threatened() const {
    if (GameManager::instance && GameManager::instance->isGameOver) return false;
    auto* heli = GetObject().GetComponent<HelicopterController>();
    auto* body = GetObject().GetComponent<sky::Rigidbody>();
    auto* hull = GetObject().GetComponent<sky::CapsuleCollider>();
    if (!heli || !body || !hull || !hull->Enabled() || heli->IsOnGround || !(heli->_engineCurrentSpeed > 0))
        return false;
    const sky::Vec3 v = body->velocity();
    const float speed = glm::length(v);
    // The hull survives a contact at a displayed speed (body speed x 3) of up to the crash speed.
    if (!(speed * 3 > HelicopterController::kCrashSpeed)) return false;
    const sky::Vec3 direction = v / speed;

    // Rays along the path from the hull's nose, tail, top, belly and the gear's skids.
    const sky::Transform& t = GetTransform();
    const sky::Vec3 centre = t.TransformPoint(hull->center);
    const sky::Vec3 along = t.TransformDirection(AxisOf(hull->direction));
    const float reachAlong = std::max(0.0f, hull->height / 2 - hull->radius);
    const sky::Vec3 up = t.Up();
    const sky::Vec3 probes[] = {centre + along * reachAlong, centre - along * reachAlong,
                                centre + up * hull->radius, centre - up * hull->radius,
                                t.Position() + up * 0.05f};
    const float distance = speed * lookAhead + hull->radius;
    for (const sky::Vec3& from : probes) {
        sky::RaycastHit hit;
        if (!StaticRaycast(from, direction, distance, &hit)) continue;
        if (hit.normal.y > kFacingUp) continue;
        if (hit.collider && hit.collider->GetObject().Tag() == "Boundary") continue;
        return true;
    }
    return false;
}

void CollisionWarning::OnPhysicsStep() {
    // A sign and a tone for the pilot: a run that nobody watches casts none of its rays.
    if (!sky::Engine::Get().Drawn()) return;
    if (Threatened()) holdUntil_ = sky::GameTime() + kHold;
    SetWarning(sky::GameTime() < holdUntil_);
}

void CollisionWarning::OnFrame() {
    if (sky::Object* sign = warningSign.Get()) {
        const bool shown = warning && std::fmod(sky::GameTime(), kFlashPeriod) < kFlashOn;
        if (sign->ActiveSelf() != shown) sign->SetActive(shown);
    }
}

void CollisionWarning::OnDisable() { SetWarning(false); }

void CollisionWarning::SetWarning(bool on) {
    if (on && GameManager::instance && GameManager::instance->isGameOver) on = false;
    if (warning == on) return;
    warning = on;
    sky::AudioSource* tone = tone_.Get();
    if (!tone) return;
    const bool muted = AudioManager::instance && AudioManager::instance->muteSounds;
    if (on && !muted && tone->Enabled())
        tone->Play();
    else if (!on)
        tone->Stop();
}

}  // namespace skylift
