#include "helicopter/MobileInputController.h"

#include "core/Log.h"
#include "helicopter/HeliInput.h"
#include "reflect/Reflect.h"
#include "ui/RectTransform.h"

namespace skylift {

SKY_REGISTER(MobileInputController) {
    r.Field("Background", &MobileInputController::Background);
    r.Field("Knob", &MobileInputController::Knob);
    r.Field("offset", &MobileInputController::offset);
}

void MobileInputController::OnCreate() {
    if (Knob) knobRest_ = Knob->anchoredPosition;
}

void MobileInputController::OnFrame() {
    // Keys and a controller stand in for the finger only while no finger drags.
    if (!dragging_) {
        sky::Vec2 d = heliinput::StickFromDevices();
        if (d != sky::Vec2(0) || deviceMoved_) {
            PointPosition = d;
            PlaceKnob(d);
            deviceMoved_ = d != sky::Vec2(0);
        }
    }
    Horizontal = PointPosition.x;
    Vertical = PointPosition.y;
}

void MobileInputController::OnPointerDown(const sky::PointerEventData& e) {
    dragging_ = true;
    DragTo(e.position);
}

void MobileInputController::OnDrag(const sky::PointerEventData& e) {
    dragging_ = true;
    DragTo(e.position);
}

void MobileInputController::OnEndDrag(const sky::PointerEventData&) { Release(); }

void MobileInputController::OnPointerUp(const sky::PointerEventData&) { Release(); }

sky::Vec2 MobileInputController::Ranges() const {
    if (!Background || !Knob) return sky::Vec2(0);
    sky::Vec2 base = Background->Rect().Size();
    sky::Vec2 knob = Knob->Rect().Size();
    return (base - knob) * 0.5f;
}

void MobileInputController::DragTo(sky::Vec2 windowPixel) {
    if (!Background) return;
    sky::Vec2 r = Ranges();
    if (!(r.x > 0 && r.y > 0)) {
        // A knob as large as its base leaves no travel: report a centred stick, not NaN.
        if (!warnedSize_) sky::LogWarning("joystick: the knob must be smaller than its base");
        warnedSize_ = true;
        PointPosition = sky::Vec2(0);
        return;
    }
    sky::Vec2 p = Background->LocalPoint(windowPixel) / r;
    float len = glm::length(p);
    if (len > 1) p /= len;
    PointPosition = p;
    PlaceKnob(p);
}

void MobileInputController::Release() {
    dragging_ = false;
    PointPosition = sky::Vec2(0);
    PlaceKnob(sky::Vec2(0));
}

void MobileInputController::PlaceKnob(sky::Vec2 p) {
    // The knob is laid out over the base's centre; its rest place is that centre.
    if (Knob) Knob->anchoredPosition = knobRest_ + offset * p * Ranges();
}

}  // namespace skylift
