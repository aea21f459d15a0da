#pragma once
// The desktop SDK's on-screen parts, drawn above the game's UI: the banner strip at the bottom
// (or top) of the canvas, the interstitial (a full-screen overlay whose close control appears
// after a few seconds) and the rewarded video (an animated clip with its progress and a skip
// control that appears after a few seconds).
//
// While an interstitial or video is up the game underneath is paused (time scale 0; the
// game's own time scale is put back when the ad goes) and takes no input: the screen reads
// the frame's input first and withholds it from the game and its UI. Escape (the Back key, or
// B or Start on a controller) closes an interstitial once its close control shows and skips a video once its
// skip control shows. A tap on the picture or the action button opens the creative's address through the safe
// opener; a tap on the banner does the same and does not reach the game.
//
// A creative's pictures are decoded as they come on screen, at the size they are shown, and let
// go when they leave it (see CreativePicture).
//
// Everything here runs on the main thread. Wiring: two loop systems, AddAdsScreenInput, which
// takes input and must come before the UI system, and AddAdsScreenDrawing, which draws and
// must come after it (and before the frame is shown).

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "adsdk/Ads.h"
#include "adsdk/AdsCatalogue.h"
#include "loop/Engine.h"
#include "ui/Canvas.h"
#include "ui/UiPainter.h"

namespace sky::ads {

/// A banner's state, shared between the banner object (any thread, under the mutex) and the
/// screen that draws it.
struct BannerSlot {
    mutable std::mutex mutex;
    std::shared_ptr<const Creative> creative;  ///< set once loaded
    bool visible = false;
    bool destroyed = false;
    AdPosition position = AdPosition::Bottom;
};

class AdsScreen {
public:
    struct Timings {
        float closeDelay = 3;  ///< seconds before an interstitial can be closed
        float skipDelay = 5;   ///< seconds before a video can be skipped
    };
    enum class Modal { None, Interstitial, Video };

    AdsScreen(Engine& engine, Timings timings);
    ~AdsScreen();
    AdsScreen(const AdsScreen&) = delete;
    AdsScreen& operator=(const AdsScreen&) = delete;

    void AddBanner(std::shared_ptr<BannerSlot> slot);
    /// Puts an interstitial up; onClosed runs (on the main thread) when it goes.
    void ShowInterstitial(std::shared_ptr<const Creative> creative, std::function<void()> onClosed);
    /// Plays a video; onDone runs with Finished at its end or Skipped when skipped.
    void ShowVideo(std::shared_ptr<const Creative> creative, float seconds,
                   std::function<void(ShowResult)> onDone);

    Modal Showing() const { return modal_.kind; }
    bool CloseControlShown() const;
    bool SkipControlShown() const;
    /// Seconds since the interstitial or video went up.
    float ShownFor() const;
    /// The banner on screen now (null when none is).
    std::shared_ptr<const Creative> VisibleBanner() const;

    // Where the controls are, in window pixels (origin top-left).
    UiRect CloseRect() const;
    UiRect SkipRect() const;
    UiRect ActionRect() const;
    UiRect BannerRect() const;

    /// Loop hooks (see above).
    void TakeInput(Input& input);
    /// Keeps the game paused while an ad is up: a time scale the game sets meanwhile (a button
    /// pressed in the frame the ad opened) becomes the one put back when the ad goes.
    void HoldPause();
    void Draw(UiPainter& painter);
    /// Ends an interstitial or video at once, as a close or a skip would.
    void Dismiss();

private:
    struct ModalState {
        Modal kind = Modal::None;
        std::shared_ptr<const Creative> creative;
        float seconds = 0;
        double startedAt = 0;
        float savedTimeScale = 1;
        std::function<void()> onClosed;
        std::function<void(ShowResult)> onDone;
    };

    CanvasScaling Scaling() const;
    double Now() const;
    void Open(ModalState state);
    void Close(ShowResult result);
    std::shared_ptr<BannerSlot> ShownBanner() const;
    CanvasRect BannerArea(AdPosition position) const;
    void DrawBanner(UiPainter& painter, const Creative& creative, AdPosition position);
    void DrawInterstitial(UiPainter& painter);
    void DrawVideo(UiPainter& painter);
    void OpenAddressOf(const Creative& creative);

    Engine& engine_;
    Timings timings_;
    ModalState modal_;
    std::vector<std::weak_ptr<BannerSlot>> banners_;
    /// The banner drawn last (its icon decoded until another one, or none, is drawn).
    std::shared_ptr<const Creative> shownBanner_;
    enum class Control { None, Close, Skip, Action, Banner };
    struct Press {
        int pointerId;
        Control control;
    };
    Control ControlAt(Vec2 windowPixel) const;
    void Activate(Control control);
    std::vector<Press> presses_;  ///< what each pointer the screen holds went down on
};

/// Adds the screen's two loop systems (see above for where they go).
void AddAdsScreenInput(Engine& engine, std::shared_ptr<AdsScreen> screen);
void AddAdsScreenDrawing(Engine& engine, std::shared_ptr<AdsScreen> screen);

}  // namespace sky::ads
