#pragma once
// Connected game controllers as raw state: axes and buttons per pad, with hot-plug. The
// window's event pump fills it from SDL; tests and tools may drive it directly. The game maps
// the state to its controls.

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

struct GamepadState {
    int id = 0;  ///< stable while the pad stays connected
    std::string name;
    bool canRumble = false;  ///< the pad has rumble motors
    /// Sticks -1..1 (y grows downwards, as the devices report it), triggers 0..1; no dead zone.
    std::array<float, size_t(GamepadAxis::Count)> axes{};
    std::array<bool, size_t(GamepadButton::Count)> buttons{};
    std::array<bool, size_t(GamepadButton::Count)> previousButtons{};

    float Axis(GamepadAxis a) const { return axes[size_t(a)]; }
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
    /// Start of a frame: this frame's "pressed" compares against the state kept here.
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
    std::vector<std::pair<int, std::function<void(int, bool)>>> listeners_;
    RumbleHandler rumbleHandler_;
    int nextToken_ = 1;
};

}  // namespace sky
