/*
 * Finds a video service by its registered type name at run time and calls it by method name, so
 * the button does not depend on the service's class.
 */
#include "hud/RewardedVideoButton.h"

#include "core/Log.h"
#include "loop/Engine.h"
#include "reflect/Reflect.h"

namespace skylift {

SKY_REGISTER(RewardedVideoButton) {
    r.Field("serviceType", &RewardedVideoButton::serviceType);
    r.Field("showMethod", &RewardedVideoButton::showMethod);
    r.Method("Watch", &RewardedVideoButton::Watch);
}

sky::Component* RewardedVideoButton::Service() const {
    auto& engine = sky::Engine::Get();
    sky::Component* found = nullptr;
    // The walk goes on after a match; the first check makes the remaining calls return at once.
    // The first usable component wins, with the active scene searched before the kept objects.
    auto look = [&](sky::Object& o) {
        if (found) return;
        sky::Component* c = o.GetComponentByTypeName(serviceType);
        if (c && c->ActiveAndEnabled() && !c->MarkedForRemoval()) found = c;
    };
    // The service lives across scene loads, so the kept objects are searched too.
    engine.ActiveScene().ForEachObject(look);
    for (const auto& root : engine.KeptRoots()) root->ForEachInTree(look, false);
    return found;
}

void RewardedVideoButton::OnEnable() {
    if (!Service()) GetObject().SetActive(false);
}

void RewardedVideoButton::Watch() {
    // Looked up again on each click, since the service found on enabling may have been disabled or
    // removed.
    if (sky::Component* service = Service())
        service->CallMethod(showMethod);
    else
        sky::LogWarning("RewardedVideoButton: no " + serviceType + " in the game; no video shown");
}

}  // namespace skylift
