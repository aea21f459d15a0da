// What the renderer saves per frame, checked in the picture: the render scale of Low, the last
// picture kept under a screen that covers a still world, render textures at the size shown,
// the still casters' kept shadow layer, fog only where it reaches, the sky below the horizon.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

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

// The spread of brightness over a square of pixels around a point of the picture: a pattern
// drawn over a face shows as a spread, a plain face as none.
struct Spread {
    float lo = 1, hi = 0;
    float Range() const { return hi - lo; }
};

class SurfaceRender : public FrameRender {
protected:
    Spread Around(Vec2 centre, int half) {
        Spread s;
        for (int y = -half; y <= half; y += 2)
            for (int x = -half; x <= half; x += 2) {
                const float b = Pixel(int(centre.x) + x, int(centre.y) + y).Brightness();
                s.lo = std::min(s.lo, b);
                s.hi = std::max(s.hi, b);
            }
        return s;
    }
};

// Each surface draws its pattern at Medium over the face the camera sees, and a plain face at
// Low; a surface that does not fit its shape (walls on a plane) is drawn plain.
TEST_F(SurfaceRender, SurfacesDrawTheirPatternAtMediumAndArePlainAtLow) {
    struct Case {
        const char* name;
        const char* object;  // seen from the camera at the origin looking along +z
        Vec3 look;           // a point on the face
        float medium;        // the least spread at Medium
    };
    const Case cases[] = {
        {"office walls",
         R"({"name": "S", "position": [0, 0, 30], "components": [{"type": "MeshRenderer",
           "size": [30, 24, 2], "color": "#c0c4c8", "surface": "Office"}]})",
         {0, 0, 29},
         0.15f},
        {"brick walls",
         R"({"name": "S", "position": [0, 0, 30], "components": [{"type": "MeshRenderer",
           "size": [30, 24, 2], "color": "#a4583f", "surface": "Brick"}]})",
         {0, 0, 29},
         0.1f},
        {"glass walls",
         R"({"name": "S", "position": [0, 0, 30], "components": [{"type": "MeshRenderer",
           "size": [30, 24, 2], "color": "#6f93b5", "surface": "Glass"}]})",
         {0, 0, 29},
         0.08f},
        {"grass",
         R"({"name": "S", "position": [0, -12, 60], "components": [{"type": "MeshRenderer",
           "mesh": "Plane", "size": [300, 1, 300], "color": "#6f9a4a", "surface": "Grass"}]})",
         {0, -12, 60},
         0.04f},
        {"water",
         R"({"name": "S", "position": [0, -12, 60], "components": [{"type": "MeshRenderer",
           "size": [300, 0.02, 300], "color": "#2f6fa8", "surface": "Water"}]})",
         {0, -12, 60},
         0.04f},
        {"walls on a plane",
         R"({"name": "S", "position": [0, -12, 60], "components": [{"type": "MeshRenderer",
           "mesh": "Plane", "size": [300, 1, 300], "color": "#c0c4c8", "surface": "Office"}]})",
         {0, -12, 60},
         -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (GraphicsQuality quality : {GraphicsQuality::Medium, GraphicsQuality::Low}) {
            SetGraphicsQuality(quality);
            engine->ResetScene("fixture");
            Build((std::string(R"({"objects": [
                {"name": "Sun", "rotation": [50, 10, 0], "components": [{"type": "Light", "shadows": "None"}]},
                {"name": "Camera", "components": [{"type": "Camera", "fieldOfView": 50}]}, )") +
                   c.object + "]}")
                      .c_str());
            Frame();
            Frame();
            Camera* camera = engine->FindComponent<Camera>();
            const Spread s = Around(Project(*camera, c.look), 20);
            if (quality == GraphicsQuality::Medium && c.medium > 0)
                EXPECT_GT(s.Range(), c.medium) << "a pattern at Medium";
            else
                EXPECT_LT(s.Range(), 0.03f) << (quality == GraphicsQuality::Low ? "plain at Low" : "plain");
        }
    }
}

