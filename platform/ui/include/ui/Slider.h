#pragma once
// A horizontal slider: pressing or dragging sets the value from the pointer's place along the
// slider's rectangle, left = minValue, right = maxValue. The fill rectangle's right anchor and
// the handle's anchors follow the value.

#include "reflect/Reflect.h"
#include "scene/Component.h"
#include "ui/PointerHandler.h"
#include "ui/RectTransform.h"

namespace sky {

class Slider : public Component, public PointerHandler {
public:
    float minValue = 0;
    float maxValue = 1;
    /// Set from data; from code use SetValue. Kept within [minValue, maxValue].
    float value = 0;
    bool interactable = true;
    Handle<RectTransform> fillRect;
    Handle<RectTransform> handleRect;
    /// Called with the new value (a float) when it changes.
    EventList onValueChanged;

    float Value() const { return value; }
    /// The value as 0..1 between minValue and maxValue.
    float NormalizedValue() const;
    /// Clamps and stores; listeners hear of it only when it changes and notify is true.
    void SetValue(float v, bool notify);
    void SetValue(float v) { SetValue(v, true); }
    void SetValueWithoutNotify(float v) { SetValue(v, false); }

    void OnEnable() override;
    void OnPointerDown(const PointerEventData& e) override;
    void OnDrag(const PointerEventData& e) override;

private:
    void SetFromPointer(Vec2 windowPixel);
    void UpdateVisuals();
};

}  // namespace sky
