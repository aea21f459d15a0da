#pragma once
// Desktop and game-controller stand-ins for the touch controls, through the player's bindings
// (ControlBindings): the climb, descend and slide inputs act as the four hold-buttons; the
// forward, back and turn keys and the left stick move the joystick while no finger drags it;
// the right stick looks around.

#include "core/Math.h"

namespace skylift::heliinput {

/// Sticks rest a little off centre: inside this the stick reads 0, and beyond it the travel
/// left is spread over the whole range, so a small push still gives a small value.
inline constexpr float kStickDeadZone = 0.15f;

bool ClimbHeld();
bool DescendHeld();
bool RightHeld();
bool LeftHeld();
/// The bound keys plus the controllers' left sticks, y up, length at most 1.
sky::Vec2 StickFromDevices();
/// The controllers' right sticks, y up, length at most 1 (0 within the dead zone).
sky::Vec2 LookFromDevices();
/// A stick's raw position (y up) with the dead zone taken out.
sky::Vec2 OutsideDeadZone(sky::Vec2 raw);

}  // namespace skylift::heliinput
