#include "view/CameraBoom.h"

#include <algorithm>
#include <cmath>

#include "core/Log.h"
#include "flow/GameManager.h"
#include "helicopter/FirstPersonCam.h"
#include "helicopter/FollowTargetCamera.h"
#include "helicopter/HelicopterController.h"
#include "helicopter/StaticRay.h"
#include "hud/ViewCover.h"
#include "loop/Engine.h"
#include "missions/CurrentObjective.h"
#include "physics/PhysicsWorld.h"
#include "physics/Rigidbody.h"
#include "reflect/Reflect.h"
#include "render/Camera.h"

namespace skylift {

SKY_REGISTER(CameraBoom) {
    r.Field("Target", &CameraBoom::Target);
    r.Field("FocusHeight", &CameraBoom::FocusHeight);
    r.Field("Clearance", &CameraBoom::Clearance);
    r.Field("MinDistance", &CameraBoom::MinDistance);
    r.Field("MaxPitch", &CameraBoom::MaxPitch);
    r.Field("MinPitch", &CameraBoom::MinPitch);
    r.Field("MaxLookDown", &CameraBoom::MaxLookDown);
    r.Field("MaxLookUp", &CameraBoom::MaxLookUp);
    r.Field("MaxSwing", &CameraBoom::MaxSwing);
    r.Field("MaxHoverSwing", &CameraBoom::MaxHoverSwing);
    r.Field("SwingSpeed", &CameraBoom::SwingSpeed);
    r.Field("FrameDistance", &CameraBoom::FrameDistance);
    r.Field("KeepTop", &CameraBoom::KeepTop);
    r.Field("KeepBottom", &CameraBoom::KeepBottom);
    r.Field("KeepSide", &CameraBoom::KeepSide);
    r.Field("AimRate", &CameraBoom::AimRate);
    r.Field("PadNear", &CameraBoom::PadNear);
    r.Field("ApproachRadius", &CameraBoom::ApproachRadius);
    r.Field("ApproachHeight", &CameraBoom::ApproachHeight);
    r.Field("ApproachSpeed", &CameraBoom::ApproachSpeed);
    r.Field("ApproachKeep", &CameraBoom::ApproachKeep);
    r.Field("ApproachLongest", &CameraBoom::ApproachLongest);
    r.Field("ApproachBlend", &CameraBoom::ApproachBlend);
}

namespace {

// Half the size of the camera's near plane, with a margin: the rays that keep it clear.
constexpr float kLensRadius = 0.4f;
// The narrowest view the game is laid out for, width over height.
constexpr float kNarrowestAspect = 4.0f / 3.0f;
// An objective lower than this many times its distance across lies steeply below: only the
// approach view looks down at it.
constexpr float kSteeplyBelow = 1.2f;
// Room kept between an objective and the helicopter's outline in the picture (degrees).
constexpr float kHullMargin = 2;
// An objective this far (degrees) outside the middle, or hidden by the helicopter, is turned
// to this many times faster.
constexpr float kFarOff = 10;
constexpr float kUrgency = 2.5f;
// The rig turns less than this in a frame; more is a jump to a new heading (degrees).
constexpr float kRigJump = 20;
// Near a pad the swing stays within this of the helicopter's heading (degrees).
constexpr float kPadSideSwing = 15;
// Leaving the approach takes this much more room than entering it, so it does not flicker.
constexpr float kApproachHold = 1.5f;

sky::Vec2 Flat(sky::Vec3 v) { return sky::Vec2(v.x, v.z); }

float Approach(float value, float goal, float change) {
    return goal > value ? std::min(goal, value + change) : std::max(goal, value - change);
}

}  // namespace

float PitchOf(const sky::Quat& rotation) {
    const sky::Vec3 forward = rotation * sky::kForward;
    return glm::degrees(std::asin(std::clamp(-forward.y, -1.0f, 1.0f)));
}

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
    restPitch_ = PitchOf(restRotation_);
    captured_ = true;
}

// The view follows the flight while the helicopter flies, nobody drags the look-around and
// the level is not over.
bool CameraBoom::Flying() const {
    if (!Target) return false;
    if (GameManager::instance && GameManager::instance->isGameOver) return false;
    if (auto* look = rig_->GetComponent<FirstPersonCam>(); look && look->isDragging) return false;
    auto* heli = Target->GetComponent<HelicopterController>();
    return heli && !heli->IsOnGround && heli->_engineCurrentSpeed > 0;
}

bool CameraBoom::Approaching(const Objective& goal) const {
    if (!goal || !goal.fromAbove || goal.kind == Objective::Kind::Water || !Target) return false;
    const auto* body = Target->GetComponent<sky::Rigidbody>();
    const sky::Vec3 v = body ? body->velocity() : sky::Vec3(0);
    const float hold = approach > 0 ? kApproachHold : 1.0f;
    const sky::Vec3 at = Target->GetTransform().Position();
    const float across = glm::length(Flat(goal.point - at));
    const float above = at.y - goal.point.y;
    return across < ApproachRadius * hold && above > 0.3f && above < ApproachHeight * hold && v.y < 1.5f &&
           glm::length(Flat(v)) < ApproachSpeed * hold;
}

