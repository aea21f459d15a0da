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
//   {"type": "NavigationGroup", "priority": 20, "firstSelected": "#play", "backButton": "#back"}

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

private:
    friend class NavigationSystem;
    Handle<Object> selected_;
    uint64_t shownSerial_ = 0;
};

/// The loop system that reads the navigation keys (after the UI's pointer handling) and draws
/// the highlight (after the UI).
class NavigationSystem : public EngineSystem {
public:
    explicit NavigationSystem(Engine& engine);

    /// The group that has the keys now, or null.
    NavigationGroup* Current() const;

    void AfterInput() override;
    void Render() override;

private:
    enum class Move { None, Up, Down, Left, Right };
    Move ReadMove();
    void MoveFocus(NavigationGroup& group, Move move);

    Engine& engine_;
    Move heldMove_ = Move::None;
    double nextRepeat_ = 0;
};

/// Adds the navigation system (or finds the one the engine has); add it after the UI system.
NavigationSystem* AddNavigation(Engine& engine);

}  // namespace sky
