/*
 * Shows banners, full-screen pictures and video ads over the game, and takes the input meant for
 * them. A banner stays in a slot held by its owner and is looked up anew whenever it is needed,
 * while an interstitial or video is the single modal ad, which stops game time from Open until
 * Close. Once a frame TakeInput ends a finished video, matches pointer presses with releases and
 * keeps input from the game, and Draw then paints the banner with the modal ad over it. Hit
 * testing and drawing work out their rectangles separately, so the two must be changed together.
 * Two small engine systems drive the shared AdsScreen.
 */
#include "adsdk/AdsScreen.h"

#include <algorithm>
#include <cmath>

#include "core/Log.h"
#include "input/Gamepads.h"
#include "system/OpenAddress.h"
#include "ui/UiSystem.h"

namespace sky::ads {
namespace {

// Layout in canvas units (1920x1080 reference, origin bottom-left, y up).
constexpr float kBannerHeight = 56;
constexpr float kMargin = 120;
constexpr float kCloseSize = 96;
constexpr Color kWhite{1, 1, 1, 1};
constexpr Color kBadge{1.0f, 0.82f, 0.12f, 1};
constexpr Color kDim{0.62f, 0.66f, 0.72f, 1};

Color WithAlpha(Color c, float a) { return Color{c.r, c.g, c.b, c.a * a}; }

// Scales the colour channels alone. Alpha stays, so a darkened panel covers as much as before.
Color Darker(Color c, float f) { return Color{c.r * f, c.g * f, c.b * f, c.a}; }

// A picture's rectangle fitted inside an area, keeping its shape, centred.
CanvasRect Fit(const CanvasRect& area, const CreativePicture& p, float zoom = 1) {
    // The tighter side decides the scale: a 100x50 picture in a 200x200 area gets scale 2 and
    // fills 200x100 around the centre. A zoom below 1 shrinks it about that centre.
    Vec2 size = area.Size();
    if (p.Width() <= 0 || p.Height() <= 0) return area;
    float scale = std::min(size.x / float(p.Width()), size.y / float(p.Height())) * zoom;
    Vec2 half = Vec2(float(p.Width()), float(p.Height())) * scale * 0.5f;
    return {area.Center() - half, area.Center() + half};
}

// Both arguments are in window coordinates. Callers convert the pointer's position with
// WindowFromInput first.
bool Inside(const UiRect& r, Vec2 p) {
    return p.x >= r.min.x && p.x <= r.max.x && p.y >= r.min.y && p.y <= r.max.y;
}

// Takes canvas rectangles and converts them to the window just before drawing. It keeps references
// to the painter and the scaling, so both must outlive it.
class Painting {
public:
    Painting(UiPainter& painter, const CanvasScaling& scaling) : painter_(painter), scaling_(scaling) {}

