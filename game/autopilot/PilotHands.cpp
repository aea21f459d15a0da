/*
 * Turns one frame's wished controls into touches on the HUD's joystick and hold buttons. Bind
 * finds the widgets and has to run before Apply can move anything, since both helpers behind Apply
 * do nothing for a widget that was not found. Apply moves the stick first, then settles the four
 * hold buttons one by one. The object remembers what it has pressed, so a widget hears from it on
 * a press, a real movement or a release, not on every frame. Tap and Usable share none of this
 * state and need no binding.
 */
#include "autopilot/PilotHands.h"

#include <cmath>

#include "helicopter/HelicopterController.h"
#include "helicopter/MobileInputController.h"
#include "hud/GamePlayUiManager.h"
#include "scene/Object.h"
#include "ui/Button.h"
#include "ui/Canvas.h"
#include "ui/RectTransform.h"

namespace skylift::autopilot {

namespace {

// Pointer ids of the autopilot's fingers, clear of the mouse, touches and scripted presses.
constexpr int kStickFinger = 2000;
constexpr int kHoldFinger = 2001;
// Hold touches use kHoldFinger plus the Hold value, 2001 to 2004, so this id has to stay outside
// that range.
constexpr int kTapFinger = 2010;

// Same order as the Hold enum: Bind stores the button found under name i in holds_[i], and SetHold
// looks it up by enum value.
const char* const kHoldNames[] = {"UpButton", "DownButton", "RightButton", "LeftButton"};

sky::Vec2 CentrePixel(const sky::Object& o) {
    if (const auto* rt = o.GetComponent<sky::RectTransform>()) {
        const sky::UiRect r = rt->PixelRect();
        return (r.min + r.max) * 0.5f;
    }
    return sky::Vec2(0);
}

// A press passes the same pixel twice, which leaves dragging false; it turns true once the touch
// is away from where it went down.
sky::PointerEventData Event(int finger, sky::Vec2 at, sky::Vec2 pressedAt, sky::Object* on) {
    sky::PointerEventData e;
    e.pointerId = finger;
    e.position = at;
    e.pressPosition = pressedAt;
    e.dragging = at != pressedAt;
    e.pressed = on;
    return e;
}

}  // namespace

bool PilotHands::Usable(const sky::Object* button) {
    if (!button || !button->ActiveInHierarchy() || button->MarkedForRemoval()) return false;
    const auto* b = button->GetComponent<sky::Button>();
    return b && b->ActiveAndEnabled() && b->interactable;
}

bool PilotHands::Tap(sky::Object* button) {
    if (!Usable(button)) return false;
    auto* b = button->GetComponent<sky::Button>();
    const sky::Vec2 at = CentrePixel(*button);
    const sky::PointerEventData e = Event(kTapFinger, at, at, button);
    b->OnPointerDown(e);
    b->OnPointerUp(e);
    // The press may have hidden the button (a screen closing); a click still follows the
    // release over it, as the UI delivers it.
    b->OnPointerClick(e);
    return true;
}

void PilotHands::Bind(const GamePlayUiManager& hud) {
    // Has to come before the handles are replaced: the old widgets still get their release, and
    // the pressed flags start out false for the new ones.
    Release();
    stick_ = nullptr;
    if (sky::RectTransform* group = hud.joyStickObject.Get())
        stick_ = group->GetObject().GetComponentInChildren<MobileInputController>(true);
    for (size_t i = 0; i < kHoldCount; ++i) {
        holds_[i] = nullptr;
        sky::RectTransform* group = hud.movementButtonsObject.Get();
        if (!group) continue;
        if (sky::Transform* t = group->GetObject().GetTransform().Find(kHoldNames[i]))
            holds_[i] = t->GetObject().GetComponent<sky::Button>();
    }
}

void PilotHands::Apply(const Controls& c, const HelicopterController* heli) {
    MoveStick(c.stick);
    // Read before any button is touched, so a press made below cannot alter the flags of the
    // others. Without a helicopter nothing counts as dropped.
    const bool dropped[kHoldCount] = {heli && !heli->isMovingUp, heli && !heli->isMovingDown,
                                      heli && !heli->isMovingRight, heli && !heli->isMovingLeft};
    SetHold(kClimb, c.climb, dropped[kClimb]);
    SetHold(kDescend, c.descend, dropped[kDescend]);
    SetHold(kRight, c.right, dropped[kRight]);
    SetHold(kLeft, c.left, dropped[kLeft]);
}

void PilotHands::Release() {
    MoveStick(sky::Vec2(0));
    for (size_t i = 0; i < kHoldCount; ++i) SetHold(Hold(i), false, false);
}

void PilotHands::SetHold(Hold hold, bool down, bool flagDropped) {
    sky::Button* button = holds_[hold].Get();
    const bool usable = button && Usable(&button->GetObject());
    if (holding_[hold] && (!down || !usable || flagDropped)) {
        // A finger lifted (also from a button that went away: its release still counts).
        if (button) {
            const sky::Vec2 at = CentrePixel(button->GetObject());
            button->OnPointerUp(Event(kHoldFinger + hold, at, at, &button->GetObject()));
        }
        holding_[hold] = false;
    }
    // Deliberately not an else: after a dropped flag the release above has cleared holding_, so
    // the same call presses again and the hold resumes without losing a frame.
    if (down && usable && !holding_[hold]) {
        const sky::Vec2 at = CentrePixel(button->GetObject());
        button->OnPointerDown(Event(kHoldFinger + hold, at, at, &button->GetObject()));
        holding_[hold] = true;
    }
}

void PilotHands::MoveStick(sky::Vec2 p) {
    MobileInputController* stick = stick_.Get();
    const bool usable = stick && stick->ActiveAndEnabled() && stick->Background;
    // Exactly zero on both axes means the thumb is lifted, not held at the centre.
    const bool wanted = usable && (p.x != 0 || p.y != 0);
    if (stickDown_ && (!wanted || !usable)) {
        if (stick) {
            // The release goes out at the last pixel sent, where the widget last saw the touch.
            const auto e = Event(kStickFinger, stickPixel_, stickPressPixel_, &stick->GetObject());
            stick->OnPointerUp(e);
            stick->OnEndDrag(e);
        }
        stickDown_ = false;
    }
    if (!wanted) return;
    // A thumb that has not moved sends nothing new.
    constexpr float kStill = 0.01f;
    // Compared with the last position sent, not last frame's, so slow drift still gets through:
    // after 0.500, 0.506 is skipped but 0.512 is sent.
    if (stickDown_ && std::abs(p.x - stickAt_.x) < kStill && std::abs(p.y - stickAt_.y) < kStill) return;
    stickAt_ = p;
    // The window pixel that puts the knob at p: the base's pivot plus p times the knob's
    // travel, in canvas units.
    const sky::RectTransform& base = *stick->Background;
    const sky::RectTransform* knob = stick->Knob.Get();
    const sky::CanvasScaling scaling = sky::Canvas::CurrentScaling();
    const sky::CanvasRect r = base.Rect();
    // Half of what the base leaves free around the knob. A base 200 wide with a knob of 80 gives
    // 60, so p.x = 0.5 lands 30 units right of the pivot.
    const sky::Vec2 travel = (r.Size() - (knob ? knob->Rect().Size() : sky::Vec2(0))) * 0.5f;
    const sky::Vec2 pivotAt = r.min + r.Size() * base.pivot;
    const sky::Vec2 pixel = scaling.ToWindow(pivotAt + p * travel);
    if (!stickDown_) {
        // Kept until the release, because later drag events report where the touch began.
        stickPressPixel_ = pixel;
        stickPixel_ = pixel;
        stick->OnPointerDown(Event(kStickFinger, pixel, pixel, &stick->GetObject()));
        stickDown_ = true;
    } else {
        sky::PointerEventData e = Event(kStickFinger, pixel, stickPressPixel_, &stick->GetObject());
        // Needs the previous pixel, so it is taken before stickPixel_ is overwritten.
        e.delta = pixel - stickPixel_;
        stickPixel_ = pixel;
        stick->OnDrag(e);
    }
}

}  // namespace skylift::autopilot
