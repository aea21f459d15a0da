/*
 * Scales the visibility of a group of meshes by the camera's distance. OnFirstFrame records the
 * renderers and their transparencies, OnLateFrame derives each new value from that record, and
 * OnDisable writes the record back.
 */
#include "effects/FadeNearCamera.h"

#include <algorithm>

#include "reflect/Reflect.h"
#include "render/Camera.h"
#include "render/MeshRenderer.h"
#include "scene/Object.h"

namespace skylift {

SKY_REGISTER(FadeNearCamera) {
    r.Field("near", &FadeNearCamera::near);
    r.Field("far", &FadeNearCamera::far);
}

void FadeNearCamera::OnFirstFrame() {
    faded_.clear();
    for (sky::MeshRenderer* r : GetObject().GetComponentsInChildren<sky::MeshRenderer>(true))
        faded_.push_back({sky::Handle<sky::MeshRenderer>(r), r->transparency});
}

void FadeNearCamera::OnLateFrame() {
    const sky::Camera* camera = sky::Camera::ScreenCamera();
    if (!camera) return;
    const sky::Vec3 d = GetTransform().Position() - camera->GetTransform().Position();
    const float across = glm::length(sky::Vec2(d.x, d.z));
    // Halfway, 105 m with near 60 and far 150, gives 0.5. The floor of 0.01 avoids a division by
    // zero when far equals near.
    const float seen = std::clamp((across - near) / std::max(far - near, 0.01f), 0.0f, 1.0f);
    for (const Faded& f : faded_)
        if (sky::MeshRenderer* r = f.renderer.Get()) {
            // Starting from the recorded value keeps the fade from compounding: 0.2 at half sight
            // gives 0.6.
            r->transparency = 1 - (1 - f.transparency) * seen;
            r->SetEnabled(seen > 0);
        }
}

void FadeNearCamera::OnDisable() {
    for (const Faded& f : faded_)
        if (sky::MeshRenderer* r = f.renderer.Get()) {
            r->transparency = f.transparency;
            r->SetEnabled(true);
        }
}

}  // namespace skylift
