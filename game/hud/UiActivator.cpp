/*
 * Turns the player's entering and leaving of a zone into showing and hiding HUD buttons, picked by
 * the flags of the current level.
 */
#include "hud/UiActivator.h"

#include "flow/FlowUtil.h"
#include "flow/GameManager.h"
#include "flow/LevelHandler.h"
#include "hud/GamePlayUiManager.h"
#include "reflect/Reflect.h"

namespace skylift {

SKY_REGISTER(UiActivator) {}

void UiActivator::OnTriggerEnter(const sky::TriggerNotice& notice) { Show(notice.other, true); }

void UiActivator::OnTriggerExit(const sky::TriggerNotice& notice) { Show(notice.other, false); }

void UiActivator::Show(const sky::Object* other, bool shown) {
    if (!other || other->Tag() != "Player") return;
    LevelHandler* level = GameManager::CurrentLevel();
    GamePlayUiManager* hud = GamePlayUiManager::instance;
    if (!level || !hud) return;
    // The flags are tested separately: a level with both set switches both buttons, and one with
    // neither switches none.
    if (level->rescueMission) SetShown(hud->ladderBtn, shown);
    if (level->waterTank) SetShown(hud->waterreleaseBtn, shown);
}

}  // namespace skylift
