/*
 * Turns the tree of canvases into a flat, back-to-front list of graphics, then uses that one order
 * both to paint and to find what lies under a pointer. A press on a graphic creates a capture that
 * ties the pointer to one handler object until release, wherever the pointer goes meanwhile.
 * AfterInput routes the queued pointer events through Press, Move and Release, and LiveTarget ends
 * a capture whose target has gone away or stopped handling. Scripted presses enter through the
 * same input queue, so they follow the same path as real ones. Window size, canvas scaling and the
 * capture list are the state these steps share.
 */
#include "ui/UiSystem.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/Log.h"
#include "ui/CanvasGroup.h"
#include "ui/Image.h"
#include "ui/RectTransform.h"

namespace sky {
namespace {

bool IsHandler(Component* c) { return dynamic_cast<PointerHandler*>(c) != nullptr; }

bool HandlesPointers(const Object& o) {
    for (Component* c : o.GetComponents<Component>())
        if (c->ActiveAndEnabled() && IsHandler(c)) return true;
    return false;
}

// Calls f on each pointer handler of the object. Handles are re-read before every call, since
// a handler may deactivate or remove what comes after it (a click that closes its own panel).
template <class F>
void Dispatch(const Handle<Object>& target, bool includeDisabled, F&& f) {
    Object* o = target.Get();
    if (!o) return;
    // Handlers are gathered before the first call, so a handler that adds or removes components
    // can't upset the loop over the object's own list.
    std::vector<Handle<Component>> handlers;
    for (Component* c : o->GetComponents<Component>())
        if (IsHandler(c)) handlers.emplace_back(c);
    for (const auto& h : handlers) {
        Component* c = h.Get();
        if (!c || !target.Get()) continue;
        // includeDisabled lets a cancelled press reach handlers that have just been switched off,
        // which would otherwise never hear that it ended.
        if (!includeDisabled && !c->ActiveAndEnabled()) continue;
        f(*dynamic_cast<PointerHandler*>(c));
    }
}

// Visits a parent before its children and siblings in order, so later entries paint over earlier
// ones. Alpha multiplies down the tree: a group at 0.5 inside another at 0.5 leaves its graphics
// at 0.25.
void CollectGraphics(const Object& o, Canvas* root, bool isRoot, float alpha,
                     std::vector<UiSystem::DrawEntry>& out) {
    if (!o.ActiveInHierarchy()) return;
    // RootCanvases has already checked the root. A disabled nested canvas hides its whole subtree,
    // not just its own graphics.
    if (!isRoot)
        if (const Canvas* nested = o.GetComponent<Canvas>(); nested && !nested->Enabled()) return;
    float own = alpha;
    if (const auto* group = o.GetComponent<CanvasGroup>(); group && group->Enabled())
        own *= std::clamp(group->alpha, 0.0f, 1.0f);
    // Most objects of a UI tree draw nothing: the remembered look-up answers those at once.
    if (o.GetComponent<Graphic>())
        o.ForEachComponent<Graphic>([&](Graphic& g) {
            if (g.ActiveAndEnabled()) out.push_back({&g, root, own});
        });
    for (const auto& child : o.Children()) CollectGraphics(*child, root, false, own, out);
}

// Draws through another painter with every colour's alpha scaled (a faded canvas group).
class FadedPainter : public UiPainter {
public:
    FadedPainter(UiPainter& inner, float alpha) : inner_(inner), alpha_(alpha) {}
    // Begin and End do nothing, because Render opens and closes the frame once on the real painter
    // while a faded painter lives for a single graphic.
    void Begin(Vec2) override {}
    void End() override {}
    void DrawImage(const UiRect& rect, const UiImageStyle& style) override {
        UiImageStyle faded = style;
        faded.color.a *= alpha_;
        inner_.DrawImage(rect, faded);
    }
    void DrawText(const UiRect& rect, std::string_view text, float pixelSize, Color color,
                  TextAlign align) override {
        color.a *= alpha_;
        inner_.DrawText(rect, text, pixelSize, color, align);
    }
    void DrawTexture(const UiRect& rect, uint32_t textureId, Color tint) override {
        tint.a *= alpha_;
        inner_.DrawTexture(rect, textureId, tint);
    }
    Vec2 MeasureText(std::string_view text, float pixelSize) override {
        return inner_.MeasureText(text, pixelSize);
    }

private:
    // Held by reference, so the wrapped painter must outlive this one.
    UiPainter& inner_;
    float alpha_;
};

// Windows one layout walk serves at most.
constexpr size_t kLayoutWindows = 4;

// CollectGraphics that also places each object in its parent's rectangle, in every window.
void CollectPlaced(const Object& o, Canvas* root, bool isRoot, float alpha,
                   const std::vector<CanvasScaling>& scalings,
                   const std::array<CanvasRect, kLayoutWindows>& parents, UiSystem::Layout& out) {
    // These checks and the alpha rule match CollectGraphics; a change to one walk belongs in the
    // other too, or painting and layout will disagree on what is visible.
    if (!o.ActiveInHierarchy()) return;
    if (!isRoot)
        if (const Canvas* nested = o.GetComponent<Canvas>(); nested && !nested->Enabled()) return;
    float own = alpha;
    if (const auto* group = o.GetComponent<CanvasGroup>(); group && group->Enabled())
        own *= std::clamp(group->alpha, 0.0f, 1.0f);
    // Only the first scalings.size() entries are filled or read.
    std::array<CanvasRect, kLayoutWindows> placed;
    for (size_t k = 0; k < scalings.size(); ++k)
        placed[k] = RectTransform::RectIn(o, parents[k], scalings[k]);
    if (o.GetComponent<Graphic>())
        o.ForEachComponent<Graphic>([&](Graphic& g) {
            if (!g.ActiveAndEnabled()) return;
            out.graphics.push_back({&g, root, own});
            // Rectangles are stored graphic by graphic, one per window: with 2 windows, graphic 3
            // has its rectangles at indices 6 and 7.
            for (size_t k = 0; k < scalings.size(); ++k) out.rects.push_back(scalings[k].ToWindow(placed[k]));
        });
    // Children receive the rectangles just computed, so no object has to climb back to its canvas
    // as RectOf does.
    for (const auto& child : o.Children()) CollectPlaced(*child, root, false, own, scalings, placed, out);
}

}  // namespace

UiSystem::UiSystem(Engine& engine) : engine_(engine) {}

UiSystem* UiSystem::Find() { return Engine::Exists() ? Engine::Get().FindSystem<UiSystem>() : nullptr; }

UiSystem* AddUi(Engine& engine) {
    // Calling this again returns the system already added, so an engine gets one UiSystem from
    // here.
    if (UiSystem* ui = engine.FindSystem<UiSystem>()) return ui;
    return static_cast<UiSystem*>(engine.AddSystem(std::make_unique<UiSystem>(engine)));
}

void UiSystem::SetWindowSize(int width, int height) {
    // A zero or negative size is refused and the old scaling stays in force.
    if (width < 1 || height < 1) {
        LogWarning("UI window size " + std::to_string(width) + "x" + std::to_string(height) +
                   " refused; the UI keeps its previous size");
        return;
    }
    scaling_ = CanvasScaling(Vec2(float(width), float(height)));
}

// ---- Layout queries

std::vector<Canvas*> UiSystem::RootCanvases() const {
    // Only the set of canvases is cached, and it is rebuilt when the live-set version changes.
    // Enabled state, parentage and sortOrder are read on each call, so changing those needs no
    // invalidation.
    if (canvasesVersion_ != Canvas::LiveSetVersion()) {
        canvases_.clear();
        for (Canvas* c : engine_.FindComponents<Canvas>()) canvases_.emplace_back(c);
        canvasesVersion_ = Canvas::LiveSetVersion();
    }
    std::vector<Canvas*> roots;
    for (const Handle<Canvas>& handle : canvases_) {
        Canvas* c = handle.Get();
        if (!c) continue;
        if (!c->ActiveAndEnabled()) continue;
        const Object* parent = c->GetObject().Parent();
        // A canvas below another one is reached by its root's walk; listing it here as well would
        // draw it twice.
        if (parent && parent->GetComponentInParent<Canvas>()) continue;
        roots.push_back(c);
    }
    // The sort is stable, so canvases with equal sortOrder keep the order in which they were
    // found.
    std::stable_sort(roots.begin(), roots.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortOrder < b->sortOrder; });
    return roots;
}

