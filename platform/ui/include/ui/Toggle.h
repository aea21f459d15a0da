#pragma once
// An on/off switch flipped by a click; its check mark object is shown while it is on.

#include "reflect/Reflect.h"
#include "scene/Component.h"
#include "ui/PointerHandler.h"

namespace sky {

class Toggle : public Component, public PointerHandler {
public:
    /// Set from data; from code use SetIsOn so that listeners and the check mark follow.
    bool isOn = false;
    bool interactable = true;
    /// Shown while on, hidden while off (optional).
    Handle<Object> graphic;
    /// Called with the new state (a bool) when it changes.
    EventList onValueChanged;

    bool IsOn() const { return isOn; }
    /// Changes the state; listeners hear of it only when it changes and notify is true.
    void SetIsOn(bool on, bool notify);
    void SetIsOn(bool on) { SetIsOn(on, true); }
    void SetIsOnWithoutNotify(bool on) { SetIsOn(on, false); }
    void SetInteractable(bool value) { interactable = value; }

    void OnEnable() override;
    void OnPointerClick(const PointerEventData& e) override;

private:
    void ShowGraphic();
};

}  // namespace sky
