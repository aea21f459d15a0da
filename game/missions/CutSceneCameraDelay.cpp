#include "missions/CutSceneCameraDelay.h"

#include "flow/GameManager.h"
#include "reflect/Reflect.h"
#include "render/Camera.h"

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

bool CutSceneCameraOn() {
    const sky::Camera* screen = sky::Camera::ScreenCamera();
    const GameManager* gm = GameManager::instance;
    if (!screen || !gm) return false;
    const sky::Object* rig = gm->_followCamera.Get();
    return rig && !screen->GetTransform().IsChildOf(rig->GetTransform());
}

}  // namespace skylift
