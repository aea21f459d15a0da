// Frame time of the main menu while house ads download: the document and pictures come from
// a local server (one that answers at once, one that drips a byte a second), the slots are
// shown again every few frames so that loads keep starting. Decoding happens on the network
// thread, so a frame should stay far below 5 ms however the network behaves; "max_frame_ms"
// is the slowest frame seen.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "ads/CustomAds.h"
#include "core/Log.h"
#include "local_http_server.h"
#include "loop/Engine.h"
#include "store/SettingsStore.h"
#include "system/MainThread.h"
#include "ui/UiSystem.h"

namespace {

std::string ReadAsset(const std::string& name) {
    return adstest::ReadFile(std::string(SKY_ASSET_DIR) + "/ads/" + name);
}

void HouseAdsFrames(benchmark::State& state) {
    sky::SetLogToStderr(false);
    const bool drip = state.range(0) != 0;
    const std::string picture = ReadAsset("interstitial_fire_brigade.png");
    adstest::LocalHttpServer server([&](const std::string& path) {
        if (path == "/house.json") {
            std::string units;
            for (int i = 0; i < 3; ++i)
                units += std::string(i ? "," : "") + R"({"imgurl": "http://127.0.0.1:)" +
                         std::to_string(server.Port()) + "/p" + std::to_string(i) +
                         R"(.png", "adurl": "https://example.com/)" + std::to_string(i) + "\"}";
            return adstest::Reply::Text("{\"adsUnits\": [" + units + "]}");
        }
        adstest::Reply r = adstest::Reply::Text(picture, "image/png");
        if (drip) r.mode = adstest::Reply::Mode::Drip;
        return r;
    });
    setenv("SKYLIFT_HOUSE_ADS_URL", server.Url("/house.json").c_str(), 1);
    sky::Engine engine(sky::Engine::Config{SKY_TEST_SCENES "/ads_assets", 0.02f, 1.0f / 3.0f});
    engine.SetSceneList({"MainMenu", "Game"});
    sky::AddMainThreadQueue(engine);
    sky::AddUi(engine);
    engine.LoadSceneNow("MainMenu");
    skylift::CustomAds::instance->pictureRequest.timeoutMs = 2000;
    double slowest = 0;
    int frame = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        engine.RunFrame(1.0 / 60);
        slowest = std::max(
            slowest,
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        if (++frame % 30 == 0) {
            // Show the panel again: both slots make a new pick and start a new picture load.
            if (sky::Object* panel = engine.Find("HouseAds")) panel->SetActive(false);
            for (const auto& root : engine.ActiveScene().Roots())
                root->ForEachInTree([](sky::Object& o) {
                    if (o.Name() == "HouseAds") o.SetActive(true);
                });
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    state.counters["max_frame_ms"] = slowest;
    state.counters["requests_in_flight"] = double(sky::HttpRequestsInFlight());
    unsetenv("SKYLIFT_HOUSE_ADS_URL");
}

BENCHMARK(HouseAdsFrames)->Arg(0)->Arg(1)->Iterations(600)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
