#include "missions/CutSceneCameraDelay.h"

#include "reflect/Reflect.h"

namespace skylift {

SKY_REGISTER(CutSceneCameraDelay) {
    r.Field("duration", &CutSceneCameraDelay::duration);
    r.Method("CutSceneDelay", &CutSceneCameraDelay::CutSceneDelay);
}

void CutSceneCameraDelay::OnFirstFrame() { StartRoutine(CutSceneDelay()); }

sky::Routine CutSceneCameraDelay::CutSceneDelay() {
    co_await sky::Wait(duration);
    GetObject().SetActive(false);
}

}  // namespace skylift
