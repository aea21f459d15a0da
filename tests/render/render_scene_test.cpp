/*
 * Draws small scenes in a real window and checks the picture together with the renderer's counters
 * for the frame. A test loads a scene file or builds one from inline JSON and attaches its roots
 * to the engine, may set drawUi or change objects, then calls Frame(), which draws and reads the
 * picture back. Pixel, PixelAt and the local lambdas look at that read-back, so a change to the
 * world shows in them after the next Frame(), and a value to be compared across frames has to be
 * copied out first. Many colour checks compare two places or two frames with a margin instead of
 * asking for an exact colour.
 */
#include <gtest/gtest.h>

#include "RenderFixture.h"
#include "core/Log.h"
#include "data/SceneFile.h"
#include "render/Camera.h"
#include "render/Light.h"
#include "render/MeshRenderer.h"
#include "render/RenderSettings.h"
#include "render/RenderTextures.h"
#include "render/Screenshot.h"
#include "render/Window.h"
#include "render/WorldText.h"
#include "scene/Object.h"

namespace sky::test {
namespace {

// Drops the alpha, so that sky colours can be compared channel by channel with pixels read back.
Rgb ToRgb(Color c) { return {c.r, c.g, c.b}; }

// Adds nothing to the fixture; it gives these tests a suite name of their own.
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
    // Either sky colour may be the larger one in a channel, so the bounds are sorted for each
    // channel before the pixel is held between them, with 0.05 to spare at both ends.
    for (auto [value, lo, hi] :
         {std::tuple{top.r, zenith.r, horizon.r}, std::tuple{top.g, zenith.g, horizon.g},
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
    EXPECT_GT(ball.b, ball.r + 0.15f) << "the blue ball stands on the left";
}

// Takes the OpenGL ES picture at a few points as reference, reopens the window with desktop GL and
// compares the same points. The colours are copied into gles because the second Frame() replaces
// the read-back they came from.
TEST_F(SceneRender, DesktopGlDrawsTheSamePictureAsGles) {
    Load("render_basic");
    Frame();
    // The reference has to come from OpenGL ES; otherwise the test could compare desktop GL with
    // itself and pass without proving anything.
    ASSERT_NE(GlVersion().find("OpenGL ES"), std::string::npos) << GlVersion();
    std::vector<Rgb> gles;
    const Vec2 probes[] = {{160, 2}, {160, 110}, {100, 120}, {230, 115}, {160, 190}};
    for (Vec2 p : probes) gles.push_back(Pixel(int(p.x), int(p.y)));

    Open(true);
    // Asking for desktop GL may still end in an ES context. Comparing ES with ES would say
    // nothing, so the test is skipped, not passed.
    if (GlVersion().find("OpenGL ES") != std::string::npos) GTEST_SKIP() << "no desktop GL context here";
    RecordProperty("desktop_gl", GlVersion());
    // The scene is loaded again after the reopening, so both contexts draw the same content.
    Load("render_basic");
    Frame();
    for (size_t i = 0; i < gles.size(); ++i)
        EXPECT_TRUE(Near(Pixel(int(probes[i].x), int(probes[i].y)), gles[i], 0.03f));
}

TEST_F(SceneRender, StormSkyIsDarkerThanDay) {
    Load("render_basic");
    Frame();
    float day = Pixel(kWidth / 2, 2).Brightness();
    // Stops here if the sky is not accepted, since the comparison below would then not be about
    // the storm.
    ASSERT_TRUE(SetSky("Storm"));
    Frame();
    Save("render_storm");
    EXPECT_LT(Pixel(kWidth / 2, 2).Brightness(), day - 0.2f);
}

TEST_F(SceneRender, ShadowUnderTheBoxOnlyWhileShadowsAreOn) {
    Load("render_shadow");
    Camera* camera = engine->FindComponent<Camera>();
    Light* sun = engine->FindComponent<Light>();
    ASSERT_TRUE(camera && sun);
    const Vec3 under(0, 0, 0), beside(5, 0, 0);
    struct Case {
        const char* mode;
        bool darker;
    };
    // Switched at run time on the same scene, as the graphics settings do.
    for (Case c : {Case{"Soft", true}, Case{"None", false}, Case{"Hard", true}}) {
        SCOPED_TRACE(c.mode);
        sun->SetShadowMode(c.mode);
        Frame();
        Save(std::string("render_shadow_") + c.mode);
        float shaded = PixelAt(*camera, under).Brightness(), lit = PixelAt(*camera, beside).Brightness();
        if (c.darker) {
            // The bound is relative to the lit ground of the same frame: with lit ground at 0.6,
            // the shaded point has to be below 0.45.
            EXPECT_LT(shaded, lit * 0.75f);
        } else {
            EXPECT_NEAR(shaded, lit, 0.04f);
        }
    }
}

TEST_F(SceneRender, OrthographicCameraIntoATextureShowsTheSceneFromAbove) {
    Load("render_minimap");
    const UiRect map{{180, 40}, {300, 160}};  // 120 x 120 pixels on the right of the screen
    // The lambda holds map by reference and runs during Frame(), so map has to outlive the frames
    // drawn with it.
    drawUi = [&](UiPainter& p) { p.DrawTexture(map, RenderTextureId("Minimap"), Color{1, 1, 1, 1}); };
    Camera* mapCamera = engine->Find("MapCamera")->GetComponent<Camera>();
    // The camera and the UI have to mean the same texture: the UI looks it up by name, the camera
    // carries the id.
    EXPECT_EQ(mapCamera->TextureId(), RenderTextureId("Minimap"));
    Frame();  // the first frame draws the texture; the UI shows it in the same frame
    Save("render_minimap");

    // The map spans 40 x 40 world units around the origin: x to the right, z upwards.
    auto at = [&](float x, float z) {
        // Turns world x and z into a fraction of the map, then into a pixel. World (12, 0) gives
        // (0.8, 0.5), which is pixel (276, 100). World (0, 12) gives (0.5, 0.2), which is pixel
        // (240, 64): z is subtracted because pixel rows count downwards while north is at the top.
        Vec2 f((x + 20) / 40, (20 - z) / 40);
        return Pixel(int(map.min.x + f.x * 120), int(map.min.y + f.y * 120));
    };
    Rgb east = at(12, 0), west = at(-12, 0), north = at(0, 12), middle = at(0, 0);
    EXPECT_GT(east.r, east.b + 0.3f) << "red box to the east, on the right";
    EXPECT_GT(west.b, west.r + 0.3f) << "blue box to the west, on the left";
    EXPECT_GT(north.g, north.r + 0.3f) << "green box to the north, at the top";
    EXPECT_NEAR(middle.r, middle.g, 0.08f) << "grey ground in the middle";
    // Outside the image the main camera's view (looking up into the sky) is untouched.
    Rgb outside = Pixel(60, 100);
    EXPECT_GT(outside.b, outside.r);
}

TEST_F(SceneRender, HigherPriorityCameraTakesOverTheScreen) {
    Load("render_basic");
    Frame();
    Rgb before = Pixel(kWidth / 2, kHeight / 2);
    // A cut-scene camera looking straight up sees only sky.
    Object* cut = engine->CreateObject("CutScene");
    cut->GetTransform().SetEulerAngles(Vec3(-90, 0, 0));
    Camera* c = cut->AddComponent<Camera>();
    // Has to be higher than the priority of the loaded scene's camera, or the screen would not
    // change hands.
    c->priority = 5;
    Frame();
    Rgb during = Pixel(kWidth / 2, kHeight / 2);
    EXPECT_GT(during.b, during.r + 0.2f);
    // Disabling the camera is enough to hand the screen back; the object itself stays in the
    // scene.
    c->SetEnabled(false);
    Frame();
    EXPECT_TRUE(Near(Pixel(kWidth / 2, kHeight / 2), before, 0.02f));
}

TEST_F(SceneRender, InstancesShareDrawCallsAndHiddenObjectsAreCulled) {
    Load("render_shadow");
    Light* sun = engine->FindComponent<Light>();
    // With shadows off, drawing into the shadow map cannot blur the comparison of draw calls
    // before and after the boxes are added.
    sun->shadows = ShadowMode::None;
    Frame();
    int base = LastFrameDrawCalls();
    // 400 more boxes in view and 400 behind the camera.
    for (int i = 0; i < 800; ++i) {
        Object* o = engine->CreateObject("Box");
        // The integer division i / 20 makes rows of 20 boxes. The first 400 stand at z = 10 to 29;
        // the others start at i / 20 = 20 and so stand at z = -60 to -79, behind the camera. In
        // both groups x runs from -10 to 9.
        float z = i < 400 ? 10.0f + float(i / 20) : -40.0f - float(i / 20);
        o->GetTransform().SetPosition(Vec3(float(i % 20) - 10, 0.5f, z));
        o->AddComponent<MeshRenderer>()->color = Color{0.9f, 0.5f, 0.1f, 1};
    }
    Frame();
    Save("render_many");
    // 800 more objects may cost one more draw call at most, so boxes sharing a mesh have to be
    // drawn together whatever their colour.
    EXPECT_LE(LastFrameDrawCalls(), base + 1) << "the boxes join the table's instanced draw";
    // The two bounds belong together: at least the 400 boxes behind are culled, and fewer than 500
    // in total, which leaves room for the scene's own culled objects but not for losing the 400 in
    // front.
    EXPECT_GE(LastFrameCulledObjects(), 400) << "the boxes behind the camera are not drawn";
    EXPECT_LT(LastFrameCulledObjects(), 500) << "the boxes in front are drawn";
}

TEST_F(SceneRender, MovingAParentOrResizingMovesWhatIsDrawn) {
    Load("render_shadow");
    Camera* camera = engine->FindComponent<Camera>();
    Object* parent = engine->CreateObject("Carrier");
    Object* child = engine->CreateObject("Crate");
    child->GetTransform().SetParent(&parent->GetTransform(), false);
    // The probes below aim at the crate's face: its centre is at z = 2 and half its depth of 1
    // brings the face to z = 1.5.
    child->GetTransform().SetLocalPosition(Vec3(-3, 1, 2));
    auto* r = child->AddComponent<MeshRenderer>();
    r->color = Color{1, 0, 0, 1};
    auto red = [&](Vec3 at) {
        Rgb c = PixelAt(*camera, at);
        return c.r > c.g + 0.3f && c.r > c.b + 0.3f;
    };
    Frame();
    EXPECT_TRUE(red(Vec3(-3, 1, 1.5f)));
    EXPECT_FALSE(red(Vec3(3, 1, 1.5f)));
    // Only the parent moves: the child's own transform is unchanged, its picture must follow.
    parent->GetTransform().SetPosition(Vec3(6, 0, 0));
    Frame();
    Save("render_moved_parent");
    EXPECT_FALSE(red(Vec3(-3, 1, 1.5f))) << "the crate left its old place";
    EXPECT_TRUE(red(Vec3(3, 1, 1.5f))) << "and is drawn where its parent took it";
    // A new size shows at once too.
    r->size = Vec3(1, 1, 4);
    Frame();
    EXPECT_TRUE(red(Vec3(3, 1, 0))) << "the longer crate reaches back";
}

// Adds two boxes outside the view, one whose shadow falls into it and one whose shadow does not,
// and tells them apart by the counters. The counts of the first frame serve as base, so the
// scene's own objects do not matter.
TEST_F(SceneRender, CasterOutOfViewShadesWhatIsSeenAndFarCastersAreLeftOut) {
    Load("render_shadow");  // the sun shines straight down
    Camera* camera = engine->FindComponent<Camera>();
    Frame();
    int casters = LastFrameShadowCasters(), culled = LastFrameCulledObjects();
    float lit = PixelAt(*camera, Vec3(5, 0, 0)).Brightness();
    // High above the view: not on screen, but its shadow falls on the ground that is.
    Object* roof = engine->CreateObject("Roof");
    // The roof is 3 wide around x = 5, so under a vertical sun it shades x from 3.5 to 6.5: the
    // probe at 5 goes dark and the one at -5 stays lit.
    roof->GetTransform().SetPosition(Vec3(5, 100, 0));
    roof->AddComponent<MeshRenderer>()->size = Vec3(3, 0.5f, 3);
    // Far off to the side: neither it nor its shadow can be seen.
    Object* far = engine->CreateObject("Far");
    // Under a vertical sun the shadow lies directly below the box, at x = 60, as far out of view
    // as the box itself.
    far->GetTransform().SetPosition(Vec3(60, 1, 0));
    far->AddComponent<MeshRenderer>();
    Frame();
    Save("render_shadow_from_above");
    EXPECT_EQ(LastFrameCulledObjects(), culled + 2) << "both new boxes are outside the view";
    EXPECT_EQ(LastFrameShadowCasters(), casters + 1) << "only the roof can shade what is seen";
    EXPECT_LT(PixelAt(*camera, Vec3(5, 0, 0)).Brightness(), lit * 0.75f) << "the roof's shadow";
    EXPECT_NEAR(PixelAt(*camera, Vec3(-5, 0, 0)).Brightness(), lit, 0.04f) << "no shadow elsewhere";
}

TEST_F(SceneRender, ParticlesGlowAndWorldTextFacesTheViewerFromEitherSide) {
    Load("render_effects");
    Camera* camera = engine->FindComponent<Camera>();
    for (int i = 0; i < 40; ++i) Frame();  // let the flames and smoke build up
    Save("render_effects");
    // The flames are brighter and redder than the ground they burn on.
    Rgb flame = PixelAt(*camera, Vec3(-5, 1.0f, 0)), ground = PixelAt(*camera, Vec3(-9, 0, -4));
    EXPECT_GT(flame.r, ground.r + 0.25f);
    EXPECT_GT(flame.r, flame.b + 0.2f);

    // The label reads from the front and from behind: white ink around its anchor both ways.
    auto inkAround = [&](Vec2 c) {
        // Counts nearly white pixels in a window of 81 x 17 around the projected anchor. The
        // threshold of 0.9 keeps darker surroundings out of the count.
        int white = 0;
        for (int y = int(c.y) - 8; y <= int(c.y) + 8; ++y)
            for (int x = int(c.x) - 40; x <= int(c.x) + 40; ++x)
                if (Pixel(x, y).Brightness() > 0.9f) ++white;
        return white;
    };
    int front = inkAround(Project(*camera, Vec3(0, 6, 0)));
    EXPECT_GT(front, 30);
    // Moves the camera to z = 14 and turns it by 180 degrees, so it looks back along -z at the
    // other side of the label.
    camera->GetTransform().SetPositionAndRotation(Vec3(0, 4, 14), EulerToQuat(Vec3(10, 180, 0)));
    Frame();
    Save("render_effects_behind");
    // The anchor is projected again because the camera has moved. The ink may differ by half: with
    // 100 white pixels in front, 50 to 150 are accepted from behind.
    EXPECT_NEAR(inkAround(Project(*camera, Vec3(0, 6, 0))), front, front * 0.5f);
}

// Compares a dry and a rainy picture of the same view at two places far apart. The emitter itself
// stays near the origin, so at the second place the rain can only show if it follows the view.
TEST_F(SceneRender, RainStreaksFillTheViewWhereverTheCameraIsAndOnlyWhileItRains) {
    SetSky("Storm");
    auto roots = BuildScene(nlohmann::json::parse(R"({"objects": [
        {"name": "Camera", "position": [0, 13, 0], "rotation": [12, 0, 0], "components": [{"type": "Camera"}]},
        {"name": "Sea", "components": [{"type": "MeshRenderer", "mesh": "Plane", "size": [8000, 1, 8000],
          "color": "#1a3a5a", "castShadows": false}]},
        {"name": "Rain", "position": [0, 30, 0], "active": false, "components": [{"type": "ParticleEmitter",
          "preset": "Rain", "area": [60, 36, 60], "rate": 2600, "aroundView": true}]}]})"),
                            "fixture", *engine);
    // Each root is moved into the engine, which leaves nothing to use in roots; from here on
    // objects are found through the engine.
    for (auto& r : roots) engine->Attach(std::move(r));
    Camera* camera = engine->FindComponent<Camera>();
    // Pixels lighter than the same view without rain, in the lower half (over the sea).
    auto streaks = [&](const std::vector<Rgb>& dry) {
        int lighter = 0;
        for (int y = kHeight / 2; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                if (Pixel(x, y).Brightness() > dry[size_t(y * kWidth + x)].Brightness() + 0.04f) ++lighter;
        return lighter;
    };
    auto picture = [&] {
        std::vector<Rgb> p;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) p.push_back(Pixel(x, y));
        return p;
    };
    // Half the picture, 32000 pixels. The limits below then ask for more than 320 lighter pixels
    // and fewer than 10666.
    const int area = kWidth * kHeight / 2;
    for (Vec3 at : {Vec3(0, 13, 0), Vec3(1500, 120, -900)}) {
        camera->GetTransform().SetPosition(at);
        // The sea moves along under the camera, so both places look down on open water and differ
        // in height above it.
        engine->Find("Sea")->GetTransform().SetPosition({at.x, 0, at.z});
        // Rain is inactive in the scene description, so on the first round the walk has to reach
        // inactive objects as well.
        Object* rain = nullptr;
        engine->ActiveScene().ForEachObject(
            [&](Object& o) {
                if (o.Name() == "Rain") rain = &o;
            },
            true);
        ASSERT_NE(rain, nullptr);
        // Needed on the second round, where the rain is still on from the first; dry has to be
        // taken without it, at the new place.
        rain->SetActive(false);
        Frame();
        const std::vector<Rgb> dry = picture();
        // Compares the dry picture with the read-back it was made from: anything but zero would
        // mean that the two loops disagree on the order of pixels.
        EXPECT_EQ(streaks(dry), 0);
        rain->SetActive(true);
        // The rain gets three frames to show after it is switched on, so it cannot rely on drops
        // falling all the way from the emitter first.
        for (int i = 0; i < 3; ++i) Frame();
        Save("render_rain");
        const int wet = streaks(dry);
        EXPECT_GT(wet, area / 100) << "rain shows over the sea seen from " << at.y << " m";
        EXPECT_LT(wet, area / 3) << "as streaks, not a veil";
    }
    ResetSky();
}

// Reads a strip along the stream, switches the stream off and reads the same strip again. Where
// the second picture is dark there is smoke behind, and there the first picture has to be light.
TEST_F(SceneRender, WaterFallingInFrontOfSmokeShowsOverIt) {
    auto roots = BuildScene(nlohmann::json::parse(R"({"objects": [
        {"name": "Camera", "position": [0, 4, -10], "components": [{"type": "Camera", "fieldOfView": 50}]},
        {"name": "Smoke", "position": [0, 0, 25], "components": [{"type": "ParticleEmitter", "preset": "Smoke",
          "area": [8, 4, 2], "rate": 200, "sizeScale": 2}]},
        {"name": "Stream", "position": [0, 9, 0], "components": [{"type": "ParticleEmitter", "preset": "FallingWater",
          "area": [1, 0.2, 1], "rate": 400}]}]})"),
                            "fixture", *engine);
    for (auto& r : roots) engine->Attach(std::move(r));
    Camera* camera = engine->FindComponent<Camera>();
    // Gives the smoke and the water time to fill their places before the picture is taken.
    for (int i = 0; i < 90; ++i) Frame();
    Save("render_stream_smoke");
    // Along the stream, where the smoke behind it is dark: the stream's light water shows.
    const Vec2 top = Project(*camera, Vec3(0, 8, 0)), bottom = Project(*camera, Vec3(0, 0, 0));
    std::vector<std::pair<int, int>> band;
    std::vector<float> wet;
    for (int y = int(top.y); y <= int(bottom.y); ++y)
        for (int x = int(top.x) - 4; x <= int(top.x) + 4; ++x) {
            // band and wet grow together, so wet[i] is the brightness at band[i] while the stream
            // was on; the loop after the next frame depends on that.
            band.push_back({x, y});
            wet.push_back(Pixel(x, y).Brightness());
        }
    engine->Find("Stream")->SetActive(false);
    Frame();
    int smoky = 0, shown = 0;
    for (size_t i = 0; i < band.size(); ++i) {
        // Light places prove nothing, since without the stream they could pass for water; they are
        // left out of both counts.
        if (Pixel(band[i].first, band[i].second).Brightness() > 0.4f) continue;
        ++smoky;
        if (wet[i] > 0.6f) ++shown;
    }
    ASSERT_GT(smoky, 20) << "the smoke stands behind the stream";
    // Integer arithmetic: for 21 smoky pixels the bound is 63 / 4 = 15, so at least 16 have to
    // show water. The smoke moves on by a frame between the two pictures, so single pixels may
    // disagree.
    EXPECT_GT(shown, smoky * 3 / 4) << "the stream is hidden behind the smoke";
}

