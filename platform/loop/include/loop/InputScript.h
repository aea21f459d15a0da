#pragma once
// A timed input script: replays keys, pointer events and widget presses frame by frame, so a
// headless run can drive the game the way a player would.
//
// One event per line, `FRAME ACTION ARGS`; '#' starts a comment; blank lines are skipped:
//   0   key_down W
//   30  key_up W
//   40  pointer_down 960 540        # positions in the 1920x1080 reference layout
//   41  pointer_move 970 540 1      # optional pointer id: 0 the mouse, touches from 1
//   42  pointer_up 970 540 1
//   60  press PlayButton            # a UI widget by name (through the widget hook)
//   61  release PlayButton
// FRAME counts the frames played since the script started, from 0; lines come in
// non-decreasing frame order.

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "loop/Input.h"

namespace sky {

class InputScript {
public:
    static constexpr size_t kMaxFileBytes = 4u << 20;
    static constexpr size_t kMaxLineLength = 1024;
    static constexpr uint64_t kMaxFrame = 1'000'000'000;
    static constexpr int kMaxPointerId = 31;
    static constexpr float kLayoutWidth = 1920, kLayoutHeight = 1080;

    enum class Action { KeyDown, KeyUp, PointerDown, PointerMove, PointerUp, Press, Release };

    struct Event {
        uint64_t frame = 0;
        Action action = Action::KeyDown;
        Key key = Key::Unknown;
        PointerEvent pointer;
        std::string widget;
        int line = 0;  ///< where it came from, for messages
    };

    /// Presses (down) or releases a widget by name; false when there is no such widget.
    using WidgetHook = std::function<bool(const std::string& name, bool down)>;

    /// Reads a script file; false with "PATH: line N: reason" (or "PATH: reason") in *error,
    /// leaving the script as it was.
    bool Load(const std::string& path, std::string* error);
    /// Parses script text; false with "line N: reason" in *error, leaving the script as it was.
    bool Parse(std::string_view text, std::string* error);

    /// Set once the UI exists; until then widget events are dropped with a warning.
    void SetWidgetHook(WidgetHook hook) { widgetHook_ = std::move(hook); }

    /// Queues the events of the next frame on input (and sends its widget events to the hook);
    /// call right before each Engine::RunFrame.
    void BeforeFrame(Input& input);

    /// The frame the next BeforeFrame plays.
    uint64_t NextFrame() const { return nextFrame_; }
    bool Finished() const { return cursor_ >= events_.size(); }
    const std::vector<Event>& Events() const { return events_; }

private:
    std::vector<Event> events_;
    size_t cursor_ = 0;
    uint64_t nextFrame_ = 0;
    WidgetHook widgetHook_;
};

/// Writes what reaches the game's input as an input script: the key and pointer events Input
/// applies, and the widget presses an input script makes, each under the frame it lands in, as
/// InputScript numbers them. Played back with the same content, seed and frame time, the file
/// gives the same run. Pointer motion without a press (mouse look) and game controllers are not
/// written: a script has no lines for them.
class InputRecorder {
public:
    InputRecorder() = default;
    ~InputRecorder();
    InputRecorder(const InputRecorder&) = delete;
    InputRecorder& operator=(const InputRecorder&) = delete;

    /// Creates the file (`header`'s lines as comments first) and watches `input`; false with
    /// "PATH: reason" in *error.
    bool Start(const std::string& path, Input& input, const std::string& header, std::string* error);
    /// Call right before each Engine::RunFrame, before the script's BeforeFrame.
    void BeforeFrame() { ++frame_; }
    /// A widget pressed (down) or released by name in the frame about to run.
    void Widget(const std::string& name, bool down);
    /// Ends the file with a comment on the frames run and stops watching; false with the reason
    /// when the file could not be written.
    bool Finish(uint64_t framesRun, std::string* error);
    bool Recording() const { return input_ != nullptr; }

    /// The script line of an event in a frame ("12 key_down W", "3 pointer_up 960 540 1").
    static std::string Line(uint64_t frame, const InputEvent& event);

private:
    void Write(const std::string& text);

    std::FILE* out_ = nullptr;
    bool failed_ = false;
    std::string path_;
    Input* input_ = nullptr;
    /// The frame the events belong to: -1 until the first BeforeFrame.
    int64_t frame_ = -1;
};

}  // namespace sky