// Windows stand out from the wall, darker glass in rows, and the wall between them is the
// building's own colour.
TEST_F(SurfaceRender, AFacadeHasWindowsDarkerThanItsWall) {
    Build(R"({"objects": [
        {"name": "Sun", "rotation": [50, 10, 0], "components": [{"type": "Light", "shadows": "None"}]},
        {"name": "Camera", "components": [{"type": "Camera", "fieldOfView": 50}]},
        {"name": "Plain", "position": [-16, 0, 30], "components": [{"type": "MeshRenderer",
          "size": [14, 24, 2], "color": "#c0c4c8"}]},
        {"name": "Office", "position": [16, 0, 30], "components": [{"type": "MeshRenderer",
          "size": [14, 24, 2], "color": "#c0c4c8", "surface": "Office"}]}]})");
    Frame();
    Frame();
    Save("render_facade");
    Camera* camera = engine->FindComponent<Camera>();
    const float wall = PixelAt(*camera, Vec3(-16, 0, 29)).Brightness();
    const Spread office = Around(Project(*camera, Vec3(16, 0, 29)), 24);
    EXPECT_LT(office.lo, wall - 0.15f) << "darker glass";
    EXPECT_NEAR(office.hi, wall, 0.12f) << "the wall between";
}

// Water moves with game time (and only with it: a paused game shows the same water).
TEST_F(SurfaceRender, WaterMovesAsGameTimePasses) {
    Build(R"({"objects": [
        {"name": "Sun", "rotation": [40, 180, 0], "components": [{"type": "Light", "shadows": "None"}]},
        {"name": "Camera", "rotation": [25, 0, 0], "components": [{"type": "Camera", "fieldOfView": 50}]},
        {"name": "Sea", "position": [0, -10, 40], "components": [{"type": "MeshRenderer",
          "size": [200, 0.02, 200], "color": "#2f6fa8", "surface": "Water"}]}]})");
    auto picture = [&] {
        std::vector<float> out;
        for (int y = kHeight / 2; y < kHeight; y += 6)
            for (int x = 0; x < kWidth; x += 6) out.push_back(Pixel(x, y).Brightness());
        return out;
    };
    auto difference = [](const std::vector<float>& a, const std::vector<float>& b) {
        float sum = 0;
        for (size_t i = 0; i < a.size(); ++i) sum += std::abs(a[i] - b[i]);
        return sum / float(a.size());
    };
    Frame();
    Frame();
    const auto before = picture();
    engine->SetTimeScale(0);
    for (int i = 0; i < 4; ++i) engine->RunFrame(1.0 / 3);
    Frame();
    EXPECT_LT(difference(picture(), before), 0.002f) << "paused: the same water";
    engine->SetTimeScale(1);
    for (int i = 0; i < 9; ++i) engine->RunFrame(1.0 / 3);
    Frame();
    Save("render_water_later");
    EXPECT_GT(difference(picture(), before), 0.01f) << "three seconds later the waves have moved";
}

// At Medium the sky has clouds (its brightness varies along a row of sky); at Low it is the
// plain gradient, the same all along a row.
TEST_F(SurfaceRender, TheSkyHasCloudsAtMediumAndIsAGradientAtLow) {
    for (GraphicsQuality quality : {GraphicsQuality::Medium, GraphicsQuality::Low}) {
        SetGraphicsQuality(quality);
        engine->ResetScene("fixture");
        Build(R"({"objects": [
            {"name": "Sun", "rotation": [50, 200, 0], "components": [{"type": "Light"}]},
            {"name": "Camera", "rotation": [-20, 0, 0], "components": [{"type": "Camera", "fieldOfView": 60}]}]})");
        Frame();
        Frame();
        Spread row;
        for (int x = 0; x < kWidth; x += 2) {
            const float b = Pixel(x, kHeight / 3).Brightness();
            row.lo = std::min(row.lo, b);
            row.hi = std::max(row.hi, b);
        }
        if (quality == GraphicsQuality::Medium) {
            Save("render_clouds");
            EXPECT_GT(row.Range(), 0.1f) << "clouds";
        } else {
            EXPECT_LT(row.Range(), 0.05f) << "a gradient (and the sun's glow)";
        }
    }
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
