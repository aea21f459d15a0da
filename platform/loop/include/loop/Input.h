#pragma once
// Raw input as the game sees it in a frame. A window backend, the input-script player or a
// test queues events; the loop applies them at the start of the next frame.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Math.h"

namespace sky {

enum class Key : uint16_t {
    Unknown = 0,
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Num0,
    Num1,
    Num2,
    Num3,
    Num4,
    Num5,
    Num6,
    Num7,
    Num8,
    Num9,
    Escape,
    Space,
    Enter,
    Tab,
    Backspace,
    Up,
    Down,
    Left,
    Right,
    LeftShift,
    RightShift,
    LeftCtrl,
    RightCtrl,
    LeftAlt,
    RightAlt,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    PageUp,
    PageDown,
    Home,
    End,
    Minus,
    Equals,
    Count
};

/// "W", "Escape", "Up", "F11"...; Key::Unknown for an unknown name.
Key KeyFromName(std::string_view name);
const char* KeyName(Key key);

enum class PointerPhase { Down, Move, Up };

/// One pointer event in reference-layout coordinates (1920x1080, origin top-left).
struct PointerEvent {
    int pointerId = 0;  ///< 0 for the mouse, touches count from 1
    PointerPhase phase = PointerPhase::Down;
    Vec2 position{0};
};

/// A queued key or pointer event, as the frame start applies it.
struct InputEvent {
    bool isKey = true;
    Key key = Key::Unknown;
    bool down = false;
    PointerEvent pointer;
};

class Input {
public:
    /// Pointer movement this frame is scaled by this to give "Mouse X"/"Mouse Y".
    static constexpr float kPointerAxisScale = 0.1f;

    // Queueing (applied at the start of the next frame).
    void QueueKey(Key key, bool down);
    void QueuePointer(PointerEvent e);
    /// Pointer motion that is not tied to a press (mouse look), in reference pixels.
    void QueuePointerMotion(Vec2 delta);

    // Reading, during a frame.
    bool KeyHeld(Key key) const { return held_[size_t(key)] && !withheld_; }
    bool KeyPressed(Key key) const { return pressed_[size_t(key)]; }
    bool KeyReleased(Key key) const { return released_[size_t(key)]; }
    /// "Mouse X" or "Mouse Y" (up is positive); other names give 0.
    float Axis(std::string_view name) const;
    /// Pointer events of this frame, in order.
    const std::vector<PointerEvent>& PointerEvents() const { return frameEvents_; }
    /// Where each pointer that is down is now.
    bool PointerDown(int pointerId, Vec2* position = nullptr) const;

    /// Takes this frame's press of a key away from everyone who reads input later in the frame
    /// (the UI answered it); the key still counts as held.
    void ConsumeKeyPress(Key key) { pressed_[size_t(key)] = false; }

    /// Drops held keys and pointers (the window lost focus).
    void ReleaseAll();

    // An overlay above the game (an advertising SDK's screen) takes input before the game and
    // the UI read it, right after the frame's input is applied.
    /// The rest of this frame sees no key presses, pointer downs or moves and no pointer
    /// motion; held keys and pointers read as up. Releases still come through.
    void Withhold();
    /// True after Withhold() in this frame (readers of other devices, such as pads, hold back too).
    bool Withheld() const { return withheld_; }
    /// The pointer's events, from this frame to its release, are hidden from the game; the
    /// overlay reads them from TakenPointerEvents().
    void TakePointer(int pointerId);
    /// This frame's events of the pointers an overlay took, in order.
    const std::vector<PointerEvent>& TakenPointerEvents() const { return takenEvents_; }

    /// Start of a frame: the queued events become this frame's state.
    void BeginFrame();

    /// Called with every queued event, in order, as the frame start applies it (an input
    /// recorder writes them down); empty to stop. Pointer motion without a press is not told.
    using Observer = std::function<void(const InputEvent&)>;
    void SetObserver(Observer observer) { observer_ = std::move(observer); }

private:
    std::vector<InputEvent> queue_;
    Observer observer_;
    std::vector<PointerEvent> frameEvents_;
    std::array<bool, size_t(Key::Count)> held_{}, pressed_{}, released_{};
    struct Pointer {
        int id;
        Vec2 position;
    };
    std::vector<Pointer> down_;
    Vec2 queuedMotion_{0}, frameMotion_{0};
    std::vector<int> taken_;  ///< pointers an overlay holds until they are released
    std::vector<PointerEvent> takenEvents_;
    bool withheld_ = false;
};

}  // namespace sky
