// Renderer pieces that need no GL: generated meshes, cameras, culling, sky, components from
// scene data, particles.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "core/Log.h"
#include "core/Random.h"
#include "data/SceneFile.h"
#include "loop/Engine.h"
#include "render/ActiveList.h"
#include "render/Camera.h"
#include "render/Frustum.h"
#include "render/Light.h"
#include "render/MeshBuilder.h"
#include "render/MeshRenderer.h"
#include "render/ParticleEmitter.h"
#include "render/RenderSettings.h"
#include "render/RenderTextures.h"
#include "render/SurfaceNoise.h"
#include "render/WorldText.h"

using namespace sky;

namespace {

/// Volume enclosed by a triangle soup (divergence theorem); positive when every triangle is
/// wound outward, and only meaningful for a closed surface.
float SignedVolume(const MeshData& m) {
    // Adds the signed volume of the tetrahedron between the origin and each triangle; parts
    // outside the surface cancel out. Testing i + 2 against the count, rather than i against the
    // count minus two, keeps the unsigned arithmetic from wrapping on an empty mesh, which gives
    // 0.
    float v = 0;
    for (size_t i = 0; i + 2 < m.VertexCount(); i += 3)
        v += glm::dot(m.Position(i), glm::cross(m.Position(i + 1), m.Position(i + 2))) / 6;
    return v;
}

struct ShapeCase {
    MeshShape shape;
    float volume;     ///< of the ideal shape; low-poly ones come out somewhat smaller
    float tolerance;  ///< relative
    Vec3 extent;      ///< half size of the bounds
};

TEST(MeshBuilder, ClosedShapesAreWoundOutwardWithMatchingNormalsAndUnitSize) {
    const float pi = 3.14159265f;
    // Volumes are for shapes of diameter 1. The capsule with parameter 3 is two half spheres (pi /
    // 6) around a straight part of height 3 - 1 = 2, so it reaches 1.5 up and down. The torus has
    // ring radius 0.5 and tube radius 0.2, so it reaches 0.5 + 0.2 = 0.7 sideways and 0.2 up.
    const ShapeCase cases[] = {
        {{MeshKind::Box}, 1.0f, 0.001f, {0.5f, 0.5f, 0.5f}},
        {{MeshKind::Cylinder}, pi * 0.25f, 0.05f, {0.5f, 0.5f, 0.5f}},
        {{MeshKind::Cone}, pi * 0.25f / 3, 0.05f, {0.5f, 0.5f, 0.5f}},
        {{MeshKind::Sphere}, pi / 6, 0.12f, {0.5f, 0.5f, 0.5f}},
        {{MeshKind::Capsule, 0, 3}, pi / 6 + pi * 0.25f * 2, 0.1f, {0.5f, 1.5f, 0.5f}},
        {{MeshKind::Torus, 0, 0.2f}, 2 * pi * pi * 0.5f * 0.04f, 0.15f, {0.7f, 0.2f, 0.7f}},
        {{MeshKind::Sphere, 32}, pi / 6, 0.03f, {0.5f, 0.5f, 0.5f}},
    };
    for (const ShapeCase& c : cases) {
        SCOPED_TRACE(int(c.shape.kind));
        MeshData m = BuildMesh(c.shape);
        ASSERT_GT(m.VertexCount(), 0u);
        // Asserted rather than expected, because the loop below reads i + 1 and i + 2 for each
        // triangle.
        ASSERT_EQ(m.VertexCount() % 3, 0u);
        // A mesh turned wholly inside out, normals included, passes the triangle checks below but
        // gives a negative volume here. The tolerance is relative: the cylinder's 0.785 may be off
        // by 0.039.
        EXPECT_NEAR(SignedVolume(m), c.volume, c.volume * c.tolerance);
        for (size_t i = 0; i < m.VertexCount(); i += 3) {
            Vec3 n = m.Normal(i);
            EXPECT_NEAR(glm::length(n), 1.0f, 1e-4f);
            // The cross product of two edges points to the side from which the corners run
            // counter-clockwise. The strict comparison also rejects a triangle of no area, whose
            // product is zero.
            Vec3 face = glm::cross(m.Position(i + 1) - m.Position(i), m.Position(i + 2) - m.Position(i));
            ASSERT_GT(glm::dot(face, n), 0) << "triangle " << i / 3 << " is wound against its normal";
        }
        for (int a = 0; a < 3; ++a) {
            EXPECT_NEAR(m.max[a], c.extent[a], 0.02f);
            EXPECT_NEAR(m.min[a], -c.extent[a], 0.02f);
        }
    }
}

TEST(MeshBuilder, TerrainFollowsItsHeightsAndFallsBackToAPlane) {
    // Three samples a side make 2 x 2 cells of two triangles each, so 4 * 6 vertices. The 5 is the
    // middle sample, a single peak with flat edges.
    std::vector<float> heights{0, 0, 0, 0, 5, 0, 0, 0, 0};
    MeshData m = BuildTerrain(heights, 3);
    EXPECT_EQ(m.VertexCount(), 4u * 6u);
    EXPECT_FLOAT_EQ(m.max.y, 5);
    EXPECT_FLOAT_EQ(m.min.y, 0);
    for (size_t i = 0; i < m.VertexCount(); ++i) EXPECT_GT(m.Normal(i).y, 0);
    // Too few samples for the resolution: a flat plane, not a read past the end.
    MeshData flat = BuildTerrain({1, 2}, 3);
    // A resolution of 3 needs nine samples and gets two, so the result is one quad of two
    // triangles at height 0.
    EXPECT_EQ(flat.VertexCount(), 6u);
    EXPECT_FLOAT_EQ(flat.max.y, 0);
}

// The surfaces' noise: the same on every run, spread over the whole range, and seamless where
// the tile repeats (the step across its edge is no bigger than the steps inside it).
TEST(SurfaceNoise, RepeatsSeamlesslyAndSpansItsRange) {
    constexpr int kSize = 64;
    const std::vector<uint8_t> noise = MakeSurfaceNoise(kSize);
    ASSERT_EQ(noise.size(), size_t(kSize * kSize * 4));
    EXPECT_EQ(noise, MakeSurfaceNoise(kSize));
    auto at = [&](int x, int y, int c) {
        return int(noise[(size_t(y) * kSize + size_t(x)) * 4 + size_t(c)]);
    };
    for (int c = 0; c < 4; ++c) {
        SCOPED_TRACE(c);
        int lo = 255, hi = 0, inner = 0, seam = 0;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                lo = std::min(lo, at(x, y, c));
                hi = std::max(hi, at(x, y, c));
                const int across = std::abs(at((x + 1) % kSize, y, c) - at(x, y, c)) +
                                   std::abs(at(x, (y + 1) % kSize, c) - at(x, y, c));
                int& largest = x == kSize - 1 || y == kSize - 1 ? seam : inner;
                largest = std::max(largest, across);
            }
        EXPECT_LT(lo, 40);
        EXPECT_GT(hi, 215);
        EXPECT_LE(seam, inner + 2) << "no seam where the tile repeats";
    }
}

