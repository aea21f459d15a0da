#pragma once
// The benchmarks' window: 1280x720 unless asked otherwise, no vsync, through SDL's offscreen
// driver unless SDL_VIDEODRIVER says otherwise; a benchmark without one cannot run.

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "loop/Engine.h"
#include "render/Window.h"

namespace sky::bench {

inline void AddBenchWindow(Engine& engine, int width, int height) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    WindowOptions options;
    options.width = width;
    options.height = height;
    options.vsync = false;
    options.fontFile = std::string(SKY_ASSET_DIR) + "/" + kUiFontFile;
    std::string error;
    auto window = CreateWindowSystem(options, &error);
    if (!window) {
        std::fprintf(stderr, "no window: %s\n", error.c_str());
        std::exit(1);
    }
    engine.AddSystem(std::move(window));
}

}  // namespace sky::bench
