#pragma once
// A screen button's label that names the key taking it for the device in use: "GO! (ENTER)"
// on the keyboard, "GO! (A)" on a controller, "GO!" on a touch screen. The screens' highlight
// is taken by Enter and by a pad's A (ui/Navigation.h), so those are the names.
//
//   {"type": "ConfirmKeyLabel", "text": "#goLabel", "label": "GO!"}

#include <string>

#include "input/InputDevice.h"
#include "reflect/Reflect.h"
#include "scene/Component.h"
#include "scene/Handle.h"

namespace sky {
class Text;
}

namespace skylift {

class ConfirmKeyLabel : public sky::Component {
public:
    sky::Handle<sky::Text> text;
    /// The button's own words, without a key.
    std::string label;

    /// The label as shown on `device`.
    static std::string ForDevice(const std::string& label, sky::InputDevice device);

    void OnEnable() override;
    void OnLateFrame() override;
};

}  // namespace skylift
