#pragma once
// The player's helicopter: flight model (inputs to forces and tilts, engine start and rotor
// spin-up, altitude and speed read-outs) and its equipment, contacts, crash and respawn.
// Flight lives in HelicopterController.cpp, the rest in HelicopterEquipment.cpp.

#include <cstdint>
#include <string>

#include "core/Math.h"
#include "loop/Routine.h"
#include "reflect/Reflect.h"
#include "scene/Component.h"
#include "scene/Handle.h"

namespace sky {
class AudioSource;
class Rigidbody;
class Animator;
class Object;
class Transform;
}  // namespace sky

namespace skylift {

class MobileInputController;
class HeliRotorController;
class FirstPersonCam;

class HelicopterController : public sky::Component {
public:
    /// A hull contact above this displayed speed (body speed x 3) is a crash.
    static constexpr float kCrashSpeed = 20;

    /// Forward speed (m/s) below which the back stick stops braking and flies backwards.
    static constexpr float kBackBrakeUntil = 1;

    // Flight (set in the scene unless noted).
    sky::Handle<sky::AudioSource> HeliSoundManager;
    sky::Handle<MobileInputController> _joyStick;
    float ForwardForce = 10;
    float ForwardTiltForce = 20;
    float TurnTiltForce = 30;
    float EffectiveHeight = 100;
    float engineSpeed = 0;
    float tiltSpeed = 0;
    float sideMoveSpeed = 0;
    /// How fast the turn follows the stick, as a multiple of the step length (1: the turn
    /// runs on for a second's worth after the stick is let go).
    float turnResponse = 1;
    /// How fast the hull's pitch follows the forward input, likewise.
    float pitchResponse = 1;
    /// Extra drag (per second) on each way the player is not steering: forward and back once
    /// the stick is centred, sideways without a slide, up and down without climb or descent,
    /// so that letting go stops the helicopter within a few lengths. 0: drag alone.
    float brakeDrag = 0;
    /// Seconds the forward stick rests before its brake begins, and as long again until it is
    /// full.
    float brakeDelay = 0;
    /// Forward input per second with which the forward input follows the stick, up and down
    /// alike, so that the share of time a key is held sets the pace (0: the input builds up
    /// while the stick is held and drops at once when it is let go).
    float forwardResponse = 0;
    /// With forwardResponse: the back stick first brakes at this rate (per second) while the
    /// helicopter still moves forwards, and only then flies backwards, at this share of the
    /// forward thrust.
    float backBrake = 0;
    float backShare = 1;
    /// Rate (per second) at which climbing or sinking dies out once neither climb nor descent
    /// is held, so that the helicopter stops where the key was let go (0: brakeDrag).
    float liftBrake = 0;
    /// The descent force per unit of the descent ramp and of mass.
    float descentForce = 0.5f;
    /// Within this height over the ground below (metres; 0: never), a held descent eases off
    /// to cushionSink m/s plus one per metre of height, so that it ends gently on the gear.
    float cushionHeight = 0;
    float cushionSink = 2.5f;
    bool IsOnGround = true;
    sky::Handle<sky::Rigidbody> _RB;
    sky::Handle<sky::Rigidbody> _RotRb;
    sky::Handle<HeliRotorController> MainRotorController;
    sky::Handle<HeliRotorController> SubRotorController;
    sky::Vec2 hMove{0};
    sky::Vec2 hTilt{0};
    sky::Vec2 zTilt{0};
    float _engineUpForce = 10;
    float _engineDownForce = 10;
    float _engineCurrentSpeed = 0;
    float tiltVar = 0;
    float fansRotationSpeed = 0;
    float currentSpeed = 0;
    bool isMovingUp = false;
    bool isMovingDown = false;
    bool isMovingRight = false;
    bool isMovingLeft = false;
    bool firstPlay = true;
    bool startEngine = true;
    sky::Handle<FirstPersonCam> FPSCam;
    bool isFPSInUse = false;
    sky::Handle<sky::Object> deathEffect;
    sky::Handle<sky::Object> smokeEffect;

    // Equipment.
    /// Name of the homing-missile template.
    std::string missile;
    sky::TransformRef targetImageTransforms;
    sky::Handle<sky::Object> ladder;
    sky::Handle<sky::Object> water;
    bool isladderon = false;
    bool isWaterTankOpen = false;
    bool isMagnetOn = false;
    sky::Handle<sky::Animator> Left;
    sky::Handle<sky::Animator> right;
    int32_t ladderCount = 1;
    int32_t OpenWater = 1;
    int32_t magneticCount = 1;

    // Life cycle.
    void OnCreate() override;
    void OnFirstFrame() override;
    void OnFrame() override;
    void OnPhysicsStep() override;
    void OnContactEnter(const sky::ContactNotice& contact) override;
    void OnContactExit(const sky::ContactNotice& contact) override;

    // Flight.
    void Init();
    void ProcessInputs();
    void MoveProcess();
    void TiltProcess();
    void MoveTiltProcess();
    void LiftUpProcess();
    void LiftDownProcess();
    /// Airborne engine start (a level resumed in the air).
    void IdleStart();
    /// One rotor spin-up tick; runs as the repeating call "IncreaseFansSpeed".
    void IncreaseFansSpeed();

    // Hold-buttons of the HUD.
    void OnClickDownMoveUp();
    void OnClickDownMoveDown();
    void OnClickDownMoveRight();
    void OnClickDownMoveLeft();
    void OnClickUpMoveUp();
    void OnClickUpMoveDown();
    void OnClickUpMoveRight();
    void OnClickUpMoveLeft();

    // Equipment buttons of the HUD.
    void MissileFiring();
    void LadderBtn();
    void WaterTankBtn();
    void MagneticContainerBtn();
    sky::Routine WaterColliderDalay();

    // Contacts, crash, respawn.
    void CheckFinishLevel();
    /// Crash: sound off, nose up, effects on, colliders off; the wreck follows 0.25 s later.
    void GameOver();
    void PostDeathMethod();
    /// Restart from scratch: time scale 1 and a reload of "Game".
    void ReSpawn();

private:
    /// Set by the first GameOver: a wreck is not crashed again.
    bool crashed_ = false;
    /// Spin-up calls owed to the frames of held climb (one per 1/60 s); starts half-way so
    /// that a 60 fps frame, whose length rounds either way, owes exactly one.
    float spinUpCalls_ = 0.5f;

    /// Climb or descent, and descent alone, were held in the last frame.
    bool liftHeld_ = false;
    bool descentHeld_ = false;
    /// Seconds the forward stick has rested (physics steps); whether it rests this frame, and
    /// whether the back stick brakes forward flight.
    float forwardRest_ = 0;
    bool stickRests_ = true;
    bool backBraking_ = false;

    /// This frame's length relative to 1/60 s (0 while paused).
    float FrameScale() const;
    /// The air brake of brakeDrag and the cushion over the ground, in a physics step.
    void BrakeProcess();

    void SelectModel();
    void ThrowOffRotor(sky::Transform& rotor);
};

/// The SPEED read-out: the speed over the ground in whole km/h ("36 km/h").
std::string SpeedText(sky::Vec3 velocity);

}  // namespace skylift
