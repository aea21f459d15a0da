// The whole game scene as a player sees it: loaded through the real window (SDL's offscreen
// driver unless SDL_VIDEODRIVER says otherwise) at 1280x720 with Medium graphics (the sun's
// soft shadows), with the HUD and the minimap, rendered from fixed viewpoints over the city,
// the harbour, the forest, the mountains and from the helicopter's start on the airfield.
// Also times loading the scene. Run it with LP_NUM_THREADS=2 and with it unset. Besides the
// wall-clock time per frame it reports the CPU time of all threads per frame, which a busy
// machine disturbs less. BM_World finishes each frame before the next; BM_WorldPipelined runs
// them as the game's loop does, one frame queued while the last is drawn.
//
// SKY_BENCH_SHOTS=DIR writes each viewpoint's first frame as DIR/world_NAME.png.
// SKY_BENCH_WITHOUT=hud,minimap,shadows leaves those parts out, to see what each costs.
// SKY_BENCH_ITERATIONS=N runs exactly N frames per viewpoint: under callgrind (which counts the
// rasteriser's instructions too, whatever else the machine is doing) two runs of different
// length give the instructions per frame; bench/world_cost.sh does that.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "BenchWindow.h"
#include "core/Log.h"
#include "loop/Engine.h"
#include "physics/PhysicsWorld.h"
#include "render/Camera.h"
#include "render/Light.h"
#include "render/Window.h"
#include "store/SettingsStore.h"
#include "ui/UiSystem.h"

using namespace sky;

namespace {

constexpr int kWidth = 1280, kHeight = 720;

struct Viewpoint {
    const char* name;
    Vec3 position;
    Vec3 euler;  ///< pitch, yaw, roll
};

// A camera over each part of the world, looking the way a player flying there would.
const Viewpoint kViewpoints[] = {
    {"Start", Vec3(0), Vec3(0)},  // the game's own camera behind the helicopter on its helipad
    {"City", {260, 55, 240}, {14, 45, 0}},
    {"Harbour", {900, 45, -420}, {16, 110, 0}},
    {"Forest", {-700, 50, 640}, {14, 350, 0}},
    {"Mountains", {-1100, 60, -300}, {8, 0, 0}},
};

struct Game {
    std::unique_ptr<Engine> engine;
    std::string dataDir;
    double loadSeconds = 0;
    Object* camera = nullptr;
};

Game& TheGame() {
    static Game game = [] {
        Game g;
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        SetLogToStderr(false);
        char pattern[] = "/tmp/skylift_bench_XXXXXX";
        g.dataDir = mkdtemp(pattern);
        SettingsStore::Get().Open(g.dataDir);
        g.engine = std::make_unique<Engine>(Engine::Config{SKY_ASSET_DIR, 0.02f, 1.0f / 3.0f});
        g.engine->SetSceneList({"MainMenu", "Game"});
        bench::AddBenchWindow(*g.engine, kWidth, kHeight);
        SetFrameCapture(false);
        AddPhysics(*g.engine);
        UiSystem* ui = AddUi(*g.engine);
        Vec2 size = WindowSize();
        ui->SetWindowSize(int(size.x), int(size.y));
        g.engine->AddSystem(CreatePresentSystem());

        auto start = std::chrono::steady_clock::now();
        g.engine->LoadSceneNow("Game");
        g.engine->RunFrame(1.0 / 60);
        WaitForGpu();
        g.loadSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // Medium graphics: the sun's soft shadows.
        const std::string without = std::getenv("SKY_BENCH_WITHOUT") ? std::getenv("SKY_BENCH_WITHOUT") : "";
        if (Light* sun = Light::Sun())
            sun->shadows = without.find("shadows") != std::string::npos ? ShadowMode::None : ShadowMode::Soft;
        if (without.find("hud") != std::string::npos)
            if (Object* hud = g.engine->Find("HUD")) hud->SetActive(false);
        if (without.find("minimap") != std::string::npos)
            if (Object* map = g.engine->Find("MiniMapCamera")) map->SetActive(false);
        g.camera = g.engine->CreateObject("BenchCamera");
        auto* cam = g.camera->AddComponent<Camera>();
        cam->fieldOfView = 60;
        cam->farClip = 2600;
        cam->priority = 50;
        return g;
    }();
    return game;
}

// `pipelined`: frames as the game's own loop runs them, the next frame's simulation and drawing
// commands made while the rasteriser still draws the last (the window lets one frame queue);
// otherwise every frame is finished before the next starts, as where the swap waits for it.
void BM_WorldView(benchmark::State& state, const Viewpoint& view, bool pipelined) {
    Game& game = TheGame();
    const bool own = view.name != std::string("Start");
    game.camera->SetActive(own);
    if (own) {
        game.camera->GetTransform().SetPosition(view.position);
        game.camera->GetTransform().SetEulerAngles(view.euler);
    }
    // Past the frames after which unmoved objects count as still (their shadows then kept).
    for (int i = 0; i < 30; ++i) game.engine->RunFrame(1.0 / 60);
    const char* dir = std::getenv("SKY_BENCH_SHOTS");
    if (dir && !pipelined) {
        SetFrameCapture(true);
        game.engine->RunFrame(1.0 / 60);
        std::filesystem::create_directories(dir);
        SaveScreenshot(std::string(dir) + "/world_" + view.name + ".png");
        SetFrameCapture(false);
    }
    // CPU time of every thread (the main thread and the rasteriser's): on a busy machine it
    // says more than the wall clock.
    auto processCpu = [] {
        rusage u{};
        getrusage(RUSAGE_SELF, &u);
        return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
               1e-6 * double(u.ru_utime.tv_usec + u.ru_stime.tv_usec);
    };
    const double cpuBefore = processCpu();
    int layerDraws = 0;
    for (auto _ : state) {
        game.engine->RunFrame(1.0 / 60);
        if (!pipelined) WaitForGpu();
        layerDraws += LastFrameStats().shadowLayerDraws;
    }
    // How often the still casters' shadow layer had to be drawn anew (1: every frame).
    state.counters["shadow_layer_draws"] = double(layerDraws) / double(state.iterations());
    WaitForGpu();
    state.counters["all_threads_cpu_ms"] = 1000 * (processCpu() - cpuBefore) / double(state.iterations());
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["draw_calls"] = LastFrameDrawCalls();
    state.counters["culled"] = LastFrameCulledObjects();
    state.counters["drawn"] = LastFrameDrawnObjects();
    state.counters["vertices"] = double(LastFrameVertices());
    state.counters["shadow_casters"] = LastFrameShadowCasters();
    state.counters["load_s"] = game.loadSeconds;
    const char* threads = std::getenv("LP_NUM_THREADS");
    state.SetLabel(std::string("LP_NUM_THREADS=") + (threads ? threads : "unset"));
}

const bool kRegistered = [] {
    const char* iterations = std::getenv("SKY_BENCH_ITERATIONS");
    for (bool pipelined : {false, true})
        for (const Viewpoint& v : kViewpoints) {
            const std::string name = std::string(pipelined ? "BM_WorldPipelined/" : "BM_World/") + v.name;
            auto* b = benchmark::RegisterBenchmark(
                name.c_str(), [&v, pipelined](benchmark::State& s) { BM_WorldView(s, v, pipelined); });
            b->Unit(benchmark::kMillisecond)->UseRealTime();
            if (iterations && std::atoi(iterations) > 0)
                b->Iterations(std::atoi(iterations));
            else
                b->MinTime(2.0);
        }
    return true;
}();

}  // namespace

BENCHMARK_MAIN();