// The walls' patterns: every layer has glass and wall, the glass a window cell's share of its
// layer (sheds and hangars a strip of high windows only).
TEST(SurfaceNoise, FacadeLayersHoldTheirWindows) {
    constexpr int kSize = 64;
    const std::vector<uint8_t> atlas = MakeFacadeAtlas(kSize);
    ASSERT_EQ(atlas.size(), size_t(kSize * kSize * 4 * kFacadeLayers));
    for (int layer = 0; layer < kFacadeLayers; ++layer) {
        int glass = 0;
        for (int i = 0; i < kSize * kSize; ++i)
            glass += atlas[(size_t(layer) * kSize * kSize + size_t(i)) * 4 + 1] > 127;
        const float share = float(glass) / float(kSize * kSize);
        if (layer < 3)
            EXPECT_NEAR(share, kFacadeCells[layer].windowWidth * kFacadeCells[layer].windowHeight, 0.06f)
                << layer;
        else
            EXPECT_TRUE(share > 0.02f && share < 0.5f) << layer << ": " << share;
    }
}

// Surface names as content writes them, and the family and style each is drawn with.
TEST(SurfaceNames, NameAFamilyAndAStyle) {
    struct Case {
        Surface surface;
        SurfaceFamily family;
        int style;
    };
    for (const Case& c : {Case{Surface::Plain, kSurfacePlain, 0}, Case{Surface::Glass, kSurfaceFacade, 0},
                          Case{Surface::Hangar, kSurfaceFacade, 4}, Case{Surface::Grass, kSurfaceGround, 0},
                          Case{Surface::Rock, kSurfaceGround, 3}, Case{Surface::Paving, kSurfaceGround, 5},
                          Case{Surface::Water, kSurfaceWater, 0}, Case{Surface::Wake, kSurfaceWater, 1}}) {
        EXPECT_EQ(FamilyOf(c.surface), c.family) << int(c.surface);
        EXPECT_EQ(StyleOf(c.surface), c.style) << int(c.surface);
    }
}

