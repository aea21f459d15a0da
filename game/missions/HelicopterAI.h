#pragma once
// A helicopter not flown by the player: it strafes sideways under a continuous force while one
// of its move flags is set. The flags are set through the four press and release operations.

#include "reflect/Reflect.h"
#include "scene/Component.h"
#include "scene/Handle.h"

namespace sky {
class Rigidbody;
}

namespace skylift {

class HelicopterAI : public sky::Component {
public:
    /// Plus or minus the physics step length while strafing right or left, 0 otherwise.
    float tiltVar = 0;
    float sideMoveSpeed = 0;
    sky::Handle<sky::Rigidbody> _RB;

    void OnFrame() override;

    void OnClickDownMoveRight() { isMovingRight = true; }
    void OnClickDownMoveLeft() { isMovingLeft = true; }
    void OnClickUpMoveRight() { isMovingRight = false; }
    void OnClickUpMoveLeft() { isMovingLeft = false; }

    bool MovingRight() const { return isMovingRight; }
    bool MovingLeft() const { return isMovingLeft; }

private:
    bool isMovingRight = false;
    bool isMovingLeft = false;
};

}  // namespace skylift
