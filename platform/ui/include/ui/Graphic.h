#pragma once
// Base of the widgets that draw something (Image, Text, RawImage). A graphic fills its
// object's layout rectangle; the UI system draws graphics in hierarchy order and hits the
// topmost raycast target under a pointer.

#include "core/Math.h"
#include "scene/Component.h"
#include "ui/Canvas.h"
#include "ui/UiPainter.h"

namespace sky {

class Graphic : public Component {
public:
    Color color;
    /// Whether pointers hit it (and so stop at it rather than at what lies below).
    bool raycastTarget = true;

    void SetColor(Color c) { color = c; }

    /// Draws into its rectangle, given in window pixels.
    virtual void Draw(UiPainter& painter, const UiRect& rect, const CanvasScaling& scaling) const = 0;
};

}  // namespace sky
