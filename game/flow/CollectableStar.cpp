#include "flow/CollectableStar.h"

#include "flow/GameData.h"
#include "flow/GameManager.h"
#include "flow/LevelHandler.h"
#include "loop/Engine.h"
#include "reflect/Reflect.h"

namespace skylift {

SKY_REGISTER(CollectableStar) {}

void CollectableStar::OnTriggerEnter(const sky::TriggerNotice& notice) {
    if (!notice.other || notice.other->Tag() != "Player") return;
    // Two colliders of the helicopter can enter in one step; the star pays once.
    if (collected_) return;
    collected_ = true;
    GameData::AddCoins(1);
    if (LevelHandler* level = GameManager::CurrentLevel()) level->collectedStar = true;
    sky::Object& self = GetObject();
    sky::Destroy(self.Parent() ? self.Parent() : &self);
}

}  // namespace skylift
