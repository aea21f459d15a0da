/*
 * Handles a container's landing in one pass: it attaches the container to this point, counts it
 * for the level, lets its body fall and advances the guide. Changing the tag is what makes later
 * contacts with the same container do nothing.
 */
#include "missions/DropContainerPoint.h"

#include "flow/GameManager.h"
#include "flow/LevelHandler.h"
#include "loop/Engine.h"
#include "missions/WaypointController.h"
#include "physics/Rigidbody.h"
#include "reflect/Reflect.h"

namespace skylift {

SKY_REGISTER(DropContainerPoint) {
    r.Field("waypointController", &DropContainerPoint::waypointController);
    r.Field("waypointNumber", &DropContainerPoint::waypointNumber);
}

namespace {

constexpr float kDroppedMass = 100;
constexpr float kSettleSeconds = 4;

}  // namespace

void DropContainerPoint::OnContactEnter(const sky::ContactNotice& notice) {
    sky::Object* container = notice.other;
    if (!container || container->Tag() != "Container") return;
    container->GetTransform().SetParent(&GetTransform(), true);
    // Neither taken nor counted again.
    container->SetTag("Untagged");
    if (LevelHandler* level = GameManager::CurrentLevel()) level->UpdateContainerCount();
    // A container without a body is still counted and still advances the guide.
    if (auto* body = container->GetComponent<sky::Rigidbody>()) {
        body->SetKinematic(false);
        body->SetMass(kDroppedMass);
        // Removing the body after the delay ends the simulation, and with it any later push or
        // slide.
        sky::Destroy(body, kSettleSeconds);
    }
    AdvanceGuide(waypointController.Get(), waypointNumber);
}

}  // namespace skylift