// Gives each test its own engine and the default sky. The current sky is global and outlives an
// engine, so it is reset on both sides of a test.
class RenderComponents : public ::testing::Test {
protected:
    void SetUp() override {
        SetLogToStderr(false);
        ResetSky();
        engine = std::make_unique<Engine>(Engine::Config{SKY_TEST_SCENES, 0.02f, 1.0f / 3.0f});
    }
    void TearDown() override {
        // The engine goes first, so whatever its components do to the sky while being removed is
        // undone by the reset after it.
        engine.reset();
        ResetSky();
    }
    // Turns scene JSON into live objects and returns the first root, or null when there are no
    // roots. Ownership of each root moves into the engine; the pointer returned is for looking
    // only and lasts as long as the object does.
    Object* Build(const char* json) {
        auto roots = BuildScene(nlohmann::json::parse(json), "fixture", *engine);
        Object* first = nullptr;
        for (auto& r : roots) {
            Object* o = engine->Attach(std::move(r));
            if (!first) first = o;
        }
        return first;
    }
    std::unique_ptr<Engine> engine;
};

TEST_F(RenderComponents, CameraSeesForwardWithRightAndUpOnScreen) {
    Object* o = Build(R"({"objects": [{"name": "Cam", "position": [1, 2, 3],
        "components": [{"type": "Camera", "fieldOfView": 60}]}]})");
    Camera* cam = o->GetComponent<Camera>();
    Mat4 vp = cam->ProjectionMatrix(1.5f) * cam->ViewMatrix();
    // Captures vp by reference, so assigning a new matrix to vp later makes the same lambda
    // project through the turned camera.
    auto ndc = [&](Vec3 p) {
        Vec4 c = vp * Vec4(p, 1);
        return Vec3(c) / c.w;
    };
    // The point is 10 units along +z from the camera at (1, 2, 3), so it must land in the middle
    // of the screen with a depth between the near and far limits of -1 and 1.
    Vec3 ahead = ndc({1, 2, 13});
    EXPECT_NEAR(ahead.x, 0, 1e-4f);
    EXPECT_NEAR(ahead.y, 0, 1e-4f);
    EXPECT_GT(ahead.z, -1);
    EXPECT_LT(ahead.z, 1);
    EXPECT_GT(ndc({3, 2, 13}).x, 0.05f) << "+x is to the right";
    EXPECT_GT(ndc({1, 4, 13}).y, 0.05f) << "+y is up";
    EXPECT_FALSE(Frustum::FromMatrix(vp).SphereVisible({1, 2, -7}, 1)) << "behind the camera";
    EXPECT_TRUE(Frustum::FromMatrix(vp).SphereVisible({1, 2, 13}, 1));
    // The centre is 29 to the right at depth 10, outside the view, but the radius of 25 brings the
    // sphere to within 4 of the view axis.
    EXPECT_TRUE(Frustum::FromMatrix(vp).SphereVisible({30, 2, 13}, 25))
        << "a large object reaching into view";
    // Boxes: out only when wholly outside one plane (the far plane is at the default far clip).
    const struct {
        Vec3 lo, hi;
        bool visible;
        const char* what;
    } boxes[] = {
        {{0, 1, -9}, {2, 3, -5}, false, "behind the camera"},
        {{0, 1, 12}, {2, 3, 14}, true, "ahead"},
        {{-500, 1, -500}, {500, 3, 500}, true, "a wide tile the camera stands over"},
        {{-1, 0, 5000}, {1, 1, 5002}, false, "beyond the far plane"},
        {{200, 0, 10}, {210, 1, 12}, false, "far off to the right"},
    };
    const Frustum view = Frustum::FromMatrix(vp);
    for (const auto& b : boxes) EXPECT_EQ(view.BoxVisible(b.lo, b.hi), b.visible) << b.what;

    // Turned to yaw 90 (right), the camera looks along +x.
    o->GetTransform().SetEulerAngles({0, 90, 0});
    vp = cam->ProjectionMatrix(1.5f) * cam->ViewMatrix();
    Vec3 right = ndc({11, 2, 3});
    EXPECT_NEAR(right.x, 0, 1e-4f);
    EXPECT_GT(right.z, -1);
}

