#pragma once
// The autopilot's hands: it plays through the HUD as a finger does. One touch drags the
// joystick, touches hold the climb, descend and slide buttons, and taps go to the buttons the
// HUD shows (equipment, the objective dialog's Go, the end screens, a refuel). The touches
// go straight to the widgets' own pointer handlers, so they work whether or not the HUD is
// drawn, but only on widgets that are shown and usable: what a player could touch.

#include <array>

#include "core/Math.h"
#include "scene/Handle.h"

namespace sky {
class Button;
class Object;
}  // namespace sky

namespace skylift {

class GamePlayUiManager;
class HelicopterController;
class MobileInputController;

namespace autopilot {

/// What the hands hold in one frame.
struct Controls {
    /// The joystick: x turns (right positive), y flies forward; each -1..1, length at most 1.
    sky::Vec2 stick{0};
    bool climb = false;
    bool descend = false;
    bool right = false;
    bool left = false;
};

class PilotHands {
public:
    /// Finds the HUD's flight controls (call again after a scene load).
    void Bind(const GamePlayUiManager& hud);
    /// Holds these controls for this frame; a hold button whose flag the helicopter dropped
    /// (a touch-down on a helipad releases them) is pressed again.
    void Apply(const Controls& controls, const HelicopterController* heli);
    /// Lets go of everything.
    void Release();

    /// Taps a button: pressed and released over it at once. False (nothing done) when it is
    /// not shown or not usable.
    static bool Tap(sky::Object* button);
    /// Shown in the hierarchy, with a usable button on it.
    static bool Usable(const sky::Object* button);

private:
    enum Hold { kClimb, kDescend, kRight, kLeft, kHoldCount };

    void SetHold(Hold hold, bool down, bool flagDropped);
    void MoveStick(sky::Vec2 p);

    sky::Handle<MobileInputController> stick_;
    std::array<sky::Handle<sky::Button>, kHoldCount> holds_{};
    std::array<bool, kHoldCount> holding_{};
    bool stickDown_ = false;
    sky::Vec2 stickAt_{0};
    sky::Vec2 stickPixel_{0};
    sky::Vec2 stickPressPixel_{0};
};

}  // namespace autopilot
}  // namespace skylift
