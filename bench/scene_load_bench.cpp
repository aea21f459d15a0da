// Loading a large scene file: 5,000 objects with transforms, components with fields, children
// and references between objects. The file is generated into a temporary folder.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/Log.h"
#include "loop/Engine.h"
#include "reflect/Reflect.h"

namespace {

// Times how long the engine takes to read a generated scene and build its objects, with the check
// and the teardown kept off the clock. The two components give the loader fields of several kinds
// to fill, from plain numbers to references. MakeScene writes JSON whose types and keys repeat the
// names registered here, so a rename on one side needs the same on the other. TempAssets puts that
// JSON on disk before the engine is created on its folder, and each iteration then loads it by
// name.
class BenchMover : public sky::Component {
public:
    float speed = 1;
    sky::Vec3 axis{0, 1, 0};
    std::string label;
    bool looping = false;
    sky::Handle<sky::Object> target;
};

class BenchTagger : public sky::Component {
public:
    int32_t score = 0;
    std::vector<float> weights;
    sky::Color tint;
    sky::TransformRef anchor;
};

SKY_REGISTER(BenchMover) {
    r.Field("speed", &BenchMover::speed);
    r.Field("axis", &BenchMover::axis);
    r.Field("label", &BenchMover::label);
    r.Field("looping", &BenchMover::looping);
    r.Field("target", &BenchMover::target);
}

SKY_REGISTER(BenchTagger) {
    r.Field("score", &BenchTagger::score);
    r.Field("weights", &BenchTagger::weights);
    r.Field("tint", &BenchTagger::tint);
    r.Field("anchor", &BenchTagger::anchor);
}

constexpr int kRoots = 1000;
constexpr int kChildrenPerRoot = 4;  // 1,000 roots + 4,000 children = 5,000 objects

// Derives everything from the index, so each run loads the same data: i = 10 gives position (5, 3,
// -2.5) and a y rotation of 130.
nlohmann::json Transform(int i) {
    return {{"position", {i * 0.5, (i % 7) * 1.0, -i * 0.25}},
            {"rotation", {0, (i * 13) % 360, 0}},
            {"scale", {1, 1, 1}}};
}

nlohmann::json MakeScene() {
    nlohmann::json objects = nlohmann::json::array();
    for (int i = 0; i < kRoots; ++i) {
        nlohmann::json root = Transform(i);
        root["name"] = "Root" + std::to_string(i);
        root["id"] = "r" + std::to_string(i);
        root["tag"] = i % 3 ? "Untagged" : "Prop";
        // Each root targets the next one, which comes later in the file; the modulo makes root 999
        // point back to r0.
        nlohmann::json mover = {{"type", "BenchMover"},  {"speed", 1.5 + i},
                                {"axis", {0, 1, 0}},     {"label", "mover " + std::to_string(i)},
                                {"looping", i % 2 == 0}, {"target", "#r" + std::to_string((i + 1) % kRoots)}};
        nlohmann::json tagger = {
            {"type", "BenchTagger"}, {"score", i}, {"weights", {0.1, 0.2, 0.3}}, {"tint", "#80c0ffff"}};
        // Child2 exists only while kChildrenPerRoot is at least 3.
        if (i % 10 == 0) tagger["anchor"] = "#r" + std::to_string(i) + "/Child2";
        root["components"] = {mover, tagger};
        nlohmann::json children = nlohmann::json::array();
        for (int c = 0; c < kChildrenPerRoot; ++c) {
            nlohmann::json child = Transform(c);
            child["name"] = "Child" + std::to_string(c);
            if (c % 2 == 0)
                child["components"] = {{{"type", "BenchTagger"}, {"score", c}, {"tint", {1, 0.5, 0.25}}}};
            children.push_back(child);
        }
        root["children"] = children;
        objects.push_back(root);
    }
    return {{"objects", objects}};
}

// A temporary content folder with scenes/Bench5000.json; removed at the end.
struct TempAssets {
    std::string dir;
    TempAssets() {
        std::string pattern = (std::filesystem::temp_directory_path() / "skylift_bench_XXXXXX").string();
        // mkdtemp replaces the X's in place, so pattern holds the real folder name afterwards.
        if (!mkdtemp(pattern.data())) std::abort();
        dir = pattern;
        std::filesystem::create_directories(dir + "/scenes");
        // The unnamed stream closes at the end of the statement, so the file is complete before it
        // is loaded.
        std::ofstream(dir + "/scenes/Bench5000.json") << MakeScene().dump();
    }
    ~TempAssets() { std::filesystem::remove_all(dir); }
};

void LoadLargeScene(benchmark::State& state) {
    sky::SetLogToStderr(false);
    // Declared before the engine, so it is destroyed after it and the folder outlives its user.
    TempAssets assets;
    sky::Engine engine(sky::Engine::Config{assets.dir, 0.02f, 1.0f / 3.0f});
    for (auto _ : state) {
        engine.LoadSceneNow("Bench5000");
        state.PauseTiming();
        // The last child of the last root; this path must follow kRoots and kChildrenPerRoot.
        if (engine.Find("Root999/Child3") == nullptr) state.SkipWithError("the scene did not load");
        engine.ResetScene("Empty");  // tearing down is not part of loading
        state.ResumeTiming();
    }
    state.counters["objects"] = kRoots * (1 + kChildrenPerRoot);
    state.counters["file_bytes"] = double(std::filesystem::file_size(assets.dir + "/scenes/Bench5000.json"));
}

BENCHMARK(LoadLargeScene)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