TEST_F(RenderComponents, ScreenCameraIsTheEnabledOneWithTheHighestPriority) {
    Build(R"({"objects": [
        {"name": "Main", "components": [{"type": "Camera", "priority": 0}]},
        {"name": "Cut", "components": [{"type": "Camera", "priority": 10, "enabled": false}]},
        {"name": "Map", "components": [{"type": "Camera", "priority": 99, "targetTexture": "Minimap"}]}]})");
    Camera* main = engine->Find("Main")->GetComponent<Camera>();
    Camera* cut = engine->Find("Cut")->GetComponent<Camera>();
    // Priority alone would pick Map with 99, and Cut with 10 is disabled, which leaves Main with
    // 0.
    EXPECT_EQ(Camera::ScreenCamera(), main) << "a texture camera never takes the screen";
    cut->SetEnabled(true);
    EXPECT_EQ(Camera::ScreenCamera(), cut);
    // Cut stays enabled as a component here; switching off its object is enough to take it out of
    // the choice.
    cut->GetObject().SetActive(false);
    EXPECT_EQ(Camera::ScreenCamera(), main);
    // Id 0 stands for the screen. A texture name keeps one id however often it is asked for, and
    // the id leads back to the name.
    EXPECT_NE(engine->Find("Map")->GetComponent<Camera>()->TextureId(), 0u);
    EXPECT_EQ(main->TextureId(), 0u);
    EXPECT_EQ(RenderTextureId("Minimap"), RenderTextureId("Minimap"));
    EXPECT_NE(RenderTextureId("Minimap"), RenderTextureId("Rear"));
    EXPECT_EQ(RenderTextureName(RenderTextureId("Rear")), "Rear");
}

TEST_F(RenderComponents, MaterialAndShadowModeComeFromDataAndByName) {
    Object* o = Build(R"({"objects": [{"name": "Thing", "components": [
        {"type": "MeshRenderer", "mesh": "Capsule", "size": [2, 6, 2], "color": "#ff8800",
         "emissive": "#102030", "transparency": 0.25, "castShadows": false},
        {"type": "Light", "shadows": "Hard"}]}]})");
    auto* r = o->GetComponent<MeshRenderer>();
    EXPECT_EQ(r->mesh, MeshKind::Capsule);
    EXPECT_NEAR(r->color.g, 0x88 / 255.0f, 1e-6f);
    EXPECT_NEAR(r->emissive.b, 0x30 / 255.0f, 1e-6f);
    EXPECT_FLOAT_EQ(r->transparency, 0.25f);
    EXPECT_FALSE(r->castShadows);
    // The size 2 x 6 x 2 splits into a proportion of 6 / 2 = 3 in the mesh and an even scale of 2.
    // Stretching a plain capsule by 6 instead would turn its round ends into long ovals.
    EXPECT_FLOAT_EQ(r->Shape().param, 3) << "a capsule three times as tall as wide";
    EXPECT_EQ(r->MeshScale(), Vec3(2, 2, 2));

    LogCapture log;
    EXPECT_TRUE(r->CallMethod("SetColorHex", MethodArg("#00ff00")));
    EXPECT_EQ(r->color, (Color{0, 1, 0, 1}));
    r->SetColorHex("green");
    EXPECT_EQ(r->color, (Color{0, 1, 0, 1})) << "a malformed colour changes nothing";
    // Exactly one warning: the malformed name logs it, and the valid call by name before it logs
    // nothing.
    EXPECT_EQ(log.Count(LogLevel::Warning), 1u);

    auto* sun = o->GetComponent<Light>();
    EXPECT_EQ(sun->shadows, ShadowMode::Hard);
    EXPECT_TRUE(sun->CallMethod("SetShadowMode", MethodArg("None")));
    EXPECT_EQ(sun->shadows, ShadowMode::None);
    // An unknown mode name leaves the mode as it was, and the light is still the sun with its
    // shadows off.
    sun->SetShadowMode("Ultra");
    EXPECT_EQ(sun->shadows, ShadowMode::None);
    EXPECT_EQ(Light::Sun(), sun);
}