std::vector<UiSystem::DrawEntry> UiSystem::DrawList() const {
    std::vector<DrawEntry> out;
    for (Canvas* c : RootCanvases()) {
        const Object* parent = c->GetObject().Parent();
        // The walk multiplies only groups from the canvas downwards, so the alpha from above the
        // canvas has to be passed in as the starting value.
        CollectGraphics(c->GetObject(), c, true, parent ? GroupAlpha(*parent) : 1.0f, out);
    }
    return out;
}

UiSystem::Layout UiSystem::LayOut(const std::vector<Vec2>& windowSizes) const {
    std::vector<CanvasScaling> scalings;
    std::array<CanvasRect, kLayoutWindows> bounds;
    for (Vec2 size : windowSizes) {
        // The bounds array has a fixed size, so this check must come before anything is stored;
        // further windows are dropped with a warning.
        if (scalings.size() == kLayoutWindows) {
            LogWarning("UiSystem::LayOut: only the first " + std::to_string(kLayoutWindows) +
                       " windows are laid out");
            break;
        }
        scalings.emplace_back(size);
        bounds[scalings.size() - 1] = scalings.back().CanvasBounds();
    }
    Layout out;
    // Callers need this count to step through rects, which holds this many entries for each
    // graphic.
    out.windows = scalings.size();
    for (Canvas* c : RootCanvases()) {
        const Object* parent = c->GetObject().Parent();
        CollectPlaced(c->GetObject(), c, true, parent ? GroupAlpha(*parent) : 1.0f, scalings, bounds, out);
    }
    return out;
}

