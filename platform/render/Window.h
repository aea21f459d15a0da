#pragma once
// The desktop window: an SDL2 window with an OpenGL ES 3.0 context (desktop GL 3.3 core as a
// fallback), the event pump that feeds Input, the renderer and the UI painter. Headless runs
// never create it.

#include <memory>
#include <string>

#include "loop/Engine.h"

namespace sky {

struct WindowOptions {
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
    bool vsync = true;
    std::string title = "Skylift";
};

/// The window as a loop system: PollEvents reads SDL events into Input, Render draws the scene
/// and the UI and swaps. Null with an error text when no window or context can be made.
std::unique_ptr<EngineSystem> CreateWindowSystem(const WindowOptions& options, std::string* error);

/// True once the user closed the window (or pressed the quit shortcut).
bool WindowQuitRequested();
/// Writes the last rendered frame as a PNG; false with an error in the log when it cannot.
bool SaveScreenshot(const std::string& path);

}  // namespace sky
