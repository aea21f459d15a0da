#pragma once
// The player's controls: the key and the controller input of every action in flight. Each
// action has a default on both devices; the options screen's Controls page rebinds them and
// the choice is kept in the settings store as the key's or the input's name, under
// "Controls.Key.<Action>" and "Controls.Pad.<Action>". Two actions never share a key or a pad
// input, and the keys and buttons the game keeps for itself (Escape, F11, F12; Start and the
// guide button) cannot be bound.
//
// On a controller the left stick flies (forward, back, turn) and the right stick looks around;
// those are not rebound, so the four stick actions have a key but no pad input.

#include <optional>
#include <string>
#include <string_view>

#include "input/Gamepads.h"
#include "loop/Input.h"

namespace skylift {

enum class ControlAction {
    Climb,
    Descend,
    SlideRight,
    SlideLeft,
    Forward,
    Back,
    TurnLeft,
    TurnRight,
    Ladder,
    Water,
    Magnet,
    Fire,
    Map,
    Count
};

/// A controller input an action can be bound to: a button, or a trigger pulled past half-way.
enum class PadControl {
    None,
    A,
    B,
    X,
    Y,
    Back,
    LeftStick,
    RightStick,
    LeftShoulder,
    RightShoulder,
    DpadUp,
    DpadDown,
    DpadLeft,
    DpadRight,
    LeftTrigger,
    RightTrigger,
    Count
};

struct ControlActionInfo {
    const char* id;     ///< the store's and the scripts' name: "Ladder"
    const char* label;  ///< as the Controls page shows it: "LADDER"
    sky::Key key;       ///< the default key
    PadControl pad;     ///< the default pad input; None: the left stick does it
};

const ControlActionInfo& ActionInfo(ControlAction action);
/// By id, in any case ("ladder"); nothing for an unknown name.
std::optional<ControlAction> ActionFromName(std::string_view name);

/// The pad's button of an input, or its trigger axis; nothing for the other kind.
std::optional<sky::GamepadButton> PadButtonOf(PadControl pad);
std::optional<sky::GamepadAxis> PadTriggerOf(PadControl pad);

/// The store's name of a pad input ("A", "LeftShoulder", "RightTrigger"); PadControl::None for
/// an unknown name.
const char* PadControlName(PadControl pad);
PadControl PadControlFromName(std::string_view name);
/// As a button face shows it: "A", "LB", "RT", "BACK", "D-PAD UP".
std::string PadControlLabel(PadControl pad);
/// As a sentence names it: "the A button", "the right trigger".
std::string PadControlPhrase(PadControl pad);
/// As a key cap shows it: "W", "SPACE", "TAB", "UP".
std::string KeyLabel(sky::Key key);
/// As a sentence names it: "W", "Space", "the Up arrow key".
std::string KeyPhrase(sky::Key key);

class ControlBindings {
public:
    /// Settings keys of the bindings start with this.
    static constexpr const char* kStorePrefix = "Controls.";

    static sky::Key Key(ControlAction action);
    static PadControl Pad(ControlAction action);

    /// The answer to a rebinding: done, or refused with a message for the player.
    struct Outcome {
        bool ok = true;
        std::string message;
    };
    /// Binds the key to the action and saves it; refused when another action has it, when the
    /// game keeps it, or for Key::Unknown. Binding what the action already has is fine.
    static Outcome BindKey(ControlAction action, sky::Key key);
    /// The same for a pad input; the stick actions take none.
    static Outcome BindPad(ControlAction action, PadControl pad);
    /// Every action back to its defaults (the stored choices are deleted).
    static void ResetDefaults();

    /// The action's key or pad input is held now (an overlay that withholds input: no).
    static bool Held(ControlAction action);
    /// Its key or pad input went down in this frame.
    static bool Pressed(ControlAction action);
    /// The pad input is held on any connected pad / went down in this frame.
    static bool PadHeld(PadControl pad);
    static bool PadPressed(PadControl pad);
    /// The pad input that went down in this frame, if any (the first in PadControl order).
    static PadControl PadPressedNow();
};

}  // namespace skylift
