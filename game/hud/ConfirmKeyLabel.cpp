/*
 * Builds the button's wording for the input device last used on each late frame, and writes it
 * only when it differs from what the text holds.
 */
#include "hud/ConfirmKeyLabel.h"

#include "ui/Text.h"

namespace skylift {

SKY_REGISTER(ConfirmKeyLabel) {
    r.Field("text", &ConfirmKeyLabel::text);
    r.Field("label", &ConfirmKeyLabel::label);
}

std::string ConfirmKeyLabel::ForDevice(const std::string& label, sky::InputDevice device) {
    switch (device) {
        case sky::InputDevice::KeyboardMouse:
            return label + " (ENTER)";
        case sky::InputDevice::Controller:
            return label + " (A)";
        default:
            return label;
    }
}

// Updates at once, so that a device change made while the label was disabled shows without waiting
// for the next late frame.
void ConfirmKeyLabel::OnEnable() { OnLateFrame(); }

void ConfirmKeyLabel::OnLateFrame() {
    sky::Text* t = text.Get();
    if (!t) return;
    const std::string shown = ForDevice(label, sky::LastInputDevice());
    if (t->text != shown) t->SetText(shown);
}

}  // namespace skylift
