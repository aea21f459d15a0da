/*
 * Finds where a UI object lies in canvas space: RectOf climbs to the nearest Canvas, or to the top
 * of the tree, and RectIn then places each object in its parent's rectangle on the way back down.
 * A caller that already holds the parent's rectangle can use RectIn alone and skip the climb. The
 * member queries run the same walk with the current canvas scaling and convert to or from window
 * pixels.
 */
#include "ui/RectTransform.h"

#include "reflect/Reflect.h"
#include "scene/Object.h"

namespace sky {

CanvasRect RectTransform::PlaceIn(const CanvasRect& parent) const {
    Vec2 parentSize = parent.Size();
    // On one axis, a parent from 0 to 100 with anchors 0.25 and 0.75, sizeDelta 10, pivot 0.5 and
    // no offset gives anchors at 25 and 75, size 60, pivot at 50, and so a rectangle from 20 to
    // 80.
    Vec2 anchorLow = parent.min + anchorMin * parentSize;
    Vec2 anchorHigh = parent.min + anchorMax * parentSize;
    Vec2 size = (anchorHigh - anchorLow) + sizeDelta;
    Vec2 pivotAt = anchorLow + (anchorHigh - anchorLow) * pivot + anchoredPosition;
    CanvasRect r;
    r.min = pivotAt - size * pivot;
    r.max = r.min + size;
    return r;
}

CanvasRect RectTransform::RectOf(const Object& object, const CanvasScaling& scaling) {
    if (object.GetComponent<Canvas>()) return scaling.CanvasBounds();
    return RectIn(object, object.Parent() ? RectOf(*object.Parent(), scaling) : scaling.CanvasBounds(),
                  scaling);
}

CanvasRect RectTransform::RectIn(const Object& object, const CanvasRect& parent,
                                 const CanvasScaling& scaling) {
    if (object.GetComponent<Canvas>()) return scaling.CanvasBounds();
    const auto* rt = object.GetComponent<RectTransform>();
    // An object without a RectTransform passes its parent's rectangle through, so plain grouping
    // objects don't disturb the layout.
    if (!rt) return parent;
    CanvasRect r = rt->PlaceIn(parent);
    // The object's scale grows or shrinks the rectangle about its pivot (an opening panel).
    const Vec3 scale = object.GetTransform().LocalScale();
    if (scale.x != 1 || scale.y != 1) {
        const Vec2 pivotAt = r.min + r.Size() * rt->pivot;
        const Vec2 s(scale.x, scale.y);
        const Vec2 a = pivotAt + (r.min - pivotAt) * s, b = pivotAt + (r.max - pivotAt) * s;
        // A negative scale swaps the corners, so min and max are sorted again.
        r.min = glm::min(a, b);
        r.max = glm::max(a, b);
    }
    return r;
}

CanvasRect RectTransform::Rect() const { return RectOf(GetObject(), Canvas::CurrentScaling()); }

UiRect RectTransform::PixelRect() const {
    CanvasScaling scaling = Canvas::CurrentScaling();
    return scaling.ToWindow(RectOf(GetObject(), scaling));
}

bool RectTransform::Contains(Vec2 windowPixel) const {
    CanvasScaling scaling = Canvas::CurrentScaling();
    return RectOf(GetObject(), scaling).Contains(scaling.ToCanvas(windowPixel));
}

Vec2 RectTransform::LocalPoint(Vec2 windowPixel) const {
    CanvasScaling scaling = Canvas::CurrentScaling();
    CanvasRect r = RectOf(GetObject(), scaling);
    Vec2 pivotAt = r.min + r.Size() * pivot;
    return scaling.ToCanvas(windowPixel) - pivotAt;
}

SKY_REGISTER(RectTransform) {
    r.Field("anchorMin", &RectTransform::anchorMin);
    r.Field("anchorMax", &RectTransform::anchorMax);
    r.Field("anchoredPosition", &RectTransform::anchoredPosition);
    r.Field("sizeDelta", &RectTransform::sizeDelta);
    r.Field("pivot", &RectTransform::pivot);
}

}  // namespace sky
