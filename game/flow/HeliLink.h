#pragma once
// The few calls that game flow makes into the helicopter and its cameras, kept in one place.
// Declared here, on game flow's floor, and answered on the helicopter's (helicopter/HeliLink.cpp),
// which knows the helicopter's types: flow asks without including anything above it.

#include "scene/Object.h"

namespace skylift {

class GameManager;
class GamePlayUiManager;

/// Clears the helicopter's ground state (levels start in the air).
void HeliLeaveGround(const GameManager& gm);
/// The helicopter's airborne engine start; false when there is no helicopter controller.
bool HeliIdleStart(const GameManager& gm);
/// Restarts from scratch through the helicopter; false when there is none to ask.
bool HeliReSpawn(const GameManager& gm);
/// True once the helicopter has crashed (its wreck effect shows or its colliders are off).
bool HeliCrashed(const GameManager& gm);
/// Switches the helicopter's magnet off.
void HeliReleaseMagnet(const GameManager& gm);
/// Tells the scene's look-around camera that the helicopter stands at a new start.
void HeliUpdateStartRotation();
/// Starts the HUD's fuel gauge draining again (after a refill).
void RestartFuel(const GamePlayUiManager& hud);
/// Stops the HUD's fuel gauge (the level is over).
void StopFuel(const GamePlayUiManager& hud);

}  // namespace skylift