TEST_F(RenderComponents, SceneSkySelectsTheLookByNameAtRunTime) {
    EXPECT_EQ(CurrentSky().name, "Day");
    Object* o = Build(R"({"objects": [{"name": "Sky", "components": [
        {"type": "SceneSky", "sky": "Storm", "fogEnd": 300}]}]})");
    // The look applies as soon as the component is built, with no frame run. The data replaces
    // fogEnd alone; the other values come from the named look.
    EXPECT_EQ(CurrentSky().name, "Storm");
    EXPECT_FLOAT_EQ(CurrentSky().fogEnd, 300);
    EXPECT_FLOAT_EQ(CurrentSky().fogStart, FindSkyLook("Storm")->fogStart);
    EXPECT_LT(CurrentSky().zenith.b, FindSkyLook("Day")->zenith.b);

    LogCapture log;
    // Asking for the base class returns the object's one component, so its own class need not be
    // known here. The name matches whatever its case, "day" for "Day".
    EXPECT_TRUE(o->GetComponent<Component>()->CallMethod("SetSky", MethodArg("day")));
    EXPECT_EQ(CurrentSky().name, "Day");
    EXPECT_FALSE(SetSky("Sunset"));
    EXPECT_EQ(CurrentSky().name, "Day");
    EXPECT_TRUE(log.HasContaining(LogLevel::Warning, "Sunset"));
}

// The weather over a sky: a storm darkens it and brings the haze near, a flash lights it, a
// change of sky keeps both and values out of range are held to 0..1.
TEST_F(RenderComponents, WeatherDarkensAndFlashLightsTheSkyAsDrawn) {
    const SkyLook day = WeatheredSky();
    EXPECT_EQ(day.storminess, 0);
    EXPECT_FLOAT_EQ(day.zenith.b, FindSkyLook("Day")->zenith.b);
    SetStorminess(1);
    const SkyLook storm = WeatheredSky();
    EXPECT_LT(storm.zenith.b, day.zenith.b);
    EXPECT_LT(storm.fogEnd, day.fogEnd);
    EXPECT_LT(storm.sunScale, day.sunScale);
    SetFlash(1);
    EXPECT_GT(WeatheredSky().ambient.b, storm.ambient.b + 0.5f);
    EXPECT_GT(WeatheredSky().horizon.r, storm.horizon.r + 0.5f);
    EXPECT_TRUE(SetSky("Storm"));
    EXPECT_EQ(CurrentSky().storminess, 1);
    EXPECT_EQ(CurrentSky().flash, 1);
    // Over the storm's own look a storm changes nothing.
    SetFlash(0);
    EXPECT_FLOAT_EQ(WeatheredSky().zenith.b, FindSkyLook("Storm")->zenith.b);
    EXPECT_FLOAT_EQ(WeatheredSky().fogEnd, FindSkyLook("Storm")->fogEnd);
    for (auto [in, held] : {std::pair{-2.0f, 0.0f}, {7.0f, 1.0f}, {0.25f, 0.25f}, {NAN, 0.0f}}) {
        SetStorminess(in);
        SetFlash(in);
        EXPECT_EQ(CurrentSky().storminess, held) << in;
        EXPECT_EQ(CurrentSky().flash, held) << in;
    }
    ResetSky();
    EXPECT_EQ(CurrentSky().storminess, 0);
}

