#include "render/Window.h"

#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string_view>
#include <thread>

#include "GlRenderer.h"
#include "GlUiPainter.h"
#include "core/Log.h"
#include "input/SdlInput.h"
#include "render/Gl.h"
#include "render/Screenshot.h"
#include "ui/UiSystem.h"

namespace sky {

using namespace gl;

namespace {

class WindowSystem;
WindowSystem* gWindow = nullptr;

bool EnvSet(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

bool DisplayNamed() { return EnvSet("DISPLAY") || EnvSet("WAYLAND_DISPLAY"); }

// SDL's drivers that draw where nobody sees it.
bool IsInvisibleDriver(std::string_view name) { return name == "offscreen" || name == "dummy"; }

bool DriverVisible() {
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && !IsInvisibleDriver(driver);
}

// SDL_VIDEODRIVER names the driver in use (it may list several, separated by commas).
bool DriverAskedFor() {
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!asked || !driver) return false;
    std::string_view list(asked);
    while (!list.empty()) {
        const size_t comma = list.find(',');
        if (list.substr(0, comma) == driver) return true;
        if (comma == std::string_view::npos) break;
        list.remove_prefix(comma + 1);
    }
    return false;
}
bool gQuitRequested = false;
bool gPresentSystemMade = false;
bool gCapture = true;

// Both lists draw tokens from the same counter, which starts at 1, so 0 is never a valid token.
struct Subscribers {
    std::vector<std::pair<int, std::function<void(bool)>>> focus;
    std::vector<std::pair<int, std::function<void(Vec2)>>> resize;
    int next = 1;
};
Subscribers& Listeners() {
    static Subscribers s;
    return s;
}

class WindowSystem : public EngineSystem {
public:
    // Also cleans up after an Open that failed halfway, hence the checks. GL objects have to go
    // while the context still exists, and the context before its window; left to the members' own
    // destructors, the renderer and painter would be released too late.
    ~WindowSystem() override {
        if (gWindow == this) gWindow = nullptr;
        // Clears the global only if it still points to this painter, so one set by somebody else
        // stays.
        if (painter_ && CurrentUiPainter() == painter_.get()) SetCurrentUiPainter(nullptr);
        input_.reset();
        if (context_) {
            if (inFlight_) glDeleteSync(inFlight_);
            painter_.reset();
            renderer_.reset();
            SDL_GL_DeleteContext(context_);
        }
        if (window_) SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(subsystems_);
    }

    bool Open(const WindowOptions& options, std::string* error) {
        subsystems_ = SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS;
        if (SDL_InitSubSystem(subsystems_) != 0) {
            // Without controller support the window still works.
            subsystems_ = SDL_INIT_VIDEO | SDL_INIT_EVENTS;
            if (SDL_InitSubSystem(subsystems_) != 0) {
                subsystems_ = 0;
                return Fail(error, DisplayNamed() ? std::string("SDL: ") + SDL_GetError() : "no display");
            }
        }
        // Without a display SDL falls back to drivers that show nothing; a window nobody sees
        // is no window, unless those are asked for (tests, screenshots, benchmarks).
        if (!DriverVisible() && !DriverAskedFor()) return Fail(error, "no display");
        Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
        if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        int w = std::max(options.width, 64), h = std::max(options.height, 64);
        // OpenGL ES 3.0 first; desktop GL 3.3 core runs the same shaders with another #version.
        const bool order[2] = {!options.preferDesktopGl, options.preferDesktopGl};
        for (bool gles : order) {
            SDL_GL_ResetAttributes();
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                                gles ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, gles ? 0 : 3);
            SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
            SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
            window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                       w, h, flags);
            if (!window_) continue;
            context_ = SDL_GL_CreateContext(window_);
            if (context_) {
                SetGles(gles);
                break;
            }
            SDL_DestroyWindow(window_);
            window_ = nullptr;
        }
        if (!window_ || !context_)
            return Fail(error, std::string("no OpenGL ES 3.0 or GL 3.3 context: ") + SDL_GetError());
        SDL_GL_MakeCurrent(window_, context_);
        SetIcon(options);
        vsyncWanted_ = options.vsync;
        ApplySwapInterval();
        if (vsyncWanted_ && !vsync_) LogInfo("vsync is not available here");
        if (!Load(error)) return false;
        renderer_ = std::make_unique<GlRenderer>();
        if (!renderer_->Init(options.fontFile, error)) return false;
        painter_ = std::make_unique<GlUiPainter>(*renderer_);
        if (!painter_->Init(error)) return false;
        input_ = std::make_unique<SdlInput>();
        SetCurrentUiPainter(painter_.get());
        const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
        version_ = version ? version : "";
        LogInfo("OpenGL context: " + version_);
        focused_ = true;
        return true;
    }

