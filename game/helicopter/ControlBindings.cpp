/*
 * Maps the game's actions to a key and a gamepad input each, and answers whether an action is held
 * or was just pressed. Defaults stand in kActions; the player's choices are strings in the
 * settings store. Current() merges the two into one cached table, which the queries and the
 * binding calls read. BindKey, BindPad and ResetDefaults change the store and not the table, which
 * catches up at the next Current() because the store's revision has moved. The remaining functions
 * turn inputs into stored names, short labels and wording for sentences.
 */
#include "helicopter/ControlBindings.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <set>

#include "core/Log.h"
#include "input/Gamepads.h"
#include "loop/Engine.h"
#include "store/SettingsStore.h"

namespace skylift {
namespace {

using sky::Key;

// Rows stand in the order of ControlAction, whose value is the index. The first string is the id
// used in store keys, the second the label put into messages. PadControl::None in the last column
// marks an action flown with the left stick, which takes no pad button.
constexpr ControlActionInfo kActions[] = {
    {"Climb", "CLIMB", Key::W, PadControl::RightTrigger},
    {"Descend", "DESCEND", Key::S, PadControl::LeftTrigger},
    {"SlideRight", "SLIDE RIGHT", Key::D, PadControl::RightShoulder},
    {"SlideLeft", "SLIDE LEFT", Key::A, PadControl::LeftShoulder},
    {"Forward", "FORWARD", Key::Up, PadControl::None},
    {"Back", "BACK", Key::Down, PadControl::None},
    {"TurnLeft", "TURN LEFT", Key::Left, PadControl::None},
    {"TurnRight", "TURN RIGHT", Key::Right, PadControl::None},
    {"Ladder", "LADDER", Key::L, PadControl::X},
    {"Water", "WATER", Key::R, PadControl::Y},
    {"Magnet", "MAGNET", Key::M, PadControl::B},
    {"Fire", "FIRE", Key::Space, PadControl::A},
    {"Map", "MAP", Key::Tab, PadControl::Back},
};
// Compares only the number of rows, so a new action's row must also be put at its enumerator's
// position.
static_assert(std::size(kActions) == size_t(ControlAction::Count));

// The name is what the store holds and what is parsed back; label and phrase are for display only
// and can be reworded without touching saved choices.
struct PadControlNames {
    const char* name;
    const char* label;
    const char* phrase;
};

// Indexed by PadControl. Row 0 also serves values outside the enum, in the three lookups below.
constexpr PadControlNames kPadNames[] = {
    {"None", "", ""},
    {"A", "A", "the A button"},
    {"B", "B", "the B button"},
    {"X", "X", "the X button"},
    {"Y", "Y", "the Y button"},
    {"Back", "BACK", "the BACK button"},
    {"LeftStick", "LS", "a press on the left stick"},
    {"RightStick", "RS", "a press on the right stick"},
    {"LeftShoulder", "LB", "the left shoulder button"},
    {"RightShoulder", "RB", "the right shoulder button"},
    {"DpadUp", "D-PAD UP", "Up on the D-pad"},
    {"DpadDown", "D-PAD DOWN", "Down on the D-pad"},
    {"DpadLeft", "D-PAD LEFT", "Left on the D-pad"},
    {"DpadRight", "D-PAD RIGHT", "Right on the D-pad"},
    {"LeftTrigger", "LT", "the left trigger"},
    {"RightTrigger", "RT", "the right trigger"},
};
static_assert(std::size(kPadNames) == size_t(PadControl::Count));

// Keys the game keeps: Escape pauses and goes back, F11 and F12 switch full screen and save a
// screenshot.
constexpr Key kReservedKeys[] = {Key::Unknown, Key::Escape, Key::F11, Key::F12};

// A trigger counts as a button once pulled this far.
constexpr float kTriggerHeld = 0.5f;

// The casts matter: std::tolower is undefined for a negative char, which a byte above 127 can be.
bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Gives the prefix followed by, for example, "Key.Climb" or "Pad.Climb". Changing an id in
// kActions would leave choices saved under the old one unread.
std::string StoreKey(ControlAction action, bool pad) {
    return std::string(ControlBindings::kStorePrefix) + (pad ? "Pad." : "Key.") + ActionInfo(action).id;
}

// Looks at the default and not at the binding in force, so a button action that Untangle left
// unbound can still be given a button.
bool Stickbound(ControlAction action) { return ActionInfo(action).pad == PadControl::None; }

// The bindings in force, read again from the store whenever it has changed.
struct Table {
    std::array<Key, size_t(ControlAction::Count)> keys{};
    std::array<PadControl, size_t(ControlAction::Count)> pads{};
};

// The table is read again at every change of the store; a bad stored choice is said once.
void WarnOnce(const std::string& message) {
    // Lives as long as the program, so the same message is not logged again when a later change of
    // the store brings the same bad choice back.
    static std::set<std::string> said;
    if (said.insert(message).second) sky::LogWarning(message);
}

// Key::Unknown is in the list too, so a missing key is turned down by the same test as Escape.
bool Reserved(Key key) {
    for (Key reserved : kReservedKeys)
        if (key == reserved) return true;
    return false;
}

// One input held by several actions keeps it for the one whose default it is (else the first);
// the others take their own default where it is free, or stay unbound.
template <class Input>
void Untangle(std::array<Input, size_t(ControlAction::Count)>& inputs, Input none,
              Input (*defaultOf)(size_t)) {
    // Example: the store gives Climb the key S, which is also Descend's default. Both hold S,
    // Descend keeps it, and Climb is cleared. The second loop then gives Climb its default W,
    // unless another action holds W, in which case Climb stays unbound.
    for (size_t i = 0; i < inputs.size(); ++i) {
        const Input v = inputs[i];
        if (v == none) continue;
        // Earlier rounds have already cleared their duplicates, so i is the first holder left and
        // wins when no holder has the input as its default.
        size_t keeper = i;
        for (size_t j = 0; j < inputs.size(); ++j)
            if (inputs[j] == v && defaultOf(j) == v) keeper = j;
        for (size_t j = 0; j < inputs.size(); ++j)
            if (j != keeper && inputs[j] == v) inputs[j] = none;
    }
    // Has to wait until all duplicates are cleared, or a default could look taken by an action
    // about to lose it. A stick action keeps none: its default is none, which the search finds at
    // its own entry.
    for (size_t i = 0; i < inputs.size(); ++i)
        if (inputs[i] == none && std::find(inputs.begin(), inputs.end(), defaultOf(i)) == inputs.end())
            inputs[i] = defaultOf(i);
}

Key DefaultKey(size_t i) { return kActions[i].key; }
PadControl DefaultPad(size_t i) { return kActions[i].pad; }

// Returns a reference to the one static table, which a later call rewrites in place after the
// store has changed.
const Table& Current() {
    static Table table;
    // The largest uint64_t stands for "not read yet", so that the first call fills the table.
    static uint64_t readAt = ~uint64_t(0);
    auto& store = sky::SettingsStore::Get();
    if (store.Revision() == readAt) return table;
    readAt = store.Revision();
    // The stored choices, where they name something that can be bound, over the defaults.
    for (size_t i = 0; i < table.keys.size(); ++i) {
        const auto action = ControlAction(i);
        // The defaults are put back on each reading, so a choice deleted from the store does not
        // linger in the table.
        table.keys[i] = kActions[i].key;
        table.pads[i] = kActions[i].pad;
        if (const std::string name = store.GetString(StoreKey(action, false)); !name.empty()) {
            const Key key = sky::KeyFromName(name);
            if (!Reserved(key))
                table.keys[i] = key;
            else
                WarnOnce("controls: the key \"" + name + "\" for " + kActions[i].id + " is not used");
        }
        // A pad choice stored for a stick action is passed over without a warning.
        if (const std::string name = store.GetString(StoreKey(action, true));
            !name.empty() && !Stickbound(action)) {
            const PadControl pad = PadControlFromName(name);
            if (pad != PadControl::None)
                table.pads[i] = pad;
            else
                WarnOnce("controls: the pad input \"" + name + "\" for " + kActions[i].id + " is not used");
        }
    }
    // An edited file may give one input to two actions.
    Untangle(table.keys, Key::Unknown, &DefaultKey);
    Untangle(table.pads, PadControl::None, &DefaultPad);
    return table;
}

// Which action holds the input, other than `action`.
std::optional<ControlAction> Holder(const Table& t, ControlAction action, Key key, PadControl pad) {
    // Callers give either a key or a pad input and leave the other at its none value. The tests
    // against none keep that from matching: without them, a search for a key would hit Forward,
    // whose pad entry is None.
    for (size_t i = 0; i < t.keys.size(); ++i) {
        if (ControlAction(i) == action) continue;
        if ((key != Key::Unknown && t.keys[i] == key) || (pad != PadControl::None && t.pads[i] == pad))
            return ControlAction(i);
    }
    return std::nullopt;
}

bool PadInputHeld(const sky::GamepadState& p, PadControl pad) {
    // Triggers are axes and are tried first. The comparison is strict: a pull of exactly 0.5 is
    // not held.
    if (auto trigger = PadTriggerOf(pad)) return p.Axis(*trigger) > kTriggerHeld;
    if (auto button = PadButtonOf(pad)) return p.Held(*button);
    return false;
}

// Uses the same threshold on the previous state, so that PadPressed finds the crossing: 0.4 then
// 0.6 is a press, 0.6 then 0.8 is not.
bool PadInputWasHeld(const sky::GamepadState& p, PadControl pad) {
    if (auto trigger = PadTriggerOf(pad)) return p.PreviousAxis(*trigger) > kTriggerHeld;
    if (auto button = PadButtonOf(pad)) return p.previousButtons[size_t(*button)];
    return false;
}

// The engine is checked first, so GetInput is not called without one; in that case nothing is
// withheld.
bool Withheld() { return sky::Engine::Exists() && sky::GetInput().Withheld(); }

}  // namespace

std::optional<sky::GamepadButton> PadButtonOf(PadControl pad) {
    // The buttons follow GamepadButton's order from A, leaving out Start and the guide button.
    static constexpr sky::GamepadButton kButtons[] = {sky::GamepadButton::A,
                                                      sky::GamepadButton::B,
                                                      sky::GamepadButton::X,
                                                      sky::GamepadButton::Y,
                                                      sky::GamepadButton::Back,
                                                      sky::GamepadButton::LeftStick,
                                                      sky::GamepadButton::RightStick,
                                                      sky::GamepadButton::LeftShoulder,
                                                      sky::GamepadButton::RightShoulder,
                                                      sky::GamepadButton::DpadUp,
                                                      sky::GamepadButton::DpadDown,
                                                      sky::GamepadButton::DpadLeft,
                                                      sky::GamepadButton::DpadRight};
    static_assert(std::size(kButtons) == size_t(PadControl::DpadRight) - size_t(PadControl::A) + 1);
    // None lies before A and the triggers after DpadRight, so neither has a button. Within the
    // range the distance from A is the index: Y is three after A and gives kButtons[3].
    if (pad < PadControl::A || pad > PadControl::DpadRight) return std::nullopt;
    return kButtons[size_t(pad) - size_t(PadControl::A)];
}

std::optional<sky::GamepadAxis> PadTriggerOf(PadControl pad) {
    if (pad == PadControl::LeftTrigger) return sky::GamepadAxis::LeftTrigger;
    if (pad == PadControl::RightTrigger) return sky::GamepadAxis::RightTrigger;
    return std::nullopt;
}

// A value outside the enum gets the first row, Climb, instead of a read past the table's end. The
// reference stays valid for the whole run.
const ControlActionInfo& ActionInfo(ControlAction action) {
    return kActions[size_t(action) < std::size(kActions) ? size_t(action) : 0];
}

std::optional<ControlAction> ActionFromName(std::string_view name) {
    for (size_t i = 0; i < std::size(kActions); ++i)
        if (EqualNoCase(kActions[i].id, name)) return ControlAction(i);
    return std::nullopt;
}

const char* PadControlName(PadControl pad) {
    return kPadNames[size_t(pad) < std::size(kPadNames) ? size_t(pad) : 0].name;
}

// Starts after the "None" row, so a result of None means that no input has that name; Current()
// warns on it.
PadControl PadControlFromName(std::string_view name) {
    for (size_t i = 1; i < std::size(kPadNames); ++i)
        if (EqualNoCase(kPadNames[i].name, name)) return PadControl(i);
    return PadControl::None;
}

std::string PadControlLabel(PadControl pad) {
    return kPadNames[size_t(pad) < std::size(kPadNames) ? size_t(pad) : 0].label;
}

std::string PadControlPhrase(PadControl pad) {
    return kPadNames[size_t(pad) < std::size(kPadNames) ? size_t(pad) : 0].phrase;
}

std::string KeyLabel(Key key) {
    if (key == Key::Unknown) return "";
    const std::string name = sky::KeyName(key);
    // Digit keys go out just as KeyName spells them.
    if (key >= Key::Num0 && key <= Key::Num9) return name;
    std::string out;
    // "LeftShift" becomes "LEFT SHIFT", "PageUp" "PAGE UP"; "F11" stays.
    for (size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        // A space goes in only where a capital follows a small letter, as at the "S" of
        // "LeftShift". "F11" has no small letter and stays whole.
        if (i > 0 && std::isupper(static_cast<unsigned char>(c)) &&
            std::islower(static_cast<unsigned char>(name[i - 1])))
            out += ' ';
        out += char(std::toupper(static_cast<unsigned char>(c)));
    }
    return out;
}

std::string KeyPhrase(Key key) {
    switch (key) {
        case Key::Up:
        case Key::Down:
        case Key::Left:
        case Key::Right:
            return std::string("the ") + sky::KeyName(key) + " arrow key";
        case Key::Unknown:
            return "";
        default:
            break;
    }
    // Works back from the label: in "LEFT SHIFT" the first letter and the one after the space stay
    // capital and the others are lowered.
    std::string label = KeyLabel(key);
    // Single letters stay capitals; words read as words ("Space", "Left Shift").
    if (label.size() > 1 && !(key >= Key::F1 && key <= Key::F12))
        for (size_t i = 1; i < label.size(); ++i)
            if (label[i - 1] != ' ') label[i] = char(std::tolower(static_cast<unsigned char>(label[i])));
    return label;
}

// The action indexes the array directly, so it must be a real one, below ControlAction::Count.
Key ControlBindings::Key(ControlAction action) { return Current().keys[size_t(action)]; }

PadControl ControlBindings::Pad(ControlAction action) { return Current().pads[size_t(action)]; }

// The parameter is written sky::Key because inside the class the name Key means the member
// function above.
ControlBindings::Outcome ControlBindings::BindKey(ControlAction action, sky::Key key) {
    const Table& t = Current();
    // Choosing the key already in force is accepted and writes nothing to the store.
    if (t.keys[size_t(action)] == key) return {};
    if (Reserved(key))
        return {false, key == sky::Key::Unknown
                           ? "That key cannot be used."
                           : KeyLabel(key) + " is kept for the game itself: pick another key."};
    // Bindings are not swapped: the other action keeps its key and the player is told to change it
    // first. Untangle is thus left with the conflicts that come from the stored data itself.
    if (auto other = Holder(t, action, key, PadControl::None))
        return {false, KeyLabel(key) + " is already " + ActionInfo(*other).label +
                           ": pick another key, or change " + ActionInfo(*other).label + " first."};
    auto& store = sky::SettingsStore::Get();
    store.SetString(StoreKey(action, false), sky::KeyName(key));
    store.Flush();
    return {};
}

ControlBindings::Outcome ControlBindings::BindPad(ControlAction action, PadControl pad) {
    const Table& t = Current();
    // Must come before the comparison below: a stick action's pad entry is None, so asking for
    // None would otherwise pass as unchanged instead of being refused.
    if (Stickbound(action)) return {false, std::string(ActionInfo(action).label) + " is on the left stick."};
    if (t.pads[size_t(action)] == pad) return {};
    if (pad == PadControl::None) return {false, "That button cannot be used."};
    if (auto other = Holder(t, action, sky::Key::Unknown, pad))
        return {false, PadControlLabel(pad) + " is already " + ActionInfo(*other).label +
                           ": pick another button, or change " + ActionInfo(*other).label + " first."};
    auto& store = sky::SettingsStore::Get();
    store.SetString(StoreKey(action, true), PadControlName(pad));
    store.Flush();
    return {};
}

void ControlBindings::ResetDefaults() {
    auto& store = sky::SettingsStore::Get();
    // Deletes the choices instead of writing the defaults out, so that these actions go on
    // following kActions if a default there changes.
    for (size_t i = 0; i < std::size(kActions); ++i) {
        store.DeleteKey(StoreKey(ControlAction(i), false));
        store.DeleteKey(StoreKey(ControlAction(i), true));
    }
    store.Flush();
}

bool ControlBindings::PadHeld(PadControl pad) {
    if (Withheld()) return false;
    for (const sky::GamepadState& p : sky::Gamepads::Get().Pads())
        if (PadInputHeld(p, pad)) return true;
    return false;
}

bool ControlBindings::PadPressed(PadControl pad) {
    if (Withheld()) return false;
    // The change is judged on each pad by itself, so a press on one pad counts even while another
    // pad already holds the same input.
    for (const sky::GamepadState& p : sky::Gamepads::Get().Pads())
        if (PadInputHeld(p, pad) && !PadInputWasHeld(p, pad)) return true;
    return false;
}

PadControl ControlBindings::PadPressedNow() {
    // Skips None. When several inputs go down together, the one that comes first in PadControl is
    // returned.
    for (size_t i = 1; i < size_t(PadControl::Count); ++i)
        if (PadPressed(PadControl(i))) return PadControl(i);
    return PadControl::None;
}

bool ControlBindings::Held(ControlAction action) {
    const Table& t = Current();
    const sky::Key key = t.keys[size_t(action)];
    // An unbound key is not asked for, and a pad entry of None is never held, so an action with
    // neither just reports false.
    return (key != sky::Key::Unknown && sky::Engine::Exists() && sky::GetInput().KeyHeld(key)) ||
           PadHeld(t.pads[size_t(action)]);
}

bool ControlBindings::Pressed(ControlAction action) {
    const Table& t = Current();
    const sky::Key key = t.keys[size_t(action)];
    // Key and pad are judged separately, so pressing the pad's button while the key is already
    // down counts as a new press.
    return (key != sky::Key::Unknown && sky::Engine::Exists() && sky::GetInput().KeyPressed(key)) ||
           PadPressed(t.pads[size_t(action)]);
}

}  // namespace skylift
