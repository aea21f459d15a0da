/*
 * Replays input from a text script and records live input in the same form: a frame number, an
 * action and its arguments. Load reads a file and hands the text to Parse, which keeps the events
 * in frame order; BeforeFrame then feeds them to Input's queue or the widget hook as their frames
 * come up. InputRecorder works the other way round, watching Input through its observer between
 * Start and Finish. BeforeFrame has to run once per frame, ahead of Input::BeginFrame, for an
 * event to land on its own frame.
 */
#include "loop/InputScript.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>

#include "core/Format.h"
#include "core/Log.h"
#include "core/OutputFile.h"

namespace sky {
namespace {

struct ActionInfo {
    std::string_view name;
    InputScript::Action action;
};

constexpr ActionInfo kActions[] = {
    {"key_down", InputScript::Action::KeyDown},         {"key_up", InputScript::Action::KeyUp},
    {"pointer_down", InputScript::Action::PointerDown}, {"pointer_move", InputScript::Action::PointerMove},
    {"pointer_up", InputScript::Action::PointerUp},     {"press", InputScript::Action::Press},
    {"release", InputScript::Action::Release},
};

bool IsSpace(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
    return s;
}

// Cuts the first word off s.
std::string_view NextWord(std::string_view& s) {
    s = Trim(s);
    size_t end = 0;
    while (end < s.size() && !IsSpace(s[end])) ++end;
    std::string_view word = s.substr(0, end);
    s.remove_prefix(end);
    s = Trim(s);
    return word;
}

// Takes the whole text or nothing: "12" passes, while "-1", "12x" and a number too big for 64 bits
// fail.
bool ParseUnsigned(std::string_view s, uint64_t& out) {
    if (s.empty() || s.front() < '0' || s.front() > '9') return false;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size();
}

// NaN compares false with both bounds, so without the finite check it would slip through
// ParseEvent's layout test.
bool ParseCoordinate(std::string_view s, float& out) { return ParseDecimal(s, &out) && std::isfinite(out); }

// Parses one line that holds an event (comments and blanks already removed); "" when fine.
std::string ParseEvent(std::string_view rest, InputScript::Event& e) {
    std::string_view frameText = NextWord(rest);
    if (!ParseUnsigned(frameText, e.frame))
        return "expected a frame number, got \"" + std::string(frameText) + "\"";
    if (e.frame > InputScript::kMaxFrame) return "frame " + std::string(frameText) + " is too large";

    std::string_view actionText = NextWord(rest);
    if (actionText.empty()) return "missing action after the frame number";
    const ActionInfo* info = nullptr;
    for (const auto& a : kActions)
        if (a.name == actionText) info = &a;
    if (!info) return "unknown action \"" + std::string(actionText) + "\"";
    e.action = info->action;

    switch (e.action) {
        case InputScript::Action::KeyDown:
        case InputScript::Action::KeyUp: {
            std::string_view keyText = NextWord(rest);
            if (keyText.empty()) return std::string(actionText) + " needs a key name";
            if (!rest.empty()) return "unexpected \"" + std::string(rest) + "\" after the key name";
            e.key = KeyFromName(keyText);
            if (e.key == Key::Unknown) return "unknown key \"" + std::string(keyText) + "\"";
            return "";
        }
        case InputScript::Action::PointerDown:
        case InputScript::Action::PointerMove:
        case InputScript::Action::PointerUp: {
            // NextWord gives an empty word once the line is used up: in "12 pointer_down 960 540"
            // idText is empty, so the id stays 0.
            std::string_view xText = NextWord(rest), yText = NextWord(rest), idText = NextWord(rest);
            if (!rest.empty()) return "unexpected \"" + std::string(rest) + "\" after the pointer id";
            float x = 0, y = 0;
            if (!ParseCoordinate(xText, x) || !ParseCoordinate(yText, y))
                return std::string(actionText) + " needs X and Y numbers";
            if (x < 0 || x > InputScript::kLayoutWidth || y < 0 || y > InputScript::kLayoutHeight)
                return "position " + std::string(xText) + " " + std::string(yText) +
                       " is outside the 1920x1080 layout";
            uint64_t id = 0;
            // The limit is tested on the 64-bit value, before the cast to int, so a huge id cannot
            // wrap round to a valid one.
            if (!idText.empty() && (!ParseUnsigned(idText, id) || id > uint64_t(InputScript::kMaxPointerId)))
                return "pointer id must be a whole number from 0 to " +
                       std::to_string(InputScript::kMaxPointerId);
            e.pointer.pointerId = int(id);
            e.pointer.position = Vec2(x, y);
            e.pointer.phase = e.action == InputScript::Action::PointerDown   ? PointerPhase::Down
                              : e.action == InputScript::Action::PointerMove ? PointerPhase::Move
                                                                             : PointerPhase::Up;
            return "";
        }
        case InputScript::Action::Press:
        case InputScript::Action::Release:
            // Widget names may hold spaces: the rest of the line is the name.
            if (rest.empty()) return std::string(actionText) + " needs a widget name";
            // NextWord has already trimmed the line, so "5 press Start Game" gives the widget
            // "Start Game".
            e.widget = std::string(rest);
            return "";
    }
    return "unknown action";
}

}  // namespace

// Works on a local list and replaces the events at the end, so a bad line leaves the loaded script
// and its position as they were. Success rewinds to frame 0.
bool InputScript::Parse(std::string_view text, std::string* error) {
    std::vector<Event> parsed;
    int lineNumber = 0;
    auto fail = [&](const std::string& reason) {
        if (error) *error = "line " + std::to_string(lineNumber) + ": " + reason;
        return false;
    };
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        ++lineNumber;

        // Accepts CRLF line ends; the carriage return has to go before the control character test,
        // which would reject it.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.size() > kMaxLineLength)
            return fail("line is longer than " + std::to_string(kMaxLineLength) + " characters");
        for (char c : line)
            if ((static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7f)
                return fail("control character in the line");
        // The length and character tests above cover comments too. A # starts a comment anywhere
        // in the line, so a widget name in a script cannot contain one.
        size_t hash = line.find('#');
        if (hash != std::string_view::npos) line = line.substr(0, hash);
        line = Trim(line);
        if (line.empty()) continue;

        Event e;
        e.line = lineNumber;
        std::string reason = ParseEvent(line, e);
        if (!reason.empty()) return fail(reason);
        // BeforeFrame walks the list with one cursor and stops at the first event still ahead, so
        // the order must hold. Equal frames are fine and keep the order of their lines.
        if (!parsed.empty() && e.frame < parsed.back().frame)
            return fail("frame " + std::to_string(e.frame) + " comes after frame " +
                        std::to_string(parsed.back().frame) + " (line " + std::to_string(parsed.back().line) +
                        "); frames must not go backwards");
        parsed.push_back(std::move(e));
    }
    events_ = std::move(parsed);
    cursor_ = 0;
    nextFrame_ = 0;
    return true;
}

bool InputScript::Load(const std::string& path, std::string* error) {
    auto fail = [&](const std::string& reason) {
        if (error) *error = path + ": " + reason;
        return false;
    };
    std::ifstream in(path, std::ios::binary);
    if (!in) return fail("cannot open the file");
    // Read at most one byte past the cap, so special files (pipes, /dev/zero) stay bounded.
    std::string text(kMaxFileBytes + 1, '\0');
    in.read(text.data(), std::streamsize(text.size()));
    // A file shorter than the buffer sets the stream's fail and end-of-file bits in the ordinary
    // case, so only bad() is tested, and gcount() gives the real length.
    if (in.bad()) return fail("cannot read the file");
    text.resize(size_t(in.gcount()));
    if (text.size() > kMaxFileBytes) return fail("file is larger than 4 MiB");
    std::string reason;
    if (!Parse(text, &reason)) return fail(reason);
    return true;
}

// The first call after Parse plays frame 0. With events at frames 0, 3 and 3, that call takes one,
// the next two take none and the fourth takes both, in script order. nextFrame_ counts these
// calls, whatever frame number the caller keeps.
void InputScript::BeforeFrame(Input& input) {
    while (cursor_ < events_.size() && events_[cursor_].frame <= nextFrame_) {
        // The cursor moves on first, so an event whose widget is missing is warned about once and
        // not tried again. e points into events_, so the widget hook must not parse a new script.
        const Event& e = events_[cursor_++];
        switch (e.action) {
            case Action::KeyDown:
                input.QueueKey(e.key, true);
                break;
            case Action::KeyUp:
                input.QueueKey(e.key, false);
                break;
            case Action::PointerDown:
            case Action::PointerMove:
            case Action::PointerUp:
                input.QueuePointer(e.pointer);
                break;
            case Action::Press:
            case Action::Release: {
                const bool down = e.action == Action::Press;
                const std::string where = "input script line " + std::to_string(e.line) + ": ";
                if (!widgetHook_)
                    LogWarning(where + "widget presses aren't available in this run; \"" + e.widget +
                               "\" skipped");
                else if (!widgetHook_(e.widget, down))
                    LogWarning(where + "no widget \"" + e.widget + "\" to " + (down ? "press" : "release"));
                break;
            }
        }
    }
    ++nextFrame_;
}

std::string InputRecorder::Line(uint64_t frame, const InputEvent& e) {
    std::string line = std::to_string(frame);
    if (e.isKey) return line + (e.down ? " key_down " : " key_up ") + KeyName(e.key);
    const char* action = e.pointer.phase == PointerPhase::Down   ? " pointer_down "
                         : e.pointer.phase == PointerPhase::Move ? " pointer_move "
                                                                 : " pointer_up ";
    line += action + ShortestText(e.pointer.position.x) + " " + ShortestText(e.pointer.position.y);
    // Id 0 is left out because ParseEvent fills it in when the word is missing.
    if (e.pointer.pointerId != 0) line += " " + std::to_string(e.pointer.pointerId);
    return line;
}

// The observer captures this, so it has to be removed before the recorder goes. The Input must
// therefore still exist here unless Finish has run.
InputRecorder::~InputRecorder() {
    if (input_) input_->SetObserver({});
    if (out_) std::fclose(out_);
}

void InputRecorder::Write(const std::string& text) {
    // A failed write is remembered, not reported; Finish turns it into an error.
    if (out_ && std::fwrite(text.data(), 1, text.size(), out_) != text.size()) failed_ = true;
}

bool InputRecorder::Start(const std::string& path, Input& input, const std::string& header,
                          std::string* error) {
    std::string reason;
    out_ = OpenOutputFile(path, false, 0, &reason);
    if (!out_) {
        if (error) *error = path + ": cannot create the file: " + reason;
        return false;
    }
    path_ = path;
    size_t start = 0;
    // Header lines become comments, which Parse skips on replay; a newline at the header's end
    // adds no empty comment.
    while (start < header.size()) {
        size_t end = header.find('\n', start);
        if (end == std::string::npos) end = header.size();
        Write("# " + header.substr(start, end - start) + "\n");
        start = end + 1;
    }
    input_ = &input;
    // While frame_ is -1, lines are written as frame 0, because ParseEvent takes no negative
    // numbers.
    frame_ = -1;
    input.SetObserver([this](const InputEvent& e) {
        // A window wider than the layout reports points past its edges; a script's lines stay
        // inside it, and name only the pointer ids it knows.
        InputEvent kept = e;
        // One line that ParseEvent rejects would make the whole recording unreadable, so a
        // position is moved to the edge (x -5 becomes 0) and an event with an id out of range is
        // dropped.
        if (!e.isKey) {
            kept.pointer.position.x = std::clamp(e.pointer.position.x, 0.0f, InputScript::kLayoutWidth);
            kept.pointer.position.y = std::clamp(e.pointer.position.y, 0.0f, InputScript::kLayoutHeight);
            if (e.pointer.pointerId < 0 || e.pointer.pointerId > InputScript::kMaxPointerId) return;
        }
        if (e.isKey && (e.key == Key::Unknown || e.key >= Key::Count)) return;
        Write(Line(uint64_t(std::max<int64_t>(frame_, 0)), kept) + "\n");
    });
    return true;
}

void InputRecorder::Widget(const std::string& name, bool down) {
    if (!input_) return;
    Write(std::to_string(std::max<int64_t>(frame_, 0)) + (down ? " press " : " release ") + name + "\n");
}

bool InputRecorder::Finish(uint64_t framesRun, std::string* error) {
    // Without a recording under way, as on a second call, there is nothing to close and the answer
    // is true.
    if (!input_) return true;
    input_->SetObserver({});
    input_ = nullptr;
    Write("# " + std::to_string(framesRun) + " frames\n");
    // Buffered text may reach the file only at the close, so its result counts as much as failed_.
    // The close happens even after a failed write, and clearing out_ keeps the destructor from
    // closing the file again.
    const bool closed = std::fclose(out_) == 0;
    out_ = nullptr;
    if (failed_ || !closed) {
        if (error) *error = path_ + ": cannot write the file";
        return false;
    }
    return true;
}

}  // namespace sky