    void PollEvents() override {
        if (FrameRateLimit() != appliedLimit_) ApplySwapInterval();
        // The pads' frame began before this (AddGamepadFrames); their events are fed below.
        Input& input = Engine::Get().GetInput();
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            switch (e.type) {
                case SDL_QUIT:
                    gQuitRequested = true;
                    break;
                case SDL_APP_WILLENTERBACKGROUND:
                    SetFocus(false, input);
                    break;
                case SDL_APP_DIDENTERFOREGROUND:
                    SetFocus(true, input);
                    break;
                case SDL_WINDOWEVENT:
                    if (e.window.event == SDL_WINDOWEVENT_CLOSE) gQuitRequested = true;
                    if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) SetFocus(false, input);
                    if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) SetFocus(true, input);
                    if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                        Vec2 size = Size();
                        auto listeners = Listeners().resize;
                        for (auto& [token, f] : listeners) f(size);
                    }
                    break;
                case SDL_KEYDOWN:
                    if (e.key.keysym.scancode == SDL_SCANCODE_F11 && !e.key.repeat)
                        SetFullscreen(!Fullscreen());
                    input_->Handle(e, input, Size());
                    break;
                default:
                    input_->Handle(e, input, Size());
                    break;
            }
        }
    }

    void Render() override {
        SDL_GL_MakeCurrent(window_, context_);
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(window_, &w, &h);
        w = std::max(w, 1);
        h = std::max(h, 1);
        // While the world stands still under a screen that covers it, its last picture is
        // shown again rather than drawn anew (the renderer still draws when anything changes).
        const UiSystem* ui = UiSystem::Find();
        renderer_->SetHoldStillView(TimeScale() == 0 && ui && ui->CoversWindow());
        // Straight into the window's back buffer: no frame of our own to copy over at the end.
        renderer_->RenderFrame(0, w, h);
        painter_->SetTarget(0, w, h);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, w, h);
        frameWidth_ = w;
        frameHeight_ = h;
        drawn_ = true;
        // Without a present system the frame is shown at once (and the UI drawn later is lost).
        if (!gPresentSystemMade) Present();
    }

    void Present() {
        if (!drawn_) return;
        drawn_ = false;
        // The back buffer's contents are gone after the swap: a kept frame is read before it.
        if (gCapture) Capture();
            // At most one frame queued behind the one being shown. A driver that does not wait at
            // the swap (the offscreen one, some software ones) would otherwise let frames pile up,
            // each holding its binned geometry, and the picture would lag the input. (A browser
            // shows the canvas once per animation frame and may not be waited on.)
#ifndef __EMSCRIPTEN__
        if (inFlight_) {
            glClientWaitSync(inFlight_, GL_SYNC_FLUSH_COMMANDS_BIT, kFrameWaitLimitNs);
            glDeleteSync(inFlight_);
            inFlight_ = nullptr;
        }
#endif
        SDL_GL_SwapWindow(window_);
#ifndef __EMSCRIPTEN__
        inFlight_ = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
#endif
    }

    // The drawn frame, read from the back buffer (before the swap: after it, its contents are gone).
    void ReadBackBuffer(std::vector<uint8_t>* rgba) const {
        // Four bytes per pixel: a 1280 by 720 frame takes 3,686,400 bytes.
        std::vector<uint8_t> raw(size_t(frameWidth_) * size_t(frameHeight_) * 4);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, frameWidth_, frameHeight_, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
        // GL reads the bottom row first; pictures want the top row first.
        rgba->resize(raw.size());
        size_t row = size_t(frameWidth_) * 4;
        // Flips the rows: with a height of 720, output row 0 comes from raw row 719.
        for (int y = 0; y < frameHeight_; ++y)
            std::copy_n(raw.data() + size_t(frameHeight_ - 1 - y) * row, row, rgba->data() + size_t(y) * row);
    }

    void Capture() {
        ReadBackBuffer(&captured_);
        // The size is stored with the pixels, because later frames may have another one.
        capturedWidth_ = frameWidth_;
        capturedHeight_ = frameHeight_;
    }

    // A frame drawn and not yet shown is read from the back buffer (F12 does, before the
    // present); after the present only a kept copy is left.
    bool ReadPixels(std::vector<uint8_t>* rgba, int* width, int* height) {
        if (drawn_) {
            SDL_GL_MakeCurrent(window_, context_);
            ReadBackBuffer(rgba);
            *width = frameWidth_;
            *height = frameHeight_;
            return true;
        }
        // Empty until a first frame was captured. Turning capture off later leaves the last copy
        // in place, so that one is still returned.
        if (captured_.empty()) return false;
        *rgba = captured_;
        *width = capturedWidth_;
        *height = capturedHeight_;
        return true;
    }

    Vec2 Size() const {
        int w = 0, h = 0;
        SDL_GetWindowSize(window_, &w, &h);
        return Vec2(float(w), float(h));
    }
    Vec2 PixelSize() const {
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(window_, &w, &h);
        return Vec2(float(w), float(h));
    }
    bool Fullscreen() const { return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0; }
    void SetFullscreen(bool on) {
        if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
            LogWarning(std::string("fullscreen cannot be switched: ") + SDL_GetError());
    }
    bool Focused() const { return focused_; }
    bool Visible() const {
        return !(SDL_GetWindowFlags(window_) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN));
    }
    bool Vsync() const { return vsync_; }
    double DisplayHz() const {
        SDL_DisplayMode mode{};
        const int display = SDL_GetWindowDisplayIndex(window_);
        return display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 ? mode.refresh_rate : 0;
    }
    const std::string& Version() const { return version_; }
    int DrawCalls() const { return renderer_->Stats().drawCalls; }
    int Culled() const { return renderer_->Stats().objectsCulled; }
    RenderStats Stats() const { return renderer_->Stats(); }
    int ShadowCasters() const { return renderer_->Stats().shadowCasters; }
    const std::vector<const MeshRenderer*>& ScreenObjects() const { return renderer_->ScreenObjects(); }

