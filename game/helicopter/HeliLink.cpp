/*
 * Carries requests from the game flow and the HUD to the helicopter's components. Helicopter calls
 * look the controller up again each time through the game manager's player handle, so no pointer
 * is held here. When the component is not found, the request does nothing, and those that return a
 * bool give false.
 */
#include "flow/HeliLink.h"

#include <algorithm>

#include "flow/GameManager.h"
#include "helicopter/FirstPersonCam.h"
#include "helicopter/FuelManager.h"
#include "helicopter/HelicopterController.h"
#include "hud/GamePlayUiManager.h"
#include "loop/Engine.h"
#include "physics/Collider.h"

namespace skylift {

HelicopterController* GameManager::Helicopter() const {
    sky::Object* player = _player.Get();
    return player ? player->GetComponent<HelicopterController>() : nullptr;
}

void HeliLeaveGround(const GameManager& gm) {
    if (HelicopterController* heli = gm.Helicopter()) heli->IsOnGround = false;
}

// True means only that a helicopter was there to receive the call.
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

bool HeliCrashed(const GameManager& gm) {
    HelicopterController* heli = gm.Helicopter();
    if (!heli) return false;
    // An active death effect settles it, whatever state the colliders are in.
    if (heli->deathEffect && heli->deathEffect->ActiveSelf()) return true;
    const auto colliders = heli->GetObject().GetComponents<sky::Collider>();
    // Otherwise a crash shows as every collider being disabled. The empty check matters because
    // none_of is true for an empty list, which would report a helicopter without colliders as
    // crashed.
    return !colliders.empty() && std::none_of(colliders.begin(), colliders.end(),
                                              [](const sky::Collider* c) { return c->Enabled(); });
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
