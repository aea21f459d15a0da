/*
 * Expands control names in texts that other code writes, remembering for each one its source and
 * the result last shown.
 */
#include "hud/ControlsText.h"

#include "hud/ControlNames.h"
#include "store/SettingsStore.h"
#include "ui/Text.h"

namespace skylift {

SKY_REGISTER(ControlsText) { r.Field("texts", &ControlsText::texts); }

void ControlsText::OnLateFrame() {
    const sky::InputDevice device = sky::LastInputDevice();
    const uint64_t revision = sky::SettingsStore::Get().Revision();
    const bool renamed = device != device_ || revision != revision_;
    device_ = device;
    revision_ = revision;
    seen_.resize(texts.size());
    for (size_t i = 0; i < texts.size(); ++i) {
        sky::Text* t = texts[i].Get();
        if (!t) continue;
        Seen& seen = seen_[i];
        // Someone else wrote it since: that is the text to name.
        const bool fresh = t->text != seen.shown;
        // The source is kept because expansion loses the braces: once "{climb}" has become a key's
        // name, only raw can be expanded again for another device.
        if (fresh) seen.raw = t->text;
        if (!fresh && !renamed) continue;
        seen.shown = ExpandControls(seen.raw, device);
        t->SetText(seen.shown);
    }
}

}  // namespace skylift
