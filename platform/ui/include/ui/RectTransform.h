#pragma once
// The anchored rectangle of a UI object inside its parent's rectangle.
//
// Canvas units, y up (see Canvas.h). The anchors are fractions of the parent's rectangle
// ((0,0) its bottom-left, (1,1) its top-right); equal anchors pin a point, different ones
// stretch. The rectangle's size is the anchors' span plus sizeDelta; its pivot (a fraction
// of its own size) sits at anchoredPosition from the anchors' reference point, which is the
// anchor box at the pivot's fraction. So a 120x120 button 80 units in from the top-right
// corner is anchorMin = anchorMax = (1,1), pivot (0.5,0.5), anchoredPosition (-80,-80).
// The object's local scale (x, y) grows or shrinks the rectangle about its pivot; the
// children are laid out in the scaled rectangle. Fields may be changed at any time; the
// rectangle is worked out when asked for.

#include "core/Math.h"
#include "scene/Component.h"
#include "ui/Canvas.h"
#include "ui/UiPainter.h"

namespace sky {

class RectTransform : public Component {
public:
    Vec2 anchorMin{0.5f};
    Vec2 anchorMax{0.5f};
    Vec2 anchoredPosition{0};
    Vec2 sizeDelta{100};
    Vec2 pivot{0.5f};

    /// The rectangle in canvas units.
    CanvasRect Rect() const;
    /// The rectangle in window pixels (origin top-left).
    UiRect PixelRect() const;
    /// True when a window pixel lies inside the rectangle (edges included).
    bool Contains(Vec2 windowPixel) const;
    /// A window pixel as canvas units from the pivot (x right, y up): a joystick reads its
    /// thumb's offset this way.
    Vec2 LocalPoint(Vec2 windowPixel) const;

    /// Places this rectangle in a parent rectangle.
    CanvasRect PlaceIn(const CanvasRect& parent) const;

    /// The layout rectangle of any object under a canvas: an object with a canvas fills the
    /// canvas, one with a RectTransform is placed in its parent's rectangle, any other fills
    /// its parent's rectangle. Objects outside any canvas are laid out in the whole canvas.
    static CanvasRect RectOf(const Object& object, const CanvasScaling& scaling);
    /// The same for an object whose parent's rectangle is known (one step of RectOf), for
    /// walks that lay out a whole tree from its root down.
    static CanvasRect RectIn(const Object& object, const CanvasRect& parent, const CanvasScaling& scaling);
};

}  // namespace sky
