#pragma once
// The root of a screen-space UI tree, drawn over the 3D view.
//
// Layout happens in reference units of a 1920x1080 layout, y up, origin at the canvas's
// bottom-left corner. The canvas is scaled uniformly by min(w / 1920, h / 1080), so the whole
// reference rectangle always fits the window, and the canvas is widened (or made taller) to
// fill the rest: at 21:9 it is 2520 units wide, at 4:3 it is 1440 units tall. Widgets anchored
// to an edge follow that edge; nothing of the reference layout is cut off.

#include <cstdint>

#include "core/Math.h"
#include "scene/Component.h"
#include "ui/UiPainter.h"

namespace sky {

/// A rectangle in canvas units (origin bottom-left, y up).
struct CanvasRect {
    Vec2 min{0};
    Vec2 max{0};
    Vec2 Size() const { return max - min; }
    Vec2 Center() const { return (min + max) * 0.5f; }
    /// Edges count as inside.
    bool Contains(Vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
};

/// How canvas units map onto a window of a given size.
class CanvasScaling {
public:
    static constexpr Vec2 kReferenceSize{1920, 1080};

    explicit CanvasScaling(Vec2 windowSize = kReferenceSize);

    Vec2 WindowSize() const { return windowSize_; }
    /// Window pixels per canvas unit.
    float Scale() const { return scale_; }
    /// The whole canvas in canvas units (at least 1920x1080).
    Vec2 CanvasSize() const { return canvasSize_; }
    CanvasRect CanvasBounds() const { return {Vec2(0), canvasSize_}; }

    /// Canvas point to window pixel (origin top-left, y down).
    Vec2 ToWindow(Vec2 canvasPoint) const;
    UiRect ToWindow(const CanvasRect& rect) const;
    /// Window pixel to canvas point.
    Vec2 ToCanvas(Vec2 windowPixel) const;
    /// Input positions are fractions of the window scaled to 1920x1080 (see Input.h);
    /// these convert them to window pixels and back.
    Vec2 WindowFromInput(Vec2 inputPosition) const;
    Vec2 InputFromWindow(Vec2 windowPixel) const;

private:
    Vec2 windowSize_;
    float scale_;
    Vec2 canvasSize_;
};

class Canvas : public Component {
public:
    /// Canvases draw from low to high sort order (the highest is on top and is hit first);
    /// equal orders keep scene order. Only a canvas with no canvas above it is a root; a
    /// nested canvas fills the screen, ignores its sort order and hides its tree when disabled.
    int32_t sortOrder = 0;

    /// The scaling in effect: the UI system's window, or 1920x1080 when there is none.
    static CanvasScaling CurrentScaling();
    /// Changes whenever a canvas is enabled or disabled (the UI keeps its list of canvases
    /// until then, instead of searching the whole scene every frame).
    static uint64_t LiveSetVersion();

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace sky
