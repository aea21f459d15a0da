// Cost of the frame loop per behaviour callback: many behaviours whose every-frame and
// every-physics-step callbacks do nothing, so what is measured is the loop itself.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "core/Log.h"
#include "loop/Engine.h"

namespace {

class EmptyBehaviour : public sky::Component {
public:
    void OnFrame() override {}
    void OnPhysicsStep() override {}
};

void FrameLoopCallbacks(benchmark::State& state) {
    sky::SetLogToStderr(false);
    const auto count = int(state.range(0));
    sky::Engine engine(sky::Engine::Config{"", 0.02f, 1.0f / 3.0f});
    for (int i = 0; i < count; ++i) engine.CreateObject(std::to_string(i))->AddComponent<EmptyBehaviour>();
    // A frame time of exactly one step: every frame runs one physics step and one frame pass.
    const double frameTime = engine.FixedStep();
    engine.RunFrame(frameTime);  // first-frame calls out of the way
    for (auto _ : state) engine.RunFrame(frameTime);
    const double callbacksPerFrame = 2.0 * count;
    state.counters["callbacks_per_frame"] = callbacksPerFrame;
    // The rate of callbacks, inverted: time per callback (printed as e.g. "3.5ns").
    state.counters["per_callback"] = benchmark::Counter(
        callbacksPerFrame, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

BENCHMARK(FrameLoopCallbacks)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
