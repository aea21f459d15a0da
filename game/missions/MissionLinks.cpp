/*
 * Looks up the player's helicopter object, its controller and body, and the HUD's texts through
 * two published singletons. Nothing is stored here, so each call reads the current instances, and
 * callers must test the returned pointers for null.
 */
#include "missions/MissionLinks.h"

#include "flow/GameManager.h"
#include "helicopter/HelicopterController.h"
#include "hud/GamePlayUiManager.h"
#include "physics/Rigidbody.h"
#include "ui/Text.h"

namespace skylift {

sky::Object* PlayerObject() { return GameManager::instance ? GameManager::instance->_player.Get() : nullptr; }

HelicopterController* PlayerHelicopter() {
    return GameManager::instance ? GameManager::instance->Helicopter() : nullptr;
}

sky::Rigidbody* PlayerBody() {
    sky::Object* player = PlayerObject();
    return player ? player->GetComponent<sky::Rigidbody>() : nullptr;
}

void SetHudText(sky::Handle<sky::Text> GamePlayUiManager::*field, const std::string& text) {
    if (GamePlayUiManager* hud = GamePlayUiManager::instance)
        if (sky::Text* t = (hud->*field).Get()) t->SetText(text);
}

}  // namespace skylift
