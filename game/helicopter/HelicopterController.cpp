#include "helicopter/HelicopterController.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "anim/Animator.h"
#include "audio/AudioSource.h"
#include "core/Format.h"
#include "core/Log.h"
#include "flow/GameConstants.h"
#include "flow/GameManager.h"
#include "helicopter/AudioManager.h"
#include "helicopter/FirstPersonCam.h"
#include "helicopter/HeliInput.h"
#include "helicopter/HeliRotorController.h"
#include "helicopter/HelicopterRatings.h"
#include "helicopter/MobileInputController.h"
#include "helicopter/StaticRay.h"
#include "hud/GamePlayUiManager.h"
#include "loop/Engine.h"
#include "physics/PhysicsWorld.h"
#include "physics/Rigidbody.h"
#include "store/SettingsStore.h"
#include "ui/Text.h"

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
    r.Field("turnResponse", &HelicopterController::turnResponse);
    r.Field("pitchResponse", &HelicopterController::pitchResponse);
    r.Field("brakeDrag", &HelicopterController::brakeDrag);
    r.Field("brakeDelay", &HelicopterController::brakeDelay);
    r.Field("forwardResponse", &HelicopterController::forwardResponse);
    r.Field("backBrake", &HelicopterController::backBrake);
    r.Field("backShare", &HelicopterController::backShare);
    r.Field("liftBrake", &HelicopterController::liftBrake);
    r.Field("descentForce", &HelicopterController::descentForce);
    r.Field("cushionHeight", &HelicopterController::cushionHeight);
    r.Field("cushionSink", &HelicopterController::cushionSink);
    r.Field("FPSCam", &HelicopterController::FPSCam);
    r.Field("deathEffect", &HelicopterController::deathEffect);
    r.Field("smokeEffect", &HelicopterController::smokeEffect);
    r.Field("missile", &HelicopterController::missile).Names("template");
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

namespace {

bool GameIsOver() { return GameManager::instance && GameManager::instance->isGameOver; }

// While a cut scene has the screen the controls do not fly the helicopter.
bool ControlsIdle() { return GameIsOver() || CutSceneCameraOn(); }

bool SoundsMuted() { return AudioManager::instance && AudioManager::instance->muteSounds; }

void WriteHudText(sky::Handle<sky::Text> GamePlayUiManager::*field, const std::string& text) {
    if (GamePlayUiManager* hud = GamePlayUiManager::instance)
        if (sky::Text* t = (hud->*field).Get()) t->SetText(text);
}

// "12 Meters"; below ground "0 Meters". Clamped first so that a wild height cannot overflow.
std::string AltitudeText(float height) {
    double h = std::isfinite(height) ? std::clamp(double(height), 0.0, 1e9) : 0.0;
    return std::to_string(int64_t(h)) + " Meters";
}

}  // namespace

void HelicopterController::OnCreate() { SelectModel(); }

void HelicopterController::SelectModel() {
    auto& store = sky::SettingsStore::Get();
    const std::string& key = GameConstants::PLAYER_PREFS_SelectedHelicopter;
    if (store.GetString(key).empty()) store.SetString(key, GameConstants::DefaultHelicopter);
    const std::string wanted = store.GetString(key);

    // A model is a direct child that holds a rigid body (the hull); other children are
    // effects and equipment.
    sky::Object* chosen = nullptr;
    sky::Object* firstModel = nullptr;
    for (const auto& child : GetObject().Children()) {
        if (child->Name() == wanted) {
            chosen = child.get();
            break;
        }
        if (!firstModel && child->GetComponentInChildren<sky::Rigidbody>(true)) firstModel = child.get();
    }
    if (!chosen) {
        if (!firstModel)
            for (const auto& child : GetObject().Children())
                if (child->GetComponentInChildren<sky::Rigidbody>(true)) {
                    firstModel = child.get();
                    break;
                }
        if (!firstModel) {
            sky::LogError("HelicopterController: no helicopter model under \"" + GetObject().Name() + "\"");
            return;
        }
        sky::LogWarning("HelicopterController: no helicopter model named \"" + wanted + "\"; flying \"" +
                        firstModel->Name() + "\" instead");
        chosen = firstModel;
    }
    PrepareFlownModel(*this, *chosen);
    chosen->SetActive(true);
    _RotRb = chosen->GetComponentInChildren<sky::Rigidbody>(true);
}

void HelicopterController::OnFirstFrame() { Init(); }

