#pragma once
// Texts set by others (the objective dialog's briefing lines) that may name controls in braces,
// as "Lower the ladder with {ladder}" (see ControlNames.h): each shows with the names of the
// device in use, and is named again when the player changes device or rebinds a control. The
// component sits on an object that stays active (the HUD's root), so that a text set in a
// frame is named before that frame is drawn.

#include <string>
#include <vector>

#include "input/InputDevice.h"
#include "reflect/Reflect.h"
#include "scene/Component.h"
#include "scene/Handle.h"

namespace sky {
class Text;
}

namespace skylift {

class ControlsText : public sky::Component {
public:
    std::vector<sky::Handle<sky::Text>> texts;

    void OnLateFrame() override;

private:
    struct Seen {
        std::string raw;
        std::string shown;
    };
    std::vector<Seen> seen_;
    sky::InputDevice device_ = sky::InputDevice::KeyboardMouse;
    uint64_t revision_ = ~uint64_t(0);
};

}  // namespace skylift
