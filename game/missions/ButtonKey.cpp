/*
 * Turns a key or pad press into a click on the button of the same object, and keeps a hint in step
 * with the input device last used. The first frame resolves the configured name to a key or an
 * action; OnFrame then refreshes the hint and tests for a press. Instances share a list and a
 * running serial number, by which the one enabled last wins a shared input.
 */
#include "missions/ButtonKey.h"

#include <vector>

#include "core/Log.h"
#include "helicopter/ControlBindings.h"
#include "input/InputDevice.h"
#include "loop/Engine.h"
#include "ui/Button.h"
#include "ui/Text.h"

namespace skylift {

SKY_REGISTER(ButtonKey) {
    r.Field("action", &ButtonKey::action);
    r.Field("key", &ButtonKey::key);
    r.Field("hintObject", &ButtonKey::hintObject);
    r.Field("hintText", &ButtonKey::hintText);
}

namespace {

// Orders the enablings; a frame number could not, since two buttons may appear in the same frame.
uint64_t gShownSerial = 0;

// The shown ones, so that a press goes to the one shown last.
std::vector<sky::Handle<ButtonKey>>& Shown() {
    static std::vector<sky::Handle<ButtonKey>> shown;
    return shown;
}

}  // namespace

void ButtonKey::OnFirstFrame() {
    // A fixed key wins over the action. If its name is unknown the action is not tried, so key_
    // and action_ both stay unset and no press registers.
    if (!key.empty()) {
        key_ = sky::KeyFromName(key);
        if (key_ == sky::Key::Unknown) sky::LogWarning("ButtonKey: \"" + key + "\" is not a key name");
    } else if (auto a = ActionFromName(action)) {
        action_ = int(*a);
    } else {
        sky::LogWarning("ButtonKey: \"" + action + "\" is not an action");
    }
    ShowHint();
}

void ButtonKey::OnEnable() {
    shownFrame_ = sky::Engine::Get().FrameCount();
    shownSerial_ = ++gShownSerial;
    auto& shown = Shown();
    // Entries are pruned only here, so hidden or destroyed buttons can linger in between; OnFrame
    // therefore tests each one again.
    std::erase_if(shown, [](const sky::Handle<ButtonKey>& h) { return !h.Get() || !h->ActiveAndEnabled(); });
    shown.emplace_back(this);
}

bool ButtonKey::Usable() const {
    auto* button = GetObject().GetComponent<sky::Button>();
    return button && button->Enabled() && button->interactable && ActiveAndEnabled();
}

std::string ButtonKey::HintLabel() const {
    const sky::InputDevice device = sky::LastInputDevice();
    if (device == sky::InputDevice::Touch) return "";
    if (key_ != sky::Key::Unknown) return device == sky::InputDevice::KeyboardMouse ? KeyLabel(key_) : "";
    if (action_ < 0) return "";
    const auto a = ControlAction(action_);
    return device == sky::InputDevice::Controller ? PadControlLabel(ControlBindings::Pad(a))
                                                  : KeyLabel(ControlBindings::Key(a));
}

void ButtonKey::ShowHint() {
    const std::string label = HintLabel();
    // The starting value of shownHint_ is not empty, so even an empty first label gets through and
    // hides the hint object.
    if (label == shownHint_) return;
    shownHint_ = label;
    if (sky::Text* t = hintText.Get()) t->SetText(label);
    if (sky::Object* o = hintObject.Get()) o->SetActive(!label.empty());
}

void ButtonKey::OnFrame() {
    ShowHint();
    const bool pressed = key_ != sky::Key::Unknown ? sky::GetInput().KeyPressed(key_)
                         : action_ >= 0            ? ControlBindings::Pressed(ControlAction(action_))
                                                   : false;
    // A press of the frame the button appeared in was meant for something else; a paused game
    // (its screens, a key being rebound) takes no button presses.
    auto& engine = sky::Engine::Get();
    if (!pressed || engine.FrameCount() <= shownFrame_ || engine.TimeScale() == 0 || !Usable()) return;
    // With serials 4 and 7 on the same input, 4 returns here and 7 clicks; if 7 is not usable, 4
    // clicks.
    for (const auto& handle : Shown()) {
        const ButtonKey* other = handle.Get();
        if (other && other != this && other->shownSerial_ > shownSerial_ && other->action_ == action_ &&
            other->key_ == key_ && other->Usable())
            return;
    }
    GetObject().GetComponent<sky::Button>()->onClick.Invoke();
}

}  // namespace skylift