void HelicopterController::Init() {
    _RB = GetObject().GetComponent<sky::Rigidbody>();
    if (!_RB) sky::LogError("HelicopterController: the helicopter root has no rigid body");
    // Unset references fall back to the scene's one joystick and look-around camera.
    if (!_joyStick) _joyStick = sky::Engine::Get().FindComponent<MobileInputController>();
    if (!FPSCam) FPSCam = sky::Engine::Get().FindComponent<FirstPersonCam>();
    if (!_RotRb) return;
    // Child order is a contract: child 0 is the main rotor and child 1 the tail rotor, here and in
    // PostDeathMethod, and MissileFiring launches from child 2 when there is one.
    sky::Transform& body = _RotRb->GetTransform();
    if (body.ChildCount() >= 1)
        MainRotorController = body.Child(0)->GetObject().GetComponent<HeliRotorController>();
    if (body.ChildCount() >= 2)
        SubRotorController = body.Child(1)->GetObject().GetComponent<HeliRotorController>();
}

void HelicopterController::OnFrame() {
    if (!ControlsIdle()) ProcessInputs();
    // Every frame, also while a cut scene has the controls: standing, the read-out shows 0,
    // not the speed the helicopter touched down with (the crash rule keeps that one).
    const bool flying = !IsOnGround && _engineCurrentSpeed > 0 && _RB;
    WriteHudText(&GamePlayUiManager::_speedText, SpeedText(flying ? _RB->velocity() : sky::Vec3(0)));
}

std::string SpeedText(sky::Vec3 velocity) {
    // Over the ground only: climbing and sinking show on the altitude.
    const double kmh = std::hypot(double(velocity.x), double(velocity.z)) * 3.6;
    const double shown = std::isfinite(kmh) ? std::min(std::round(kmh), 1e6) : 0.0;
    return std::to_string(int64_t(shown)) + " km/h";
}

void HelicopterController::ProcessInputs() {
    const float step = sky::FixedStep();
    // Ramps, decays, forces and the forward build-up are tuned per frame at 60 frames per
    // second; each frame gets its share of that by its length, so every frame rate flies alike
    // (and a paused frame adds nothing).
    const float k = FrameScale();
    sky::AudioSource* sound = HeliSoundManager.Get();
    liftHeld_ = descentHeld_ = false;

    if (!IsOnGround && _engineCurrentSpeed > 0 && _RB) {
        const float H = _joyStick ? _joyStick->Horizontal : 0.0f;
        const float V = _joyStick ? _joyStick->Vertical : 0.0f;

        const bool descend = isMovingDown || heliinput::DescendHeld();
        if (descend) liftHeld_ = descentHeld_ = true;
        if (descend) {
            if (sound) sound->SetPitch(0.8f);
            _engineDownForce = std::clamp(_engineDownForce + engineSpeed * k, 10.0f, 30.0f);
            LiftDownProcess();
        } else if (_engineDownForce < 2.5f) {
            _engineDownForce = 2.5f;
        } else {
            _engineDownForce -= engineSpeed * k;
        }

        // Right wins when both are held.
        if (isMovingRight || heliinput::RightHeld()) {
            tiltVar = step;
            _RB->AddRelativeForce(sky::Vec3(sideMoveSpeed * k, 0, 0));
        } else if (isMovingLeft || heliinput::LeftHeld()) {
            tiltVar = -step;
            _RB->AddRelativeForce(sky::Vec3(-sideMoveSpeed * k, 0, 0));
        } else {
            tiltVar = 0;
        }

        stickRests_ = V == 0;
        backBraking_ = false;
        if (forwardResponse > 0) {
            // The input follows the stick at a steady rate both ways. Back brakes forward flight
            // first and flies backwards only once the helicopter has (nearly) stopped.
            float target = V;
            if (V < 0) {
                sky::Vec3 fwd = GetTransform().Forward();
                fwd.y = 0;
                const float len = glm::length(fwd);
                const float u = len > 1e-3f ? glm::dot(_RB->velocity(), fwd / len) : 0.0f;
                backBraking_ = u > kBackBrakeUntil;
                target = backBraking_ ? 0.0f : V * backShare;
            }
            const float most = forwardResponse * sky::DeltaTime();
            hMove.y += std::clamp(target - hMove.y, -most, most);
        } else if (V != 0) {
            // Forward input builds up while the stick is held and drops at once when let go.
            hMove.y += V * step * k;
        } else {
            hMove.y = 0;
        }
        hMove.y = std::clamp(hMove.y, -1.0f, 1.0f);
        hMove.x = H * step;

        WriteHudText(&GamePlayUiManager::_groundedText, AltitudeText(GetTransform().Position().y));
        const double speed = double(glm::length(_RB->velocity())) * 3.0;
        currentSpeed = float(sky::Round2(speed));
    }

    if (isMovingUp || heliinput::ClimbHeld()) {
        liftHeld_ = true;
        if (!SoundsMuted() && sound) {
            if (!sound->IsPlaying()) sound->Play();
            sound->SetPitch(1.0f);
        }
        _engineCurrentSpeed = 1;
        _engineUpForce = std::clamp(_engineUpForce + engineSpeed * k, 10.0f, 100.0f);
        LiftUpProcess();
        // While climb is held during the spin-up, one more repeating call per 1/60 s (tick 80
        // cancels them all), so the rotors spin up as fast at every frame rate.
        if (startEngine) {
            spinUpCalls_ += k;
            for (; spinUpCalls_ >= 1; spinUpCalls_ -= 1) InvokeRepeating("IncreaseFansSpeed", 0, 0.1f);
        }
    } else {
        if (_engineUpForce < 10)
            _engineUpForce = 10;
        else
            _engineUpForce -= engineSpeed * k;
        if (sound) sound->SetPitch(0.8f);
    }
}

