/*
 * Replaces braced names in a text with the phrase for the given input device. ExpandControls
 * copies the plain text through, asks Lookup for each name and uses SentenceStart on the output so
 * far to decide on a capital. It keeps no state between calls.
 */
#include "hud/ControlNames.h"

#include <cctype>

namespace skylift {
namespace {

// One name and its phrase per device; the views point at string literals, which live as long as
// the program.
struct ControlName {
    std::string_view name;
    std::string_view touch, keyboard, controller;
};

// The controls as the HUD, the keyboard and the controller offer them (see README's table).
constexpr ControlName kNames[] = {
    {"look", "drag your finger across the open sky", "drag across the sky with the mouse",
     "drag across the sky with the mouse or a finger"},
    {"climb", "the CLIMB button", "W", "the right trigger (or A)"},
    {"descend", "the DESCEND button", "S", "the left trigger (or B)"},
    {"slide", "a SLIDE button", "A or D", "a shoulder button"},
    {"turn", "push the joystick left or right", "press the Left or Right arrow key",
     "push the left stick left or right"},
    {"forward", "push the joystick up", "hold the Up arrow key", "push the left stick up"},
    {"back", "pull it back", "hold the Down arrow key", "pull it back"},
    {"stick", "the joystick", "the arrow keys", "the left stick"},
    {"lift", "the CLIMB and DESCEND buttons", "W and S", "the triggers"},
};

// The match is exact, including case and spaces; an empty result means the name is unknown.
std::string_view Lookup(std::string_view name, sky::InputDevice device) {
    for (const ControlName& n : kNames)
        if (n.name == name) switch (device) {
                case sky::InputDevice::Touch:
                    return n.touch;
                case sky::InputDevice::Controller:
                    return n.controller;
                case sky::InputDevice::KeyboardMouse:
                    return n.keyboard;
            }
    return {};
}

// At the text's start or after a sentence's end ('.', '!' or '?' and a space).
bool SentenceStart(const std::string& before) {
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
        // A missing '{' passes npos on to close, so the single test below covers both a text
        // without names and an unclosed brace.
        size_t close = open == std::string_view::npos ? open : text.find('}', open);
        if (close == std::string_view::npos) {
            out.append(text.substr(pos));
            break;
        }
        out.append(text.substr(pos, open - pos));
        std::string_view phrase = Lookup(text.substr(open + 1, close - open - 1), device);
        if (phrase.empty()) {
            out.append(text.substr(open, close - open + 1));
        } else {
            // Judged on the expanded output: after "Go. " the space is skipped and '.' found, so
            // "the CLIMB button" becomes "The CLIMB button".
            const bool capital = SentenceStart(out);
            const size_t at = out.size();
            out.append(phrase);
            // toupper is undefined for negative values, hence the cast.
            if (capital) out[at] = char(std::toupper(static_cast<unsigned char>(out[at])));
        }
        // Resumes after the brace, so inserted phrases are not searched for names.
        pos = close + 1;
    }
    return out;
}

}  // namespace skylift
