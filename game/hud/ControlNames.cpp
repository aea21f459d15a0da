/*
 * Replaces each name in braces with a phrase for the given device. ExpandControls finds the
 * braces, and Lookup checks the name against the touch table and picks the wording. KeyboardName
 * and ControllerName build theirs from the current bindings where the phrase depends on them. An
 * empty string means an unknown name all the way up, and ExpandControls then keeps the braces as
 * written.
 */
#include "hud/ControlNames.h"

#include <cctype>

#include "helicopter/ControlBindings.h"

namespace skylift {
namespace {

// The table is also the list of known names: Lookup turns down a name without a row here on every
// device, so a new control needs a row as well as its branches in KeyboardName and ControllerName.
struct TouchName {
    std::string_view name;
    std::string_view touch;
};

// The controls as the HUD offers them on a touch screen (see README's table); the keyboard and
// the controller name what the player has bound them to.
constexpr TouchName kTouchNames[] = {
    {"look", "drag your finger across the view"},
    {"climb", "the CLIMB button"},
    {"descend", "the DESCEND button"},
    {"slide", "a SLIDE button"},
    {"turn", "push the joystick left or right"},
    {"forward", "push the joystick up"},
    {"back", "pull it back"},
    {"stick", "the joystick"},
    {"lift", "the CLIMB and DESCEND buttons"},
    {"ladder", "the LADDER button"},
    {"water", "the WATER button"},
    {"magnet", "the MAGNET button"},
    {"fire", "the FIRE button"},
    {"map", "the minimap"},
};

using A = ControlAction;

std::string Key(A a) { return KeyPhrase(ControlBindings::Key(a)); }
std::string Pad(A a) { return PadControlPhrase(ControlBindings::Pad(a)); }

bool Is(A a, sky::Key key) { return ControlBindings::Key(a) == key; }
bool Is(A a, PadControl pad) { return ControlBindings::Pad(a) == pad; }

std::string KeyboardName(std::string_view name) {
    if (name == "look") return "drag across the view with the mouse";
    if (name == "climb") return Key(A::Climb);
    if (name == "descend") return Key(A::Descend);
    if (name == "slide") return Key(A::SlideLeft) + " or " + Key(A::SlideRight);
    if (name == "lift") return Key(A::Climb) + " and " + Key(A::Descend);
    if (name == "turn") {
        // The shared phrase is right only while both directions sit on the arrows; with either one
        // rebound, the two keys are named separately.
        if (Is(A::TurnLeft, sky::Key::Left) && Is(A::TurnRight, sky::Key::Right))
            return "press the Left or Right arrow key";
        return "press " + Key(A::TurnLeft) + " or " + Key(A::TurnRight);
    }
    if (name == "forward") return "hold " + Key(A::Forward);
    if (name == "back") return "hold " + Key(A::Back);
    if (name == "stick") {
        if (Is(A::Forward, sky::Key::Up) && Is(A::Back, sky::Key::Down) && Is(A::TurnLeft, sky::Key::Left) &&
            Is(A::TurnRight, sky::Key::Right))
            return "the arrow keys";
        return Key(A::Forward) + ", " + Key(A::Back) + ", " + Key(A::TurnLeft) + " and " + Key(A::TurnRight);
    }
    if (name == "ladder") return Key(A::Ladder);
    if (name == "water") return Key(A::Water);
    if (name == "magnet") return Key(A::Magnet);
    if (name == "fire") return Key(A::Fire);
    if (name == "map") return Key(A::Map);
    return "";
}

std::string ControllerName(std::string_view name) {
    if (name == "look") return "push the right stick";
    if (name == "climb") return Pad(A::Climb);
    if (name == "descend") return Pad(A::Descend);
    if (name == "slide") {
        // The short phrase needs the left action on the left shoulder and the right one on the
        // right; swapped, they are named one by one.
        if (Is(A::SlideLeft, PadControl::LeftShoulder) && Is(A::SlideRight, PadControl::RightShoulder))
            return "a shoulder button";
        return Pad(A::SlideLeft) + " or " + Pad(A::SlideRight);
    }
    if (name == "lift") {
        if (Is(A::Climb, PadControl::RightTrigger) && Is(A::Descend, PadControl::LeftTrigger))
            return "the triggers";
        return Pad(A::Climb) + " and " + Pad(A::Descend);
    }
    // The stick phrases from here to "stick" are fixed and do not consult the bindings, unlike
    // their keyboard counterparts.
    if (name == "turn") return "push the left stick left or right";
    if (name == "forward") return "push the left stick up";
    if (name == "back") return "pull it back";
    if (name == "stick") return "the left stick";
    if (name == "ladder") return Pad(A::Ladder);
    if (name == "water") return Pad(A::Water);
    if (name == "magnet") return Pad(A::Magnet);
    if (name == "fire") return Pad(A::Fire);
    if (name == "map") return Pad(A::Map);
    return "";
}

std::string Lookup(std::string_view name, sky::InputDevice device) {
    std::string_view touch;
    for (const TouchName& n : kTouchNames)
        if (n.name == name) touch = n.touch;
    // Tested before the device is looked at, so an unknown name fails the same way on all of them.
    if (touch.empty()) return "";
    switch (device) {
        case sky::InputDevice::Touch:
            return std::string(touch);
        case sky::InputDevice::Controller:
            return ControllerName(name);
        case sky::InputDevice::KeyboardMouse:
            break;
    }
    return KeyboardName(name);
}

// At the text's start or after a sentence's end ('.', '!' or '?' and a space).
bool SentenceStart(const std::string& before) {
    // Spaces are skipped backwards first, so a text of nothing but spaces still counts as the
    // start.
    size_t i = before.size();
    while (i > 0 && before[i - 1] == ' ') --i;
    return i == 0 || before[i - 1] == '.' || before[i - 1] == '!' || before[i - 1] == '?';
}

}  // namespace

std::string ExpandControls(std::string_view text, sky::InputDevice device) {
    std::string out;
    out.reserve(text.size() + 32);
    size_t pos = 0;
    while (pos < text.size()) {
        size_t open = text.find('{', pos);
        // With no opening brace, close becomes npos too, so the one test below covers both a
        // missing and an unclosed brace, and the rest of the text is copied as it is.
        size_t close = open == std::string_view::npos ? open : text.find('}', open);
        if (close == std::string_view::npos) {
            out.append(text.substr(pos));
            break;
        }
        out.append(text.substr(pos, open - pos));
        // In "Hold {climb} now" open is 5 and close is 11, so the name is the 5 characters from 6,
        // and the scan goes on at 12.
        const std::string phrase = Lookup(text.substr(open + 1, close - open - 1), device);
        if (phrase.empty()) {
            out.append(text.substr(open, close - open + 1));
        } else {
            // Judged on the output so far and before the phrase is appended, since afterwards the
            // phrase itself would be the preceding text.
            const bool capital = SentenceStart(out);
            const size_t at = out.size();
            out.append(phrase);
            if (capital) out[at] = char(std::toupper(static_cast<unsigned char>(out[at])));
        }
        // The scan moves on in the input, so braces inside an inserted phrase would not be
        // expanded again.
        pos = close + 1;
    }
    return out;
}

}  // namespace skylift
