/*
 * Collects key and pointer input as it arrives and applies it once per frame, so that readers see
 * a state that stands still in between. BeginFrame drains the queue in order and works out
 * presses, releases, pointer positions and motion from it. Withhold and TakePointer then hide
 * parts of that frame's result, so they belong after BeginFrame, which resets the per-frame state.
 */
#include "loop/Input.h"

#include <algorithm>

namespace sky {
namespace {

constexpr const char* kKeyNames[] = {
    "Unknown", "A",         "B",          "C",        "D",         "E",         "F",        "G",    "H",
    "I",       "J",         "K",          "L",        "M",         "N",         "O",        "P",    "Q",
    "R",       "S",         "T",          "U",        "V",         "W",         "X",        "Y",    "Z",
    "0",       "1",         "2",          "3",        "4",         "5",         "6",        "7",    "8",
    "9",       "Escape",    "Space",      "Enter",    "Tab",       "Backspace", "Up",       "Down", "Left",
    "Right",   "LeftShift", "RightShift", "LeftCtrl", "RightCtrl", "LeftAlt",   "RightAlt", "F1",   "F2",
    "F3",      "F4",        "F5",         "F6",       "F7",        "F8",        "F9",       "F10",  "F11",
    "F12",     "PageUp",    "PageDown",   "Home",     "End",       "Minus",     "Equals"};
// Names are found by enum value, so their order must match Key; this catches a wrong count but not
// two swapped names.
static_assert(sizeof(kKeyNames) / sizeof(kKeyNames[0]) == size_t(Key::Count));

}  // namespace

Key KeyFromName(std::string_view name) {
    for (size_t i = 1; i < size_t(Key::Count); ++i) {
        std::string_view n = kKeyNames[i];
        if (n.size() == name.size() && std::equal(n.begin(), n.end(), name.begin(), [](char a, char b) {
                return std::tolower(a) == std::tolower(b);
            }))
            return Key(i);
    }
    return Key::Unknown;
}

const char* KeyName(Key key) { return size_t(key) < size_t(Key::Count) ? kKeyNames[size_t(key)] : "Unknown"; }

void Input::QueueKey(Key key, bool down) {
    // BeginFrame indexes held_, pressed_ and released_ with the key unchecked, so bad values have
    // to stop here.
    if (key == Key::Unknown || key >= Key::Count) return;
    queue_.push_back({true, key, down, {}});
}

void Input::QueuePointer(PointerEvent e) { queue_.push_back({false, Key::Unknown, false, e}); }

void Input::QueuePointerMotion(Vec2 delta) { queuedMotion_ += delta; }

float Input::Axis(std::string_view name) const {
    if (name == "Mouse X") return frameMotion_.x * kPointerAxisScale;
    if (name == "Mouse Y") return -frameMotion_.y * kPointerAxisScale;  // screen y grows downwards
    return 0;
}

bool Input::PointerDown(int pointerId, Vec2* position) const {
    if (withheld_ || std::find(taken_.begin(), taken_.end(), pointerId) != taken_.end()) return false;
    for (const auto& p : down_)
        if (p.id == pointerId) {
            if (position) *position = p.position;
            return true;
        }
    return false;
}

void Input::ReleaseAll() {
    // Releases go through the queue, so the next BeginFrame reports them like real ones, after
    // whatever was queued earlier.
    for (size_t i = 0; i < held_.size(); ++i)
        if (held_[i]) queue_.push_back({true, Key(i), false, {}});
    for (const auto& p : down_)
        queue_.push_back({false, Key::Unknown, false, {p.id, PointerPhase::Up, p.position}});
}

void Input::Withhold() {
    withheld_ = true;
    pressed_.fill(false);
    frameMotion_ = Vec2(0);
    // Up events stay, so that whoever followed a pointer still learns that it ended; held_ and
    // down_ are untouched.
    std::erase_if(frameEvents_, [](const PointerEvent& e) { return e.phase != PointerPhase::Up; });
}

void Input::TakePointer(int pointerId) {
    // An id leaves taken_ at the pointer's Up. Remembering one that is already up would hide its
    // next press, so that case is left out.
    bool down = std::any_of(down_.begin(), down_.end(), [&](auto& p) { return p.id == pointerId; });
    if (down && std::find(taken_.begin(), taken_.end(), pointerId) == taken_.end())
        taken_.push_back(pointerId);
    for (const PointerEvent& e : frameEvents_)
        if (e.pointerId == pointerId) takenEvents_.push_back(e);
    std::erase_if(frameEvents_, [&](const PointerEvent& e) { return e.pointerId == pointerId; });
}

void Input::BeginFrame() {
    withheld_ = false;
    pressed_.fill(false);
    released_.fill(false);
    frameEvents_.clear();
    takenEvents_.clear();
    frameMotion_ = queuedMotion_;
    queuedMotion_ = Vec2(0);
    // The observer runs inside this loop and must not queue input: growing queue_ could invalidate
    // the iteration.
    for (const InputEvent& q : queue_) {
        if (observer_) observer_(q);
        if (q.isKey) {
            size_t k = size_t(q.key);
            // Comparing with held_ keeps key repeat from counting as a new press. Down then up
            // within one frame sets both pressed_ and released_.
            if (q.down && !held_[k]) pressed_[k] = true;
            if (!q.down && held_[k]) released_[k] = true;
            held_[k] = q.down;
            continue;
        }
        const PointerEvent& e = q.pointer;
        auto it = std::find_if(down_.begin(), down_.end(), [&](auto& p) { return p.id == e.pointerId; });
        auto taken = std::find(taken_.begin(), taken_.end(), e.pointerId);
        switch (e.phase) {
            case PointerPhase::Down:
                if (it == down_.end()) down_.push_back({e.pointerId, e.position});
                break;
            case PointerPhase::Move:
                if (it != down_.end()) {
                    if (taken == taken_.end()) frameMotion_ += e.position - it->position;
                    it->position = e.position;
                }
                break;
            case PointerPhase::Up:
                if (it != down_.end()) down_.erase(it);
                break;
        }
        // On its Up a taken pointer is still listed here, so that last event goes to takenEvents_
        // too before the id is free again.
        if (taken != taken_.end()) {
            if (e.phase == PointerPhase::Up) taken_.erase(taken);
            takenEvents_.push_back(e);
            continue;
        }
        frameEvents_.push_back(e);
    }
    queue_.clear();
}

}  // namespace sky
