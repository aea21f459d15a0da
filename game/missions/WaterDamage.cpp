/*
 * Ends the game when an object tagged "Player" enters: its helicopter controller is told first,
 * then the game manager, and either one may be absent.
 */
#include "missions/WaterDamage.h"

#include "flow/GameManager.h"
#include "helicopter/HelicopterController.h"
#include "reflect/Reflect.h"

namespace skylift {

SKY_REGISTER(WaterDamage) {}

void WaterDamage::OnTriggerEnter(const sky::TriggerNotice& notice) {
    if (!notice.other || notice.other->Tag() != "Player") return;
    if (auto* heli = notice.other->GetComponent<HelicopterController>()) heli->GameOver();
    if (GameManager::instance) GameManager::instance->GameOver();
}

}  // namespace skylift
