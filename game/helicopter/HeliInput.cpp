/*
 * Turns bound keys and the sticks of the connected pads into hold states and direction vectors.
 * Each call polls the devices afresh; nothing is kept between calls. Stick readings lose their
 * dead zone pad by pad, are summed, and the total, with the flight keys added for flying, is cut
 * to length 1.
 */
#include "helicopter/HeliInput.h"

#include <cmath>

#include "helicopter/ControlBindings.h"
#include "input/Gamepads.h"
#include "loop/Engine.h"

namespace skylift::heliinput {

namespace {

sky::Vec2 ClampLength(sky::Vec2 v) {
    const float len = glm::length(v);
    // The negated test also catches NaN, which, like an infinite length, becomes a centred stick.
    if (!(len <= 1)) v = len > 0 && std::isfinite(len) ? v / len : sky::Vec2(0);
    return v;
}

// The sum of every connected pad's stick (devices report y growing downwards).
sky::Vec2 Stick(sky::GamepadAxis x, sky::GamepadAxis y) {
    sky::Vec2 v{0};
    if (sky::GetInput().Withheld()) return v;
    for (const sky::GamepadState& pad : sky::Gamepads::Get().Pads())
        v += OutsideDeadZone(sky::Vec2(pad.Axis(x), -pad.Axis(y)));
    return v;
}

}  // namespace

bool ClimbHeld() { return ControlBindings::Held(ControlAction::Climb); }
bool DescendHeld() { return ControlBindings::Held(ControlAction::Descend); }
bool RightHeld() { return ControlBindings::Held(ControlAction::SlideRight); }
bool LeftHeld() { return ControlBindings::Held(ControlAction::SlideLeft); }

sky::Vec2 OutsideDeadZone(sky::Vec2 raw) {
    const float len = glm::length(raw);
    if (!(len > kStickDeadZone) || !std::isfinite(len)) return sky::Vec2(0);
    // The direction stays and only the length is rescaled: 0.575 gives (0.575 - 0.15) / 0.85 =
    // 0.5, and 1 or more gives 1.
    return raw / len * (std::min(len, 1.0f) - kStickDeadZone) / (1 - kStickDeadZone);
}

sky::Vec2 StickFromDevices() {
    sky::Vec2 v{0};
    if (ControlBindings::Held(ControlAction::TurnRight)) v.x += 1;
    if (ControlBindings::Held(ControlAction::TurnLeft)) v.x -= 1;
    if (ControlBindings::Held(ControlAction::Forward)) v.y += 1;
    if (ControlBindings::Held(ControlAction::Back)) v.y -= 1;
    // Forward and right keys together give (1, 1), cut to about (0.71, 0.71).
    return ClampLength(v + Stick(sky::GamepadAxis::LeftX, sky::GamepadAxis::LeftY));
}

sky::Vec2 LookFromDevices() { return ClampLength(Stick(sky::GamepadAxis::RightX, sky::GamepadAxis::RightY)); }

}  // namespace skylift::heliinput
