#pragma once
// A push button: press when a pointer goes down on it, release when the last pointer holding
// it lets go, click when a pointer is released over it after going down on it.

#include <vector>

#include "reflect/Reflect.h"
#include "scene/Component.h"
#include "ui/PointerHandler.h"

namespace sky {

class Button : public Component, public PointerHandler {
public:
    /// A button that is not interactable still catches pointers but reports nothing new;
    /// a release that balances an earlier press is still reported.
    bool interactable = true;
    EventList onClick;
    EventList onPress;
    EventList onRelease;

    void SetInteractable(bool value) { interactable = value; }
    /// Held down by at least one pointer.
    bool IsPressed() const { return !holding_.empty(); }

    void OnPointerDown(const PointerEventData& e) override;
    void OnPointerUp(const PointerEventData& e) override;
    void OnPointerClick(const PointerEventData& e) override;

private:
    std::vector<int> holding_;  ///< pointers that pressed it while it was interactable
};

}  // namespace sky