private:
    // Always returns false, so that Open can set the text and leave in one statement. A null error
    // is accepted.
    bool Fail(std::string* error, std::string text) {
        if (error) *error = std::move(text);
        return false;
    }

    // Vsync unless the frame-rate limit is "unlimited" (or the options turned it off).
    void ApplySwapInterval() {
        appliedLimit_ = FrameRateLimit();
        const int interval = vsyncWanted_ && appliedLimit_ != kFrameRateUnlimited ? 1 : 0;
        vsync_ = SDL_GL_SetSwapInterval(interval) == 0 && interval == 1;
    }

    void SetIcon(const WindowOptions& options) {
        const int size = options.iconSize;
        if (size <= 0 || options.iconRgba.size() != size_t(size) * size_t(size) * 4) return;
        SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(
            const_cast<uint8_t*>(options.iconRgba.data()), size, size, 32, size * 4, SDL_PIXELFORMAT_RGBA32);
        if (!icon) return;
        SDL_SetWindowIcon(window_, icon);
        SDL_FreeSurface(icon);
    }

    void SetFocus(bool focused, Input& input) {
        // Losing focus and going to the background can both report the same change; listeners hear
        // of it once.
        if (focused == focused_) return;
        focused_ = focused;
        if (!focused) {
            // Keys and fingers that were down when the focus went are never released here.
            input.ReleaseAll();
            input_->ReleaseAll();
        }
        LogInfo(focused ? "window regained focus" : "window lost focus");
        auto listeners = Listeners().focus;
        for (auto& [token, f] : listeners) f(focused);
    }

    Uint32 subsystems_ = 0;
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    std::unique_ptr<GlRenderer> renderer_;
    std::unique_ptr<GlUiPainter> painter_;
    std::unique_ptr<SdlInput> input_;
    int frameWidth_ = 0, frameHeight_ = 0;
    bool drawn_ = false;         ///< a frame is drawn and not yet shown
    GLsync inFlight_ = nullptr;  ///< completes when the last frame shown has been drawn
    /// A frame that takes longer than this to draw is not waited for any further.
    static constexpr GLuint64 kFrameWaitLimitNs = 1'000'000'000;
    std::vector<uint8_t> captured_;
    int capturedWidth_ = 0, capturedHeight_ = 0;
    bool focused_ = true;
    bool vsyncWanted_ = true, vsync_ = false;
    int appliedLimit_ = kFrameRateDisplay;
    std::string version_;
};

// Looks up gWindow each frame instead of holding a pointer, so it does nothing once the window is
// gone.
class PresentSystem : public EngineSystem {
public:
    void Render() override {
        if (gWindow) gWindow->Present();
    }
};

}  // namespace

