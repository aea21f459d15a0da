// What the renderer saves per frame, checked in the picture: the render scale of Low, the last
// picture kept under a screen that covers a still world, render textures at the size shown,
// the still casters' kept shadow layer, fog only where it reaches, the sky below the horizon.

#include <gtest/gtest.h>

#include "RenderFixture.h"
#include "data/SceneFile.h"
#include "render/Camera.h"
#include "render/GraphicsQuality.h"
#include "render/Light.h"
#include "render/MeshRenderer.h"
#include "render/RenderSettings.h"
#include "render/RenderTextures.h"
#include "render/Window.h"
#include "scene/Object.h"
#include "ui/Image.h"

namespace sky::test {
namespace {

class FrameRender : public RenderFixture {
protected:
    void Build(const char* json) {
        for (auto& r : BuildScene(nlohmann::json::parse(json), "fixture", *engine))
            engine->Attach(std::move(r));
    }
    bool Red(const Rgb& c) const { return c.r > c.g + 0.25f && c.r > c.b + 0.25f; }
};

TEST_F(FrameRender, LowDrawsTheViewSmallerAndScalesItUpUnderASharpUi) {
    Load("render_basic");
    Camera* camera = engine->FindComponent<Camera>();
    // A one-pixel line of UI: drawn at the window's resolution whatever the 3D view's.
    drawUi = [](UiPainter& p) {
        UiImageStyle white;
        white.color = Color{1, 1, 1, 1};
        p.DrawImage({{100, 120}, {101, 190}}, white);
    };
    struct Case {
        GraphicsQuality quality;
        int width, height;
    };
    for (Case c : {Case{GraphicsQuality::Medium, kWidth, kHeight},
                   Case{GraphicsQuality::Low, 224, 140},  // 0.7 of 320 x 200
                   Case{GraphicsQuality::High, kWidth, kHeight}}) {
        SCOPED_TRACE(int(c.quality));
        SetGraphicsQuality(c.quality);
        Frame();
        Save(std::string("render_quality_") + std::to_string(int(c.quality)));
        EXPECT_EQ(LastFrameStats().viewWidth, c.width);
        EXPECT_EQ(LastFrameStats().viewHeight, c.height);
        EXPECT_TRUE(Red(PixelAt(*camera, Vec3(-1, 2, 8)))) << "the crate where it stands";
        EXPECT_GT(Pixel(kWidth / 2, 2).b, Pixel(kWidth / 2, 2).r) << "the sky above";
        EXPECT_GT(Pixel(100, 150).Brightness(), 0.97f) << "the line";
        EXPECT_LT(Pixel(98, 150).Brightness(), 0.9f) << "sharp: nothing of it a pixel beside";
        EXPECT_LT(Pixel(102, 150).Brightness(), 0.9f);
    }
}

TEST_F(FrameRender, AStillWorldUnderACoveringScreenKeepsItsLastPicture) {
    Load("render_basic");
    Build(R"({"objects": [{"name": "Ui", "components": [{"type": "Canvas"}], "children": [
        {"name": "Backdrop", "active": false, "components": [
           {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
           {"type": "Image", "color": "#050a10b0"}]}]}]})");
    Object* backdrop = &engine->Find("Ui")->GetTransform().Find("Backdrop")->GetObject();
    Object* crate = engine->Find("Crate");
    Camera* camera = engine->FindComponent<Camera>();
    const Vec3 crateFace(-1, 2, 8), beside(6, 2, 8);

    // Paused without a cover, or covered while the world runs: drawn every frame.
    engine->SetTimeScale(0);
    Frame();
    Frame();
    EXPECT_FALSE(LastFrameStats().heldView) << "paused, nothing covers it";
    engine->SetTimeScale(1);
    backdrop->SetActive(true);
    Frame();
    Frame();
    EXPECT_FALSE(LastFrameStats().heldView) << "covered, the world runs";

    engine->SetTimeScale(0);
    Frame();
    EXPECT_FALSE(LastFrameStats().heldView) << "the first covered frame of a still world is drawn and kept";
    const Rgb face = PixelAt(*camera, crateFace);
    Frame();
    EXPECT_TRUE(LastFrameStats().heldView);
    EXPECT_EQ(LastFrameDrawnObjects(), 0) << "nothing drawn";
    EXPECT_TRUE(Near(PixelAt(*camera, crateFace), face, 0.005f)) << "the same picture";
    // A mover that puts its object on the same place again changes nothing that is seen.
    crate->GetTransform().SetPosition(crate->GetTransform().Position());
    Frame();
    EXPECT_TRUE(LastFrameStats().heldView);

    // Anything that changes what is seen is drawn: a moved object, a recoloured one, the camera.
    crate->GetTransform().SetPosition(Vec3(6, 2, 10));
    Frame();
    Save("render_held_moved");
    EXPECT_FALSE(LastFrameStats().heldView) << "the crate moved";
    EXPECT_FALSE(Red(PixelAt(*camera, crateFace))) << "it left its place";
    EXPECT_GT(PixelAt(*camera, beside).r, PixelAt(*camera, beside).b) << "and shows in its new one";
    Frame();
    EXPECT_TRUE(LastFrameStats().heldView);
    crate->GetComponent<MeshRenderer>()->color = Color{0, 0, 1, 1};
    Frame();
    EXPECT_FALSE(LastFrameStats().heldView) << "the crate turned blue";
    EXPECT_GT(PixelAt(*camera, beside).b, PixelAt(*camera, beside).r);
    Frame();
    camera->GetTransform().SetPosition(camera->GetTransform().Position() + Vec3(0, 0.5f, 0));
    Frame();
    EXPECT_FALSE(LastFrameStats().heldView) << "the camera moved";
    SetGraphicsQuality(GraphicsQuality::Low);
    Frame();
    EXPECT_FALSE(LastFrameStats().heldView) << "another quality";
    EXPECT_EQ(LastFrameStats().viewWidth, 224);

    // Uncovered, the world is drawn again even while it stands still.
    backdrop->SetActive(false);
    Frame();
    EXPECT_FALSE(LastFrameStats().heldView);
    EXPECT_GT(LastFrameDrawnObjects(), 0);
}