UiSystem::DrawEntry UiSystem::HitAt(Vec2 windowPixel) const {
    Vec2 p = scaling_.ToCanvas(windowPixel);
    std::vector<DrawEntry> list = DrawList();
    // Searched from the back, so the graphic painted last wins. Graphics with raycastTarget off
    // are passed over and let the pointer reach what lies beneath.
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if (it->graphic->raycastTarget &&
            RectTransform::RectOf(it->graphic->GetObject(), scaling_).Contains(p))
            return *it;
    return {nullptr, nullptr};
}

Graphic* UiSystem::Raycast(Vec2 windowPixel) const { return HitAt(windowPixel).graphic; }

bool UiSystem::CoversWindow() const {
    const Vec2 window = scaling_.WindowSize();
    for (const DrawEntry& d : DrawList()) {
        const auto* image = dynamic_cast<const Image*>(d.graphic);
        // Only a plain image counts as a backdrop: no sprite, no partial fill, and an alpha of its
        // own of at least 0.5.
        if (!image || !image->sprite.empty() || image->fillMethod != FillMethod::None ||
            image->color.a < 0.5f)
            continue;
        // A turned backdrop no longer spans the window.
        if (std::abs(image->GetTransform().EulerAngles().z) > 0.01f) continue;
        const UiRect rect = scaling_.ToWindow(RectTransform::RectOf(image->GetObject(), scaling_));
        // Half a pixel of slack absorbs rounding: in a window 1920 wide, a right edge at 1919.5
        // still counts as covering it.
        if (rect.min.x <= 0.5f && rect.min.y <= 0.5f && rect.max.x >= window.x - 0.5f &&
            rect.max.y >= window.y - 0.5f)
            return true;
    }
    return false;
}

// Climbs from the graphic to the first object with an active handler, so a press on a label inside
// a button goes to the button. The root canvas object is the last one tried.
Object* UiSystem::HandlerFor(const DrawEntry& hit) {
    if (!hit.graphic) return nullptr;
    const Object* canvasObject = &hit.canvas->GetObject();
    for (Object* o = &hit.graphic->GetObject(); o; o = o->Parent()) {
        if (HandlesPointers(*o)) return o;
        if (o == canvasObject) break;
    }
    return nullptr;
}

