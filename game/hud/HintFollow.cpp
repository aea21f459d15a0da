/*
 * Recomputes a hint's position from its target's canvas rectangle when enabled and again late in
 * each frame, so the hint keeps up when the layout moves the control.
 */
#include "hud/HintFollow.h"

#include "reflect/Reflect.h"
#include "ui/Canvas.h"
#include "ui/RectTransform.h"

namespace skylift {

SKY_REGISTER(HintFollow) {
    r.Field("target", &HintFollow::target);
    r.Field("tagBeside", &HintFollow::tagBeside);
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
    // Both rectangles are in canvas space, so the parent's corner is subtracted: a target centred
    // at (900, 200) in a parent starting at (100, 50) gives (800, 150).
    own->anchoredPosition = goal.Center() - frame.min;

    if (!tagBeside || GetObject().Children().empty()) return;
    sky::RectTransform* tag = GetObject().Children()[0]->GetComponent<sky::RectTransform>();
    if (!tag) return;
    constexpr float kGap = 12;
    const bool towardsLeft = goal.Center().x > scaling.CanvasBounds().Center().x;
    // For a target right of centre, the tag's right edge is pinned 12 units left of the hint's
    // left edge; otherwise the sides are mirrored.
    tag->anchorMin = tag->anchorMax = sky::Vec2(towardsLeft ? 0.0f : 1.0f, 0.5f);
    tag->pivot = sky::Vec2(towardsLeft ? 1.0f : 0.0f, 0.5f);
    tag->anchoredPosition = sky::Vec2(towardsLeft ? -kGap : kGap, 0);
}

}  // namespace skylift
