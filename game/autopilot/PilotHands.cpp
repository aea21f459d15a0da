/*
 * Turns one frame's wished controls into input: for touch by calling the widgets' pointer handlers
 * directly, for keyboard and pad by queuing events. Apply carries the continuous controls, while
 * Use and Choose press single buttons. Both routes keep a record of what is down (holding_,
 * stickDown_, keys_, buttons_, axes_) and act when the wish differs from it, so a held input must
 * go through the setters or the record goes stale. Key and pad taps stay down until the next Tick,
 * which therefore has to run before a frame's new taps. Touch flying needs Bind first: until then
 * the widget handles are empty and the wishes are dropped.
 */
#include "autopilot/PilotHands.h"

#include <algorithm>
#include <cmath>

#include "helicopter/HeliInput.h"
#include "helicopter/HelicopterController.h"
#include "helicopter/MobileInputController.h"
#include "hud/GamePlayUiManager.h"
#include "loop/Engine.h"
#include "missions/ButtonKey.h"
#include "scene/Object.h"
#include "ui/Button.h"
#include "ui/Canvas.h"
#include "ui/Navigation.h"
#include "ui/RectTransform.h"

namespace skylift::autopilot {

namespace {

// Pointer ids of the autopilot's fingers, clear of the mouse, touches and scripted presses.
constexpr int kStickFinger = 2000;
// The first of four ids: each hold button adds its Hold index, giving 2001 to 2004, so several can
// be down at once as separate fingers.
constexpr int kHoldFinger = 2001;
constexpr int kTapFinger = 2010;

// Indexed by Hold, so the order must stay that of the enum: climb, descend, right, left.
const char* const kHoldNames[] = {"UpButton", "DownButton", "RightButton", "LeftButton"};

sky::Vec2 CentrePixel(const sky::Object& o) {
    if (const auto* rt = o.GetComponent<sky::RectTransform>()) {
        const sky::UiRect r = rt->PixelRect();
        return (r.min + r.max) * 0.5f;
    }
    return sky::Vec2(0);
}

sky::Input& In() { return sky::Engine::Get().GetInput(); }

// A drag is recognised by the pointer having left its press point, so a plain press or release
// passes the same pixel twice.
sky::PointerEventData Event(int finger, sky::Vec2 at, sky::Vec2 pressedAt, sky::Object* on) {
    sky::PointerEventData e;
    e.pointerId = finger;
    e.position = at;
    e.pressPosition = pressedAt;
    e.dragging = at != pressedAt;
    e.pressed = on;
    return e;
}

// Where `to` lies from `from` on the screen, as one of the four moves.
enum class Way { Up, Down, Left, Right };

// The longer axis of the offset between the centres decides, and a tie goes to the vertical. An
// offset of (30, -40) gives Down, (50, -40) gives Right. Choose uses the result as an index, so
// the enum's order is tied to its key and pad tables.
Way WayTo(const sky::Object& from, const sky::Object& to) {
    const sky::CanvasScaling scaling = sky::Canvas::CurrentScaling();
    const sky::Vec2 d =
        sky::RectTransform::RectOf(to, scaling).Center() - sky::RectTransform::RectOf(from, scaling).Center();
    if (std::abs(d.y) >= std::abs(d.x)) return d.y > 0 ? Way::Up : Way::Down;
    return d.x > 0 ? Way::Right : Way::Left;
}

}  // namespace

const char* PilotDeviceName(PilotDevice device) {
    switch (device) {
        case PilotDevice::Keyboard:
            return "keyboard";
        case PilotDevice::Controller:
            return "controller";
        case PilotDevice::Touch:
            break;
    }
    return "touch";
}

// Matches against PilotDeviceName, so the two can't drift apart; a new device has to join this
// list as well. On failure *device keeps its value.
bool ParsePilotDevice(std::string_view name, PilotDevice* device) {
    for (PilotDevice d : {PilotDevice::Touch, PilotDevice::Keyboard, PilotDevice::Controller})
        if (name == PilotDeviceName(d)) {
            *device = d;
            return true;
        }
    return false;
}

PilotHands::~PilotHands() {
    if (device_ == PilotDevice::Controller) sky::Gamepads::Get().Disconnect(kPilotPad);
}

void PilotHands::SetDevice(PilotDevice device) {
    if (device == device_) return;
    // Must come before device_ changes: Release sends the neutral controls through whichever
    // device is current, and the old one is what holds the inputs.
    Release();
    if (device_ == PilotDevice::Controller) sky::Gamepads::Get().Disconnect(kPilotPad);
    device_ = device;
    if (device_ == PilotDevice::Controller) sky::Gamepads::Get().Connect(kPilotPad, "Autopilot pad");
}

bool PilotHands::Usable(const sky::Object* button) {
    if (!button || !button->ActiveInHierarchy() || button->MarkedForRemoval()) return false;
    const auto* b = button->GetComponent<sky::Button>();
    return b && b->ActiveAndEnabled() && b->interactable;
}

bool PilotHands::Tap(sky::Object* button) {
    if (!Usable(button)) return false;
    auto* b = button->GetComponent<sky::Button>();
    const sky::Vec2 at = CentrePixel(*button);
    // One event serves press, release and click, all at the centre. No hold state is touched, so a
    // tap can happen while other fingers are down.
    const sky::PointerEventData e = Event(kTapFinger, at, at, button);
    b->OnPointerDown(e);
    b->OnPointerUp(e);
    // The press may have hidden the button (a screen closing); a click still follows the
    // release over it, as the UI delivers it.
    b->OnPointerClick(e);
    return true;
}

void PilotHands::Bind(const GamePlayUiManager& hud) {
    // Lifts the fingers while the handles still point at the old widgets; once they are replaced,
    // the old ones could no longer be sent a release.
    Release();
    stick_ = nullptr;
    if (sky::RectTransform* group = hud.joyStickObject.Get())
        stick_ = group->GetObject().GetComponentInChildren<MobileInputController>(true);
    for (size_t i = 0; i < kHoldCount; ++i) {
        // Cleared first, so a missing group or button leaves an empty handle, which SetHold treats
        // as unusable.
        holds_[i] = nullptr;
        sky::RectTransform* group = hud.movementButtonsObject.Get();
        if (!group) continue;
        if (sky::Transform* t = group->GetObject().GetTransform().Find(kHoldNames[i]))
            holds_[i] = t->GetObject().GetComponent<sky::Button>();
    }
}

void PilotHands::Apply(const Controls& c, const HelicopterController* heli) {
    if (device_ != PilotDevice::Touch) return DeviceControls(c);
    MoveStick(c.stick);
    // Without a helicopter no flag counts as dropped, and buttons already held simply stay held.
    const bool dropped[kHoldCount] = {heli && !heli->isMovingUp, heli && !heli->isMovingDown,
                                      heli && !heli->isMovingRight, heli && !heli->isMovingLeft};
    SetHold(kClimb, c.climb, dropped[kClimb]);
    SetHold(kDescend, c.descend, dropped[kDescend]);
    SetHold(kRight, c.right, dropped[kRight]);
    SetHold(kLeft, c.left, dropped[kLeft]);
}

void PilotHands::Release() {
    // The touch releases run for every device; they do nothing when no finger is down.
    MoveStick(sky::Vec2(0));
    for (size_t i = 0; i < kHoldCount; ++i) SetHold(Hold(i), false, false);
    if (device_ != PilotDevice::Touch) DeviceControls(Controls{});
    turnCarry_ = 0;
}

void PilotHands::Tick() {
    for (sky::Key k : tappedKeys_) SetKey(k, false);
    tappedKeys_.clear();
    for (PadControl p : tappedPads_) PadInput(p, false);
    tappedPads_.clear();
}

void PilotHands::SetKey(sky::Key key, bool down) {
    // Unknown is ignored, and so is a repeat of the recorded state, which lets DeviceControls
    // restate its wishes every frame without flooding the queue.
    if (key == sky::Key::Unknown || keys_[size_t(key)] == down) return;
    keys_[size_t(key)] = down;
    In().QueueKey(key, down);
}

bool PilotHands::TapDue(int input) {
    // A finger taps a key again only after a moment: what a tap did shows a frame or two later,
    // and a planner that asks again meanwhile must not undo it with a second tap.
    const double now = sky::Engine::Get().UnscaledTime();
    // Keys and pad inputs share this map. A first tap passes at once. A refused one leaves the
    // noted time alone, so asking every frame does not push the next tap back: after a tap at 10.0
    // s, 10.1 is refused and 10.3 passes.
    auto [it, fresh] = lastTap_.try_emplace(input, now);
    if (!fresh && now - it->second < kTapInterval) return false;
    it->second = now;
    return true;
}

void PilotHands::TapKey(sky::Key key) {
    // TapDue is asked last because it notes the time; a tap refused since the key is already down
    // must not use up the interval.
    if (key == sky::Key::Unknown || keys_[size_t(key)] || !TapDue(int(key))) return;
    SetKey(key, true);
    tappedKeys_.push_back(key);
}

void PilotHands::PadButton(sky::GamepadButton button, bool down) {
    if (buttons_[size_t(button)] == down) return;
    buttons_[size_t(button)] = down;
    sky::Gamepads::Get().Queue(
        {down ? sky::PadEvent::Kind::ButtonDown : sky::PadEvent::Kind::ButtonUp, kPilotPad, int(button), 0});
}

void PilotHands::PadAxis(sky::GamepadAxis axis, int value) {
    if (axes_[size_t(axis)] == value) return;
    axes_[size_t(axis)] = value;
    sky::Gamepads::Get().Queue({sky::PadEvent::Kind::Axis, kPilotPad, int(axis), value});
}

void PilotHands::PadInput(PadControl input, bool down) {
    // A trigger is an axis on the pad, so a press becomes full pull and a release 0. An input that
    // is neither trigger nor button is ignored.
    if (auto trigger = PadTriggerOf(input))
        PadAxis(*trigger, down ? sky::kPadAxisMax : 0);
    else if (auto button = PadButtonOf(input))
        PadButton(*button, down);
}

void PilotHands::TapPad(PadControl input) {
    const auto button = PadButtonOf(input);
    const auto trigger = PadTriggerOf(input);
    // An input already held is left alone: tapping it would make the next Tick release a control
    // that is still wanted.
    if ((button && buttons_[size_t(*button)]) || (trigger && axes_[size_t(*trigger)] != 0) ||
        (!button && !trigger) || !TapDue(kPadTapInputs + int(input)))
        return;
    PadInput(input, true);
    tappedPads_.push_back(input);
}

void PilotHands::DeviceControls(const Controls& c) {
    using A = ControlAction;
    if (device_ == PilotDevice::Keyboard) {
        SetKey(ControlBindings::Key(A::Climb), c.climb);
        SetKey(ControlBindings::Key(A::Descend), c.descend);
        SetKey(ControlBindings::Key(A::SlideRight), c.right);
        SetKey(ControlBindings::Key(A::SlideLeft), c.left);
        // The turn and the forward axis as shares of frames with a key held, the way a player
        // taps them (the flight model's input follows the keys at a steady rate).
        const auto share = [](float& carry, float wanted) {
            // The carry gathers the wish until it is worth a whole frame of key, then pays that
            // frame back. A steady 0.25 runs 0.25, 0.5 (key down, carry -0.5), -0.25, 0, 0.25, 0.5
            // (key down): one frame in four.
            carry += wanted;
            int key = 0;
            if (carry >= 0.5f)
                key = 1;
            else if (carry <= -0.5f)
                key = -1;
            carry = std::clamp(carry - float(key), -1.0f, 1.0f);
            // A centred stick forgets the remainder, so an old turn does not leak into the next
            // one.
            if (wanted == 0) carry = 0;
            return key;
        };
        const int turn = share(turnCarry_, c.stick.x);
        const int forward = share(forwardCarry_, c.stick.y);
        SetKey(ControlBindings::Key(A::TurnRight), turn > 0);
        SetKey(ControlBindings::Key(A::TurnLeft), turn < 0);
        SetKey(ControlBindings::Key(A::Forward), forward > 0);
        SetKey(ControlBindings::Key(A::Back), forward < 0);
        return;
    }
    // A pad: the left stick pushed so far that, past the dead zone, it reads what is wanted.
    sky::Vec2 raw{0};
    // The length is capped at 1 and then squeezed into the range beyond the dead zone. With a dead
    // zone of 0.2, a wish of 0.5 is pushed to 0.6, which lies halfway between 0.2 and 1. The test
    // for a length above 0 also keeps the division from dividing by zero.
    if (const float len = std::min(glm::length(c.stick), 1.0f); len > 0)
        raw = c.stick / glm::length(c.stick) *
              (heliinput::kStickDeadZone + len * (1 - heliinput::kStickDeadZone));
    const auto axisValue = [](float v) {
        return int(std::lround(std::clamp(v, -1.0f, 1.0f) * sky::kPadAxisMax));
    };
    PadAxis(sky::GamepadAxis::LeftX, axisValue(raw.x));
    PadAxis(sky::GamepadAxis::LeftY, axisValue(-raw.y));  // devices report y growing downwards
    PadInput(ControlBindings::Pad(A::Climb), c.climb);
    PadInput(ControlBindings::Pad(A::Descend), c.descend);
    PadInput(ControlBindings::Pad(A::SlideRight), c.right);
    PadInput(ControlBindings::Pad(A::SlideLeft), c.left);
}

// On keyboard and pad the button's ButtonKey names the action, and the binding of that action is
// tapped. True means the button has such an action, not that a press went out: TapDue may have
// held it back.
bool PilotHands::Use(sky::Object* button) {
    if (!Usable(button)) return false;
    if (device_ == PilotDevice::Touch) return Tap(button);
    const auto* key = button->GetComponent<ButtonKey>();
    const auto action = key ? ActionFromName(key->action) : std::nullopt;
    if (!action) return false;  // no key for it: nothing the device can do
    if (device_ == PilotDevice::Keyboard)
        TapKey(ControlBindings::Key(*action));
    else
        TapPad(ControlBindings::Pad(*action));
    return true;
}

// Makes at most one move per call and returns false after it. The next call measures again from
// wherever the highlight landed, so the path needs no planning and survives a layout that jumps.
// Touch skips all this and taps directly.
bool PilotHands::Choose(sky::Object* button) {
    if (!Usable(button)) return false;
    if (device_ == PilotDevice::Touch) return Tap(button);
    auto* navigation = sky::Engine::Get().FindSystem<sky::NavigationSystem>();
    sky::NavigationGroup* group = navigation ? navigation->Current() : nullptr;
    if (!group) return false;
    const auto controls = group->Controls();
    // A button outside the current group can't be reached by moving the highlight, so no keys are
    // spent on it.
    if (std::find(controls.begin(), controls.end(), button) == controls.end()) return false;
    // Looks first: a screen that has just come waits for the keys.
    if (!navigation->Settled()) return false;
    const bool keyboard = device_ == PilotDevice::Keyboard;
    sky::Object* at = group->Selected();
    if (at == button) {
        if (keyboard)
            TapKey(sky::Key::Enter);
        else
            TapPad(PadControl::A);
        return true;
    }
    // With nothing highlighted there is no place to measure a direction from.
    if (!at) return false;
    // Both tables follow the order of Way: up, down, left, right.
    static constexpr sky::Key kKeys[] = {sky::Key::Up, sky::Key::Down, sky::Key::Left, sky::Key::Right};
    static constexpr PadControl kPads[] = {PadControl::DpadUp, PadControl::DpadDown, PadControl::DpadLeft,
                                           PadControl::DpadRight};
    const Way way = WayTo(*at, *button);
    if (keyboard)
        TapKey(kKeys[int(way)]);
    else
        TapPad(kPads[int(way)]);
    return false;
}

void PilotHands::SetHold(Hold hold, bool down, bool flagDropped) {
    sky::Button* button = holds_[hold].Get();
    const bool usable = button && Usable(&button->GetObject());
    // Lifting comes before pressing, in two separate steps, so a dropped flag with the button
    // still wanted gives a release and a fresh press within the same call.
    if (holding_[hold] && (!down || !usable || flagDropped)) {
        // A finger lifted (also from a button that went away: its release still counts).
        if (button) {
            const sky::Vec2 at = CentrePixel(button->GetObject());
            button->OnPointerUp(Event(kHoldFinger + hold, at, at, &button->GetObject()));
        }
        // Cleared even when the button no longer exists, so that a button bound later can be
        // pressed.
        holding_[hold] = false;
    }
    if (down && usable && !holding_[hold]) {
        const sky::Vec2 at = CentrePixel(button->GetObject());
        button->OnPointerDown(Event(kHoldFinger + hold, at, at, &button->GetObject()));
        holding_[hold] = true;
    }
}

void PilotHands::MoveStick(sky::Vec2 p) {
    MobileInputController* stick = stick_.Get();
    const bool usable = stick && stick->ActiveAndEnabled() && stick->Background;
    const bool wanted = usable && (p.x != 0 || p.y != 0);
    // Also lifts the thumb when the stick is hidden or disabled in mid-drag. The release goes to
    // the last pixel sent, with the original press point, to end the same gesture.
    if (stickDown_ && (!wanted || !usable)) {
        if (stick) {
            const auto e = Event(kStickFinger, stickPixel_, stickPressPixel_, &stick->GetObject());
            stick->OnPointerUp(e);
            stick->OnEndDrag(e);
        }
        stickDown_ = false;
    }
    if (!wanted) return;
    // A thumb that has not moved sends nothing new.
    constexpr float kStill = 0.01f;
    // Compared with the last position sent, not with the last frame's, so slow drift adds up: at
    // 0.004 a frame, the third frame passes the limit and is sent.
    if (stickDown_ && std::abs(p.x - stickAt_.x) < kStill && std::abs(p.y - stickAt_.y) < kStill) return;
    stickAt_ = p;
    // The window pixel that puts the knob at p: the base's pivot plus p times the knob's
    // travel, in canvas units.
    const sky::RectTransform& base = *stick->Background;
    const sky::RectTransform* knob = stick->Knob.Get();
    const sky::CanvasScaling scaling = sky::Canvas::CurrentScaling();
    const sky::CanvasRect r = base.Rect();
    // The knob's centre can move by half the difference of the two sizes. A base 200 wide with a
    // knob of 80 gives 60 units, so p.x = 0.5 lands 30 units right of the pivot.
    const sky::Vec2 travel = (r.Size() - (knob ? knob->Rect().Size() : sky::Vec2(0))) * 0.5f;
    const sky::Vec2 pivotAt = r.min + r.Size() * base.pivot;
    const sky::Vec2 pixel = scaling.ToWindow(pivotAt + p * travel);
    if (!stickDown_) {
        // Stays fixed until the thumb lifts, since each later drag event reports where its press
        // began.
        stickPressPixel_ = pixel;
        stickPixel_ = pixel;
        stick->OnPointerDown(Event(kStickFinger, pixel, pixel, &stick->GetObject()));
        stickDown_ = true;
    } else {
        sky::PointerEventData e = Event(kStickFinger, pixel, stickPressPixel_, &stick->GetObject());
        // Taken before stickPixel_ is overwritten, or the delta would be zero.
        e.delta = pixel - stickPixel_;
        stickPixel_ = pixel;
        stick->OnDrag(e);
    }
}

}  // namespace skylift::autopilot
