#include "loop/FramePacing.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

namespace sky {

namespace {

std::atomic<int> gLimit{kFrameRateDisplay};

// With vsync the swap paces the loop; the cap behind it sits a little above the display's rate
// so that it never makes a frame miss its vertical blank, and only holds a vsync that does not wait.
constexpr double kVsyncSlack = 0.95;

}  // namespace

void SetFrameRateLimit(int limit) {
    const bool known = limit == kFrameRateDisplay || limit == kFrameRateUnlimited || limit == 30 || limit == 60 ||
                       limit == 120;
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
    const double idleHz = !state.visible ? kHiddenHz : !state.focused ? kUnfocusedHz : state.paused ? kPausedHz : 0;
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
        const double interval = FrameInterval(state, FrameRateLimit(), platform.displayHz ? platform.displayHz() : 0,
                                              platform.vsync && platform.vsync());
        const double left = interval - std::chrono::duration<double>(Clock::now() - start).count();
        const bool idle = !state.visible || !state.focused || state.paused;
        if (left > 0) platform.wait(left, idle);
    }
}

}  // namespace sky
