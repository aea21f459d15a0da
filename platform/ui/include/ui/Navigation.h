#pragma once
// Keyboard and controller reach every control of a screen. A NavigationGroup on a screen's root
// makes the buttons, toggles and sliders below it a set the player moves a highlight through:
//
//   arrows, D-pad, left stick    move to the nearest control in that direction (held: repeats)
//   Enter, Space, A              activate it as a tap would (a slider takes left / right instead)
//   Escape, B, Start             "back": taps the group's back button
//
// Of the groups active at a time, the one with the highest priority, then the one shown last,
// has the keys; a group below another group's object is not part of the outer one. A group that
// does not navigate (the in-flight HUD, where arrows and A fly) only answers Escape and Start.
// A back that a group answered is taken out of the frame's key presses, so nothing else reads
// the same Escape. The highlight is drawn over the UI unless the player is using touch.
//
// A screen that has just taken the keys ignores moves and activations for 0.7 s, and
// keys held since before it came until they are let go: a key that did something in flight (a
// missile on Space or A) must not also press the button of a screen that opened meanwhile.
// Escape and Start still go back at once. A screen whose button a missile key would press
// when mashed (the end-of-level screen) can take Enter and A alone (spaceActivates false). A screen that
// replaced another (the options over the menu) hands the keys back with the highlight where it was: on the
// button that opened it.
//
//   {"type": "NavigationGroup", "priority": 20, "firstSelected": "#play", "backButton": "#back",
//    "reachedLast": ["#muteSwitch"]}

#include <memory>
#include <vector>

#include "core/Math.h"
#include "loop/Engine.h"
#include "reflect/Reflect.h"
#include "scene/Component.h"
#include "scene/Handle.h"

namespace sky {

class NavigationGroup : public Component {
public:
    int32_t priority = 0;
    /// Highlighted when the group first has the keys (default: the first control in scene order).
    Handle<Object> firstSelected;
    /// Tapped by Escape, B and Start (none: those keys are left to others).
    Handle<Object> backButton;
    /// False: no highlight and no moves; only Escape and Start reach the back button.
    bool navigate = true;
    /// Controls below the group that the highlight skips (a drag area, a decoration).
    std::vector<Handle<Object>> exclude;
    /// Controls (or groups of them, by an ancestor) reached last: a move goes to one only when
    /// it lies straight that way and no other control does (the menu's switches, so that a stray
    /// Down and Enter does not flip a setting).
    std::vector<Handle<Object>> reachedLast;
    /// False: Space does not take the highlighted control, Enter and A still do.
    bool spaceActivates = true;

    void OnEnable() override;
    void OnDisable() override;

    /// The highlighted control, or null.
    Object* Selected() const { return selected_.Get(); }
    /// Highlights `control` (it must be one of the group's controls); false when it is not.
    bool Select(Object* control);
    /// The group's controls that can be highlighted now, in scene order.
    std::vector<Object*> Controls() const;
    /// When it was last enabled (later groups win among equal priorities).
    uint64_t ShownSerial() const { return shownSerial_; }

    /// A control of the group reads the next key or button itself (a key being rebound): while
    /// listening, the group answers nothing, and Escape and Start are taken from the frame for
    /// the listener, which sees them through BackPressed().
    void SetListening(bool listening) { listening_ = listening; }
    bool Listening() const { return listening_; }
    /// Escape or Start went down in this frame while the group was listening.
    bool BackPressed() const;

    /// Seconds a screen that has just taken the keys waits before it answers them.
    static constexpr double kSettleSeconds = 0.7;

private:
    friend class NavigationSystem;
    bool ReachedLast(const Object& control) const;
    Handle<Object> selected_;
    /// The highlight when the group was last hidden, for a return to it.
    Handle<Object> hiddenSelection_;
    /// The group this one replaced when it took the keys (it was hidden as this one came).
    Handle<NavigationGroup> replaced_;
    uint64_t shownSerial_ = 0;
    bool listening_ = false;
    uint64_t backFrame_ = ~uint64_t(0);
};

/// The loop system that reads the navigation keys (after the UI's pointer handling) and draws
/// the highlight (after the UI).
class NavigationSystem : public EngineSystem {
public:
    explicit NavigationSystem(Engine& engine);

    /// The group that has the keys now, or null.
    NavigationGroup* Current() const;
    /// The group that has the keys has had them long enough to answer an activation.
    bool Settled() const;

    void AfterInput() override;
    void Render() override;

private:
    /// Hold: what is held was held before this screen took the keys and waits to be let go.
    enum class Move { None, Up, Down, Left, Right, Hold };
    Move ReadMove();
    void MoveFocus(NavigationGroup& group, Move move);

    /// A new group has the keys: note when, and what it replaced or returns from.
    void TakeOver(NavigationGroup* group);
    Engine& engine_;
    Move heldMove_ = Move::None;
    double nextRepeat_ = 0;
    Handle<NavigationGroup> current_;
    uint64_t currentSerial_ = 0;
    double takenAt_ = -1e9;
};

/// Adds the navigation system (or finds the one the engine has); add it after the UI system.
NavigationSystem* AddNavigation(Engine& engine);

}  // namespace sky
