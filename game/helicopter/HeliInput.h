#pragma once
// Desktop and game-controller stand-ins for the touch controls. The keys W, S, D, A and the
// controller's triggers and shoulder buttons act as the four hold-buttons; the arrow keys and
// the left stick move the joystick while no finger drags it.

#include "core/Math.h"

namespace skylift::heliinput {

bool ClimbHeld();
bool DescendHeld();
bool RightHeld();
bool LeftHeld();
/// Arrow keys plus the first controller's left stick, y up, length at most 1.
sky::Vec2 StickFromDevices();

}  // namespace skylift::heliinput
