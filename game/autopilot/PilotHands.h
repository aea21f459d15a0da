#pragma once
// The autopilot's hands: it plays through one device, as a player does.
//
// Touch (the default): one touch drags the joystick, touches hold the climb, descend and slide
// buttons, and taps go to the buttons the HUD shows (equipment, the objective dialog's Go, the
// end screens, a refuel). The touches go straight to the widgets' own pointer handlers, so they
// work whether or not the HUD is drawn, but only on widgets that are shown and usable: what a
// player could touch.
//
// Keyboard: the bound keys, queued on the input as a keyboard's events are; the stick's analogue
// positions become keys held in some frames and not in others. Screens are answered by moving
// the highlight with the arrow keys and confirming with Enter once the screen takes the keys.
//
// Controller: a pad of its own whose axes and buttons are queued as a pad's events arrive
// (Gamepads::Queue, fed at the next frame's start as the window feeds SDL's); the left stick,
// the bound buttons and triggers, and the D-pad and A on screens.

#include <array>
#include <map>
#include <string_view>
#include <vector>

#include "core/Math.h"
#include "helicopter/ControlBindings.h"
#include "input/Gamepads.h"
#include "loop/Input.h"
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

enum class PilotDevice { Touch, Keyboard, Controller };

/// "touch", "keyboard" or "controller".
const char* PilotDeviceName(PilotDevice device);
/// False for any other name.
bool ParsePilotDevice(std::string_view name, PilotDevice* device);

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
    /// The pad id the controller pilot's own pad has.
    static constexpr int kPilotPad = 1 << 20;

    PilotHands() = default;
    ~PilotHands();
    PilotHands(const PilotHands&) = delete;
    PilotHands& operator=(const PilotHands&) = delete;

    void SetDevice(PilotDevice device);
    PilotDevice Device() const { return device_; }

    /// Finds the HUD's flight controls (call again after a scene load).
    void Bind(const GamePlayUiManager& hud);
    /// Start of each frame: lets go of the keys and buttons tapped in the frame before.
    void Tick();
    /// Holds these controls for this frame; a hold button whose flag the helicopter dropped
    /// (a touch-down on a helipad releases them) is pressed again.
    void Apply(const Controls& controls, const HelicopterController* heli);
    /// Lets go of everything.
    void Release();

    /// Uses an equipment button of the HUD (ladder, water, fire...): taps it, or presses the
    /// key or pad input of its action. False when it is not shown or not usable.
    bool Use(sky::Object* button);
    /// Takes a button of a screen: taps it, or moves the highlight to it and confirms once the
    /// screen answers the keys. True when the button was taken (or the confirming press was
    /// made); call again in later frames until then.
    bool Choose(sky::Object* button);

    /// Taps a button: pressed and released over it at once. False (nothing done) when it is
    /// not shown or not usable.
    static bool Tap(sky::Object* button);
    /// Shown in the hierarchy, with a usable button on it.
    static bool Usable(const sky::Object* button);

private:
    enum Hold { kClimb, kDescend, kRight, kLeft, kHoldCount };

    void SetHold(Hold hold, bool down, bool flagDropped);
    void MoveStick(sky::Vec2 p);
    // Keyboard and pad: what is held, sent as events when it changes.
    void SetKey(sky::Key key, bool down);
    void TapKey(sky::Key key);
    void PadButton(sky::GamepadButton button, bool down);
    void PadAxis(sky::GamepadAxis axis, int value);
    /// A bound pad input: a button, or a trigger pulled all the way.
    void PadInput(PadControl input, bool down);
    void TapPad(PadControl input);
    /// True (and noted) when that key (or pad input, from kPadTapInputs) may be tapped again now.
    bool TapDue(int input);
    static constexpr int kPadTapInputs = 1000;
    static constexpr double kTapInterval = 0.2;
    void DeviceControls(const Controls& c);

    PilotDevice device_ = PilotDevice::Touch;
    sky::Handle<MobileInputController> stick_;
    std::array<sky::Handle<sky::Button>, kHoldCount> holds_{};
    std::array<bool, kHoldCount> holding_{};
    bool stickDown_ = false;
    sky::Vec2 stickAt_{0};
    sky::Vec2 stickPixel_{0};
    sky::Vec2 stickPressPixel_{0};

    std::array<bool, size_t(sky::Key::Count)> keys_{};
    std::array<bool, size_t(sky::GamepadButton::Count)> buttons_{};
    std::array<int, size_t(sky::GamepadAxis::Count)> axes_{};
    std::vector<sky::Key> tappedKeys_;
    std::vector<PadControl> tappedPads_;
    std::map<int, double> lastTap_;
    /// The turn's share of frames with a turn key held, carried over (keyboard).
    float turnCarry_ = 0;
    float forwardCarry_ = 0;
};

}  // namespace autopilot
}  // namespace skylift