float CameraBoom::TravelPitch() const {
    const auto* body = Target ? Target->GetComponent<sky::Rigidbody>() : nullptr;
    if (!body) return 0;
    const sky::Vec3 v = body->velocity();
    // Half the angle of the flight path, counted from a brisk 8 m/s across, so that a hover
    // that sinks slowly hardly tilts the view.
    const float path = glm::degrees(std::atan2(-v.y, std::max(8.0f, glm::length(Flat(v)))));
    return std::clamp(0.5f * path, -6.0f, 8.0f);
}

float CameraBoom::HalfHeight() const {
    const sky::Camera* camera = GetObject().GetComponent<sky::Camera>();
    return std::tan(glm::radians((camera ? camera->fieldOfView : 60.0f) * 0.5f));
}

float CameraBoom::ApproachScale(const Objective& goal, const sky::Vec3& restPosition,
                                const sky::Vec3& focus) const {
    // In the boom's upright plane: the camera L along the rest boom (up at `rise`, back at
    // `run` per metre), the place `ahead` in front of the focus and `drop` under it. Seen at the
    // steepest pitch, the place stays above the keep line while
    //   (L rise + drop) <= T (L run + ahead),  T = tan(steepest pitch + keep angle).
    const sky::Vec3 boom = restPosition - focus;
    const float length = glm::length(boom);
    if (length < 1e-3f) return 1;
    const float rise = boom.y / length, run = glm::length(Flat(boom)) / length;
    const float ahead = glm::dot(Flat(goal.point - focus), Flat(rig_->GetTransform().Forward()));
    const float drop = focus.y - goal.point.y;
    const float T = std::tan(glm::radians(MaxPitch) + std::atan(-ApproachKeep * HalfHeight()));
    const float per = T * run - rise;
    if (per <= 1e-3f) return ApproachLongest;
    return std::clamp((drop - T * ahead) / per / length, 1.0f, ApproachLongest);
}

CameraBoom::Pose CameraBoom::Place(const sky::Vec3& restPosition, const sky::Quat& restRotation,
                                   const sky::Vec3& focus) const {
    // The boom grows on the approach, swings round the focus about the vertical, and the
    // camera pitches about its own right axis.
    const sky::Quat swing = glm::angleAxis(glm::radians(lookSwing), sky::kUp);
    const sky::Vec3 boom = swing * ((restPosition - focus) * boomScale);
    sky::Quat rotation = swing * restRotation;
    const float pitch = std::clamp(restPitch_ + lookPitch, MinPitch, MaxPitch) - restPitch_;
    rotation = glm::angleAxis(glm::radians(pitch), rotation * sky::kRight) * rotation;
    return {focus + boom, rotation};
}