TEST_F(FrameRender, ARenderTextureIsDrawnAtTheSizeItIsShown) {
    Load("render_minimap");  // a 128 x 128 texture
    UiRect map{{180, 40}, {300, 160}};
    drawUi = [&](UiPainter& p) { p.DrawTexture(map, RenderTextureId("Minimap"), Color{1, 1, 1, 1}); };
    Frame();
    EXPECT_EQ(LastFrameStats().texturePixels, 128 * 128) << "before it was ever shown: its own size";
    Frame();
    EXPECT_EQ(LastFrameStats().texturePixels, 120 * 120) << "shown 120 pixels wide";
    Save("render_minimap_shown");
    auto at = [&](float x, float z) {
        Vec2 f((x + 20) / 40, (20 - z) / 40);
        return Pixel(int(map.min.x + f.x * map.Size().x), int(map.min.y + f.y * map.Size().y));
    };
    EXPECT_TRUE(Red(at(12, 0))) << "the red box to the east, where it was";
    // Shown larger than it is: never drawn above its own size.
    map = {{20, 20}, {300, 180}};
    Frame();
    Frame();
    EXPECT_EQ(LastFrameStats().texturePixels, 128 * 128);
}

TEST_F(FrameRender, StillCastersShadowsAreKeptAndFollowACasterThatMoves) {
    Load("render_shadow");  // the sun straight down on a table over the ground
    Camera* camera = engine->FindComponent<Camera>();
    Object* table = engine->Find("Table");
    const Vec3 under(0, 0, 0), aside(5, 0, 0), farAway(30, 0, 40);
    auto shaded = [&](Vec3 p) {
        return PixelAt(*camera, p).Brightness() < PixelAt(*camera, Vec3(-5, 0, 0)).Brightness() * 0.75f;
    };
    int draws = 0;
    for (int i = 0; i < 30; ++i) {
        Frame();
        draws += LastFrameStats().shadowLayerDraws;
    }
    EXPECT_LE(draws, 2) << "the still table's shadow is drawn once and kept";
    Frame();
    EXPECT_EQ(LastFrameStats().shadowLayerDraws, 0);
    Save("render_shadow_kept");
    EXPECT_TRUE(shaded(under));
    EXPECT_FALSE(shaded(aside));
    EXPECT_NEAR(PixelAt(*camera, farAway).Brightness(), PixelAt(*camera, aside).Brightness(), 0.04f)
        << "ground far outside the map is lit";

    table->GetTransform().SetPosition(Vec3(5, 3, 0));
    Frame();
    Save("render_shadow_moved");
    EXPECT_TRUE(shaded(aside)) << "the shadow went with the table";
    EXPECT_FALSE(shaded(under)) << "and left its old place";
    for (int i = 0; i < 30; ++i) Frame();
    EXPECT_TRUE(shaded(aside)) << "settled again";
    EXPECT_FALSE(shaded(under));
}

