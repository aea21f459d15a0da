#pragma once
// Pointer events for UI components. A component that also derives from PointerHandler gets
// the events of the pointers that went down on its object (or on a raycast target below it
// that has no handler of its own). The object keeps a pointer it captured until the pointer
// is released, wherever it moves:
//
//   down -> drag (every move) ... -> up -> click (released over the same object) -> end of drag
//
// When the captured object goes inactive, or its handlers are all disabled, the capture ends
// with an up (and end of drag) marked `cancelled` and no click, so a widget can let go.

#include "core/Math.h"

namespace sky {

class Object;

struct PointerEventData {
    int pointerId = 0;          ///< 0 the mouse, touches from 1, scripted presses from 1000
    Vec2 position{0};           ///< window pixels, origin top-left
    Vec2 delta{0};              ///< movement since this pointer's last event, window pixels
    Vec2 pressPosition{0};      ///< where the pointer went down, window pixels
    bool dragging = false;      ///< the pointer has moved since it went down
    bool cancelled = false;     ///< the capture ended without a release (see above)
    Object* pressed = nullptr;  ///< the object holding the pointer
};

class PointerHandler {
public:
    virtual ~PointerHandler() = default;
    virtual void OnPointerDown(const PointerEventData&) {}
    virtual void OnDrag(const PointerEventData&) {}
    virtual void OnPointerUp(const PointerEventData&) {}
    virtual void OnPointerClick(const PointerEventData&) {}
    virtual void OnEndDrag(const PointerEventData&) {}
};

}  // namespace sky
