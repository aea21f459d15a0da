#pragma once
// How often the app's loop runs a frame, kept in one place so that a platform whose own loop
// paces frames (a browser's animation frames) can take the loop over:
//  - runs with a fixed frame time (headless, --fixed-dt) go as fast as they can;
//  - otherwise at most the player's frame-rate limit: "display" (the default) is vsync where
//    the driver has it, else a cap at the display's refresh rate (60 when unknown); 30, 60 or
//    120 cap at that rate; unlimited turns vsync off and waits for nothing;
//  - while the window is unfocused or minimised, or the game is paused, a few frames a second,
//    and input that arrives meanwhile starts the next frame at once.

#include <functional>
#include <optional>

namespace sky {

/// Frame-rate limits: 0 follows the display, 30 / 60 / 120 cap at that rate, -1 is unlimited.
inline constexpr int kFrameRateDisplay = 0;
inline constexpr int kFrameRateUnlimited = -1;
/// The limit in force (kFrameRateDisplay until set). Other values read as kFrameRateDisplay.
void SetFrameRateLimit(int limit);
int FrameRateLimit();

struct PacingState {
    bool focused = true;  ///< the window has the keyboard focus
    bool visible = true;  ///< not minimised or hidden
    bool paused = false;  ///< the game is paused: nothing moves until the player acts
};

/// The rate used when the display's is unknown.
inline constexpr double kDefaultDisplayHz = 60;
/// Frames a second at most while paused, unfocused and minimised.
inline constexpr double kPausedHz = 10, kUnfocusedHz = 5, kHiddenHz = 2;

/// Seconds from the start of one frame to the start of the next that the loop keeps at least
/// (0: no wait). `displayHz` <= 0 when unknown; `vsync` when showing a frame waits for the
/// display (the wait then paces the loop, and this only catches a vsync that does not wait).
double FrameInterval(const PacingState& state, int limit, double displayHz, bool vsync);

/// What the loop asks of the platform.
struct LoopPlatform {
    std::function<PacingState()> state;
    std::function<double()> displayHz;  ///< <= 0 when unknown
    std::function<bool()> vsync;
    /// Waits up to `seconds`; returns early when input arrives if `wakeOnInput`.
    std::function<void(double seconds, bool wakeOnInput)> wait;
};

/// Runs frame(dt) until it returns false. With a fixed frame time every frame gets it and the
/// loop never waits; otherwise dt is the real time since the last frame's start and the loop
/// waits as FrameInterval says (a platform without a `wait` never waits).
void RunLoop(std::optional<double> fixedFrameTime, const LoopPlatform& platform,
             const std::function<bool(double dt)>& frame);

/// RunLoop, then `after`; returns what `after` returned. In a browser, where nothing may block,
/// the page's animation frames run the loop instead (one frame each, so the browser paces them
/// to the display; FrameInterval still thins them out while paused, unfocused, hidden or under
/// a lower limit): this then returns 0 before the first frame, `after` runs after the last, and
/// everything the two use must outlive the caller.
int RunLoopThen(std::optional<double> fixedFrameTime, LoopPlatform platform,
                std::function<bool(double dt)> frame, std::function<int()> after);
/// False in a browser: RunLoopThen returns before the first frame there, and what the frames
/// use is never torn down (the page ends without it).
bool LoopReturns();

}  // namespace sky
