/*
 * Works out from each frame's input which kind of device the player is using, and whether a
 * pointer was used last. The tracker calls NoteInputDevice once a frame after the input has been
 * read, and the results stay in two globals until other input changes them. The setters write the
 * same globals, so the next frame with real input overrides what they set.
 */
#include "input/InputDevice.h"

#include <cmath>

#include "input/Gamepads.h"

namespace sky {
namespace {

#ifdef __ANDROID__
constexpr InputDevice kDefaultDevice = InputDevice::Touch;
#else
constexpr InputDevice kDefaultDevice = InputDevice::KeyboardMouse;
#endif

// Pointer ids at or above this are presses made by tools (UiSystem::PressWidget), not fingers.
constexpr int kToolPointerFirst = 1000;
// A stick or trigger this far off rest is the player's doing, not drift.
constexpr float kAxisUsed = 0.5f;

InputDevice gDevice = kDefaultDevice;
bool gPointerUsedLast = true;

// Buttons count only in the frame they go down, while a stick or trigger counts in each frame it
// is held past the threshold, so 0.5 exactly is still rest.
bool PadUsed(const Gamepads& pads) {
    for (const GamepadState& pad : pads.Pads()) {
        for (size_t b = 0; b < size_t(GamepadButton::Count); ++b)
            if (pad.Pressed(GamepadButton(b))) return true;
        for (float a : pad.axes)
            if (std::fabs(a) > kAxisUsed) return true;
    }
    return false;
}

class InputDeviceTracker : public EngineSystem {
public:
    explicit InputDeviceTracker(Engine& engine) : engine_(engine) {}
    void AfterInput() override { NoteInputDevice(engine_.GetInput(), Gamepads::Get()); }

private:
    Engine& engine_;
};

}  // namespace

const char* InputDeviceName(InputDevice device) {
    switch (device) {
        case InputDevice::Controller:
            return "controller";
        case InputDevice::Touch:
            return "touch";
        case InputDevice::KeyboardMouse:
            break;
    }
    return "keyboard";
}

InputDevice LastInputDevice() { return gDevice; }

void SetLastInputDevice(InputDevice device) { gDevice = device; }

void ResetLastInputDevice() {
    gDevice = kDefaultDevice;
    gPointerUsedLast = true;
}

bool PointerUsedLast() { return gPointerUsedLast; }

void SetPointerUsedLast(bool used) { gPointerUsedLast = used; }

void NoteInputDevice(const Input& input, const Gamepads& pads) {
    bool key = false, pressed = false;
    for (size_t k = 1; k < size_t(Key::Count) && !key; ++k) key = input.KeyPressed(Key(k));
    for (const PointerEvent& e : input.PointerEvents())
        if (e.phase == PointerPhase::Down && e.pointerId >= 0 && e.pointerId < kToolPointerFirst)
            pressed = true;
    // The early return means that a touch, key or mouse press in the same frame as pad use changes
    // neither global.
    if (PadUsed(pads)) {
        gDevice = InputDevice::Controller;
        gPointerUsedLast = false;
        return;
    }
    // A pointer press beats a key pressed in the same frame.
    if (pressed)
        gPointerUsedLast = true;
    else if (key)
        gPointerUsedLast = false;
    bool mouse = key || input.Axis("Mouse X") != 0 || input.Axis("Mouse Y") != 0;
    for (const PointerEvent& e : input.PointerEvents()) {
        // A finger in any phase counts here, even a move or a lift, while the pointer flag above
        // needs a Down. Returning skips the keyboard and mouse case, so touch wins over a key.
        if (e.pointerId >= 1 && e.pointerId < kToolPointerFirst) {
            gDevice = InputDevice::Touch;
            return;
        }
        if (e.pointerId == 0) mouse = true;
    }
    if (mouse) gDevice = InputDevice::KeyboardMouse;
}

void AddInputDeviceTracking(Engine& engine) {
    if (!engine.FindSystem<InputDeviceTracker>())
        engine.AddSystem(std::make_unique<InputDeviceTracker>(engine));
}

}  // namespace sky
