#include <gtest/gtest.h>

#include "RenderFixture.h"
#include "render/Camera.h"
#include "render/Light.h"
#include "render/RenderSettings.h"
#include "render/Window.h"

namespace sky::test {
namespace {

Rgb ToRgb(Color c) { return {c.r, c.g, c.b}; }

class SceneRender : public RenderFixture {};

TEST_F(SceneRender, SkyWhereNothingStandsAndTheObjectWhereItStands) {
    Load("render_basic");
    Frame();
    Save("render_basic");
    Camera* camera = engine->FindComponent<Camera>();
    ASSERT_TRUE(camera);

    // Straight above the crate there is only sky: between the horizon and zenith colours.
    const SkyLook& sky = CurrentSky();
    Rgb top = Pixel(kWidth / 2, 2);
    Rgb zenith = ToRgb(sky.zenith), horizon = ToRgb(sky.horizon);
    EXPECT_GT(top.b, top.r);
    for (auto [value, lo, hi] : {std::tuple{top.r, zenith.r, horizon.r}, std::tuple{top.g, zenith.g, horizon.g},
                                 std::tuple{top.b, zenith.b, horizon.b}}) {
        EXPECT_GE(value, std::min(lo, hi) - 0.05f);
        EXPECT_LE(value, std::max(lo, hi) + 0.05f);
    }
    // The crate stands at +z in front of a camera with no rotation: red in the middle.
    Rgb crate = PixelAt(*camera, Vec3(-1, 2, 8));
    EXPECT_GT(crate.r, 0.3f);
    EXPECT_LT(crate.g, 0.2f);
    EXPECT_LT(crate.b, 0.2f);
    Rgb ball = PixelAt(*camera, Vec3(-7, 1.5f, 12.6f));
    EXPECT_GT(ball.b, ball.r + 0.15f) << "the blue ball on the left";
}

}  // namespace
}  // namespace sky::test
