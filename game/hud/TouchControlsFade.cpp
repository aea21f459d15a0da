/*
 * Moves a CanvasGroup's alpha toward 1 or 0 a little each frame. The alpha is the only state of
 * the fade, so one that is reversed midway goes on from where it is.
 */
#include "hud/TouchControlsFade.h"

#include <algorithm>

#include "input/InputDevice.h"
#include "loop/Engine.h"
#include "scene/Object.h"
#include "ui/CanvasGroup.h"

namespace skylift {

SKY_REGISTER(TouchControlsFade) {
    r.Field("fadeSeconds", &TouchControlsFade::fadeSeconds);
    r.Field("showWhile", &TouchControlsFade::showWhile);
}

void TouchControlsFade::OnCreate() {
    if (!GetObject().GetComponent<sky::CanvasGroup>()) GetObject().AddComponent<sky::CanvasGroup>();
}

void TouchControlsFade::OnFrame() {
    auto* group = GetObject().GetComponent<sky::CanvasGroup>();
    if (!group) return;
    bool pointedAt = false;
    for (const auto& o : showWhile) pointedAt = pointedAt || (o && o->ActiveInHierarchy());
    const float target = sky::PointerUsedLast() || pointedAt ? 1.0f : 0.0f;
    // With 0.35 seconds and a frame of 0.07 the step is 0.2, so a full fade takes five frames;
    // zero or less switches at once.
    const float step = fadeSeconds > 0 ? sky::Engine::Get().UnscaledDeltaTime() / fadeSeconds : 1.0f;
    group->alpha =
        group->alpha < target ? std::min(target, group->alpha + step) : std::max(target, group->alpha - step);
}

}  // namespace skylift
