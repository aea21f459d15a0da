// The scene and template loader, fed anything. An input is a scene file, a template file, or a
// bundle {"scene": <scene>, "templates": {"Name": <template>, ...}} whose templates are written
// where the loader looks for them (so one input can hold templates that instance each other).
// Broken content must end in a DataError; a crash, a sanitizer report, any other exception or
// a hang is a fault. Everything is built detached and dropped: no component callbacks run.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "Scratch.h"
#include "core/Log.h"
#include "data/SceneFile.h"
#include "loop/Engine.h"

namespace fs = std::filesystem;

namespace {

// Far below the game's cap, so that an input that multiplies templates stops in milliseconds.
constexpr int kObjectCap = 20000;
constexpr int kMaxBundleTemplates = 64;

fs::path gShipped;  // a copy of the shipped templates and levels
fs::path gBundle;   // the templates of the bundle being run

void Write(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

void TryBuild(const std::function<void()>& build) {
    try {
        build();
    } catch (const sky::DataError&) {
        // Broken content, reported as it should be.
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    sky::SetLogToStderr(false);
    fs::path root = fuzz::MakeScratchDir("scene");
    gShipped = root / "shipped";
    gBundle = root / "bundle";
    for (const char* folder : {"templates", "levels"}) {
        fs::create_directories(gShipped / folder);
        fs::create_directories(gBundle / folder);
        fs::path from = fs::path(SKY_ASSET_DIR) / folder;
        if (fs::is_directory(from)) fs::copy(from, gShipped / folder, fs::copy_options::recursive);
    }
    fs::create_directories(gShipped / "scenes");
    fs::create_directories(gBundle / "scenes");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const fs::path input = gShipped / "scenes" / "Input.json";
    Write(input, text);

    // As a scene file and as a template file, against the shipped templates.
    {
        sky::Engine engine(sky::Engine::Config{gShipped.string(), 0.02f, 1.0f / 3.0f, 0, kObjectCap});
        TryBuild([&] { sky::ReadSceneFile(input.string(), engine); });
        TryBuild([&] { sky::ReadTemplateFile(input.string(), "Input", engine)->Build(engine); });
    }

    // As a bundle: its templates replace the last bundle's.
    nlohmann::json doc = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (!doc.is_object() || !doc.contains("scene") || !doc.contains("templates") ||
        !doc["templates"].is_object())
        return 0;
    for (const auto& entry : fs::directory_iterator(gBundle / "templates")) fs::remove(entry.path());
    int written = 0;
    for (const auto& [name, body] : doc["templates"].items()) {
        if (!sky::IsContentName(name) || name.find('/') != std::string::npos) continue;
        if (++written > kMaxBundleTemplates) break;
        Write(gBundle / "templates" / (name + ".json"), body.dump());
    }
    const fs::path scene = gBundle / "scenes" / "Bundle.json";
    Write(scene, doc["scene"].dump());
    sky::Engine engine(sky::Engine::Config{gBundle.string(), 0.02f, 1.0f / 3.0f, 0, kObjectCap});
    TryBuild([&] { sky::ReadSceneFile(scene.string(), engine); });
    return 0;
}
