/*
 * Shows or hides two HUD buttons as the player enters or leaves the object's trigger volume, with
 * the current level's flags choosing the button. inside_ remembers a visit still open, so that the
 * per-frame check can end it once no trigger collider on the object is live.
 */
#include "hud/UiActivator.h"

#include "flow/FlowUtil.h"
#include "flow/GameManager.h"
#include "flow/LevelHandler.h"
#include "hud/GamePlayUiManager.h"
#include "physics/Collider.h"
#include "reflect/Reflect.h"

namespace skylift {

SKY_REGISTER(UiActivator) {}

namespace {

bool IsPlayer(const sky::Object* other) { return other && other->Tag() == "Player"; }

}  // namespace

void UiActivator::OnTriggerEnter(const sky::TriggerNotice& notice) {
    if (IsPlayer(notice.other)) inside_ = true;
    Show(notice.other, true);
}

void UiActivator::OnTriggerExit(const sky::TriggerNotice& notice) {
    if (IsPlayer(notice.other)) inside_ = false;
    Show(notice.other, false);
}

// A volume switched off hears no exit of its own: the button would stay with nothing to do.
void UiActivator::OnFrame() {
    if (!inside_ || ZoneOn()) return;
    // Cleared before the hide goes out, so that it is sent at most once per visit and not on each
    // later frame.
    inside_ = false;
    if (GameManager::instance) Show(GameManager::instance->_player.Get(), false);
}

bool UiActivator::ZoneOn() const {
    for (const sky::Collider* c : GetObject().GetComponents<sky::Collider>())
        if (c->isTrigger && c->Live()) return true;
    return false;
}

void UiActivator::Show(const sky::Object* other, bool shown) {
    if (!IsPlayer(other)) return;
    LevelHandler* level = GameManager::CurrentLevel();
    GamePlayUiManager* hud = GamePlayUiManager::instance;
    if (!level || !hud) return;
    // The flags are tested separately: a level with both set switches both buttons, and one with
    // neither switches none.
    if (level->rescueMission) SetShown(hud->ladderBtn, shown);
    if (level->waterTank) SetShown(hud->waterreleaseBtn, shown);
}

}  // namespace skylift
