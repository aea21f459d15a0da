#include "ScreenshotKey.h"

#ifdef SKYLIFT_HAS_WINDOW

#include <chrono>
#include <ctime>
#include <filesystem>
#include <future>
#include <string>
#include <vector>

#include "ScreenNotice.h"
#include "core/Log.h"
#include "render/Screenshot.h"
#include "render/Window.h"
#include "system/PicturesFolder.h"

namespace skylift {

namespace {

constexpr double kNoticeSeconds = 3;

class ScreenshotKey : public sky::EngineSystem {
public:
    ~ScreenshotKey() override {
        // A picture still being written at the end of the run is finished first.
        if (saving_.valid() && saving_.get()) sky::LogInfo("screenshot saved to " + savingPath_);
    }

    void AfterInput() override {
        if (sky::Engine::Get().GetInput().KeyPressed(sky::Key::F12)) requested_ = true;
    }

    void Render() override {
        if (requested_) {
            requested_ = false;
            Take();
        }
        if (saving_.valid() && saving_.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
            const bool ok = saving_.get();
            Notice(ok ? "Screenshot saved: " + sky::ShortenHome(savingPath_)
                      : "The screenshot could not be saved");
            if (ok) sky::LogInfo("screenshot saved to " + savingPath_);
        }
    }

private:
    // The frame is read now, before the notice is drawn over it; the PNG is written elsewhere.
    void Take() {
        if (saving_.valid()) return;  // one at a time: the key is ignored while one is written
        const std::string folder = sky::PicturesFolder();
        if (folder.empty()) return Fail("no pictures folder (HOME is not set)");
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        if (!std::filesystem::is_directory(folder, ec))
            return Fail("the folder " + folder + " cannot be made");
        std::vector<uint8_t> rgba;
        int w = 0, h = 0;
        if (!sky::ReadFramePixels(&rgba, &w, &h)) return Fail("no frame has been drawn yet");
        // The frame may hold partly transparent pixels where the UI blended; a picture is opaque.
        for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
        savingPath_ = sky::ScreenshotPath(folder, std::time(nullptr));
        saving_ = std::async(std::launch::async, [path = savingPath_, w, h, pixels = std::move(rgba)] {
            return sky::WritePng(path, w, h, pixels);
        });
    }

    void Fail(const std::string& why) {
        sky::LogWarning("screenshot: " + why);
        Notice("The screenshot could not be saved: " + why);
    }

    void Notice(std::string text) { ShowNotice(std::move(text), kNoticeSeconds); }

    bool requested_ = false;
    std::future<bool> saving_;
    std::string savingPath_;
};

}  // namespace

std::unique_ptr<sky::EngineSystem> CreateScreenshotKey() { return std::make_unique<ScreenshotKey>(); }

}  // namespace skylift

#endif
