// The game as it is played, frame by frame: the game scene in free flight and levels 1, 12 and
// 21, each flown by the autopilot, through the real window (SDL's offscreen driver unless
// SDL_VIDEODRIVER says otherwise: `xvfb-run -a -s '-screen 0 1280x720x24'` with
// SDL_VIDEODRIVER=x11 is a real X11 window) at 1280x720, with the HUD, the minimap and the
// graphics quality of the options screen (Medium unless SKY_BENCH_QUALITY=Low|Medium|High).
// Frames run as the game's loop runs them (the next one made while the last is drawn, at most
// one queued), each advancing the game by 1/60 s so that every run flies the same way.
//
// Per case: fps over the measured frames, the median, 99th percentile and longest frame
// interval, and the CPU time of all threads per frame (the rasteriser's included).
// BM_Play/Briefing is level 1 held at its objective dialog, the world paused behind it.
// Run with --benchmark_repetitions=3 for the median of three and its min and max.
//
// SKY_BENCH_FRAMES=N measures N frames a case (default 600, 10 s of game time).
// SKY_BENCH_SHOTS=DIR writes each case's last frame as DIR/play_NAME.png.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "BenchWindow.h"
#include "autopilot/Autopilot.h"
#include "core/Log.h"
#include "core/Random.h"
#include "flow/LevelLaunch.h"
#include "loop/Engine.h"
#include "menu/OptionsScreen.h"
#include "physics/PhysicsWorld.h"
#include "render/Window.h"
#include "store/SettingsStore.h"
#include "ui/Navigation.h"
#include "ui/UiSystem.h"

using namespace sky;

namespace {

constexpr int kWidth = 1280, kHeight = 720;
constexpr double kFrame = 1.0 / 60;

struct Case {
    const char* name;
    int level;       ///< -1: the game scene in free flight
    bool autopilot;  ///< false: nobody answers the objective dialog
};

const Case kCases[] = {
    {"Game", -1, true},    {"Level1", 1, true},    {"Level12", 12, true},
    {"Level21", 21, true}, {"Briefing", 1, false},
};

int Quality() {
    const char* q = std::getenv("SKY_BENCH_QUALITY");
    const std::string name = q ? q : "Medium";
    return name == "Low" ? 0 : name == "High" ? 2 : 1;
}

std::unique_ptr<Engine>& EngineSlot() {
    static std::unique_ptr<Engine> engine;
    return engine;
}

Engine& TheEngine() {
    std::unique_ptr<Engine>& engine = EngineSlot();
    if (!engine)
        engine = [] {
            setenv("SDL_AUDIODRIVER", "dummy", 0);
            SetLogToStderr(false);
            char pattern[] = "/tmp/skylift_play_bench_XXXXXX";
            SettingsStore::Get().Open(mkdtemp(pattern));
            auto e = std::make_unique<Engine>(Engine::Config{SKY_ASSET_DIR, 0.02f, 1.0f / 3.0f});
            e->SetSceneList({"MainMenu", "Game"});
            bench::AddBenchWindow(*e, kWidth, kHeight);
            SetFrameCapture(false);
            AddPhysics(*e);
            UiSystem* ui = AddUi(*e);
            Vec2 size = WindowSize();
            ui->SetWindowSize(int(size.x), int(size.y));
            AddNavigation(*e);
            e->AddSystem(CreatePresentSystem());
            return e;
        }();
    return *engine;
}

double ProcessCpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           1e-6 * double(u.ru_utime.tv_usec + u.ru_stime.tv_usec);
}

