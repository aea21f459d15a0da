#include "missions/HelicopterAI.h"

#include "loop/Engine.h"
#include "physics/Rigidbody.h"

namespace skylift {

SKY_REGISTER(HelicopterAI) {
    r.Field("tiltVar", &HelicopterAI::tiltVar);
    r.Field("sideMoveSpeed", &HelicopterAI::sideMoveSpeed);
    r.Field("_RB", &HelicopterAI::_RB);
    r.Method("OnClickDownMoveRight", &HelicopterAI::OnClickDownMoveRight);
    r.Method("OnClickDownMoveLeft", &HelicopterAI::OnClickDownMoveLeft);
    r.Method("OnClickUpMoveRight", &HelicopterAI::OnClickUpMoveRight);
    r.Method("OnClickUpMoveLeft", &HelicopterAI::OnClickUpMoveLeft);
}

// Once per frame, not per physics step: the push depends on the frame rate, as it always has.
void HelicopterAI::OnFrame() {
    sky::Rigidbody* body = _RB.Get();
    if (isMovingRight) {
        tiltVar = sky::FixedStep();
        if (body) body->AddRelativeForce(sky::Vec3(sideMoveSpeed, 0, 0));
    } else if (isMovingLeft) {
        tiltVar = -sky::FixedStep();
        if (body) body->AddRelativeForce(sky::Vec3(-sideMoveSpeed, 0, 0));
    } else {
        tiltVar = 0;
    }
}

}  // namespace skylift
