#pragma once
// Starts a path-driven vehicle after a delay, and can change its speed at random.

#include "loop/Routine.h"
#include "reflect/Reflect.h"
#include "scene/Component.h"

namespace skylift {

class MovementHandler : public sky::Component {
public:
    /// Seconds of game time before the vehicle sets off along its path.
    float startDelay = 0;

    void OnFirstFrame() override;
    /// Waits startDelay, then enables the object's path follower.
    sky::Routine StartMovementDelay();
    /// Sets the path follower's speed to 20, 25 or 30 (with chances 2/7, 3/7, 2/7).
    void SpeedAdjuster();
};

}  // namespace skylift
