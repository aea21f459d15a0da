/*
 * Resolves the key name once, on the first frame, then checks that key on each frame and passes a
 * press to the button's click event.
 */
#include "missions/ButtonKey.h"

#include "core/Log.h"
#include "loop/Engine.h"
#include "ui/Button.h"

namespace skylift {

SKY_REGISTER(ButtonKey) { r.Field("key", &ButtonKey::key); }

void ButtonKey::OnFirstFrame() {
    key_ = sky::KeyFromName(key);
    if (key_ == sky::Key::Unknown) sky::LogWarning("ButtonKey: \"" + key + "\" is not a key name");
}

void ButtonKey::OnFrame() {
    // A name that could not be resolved leaves the component idle after its one warning.
    if (key_ == sky::Key::Unknown || !sky::GetInput().KeyPressed(key_)) return;
    auto* button = GetObject().GetComponent<sky::Button>();
    if (button && button->Enabled() && button->interactable) button->onClick.Invoke();
}

}  // namespace skylift
