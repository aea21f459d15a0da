#pragma once
// A UI marker for a point in the world: each frame it places its object's UI rectangle over
// the screen point of its own world position (which game code moves), and hides its graphics
// while that point is behind the camera. The target reticle and the vehicles' markers use it.

#include "reflect/Reflect.h"
#include "scene/Component.h"

namespace skylift {

class WorldPointMarker : public sky::Component {
public:
    /// After the cameras moved in their own frame callbacks.
    void OnLateFrame() override;

    /// Whether the point was in front of the screen camera at the last placement.
    bool OnScreen() const { return onScreen_; }

private:
    void ShowGraphics(bool shown);

    bool onScreen_ = false;
};

}  // namespace skylift