TEST_F(RenderComponents, ParticlesBurstOrFlowAndFollowGameTime) {
    Object* o = Build(R"({"objects": [
        {"name": "Boom", "components": [{"type": "ParticleEmitter", "preset": "Explosion", "rate": 50}]},
        {"name": "Fire", "position": [0, 0, 0], "components": [{"type": "ParticleEmitter", "preset": "Fire", "rate": 100}]},
        {"name": "Rain", "position": [0, 20, 0], "components": [{"type": "ParticleEmitter", "preset": "Rain",
          "area": [10, 20, 10], "rate": 1000, "maxParticles": 300}]}]})");
    auto* boom = o->GetComponent<ParticleEmitter>();
    auto* fire = engine->Find("Fire")->GetComponent<ParticleEmitter>();
    auto* rain = engine->Find("Rain")->GetComponent<ParticleEmitter>();
    // For a burst the rate is a number of particles: all 50 exist before the first frame, and the
    // emitter has already stopped.
    EXPECT_EQ(boom->Particles().size(), 50u) << "one burst at once";
    EXPECT_FALSE(boom->Emitting());

    for (int i = 0; i < 50; ++i) engine->RunFrame(0.02);  // one second
    // At 100 a second, one second brings about 100 births. The accepted range around 72 is 47 to
    // 97, so some must have died by then.
    EXPECT_NEAR(double(fire->Particles().size()), 100 * 0.9 * 0.8, 25)
        << "a steady flow that dies as it ages";
    for (const Particle& p : fire->Particles()) EXPECT_GT(p.position.y, -0.5f) << "flames rise";
    // A rate of 1000 would pass 300 well within the second, so the cap has to hold.
    EXPECT_EQ(rain->Particles().size(), 300u) << "capped";
    for (const Particle& p : rain->Particles()) {
        EXPECT_LT(p.velocity.y, -10) << "rain falls";
        // The emitter sits at height 20 with an area 20 high, so its bottom is at 20 - 20 = 0,
        // with half a unit of slack.
        EXPECT_GE(p.position.y, -0.5f) << "and ends at the bottom of its box";
    }
    for (int i = 0; i < 60; ++i) engine->RunFrame(0.02);
    EXPECT_TRUE(boom->Particles().empty()) << "the burst has burnt out";

    // Paused game time freezes the particles.
    engine->SetTimeScale(0);
    // Taken by value, so the comparison is with the state before the frame.
    std::vector<Particle> before = fire->Particles();
    engine->RunFrame(0.02);
    ASSERT_EQ(fire->Particles().size(), before.size());
    EXPECT_EQ(fire->Particles()[0].position, before[0].position);

    fire->Stop();
    engine->SetTimeScale(1);
    for (int i = 0; i < 60; ++i) engine->RunFrame(0.02);
    EXPECT_TRUE(fire->Particles().empty());

    // A run that is never drawn leaves the flow out; drawn again, it flows as before.
    fire->Play();
    engine->SetDrawn(false);
    for (int i = 0; i < 50; ++i) engine->RunFrame(0.02);
    EXPECT_TRUE(fire->Particles().empty());
    engine->SetDrawn(true);
    for (int i = 0; i < 50; ++i) engine->RunFrame(0.02);
    EXPECT_NEAR(double(fire->Particles().size()), 100 * 0.9 * 0.8, 25);
}

