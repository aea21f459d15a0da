// The headless campaign flown by the autopilot, as `skylift --headless --campaign` runs it:
// how much faster than real time it plays (game seconds per wall second), and the CPU
// instructions one simulated frame costs, counted in user space by the processor's counter.
// The per-level lines go to stderr. Where the processor's counter cannot be read (a virtual
// machine), callgrind counts the instructions: see the note in autopilot.cmake.
//
//   bench_autopilot [--benchmark_...]

#include <benchmark/benchmark.h>
#include <linux/perf_event.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>

#include "audio/AudioSystem.h"
#include "autopilot/AutopilotRun.h"
#include "core/Log.h"
#include "core/Random.h"
#include "loop/Engine.h"
#include "physics/PhysicsWorld.h"
#include "ui/UiSystem.h"

namespace {

// Instructions retired by this process in user space (-1 where the counter cannot be had).
class InstructionCounter {
public:
    InstructionCounter() {
        perf_event_attr attr{};
        attr.type = PERF_TYPE_HARDWARE;
        attr.size = sizeof attr;
        attr.config = PERF_COUNT_HW_INSTRUCTIONS;
        attr.disabled = 1;
        attr.exclude_kernel = 1;
        attr.exclude_hv = 1;
        fd_ = int(syscall(SYS_perf_event_open, &attr, 0, -1, -1, 0));
    }
    ~InstructionCounter() {
        if (fd_ >= 0) close(fd_);
    }
    void Start() {
        if (fd_ < 0) return;
        ioctl(fd_, PERF_EVENT_IOC_RESET, 0);
        ioctl(fd_, PERF_EVENT_IOC_ENABLE, 0);
    }
    int64_t Stop() {
        if (fd_ < 0) return -1;
        ioctl(fd_, PERF_EVENT_IOC_DISABLE, 0);
        int64_t count = 0;
        return read(fd_, &count, sizeof count) == sizeof count ? count : -1;
    }

private:
    int fd_ = -1;
};

void HeadlessCampaign(benchmark::State& state) {
    sky::SetLogToStderr(false);
    constexpr double kFrame = 1.0 / 60;
    for (auto _ : state) {
        sky::Random::Global().Seed(1);
        // Progress in memory only, from nothing, as an autopilot run keeps it.
        sky::Engine engine(sky::Engine::Config{SKY_ASSET_DIR, 0.02f, 1.0f / 3.0f});
        engine.SetSceneList({"MainMenu", "Game"});
        engine.SetDrawn(false);  // as a headless run
        sky::AddPhysics(engine);
        sky::AddUi(engine);
        sky::AddAudio(engine, true);
        engine.LoadSceneNow("Game");
        skylift::AutopilotRun* run = skylift::StartAutopilotRun(engine, true, false);
        run->out = stderr;

        InstructionCounter counter;
        const auto start = std::chrono::steady_clock::now();
        counter.Start();
        uint64_t frames = 0;
        while (!engine.QuitRequested() && frames < 60 * 60 * 60) {
            engine.RunFrame(kFrame);
            ++frames;
        }
        const int64_t instructions = counter.Stop();
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(wall);
        const double game = double(frames) * kFrame;
        state.counters["frames"] = double(frames);
        state.counters["game_seconds"] = game;
        state.counters["times_real_time"] = game / wall;
        if (instructions > 0)
            state.counters["instructions_per_frame"] = double(instructions) / double(frames);
        else
            state.SetLabel(
                "no instruction counter on this machine: count with callgrind (see bench/autopilot.cmake)");
        if (run->Conclude() != 0) state.SkipWithError("the campaign was not won with three stars throughout");
    }
}

BENCHMARK(HeadlessCampaign)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

// The game scene loaded again, as CONTINUE and RETRY do it, with its next frame (the first-
// frame calls, the physics world filled again): built afresh (in_place:0) or in place.
void GameSceneReload(benchmark::State& state) {
    sky::SetLogToStderr(false);
    constexpr double kFrame = 1.0 / 60;
    sky::Random::Global().Seed(1);
    sky::Engine engine(sky::Engine::Config{SKY_ASSET_DIR, 0.02f, 1.0f / 3.0f});
    engine.SetSceneList({"MainMenu", "Game"});
    engine.SetDrawn(false);
    engine.SetReloadInPlace(state.range(0) != 0);
    sky::AddPhysics(engine);
    sky::AddUi(engine);
    sky::AddAudio(engine, true);
    engine.LoadSceneNow("Game");
    engine.RunFrame(kFrame);
    for (auto _ : state) {
        engine.LoadSceneNow("Game");
        engine.RunFrame(kFrame);
    }
    state.counters["objects_kept"] = double(engine.LastLoad().keptObjects);
    state.counters["objects_built"] = double(engine.LastLoad().builtObjects);
}

BENCHMARK(GameSceneReload)->ArgName("in_place")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
