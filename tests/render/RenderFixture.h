#pragma once
// A real window (SDL's offscreen driver unless SDL_VIDEODRIVER says otherwise), an engine with
// the window, an optional UI drawing step and the present system, and pixel read-back.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/Math.h"
#include "loop/Engine.h"
#include "ui/UiPainter.h"

namespace sky {
class Camera;
}

namespace sky::test {

struct Rgb {
    float r, g, b;
    float Brightness() const { return (r + g + b) / 3; }
};

class RenderFixture : public ::testing::Test {
protected:
    static constexpr int kWidth = 320;
    static constexpr int kHeight = 200;

    void SetUp() override;
    /// Opens the window (SetUp does, with OpenGL ES); a test may reopen it with other options.
    void Open(bool desktopGl);
    void TearDown() override;

    /// Loads tests/scenes/scenes/NAME.json as the active scene.
    void Load(const std::string& scene);
    /// Runs one frame and reads the frame back.
    void Frame();
    Rgb Pixel(int x, int y) const;
    /// Where a world point lands on the screen camera's picture, in pixels from the top-left.
    Vec2 Project(const Camera& camera, Vec3 world) const;
    Rgb PixelAt(const Camera& camera, Vec3 world) const;
    /// Writes the frame under the build's render_out folder (for a human to look at).
    void Save(const std::string& name) const;

    std::unique_ptr<Engine> engine;
    /// Drawing done in the UI step of every frame (between the 3D view and the present).
    std::function<void(UiPainter&)> drawUi;

private:
    std::vector<uint8_t> pixels_;
    int width_ = 0, height_ = 0;
};

::testing::AssertionResult Near(Rgb actual, Rgb expected, float tolerance);

}  // namespace sky::test
