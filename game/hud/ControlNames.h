#pragma once
// Texts that name the player's controls for the device in use. A text holds names in braces,
// such as "Hold {climb} to climb", and each becomes the control of that device: "W" on the
// keyboard, "the right trigger" on a controller (as the player has bound them), "the CLIMB
// button" on a touch screen. A name at the start of a sentence gets a capital letter. Unknown
// names stay as written. The names: look, climb, descend, slide, lift, turn, forward, back,
// stick, and the equipment's ladder, water, magnet, fire, and map (the full map).

#include <string>
#include <string_view>

#include "input/InputDevice.h"

namespace skylift {

std::string ExpandControls(std::string_view text, sky::InputDevice device);

}  // namespace skylift
