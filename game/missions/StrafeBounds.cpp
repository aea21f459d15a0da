#include "missions/StrafeBounds.h"

#include "core/Log.h"
#include "loop/Engine.h"
#include "missions/HelicopterAI.h"
#include "physics/Rigidbody.h"

namespace skylift {

SKY_REGISTER(StrafeBounds) {
    r.Field("halfWidth", &StrafeBounds::halfWidth);
    r.Field("startRight", &StrafeBounds::startRight);
}

void StrafeBounds::OnFirstFrame() {
    ai_ = GetObject().GetComponent<HelicopterAI>();
    if (!ai_) {
        sky::LogWarning("StrafeBounds: \"" + GetObject().Name() + "\" has no HelicopterAI to drive");
        return;
    }
    origin_ = GetTransform().Position();
    axis_ = GetTransform().Right();
    started_ = true;
    Strafe(startRight);
}

float StrafeBounds::Offset() const { return glm::dot(GetTransform().Position() - origin_, axis_); }

void StrafeBounds::Strafe(bool right) {
    right_ = right;
    HelicopterAI* ai = ai_.Get();
    if (!ai) return;
    if (right) {
        ai->OnClickUpMoveLeft();
        ai->OnClickDownMoveRight();
    } else {
        ai->OnClickUpMoveRight();
        ai->OnClickDownMoveLeft();
    }
}

void StrafeBounds::OnFrame() {
    HelicopterAI* ai = ai_.Get();
    const float dt = sky::DeltaTime();
    if (!started_ || !ai || dt <= 0) return;
    sky::Rigidbody* body = ai->_RB.Get();
    const float offset = Offset();
    const float v = body ? glm::dot(body->velocity(), axis_) : 0;
    // The AI pushes once per frame, so its push per second is force / mass x step / frame time;
    // drag only shortens the way to a stop.
    const float mass = body && body->mass > 0 ? body->mass : 1;
    const float push = ai->sideMoveSpeed / mass * sky::FixedStep() / dt;
    const float stop = push > 0 ? v * v / (2 * push) : 0;
    if (right_ && offset + (v > 0 ? stop : 0) >= halfWidth)
        Strafe(false);
    else if (!right_ && offset - (v < 0 ? stop : 0) <= -halfWidth)
        Strafe(true);
}

// Switched off it lets go of the controls; switched on again it carries on the same way.
void StrafeBounds::OnEnable() {
    if (started_) Strafe(right_);
}

void StrafeBounds::OnDisable() {
    if (HelicopterAI* ai = ai_.Get()) {
        ai->OnClickUpMoveRight();
        ai->OnClickUpMoveLeft();
    }
}

}  // namespace skylift
