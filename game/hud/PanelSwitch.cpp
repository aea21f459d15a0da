/*
 * Offers three operations for button bindings that set the active state of one target object.
 */
#include "hud/PanelSwitch.h"

#include "flow/FlowUtil.h"
#include "reflect/Reflect.h"

namespace skylift {

SKY_REGISTER(PanelSwitch) {
    r.Field("target", &PanelSwitch::target);
    r.Method("Show", &PanelSwitch::Show);
    r.Method("Hide", &PanelSwitch::Hide);
    r.Method("Toggle", &PanelSwitch::Toggle);
}

void PanelSwitch::Show() { SetShown(target, true); }

void PanelSwitch::Hide() { SetShown(target, false); }

// An unset target counts as hidden, so the request is then to show it.
void PanelSwitch::Toggle() { SetShown(target, !(target.Get() && target->ActiveSelf())); }

}  // namespace skylift
