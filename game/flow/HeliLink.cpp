/*
 * Passes requests from game flow to the helicopter, the look-around camera and the fuel gauge.
 * Each call looks its target up afresh and does nothing when it is missing, so callers need no
 * null checks of their own. The two calls that return bool let the caller choose another way.
 */
#include "flow/HeliLink.h"

#include "flow/GameManager.h"
#include "helicopter/FirstPersonCam.h"
#include "helicopter/FuelManager.h"
#include "helicopter/HelicopterController.h"
#include "hud/GamePlayUiManager.h"
#include "loop/Engine.h"

namespace skylift {

HelicopterController* GameManager::Helicopter() const {
    sky::Object* player = _player.Get();
    return player ? player->GetComponent<HelicopterController>() : nullptr;
}

void HeliLeaveGround(const GameManager& gm) {
    if (HelicopterController* heli = gm.Helicopter()) heli->IsOnGround = false;
}

// True means IdleStart was called; it reports nothing about how the start went.
bool HeliIdleStart(const GameManager& gm) {
    HelicopterController* heli = gm.Helicopter();
    if (!heli) return false;
    heli->IdleStart();
    return true;
}

// On false, GameManager::restartLevel loads the scene instead.
bool HeliReSpawn(const GameManager& gm) {
    HelicopterController* heli = gm.Helicopter();
    if (!heli) return false;
    heli->ReSpawn();
    return true;
}

void HeliReleaseMagnet(const GameManager& gm) {
    if (HelicopterController* heli = gm.Helicopter()) heli->isMagnetOn = false;
}

void HeliUpdateStartRotation() {
    if (auto* cam = sky::Engine::Get().FindComponent<FirstPersonCam>()) cam->UpdateStartRotation();
}

void RestartFuel(const GamePlayUiManager& hud) {
    if (FuelManager* fuel = hud.fuelManagerObj.Get()) fuel->StartDecreasingFuel();
}

void StopFuel(const GamePlayUiManager& hud) {
    if (FuelManager* fuel = hud.fuelManagerObj.Get()) fuel->GameOver();
}

}  // namespace skylift
