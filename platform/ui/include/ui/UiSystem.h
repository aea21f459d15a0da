#pragma once
// The UI as a loop system: pointer routing right after input (step 1 of the frame) and
// drawing at the render step (after the 3D scene).
//
// Pointer positions come from Input in the 1920x1080 input layout, which spans the whole
// window whatever its shape (x * w / 1920, y * h / 1080 is the window pixel). A pointer that
// goes down hits the topmost raycast target under it: canvases by sort order, then the graphic
// drawn last. Its events go to the first object, from the hit one up to its canvas, that has
// an enabled PointerHandler component; that object holds the pointer until it is released.
// Each pointer is routed on its own, so a thumb on a joystick and another on a button work
// together.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "loop/Engine.h"
#include "ui/Canvas.h"
#include "ui/Graphic.h"
#include "ui/PointerHandler.h"
#include "ui/UiPainter.h"

namespace sky {

class UiSystem : public EngineSystem {
public:
    /// Pointer ids from here on are used by PressWidget.
    static constexpr int kScriptPointerFirst = 1000;

    explicit UiSystem(Engine& engine);

    /// The UI system of the running engine (null when there is none).
    static UiSystem* Find();

    /// The window's size in pixels (1920x1080 until told); sizes below 1 are refused.
    void SetWindowSize(int width, int height);
    Vec2 WindowSize() const { return scaling_.WindowSize(); }
    const CanvasScaling& Scaling() const { return scaling_; }

    /// Draws with this painter rather than CurrentUiPainter() (null goes back to that).
    void SetPainter(UiPainter* painter) { painter_ = painter; }

    /// A drawn graphic and the root canvas it belongs to.
    struct DrawEntry {
        Graphic* graphic;
        Canvas* canvas;
        /// The alpha of the canvas groups above it (CanvasGroup).
        float alpha = 1;
    };
    /// Every graphic that draws, bottom first: canvases by sort order, then hierarchy order.
    std::vector<DrawEntry> DrawList() const;
    /// The graphics of DrawList with their rectangles (window pixels) in windows of each of the
    /// given sizes (at most four), in one walk: rects[i * windows + k] belongs to graphics[i]
    /// in window k.
    struct Layout {
        std::vector<DrawEntry> graphics;
        std::vector<UiRect> rects;
        size_t windows = 0;
    };
    Layout LayOut(const std::vector<Vec2>& windowSizes) const;
    /// The topmost raycast target under a window pixel (null: none).
    Graphic* Raycast(Vec2 windowPixel) const;
    /// The object holding a pointer (null when the pointer is up or went down on no handler).
    Object* CapturedBy(int pointerId) const;
    /// True while the pointer is down and went down on a raycast target: game input that
    /// reads raw pointers (camera drag) should leave it alone.
    bool PointerOverUi(int pointerId) const;

    /// Queues a pointer down at the centre of the active object of that name (or path), on a
    /// spare pointer id, for the next frame; false (and a warning) when there is no such object
    /// or it is already pressed this way.
    bool PressWidget(std::string_view name);
    /// Queues the matching pointer up at the same place; false (and a warning) when the
    /// widget was not pressed with PressWidget.
    bool ReleaseWidget(std::string_view name);

    void AfterInput() override;
    void Render() override;

private:
    struct Capture {
        int pointerId;
        Handle<Object> target;  ///< null: went down on a raycast target without a handler
        Vec2 pressPosition;     ///< window pixels
        Vec2 lastPosition;
        bool dragging = false;
    };
    struct ScriptPress {
        std::string name;
        int pointerId;
        Vec2 inputPosition;
    };

    void Press(int pointerId, Vec2 windowPixel);
    void Move(Capture& capture, Vec2 windowPixel);
    void Release(int pointerId, Vec2 windowPixel);
    /// Ends captures whose object went away or stopped handling pointers.
    void DropStaleCaptures();
    /// The capture's object while it still handles pointers; else ends the capture (a
    /// cancelled up) and gives null.
    Object* LiveTarget(Capture& capture);
    Capture* FindCapture(int pointerId);
    DrawEntry HitAt(Vec2 windowPixel) const;
    /// The object that takes a press on this graphic (null: none).
    static Object* HandlerFor(const DrawEntry& hit);
    PointerEventData EventFor(const Capture& capture, Vec2 windowPixel) const;

    Engine& engine_;
    /// The scene's canvases as last found, and the canvases' version then.
    /// The live canvases with no canvas above them, by sort order.
    std::vector<Canvas*> RootCanvases() const;
    mutable std::vector<Handle<Canvas>> canvases_;
    mutable uint64_t canvasesVersion_ = ~uint64_t(0);
    CanvasScaling scaling_;
    UiPainter* painter_ = nullptr;
    std::vector<Capture> captures_;
    std::vector<ScriptPress> scriptPresses_;
};

/// Adds the UI system to an engine (or finds the one it has).
UiSystem* AddUi(Engine& engine);

}  // namespace sky
