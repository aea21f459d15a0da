/*
 * Projects the object's world position through the screen camera into canvas units and writes it
 * to the UI rectangle. Only the side of the camera is tested: a point in front but beyond the
 * window's edges counts as on screen and is placed outside the canvas.
 */
#include "missions/WorldPointMarker.h"

#include "render/Camera.h"
#include "scene/Object.h"
#include "ui/Canvas.h"
#include "ui/Graphic.h"
#include "ui/RectTransform.h"

namespace skylift {

SKY_REGISTER(WorldPointMarker) {}

void WorldPointMarker::ShowGraphics(bool shown) {
    for (sky::Graphic* g : GetObject().GetComponentsInChildren<sky::Graphic>(true))
        if (g->Enabled() != shown) g->SetEnabled(shown);
}

void WorldPointMarker::OnLateFrame() {
    auto* rect = GetObject().GetComponent<sky::RectTransform>();
    sky::Camera* camera = sky::Camera::ScreenCamera();
    if (!rect || !camera) return;

    const sky::CanvasScaling scaling = sky::Canvas::CurrentScaling();
    const sky::Vec2 window = scaling.WindowSize();
    const float aspect = window.y > 0 ? window.x / window.y : 1;
    const sky::Vec4 clip =
        camera->ProjectionMatrix(aspect) * camera->ViewMatrix() * sky::Vec4(GetTransform().Position(), 1);
    // Has to be tested before dividing by w: at zero the division fails, and behind a perspective
    // camera a negative w would mirror the point into view.
    onScreen_ = clip.w > 1e-4f;
    ShowGraphics(onScreen_);
    if (!onScreen_) return;

    const sky::Vec2 ndc = sky::Vec2(clip.x, clip.y) / clip.w;
    // Maps -1..1 to 0..1 and then to the canvas: x = 0.5 becomes 0.75, or 1440 on a canvas 1920
    // wide.
    const sky::Vec2 point = (ndc * 0.5f + 0.5f) * scaling.CanvasSize();
    const sky::Object* parent = GetObject().Parent();
    const sky::CanvasRect frame =
        parent ? sky::RectTransform::RectOf(*parent, scaling) : scaling.CanvasBounds();
    // With both anchors at the parent's minimum corner, the position is simply the offset from
    // frame.min.
    rect->anchorMin = rect->anchorMax = sky::Vec2(0);
    rect->anchoredPosition = point - frame.min;
}

}  // namespace skylift
