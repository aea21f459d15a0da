#include "helicopter/HelicopterController.h"

#include "audio/AudioSource.h"
#include "anim/Animator.h"
#include "helicopter/FirstPersonCam.h"
#include "helicopter/HeliRotorController.h"
#include "helicopter/MobileInputController.h"
#include "physics/Rigidbody.h"

namespace skylift {

SKY_REGISTER(HelicopterController) {
    r.Field("HeliSoundManager", &HelicopterController::HeliSoundManager);
    r.Field("_joyStick", &HelicopterController::_joyStick);
    r.Field("ForwardForce", &HelicopterController::ForwardForce);
    r.Field("ForwardTiltForce", &HelicopterController::ForwardTiltForce);
    r.Field("TurnTiltForce", &HelicopterController::TurnTiltForce);
    r.Field("EffectiveHeight", &HelicopterController::EffectiveHeight);
    r.Field("engineSpeed", &HelicopterController::engineSpeed);
    r.Field("tiltSpeed", &HelicopterController::tiltSpeed);
    r.Field("sideMoveSpeed", &HelicopterController::sideMoveSpeed);
    r.Field("FPSCam", &HelicopterController::FPSCam);
    r.Field("deathEffect", &HelicopterController::deathEffect);
    r.Field("smokeEffect", &HelicopterController::smokeEffect);
    r.Field("missile", &HelicopterController::missile);
    r.Field("targetImageTransforms", &HelicopterController::targetImageTransforms);
    r.Field("ladder", &HelicopterController::ladder);
    r.Field("water", &HelicopterController::water);
    r.Field("Left", &HelicopterController::Left);
    r.Field("right", &HelicopterController::right);
    r.Method("IdleStart", &HelicopterController::IdleStart);
    r.Method("IncreaseFansSpeed", &HelicopterController::IncreaseFansSpeed);
    r.Method("OnClickDownMoveUp", &HelicopterController::OnClickDownMoveUp);
    r.Method("OnClickDownMoveDown", &HelicopterController::OnClickDownMoveDown);
    r.Method("OnClickDownMoveRight", &HelicopterController::OnClickDownMoveRight);
    r.Method("OnClickDownMoveLeft", &HelicopterController::OnClickDownMoveLeft);
    r.Method("OnClickUpMoveUp", &HelicopterController::OnClickUpMoveUp);
    r.Method("OnClickUpMoveDown", &HelicopterController::OnClickUpMoveDown);
    r.Method("OnClickUpMoveRight", &HelicopterController::OnClickUpMoveRight);
    r.Method("OnClickUpMoveLeft", &HelicopterController::OnClickUpMoveLeft);
    r.Method("MissileFiring", &HelicopterController::MissileFiring);
    r.Method("LadderBtn", &HelicopterController::LadderBtn);
    r.Method("WaterTankBtn", &HelicopterController::WaterTankBtn);
    r.Method("MagneticContainerBtn", &HelicopterController::MagneticContainerBtn);
    r.Method("WaterColliderDalay", &HelicopterController::WaterColliderDalay);
    r.Method("CheckFinishLevel", &HelicopterController::CheckFinishLevel);
    r.Method("GameOver", &HelicopterController::GameOver);
    r.Method("PostDeathMethod", &HelicopterController::PostDeathMethod);
    r.Method("ReSpawn", &HelicopterController::ReSpawn);
}

void HelicopterController::OnCreate() {}
void HelicopterController::OnFirstFrame() {}
void HelicopterController::OnFrame() {}
void HelicopterController::OnPhysicsStep() {}
void HelicopterController::OnContactEnter(const sky::ContactNotice&) {}
void HelicopterController::OnContactExit(const sky::ContactNotice&) {}
void HelicopterController::Init() {}
void HelicopterController::ProcessInputs() {}
void HelicopterController::MoveProcess() {}
void HelicopterController::TiltProcess() {}
void HelicopterController::MoveTiltProcess() {}
void HelicopterController::LiftUpProcess() {}
void HelicopterController::LiftDownProcess() {}
void HelicopterController::IdleStart() {}
void HelicopterController::IncreaseFansSpeed() {}
void HelicopterController::OnClickDownMoveUp() { isMovingUp = true; }
void HelicopterController::OnClickDownMoveDown() { isMovingDown = true; }
void HelicopterController::OnClickDownMoveRight() { isMovingRight = true; }
void HelicopterController::OnClickDownMoveLeft() { isMovingLeft = true; }
void HelicopterController::OnClickUpMoveUp() { isMovingUp = false; }
void HelicopterController::OnClickUpMoveDown() { isMovingDown = false; }
void HelicopterController::OnClickUpMoveRight() { isMovingRight = false; }
void HelicopterController::OnClickUpMoveLeft() { isMovingLeft = false; }
void HelicopterController::MissileFiring() {}
void HelicopterController::LadderBtn() {}
void HelicopterController::WaterTankBtn() {}
void HelicopterController::MagneticContainerBtn() {}
sky::Routine HelicopterController::WaterColliderDalay() { co_return; }
void HelicopterController::CheckFinishLevel() {}
void HelicopterController::GameOver() {}
void HelicopterController::PostDeathMethod() {}
void HelicopterController::ReSpawn() {}
void HelicopterController::SelectModel() {}
void HelicopterController::ThrowOffRotor(HeliRotorController*) {}

}  // namespace skylift
