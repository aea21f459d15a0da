#pragma once
// The on-screen joystick: pointer drags on its base give two axis values in [-1, 1]. While no
// finger drags it, the arrow keys and a game controller's left stick move it instead.

#include "core/Math.h"
#include "scene/Component.h"
#include "scene/Handle.h"
#include "ui/PointerHandler.h"

namespace sky {
class RectTransform;
}

namespace skylift {

class MobileInputController : public sky::Component, public sky::PointerHandler {
public:
    sky::Handle<sky::RectTransform> Background;
    sky::Handle<sky::RectTransform> Knob;
    float Horizontal = 0;
    float Vertical = 0;
    float offset = 1;
    sky::Vec2 PointPosition{0};

    void OnCreate() override;
    void OnFrame() override;

    void OnPointerDown(const sky::PointerEventData& e) override;
    void OnDrag(const sky::PointerEventData& e) override;
    void OnEndDrag(const sky::PointerEventData& e) override;
    void OnPointerUp(const sky::PointerEventData& e) override;

    sky::Vec2 Coordinate() const { return {Horizontal, Vertical}; }

    /// Moves the stick to a window pixel (drag and press).
    void DragTo(sky::Vec2 windowPixel);
    /// Back to rest, knob centred.
    void Release();

private:
    void PlaceKnob(sky::Vec2 p);
    /// Half the travel of the knob's centre inside the base, per axis.
    sky::Vec2 Ranges() const;
    sky::Vec2 knobRest_{0};
    bool dragging_ = false;
    bool deviceMoved_ = false;
    bool warnedSize_ = false;
};

}  // namespace skylift
