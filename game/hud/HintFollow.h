#pragma once
// Keeps a tutorial hint over the control it points at, wherever the layout put that control
// (the left-hand setting swaps the joystick and the lift buttons). With `tagBeside` its first
// child (the tag that names the control) sits beside the hint, on the side towards the middle
// of the screen, rather than over the controls above and below it.

#include "scene/Component.h"
#include "scene/Handle.h"

namespace sky {
class RectTransform;
}

namespace skylift {

class HintFollow : public sky::Component {
public:
    /// The control the hint points at.
    sky::Handle<sky::RectTransform> target;
    bool tagBeside = false;

    void OnEnable() override;
    void OnLateFrame() override;

    /// Centres the hint on its target now.
    void Follow();
};

}  // namespace skylift
