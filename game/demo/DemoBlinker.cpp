/*
 * Flips a lamp object between active and inactive from a routine that waits between flips. The
 * routine is started on the first frame if a lamp is set.
 */
#include "demo/DemoBlinker.h"

#include "core/Log.h"
#include "reflect/Reflect.h"

namespace skylift {

SKY_REGISTER(DemoBlinker) {
    r.Field("lamp", &DemoBlinker::lamp);
    r.Field("interval", &DemoBlinker::interval);
    r.Method("Blink", &DemoBlinker::Blink);
}

void DemoBlinker::OnFirstFrame() {
    if (!lamp.Get()) {
        sky::LogWarning("demo: " + GetObject().Name() + " has no lamp to blink");
        return;
    }
    StartRoutine(Blink());
}

sky::Routine DemoBlinker::Blink() {
    sky::LogInfo("demo: " + GetObject().Name() + " starts blinking");
    // A zero or negative interval would resume every frame; keep it visible instead.
    const float wait = interval > 0.05f ? interval : 0.05f;
    while (true) {
        co_await sky::Wait(wait);
        // Looked up again after each wait, as the lamp may have gone meanwhile; the routine then
        // ends.
        sky::Object* o = lamp.Get();
        if (!o) co_return;
        o->SetActive(!o->ActiveSelf());
        ++blinks_;
    }
}

}  // namespace skylift
