/*
 * Answers which flight controls are held and where the stick points, reading the keyboard and the
 * first gamepad afresh on every call. Nothing is stored between calls. Each hold query is true if
 * either device asks for it, and with no pad connected the keys alone decide.
 */
#include "helicopter/HeliInput.h"

#include <cmath>

#include "input/Gamepads.h"
#include "loop/Engine.h"

namespace skylift::heliinput {

namespace {

// Triggers are analogue; half-way counts as held.
constexpr float kTriggerHeld = 0.5f;
// Controller sticks rest a little off centre; the touch joystick has no dead zone.
constexpr float kStickDeadZone = 0.15f;

const sky::GamepadState* Pad() { return sky::Gamepads::Get().First(); }

bool KeyHeld(sky::Key k) { return sky::GetInput().KeyHeld(k); }

}  // namespace

bool ClimbHeld() {
    const auto* pad = Pad();
    return KeyHeld(sky::Key::W) || (pad && (pad->Axis(sky::GamepadAxis::RightTrigger) > kTriggerHeld ||
                                            pad->Held(sky::GamepadButton::A)));
}

bool DescendHeld() {
    const auto* pad = Pad();
    return KeyHeld(sky::Key::S) || (pad && (pad->Axis(sky::GamepadAxis::LeftTrigger) > kTriggerHeld ||
                                            pad->Held(sky::GamepadButton::B)));
}

bool RightHeld() {
    const auto* pad = Pad();
    return KeyHeld(sky::Key::D) || (pad && pad->Held(sky::GamepadButton::RightShoulder));
}

bool LeftHeld() {
    const auto* pad = Pad();
    return KeyHeld(sky::Key::A) || (pad && pad->Held(sky::GamepadButton::LeftShoulder));
}

sky::Vec2 StickFromDevices() {
    sky::Vec2 v{0};
    if (KeyHeld(sky::Key::Right)) v.x += 1;
    if (KeyHeld(sky::Key::Left)) v.x -= 1;
    if (KeyHeld(sky::Key::Up)) v.y += 1;
    if (KeyHeld(sky::Key::Down)) v.y -= 1;
    if (const auto* pad = Pad()) {
        // Devices report y growing downwards.
        sky::Vec2 s{pad->Axis(sky::GamepadAxis::LeftX), -pad->Axis(sky::GamepadAxis::LeftY)};
        // The dead zone tests the length of the whole stick vector, not each axis. Past it the
        // value is added unscaled.
        if (glm::length(s) > kStickDeadZone) v += s;
    }
    float len = glm::length(v);
    // Right plus Up gives (1, 1), length 1.41, scaled to about (0.71, 0.71). The negated test also
    // catches NaN, which becomes zero.
    if (!(len <= 1)) v = len > 0 && std::isfinite(len) ? v / len : sky::Vec2(0);
    return v;
}

}  // namespace skylift::heliinput
