#include "loop/FramePacing.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace sky {

namespace {

std::atomic<int> gLimit{kFrameRateDisplay};

// With vsync the swap paces the loop; the cap behind it sits a little above the display's rate
// so that it never makes a frame miss its vertical blank, and only holds a vsync that does not wait.
constexpr double kVsyncSlack = 0.95;

}  // namespace

void SetFrameRateLimit(int limit) {
    const bool known = limit == kFrameRateDisplay || limit == kFrameRateUnlimited || limit == 30 ||
                       limit == 60 || limit == 120;
    gLimit = known ? limit : kFrameRateDisplay;
}

int FrameRateLimit() { return gLimit; }

double FrameInterval(const PacingState& state, int limit, double displayHz, bool vsync) {
    const double display = displayHz > 0 ? displayHz : kDefaultDisplayHz;
    double interval = 0;
    if (limit == kFrameRateDisplay) {
        interval = 1 / display;
    } else if (limit > 0) {
        // A cap above the display's rate is the display's rate while vsync holds it.
        interval = 1 / (vsync ? std::min(double(limit), display) : double(limit));
    }
    if (vsync && limit != kFrameRateUnlimited) interval *= kVsyncSlack;
    const double idleHz = !state.visible   ? kHiddenHz
                          : !state.focused ? kUnfocusedHz
                          : state.paused   ? kPausedHz
                                           : 0;
    if (idleHz > 0) interval = std::max(interval, 1 / idleHz);
    return interval;
}

void RunLoop(std::optional<double> fixedFrameTime, const LoopPlatform& platform,
             const std::function<bool(double)>& frame) {
    using Clock = std::chrono::steady_clock;
    if (fixedFrameTime) {
        while (frame(*fixedFrameTime)) {
        }
        return;
    }
    Clock::time_point last = Clock::now();
    for (;;) {
        const Clock::time_point start = Clock::now();
        const double dt = std::chrono::duration<double>(start - last).count();
        last = start;
        if (!frame(dt)) return;
        if (!platform.wait) continue;
        const PacingState state = platform.state ? platform.state() : PacingState{};
        const double interval =
            FrameInterval(state, FrameRateLimit(), platform.displayHz ? platform.displayHz() : 0,
                          platform.vsync && platform.vsync());
        const double left = interval - std::chrono::duration<double>(Clock::now() - start).count();
        const bool idle = !state.visible || !state.focused || state.paused;
        if (left > 0) platform.wait(left, idle);
    }
}

#ifdef __EMSCRIPTEN__
namespace {

struct BrowserLoop {
    std::optional<double> fixedFrameTime;
    LoopPlatform platform;
    std::function<bool(double)> frame;
    std::function<int()> after;
    std::chrono::steady_clock::time_point last;
};

EM_JS(void, sky_page_frame_ran, (), {
    if (Module.skyliftFrame) Module.skyliftFrame();
});
EM_JS(void, sky_page_run_ended, (int code), {
    if (Module.skyliftEnded) Module.skyliftEnded(code);
});

// One animation frame. The browser calls it at the display's rate (rarely, or not at all, in a
// hidden tab); a frame due later under FrameInterval waits for a later animation frame.
void RunBrowserFrame(void* arg) {
    auto* loop = static_cast<BrowserLoop*>(arg);
    const auto now = std::chrono::steady_clock::now();
    double dt = loop->fixedFrameTime.value_or(std::chrono::duration<double>(now - loop->last).count());
    if (!loop->fixedFrameTime) {
        const LoopPlatform& p = loop->platform;
        const PacingState state = p.state ? p.state() : PacingState{};
        const double interval = FrameInterval(state, FrameRateLimit(), p.displayHz ? p.displayHz() : 0, true);
        // Half an animation frame early counts as on time: the browser's frames are not exact.
        if (dt < interval - 0.5 / kDefaultDisplayHz) return;
        loop->last = now;
    }
    if (loop->frame(dt)) {
        sky_page_frame_ran();
        return;
    }
    emscripten_cancel_main_loop();
    const int code = loop->after();
    delete loop;
    sky_page_run_ended(code);
}

}  // namespace

int RunLoopThen(std::optional<double> fixedFrameTime, LoopPlatform platform,
                std::function<bool(double)> frame, std::function<int()> after) {
    auto* loop = new BrowserLoop{fixedFrameTime, std::move(platform), std::move(frame), std::move(after),
                                 std::chrono::steady_clock::now()};
    // 0 frames a second: one frame per animation frame. This returns at once; unwinding the
    // stack to the browser instead would run the destructors of what the frames use.
    emscripten_set_main_loop_arg(&RunBrowserFrame, loop, 0, 0);
    return 0;
}

bool LoopReturns() { return false; }
#else
int RunLoopThen(std::optional<double> fixedFrameTime, LoopPlatform platform,
                std::function<bool(double)> frame, std::function<int()> after) {
    RunLoop(fixedFrameTime, platform, frame);
    return after();
}

bool LoopReturns() { return true; }
#endif

}  // namespace sky
