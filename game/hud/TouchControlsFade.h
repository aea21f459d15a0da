#pragma once
// The on-screen flying controls (joystick, climb, descend and slide buttons) fade out while the
// player flies with the keys or a controller, so that they do not cover the view, and come back
// at the first touch or mouse press. The fade runs on the object's CanvasGroup (added when the
// object has none) in real time, so it also runs while the game is paused.

#include <vector>

#include "reflect/Reflect.h"
#include "scene/Component.h"
#include "scene/Handle.h"

namespace skylift {

class TouchControlsFade : public sky::Component {
public:
    /// Seconds a full fade takes.
    float fadeSeconds = 0.35f;
    /// While any of these is shown (the tutorial's hints that point at the controls), the
    /// controls stay shown.
    std::vector<sky::Handle<sky::Object>> showWhile;

    void OnCreate() override;
    void OnFrame() override;
};

}  // namespace skylift
