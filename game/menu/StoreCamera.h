#pragma once
// The hangar's turntable: the pivot that carries the store camera turns slowly about the
// vertical on its own and follows the player's drags (mouse or touch) while one lasts, its
// pitch held between -25 and 50 degrees.

#include "scene/Component.h"

namespace skylift {

class StoreCamera : public sky::Component {
public:
    static constexpr float kMinPitch = -25;
    static constexpr float kMaxPitch = 50;

    /// Degrees of yaw / pitch per unit of pointer motion ("Mouse X" / "Mouse Y").
    float speedH = 2;
    float speedV = 2;
    /// Automatic turn in degrees per second while no drag lasts.
    float RotationSpeed = 0;
    /// The drag orientation in degrees.
    float yaw = 0;
    float pitch = 0;
    bool isDragging = false;

    void OnFrame() override;

    /// Bound to the drag surface's press and release.
    void _OnBeginDrag();
    void _OnEndDrag();
};

}  // namespace skylift
