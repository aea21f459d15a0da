#pragma once
// A keyboard key for an on-screen button (the missile's fire button): pressing the key clicks
// the button on the same object, while that button is shown and can be used.

#include <string>

#include "loop/Input.h"
#include "reflect/Reflect.h"
#include "scene/Component.h"

namespace skylift {

class ButtonKey : public sky::Component {
public:
    /// A key name as the input scripts write it ("Space", "F", "Enter").
    std::string key = "Space";

    void OnFirstFrame() override;
    void OnFrame() override;

private:
    sky::Key key_ = sky::Key::Unknown;
};

}  // namespace skylift
