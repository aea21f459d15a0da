// HelicopterController's non-flight half: equipment buttons, contact rules, crash, respawn.

#include <string>

#include "anim/Animator.h"
#include "audio/AudioSource.h"
#include "core/Log.h"
#include "flow/GameManager.h"
#include "flow/LevelHandler.h"
#include "helicopter/AudioManager.h"
#include "helicopter/FollowTargetCamera.h"
#include "helicopter/HeliRotorController.h"
#include "helicopter/HelicopterController.h"
#include "hud/GamePlayUiManager.h"
#include "input/Gamepads.h"
#include "input/InputDevice.h"
#include "loop/Engine.h"
#include "physics/BoxCollider.h"
#include "physics/CapsuleCollider.h"
#include "physics/Rigidbody.h"
#include "render/Camera.h"
#include "ui/Text.h"

namespace skylift {

namespace {

// A homing missile is recognised by its tag or by its component, whichever the scene has.
bool MissileInFlight() {
    sky::Engine& engine = sky::Engine::Get();
    if (engine.FindWithTag("Missile")) return true;
    bool found = false;
    engine.ActiveScene().ForEachObject([&](sky::Object& o) {
        if (!found && !o.MarkedForRemoval() && o.GetComponentByTypeName("HomingMissile")) found = true;
    });
    return found;
}

sky::Animator* AnimatorOf(const sky::Handle<sky::Object>& object) {
    return object ? object->GetComponent<sky::Animator>() : nullptr;
}

sky::Object* FirstChild(const sky::Handle<sky::Object>& object) {
    if (!object || object->GetTransform().ChildCount() == 0) return nullptr;
    return &object->GetTransform().Child(0)->GetObject();
}

}  // namespace

void HelicopterController::MissileFiring() {
    if (MissileInFlight()) return;
    if (missile.empty()) {
        sky::LogWarning("HelicopterController: no missile template is set");
        return;
    }
    sky::Transform* launch = &GetTransform();
    if (_RotRb && _RotRb->GetTransform().ChildCount() > 2) launch = _RotRb->GetTransform().Child(2);
    sky::Engine::Get().Instantiate(missile, launch->Position(), launch->Rotation());
    sky::LogInfo("firing a missile");
}

void HelicopterController::LadderBtn() {
    ladderCount += 1;
    sky::Animator* anim = AnimatorOf(ladder);
    if (ladderCount % 2 == 0) {
        if (anim) anim->SetEnabled(true);
        isladderon = true;
        if (anim) anim->SetBool("ladderUp", false);
    } else {
        if (anim) anim->SetBool("ladderUp", true);
        isladderon = false;
    }
}

void HelicopterController::WaterTankBtn() {
    OpenWater += 1;
    if (OpenWater % 2 == 0) {
        if (Left) Left->SetEnabled(true);
        if (right) right->SetEnabled(true);
        GamePlayUiManager* hud = GamePlayUiManager::instance;
        if (hud && hud->waterfillCount > 0.5f) StartRoutine(WaterColliderDalay());
        isWaterTankOpen = true;
        if (Left) Left->SetBool("open", true);
        if (right) right->SetBool("open", true);
    } else {
        if (Left) Left->SetBool("open", false);
        if (right) right->SetBool("open", false);
        isWaterTankOpen = false;
        if (water) water->SetActive(false);
        if (sky::Object* stream = FirstChild(water))
            if (auto* box = stream->GetComponent<sky::BoxCollider>()) sky::Destroy(box);
    }
}

sky::Routine HelicopterController::WaterColliderDalay() {
    if (water) water->SetActive(true);
    co_await sky::Wait(2.0f);
    // One trigger at most: quick open-close-open presses must not stack streams.
    if (sky::Object* stream = FirstChild(water)) {
        auto* box = stream->GetComponent<sky::BoxCollider>();
        if (!box || box->MarkedForRemoval()) box = stream->AddComponent<sky::BoxCollider>();
        box->SetTrigger(true);
    }
}

void HelicopterController::MagneticContainerBtn() {
    magneticCount += 1;
    isMagnetOn = magneticCount % 2 == 0;
}

void HelicopterController::OnContactEnter(const sky::ContactNotice& contact) {
    if (contact.otherName.find("Helipad") != std::string::npos) {
        isMovingUp = isMovingDown = isMovingRight = isMovingLeft = false;
    }
    if (contact.otherTag == "Boundary") return;

    const sky::Collider* mine = contact.thisCollider;
    if (!mine && !contact.contacts.empty()) mine = contact.contacts.front().thisCollider;
    const auto* hull = GetObject().GetComponent<sky::CapsuleCollider>();
    if (mine && mine == hull) {
        if (currentSpeed > kCrashSpeed) {
            GameOver();
            if (GameManager::instance) GameManager::instance->isGameOver = true;
        }
        return;
    }

    IsOnGround = true;
    // The stick does nothing on the ground (its inputs are read only in the air), so what it
    // left behind must not push or turn a landed helicopter: forward and turn input and the
    // tilts fall to level at touchdown.
    hMove = sky::Vec2(0);
    hTilt = sky::Vec2(0);
    zTilt = sky::Vec2(0);
    tiltVar = 0;
    if (GamePlayUiManager* hud = GamePlayUiManager::instance)
        if (hud->_groundedText) hud->_groundedText->SetText("Grounded");
    if (firstPlay) {
        if (!_RB) _RB = GetObject().GetComponent<sky::Rigidbody>();
        if (_RB) _RB->SetUseGravity(false);
        firstPlay = false;
    }
    if (contact.otherTag == "Finish") CheckFinishLevel();
}

void HelicopterController::OnContactExit(const sky::ContactNotice&) { IsOnGround = false; }

void HelicopterController::CheckFinishLevel() {
    if (LevelHandler* level = GameManager::CurrentLevel())
        level->LevelSuccess();
    else
        sky::LogWarning("HelicopterController: landed on a finish pad with no level in play");
}

void HelicopterController::GameOver() {
    // A second crash (the water hazard under a wreck) would throw off hull parts as rotors.
    if (crashed_) return;
    crashed_ = true;
    // The level is lost from this moment, not only when the failure screen comes up.
    if (LevelHandler* level = GameManager::CurrentLevel()) level->LevelLost();
    if (HeliSoundManager) HeliSoundManager->SetEnabled(false);

    // Nose straight up; the yaw is the rotation's y component read as degrees.
    sky::Transform& root = GetTransform();
    root.SetEulerAngles(sky::Vec3(-90, root.Rotation().y, 0));

    // The view stops following: the rig above the main camera, or the scene's one rig.
    FollowTargetCamera* follow = nullptr;
    if (sky::Camera* cam = sky::Camera::ScreenCamera())
        if (cam->GetObject().Parent()) follow = cam->GetObject().Parent()->GetComponent<FollowTargetCamera>();
    if (!follow) follow = sky::Engine::Get().FindComponent<FollowTargetCamera>();
    if (follow) follow->SetEnabled(false);

    if (AudioManager::instance) AudioManager::instance->PlayCrashSound();
    // The crash is felt on the pad in the player's hands, where it has motors.
    if (sky::LastInputDevice() == sky::InputDevice::Controller) sky::Gamepads::Get().Rumble(0.9f, 0.6f, 600);

    if (deathEffect) deathEffect->SetActive(true);
    if (smokeEffect) {
        smokeEffect->SetActive(true);
        if (_RotRb) {
            smokeEffect->GetTransform().SetParent(&_RotRb->GetTransform());
            smokeEffect->GetTransform().SetLocalPosition(sky::Vec3(0, 2.5f, 0));
        }
    }

    for (sky::Collider* c : GetObject().GetComponents<sky::Collider>()) c->SetEnabled(false);
    Invoke("PostDeathMethod", 0.25f);
}

void HelicopterController::PostDeathMethod() {
    if (_RotRb) {
        _RotRb->RemoveConstraints();
        sky::Transform& body = _RotRb->GetTransform();
        sky::Transform* mainRotor = body.ChildCount() >= 1 ? body.Child(0) : nullptr;
        sky::Transform* tailRotor = body.ChildCount() >= 2 ? body.Child(1) : nullptr;
        if (tailRotor) ThrowOffRotor(*tailRotor);
        if (mainRotor) ThrowOffRotor(*mainRotor);
    }
    if (GamePlayUiManager::instance) GamePlayUiManager::instance->GameOver();
}

void HelicopterController::ThrowOffRotor(sky::Transform& rotor) {
    sky::Object& o = rotor.GetObject();
    if (auto* spin = o.GetComponent<HeliRotorController>()) spin->SetEnabled(false);
    if (auto* rb = o.GetComponent<sky::Rigidbody>()) {
        rb->SetKinematic(false);
        rb->SetUseGravity(true);
        rb->RemoveConstraints();
        rb->AddForce(rotor.Up() * 100.0f);
    }
    // A rotor carries its own collider switched off while attached, so the wreck lands.
    for (sky::Collider* c : o.GetComponents<sky::Collider>()) c->SetEnabled(true);
    rotor.SetParent(nullptr);
    rotor.SetEulerAngles(sky::Vec3(-90, 0, 0));
}

void HelicopterController::ReSpawn() {
    sky::SetTimeScale(1);
    sky::Engine::Get().LoadScene("Game");
}

}  // namespace skylift