void CameraBoom::OnLateFrame() {
    if (!captured_ || !rig_) return;
    const float dt = sky::DeltaTime();
    sky::Transform& self = GetTransform();
    const sky::Transform* parent = self.Parent();
    const sky::Vec3 restPosition = parent ? parent->TransformPoint(restPosition_) : restPosition_;
    const sky::Quat restRotation = parent ? parent->Rotation() * restRotation_ : restRotation_;
    const sky::Transform& rig = rig_->GetTransform();
    const sky::Vec3 focus = rig.Position() + sky::Vec3(0, FocusHeight, 0);

    // Where the view would turn to, from where it is now.
    const bool flying = Flying();
    const Objective goal = flying ? CurrentObjective() : Objective{};
    const bool approaching = Approaching(goal);
    float pitchAim = flying ? TravelPitch() : 0;
    float swingAim = 0;
    bool urgent = false, framed = false;
    const float rigYaw = glm::degrees(std::atan2(rig.Forward().x, rig.Forward().z));
    if (!approaching && goal && glm::length(goal.point - focus) < FrameDistance) {
        const sky::Vec2 ahead = Flat(rig.Forward());
        const sky::Vec2 toGoal = Flat(goal.point - focus);
        const bool steep = focus.y - goal.point.y > kSteeplyBelow * glm::length(toGoal);
        if (!steep && glm::dot(ahead, toGoal) > 0) {
            // While an objective is framed the swing holds the view's own heading: the rig's
            // turn (the helicopter turning towards it) does not drag the view away from it.
            // (A jump is the rig put on a new heading at once, not a turn.)
            const float turned = sky::WrapAngle180(rigYaw - rigYaw_);
            if (framing_ && std::abs(turned) < kRigJump) lookSwing -= turned;
            framed = true;
            // The objective's angles in the view as it stands, and the pitch and swing that
            // keep it between the edges of the clear middle (nearest to the travel's aim).
            const Pose now = Place(restPosition, restRotation, focus);
            const sky::Vec3 d = glm::inverse(now.rotation) * (goal.point - now.position);
            if (d.z > 0.5f) {
                const float halfHeight = HalfHeight();
                const float up = glm::degrees(std::atan2(d.y, d.z));
                const float top = glm::degrees(std::atan(KeepTop * halfHeight));
                const float bottom = glm::degrees(std::atan(KeepBottom * halfHeight));
                // Looking down moves what is seen up the picture, and the other way round.
                pitchAim = std::clamp(pitchAim, lookPitch - (up - bottom), lookPitch + (top - up));
                const float side = glm::degrees(std::atan2(d.x, d.z));
                const float edge = glm::degrees(std::atan(KeepSide * halfHeight * kNarrowestAspect));
                // The change of swing that keeps it in the middle, the swing nearest to none;
                // but not one that puts
                // it behind the helicopter itself (a pad ahead and below passes behind the hull
                // on the way there): then the nearest that shows it beside the hull.
                float swing = std::clamp(-lookSwing, side - edge, side + edge);
                float lowest = 1e9f, highest = -1e9f, left = 1e9f, right = -1e9f;
                for (const sky::Vec3& corner : HullCorners(*Target)) {
                    const sky::Vec3 c = glm::inverse(now.rotation) * (corner - now.position);
                    if (c.z < 0.5f) continue;
                    lowest = std::min(lowest, glm::degrees(std::atan2(c.y, c.z)));
                    highest = std::max(highest, glm::degrees(std::atan2(c.y, c.z)));
                    left = std::min(left, glm::degrees(std::atan2(c.x, c.z)));
                    right = std::max(right, glm::degrees(std::atan2(c.x, c.z)));
                }
                // A ring is wider than the helicopter: it shows round it.
                if (goal.kind != Objective::Kind::Ring && up > lowest - kHullMargin &&
                    up < highest + kHullMargin) {
                    // Swinging by s shows it at about side - s; it stays on the side it was
                    // put on while it would be hidden.
                    const float from = side - (right + kHullMargin), to = side - (left - kHullMargin);
                    if (swing > from && swing < to) {
                        if (hullSide_ == 0) hullSide_ = swing - from < to - swing ? 1 : -1;
                        swing = hullSide_ > 0 ? from : to;
                        urgent = true;
                    }
                } else {
                    hullSide_ = 0;
                }
                // Well outside the middle, the view turns faster.
                if (std::abs(swing) > kFarOff) urgent = true;
                swingAim = lookSwing + swing;
                // Near a pad the view stays close behind the helicopter, along its heading: a
                // view swung far to the side makes a helicopter short of the pad look right over
                // it. The mark below and the shadow show where it is.
                if (goal.kind == Objective::Kind::Pad && glm::length(toGoal) < PadNear)
                    swingAim = std::clamp(swingAim, -kPadSideSwing, kPadSideSwing);
            }
        }
    }
    pitchAim = std::clamp(pitchAim, -MaxLookUp, MaxLookDown);
    // The approach looks down as far as the horizon allows.
    if (approaching) pitchAim = MaxPitch - restPitch_;
    const auto* body = Target ? Target->GetComponent<sky::Rigidbody>() : nullptr;
    const float speed = body ? glm::length(Flat(body->velocity())) : 0.0f;
    const float widest = glm::mix(MaxHoverSwing, MaxSwing, std::clamp(speed / SwingSpeed, 0.0f, 1.0f));
    swingAim = std::clamp(swingAim, -widest, widest);

    framing_ = framed;
    rigYaw_ = rigYaw;
    const float follow = 1 - std::exp(-AimRate * dt);
    const float swingFollow = urgent ? 1 - std::exp(-kUrgency * AimRate * dt) : follow;
    lookPitch += (pitchAim - lookPitch) * follow;
    lookSwing += (swingAim - lookSwing) * swingFollow;
    approach = Approach(approach, approaching ? 1.0f : 0.0f, ApproachBlend * dt);
    const float scaleAim = approaching ? ApproachScale(goal, restPosition, focus) : 1.0f;
    boomScale += (scaleAim - boomScale) * follow;

    Pose pose = Place(restPosition, restRotation, focus);

    // Out of buildings: rays from the focus to the camera and to the rim of its lens, and on
    // past it by the room it keeps (a wall just behind the camera would cut into the picture).
    const sky::Vec3 boom = pose.position - focus;
    const float length = glm::length(boom);
    if (length > 1e-3f) {
        const sky::Vec3 right = pose.rotation * sky::kRight, up = pose.rotation * sky::kUp;
        const sky::Vec3 from[] = {focus, focus + right * kLensRadius, focus - right * kLensRadius,
                                  focus + up * kLensRadius, focus - up * kLensRadius};
        constexpr size_t kRays = std::size(from);
        bool found[kRays];
        sky::RaycastHit hits[kRays];
        StaticRaycastFan(from, kRays, boom, length + Clearance, found, hits);
        float reach = length;
        for (size_t i = 0; i < kRays; ++i)
            if (found[i]) reach = std::min(reach, hits[i].distance - Clearance);
        reach = std::clamp(reach, std::min(MinDistance, length), length);
        pose.position = focus + boom * (reach / length);
    }
    self.SetPositionAndRotation(pose.position, pose.rotation);
}

}  // namespace skylift