// Null means either that the pointer has no capture or that its capture has no live target;
// PointerOverUi tells the two apart.
Object* UiSystem::CapturedBy(int pointerId) const {
    for (const Capture& c : captures_)
        if (c.pointerId == pointerId) return c.target.Get();
    return nullptr;
}

bool UiSystem::PointerOverUi(int pointerId) const {
    return std::any_of(captures_.begin(), captures_.end(),
                       [&](const Capture& c) { return c.pointerId == pointerId; });
}

// ---- Scripted presses

bool UiSystem::PressWidget(std::string_view name) {
    Object* o = engine_.Find(name);
    if (!o) {
        LogWarning("PressWidget: no active object \"" + std::string(name) + "\"");
        return false;
    }
    // The name is the key that ReleaseWidget searches by, so one name can be held only once at a
    // time.
    for (const ScriptPress& p : scriptPresses_)
        if (p.name == name) {
            LogWarning("PressWidget: \"" + std::string(name) + "\" is already pressed");
            return false;
        }
    // Takes the lowest free id from kScriptPointerFirst up: with the first and third ids in use,
    // the second is chosen.
    int id = kScriptPointerFirst;
    while (std::any_of(scriptPresses_.begin(), scriptPresses_.end(),
                       [&](const ScriptPress& p) { return p.pointerId == id; }))
        ++id;
    Vec2 centre = RectTransform::RectOf(*o, scaling_).Center();
    // Queued events carry input coordinates, which AfterInput converts back to window pixels, so
    // the centre is converted the opposite way here.
    Vec2 at = scaling_.InputFromWindow(scaling_.ToWindow(centre));
    engine_.GetInput().QueuePointer({id, PointerPhase::Down, at});
    scriptPresses_.push_back({std::string(name), id, at});
    return true;
}

bool UiSystem::ReleaseWidget(std::string_view name) {
    auto it = std::find_if(scriptPresses_.begin(), scriptPresses_.end(),
                           [&](const ScriptPress& p) { return p.name == name; });
    if (it == scriptPresses_.end()) {
        LogWarning("ReleaseWidget: \"" + std::string(name) + "\" was not pressed");
        return false;
    }
    // Released where it was pressed, even if the widget has moved since.
    engine_.GetInput().QueuePointer({it->pointerId, PointerPhase::Up, it->inputPosition});
    scriptPresses_.erase(it);
    return true;
}

// ---- Routing

UiSystem::Capture* UiSystem::FindCapture(int pointerId) {
    for (Capture& c : captures_)
        if (c.pointerId == pointerId) return &c;
    return nullptr;
}

PointerEventData UiSystem::EventFor(const Capture& capture, Vec2 windowPixel) const {
    PointerEventData e;
    e.pointerId = capture.pointerId;
    e.position = windowPixel;
    e.pressPosition = capture.pressPosition;
    e.dragging = capture.dragging;
    e.pressed = capture.target.Get();
    return e;
}

Object* UiSystem::LiveTarget(Capture& capture) {
    Object* target = capture.target.Get();
    if (!target) return nullptr;
    if (target->ActiveInHierarchy() && HandlesPointers(*target)) return target;
    // The pointer stays down (and over the UI) but nothing holds it any more.
    Capture ended = capture;
    // Cleared before the handlers run, so the cancellation goes out once. The copy still holds the
    // target, which both the event and the dispatch need.
    capture.target = nullptr;
    PointerEventData e = EventFor(ended, ended.lastPosition);
    e.cancelled = true;
    Dispatch(ended.target, true, [&](PointerHandler& h) { h.OnPointerUp(e); });
    if (ended.dragging) Dispatch(ended.target, true, [&](PointerHandler& h) { h.OnEndDrag(e); });
    return nullptr;
}