// At 30 fps this is 2 and at 120 fps 0.5, so half as many frames each push twice as hard.
float HelicopterController::FrameScale() const { return sky::DeltaTime() * 60.0f; }

void HelicopterController::LiftUpProcess() {
    if (!_RB) return;
    // Lift fades linearly with height: at 75 with an EffectiveHeight of 100, c is 0.75 and a
    // quarter of the force remains; from 100 up there is none. A zero or negative EffectiveHeight
    // skips the division and cuts lift at height 0 and above.
    const float height = GetTransform().Position().y;
    float c =
        EffectiveHeight > 0 ? std::clamp(height / EffectiveHeight, 0.0f, 1.0f) : (height >= 0 ? 1.0f : 0.0f);
    _RB->AddRelativeForce(sky::Vec3(0, _engineUpForce * (1 - c) * _RB->mass * FrameScale(), 0));
}

void HelicopterController::LiftDownProcess() {
    if (!_RB) return;
    _RB->AddRelativeForce(sky::Vec3(0, -descentForce * _engineDownForce * _RB->mass * FrameScale(), 0));
}

void HelicopterController::OnPhysicsStep() {
    if (ControlsIdle() || !(_engineCurrentSpeed > 0)) return;
    MoveProcess();
    BrakeProcess();
    TiltProcess();
    MoveTiltProcess();
}

void HelicopterController::BrakeProcess() {
    if (!_RB || IsOnGround || _RB->useGravity) return;
    const sky::Vec3 v = _RB->velocity();
    if (descentHeld_ && cushionHeight > 0 && v.y < -cushionSink) {
        sky::RaycastHit hit;
        if (StaticRaycast(GetTransform().Position(), sky::Vec3(0, -1, 0), cushionHeight, &hit)) {
            const float fastest = cushionSink + hit.distance;
            if (-v.y > fastest)
                _RB->AddForce(sky::Vec3(0, -v.y - fastest, 0), sky::ForceMode::VelocityChange);
        }
    }
    const sky::Transform& t = GetTransform();
    sky::Vec3 forward = t.Forward(), right = t.Right();
    forward.y = right.y = 0;
    if (glm::length(forward) > 1e-3f) forward = glm::normalize(forward);
    if (glm::length(right) > 1e-3f) right = glm::normalize(right);
    sky::Vec3 brake(0);
    // Forward and back the brake comes in once the stick has rested a moment, so that taps of
    // the forward key hold a pace (a chase) and only letting go stops.
    const float step = sky::FixedStep();
    const bool rests = forwardResponse > 0 ? stickRests_ : hMove.y == 0;
    forwardRest_ = rests ? forwardRest_ + step : 0;
    const float held = brakeDelay > 0 ? std::clamp(forwardRest_ / brakeDelay - 1, 0.0f, 1.0f) : 1.0f;
    if (rests) brake -= forward * glm::dot(v, forward) * held;
    if (tiltVar == 0) brake -= right * glm::dot(v, right);
    if (!liftHeld_ && !(liftBrake > 0)) brake.y -= v.y;
    _RB->AddForce(brake * brakeDrag * _RB->mass);
    // The firmer brakes take their share of the speed each step, which stays steady however
    // strong they are.
    sky::Vec3 change(0);
    if (backBraking_ && backBrake > 0)
        change -= forward * glm::dot(v, forward) * (1 - std::exp(-backBrake * step));
    if (!liftHeld_ && liftBrake > 0) change.y -= v.y * (1 - std::exp(-liftBrake * step));
    if (change != sky::Vec3(0)) _RB->AddForce(change, sky::ForceMode::VelocityChange);
}

