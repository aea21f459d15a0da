#pragma once
// What the mission objects reach in the game scene: the player's helicopter, its body and the
// HUD's texts, each a plain null test when the scene lacks it.

#include <string>

#include "scene/Handle.h"
#include "scene/Object.h"

namespace sky {
class Rigidbody;
class Text;
}  // namespace sky

namespace skylift {

class GamePlayUiManager;
class HelicopterController;

/// The game-scene controller's helicopter object (null without one).
sky::Object* PlayerObject();
/// Its controller.
HelicopterController* PlayerHelicopter();
/// The rigid body on the helicopter's root.
sky::Rigidbody* PlayerBody();
/// Writes a text of the published HUD; a missing HUD or text is left alone.
void SetHudText(sky::Handle<sky::Text> GamePlayUiManager::*field, const std::string& text);

}  // namespace skylift
