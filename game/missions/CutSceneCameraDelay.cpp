#include "missions/CutSceneCameraDelay.h"

#include "reflect/Reflect.h"

namespace skylift {

SKY_REGISTER(CutSceneCameraDelay) {
    r.Field("duration", &CutSceneCameraDelay::duration);
    r.Method("CutSceneDelay", &CutSceneCameraDelay::CutSceneDelay);
}

// Every activation starts the timer afresh: deactivating the object ended the last one.
void CutSceneCameraDelay::OnEnable() { StartRoutine(CutSceneDelay()); }

sky::Routine CutSceneCameraDelay::CutSceneDelay() {
    co_await sky::Wait(duration);
    GetObject().SetActive(false);
}

}  // namespace skylift
