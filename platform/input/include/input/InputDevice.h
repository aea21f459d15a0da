#pragma once
// The kind of device the player used last (keyboard and mouse, game controller or touch), so
// that hints and tutorial texts name the controls the player actually holds. The tracker
// looks at each frame's input after the events are read; tests and tools may set it.

#include <memory>

#include "loop/Engine.h"

namespace sky {

class Gamepads;

enum class InputDevice { KeyboardMouse, Controller, Touch };

/// "keyboard", "controller" or "touch".
const char* InputDeviceName(InputDevice device);

/// The device used last: touch on phones until something else is used, keyboard and mouse
/// on desktop builds.
InputDevice LastInputDevice();
void SetLastInputDevice(InputDevice device);
/// Back to the build's default (tests).
void ResetLastInputDevice();

/// True until a key or a controller is used, and again from the next touch or mouse press:
/// the on-screen flying controls show while it is and fade while the keys or a pad fly.
bool PointerUsedLast();
void SetPointerUsedLast(bool used);

/// Notes the device of this frame's input: a key press or mouse use means keyboard and mouse,
/// a finger (pointer ids 1 to 999; higher ids are presses made by tools) means touch, a
/// controller button press or a stick or trigger pushed well off rest means controller.
/// Several in one frame: the controller wins over touch, touch over keyboard and mouse. A press
/// of a pointer (a finger, the mouse) notes that a pointer was used last; a key or the pad, that
/// one was not.
void NoteInputDevice(const Input& input, const Gamepads& pads);

/// Adds the loop system that notes the device every frame (after the window's events).
void AddInputDeviceTracking(Engine& engine);

}  // namespace sky
