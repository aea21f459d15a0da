#include "system/FrameLoop.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <utility>

namespace sky {

#ifdef __EMSCRIPTEN__
namespace {

struct BrowserLoop {
    std::function<bool()> frame;
    std::function<int()> finish;
};

void RunBrowserFrame(void* arg) {
    auto* loop = static_cast<BrowserLoop*>(arg);
    if (loop->frame()) {
        // The page counts frames (its checks time the first one and measure the rate).
        EM_ASM({
            if (Module.skyliftFrame) Module.skyliftFrame();
        });
        return;
    }
    emscripten_cancel_main_loop();
    const int code = loop->finish();
    delete loop;
    EM_ASM(
        {
            if (Module.skyliftEnded) Module.skyliftEnded($0);
        },
        code);
}

}  // namespace

int RunFrameLoop(std::function<bool()> frame, std::function<int()> finish) {
    auto* loop = new BrowserLoop{std::move(frame), std::move(finish)};
    // 0 frames per second: one frame per animation frame. This returns at once (unwinding
    // the stack to the browser instead would run the destructors of what the frames use).
    emscripten_set_main_loop_arg(&RunBrowserFrame, loop, 0, 0);
    return 0;
}

bool FrameLoopReturns() { return false; }
#else
int RunFrameLoop(std::function<bool()> frame, std::function<int()> finish) {
    while (frame()) {
    }
    return finish();
}

bool FrameLoopReturns() { return true; }
#endif

}  // namespace sky
