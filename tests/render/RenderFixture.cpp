/*
 * Runs an engine with a window and reads its frames back into memory, so tests can check colours.
 * SetUp calls Open, which adds the window, the UI step and the present step in that order. Frame
 * then runs one step and refills pixels_, which Pixel, PixelAt and Save read, so a Frame must have
 * succeeded before them.
 */
#include "RenderFixture.h"

#include <cstdlib>
#include <filesystem>

#include "core/Log.h"
#include "render/Camera.h"
#include "render/RenderSettings.h"
#include "render/Screenshot.h"
#include "render/Window.h"

namespace sky::test {
namespace {

// Keeps a pointer to the caller's function, not a copy, so a draw function set after Open is
// picked up by the next frame.
class UiStep : public EngineSystem {
public:
    explicit UiStep(std::function<void(UiPainter&)>* draw) : draw_(draw) {}
    void Render() override {
        UiPainter* p = CurrentUiPainter();
        if (!p || !*draw_) return;
        p->Begin(WindowSize());
        (*draw_)(*p);
        p->End();
    }

private:
    std::function<void(UiPainter&)>* draw_;
};

}  // namespace

void RenderFixture::SetUp() {
    // The final 0 keeps a driver already set in the environment.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    SetLogToStderr(false);
    ResetSky();
    Open(false);
}

void RenderFixture::Open(bool desktopGl) {
    // Assignment alone would build the new engine while the old one still lived.
    engine.reset();
    engine = std::make_unique<Engine>(Engine::Config{SKY_TEST_SCENES, 0.02f, 1.0f / 3.0f});
    WindowOptions options;
    options.preferDesktopGl = desktopGl;
    options.width = kWidth;
    options.height = kHeight;
    options.vsync = false;
    options.fontFile = std::string(SKY_ASSET_DIR) + "/" + kUiFontFile;
    std::string error;
    auto window = CreateWindowSystem(options, &error);
    ASSERT_TRUE(window) << error;
    engine->AddSystem(std::move(window));
    SetFrameCapture(true);  // the frames are read back
    engine->AddSystem(std::make_unique<UiStep>(&drawUi));
    engine->AddSystem(CreatePresentSystem());
}

void RenderFixture::TearDown() {
    engine.reset();
    ResetSky();
}

void RenderFixture::Load(const std::string& scene) { engine->LoadSceneNow(scene); }

void RenderFixture::Frame() {
    engine->RunFrame(1.0 / 60);
    ASSERT_TRUE(ReadFramePixels(&pixels_, &width_, &height_));
    ASSERT_EQ(width_, kWidth);
    ASSERT_EQ(height_, kHeight);
}

Rgb RenderFixture::Pixel(int x, int y) const {
    x = std::clamp(x, 0, width_ - 1);
    y = std::clamp(y, 0, height_ - 1);
    // Four bytes per pixel, row by row: with width_ 100, pixel (3, 2) starts at byte 812.
    const uint8_t* p = &pixels_[(size_t(y) * size_t(width_) + size_t(x)) * 4];
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f};
}

Vec2 RenderFixture::Project(const Camera& camera, Vec3 world) const {
    Vec4 clip = camera.ProjectionMatrix(float(kWidth) / kHeight) * camera.ViewMatrix() * Vec4(world, 1);
    Vec2 ndc = Vec2(clip) / clip.w;
    // NDC y points up but rows count down, hence the flip: ndc (0, 1) gives (kWidth / 2, 0).
    return {(ndc.x * 0.5f + 0.5f) * kWidth, (0.5f - ndc.y * 0.5f) * kHeight};
}

Rgb RenderFixture::PixelAt(const Camera& camera, Vec3 world) const {
    Vec2 p = Project(camera, world);
    return Pixel(int(p.x), int(p.y));
}

void RenderFixture::Save(const std::string& name) const {
    std::filesystem::create_directories(SKY_RENDER_OUT);
    std::vector<uint8_t> opaque = pixels_;
    // Alpha is overwritten in the copy, so pixels_ stays as read.
    for (size_t i = 3; i < opaque.size(); i += 4) opaque[i] = 255;
    WritePng(std::string(SKY_RENDER_OUT) + "/" + name + ".png", width_, height_, opaque);
}

::testing::AssertionResult Near(Rgb a, Rgb e, float tol) {
    // The tolerance is inclusive and applies per channel; a NaN fails.
    if (std::abs(a.r - e.r) <= tol && std::abs(a.g - e.g) <= tol && std::abs(a.b - e.b) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "colour (" << a.r << ", " << a.g << ", " << a.b << ") is not within " << tol << " of (" << e.r
           << ", " << e.g << ", " << e.b << ")";
}

}  // namespace sky::test
