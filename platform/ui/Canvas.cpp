/*
 * Converts between canvas units, window pixels and input positions, flipping y between canvas and
 * window, and counts canvas changes so that a cached list can be refreshed.
 */
#include "ui/Canvas.h"

#include <algorithm>

#include "reflect/Reflect.h"
#include "ui/UiSystem.h"

namespace sky {

CanvasScaling::CanvasScaling(Vec2 windowSize) : windowSize_(windowSize) {
    // A 1280x1024 window gives min(0.667, 0.948) = 0.667, hence a canvas of 1920x1536 units.
    scale_ = std::min(windowSize.x / kReferenceSize.x, windowSize.y / kReferenceSize.y);
    canvasSize_ = windowSize / scale_;
}

Vec2 CanvasScaling::ToWindow(Vec2 canvasPoint) const {
    return {canvasPoint.x * scale_, windowSize_.y - canvasPoint.y * scale_};
}

UiRect CanvasScaling::ToWindow(const CanvasRect& rect) const {
    // The canvas's top edge (max.y) becomes the smaller window y.
    return UiRect{ToWindow(Vec2(rect.min.x, rect.max.y)), ToWindow(Vec2(rect.max.x, rect.min.y))};
}

Vec2 CanvasScaling::ToCanvas(Vec2 windowPixel) const {
    return {windowPixel.x / scale_, (windowSize_.y - windowPixel.y) / scale_};
}

Vec2 CanvasScaling::WindowFromInput(Vec2 inputPosition) const {
    // Works per axis, without the uniform scale: input (960, 540) in a 2560x1440 window is pixel
    // (1280, 720).
    return inputPosition * windowSize_ / kReferenceSize;
}

Vec2 CanvasScaling::InputFromWindow(Vec2 windowPixel) const {
    return windowPixel * kReferenceSize / windowSize_;
}

CanvasScaling Canvas::CurrentScaling() {
    if (UiSystem* ui = UiSystem::Find()) return ui->Scaling();
    return CanvasScaling();
}

namespace {
// Only ever grows, so comparing it with a remembered value reveals a change.
uint64_t gLiveSetVersion = 0;
}

uint64_t Canvas::LiveSetVersion() { return gLiveSetVersion; }
void Canvas::OnEnable() { ++gLiveSetVersion; }
void Canvas::OnDisable() { ++gLiveSetVersion; }

SKY_REGISTER(Canvas) { r.Field("sortOrder", &Canvas::sortOrder); }

}  // namespace sky