TEST_F(SceneRender, EmissiveGlowsWithoutLightAndTransparencyBlends) {
    // No sun: surfaces get only the sky's ambient light.
    auto roots = BuildScene(nlohmann::json::parse(R"({"objects": [
        {"name": "Camera", "components": [{"type": "Camera", "fieldOfView": 40}]},
        {"name": "Lamp", "position": [-2, 0, 10], "components": [{"type": "MeshRenderer", "size": [2, 2, 2],
          "color": "#000000", "emissive": "#ff0000"}]},
        {"name": "Back", "position": [2, 0, 14], "components": [{"type": "MeshRenderer", "size": [2, 2, 2],
          "color": "#0000ff"}]},
        {"name": "Glass", "position": [2, 0, 10], "components": [{"type": "MeshRenderer", "size": [1.5, 1.5, 1.5],
          "color": "#ffffff", "transparency": 0.5, "castShadows": false}]},
        {"name": "Gone", "position": [0, 0, 8], "components": [{"type": "MeshRenderer", "size": [0.5, 0.5, 0.5],
          "color": "#00ff00", "transparency": 1}]}]})"),
                            "fixture", *engine);
    for (auto& r : roots) engine->Attach(std::move(r));
    Frame();
    Save("render_materials");
    Camera* camera = engine->FindComponent<Camera>();
    // The lamp's own colour is black and reflects no ambient light, so what is seen is the
    // emissive red alone. Its face is at z = 10 - 1 = 9.
    EXPECT_TRUE(Near(PixelAt(*camera, Vec3(-2, 0, 9)), {1, 0, 0}, 0.05f)) << "emissive red on black";
    // The glass has its face at z = 10 - 0.75 = 9.25. The line of sight from the origin through
    // that point reaches the blue box's face at z = 13 with x = 2 * 13 / 9.25, about 2.8, still
    // inside its span of 1 to 3.
    Rgb seen = PixelAt(*camera, Vec3(2, 0, 9.25f));
    EXPECT_GT(seen.b, seen.r + 0.1f) << "the blue box shows through the glass";
    EXPECT_GT(seen.r, 0.15f) << "and the glass lightens it";
    EXPECT_FALSE(Near(PixelAt(*camera, Vec3(0, 0, 8)), {0, 1, 0}, 0.3f)) << "fully transparent draws nothing";
}

