/*
 * Keeps the list of connected pads and their state, tells listeners about hot-plug, and passes
 * rumble requests to a handler set from outside. Events reach the state through Feed, either
 * directly from the event pump or through the queue that BeginFrame empties. BeginFrame has to run
 * before a frame's device events are fed, because Pressed compares the state with the copy it
 * takes. Events for an id that was not connected first change nothing.
 */
#include "input/Gamepads.h"

#include <algorithm>

#include "core/Log.h"
#include "loop/Engine.h"

namespace sky {

Gamepads& Gamepads::Get() {
    static Gamepads pads;
    return pads;
}

const GamepadState* Gamepads::Find(int id) const {
    for (const auto& p : pads_)
        if (p.id == id) return &p;
    return nullptr;
}

GamepadState* Gamepads::FindMutable(int id) { return const_cast<GamepadState*>(Find(id)); }

void Gamepads::Connect(int id, std::string name, bool canRumble) {
    // A second Connect for a known id changes nothing and calls no listener.
    if (Find(id)) return;
    GamepadState pad;
    pad.id = id;
    pad.name = std::move(name);
    pad.canRumble = canRumble;
    pads_.push_back(std::move(pad));
    LogInfo("game controller connected: " + pads_.back().name + (canRumble ? " (with rumble)" : ""));
    // Listeners may subscribe or unsubscribe while being called, so walk a copy.
    auto listeners = listeners_;
    for (auto& [token, f] : listeners) f(id, true);
}

void Gamepads::Disconnect(int id) {
    auto it = std::find_if(pads_.begin(), pads_.end(), [&](const GamepadState& p) { return p.id == id; });
    if (it == pads_.end()) return;
    LogInfo("game controller disconnected: " + it->name);
    pads_.erase(it);
    // The pad has already left the list here, so a listener that calls Find(id) gets null.
    auto listeners = listeners_;
    for (auto& [token, f] : listeners) f(id, false);
}

void Gamepads::SetAxis(int id, GamepadAxis axis, float value) {
    if (GamepadState* p = FindMutable(id)) {
        bool trigger = axis == GamepadAxis::LeftTrigger || axis == GamepadAxis::RightTrigger;
        // The clamp also evens out the raw range: -32768 / 32767 is slightly below -1 and becomes
        // -1.
        p->axes[size_t(axis)] = std::clamp(value, trigger ? 0.0f : -1.0f, 1.0f);
    }
}

void Gamepads::SetButton(int id, GamepadButton button, bool down) {
    if (GamepadState* p = FindMutable(id)) p->buttons[size_t(button)] = down;
}

void Gamepads::Feed(const PadEvent& e) {
    switch (e.kind) {
        case PadEvent::Kind::Axis:
            if (e.code >= 0 && e.code < int(GamepadAxis::Count))
                SetAxis(e.pad, GamepadAxis(e.code), float(e.value) / float(kPadAxisMax));
            break;
        case PadEvent::Kind::ButtonDown:
        case PadEvent::Kind::ButtonUp:
            if (e.code >= 0 && e.code < int(GamepadButton::Count))
                SetButton(e.pad, GamepadButton(e.code), e.kind == PadEvent::Kind::ButtonDown);
            break;
    }
}

void Gamepads::BeginFrame() {
    for (auto& p : pads_) {
        // The copies are taken before the queued events are fed; the other way round, a queued
        // press would already be in previousButtons and Pressed would miss it.
        p.previousButtons = p.buttons;
        p.previousAxes = p.axes;
    }
    // Fed one by one, as the pump feeds a device's events: a press and a release queued in
    // one frame leave the button up.
    std::vector<PadEvent> events;
    events.swap(queued_);
    for (const PadEvent& e : events) Feed(e);
}

void Gamepads::Clear() {
    // Events still queued are dropped, and each pad leaves through Disconnect so that listeners
    // hear of it. The listeners themselves stay subscribed.
    queued_.clear();
    while (!pads_.empty()) Disconnect(pads_.back().id);
}

int Gamepads::Subscribe(std::function<void(int, bool)> f) {
    listeners_.emplace_back(nextToken_, std::move(f));
    return nextToken_++;
}

void Gamepads::Unsubscribe(int token) {
    std::erase_if(listeners_, [&](const auto& l) { return l.first == token; });
}

int Gamepads::Rumble(float lowFrequency, float highFrequency, int milliseconds) {
    if (!rumbleHandler_ || milliseconds <= 0) return 0;
    const float low = std::clamp(lowFrequency, 0.0f, 1.0f), high = std::clamp(highFrequency, 0.0f, 1.0f);
    int rumbled = 0;
    for (const auto& p : pads_)
        if (p.canRumble && rumbleHandler_(p.id, low, high, milliseconds)) ++rumbled;
    return rumbled;
}

namespace {

class GamepadFrames : public EngineSystem {
public:
    void PollEvents() override { Gamepads::Get().BeginFrame(); }
};

}  // namespace

void AddGamepadFrames(Engine& engine) {
    // A second copy of this system would run BeginFrame twice a frame and hide the presses fed
    // from the queue by the first run.
    if (!engine.FindSystem<GamepadFrames>()) engine.AddSystem(std::make_unique<GamepadFrames>());
}

}  // namespace sky
