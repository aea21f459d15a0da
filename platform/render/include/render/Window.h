#pragma once
// The desktop window: an SDL2 window with an OpenGL ES 3.0 context (desktop GL 3.3 core as a
// fallback), the event pump that feeds Input and Gamepads, the renderer and the UI painter.
// Headless runs never create it (this header's functions exist when SKYLIFT_HAS_WINDOW is
// defined).
//
// Wiring, in this order, so that the UI draws over the 3D view before the frame is shown:
//   engine.AddSystem(CreateWindowSystem(options, &error));  // events; Render draws the 3D view
//   engine.AddSystem(std::make_unique<UiSystem>(engine));   // Render draws the UI with CurrentUiPainter()
//   engine.AddSystem(CreatePresentSystem());                 // Render shows the frame (swap)
// The window system sets CurrentUiPainter() while it lives; tell the UI the window's size
// (WindowSize(), then SubscribeWindowResize) so that it lays out for it. F11 toggles
// fullscreen. Pointer positions reach Input through input/PointerMapping.h.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/Math.h"
#include "loop/Engine.h"
#include "loop/FramePacing.h"

namespace sky {

struct WindowOptions {
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
    /// Vsync where the driver has it; the frame-rate limit "unlimited" turns it off meanwhile.
    bool vsync = true;
    std::string title = "Skylift";
    /// The TrueType file of every text (the content folder's kUiFontFile); the window does not
    /// open without it.
    std::string fontFile;
    /// The window's icon, iconSize x iconSize RGBA pixels (none when empty).
    std::vector<uint8_t> iconRgba;
    int iconSize = 0;
    /// Tries desktop GL 3.3 core before OpenGL ES 3.0 (to check the fallback path).
    bool preferDesktopGl = false;
};

/// The font of the game's texts, in the content folder.
inline constexpr const char* kUiFontFile = "fonts/DejaVuSans.ttf";

/// The window as a loop system: PollEvents reads SDL events into Input, Render draws the 3D
/// scene into the frame. Null with an error text when no window or context can be made: "no
/// display" when the window could not be seen (SDL's offscreen and dummy drivers open only
/// when SDL_VIDEODRIVER names them). There is one window at a time.
std::unique_ptr<EngineSystem> CreateWindowSystem(const WindowOptions& options, std::string* error);
/// The system that shows the finished frame; add it after every system that draws.
std::unique_ptr<EngineSystem> CreatePresentSystem();

/// True once the user closed the window (or pressed the quit shortcut).
bool WindowQuitRequested();
/// What the loop's pacing needs of the window (see loop/FramePacing.h): its focus and
/// visibility, the display's refresh rate, vsync, and a wait that input cuts short.
LoopPlatform WindowLoopPlatform();
/// Shows a start-up error in a message box too, when nobody may read stderr (it is not a
/// terminal, as for a start from the desktop's launcher) and a display is there to show it.
void ShowStartupError(const std::string& message);
/// Keeps a copy of every frame as it is shown, for ReadFramePixels and SaveScreenshot. On by
/// default (tests read frames back); the game and the benchmarks turn it off unless they save
/// a picture, since the frame is drawn straight into the window and reading it back costs time.
void SetFrameCapture(bool keep);
/// The frame drawn and not yet shown (read from the back buffer), or else the last frame shown
/// while frames were kept, as RGBA, top row first; false without either.
bool ReadFramePixels(std::vector<uint8_t>* rgba, int* width, int* height);
/// Writes the last rendered frame as a PNG; false with an error in the log when it cannot.
bool SaveScreenshot(const std::string& path);

/// The window's size in the units of its events (the UI's window size); 0 without a window.
Vec2 WindowSize();
/// The frame's size in pixels (larger than WindowSize on high-density screens).
Vec2 FramePixelSize();
bool IsFullscreen();
void SetFullscreen(bool fullscreen);

/// Focus notices: f(false) when the window loses focus or the app goes to the background,
/// f(true) when it comes back. Held keys and pointers are released on loss. Returns a token.
int SubscribeWindowFocus(std::function<void(bool focused)> f);
void UnsubscribeWindowFocus(int token);
bool WindowHasFocus();
/// Called with the new WindowSize() after the window changed size.
int SubscribeWindowResize(std::function<void(Vec2 size)> f);
void UnsubscribeWindowResize(int token);

/// Draw calls of the last frame's 3D view (benchmarks, tests).
int LastFrameDrawCalls();
/// Objects left out of the last frame's 3D view because they were outside it or too small.
int LastFrameCulledObjects();
/// Objects drawn in the last frame, every camera counted.
int LastFrameDrawnObjects();
/// Vertices the last frame put through the vertex stage (meshes in every pass and camera).
int64_t LastFrameVertices();
/// Objects the last frame drew into the sun's shadow map.
int LastFrameShadowCasters();
/// Waits until the GPU finished the frame's work (benchmarks time whole frames with it).
void WaitForGpu();
/// The OpenGL version text of the context ("OpenGL ES 3.2 Mesa ..."), "" without a window.
std::string GlVersion();

}  // namespace sky
