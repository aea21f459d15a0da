#pragma once
// A key and a controller input for an on-screen button (ladder, water, magnet, fire, the map):
// the action's bound key or pad input (ControlBindings) clicks the button on the same object
// while that button is shown and can be used, and a hint on the button names that key or input
// for the device in use (none on a touch screen). A button shown in this frame waits for the
// next press; where two shown buttons answer the same action, the one shown last takes it (the
// big map's close button over the minimap that opened it).

#include <string>

#include "loop/Input.h"
#include "reflect/Reflect.h"
#include "scene/Component.h"
#include "scene/Handle.h"

namespace sky {
class Text;
}

namespace skylift {

class ButtonKey : public sky::Component {
public:
    /// The action whose key and pad input click the button (ControlBindings' names: "Fire",
    /// "Ladder", "Water", "Magnet", "Map").
    std::string action = "Fire";
    /// A fixed key instead of the action's ("Space", "Enter"); no pad input then.
    std::string key;
    /// The hint: shown with the key's or the pad input's name while a keyboard or a controller
    /// is in use, hidden on touch.
    sky::Handle<sky::Object> hintObject;
    sky::Handle<sky::Text> hintText;

    void OnFirstFrame() override;
    void OnEnable() override;
    void OnFrame() override;

    /// What the hint says now ("" when it is hidden).
    std::string HintLabel() const;

private:
    bool Usable() const;
    void ShowHint();

    sky::Key key_ = sky::Key::Unknown;
    int action_ = -1;
    uint64_t shownFrame_ = 0;
    uint64_t shownSerial_ = 0;
    std::string shownHint_ = "\x01";
};

}  // namespace skylift
