#include "ui/Navigation.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "input/Gamepads.h"
#include "input/InputDevice.h"
#include "ui/Button.h"
#include "ui/RectTransform.h"
#include "ui/Slider.h"
#include "ui/Toggle.h"
#include "ui/UiSystem.h"

namespace sky {

SKY_REGISTER(NavigationGroup) {
    r.Field("priority", &NavigationGroup::priority);
    r.Field("firstSelected", &NavigationGroup::firstSelected);
    r.Field("backButton", &NavigationGroup::backButton);
    r.Field("navigate", &NavigationGroup::navigate);
    r.Field("exclude", &NavigationGroup::exclude);
    r.Field("reachedLast", &NavigationGroup::reachedLast);
    r.Field("spaceActivates", &NavigationGroup::spaceActivates);
}

namespace {

/// Pointer id of the taps the keys make (beyond touches, the mouse and scripted presses).
constexpr int kNavigationPointer = 3000;
// On the engine's unscaled time: a held direction moves at once, again after 0.45 and then every
// 0.12, so at about 0, 0.45, 0.57 and 0.69.
constexpr double kFirstRepeat = 0.45, kRepeat = 0.12;
constexpr float kStickThreshold = 0.5f;
/// A slider moves by this part of its range per key press.
constexpr float kSliderSteps = 10;
// The highlight's bars overlap at the corners, which does not show because this colour is opaque.
constexpr Color kHighlight{1.0f, 0.82f, 0.12f, 1};

// Grows with each enabling, so a larger serial means shown later; 0 stays with groups that were
// never enabled.
uint64_t gShownSerial = 0;

bool IsControl(const Object& o) {
    if (const Button* b = o.GetComponent<Button>(); b && b->ActiveAndEnabled() && b->interactable)
        return true;
    if (const Toggle* t = o.GetComponent<Toggle>(); t && t->ActiveAndEnabled() && t->interactable)
        return true;
    if (const Slider* s = o.GetComponent<Slider>(); s && s->ActiveAndEnabled() && s->interactable)
        return true;
    return false;
}

CanvasScaling Scaling() {
    UiSystem* ui = UiSystem::Find();
    return ui ? ui->Scaling() : CanvasScaling();
}

CanvasRect RectOf(const Object& o) { return RectTransform::RectOf(o, Scaling()); }

bool AnyPadPressed(GamepadButton b) {
    for (const auto& pad : Gamepads::Get().Pads())
        if (pad.Pressed(b)) return true;
    return false;
}

// Taps the object as a finger would: down, up and click on its pointer handlers. Each handler
// is looked up again before every call, since one may close the screen it sits on.
void Tap(Object& object) {
    Handle<Object> target(&object);
    std::vector<Handle<Component>> handlers;
    for (Component* c : object.GetComponents<Component>())
        if (dynamic_cast<PointerHandler*>(c)) handlers.emplace_back(c);
    PointerEventData e;
    e.pointerId = kNavigationPointer;
    const CanvasScaling scaling = Scaling();
    e.position = e.pressPosition = scaling.ToWindow(RectOf(object).Center());
    e.pressed = &object;
    for (auto phase :
         {&PointerHandler::OnPointerDown, &PointerHandler::OnPointerUp, &PointerHandler::OnPointerClick})
        for (const auto& h : handlers) {
            Component* c = h.Get();
            if (!c || !target.Get() || !c->ActiveAndEnabled()) continue;
            (dynamic_cast<PointerHandler*>(c)->*phase)(e);
        }
}

// Goes depth first, an object before its children, which gives scene order. An inactive or
// excluded object, or one with a group of its own, cuts off its whole branch; isRoot lets the walk
// start at the group's own object.
void Collect(const Object& o, const NavigationGroup& group, bool isRoot, std::vector<Object*>& out) {
    if (!o.ActiveInHierarchy()) return;
    if (!isRoot && o.GetComponent<NavigationGroup>()) return;  // another screen's controls
    for (const auto& skip : group.exclude)
        if (skip.Get() == &o) return;
    if (IsControl(o)) out.push_back(const_cast<Object*>(&o));
    for (const auto& child : o.Children()) Collect(*child, group, false, out);
}

}  // namespace

namespace {

// The groups that are enabled and active, so that finding the one with the keys does not walk
// the whole scene twice a frame.
std::vector<Handle<NavigationGroup>>& LiveGroups() {
    static std::vector<Handle<NavigationGroup>> groups;
    return groups;
}

}  // namespace

void NavigationGroup::OnEnable() {
    shownSerial_ = ++gShownSerial;
    // A screen shown again starts at its first control, unless it is a return to it.
    hiddenSelection_ = selected_;
    selected_ = {};
    auto& live = LiveGroups();
    if (std::find(live.begin(), live.end(), Handle<NavigationGroup>(this)) == live.end())
        live.push_back(this);
}

void NavigationGroup::OnDisable() {
    listening_ = false;
    auto& live = LiveGroups();
    live.erase(std::remove(live.begin(), live.end(), Handle<NavigationGroup>(this)), live.end());
}

std::vector<Object*> NavigationGroup::Controls() const {
    std::vector<Object*> out;
    Collect(GetObject(), *this, true, out);
    return out;
}

bool NavigationGroup::BackPressed() const {
    return Engine::Exists() && backFrame_ == Engine::Get().FrameCount();
}

bool NavigationGroup::ReachedLast(const Object& control) const {
    for (const Transform* t = &control.GetTransform(); t; t = t->Parent()) {
        for (const auto& last : reachedLast)
            if (last.Get() == &t->GetObject()) return true;
        if (&t->GetObject() == &GetObject()) break;
    }
    return false;
}

bool NavigationGroup::Select(Object* control) {
    const auto controls = Controls();
    // Checking against the present controls also turns away null and excluded or disabled objects,
    // and the old selection then stays.
    if (std::find(controls.begin(), controls.end(), control) == controls.end()) return false;
    selected_ = Handle<Object>(control);
    return true;
}

NavigationSystem::NavigationSystem(Engine& engine) : engine_(engine) {}

NavigationSystem* AddNavigation(Engine& engine) {
    if (auto* n = engine.FindSystem<NavigationSystem>()) return n;
    return static_cast<NavigationSystem*>(engine.AddSystem(std::make_unique<NavigationSystem>(engine)));
}

NavigationGroup* NavigationSystem::Current() const {
    NavigationGroup* best = nullptr;
    auto& live = LiveGroups();
    // Handles whose group is gone compare equal to null and are dropped here, so the loop below
    // can use g without a check.
    live.erase(std::remove(live.begin(), live.end(), nullptr), live.end());
    for (const Handle<NavigationGroup>& handle : live) {
        NavigationGroup* g = handle.Get();
        if (!g->ActiveAndEnabled()) continue;
        // Priorities 10, 20 and 20 with serials 5, 3 and 4 pick the last group: 20 beats 10
        // whatever the serials, then serial 4 beats 3.
        if (!best || g->priority > best->priority ||
            (g->priority == best->priority && g->ShownSerial() > best->ShownSerial()))
            best = g;
    }
    return best;
}

NavigationSystem::Move NavigationSystem::ReadMove() {
    const Input& in = engine_.GetInput();
    auto pick = [](bool up, bool down, bool left, bool right) {
        return up ? Move::Up : down ? Move::Down : left ? Move::Left : right ? Move::Right : Move::None;
    };
    bool padUp = false, padDown = false, padLeft = false, padRight = false;
    for (const auto& pad : Gamepads::Get().Pads()) {
        padUp |= pad.Pressed(GamepadButton::DpadUp);
        padDown |= pad.Pressed(GamepadButton::DpadDown);
        padLeft |= pad.Pressed(GamepadButton::DpadLeft);
        padRight |= pad.Pressed(GamepadButton::DpadRight);
    }
    const Move pressed = pick(in.KeyPressed(Key::Up) || padUp, in.KeyPressed(Key::Down) || padDown,
                              in.KeyPressed(Key::Left) || padLeft, in.KeyPressed(Key::Right) || padRight);
    bool up = in.KeyHeld(Key::Up), down = in.KeyHeld(Key::Down), left = in.KeyHeld(Key::Left),
         right = in.KeyHeld(Key::Right);
    for (const auto& pad : Gamepads::Get().Pads()) {
        const float x = pad.Axis(GamepadAxis::LeftX), y = pad.Axis(GamepadAxis::LeftY);  // y grows downwards
        const bool vertical = std::abs(y) >= std::abs(x);
        up |= pad.Held(GamepadButton::DpadUp) || (vertical && y <= -kStickThreshold);
        down |= pad.Held(GamepadButton::DpadDown) || (vertical && y >= kStickThreshold);
        left |= pad.Held(GamepadButton::DpadLeft) || (!vertical && x <= -kStickThreshold);
        right |= pad.Held(GamepadButton::DpadRight) || (!vertical && x >= kStickThreshold);
    }
    const Move held = pick(up, down, left, right);
    const double now = engine_.UnscaledTime();
    if (heldMove_ == Move::Hold) {
        // Held since before this screen took the keys: nothing until it is let go.
        if (held != Move::None && pressed == Move::None) return Move::None;
        heldMove_ = Move::None;
    }
    if (!Settled()) {
        if (held != Move::None) heldMove_ = Move::Hold;
        return Move::None;
    }
    if (pressed != Move::None) {
        heldMove_ = pressed;
        nextRepeat_ = now + kFirstRepeat;
        return pressed;
    }
    if (held == Move::None) {
        heldMove_ = Move::None;
        return Move::None;
    }
    if (held != heldMove_) {  // a stick just pushed over
        heldMove_ = held;
        nextRepeat_ = now + kFirstRepeat;
        return held;
    }
    if (now < nextRepeat_) return Move::None;
    nextRepeat_ = now + kRepeat;
    return held;
}

void NavigationSystem::MoveFocus(NavigationGroup& group, Move move) {
    Object* from = group.Selected();
    if (!from) return;
    const Vec2 d = move == Move::Up     ? Vec2(0, 1)
                   : move == Move::Down ? Vec2(0, -1)
                   : move == Move::Left ? Vec2(-1, 0)
                                        : Vec2(1, 0);
    const CanvasRect a = RectOf(*from);
    const Vec2 side(std::abs(d.y), std::abs(d.x));  // the axis across the move
    // Best in the cone; then what is reached last, in the cone; when nothing lies there, the best
    // of what lies that way at all (the one button under a column of rows, off to its side).
    Object* best[3] = {nullptr, nullptr, nullptr};
    float bestScore[3] = {std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
                          std::numeric_limits<float>::max()};
    for (Object* o : group.Controls()) {
        if (o == from) continue;
        const CanvasRect b = RectOf(*o);
        const Vec2 v = b.Center() - a.Center();
        const float along = glm::dot(v, d);
        // Not that way at all: a control right above or below a wide one is not to its left.
        const Vec2 absD = glm::abs(d);
        if (along <= std::max(1.0f, 0.25f * std::min(glm::dot(a.Size(), absD), glm::dot(b.Size(), absD))))
            continue;
        // How far apart the two are across the move (0: their extents overlap, they are in line).
        const float aLo = glm::dot(a.min, side), aHi = glm::dot(a.max, side);
        const float bLo = glm::dot(b.min, side), bHi = glm::dot(b.max, side);
        const float gap = std::max({0.0f, bLo - aHi, aLo - bHi});
        // In the cone: in line, or within about 70 degrees either side of the move.
        const bool outside = gap > 0 && along < 0.35f * std::abs(glm::dot(v, side));
        const bool late = group.ReachedLast(*o) && !group.ReachedLast(*from);
        if (late && outside) continue;
        const int rank = late ? 1 : outside ? 2 : 0;
        // The next row (or column) first; within it, what is in line, then what is closest across.
        const float score = 2 * along + gap + 0.25f * std::abs(glm::dot(v, side));
        if (score < bestScore[rank]) {
            bestScore[rank] = score;
            best[rank] = o;
        }
    }
    if (Object* to = best[0] ? best[0] : best[1] ? best[1] : best[2]) group.selected_ = Handle<Object>(to);
}

void NavigationSystem::TakeOver(NavigationGroup* group) {
    NavigationGroup* last = current_.Get();
    current_ = group;
    currentSerial_ = group ? group->ShownSerial() : 0;
    takenAt_ = engine_.UnscaledTime();
    // What is held now was meant for what came before: it does not repeat here.
    heldMove_ = Move::Hold;
    if (!group || !last || last == group || last->ActiveAndEnabled()) {
        if (group) group->replaced_ = {};
        return;
    }
    if (last->replaced_.Get() == group) {
        // Back from a screen this one opened: the highlight returns to where it was.
        last->replaced_ = {};
        const auto controls = group->Controls();
        Object* before = group->hiddenSelection_.Get();
        if (before && std::find(controls.begin(), controls.end(), before) != controls.end())
            group->selected_ = Handle<Object>(before);
        return;
    }
    group->replaced_ = Handle<NavigationGroup>(last);
}

bool NavigationSystem::Settled() const {
    // A group that came after this frame's keys were read has not taken them yet.
    const NavigationGroup* group = Current();
    return group && group == current_.Get() && group->ShownSerial() == currentSerial_ &&
           engine_.UnscaledTime() - takenAt_ >= NavigationGroup::kSettleSeconds;
}

void NavigationSystem::AfterInput() {
    NavigationGroup* group = Current();
    Input& in = engine_.GetInput();
    if (group != current_.Get() || (group && group->ShownSerial() != currentSerial_)) TakeOver(group);
    // An overlay (an advertisement) has this frame's input; the pads are held back with the rest.
    if (!group || in.Withheld()) {
        heldMove_ = Move::Hold;
        return;
    }
    if (group->listening_) {
        heldMove_ = Move::Hold;
        if (in.KeyPressed(Key::Escape) || AnyPadPressed(GamepadButton::Start)) {
            in.ConsumeKeyPress(Key::Escape);
            group->backFrame_ = engine_.FrameCount();
        }
        return;
    }
    const bool back = in.KeyPressed(Key::Escape) || AnyPadPressed(GamepadButton::Start) ||
                      (group->navigate && AnyPadPressed(GamepadButton::B));
    if (back) {
        if (Object* button = group->backButton.Get(); button && button->ActiveInHierarchy()) {
            in.ConsumeKeyPress(Key::Escape);
            Tap(*button);
            return;
        }
    }
    if (!group->navigate) return;

    const auto controls = group->Controls();
    if (std::find(controls.begin(), controls.end(), group->Selected()) == controls.end()) {
        Object* first = group->firstSelected.Get();
        const bool firstOk = first && std::find(controls.begin(), controls.end(), first) != controls.end();
        group->selected_ = Handle<Object>(firstOk ? first : controls.empty() ? nullptr : controls.front());
    }
    Object* selected = group->Selected();
    if (!selected) return;
    Slider* slider = selected->GetComponent<Slider>();
    if (slider && !slider->ActiveAndEnabled()) slider = nullptr;
    const Move move = ReadMove();
    if (slider && (move == Move::Left || move == Move::Right)) {
        const float step = (slider->maxValue - slider->minValue) / kSliderSteps;
        slider->SetValue(slider->Value() + (move == Move::Right ? step : -step));
    } else if (move != Move::None) {
        MoveFocus(*group, move);
    }
    const bool activate = in.KeyPressed(Key::Enter) || (group->spaceActivates && in.KeyPressed(Key::Space)) ||
                          AnyPadPressed(GamepadButton::A);
    if (activate && !slider && Settled())
        if (Object* target = group->Selected()) Tap(*target);
}

void NavigationSystem::Render() {
    if (LastInputDevice() == InputDevice::Touch) return;
    NavigationGroup* group = Current();
    Object* selected = group && group->navigate ? group->Selected() : nullptr;
    UiPainter* painter = CurrentUiPainter();
    if (!selected || !selected->ActiveInHierarchy() || !painter) return;
    const CanvasScaling scaling = Scaling();
    const UiRect r = scaling.ToWindow(RectOf(*selected));
    const float scale = scaling.Scale();
    const float t = std::max(2.0f, 5 * scale), m = 4 * scale;
    const Vec2 lo = r.min - Vec2(m), hi = r.max + Vec2(m);
    painter->Begin(scaling.WindowSize());
    painter->DrawImage(r, {Color{1, 1, 1, 0.14f}, "rounded"});
    for (const UiRect& bar : {UiRect{lo, {hi.x, lo.y + t}}, UiRect{{lo.x, hi.y - t}, hi},
                              UiRect{lo, {lo.x + t, hi.y}}, UiRect{{hi.x - t, lo.y}, hi}})
        painter->DrawImage(bar, {kHighlight, ""});
    painter->End();
}

}  // namespace sky