TEST_F(RenderComponents, LiveMeshesAreExactlyTheEnabledOnesWhateverTheOrderOfChanges) {
    // The renderer's list of live meshes drops members in constant time by moving the last one
    // into the gap; whatever is switched on and off, in any order, it holds each live mesh once.
    std::vector<Object*> lamps;
    for (int i = 0; i < 40; ++i) {
        Object* o = engine->CreateObject("Lamp" + std::to_string(i));
        o->AddComponent<MeshRenderer>();
        lamps.push_back(o);
    }
    // Held by reference through the whole test, so each check reads the list as it is at that
    // moment.
    const auto& live = ActiveList<MeshRenderer>::Items();
    Random rng(7);
    for (int step = 0; step < 400; ++step) {
        Object* o = lamps[size_t(rng.Range(0, 40))];
        o->SetActive(!o->ActiveSelf());
        // Happens at steps 0, 97, 194, 291 and 388 and is not undone, so later toggles of those
        // objects must not bring their meshes back into the list.
        if (step % 97 == 0) o->GetComponent<MeshRenderer>()->SetEnabled(false);
        std::set<const MeshRenderer*> expected;
        for (Object* l : lamps)
            if (auto* r = l->GetComponent<MeshRenderer>(); r->ActiveAndEnabled()) expected.insert(r);
        // Comparing as sets ignores repeats; the size check after it catches a mesh listed twice.
        ASSERT_EQ(std::set<const MeshRenderer*>(live.begin(), live.end()), expected) << "step " << step;
        ASSERT_EQ(live.size(), expected.size()) << "each once, step " << step;
    }
    engine->Destroy(lamps[3]);
    // Removal waits for the end of the frame; after it the list must have closed the gap rather
    // than hold a null.
    engine->RunFrame(0.02);
    EXPECT_EQ(std::count(live.begin(), live.end(), nullptr), 0);
}

}  // namespace

namespace {

// ---- Labels laid out on the screen

class Labels : public RenderComponents {
protected:
    static constexpr float kWidth = 1280, kHeight = 720;