// A white label reads on a white wall by its dark edge; laid out where something covers the
// view, it is not drawn at all.
TEST_F(SceneRender, ALabelReadsOnAnyBackgroundByItsEdgeAndKeepsOutOfTheCover) {
    auto roots = BuildScene(nlohmann::json::parse(R"({"objects": [
        {"name": "Camera", "components": [{"type": "Camera", "fieldOfView": 40}]},
        {"name": "Wall", "position": [0, 0, 30], "components": [{"type": "MeshRenderer", "size": [60, 60, 1],
          "color": "#000000", "emissive": "#ffffff"}]},
        {"name": "Label", "position": [0, 0, 20], "components": [{"type": "WorldText", "text": "HELIPAD",
          "size": 2, "color": "#ffffff", "maxHeight": 0.2}]}]})"),
                            "fixture", *engine);
    for (auto& r : roots) engine->Attach(std::move(r));
    // Counts dark pixels in a window of 161 x 41 around the middle; each comparison adds 0 or 1.
    // The glowing wall fills the view, so dark pixels there come from the label.
    auto darkAroundTheMiddle = [&] {
        int dark = 0;
        for (int y = kHeight / 2 - 20; y <= kHeight / 2 + 20; ++y)
            for (int x = kWidth / 2 - 80; x <= kWidth / 2 + 80; ++x) dark += Pixel(x, y).Brightness() < 0.3f;
        return dark;
    };
    for (int i = 0; i < 20; ++i) Frame();  // past the label's fade-in
    Save("render_label_edge");
    EXPECT_GT(darkAroundTheMiddle(), 100) << "the edge round the letters";
    EXPECT_GT(Pixel(kWidth / 2 - 120, kHeight / 2).Brightness(), 0.95f) << "the wall beside it";

    // The cover is a rectangle in the middle, for a window of 320 x 200 from (144, 90) to (176,
    // 110). That is much smaller than the area counted afterwards, so a count of zero means the
    // whole label is gone, not just the covered part.
    const int cover = AddLabelCover([](Vec2 window) {
        return std::vector<UiRect>{{window * 0.45f, window * 0.55f}};
    });
    Frame();
    // The cover has to be in place during Frame() only. The check below reads pixels already
    // fetched, so removing it first changes nothing there and leaves no cover registered if the
    // check fails.
    RemoveLabelCover(cover);
    EXPECT_EQ(darkAroundTheMiddle(), 0) << "the label gave way to what covers the view";
}