void HelicopterController::MoveProcess() {
    if (_RB) _RB->AddRelativeForce(sky::Vec3(0, 0, ForwardForce * hMove.y * _RB->mass));
}

void HelicopterController::TiltProcess() {
    const float dt = sky::FixedStep();
    // The responses set how quickly the turn and the nose follow the stick: a turn stops soon
    // after the stick is let go, and the nose levels as the helicopter slows down.
    hTilt.x = sky::Lerp(hTilt.x, hMove.x * TurnTiltForce, dt * turnResponse);
    // Each step closes dt * pitchResponse of the remaining gap, 2 percent with a 0.02 s step and a
    // response of 1. Full forward input aims at 20 degrees with the default ForwardTiltForce.
    hTilt.y = sky::Lerp(hTilt.y, hMove.y * ForwardTiltForce, dt * pitchResponse);
    if (_RotRb) _RotRb->GetTransform().SetLocalEulerAngles(sky::Vec3(hTilt.y, 0, 0));
    // The root turns by hTilt.x every step; its pitch and roll are overwritten.
    sky::Transform& root = GetTransform();
    // With a full stick, a 0.02 s step and a TurnTiltForce of 30, hTilt.x settles at 0.6 degrees
    // per step, which is 30 degrees a second.
    const float yaw = root.LocalEulerAngles().y;
    root.SetLocalEulerAngles(sky::Vec3(0, yaw + hTilt.x, -hTilt.x));
    if (!isFPSInUse && FPSCam) FPSCam->UpdateStartRotation();
}

void HelicopterController::MoveTiltProcess() {
    // tiltVar is plus or minus one step length, or 0, so the lean eases towards tiltSpeed times
    // the step and back to level after release.
    zTilt.x = sky::Lerp(zTilt.x, tiltVar * tiltSpeed, sky::FixedStep());
    if (_RotRb) _RotRb->GetTransform().Rotate(sky::kForward, -zTilt.x);
}

void HelicopterController::IncreaseFansSpeed() {
    // Each tick adds 50 degrees per second. The main rotor reaches the 3000 limit of RotarSpeed at
    // tick 60, though the count runs on to 80; the tail rotor stays at the 2000 it gets at tick
    // 40.
    fansRotationSpeed += 1;
    if (fansRotationSpeed <= 80 && MainRotorController)
        MainRotorController->RotarSpeed(fansRotationSpeed * 50);
    if (fansRotationSpeed <= 40 && SubRotorController) SubRotorController->RotarSpeed(fansRotationSpeed * 50);
    if (fansRotationSpeed == 80) {
        CancelInvoke("IncreaseFansSpeed");
        startEngine = false;
    }
}

// Puts the helicopter in flight without a climb press. From a standstill the one repeating call
// started here needs 80 ticks, about 8 s, unless held climb adds more.
void HelicopterController::IdleStart() {
    // The game-scene controller may call this before our own first frame.
    if (!_RB) _RB = GetObject().GetComponent<sky::Rigidbody>();
    _engineUpForce = 10;
    _engineDownForce = 10;
    startEngine = true;
    if (_RB) _RB->SetUseGravity(false);
    IsOnGround = false;
    _engineCurrentSpeed = 1;
    InvokeRepeating("IncreaseFansSpeed", 0, 0.1f);
    // Fans already at 80 would tick to 81 and miss the exact test in IncreaseFansSpeed, so the
    // repeating call would never be cancelled.
    if (fansRotationSpeed == 80) {
        CancelInvoke("IncreaseFansSpeed");
        startEngine = false;
    }
}

// These only record state that ProcessInputs polls, so a press lasts until its release call or
// until a Helipad contact clears all four flags.
void HelicopterController::OnClickDownMoveUp() { isMovingUp = true; }
void HelicopterController::OnClickDownMoveDown() { isMovingDown = true; }
void HelicopterController::OnClickDownMoveRight() { isMovingRight = true; }
void HelicopterController::OnClickDownMoveLeft() { isMovingLeft = true; }
void HelicopterController::OnClickUpMoveUp() { isMovingUp = false; }
void HelicopterController::OnClickUpMoveDown() { isMovingDown = false; }
void HelicopterController::OnClickUpMoveRight() { isMovingRight = false; }
void HelicopterController::OnClickUpMoveLeft() { isMovingLeft = false; }

}  // namespace skylift
