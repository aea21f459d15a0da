/*
 * Attaches its own object to the drop object it touches, reports one container to the level and
 * then removes itself.
 */
#include "missions/DroppingContainerHandler.h"

#include "core/Log.h"
#include "flow/GameManager.h"
#include "flow/LevelHandler.h"
#include "loop/Engine.h"
#include "reflect/Reflect.h"

namespace skylift {

SKY_REGISTER(DroppingContainerHandler) {}

void DroppingContainerHandler::OnContactEnter(const sky::ContactNotice& notice) {
    if (!notice.other || notice.other->Tag() != "Drop") return;
    sky::LogInfo("dropped at point");
    // Without the "Container" tag neither the magnet nor a DropContainerPoint accepts this object
    // any more.
    GetObject().SetTag("Untagged");
    GetTransform().SetParent(&notice.other->GetTransform(), true);
    if (LevelHandler* level = GameManager::CurrentLevel()) level->UpdateContainerCount();
    // Counted once this way: the component leaves with its first count.
    sky::Destroy(this);
}

}  // namespace skylift
