/*
 * Keeps a check mark object's active state equal to an on/off value that clicks and code can flip.
 */
#include "ui/Toggle.h"

#include "scene/Object.h"

namespace sky {

// The value and the check mark are updated before listeners run, so a listener reads the new
// state.
void Toggle::SetIsOn(bool on, bool notify) {
    bool changed = on != isOn;
    isOn = on;
    ShowGraphic();
    if (changed && notify) onValueChanged.Invoke(MethodArg(on));
}

// Shows a state that was set from data.
void Toggle::OnEnable() { ShowGraphic(); }

void Toggle::OnPointerClick(const PointerEventData&) {
    if (interactable) SetIsOn(!isOn, true);
}

void Toggle::ShowGraphic() {
    if (Object* g = graphic.Get()) g->SetActive(isOn);
}

SKY_REGISTER(Toggle) {
    r.Field("isOn", &Toggle::isOn);
    r.Field("interactable", &Toggle::interactable);
    r.Field("graphic", &Toggle::graphic);
    r.Field("onValueChanged", &Toggle::onValueChanged);
    r.Method("SetIsOn", static_cast<void (Toggle::*)(bool)>(&Toggle::SetIsOn));
    r.Method("SetIsOnWithoutNotify", &Toggle::SetIsOnWithoutNotify);
    r.Method("SetInteractable", &Toggle::SetInteractable);
}

}  // namespace sky
