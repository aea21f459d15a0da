#pragma once
// Connected game controllers as raw state: axes and buttons per pad, with hot-plug. Pads speak
// in PadEvents, numbered as SDL numbers its game-controller axes and buttons: the window's event
// pump feeds them as SDL delivers them, and a tool that plays through a pad (the autopilot)
// queues the same events for the start of the next frame, so both reach the game the same way.
// Tests may also set the state directly. The game maps the state to its controls.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace sky {

enum class GamepadAxis { LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger, Count };

enum class GamepadButton {
    A,
    B,
    X,
    Y,
    Back,
    Guide,
    Start,
    LeftStick,
    RightStick,
    LeftShoulder,
    RightShoulder,
    DpadUp,
    DpadDown,
    DpadLeft,
    DpadRight,
    Count
};

/// One event of a pad as the device reports it. Axis codes follow GamepadAxis and button codes
/// GamepadButton (SDL's game-controller numbering); axis values are SDL's, -32768..32767 for the
/// sticks (y grows downwards) and 0..32767 for the triggers.
struct PadEvent {
    enum class Kind { Axis, ButtonDown, ButtonUp };
    Kind kind = Kind::Axis;
    int pad = 0;
    int code = 0;
    int value = 0;
};

/// The full-scale value of a PadEvent's axis.
inline constexpr int kPadAxisMax = 32767;

struct GamepadState {
    int id = 0;  ///< stable while the pad stays connected
    std::string name;
    bool canRumble = false;  ///< the pad has rumble motors
    /// Sticks -1..1 (y grows downwards, as the devices report it), triggers 0..1; no dead zone.
    std::array<float, size_t(GamepadAxis::Count)> axes{};
    std::array<bool, size_t(GamepadButton::Count)> buttons{};
    std::array<bool, size_t(GamepadButton::Count)> previousButtons{};
    /// The axes as they were at the end of the previous frame.
    std::array<float, size_t(GamepadAxis::Count)> previousAxes{};

    float Axis(GamepadAxis a) const { return axes[size_t(a)]; }
    float PreviousAxis(GamepadAxis a) const { return previousAxes[size_t(a)]; }
    bool Held(GamepadButton b) const { return buttons[size_t(b)]; }
    /// Went down since the previous frame.
    bool Pressed(GamepadButton b) const { return buttons[size_t(b)] && !previousButtons[size_t(b)]; }
};

class Gamepads {
public:
    /// The one set of pads of the process.
    static Gamepads& Get();

    const std::vector<GamepadState>& Pads() const { return pads_; }
    /// The pad with that id, or null when it is not connected.
    const GamepadState* Find(int id) const;
    /// The first connected pad, or null.
    const GamepadState* First() const { return pads_.empty() ? nullptr : &pads_.front(); }

    // Feeding (the event pump, tests).
    void Connect(int id, std::string name, bool canRumble = false);
    void Disconnect(int id);
    void SetAxis(int id, GamepadAxis axis, float value);
    void SetButton(int id, GamepadButton button, bool down);
    /// Applies one event as it arrives from a device (an unknown pad, axis or button is ignored).
    void Feed(const PadEvent& e);
    /// Keeps an event for the start of the next frame, where it is fed as a device's would be.
    void Queue(const PadEvent& e) { queued_.push_back(e); }
    /// Start of a frame: this frame's "pressed" compares against the state kept here; then the
    /// queued events are fed.
    void BeginFrame();
    void Clear();

    /// Called with (pad id, connected) on every hot-plug; returns a token.
    int Subscribe(std::function<void(int, bool)> f);
    void Unsubscribe(int token);

    /// Rumbles every connected pad that has motors, low- and high-frequency strengths 0..1, for
    /// that long; the others are left alone. Returns how many pads rumbled.
    int Rumble(float lowFrequency, float highFrequency, int milliseconds);
    /// What drives the motors: (pad id, low, high, milliseconds), true when it rumbled. The
    /// window's event pump sets it; tests record. An empty function: no pad rumbles.
    using RumbleHandler = std::function<bool(int, float, float, int)>;
    void SetRumbleHandler(RumbleHandler handler) { rumbleHandler_ = std::move(handler); }

private:
    GamepadState* FindMutable(int id);
    std::vector<GamepadState> pads_;
    std::vector<PadEvent> queued_;
    std::vector<std::pair<int, std::function<void(int, bool)>>> listeners_;
    RumbleHandler rumbleHandler_;
    int nextToken_ = 1;
};

class Engine;

/// Adds the loop system that starts each frame of the pads (Gamepads::BeginFrame). It must run
/// before the window's event pump feeds the frame's events: add it before the window.
void AddGamepadFrames(Engine& engine);

}  // namespace sky