TEST_F(FrameRender, FogFadesTheFarAndLeavesTheNear) {
    Build(R"({"objects": [
        {"name": "Camera", "components": [{"type": "Camera", "fieldOfView": 30, "farClip": 2000}]},
        {"name": "Near", "position": [-3, 0, 30], "components": [{"type": "MeshRenderer", "size": [4, 4, 4],
          "color": "#000000", "emissive": "#ff0000"}]},
        {"name": "Far", "position": [60, 0, 1300], "components": [{"type": "MeshRenderer", "size": [200, 200, 200],
          "color": "#000000", "emissive": "#ff0000"}]}]})");
    Frame();
    Save("render_fog");
    Camera* camera = engine->FindComponent<Camera>();
    const SkyLook& sky = CurrentSky();
    EXPECT_TRUE(Near(PixelAt(*camera, Vec3(-3, 0, 28)), {1, 0, 0}, 0.03f)) << "no fog short of its start";
    const Rgb far = PixelAt(*camera, Vec3(60, 0, 1200));
    const Rgb fog{sky.fog.r, sky.fog.g, sky.fog.b};
    EXPECT_LT(std::abs(far.b - fog.b), 0.2f) << "almost the fog's colour near its end";
    EXPECT_GT(far.r, fog.r) << "with a little red left";
}

// The weather as the renderer draws it: a storm darkens the sky and what the sun lit, a flash
// lights both above the fair day's.
TEST_F(FrameRender, StormDarkensAndLightningLightsSkyAndWorld) {
    Build(R"({"objects": [
        {"name": "Sun", "rotation": [50, 30, 0], "components": [{"type": "Light"}]},
        {"name": "Camera", "rotation": [-8, 0, 0], "components": [{"type": "Camera", "fieldOfView": 40}]},
        {"name": "Box", "position": [0, -2, 20], "components": [{"type": "MeshRenderer", "size": [6, 3, 2],
          "color": "#b0b0b0"}]}]})");
    Camera* camera = engine->FindComponent<Camera>();
    auto look = [&] {
        Frame();
        Frame();
        return std::pair{PixelAt(*camera, Vec3(0, -2, 19)).Brightness(), Pixel(kWidth / 2, 4).Brightness()};
    };
    const auto [fairBox, fairSky] = look();
    SetStorminess(1);
    const auto [stormBox, stormSky] = look();
    Save("render_storm");
    SetFlash(1);
    const auto [flashBox, flashSky] = look();
    Save("render_flash");
    EXPECT_LT(stormBox, fairBox - 0.1f);
    EXPECT_LT(stormSky, fairSky - 0.1f);
    EXPECT_GT(flashBox, fairBox);
    EXPECT_GT(flashSky, fairSky);
}

TEST_F(FrameRender, BelowTheHorizonWhereNothingStandsTheViewHasTheHorizonsColour) {
    Build(R"({"objects": [{"name": "Camera", "rotation": [10, 0, 0], "components": [{"type": "Camera"}]}]})");
    Frame();
    const SkyLook& sky = CurrentSky();
    EXPECT_TRUE(Near(Pixel(kWidth / 2, kHeight - 2), {sky.horizon.r, sky.horizon.g, sky.horizon.b}, 0.02f));
    EXPECT_GT(Pixel(kWidth / 2, 2).b - Pixel(kWidth / 2, 2).r, sky.horizon.b - sky.horizon.r)
        << "the sky above deepens towards the zenith";
}

}  // namespace
}  // namespace sky::test