    void SetUp() override {
        RenderComponents::SetUp();
        Object* cam =
            Build(R"({"objects": [{"name": "Cam", "components": [{"type": "Camera", "fieldOfView": 60}]}]})");
        camera = cam->GetComponent<Camera>();
    }
    WorldText* Label(const std::string& text, Vec3 at, int priority = 0, float size = 2) {
        Object* o = engine->CreateObject(text);
        o->GetTransform().SetPosition(at);
        auto* label = o->AddComponent<WorldText>();
        label->text = text;
        label->size = size;
        label->priority = priority;
        return label;
    }
    LabelFrame Frame(std::vector<UiRect> cover = {}) const {
        LabelFrame f;
        f.view = camera->ViewMatrix();
        f.projection = camera->ProjectionMatrix(kWidth / kHeight);
        f.cameraPosition = camera->GetTransform().Position();
        f.window = Vec2(kWidth, kHeight);
        f.cover = std::move(cover);
        f.measure = [](const std::string& text, float lineHeight) {
            return Vec2(0.6f * lineHeight * float(text.size()), lineHeight);
        };
        f.seconds = 1.0f / 60;
        return f;
    }
    static bool Placed(const std::vector<PlacedLabel>& placed, const WorldText* label) {
        return std::any_of(placed.begin(), placed.end(),
                           [&](const PlacedLabel& p) { return p.label == label; });
    }
    Camera* camera = nullptr;
};

// Two labels at one place: the higher priority shows; at one priority the one already shown
// keeps its place, else the nearer shows. Labels that do not meet both show.
TEST_F(Labels, ALabelGivesWayToAHigherOneTheOneShownAndTheNearer) {
    WorldText* near = Label("NEAR", {0, 0, 30});
    WorldText* far = Label("FAR", {0, 0.2f, 60});
    WorldText* aside = Label("ASIDE", {12, 0, 30});
    auto placed = PlaceLabels({far, near, aside}, Frame());
    EXPECT_TRUE(Placed(placed, near));
    EXPECT_FALSE(Placed(placed, far)) << "the farther of two at one priority gives way";
    EXPECT_TRUE(Placed(placed, aside)) << "a label that meets none shows";
    EXPECT_EQ(far->shown, 0);

    far->priority = 1;
    placed = PlaceLabels({near, far, aside}, Frame());
    EXPECT_TRUE(Placed(placed, far));
    EXPECT_FALSE(Placed(placed, near)) << "a higher priority wins over a nearer label";

    // Back to one priority: the far label, shown now, keeps its place as the near one comes up.
    far->priority = 0;
    placed = PlaceLabels({near, far, aside}, Frame());
    EXPECT_TRUE(Placed(placed, far));
    EXPECT_FALSE(Placed(placed, near));
    for (size_t i = 0; i < placed.size(); ++i)
        for (size_t j = i + 1; j < placed.size(); ++j) EXPECT_FALSE(Overlaps(placed[i].rect, placed[j].rect));
}

TEST_F(Labels, ALabelUnderTheCoverIsHidden) {
    WorldText* label = Label("FINISH", {0, 0, 40});
    ASSERT_TRUE(Placed(PlaceLabels({label}, Frame()), label));
    // A panel over the middle of the screen (where the label's anchor shows).
    EXPECT_FALSE(Placed(PlaceLabels({label}, Frame({UiRect{{600, 340}, {700, 380}}})), label));
    // One that only comes near it leaves it be.
    EXPECT_TRUE(Placed(PlaceLabels({label}, Frame({UiRect{{0, 0}, {300, 200}}})), label));
    // Added and removed covers: the frame's own cover is what is asked for.
    const int id = AddLabelCover([](Vec2 window) {
        return std::vector<UiRect>{{window * 0.4f, window * 0.6f}};
    });
    EXPECT_EQ(LabelCoverFor(Vec2(kWidth, kHeight)).size(), 1u);
    EXPECT_FALSE(Placed(PlaceLabels({label}, Frame(LabelCoverFor(Vec2(kWidth, kHeight)))), label));
    RemoveLabelCover(id);
    EXPECT_TRUE(LabelCoverFor(Vec2(kWidth, kHeight)).empty());
}

// The height on screen follows the distance between the limits; far away the label fades and
// then is left out; behind the camera, a sign and an empty text are never laid out.
TEST_F(Labels, SizeFollowsTheDistanceWithinLimitsAndFarLabelsFade) {
    struct Case {
        float distance;
        float height;  ///< expected line height, pixels
        float alpha;   ///< expected alpha, -1: left out
    };
    // Size 2 at 60 degrees over 720 pixels: 2 * 623.5 / d pixels, between 17.3 and 39.6.
    const float focal = 0.5f * kHeight / std::tan(glm::radians(30.0f));
    const Case cases[] = {
        {5, 0.055f * kHeight, 1},
        {40, 2 * focal / 40, 1},
        {200, 0.024f * kHeight, 1},
        {300, 0.024f * kHeight, 0.5f},
        {360, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        WorldText* label = Label("RING", {0, 0, c.distance});
        label->shown = 1;
        const auto placed = PlaceLabels({label}, Frame());
        if (c.alpha < 0) {
            EXPECT_TRUE(placed.empty());
        } else {
            ASSERT_EQ(placed.size(), 1u);
            EXPECT_NEAR(placed[0].lineHeight, c.height, 0.05f);
            EXPECT_NEAR(placed[0].alpha, c.alpha, 0.01f);
            EXPECT_NEAR(placed[0].centre.x, kWidth / 2, 0.5f);
        }
        label->GetObject().SetActive(false);
    }
    WorldText* behind = Label("BEHIND", {0, 0, -20});
    WorldText* sign = Label("SIGN", {0, 0, 20});
    sign->sign = true;
    WorldText* empty = Label("", {0, 0, 20});
    EXPECT_TRUE(PlaceLabels({behind, sign, empty}, Frame()).empty());

    // A label given room comes up over a quarter of a second.
    WorldText* fresh = Label("FRESH", {0, 0, 30});
    LabelFrame frame = Frame();
    frame.seconds = 0.125f;
    EXPECT_NEAR(PlaceLabels({fresh}, frame)[0].alpha, 0.5f, 0.01f);
    EXPECT_NEAR(PlaceLabels({fresh}, frame)[0].alpha, 1, 0.01f);
}

}  // namespace