void UiSystem::AfterInput() {
    // Captures are checked even when no events arrived, so a press is cancelled as soon as its
    // target is found to be inactive, not at the pointer's next move.
    for (size_t i = 0; i < captures_.size(); ++i) LiveTarget(captures_[i]);
    // A copy: handlers may queue input (scripted presses) while we route.
    std::vector<PointerEvent> events = engine_.GetInput().PointerEvents();
    for (const PointerEvent& e : events) {
        Vec2 at = scaling_.WindowFromInput(e.position);
        Capture* capture = FindCapture(e.pointerId);
        switch (e.phase) {
            case PointerPhase::Down:
                // A second Down for a pointer that is already held is ignored, and Move or Up
                // without a capture isn't routed to the UI.
                if (!capture) Press(e.pointerId, at);
                break;
            case PointerPhase::Move:
                if (capture) Move(*capture, at);
                break;
            case PointerPhase::Up:
                if (capture) Release(e.pointerId, at);
                break;
        }
    }
}

void UiSystem::Press(int pointerId, Vec2 windowPixel) {
    DrawEntry hit = HitAt(windowPixel);
    if (!hit.graphic) return;  // not over the UI: the game's own input has it
    // The capture is made even when no handler is found: the pointer pressed a graphic, so
    // PointerOverUi has to report it until release.
    Capture capture{pointerId, HandlerFor(hit), windowPixel, windowPixel, false};
    captures_.push_back(capture);
    PointerEventData e = EventFor(capture, windowPixel);
    Dispatch(capture.target, false, [&](PointerHandler& h) { h.OnPointerDown(e); });
}

void UiSystem::Move(Capture& capture, Vec2 windowPixel) {
    // An Up at the last known position passes through here without starting a drag. Any change of
    // position starts one, as there is no threshold.
    if (windowPixel == capture.lastPosition) return;
    Vec2 delta = windowPixel - capture.lastPosition;
    // Updated before LiveTarget, so a cancellation reports the newest position.
    capture.lastPosition = windowPixel;
    capture.dragging = true;
    if (!LiveTarget(capture)) return;
    PointerEventData e = EventFor(capture, windowPixel);
    e.delta = delta;
    Handle<Object> target = capture.target;
    Dispatch(target, false, [&](PointerHandler& h) { h.OnDrag(e); });
}

void UiSystem::Release(int pointerId, Vec2 windowPixel) {
    // An Up may arrive at a new position, so the last stretch is delivered as a drag before the
    // release.
    Move(*FindCapture(pointerId), windowPixel);
    // Looked up again because drag handlers may have run since the first search.
    Capture* found = FindCapture(pointerId);
    if (!LiveTarget(*found)) {
        captures_.erase(captures_.begin() + (found - captures_.data()));
        return;
    }
    // Copied and removed before any handler runs, so during OnPointerUp and OnPointerClick this
    // pointer no longer counts as held.
    Capture capture = *found;
    captures_.erase(captures_.begin() + (found - captures_.data()));
    // Decided before OnPointerUp, whose handlers may move or close things. A click needs the
    // release to resolve to the same handler object as the press, not the same graphic, and a drag
    // in between doesn't prevent it.
    bool releasedOver = HandlerFor(HitAt(windowPixel)) == capture.target.Get();
    PointerEventData e = EventFor(capture, windowPixel);
    Dispatch(capture.target, false, [&](PointerHandler& h) { h.OnPointerUp(e); });
    if (releasedOver) Dispatch(capture.target, false, [&](PointerHandler& h) { h.OnPointerClick(e); });
    if (capture.dragging) Dispatch(capture.target, false, [&](PointerHandler& h) { h.OnEndDrag(e); });
}

// ---- Drawing

void UiSystem::Render() {
    // A painter set on this system takes precedence over the shared slot; with neither, nothing is
    // drawn.
    UiPainter* painter = painter_ ? painter_ : CurrentUiPainter();
    if (!painter) return;
    painter->Begin(scaling_.WindowSize());
    for (const DrawEntry& d : DrawList()) {
        if (d.alpha <= 0) continue;
        UiRect rect = scaling_.ToWindow(RectTransform::RectOf(d.graphic->GetObject(), scaling_));
        // Opaque graphics go straight to the real painter; only partly faded ones need the
        // wrapper.
        if (d.alpha >= 1) {
            d.graphic->Draw(*painter, rect, scaling_);
        } else {
            FadedPainter faded(*painter, d.alpha);
            d.graphic->Draw(faded, rect, scaling_);
        }
    }
    painter->End();
}

}  // namespace sky