    void Box(const CanvasRect& r, Color c, const char* sprite = "", float rotation = 0) {
        UiImageStyle style;
        style.color = c;
        style.sprite = sprite;
        style.rotation = rotation;
        painter_.DrawImage(scaling_.ToWindow(r), style);
    }
    void Fill(const CanvasRect& r, Color c, float amount) {
        UiImageStyle style;
        style.color = c;
        style.fill = FillMethod::Horizontal;
        style.fillAmount = amount;
        painter_.DrawImage(scaling_.ToWindow(r), style);
    }
    /// The picture fitted into `area` (scaled by `zoom`), decoded at the size it has there
    /// unzoomed.
    void Picture(const CanvasRect& area, const CreativePicture& p, float zoom = 1, float alpha = 1) {
        // Measured without the zoom: a video frame zooms a little on each draw, and a size that
        // followed it would make Shown decode the picture again and again.
        const UiRect full = scaling_.ToWindow(Fit(area, p));
        const Vec2 pixels = glm::abs(full.max - full.min);
        const PictureSprite* sprite = p.Shown(int(std::ceil(pixels.x)), int(std::ceil(pixels.y)));
        // Without a decoded picture nothing is drawn here, and the rest of the ad still appears.
        if (!sprite) return;
        UiImageStyle style;
        style.color = Color{1, 1, 1, alpha};
        style.sprite = sprite->Name();
        painter_.DrawImage(scaling_.ToWindow(Fit(area, p, zoom)), style);
    }
    void Label(const CanvasRect& r, const std::string& text, float size, Color c, TextAlign align) {
        if (text.empty()) return;
        // The text size is given in canvas units and scaled along with its rectangle, so the
        // proportions hold at any window size.
        painter_.DrawText(scaling_.ToWindow(r), text, size * scaling_.Scale(), c, align);
    }
    // The close control: a cross on a disc.
    void Cross(const CanvasRect& r, Color disc, Color cross) {
        Box(r, disc, "circle");
        Vec2 c = r.Center();
        // Two thin bars on the same centre, turned 45 degrees either way. For the 96-unit close
        // control they are 48 long and 8.64 thick.
        float len = r.Size().x * 0.5f, thick = r.Size().x * 0.09f;
        CanvasRect bar{c - Vec2(len, thick) * 0.5f, c + Vec2(len, thick) * 0.5f};
        Box(bar, cross, "", 45);
        Box(bar, cross, "", -45);
    }

private:
    UiPainter& painter_;
    const CanvasScaling& scaling_;
};

}  // namespace

AdsScreen::AdsScreen(Engine& engine, Timings timings) : engine_(engine), timings_(timings) {}

// Frees the decoded pictures and gives back the game's time scale. The callbacks of an ad still
// open are not run.
AdsScreen::~AdsScreen() {
    if (modal_.creative) modal_.creative->Hide();
    if (shownBanner_) shownBanner_->Hide();
    // The game must not stay paused behind an ad that can no longer be closed.
    if (modal_.kind != Modal::None && Engine::Exists() && &Engine::Get() == &engine_)
        engine_.SetTimeScale(modal_.savedTimeScale);
}

// Read anew on each use, so a resized window takes effect at once. Without a UI system the default
// scaling serves.
CanvasScaling AdsScreen::Scaling() const {
    if (const UiSystem* ui = engine_.FindSystem<UiSystem>()) return ui->Scaling();
    return CanvasScaling();
}

// Unscaled time, because an open ad sets the time scale to 0, and a clock that follows it would
// never reach the close delay or the video's end.
double AdsScreen::Now() const { return engine_.UnscaledTime(); }

// Slots are held weakly: a banner vanishes once its owner lets go of the slot. Expired entries are
// cleared out here and skipped in ShownBanner.
void AdsScreen::AddBanner(std::shared_ptr<BannerSlot> slot) {
    std::erase_if(banners_, [](const std::weak_ptr<BannerSlot>& w) { return w.expired(); });
    banners_.push_back(std::move(slot));
}

// The creative must not be null, since DrawInterstitial uses it unchecked. onClosed may be empty.
void AdsScreen::ShowInterstitial(std::shared_ptr<const Creative> creative, std::function<void()> onClosed) {
    ModalState s;
    s.kind = Modal::Interstitial;
    s.creative = std::move(creative);
    s.onClosed = std::move(onClosed);
    Open(std::move(s));
}

void AdsScreen::ShowVideo(std::shared_ptr<const Creative> creative, float seconds,
                          std::function<void(ShowResult)> onDone) {
    ModalState s;
    s.kind = Modal::Video;
    s.creative = std::move(creative);
    // At least one second, which also keeps the divisions by this length in DrawVideo away from
    // zero.
    s.seconds = std::max(1.0f, seconds);
    s.onDone = std::move(onDone);
    Open(std::move(s));
}

void AdsScreen::Open(ModalState state) {
    // An ad already open is closed first, callbacks included. This has to precede reading the time
    // scale below: otherwise the 0 set by the old ad would be saved as the game's own and the game
    // would stay frozen after the new one.
    if (modal_.kind != Modal::None) Close(ShowResult::Skipped);
    state.startedAt = Now();
    state.savedTimeScale = engine_.TimeScale();
    modal_ = std::move(state);
    engine_.SetTimeScale(0);
}

// Does nothing when no modal ad is open, so it may be called twice. The callbacks run inside this
// call.
void AdsScreen::Close(ShowResult result) {
    if (modal_.kind == Modal::None) return;
    // The state is moved out and reset before the callbacks run, so a callback that opens the next
    // ad finds the screen free and its new state is not wiped afterwards.
    ModalState s = std::move(modal_);
    modal_ = ModalState{};
    if (s.creative) s.creative->Hide();
    // Restored before the callbacks, so they see the game's own time scale, and an ad opened from
    // one of them saves the right value.
    engine_.SetTimeScale(s.savedTimeScale);
    if (s.onClosed) s.onClosed();
    if (s.onDone) s.onDone(result);
}

void AdsScreen::Dismiss() { Close(ShowResult::Skipped); }

// Real seconds since the ad opened, or 0 when none is open.
float AdsScreen::ShownFor() const { return modal_.kind == Modal::None ? 0 : float(Now() - modal_.startedAt); }

// Decides both what is drawn and what a tap or the back key may do, so the control cannot work
// before it is visible.
bool AdsScreen::CloseControlShown() const {
    return modal_.kind == Modal::Interstitial && ShownFor() >= timings_.closeDelay;
}

bool AdsScreen::SkipControlShown() const {
    return modal_.kind == Modal::Video && ShownFor() >= timings_.skipDelay;
}

// Null when no banner qualifies. The slot's lock is released on return, so callers lock it again
// to read the creative or position, which may have changed in between.
std::shared_ptr<BannerSlot> AdsScreen::ShownBanner() const {
    // The newest banner that is loaded and asked to show.
    for (auto it = banners_.rbegin(); it != banners_.rend(); ++it) {
        std::shared_ptr<BannerSlot> slot = it->lock();
        if (!slot) continue;
        std::lock_guard lock(slot->mutex);
        if (!slot->destroyed && slot->visible && slot->creative && !slot->creative->pictures.empty())
            return slot;
    }
    return nullptr;
}

std::shared_ptr<const Creative> AdsScreen::VisibleBanner() const {
    std::shared_ptr<BannerSlot> slot = ShownBanner();
    if (!slot) return nullptr;
    // Copies the pointer under the lock. The caller then keeps the creative alive even if the slot
    // is given another one.
    std::lock_guard lock(slot->mutex);
    return slot->creative;
}

// A strip 56 units high over the full width. Canvas y grows upwards, so the top banner begins at
// the canvas height less 56.
CanvasRect AdsScreen::BannerArea(AdPosition position) const {
    Vec2 size = Scaling().CanvasSize();
    if (position == AdPosition::Top) return {{0, size.y - kBannerHeight}, size};
    return {{0, 0}, {size.x, kBannerHeight}};
}

UiRect AdsScreen::BannerRect() const {
    std::shared_ptr<BannerSlot> slot = ShownBanner();
    if (!slot) return {};
    AdPosition position;
    {
        std::lock_guard lock(slot->mutex);
        position = slot->position;
    }
    return Scaling().ToWindow(BannerArea(position));
}

// A square of 96 units, 40 in from the top right corner: x 1784 to 1880 and y 944 to 1040 on a
// 1920x1080 canvas. DrawInterstitial repeats these numbers for the visible control.
UiRect AdsScreen::CloseRect() const {
    Vec2 size = Scaling().CanvasSize();
    CanvasRect r{{size.x - 40 - kCloseSize, size.y - 40 - kCloseSize}, {size.x - 40, size.y - 40}};
    return Scaling().ToWindow(r);
}

// Measures 300 by 90 units in the same corner, x 1580 to 1880 on a 1920-wide canvas. DrawVideo
// draws its skip button from the same numbers.
UiRect AdsScreen::SkipRect() const {
    Vec2 size = Scaling().CanvasSize();
    CanvasRect r{{size.x - 40 - 300, size.y - 40 - 90}, {size.x - 40, size.y - 40}};
    return Scaling().ToWindow(r);
}

// The drawn action button's place. ControlAt does not ask for it, as a tap elsewhere on the
// interstitial counts as the action too.
UiRect AdsScreen::ActionRect() const {
    Vec2 size = Scaling().CanvasSize();
    CanvasRect r{{size.x - kMargin - 440, 60}, {size.x - kMargin, 190}};
    return Scaling().ToWindow(r);
}

void AdsScreen::OpenAddressOf(const Creative& creative) {
    if (creative.address.empty()) return;
    OpenAddress(creative.address);
}

// Says what a tap at a window position would do now. A modal ad hides the banner from taps, even
// where the banner's strip lies. A video offers nothing but its skip control, and that not before
// its delay has passed.
AdsScreen::Control AdsScreen::ControlAt(Vec2 at) const {
    switch (modal_.kind) {
        case Modal::Interstitial:
            // Anywhere but the close corner opens the ad, as a tap on a full-screen ad does.
            if (Inside(CloseRect(), at)) return CloseControlShown() ? Control::Close : Control::None;
            return Control::Action;
        case Modal::Video:
            return SkipControlShown() && Inside(SkipRect(), at) ? Control::Skip : Control::None;
        case Modal::None:
            return Inside(BannerRect(), at) ? Control::Banner : Control::None;
    }
    return Control::None;
}

void AdsScreen::Activate(Control control) {
    switch (control) {
        case Control::Close:
        case Control::Skip:
            // Skipped goes to a video's onDone. An interstitial's onClosed takes no result.
            Close(ShowResult::Skipped);
            break;
        case Control::Action:
            // The local copy keeps the creative alive while its address is opened, whatever
            // happens to the modal state meanwhile.
            if (std::shared_ptr<const Creative> creative = modal_.creative) OpenAddressOf(*creative);
            break;
        case Control::Banner:
            if (std::shared_ptr<const Creative> banner = VisibleBanner()) OpenAddressOf(*banner);
            break;
        case Control::None:
            break;
    }
}

// Puts the pause back when the game has changed the time scale under an open ad. If a dialog sets
// it to 1, that 1 becomes the value to restore on closing and the scale returns to 0.
void AdsScreen::HoldPause() {
    if (modal_.kind == Modal::None || engine_.TimeScale() == 0) return;
    modal_.savedTimeScale = engine_.TimeScale();
    engine_.SetTimeScale(0);
}

// Order matters here: the pause and the video's end come first, then releases of pointers taken
// earlier, then new pointers, then the back key.
void AdsScreen::TakeInput(Input& input) {
    HoldPause();
    // The one place where a video ends as Finished. It comes before modalUp is read, so a video
    // that has run out no longer holds back this frame's input.
    if (modal_.kind == Modal::Video && ShownFor() >= modal_.seconds) Close(ShowResult::Finished);
    const CanvasScaling scaling = Scaling();
    // Remembered for the whole call: a release below may close the ad, and this frame must still
    // be treated as the ad's.
    const bool modalUp = modal_.kind != Modal::None;

    // A control acts when the pointer that went down on it is released over it.
    auto release = [&](const PointerEvent& e) {
        // Presses are matched by pointer id, so several fingers do not mix. The entry is erased
        // before the control acts, which keeps the list in order if the action changes anything
        // here.
        auto it = std::find_if(presses_.begin(), presses_.end(),
                               [&](const Press& p) { return p.pointerId == e.pointerId; });
        if (it == presses_.end()) return;
        Control pressed = it->control;
        presses_.erase(it);
        // The control is worked out again at the release. A finger that slid off the close control
        // does nothing, and neither does one that went down on the banner before a modal ad opened
        // over it.
        if (pressed != Control::None && ControlAt(scaling.WindowFromInput(e.position)) == pressed)
            Activate(pressed);
    };

    // Pointers taken earlier: their releases.
    for (const PointerEvent& e : std::vector<PointerEvent>(input.TakenPointerEvents()))
        if (e.phase == PointerPhase::Up) release(e);

    // New pointers: an interstitial or video takes every one; otherwise the banner takes those
    // that land on it.
    std::vector<int> take;
    // Works on a copy of the events, so the input's own list may change while an activated control
    // runs its callbacks.
    for (const PointerEvent& e : std::vector<PointerEvent>(input.PointerEvents())) {
        if (e.phase == PointerPhase::Down) {
            Control c = ControlAt(scaling.WindowFromInput(e.position));
            // With no modal ad, a press off the banner is left for the game. Under a modal ad even
            // a press on nothing is recorded and taken, so its release cannot reach the game
            // either.
            if (!modalUp && c != Control::Banner) continue;
            presses_.push_back({e.pointerId, c});
            take.push_back(e.pointerId);
        } else if (e.phase == PointerPhase::Up &&
                   std::find(take.begin(), take.end(), e.pointerId) != take.end()) {
            // A quick tap can go down and up within one frame. Its release is then in this list
            // rather than among the pointers taken earlier, and must be handled here.
            release(e);
        }
    }
    // Taken after the loop, once the new events have been gone through.
    for (int id : take) input.TakePointer(id);

    // With no modal ad, keys, pads and the other pointers stay with the game.
    if (!modalUp) return;
    // Escape, or B or Start on a controller, once the close (or skip) control shows.
    bool back = input.KeyPressed(Key::Escape);
    for (const auto& pad : Gamepads::Get().Pads())
        back = back || pad.Pressed(GamepadButton::B) || pad.Pressed(GamepadButton::Start);
    // Before its control shows, the back key closes nothing, yet it is still withheld from the
    // game below.
    if (back && (CloseControlShown() || SkipControlShown())) Close(ShowResult::Skipped);
    // An ad closed just now still keeps this frame's input from the game: it was meant for the ad.
    input.Withhold();
}

// The creative needs at least one picture, as the icon is taken without a check. ShownBanner
// passes over banners that have none.
void AdsScreen::DrawBanner(UiPainter& painter, const Creative& c, AdPosition position) {
    const CanvasScaling scaling = Scaling();
    Painting p(painter, scaling);
    CanvasRect area = BannerArea(position);
    float w = area.Size().x, y0 = area.min.y, h = kBannerHeight;
    p.Box(area, c.color);
    // A thin light line, 2 units high, on the edge that faces the game: the upper edge of a bottom
    // banner, the lower edge of a top one.
    p.Box({{0, position == AdPosition::Bottom ? y0 + h - 2 : y0},
           {w, position == AdPosition::Bottom ? y0 + h : y0 + 2}},
          WithAlpha(kWhite, 0.3f));
    p.Box({{10, y0 + 16}, {48, y0 + 40}}, kBadge, "rounded");
    p.Label({{10, y0 + 16}, {48, y0 + 40}}, "Ad", 18, Color{0.1f, 0.1f, 0.1f, 1}, TextAlign::MiddleCenter);
    p.Picture({{60, y0 + 5}, {106, y0 + 51}}, *c.pictures.front());
    // One line: the headline, then the text in a lighter tone.
    float x = 124, right = c.action.empty() ? w - 30 : w - 270;
    // Room is kept for the button when there is an action. On a 1920-wide canvas the text area
    // ends at 1650 and the button runs from 1670 to 1890.
    p.Label({{x, y0}, {right, y0 + h}}, c.headline, 30, kWhite, TextAlign::MiddleLeft);
    // MeasureText is given a window size, so its width is divided by the scale to get back to
    // canvas units.
    float headline = painter.MeasureText(c.headline, 30 * scaling.Scale()).x / scaling.Scale();
    // The text follows 24 units after the headline and is left out when the headline leaves no
    // room for it.
    if (x + headline + 24 < right)
        p.Label({{x + headline + 24, y0}, {right, y0 + h}}, c.text, 24, WithAlpha(kWhite, 0.8f),
                TextAlign::MiddleLeft);
    if (!c.action.empty()) {
        CanvasRect button{{w - 250, y0 + 8}, {w - 30, y0 + 48}};
        // The button is just a sign: a tap anywhere on the strip counts as the banner.
        p.Box(button, kWhite, "rounded");
        p.Label(button, c.action, 24, Darker(c.color, 0.9f), TextAlign::MiddleCenter);
    }
}

void AdsScreen::DrawInterstitial(UiPainter& painter) {
    const CanvasScaling scaling = Scaling();
    Painting p(painter, scaling);
    const Creative& c = *modal_.creative;
    Vec2 size = scaling.CanvasSize();
    // Opaque, so neither the game nor a banner shows through.
    p.Box({{0, 0}, size}, Color{0.02f, 0.03f, 0.05f, 1});
    p.Box({{0, 0}, {size.x, 250}}, Darker(c.color, 0.8f));
    if (!c.pictures.empty())
        p.Picture({{kMargin, 280}, {size.x - kMargin, size.y - 160}}, *c.pictures.front());
    p.Box({{40, size.y - 96}, {130, size.y - 46}}, kBadge, "rounded");
    p.Label({{40, size.y - 96}, {130, size.y - 46}}, "Ad", 30, Color{0.1f, 0.1f, 0.1f, 1},
            TextAlign::MiddleCenter);
    p.Label({{kMargin, 130}, {size.x - 640, 220}}, c.headline, 64, kWhite, TextAlign::MiddleLeft);
    p.Label({{kMargin, 50}, {size.x - 640, 130}}, c.text, 36, WithAlpha(kWhite, 0.85f),
            TextAlign::MiddleLeft);
    if (!c.action.empty()) {
        // Keep in step with ActionRect, which gives the same rectangle in window coordinates.
        CanvasRect button{{size.x - kMargin - 440, 60}, {size.x - kMargin, 190}};
        p.Box(button, kWhite, "rounded");
        p.Label(button, c.action, 48, Darker(c.color, 0.9f), TextAlign::MiddleCenter);
    }
    // Keep in step with CloseRect, or taps will miss the drawn control.
    CanvasRect close{{size.x - 40 - kCloseSize, size.y - 40 - kCloseSize}, {size.x - 40, size.y - 40}};
    if (CloseControlShown()) {
        p.Cross(close, WithAlpha(kWhite, 0.92f), Color{0.08f, 0.08f, 0.1f, 1});
    } else {
        // Rounded up, so the count reads as whole seconds left: with a delay of 5 s and 3.2 s
        // shown it says 2. It does not go below 1, because the cross takes over at the end.
        int left = int(std::ceil(timings_.closeDelay - ShownFor()));
        p.Box(close, WithAlpha(kDim, 0.8f), "ring");
        p.Label(close, std::to_string(std::max(1, left)), 44, kDim, TextAlign::MiddleCenter);
    }
}

void AdsScreen::DrawVideo(UiPainter& painter) {
    const CanvasScaling scaling = Scaling();
    Painting p(painter, scaling);
    const Creative& c = *modal_.creative;
    Vec2 size = scaling.CanvasSize();
    // Held at the video's length, as a frame may be drawn after the time is up and before
    // TakeInput closes the ad.
    float t = std::min(ShownFor(), modal_.seconds);
    p.Box({{0, 0}, size}, Color{0, 0, 0, 1});

    // The clip: its frames in turn, each slowly zooming in and fading into the next.
    CanvasRect area{{kMargin, 220}, {size.x - kMargin, size.y - 150}};
    size_t n = c.pictures.size();
    if (n > 0) {
        float segment = modal_.seconds / float(n);
        // Three frames over 15 s get 5 s each: at 12 s this is frame 2 with local at 0.4. At
        // exactly 15 s the division gives 3, and the minimum keeps it on the last frame.
        size_t i = std::min(n - 1, size_t(t / segment));
        float local = (t - float(i) * segment) / segment;
        // Only the frame on screen (and the next, as it fades in) is decoded.
        for (size_t k = 0; k < i; ++k) c.pictures[k]->Hide();
        // Grows from 0.9 to full size over the segment.
        p.Picture(area, *c.pictures[i], 0.9f + 0.1f * local);
        // As a share of the segment: with 5 s it is 0.12, so the next frame begins to appear at
        // local 0.88. It is drawn there at zoom 0.9, the size its own segment starts with, so
        // nothing jumps at the change.
        const float fade = 0.6f / segment;  // the last 0.6 s of a segment
        if (i + 1 < n && local > 1 - fade)
            p.Picture(area, *c.pictures[i + 1], 0.9f, (local - (1 - fade)) / fade);
    }
    // The headline slides in from the left during the first second.
    float slide = std::min(1.0f, t);
    // Starts 400 units left of the margin, at -280, and reaches 120 after one second, while the
    // text fades in at the same pace.
    float x = kMargin - (1 - slide) * 400;
    p.Label({{x, 110}, {size.x - kMargin, 190}}, c.headline, 56, WithAlpha(kWhite, slide),
            TextAlign::MiddleLeft);
    p.Label({{x, 70}, {size.x - kMargin, 112}}, c.text, 32, WithAlpha(kWhite, 0.8f * slide),
            TextAlign::MiddleLeft);

    CanvasRect bar{{kMargin, 36}, {size.x - kMargin, 52}};
    p.Box(bar, Color{1, 1, 1, 0.22f});
    p.Fill(bar, kBadge, t / modal_.seconds);

    // Rounded up, so 0 appears only when the full length has been shown.
    int rewardIn = int(std::ceil(modal_.seconds - t));
    p.Label({{40, size.y - 120}, {900, size.y - 40}},
            "Reward in " + std::to_string(std::max(0, rewardIn)) + " s", 36, kWhite, TextAlign::MiddleLeft);
    // Keep in step with SkipRect, which decides where a tap counts.
    CanvasRect skip{{size.x - 40 - 300, size.y - 40 - 90}, {size.x - 40, size.y - 40}};
    if (SkipControlShown()) {
        p.Box(skip, WithAlpha(kWhite, 0.92f), "rounded");
        p.Label(skip, "SKIP", 40, Color{0.08f, 0.08f, 0.1f, 1}, TextAlign::MiddleCenter);
    } else {
        int left = int(std::ceil(timings_.skipDelay - ShownFor()));
        p.Box(skip, Color{1, 1, 1, 0.15f}, "rounded");
        p.Label(skip, "Skip in " + std::to_string(std::max(1, left)), 34, kDim, TextAlign::MiddleCenter);
    }
}

// Copies the banner's creative and position under the slot's lock and paints without it, so other
// users of the slot do not wait for the drawing.
void AdsScreen::Draw(UiPainter& painter) {
    std::shared_ptr<BannerSlot> banner = ShownBanner();
    std::shared_ptr<const Creative> creative;
    AdPosition position = AdPosition::Bottom;
    if (banner) {
        std::lock_guard lock(banner->mutex);
        creative = banner->creative;
        position = banner->position;
    }
    // A banner that is no longer shown lets its icon go.
    if (shownBanner_ && shownBanner_ != creative) shownBanner_->Hide();
    shownBanner_ = creative;
    if (!creative && modal_.kind == Modal::None) return;
    painter.Begin(Scaling().WindowSize());
    if (creative) DrawBanner(painter, *creative, position);
    // Painted after the banner, so the modal ad covers it.
    if (modal_.kind == Modal::Interstitial) DrawInterstitial(painter);
    if (modal_.kind == Modal::Video) DrawVideo(painter);
    painter.End();
}

namespace {

// Lets the screen take its input as soon as the frame's input has been read. It shares ownership
// of the screen with the drawing system.
class ScreenInputSystem : public EngineSystem {
public:
    ScreenInputSystem(Engine& engine, std::shared_ptr<AdsScreen> screen)
        : engine_(engine), screen_(std::move(screen)) {}
    void AfterInput() override { screen_->TakeInput(engine_.GetInput()); }

private:
    Engine& engine_;
    std::shared_ptr<AdsScreen> screen_;
};

// Separate from the input system, so the two can be registered at different places among the
// engine's systems: this one has its turn after the UI's clicks.
class ScreenDrawingSystem : public EngineSystem {
public:
    explicit ScreenDrawingSystem(std::shared_ptr<AdsScreen> screen) : screen_(std::move(screen)) {}
    // After the UI's clicks of this frame, before its time advances.
    void AfterInput() override { screen_->HoldPause(); }
    void Render() override {
        // Without a current painter nothing is drawn, but input is still handled by the other
        // system.
        if (UiPainter* painter = CurrentUiPainter()) screen_->Draw(*painter);
    }

private:
    std::shared_ptr<AdsScreen> screen_;
};

}  // namespace

void AddAdsScreenInput(Engine& engine, std::shared_ptr<AdsScreen> screen) {
    engine.AddSystem(std::make_unique<ScreenInputSystem>(engine, std::move(screen)));
}

// Pass the same screen as to AddAdsScreenInput. With the input half alone, an ad would pause the
// game without being seen.
void AddAdsScreenDrawing(Engine& engine, std::shared_ptr<AdsScreen> screen) {
    engine.AddSystem(std::make_unique<ScreenDrawingSystem>(std::move(screen)));
}

}  // namespace sky::ads
