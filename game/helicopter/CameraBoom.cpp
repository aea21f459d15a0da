#include "helicopter/CameraBoom.h"

#include <algorithm>
#include <cmath>

#include "flow/GameManager.h"
#include "helicopter/FirstPersonCam.h"
#include "helicopter/FollowTargetCamera.h"
#include "helicopter/HelicopterController.h"
#include "helicopter/StaticRay.h"
#include "loop/Engine.h"
#include "physics/PhysicsWorld.h"
#include "physics/Rigidbody.h"
#include "reflect/Reflect.h"

namespace skylift {

SKY_REGISTER(CameraBoom) {
    r.Field("Target", &CameraBoom::Target);
    r.Field("FocusHeight", &CameraBoom::FocusHeight);
    r.Field("Clearance", &CameraBoom::Clearance);
    r.Field("MinDistance", &CameraBoom::MinDistance);
    r.Field("LandingHeight", &CameraBoom::LandingHeight);
    r.Field("LandingSpeed", &CameraBoom::LandingSpeed);
    r.Field("LandingAngle", &CameraBoom::LandingAngle);
    r.Field("LandingLook", &CameraBoom::LandingLook);
    r.Field("TiltSpeed", &CameraBoom::TiltSpeed);
}

namespace {

// Steepest the view may look down, look-around and landing swing together (degrees).
constexpr float kSteepest = 85;
// Half the size of the camera's near plane, with a margin: the rays that keep it clear.
constexpr float kLensRadius = 0.4f;

}  // namespace

void CameraBoom::OnFirstFrame() {
    // The rig is the nearest object above with the follow behaviour.
    for (sky::Transform* t = GetTransform().Parent(); t; t = t->Parent())
        if (t->GetObject().GetComponent<FollowTargetCamera>()) {
            rig_ = &t->GetObject();
            break;
        }
    if (!rig_) {
        sky::LogWarning("CameraBoom on \"" + GetObject().Name() +
                        "\" has no chase rig above it; it does nothing");
        return;
    }
    if (!Target) Target = rig_->GetComponent<FollowTargetCamera>()->Target;
    restPosition_ = GetTransform().LocalPosition();
    restRotation_ = GetTransform().LocalRotation();
    captured_ = true;
}

bool CameraBoom::Landing() const {
    if (!Target) return false;
    const GameManager* gm = GameManager::instance;
    if (gm && gm->isGameOver) return false;
    if (auto* look = rig_->GetComponent<FirstPersonCam>(); look && look->isDragging) return false;
    // The tutorial is flown hovering low in its ring, with its card over the top of the view:
    // the normal view keeps the helicopter and the airfield in sight below the card.
    if (gm && gm->tutorialRunning) return false;
    auto* heli = Target->GetComponent<HelicopterController>();
    auto* body = Target->GetComponent<sky::Rigidbody>();
    if (!heli || !body || heli->IsOnGround || !(heli->_engineCurrentSpeed > 0)) return false;
    const sky::Vec3 v = body->velocity();
    const bool descending = v.y < -1;
    const bool hovering = glm::length(sky::Vec2(v.x, v.z)) < LandingSpeed && v.y < 1;
    if (!descending && !hovering) return false;
    const sky::Vec3 at = Target->GetTransform().Position() + sky::Vec3(0, 0.5f, 0);
    return StaticRaycast(at, sky::Vec3(0, -1, 0), LandingHeight + 0.5f);
}

void CameraBoom::OnLateFrame() {
    if (!captured_ || !rig_) return;
    // The boom only places the picture's camera (nothing in the game reads where it stands): a
    // run whose frames are never drawn leaves the camera where the rig carries it, and casts
    // none of the boom's rays.
    if (!sky::Engine::Get().Drawn()) return;
    const float goal = Landing() ? 1.0f : 0.0f;
    const float change = TiltSpeed * sky::DeltaTime();
    landing = goal > landing ? std::min(goal, landing + change) : std::max(goal, landing - change);

    // Where the camera sits when nothing is in the way and no landing is going on.
    sky::Transform& self = GetTransform();
    const sky::Transform* parent = self.Parent();
    const sky::Vec3 restPosition = parent ? parent->TransformPoint(restPosition_) : restPosition_;
    const sky::Quat restRotation = parent ? parent->Rotation() * restRotation_ : restRotation_;

    // The landing swing: the boom turns up about the rig's right axis through the focus, the
    // camera pitches with it and then looks a little further down.
    const sky::Transform& rig = rig_->GetTransform();
    const sky::Vec3 focus = rig.Position() + sky::Vec3(0, FocusHeight, 0);
    const sky::Vec3 forward = restRotation * sky::kForward;
    const float restPitch = glm::degrees(std::asin(std::clamp(-forward.y, -1.0f, 1.0f)));
    const float room = std::max(0.0f, kSteepest - restPitch);
    const float swing = std::min(landing * LandingAngle, room);
    const float look = std::min(landing * LandingLook, room - swing);
    const sky::Vec3 axis = rig.Right();
    sky::Vec3 position = focus + glm::angleAxis(glm::radians(swing), axis) * (restPosition - focus);
    const sky::Quat rotation = glm::angleAxis(glm::radians(swing + look), axis) * restRotation;

    // Out of buildings: rays from the focus to the camera and to the rim of its lens.
    const sky::Vec3 boom = position - focus;
    const float length = glm::length(boom);
    if (length > 1e-3f) {
        const sky::Vec3 right = rotation * sky::kRight, up = rotation * sky::kUp;
        const sky::Vec3 rims[] = {sky::Vec3(0), right * kLensRadius, -right * kLensRadius, up * kLensRadius,
                                  -up * kLensRadius};
        float reach = length;
        for (const sky::Vec3& rim : rims) {
            sky::RaycastHit hit;
            if (StaticRaycast(focus + rim, boom, length, &hit))
                reach = std::min(reach, hit.distance - Clearance);
        }
        reach = std::clamp(reach, std::min(MinDistance, length), length);
        position = focus + boom * (reach / length);
    }
    self.SetPositionAndRotation(position, rotation);
}

}  // namespace skylift
