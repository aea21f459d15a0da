/*
 * Both kinds of touch end in one routine, which hangs the container on this object, marks the
 * helicopter's magnet as on and advances the guide. That mark is shared through the helicopter
 * controller and is what refuses a second container.
 */
#include "missions/ContainersHandler.h"

#include "core/Log.h"
#include "helicopter/HelicopterController.h"
#include "loop/Engine.h"
#include "missions/MissionLinks.h"
#include "missions/Waypoint.h"
#include "missions/WaypointController.h"
#include "reflect/Reflect.h"

namespace skylift {

SKY_REGISTER(ContainersHandler) {}

void ContainersHandler::OnContactEnter(const sky::ContactNotice& notice) { Take(notice.other); }

void ContainersHandler::OnTriggerEnter(const sky::TriggerNotice& notice) { Take(notice.other); }

void ContainersHandler::Take(sky::Object* container) {
    HelicopterController* heli = PlayerHelicopter();
    if (!container || container->Tag() != "Container" || !heli || heli->isMagnetOn) return;
    sky::LogInfo("magnet Attracts the Container");
    container->GetTransform().SetParent(&GetTransform(), true);
    sky::LogInfo("Player Collect " + container->Name());
    heli->isMagnetOn = true;
    // The number comes from the container's own Waypoint; a container without one passes 0.
    const auto* waypoint = container->GetComponent<Waypoint>();
    AdvanceGuide(sky::Engine::Get().FindComponent<WaypointController>(),
                 waypoint ? waypoint->waypointNumber : 0);
}

}  // namespace skylift
