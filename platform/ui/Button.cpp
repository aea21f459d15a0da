/*
 * Turns pointer events into press, release and click events, tracking the held pointers so that
 * several fingers give one press and one release.
 */
#include "ui/Button.h"

#include <algorithm>

namespace sky {

void Button::OnPointerDown(const PointerEventData& e) {
    if (!interactable) return;
    bool first = holding_.empty();
    holding_.push_back(e.pointerId);
    if (first) onPress.Invoke();
}

// Does not test interactable, so a button disabled while held still reports its release. Pointers
// that never pressed it are ignored.
void Button::OnPointerUp(const PointerEventData& e) {
    auto it = std::find(holding_.begin(), holding_.end(), e.pointerId);
    if (it == holding_.end()) return;
    holding_.erase(it);
    if (holding_.empty()) onRelease.Invoke();
}

void Button::OnPointerClick(const PointerEventData&) {
    if (interactable) onClick.Invoke();
}

SKY_REGISTER(Button) {
    r.Field("interactable", &Button::interactable);
    r.Field("onClick", &Button::onClick);
    r.Field("onPress", &Button::onPress);
    r.Field("onRelease", &Button::onRelease);
    r.Method("SetInteractable", &Button::SetInteractable);
}

}  // namespace sky
