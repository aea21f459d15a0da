// The memory floor of a window: the same window, OpenGL ES context and renderer as the game
// (SDL's offscreen driver unless SDL_VIDEODRIVER says otherwise), drawing an empty scene for
// a number of frames. Its peak resident size, next to the game's (bench/frame_cost.sh), tells
// what the driver takes (Mesa's llvmpipe with LLVM, its threads' tiles) from what is ours.
//
//   render_window_baseline [FRAMES] [WIDTHxHEIGHT]     (default 400 frames, 1280x720)

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>

#include "BenchWindow.h"
#include "core/Log.h"
#include "loop/Engine.h"
#include "render/Camera.h"
#include "render/Window.h"

using namespace sky;

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 400;
    int width = 1280, height = 720;
    if (argc > 2 && std::sscanf(argv[2], "%dx%d", &width, &height) != 2) {
        std::fprintf(stderr, "size as WIDTHxHEIGHT\n");
        return 2;
    }
    SetLogToStderr(false);
    Engine engine(Engine::Config{"", 0.02f, 1.0f / 3.0f});
    bench::AddBenchWindow(engine, width, height);
    engine.AddSystem(CreatePresentSystem());
    SetFrameCapture(false);
    engine.CreateObject("Camera")->AddComponent<Camera>();
    for (int i = 0; i < frames; ++i) engine.RunFrame(1.0 / 60);
    WaitForGpu();
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    std::printf("empty window %dx%d, %d frames: %ld MB resident at most\n", width, height, frames,
                u.ru_maxrss / 1024);
    return 0;
}
