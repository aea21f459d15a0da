#pragma once
// Shows and hides one screen of the HUD from button bindings (pause screen, map, menus).

#include "scene/Component.h"
#include "scene/Handle.h"

namespace skylift {

class PanelSwitch : public sky::Component {
public:
    sky::Handle<sky::Object> target;

    void Show();
    void Hide();
    void Toggle();
};

}  // namespace skylift
