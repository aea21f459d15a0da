/*
 * Moves its own UI rectangle onto another one, once when enabled and again late in each frame, so
 * that it keeps up when the target or the layout moves.
 */
#include "hud/HintFollow.h"

#include "reflect/Reflect.h"
#include "ui/Canvas.h"
#include "ui/RectTransform.h"

namespace skylift {

SKY_REGISTER(HintFollow) {
    r.Field("target", &HintFollow::target);
    r.Method("Follow", &HintFollow::Follow);
}

void HintFollow::OnEnable() { Follow(); }

void HintFollow::OnLateFrame() { Follow(); }

void HintFollow::Follow() {
    sky::RectTransform* own = GetObject().GetComponent<sky::RectTransform>();
    sky::RectTransform* to = target.Get();
    if (!own || !to) return;
    const sky::CanvasScaling scaling = sky::Canvas::CurrentScaling();
    const sky::CanvasRect goal = sky::RectTransform::RectOf(to->GetObject(), scaling);
    const sky::Object* parent = GetObject().Parent();
    const sky::CanvasRect frame =
        parent ? sky::RectTransform::RectOf(*parent, scaling) : scaling.CanvasBounds();
    // Pinned by its centre to the parent's lower-left corner, at the target's centre.
    own->anchorMin = own->anchorMax = sky::Vec2(0);
    own->pivot = sky::Vec2(0.5f);
    // Both rectangles were measured with the same scaling, so they can be subtracted: a goal
    // centred at (300, 200) in a frame whose min is (100, 50) gives an anchored position of (200,
    // 150).
    own->anchoredPosition = goal.Center() - frame.min;
}

}  // namespace skylift