TEST_F(SceneRender, ScreenshotWritesTheLastFrame) {
    Load("render_basic");
    Frame();
    std::string path = std::string(SKY_RENDER_OUT) + "/screenshot_test.png";
    Save("unused");  // makes the folder
    ASSERT_TRUE(SaveScreenshot(path));
    int w = 0, h = 0;
    std::vector<uint8_t> png;
    ASSERT_TRUE(ReadPng(path, &w, &h, &png));
    EXPECT_EQ(w, kWidth);
    EXPECT_EQ(h, kHeight);
    Rgb centre = Pixel(kWidth / 2, kHeight / 2);
    // Four bytes per pixel, rows one after another: the centre is at (100 * 320 + 160) * 4 =
    // 128640. The offset holds only for a picture kWidth wide.
    const uint8_t* p = &png[(size_t(kHeight / 2) * kWidth + kWidth / 2) * 4];
    EXPECT_TRUE(Near({p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f}, centre, 0.01f));
}

TEST_F(SceneRender, LeavesOutWhatCannotBeSeen) {
    // Drawn: the near box and the landmark. Left out: a speck under a pixel or two, a detail
    // beyond its draw distance, and a tall terrain patch well beside the view.
    Load("render_culling");
    Frame();
    Camera* camera = engine->FindComponent<Camera>();
    ASSERT_TRUE(camera);
    // The two counts together cover the scene's five objects, so one that changes sides shows in
    // both.
    EXPECT_EQ(LastFrameDrawnObjects(), 2);
    EXPECT_EQ(LastFrameCulledObjects(), 3);
    const Rgb landmark = PixelAt(*camera, Vec3(-6, 2, 118.5f));
    EXPECT_GT(landmark.r, landmark.b + 0.05f) << "the yellow landmark at 120 m, against the sky";
    // Closer than its draw distance, the detail shows.
    engine->Find("Detail")->GetTransform().SetPosition(Vec3(6, 2, 60));
    Frame();
    EXPECT_EQ(LastFrameDrawnObjects(), 3);
}