std::unique_ptr<EngineSystem> CreateWindowSystem(const WindowOptions& options, std::string* error) {
    if (gWindow) {
        if (error) *error = "a window is already open";
        return nullptr;
    }
    auto window = std::make_unique<WindowSystem>();
    // On failure the unique_ptr destroys the partly opened window, and gWindow stays null so that
    // another attempt is possible.
    if (!window->Open(options, error)) return nullptr;
    gWindow = window.get();
    // A close request for an earlier window must not end the new one.
    gQuitRequested = false;
    return window;
}

std::unique_ptr<EngineSystem> CreatePresentSystem() {
    gPresentSystemMade = true;
    return std::make_unique<PresentSystem>();
}

bool WindowQuitRequested() { return gQuitRequested; }

LoopPlatform WindowLoopPlatform() {
    LoopPlatform p;
    p.state = [] {
        PacingState state;
        if (gWindow) {
            state.focused = gWindow->Focused();
            state.visible = gWindow->Visible();
        }
        return state;
    };
    p.displayHz = [] { return gWindow ? gWindow->DisplayHz() : 0.0; };
    p.vsync = [] { return gWindow && gWindow->Vsync(); };
    p.wait = [](double seconds, bool wakeOnInput) {
        // The events stay queued for the next frame to read.
        if (wakeOnInput && gWindow)
            SDL_WaitEventTimeout(nullptr, std::max(1, int(seconds * 1000)));
        else
            std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    };
    return p;
}

void ShowStartupError(const std::string& message) {
    if (isatty(STDERR_FILENO)) return;
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    if (!DisplayNamed() || (asked && IsInvisibleDriver(asked))) return;
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Skylift", message.c_str(), nullptr);
}

void SetFrameCapture(bool keep) { gCapture = keep; }

bool ReadFramePixels(std::vector<uint8_t>* rgba, int* width, int* height) {
    return gWindow && gWindow->ReadPixels(rgba, width, height);
}

bool SaveScreenshot(const std::string& path) {
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    // The message below depends on whether capture is on, since with it off a shown frame leaves
    // nothing to save.
    if (!ReadFramePixels(&rgba, &w, &h)) {
        LogError("screenshot " + path +
                 (gCapture ? ": no frame has been shown" : ": frames are not being kept"));
        return false;
    }
    // The frame may hold partly transparent pixels where the UI blended; a picture is opaque.
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    return WritePng(path, w, h, rgba);
}

Vec2 WindowSize() { return gWindow ? gWindow->Size() : Vec2(0); }
Vec2 FramePixelSize() { return gWindow ? gWindow->PixelSize() : Vec2(0); }
bool IsFullscreen() { return gWindow && gWindow->Fullscreen(); }
void SetFullscreen(bool fullscreen) {
    if (gWindow) gWindow->SetFullscreen(fullscreen);
}
bool WindowHasFocus() { return gWindow && gWindow->Focused(); }
int LastFrameDrawCalls() { return gWindow ? gWindow->DrawCalls() : 0; }
int LastFrameCulledObjects() { return gWindow ? gWindow->Culled() : 0; }
int LastFrameDrawnObjects() { return gWindow ? gWindow->Stats().objectsDrawn : 0; }
int64_t LastFrameVertices() { return gWindow ? gWindow->Stats().vertices : 0; }
int LastFrameShadowCasters() { return gWindow ? gWindow->ShadowCasters() : 0; }
RenderStats LastFrameStats() { return gWindow ? gWindow->Stats() : RenderStats{}; }
std::vector<const MeshRenderer*> LastFrameScreenObjects() {
    return gWindow ? gWindow->ScreenObjects() : std::vector<const MeshRenderer*>{};
}
void WaitForGpu() {
    if (gWindow) glFinish();
}
std::string GlVersion() { return gWindow ? gWindow->Version() : std::string(); }

int SubscribeWindowFocus(std::function<void(bool)> f) {
    Listeners().focus.emplace_back(Listeners().next, std::move(f));
    // Returns the number just stored and then advances it, so the first subscriber gets 1.
    return Listeners().next++;
}
void UnsubscribeWindowFocus(int token) {
    // An unknown or already removed token matches nothing and is harmless.
    std::erase_if(Listeners().focus, [&](const auto& l) { return l.first == token; });
}
int SubscribeWindowResize(std::function<void(Vec2)> f) {
    Listeners().resize.emplace_back(Listeners().next, std::move(f));
    return Listeners().next++;
}
void UnsubscribeWindowResize(int token) {
    std::erase_if(Listeners().resize, [&](const auto& l) { return l.first == token; });
}

}  // namespace sky
