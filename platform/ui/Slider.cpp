/*
 * Keeps a value within its limits and mirrors it in the fill and handle anchors. Presses, drags,
 * enabling and calls from code go through SetValue, which stores the value, updates the visuals
 * and then tells listeners.
 */
#include "ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "scene/Object.h"

namespace sky {

float Slider::NormalizedValue() const {
    // Equal limits would divide by zero, so the slider then sits at its left end.
    if (maxValue == minValue) return 0;
    return std::clamp((value - minValue) / (maxValue - minValue), 0.0f, 1.0f);
}

void Slider::SetValue(float v, bool notify) {
    // The limits may be given in reverse, and clamp needs them in order.
    float low = std::min(minValue, maxValue), high = std::max(minValue, maxValue);
    // clamp would pass NaN through.
    if (std::isnan(v)) v = low;
    v = std::clamp(v, low, high);
    bool changed = v != value;
    value = v;
    UpdateVisuals();
    // Invoked last, so a listener already finds the new value and anchors in place.
    if (changed && notify) onValueChanged.Invoke(MethodArg(v));
}

// Brings a value set from data within the limits and places the visuals, without calling
// listeners.
void Slider::OnEnable() { SetValue(value, false); }

void Slider::OnPointerDown(const PointerEventData& e) { SetFromPointer(e.position); }

void Slider::OnDrag(const PointerEventData& e) { SetFromPointer(e.position); }

void Slider::SetFromPointer(Vec2 windowPixel) {
    if (!interactable) return;
    CanvasScaling scaling = Canvas::CurrentScaling();
    CanvasRect r = RectTransform::RectOf(GetObject(), scaling);
    float width = r.Size().x;
    if (width <= 0) return;
    float t = std::clamp((scaling.ToCanvas(windowPixel).x - r.min.x) / width, 0.0f, 1.0f);
    SetValue(minValue + (maxValue - minValue) * t, true);
}

void Slider::UpdateVisuals() {
    float t = NormalizedValue();
    if (RectTransform* fill = fillRect.Get()) {
        fill->anchorMin.x = 0;
        fill->anchorMax.x = t;
    }
    if (RectTransform* handle = handleRect.Get()) handle->anchorMin.x = handle->anchorMax.x = t;
}

SKY_REGISTER(Slider) {
    r.Field("minValue", &Slider::minValue);
    r.Field("maxValue", &Slider::maxValue);
    r.Field("value", &Slider::value);
    r.Field("interactable", &Slider::interactable);
    r.Field("fillRect", &Slider::fillRect);
    r.Field("handleRect", &Slider::handleRect);
    r.Field("onValueChanged", &Slider::onValueChanged);
    r.Method("SetValue", static_cast<void (Slider::*)(float)>(&Slider::SetValue));
    r.Method("SetValueWithoutNotify", &Slider::SetValueWithoutNotify);
}

}  // namespace sky