void BM_Play(benchmark::State& state, const Case& c) {
    Engine& engine = TheEngine();
    Random::Global().Seed(1);
    // A fresh scene (and autopilot) for every case and repetition.
    for (const auto& kept : engine.KeptRoots())
        if (kept->Name() == "BenchPilot") engine.Destroy(kept.get());
    engine.RunFrame(kFrame);
    SetTimeScale(1);
    if (c.level < 0) {
        // A first run's free flight, whichever cases ran before.
        skylift::ResetLevelLaunch();
        SettingsStore::Get().SetInt("lastPlayedLevel", 0);
    }
    // The options screen's saved choice, applied by the scene at its first frame.
    SettingsStore::Get().SetInt(skylift::OptionsScreen::kGraphicsKey, Quality());
    engine.LoadSceneNow("Game");
    if (c.level >= 0) {
        std::string error;
        if (!skylift::PrepareLevelLaunch(engine, c.level, &error)) {
            state.SkipWithError(error.c_str());
            return;
        }
    }
    engine.RunFrame(kFrame);
    skylift::FinishLevelLaunch(engine);
    if (c.autopilot) {
        Object* pilot = engine.CreateObject("BenchPilot");
        engine.KeepAcrossLoads(pilot);
        auto* autopilot = pilot->AddComponent<skylift::Autopilot>();
        // In free flight it crosses the city towards level 5's marker.
        autopilot->goToLevel = c.level < 0 ? 5 : -1;
    }
    // Past the objective dialog and the fade that follows a level's start.
    for (int i = 0; i < 120; ++i) engine.RunFrame(kFrame);
    WaitForGpu();

    std::vector<double> intervals;
    intervals.reserve(size_t(state.max_iterations));
    const double cpuBefore = ProcessCpuSeconds();
    auto last = std::chrono::steady_clock::now();
    int layerDraws = 0;
    for (auto _ : state) {
        engine.RunFrame(kFrame);
        layerDraws += LastFrameStats().shadowLayerDraws;
        const auto now = std::chrono::steady_clock::now();
        intervals.push_back(std::chrono::duration<double, std::milli>(now - last).count());
        last = now;
    }
    WaitForGpu();
    const double cpuMs = 1000 * (ProcessCpuSeconds() - cpuBefore) / double(state.iterations());
    std::sort(intervals.begin(), intervals.end());
    auto at = [&](double q) {
        return intervals[std::min(intervals.size() - 1, size_t(q * double(intervals.size())))];
    };
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["p50_ms"] = at(0.5);
    state.counters["p99_ms"] = at(0.99);
    state.counters["max_ms"] = intervals.back();
    state.counters["all_threads_cpu_ms"] = cpuMs;
    state.counters["draw_calls"] = LastFrameDrawCalls();
    state.counters["drawn"] = LastFrameDrawnObjects();
    state.counters["held"] = LastFrameStats().heldView ? 1 : 0;
    // How often the still casters' shadow layer had to be drawn anew (1: every frame).
    state.counters["shadow_layer_draws"] = double(layerDraws) / double(state.iterations());
    if (const char* dir = std::getenv("SKY_BENCH_SHOTS")) {
        SetFrameCapture(true);
        engine.RunFrame(kFrame);
        std::filesystem::create_directories(dir);
        SaveScreenshot(std::string(dir) + "/play_" + c.name + ".png");
        SetFrameCapture(false);
    }
    const char* threads = std::getenv("LP_NUM_THREADS");
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    const char* qualities[] = {"Low", "Medium", "High"};
    state.SetLabel(std::string(qualities[Quality()]) + ", LP_NUM_THREADS=" + (threads ? threads : "unset") +
                   ", " + (driver ? driver : "offscreen"));
}

const bool kRegistered = [] {
    const char* frames = std::getenv("SKY_BENCH_FRAMES");
    const int n = frames && std::atoi(frames) > 0 ? std::atoi(frames) : 600;
    for (const Case& c : kCases) {
        auto* b = benchmark::RegisterBenchmark((std::string("BM_Play/") + c.name).c_str(),
                                               [&c](benchmark::State& s) { BM_Play(s, c); });
        b->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(n);
        b->ComputeStatistics(
            "min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });
        b->ComputeStatistics(
            "max", [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); });
    }
    return true;
}();

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The scene goes before the statics its components use at removal.
    EngineSlot().reset();
    return 0;
}
