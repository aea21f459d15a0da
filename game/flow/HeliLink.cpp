#include "flow/HeliLink.h"

#include "flow/GameManager.h"
#include "hud/GamePlayUiManager.h"
#include "loop/Engine.h"

#if __has_include("helicopter/FuelManager.h")
#include "helicopter/FuelManager.h"
#define SKY_FLOW_HAS_FUEL 1
#endif

#if __has_include("helicopter/HelicopterController.h")
#include "helicopter/FirstPersonCam.h"
#include "helicopter/HelicopterController.h"
#define SKY_FLOW_HAS_HELI 1
#endif

namespace skylift {

#ifdef SKY_FLOW_HAS_HELI
HelicopterController* GameManager::Helicopter() const {
    sky::Object* player = _player.Get();
    return player ? player->GetComponent<HelicopterController>() : nullptr;
}

void HeliLeaveGround(const GameManager& gm) {
    if (HelicopterController* heli = gm.Helicopter()) heli->IsOnGround = false;
}

bool HeliIdleStart(const GameManager& gm) {
    HelicopterController* heli = gm.Helicopter();
    if (!heli) return false;
    heli->IdleStart();
    return true;
}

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
#else
HelicopterController* GameManager::Helicopter() const { return nullptr; }
void HeliLeaveGround(const GameManager&) {}
bool HeliIdleStart(const GameManager&) { return false; }
bool HeliReSpawn(const GameManager&) { return false; }
void HeliReleaseMagnet(const GameManager&) {}
void HeliUpdateStartRotation() {}
#endif

#ifdef SKY_FLOW_HAS_FUEL
void RestartFuel(const GamePlayUiManager& hud) {
    if (FuelManager* fuel = hud.fuelManagerObj.Get()) fuel->StartDecreasingFuel();
}

void StopFuel(const GamePlayUiManager& hud) {
    if (FuelManager* fuel = hud.fuelManagerObj.Get()) fuel->GameOver();
}
#else
void RestartFuel(const GamePlayUiManager&) {}
void StopFuel(const GamePlayUiManager&) {}
#endif

}  // namespace skylift