TEST_F(SceneRender, FramesAreKeptOnlyWhileCaptureIsOn) {
    Load("render_basic");
    SetFrameCapture(false);
    // Runs the engine directly, since Frame() would also read the picture back, which is what has
    // to fail here.
    engine->RunFrame(1.0 / 60);
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    LogCapture log;
    // The first frame of this window was never kept: there is nothing to read or save.
    EXPECT_FALSE(ReadFramePixels(&rgba, &w, &h));
    EXPECT_FALSE(SaveScreenshot(std::string(SKY_RENDER_OUT) + "/never.png"));
    // Two calls have failed since log was created, yet exactly one error may be logged between
    // them.
    EXPECT_EQ(log.Count(LogLevel::Error), 1u);
    SetFrameCapture(true);
    Frame();
    EXPECT_GT(Pixel(kWidth / 2, 2).b, 0.5f) << "the sky, read back once frames are kept again";
}

TEST_F(SceneRender, TheSunShinesWhereTheCameraLooksAtIt) {
    Load("render_basic");
    Camera* camera = engine->FindComponent<Camera>();
    Light* sun = engine->FindComponent<Light>();
    ASSERT_TRUE(camera && sun);
    // Turn the camera to look straight at the sun: its disc outshines the sky beside it.
    camera->GetTransform().LookAt(camera->GetTransform().Position() - sun->Direction() * 100.0f);
    Frame();
    Save("render_sun");
    const Rgb disc = Pixel(kWidth / 2, kHeight / 2), beside = Pixel(kWidth / 2 + 60, kHeight / 2);
    EXPECT_GT(disc.Brightness(), 0.95f);
    EXPECT_GT(disc.Brightness(), beside.Brightness() + 0.1f);
}

}  // namespace
}  // namespace sky::test
