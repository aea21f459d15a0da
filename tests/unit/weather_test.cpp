// The storm's looks and the effects that meet the world, on a small fixture scene driven by the
// real loop: rain that rides with the view, lightning strokes, gusts in the rain and the trees,
// the surface under the rotor, falling water that splashes and debris that lands.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/Log.h"
#include "effects/RotorDownwash.h"
#include "effects/StormWeather.h"
#include "effects/WindSway.h"
#include "loop/Engine.h"
#include "physics/PhysicsWorld.h"
#include "render/GraphicsQuality.h"
#include "render/ParticleEmitter.h"
#include "render/RenderSettings.h"
#include "scene/Object.h"

namespace {

using sky::ParticleEmitter;
using sky::Vec3;

// Each test gets its own engine with physics and a freshly loaded weather_world scene, while the
// sky, the graphics quality and the time scale are set through free functions outside that engine.
// SetUp therefore puts them in a known state, so that one test's storm or quality level cannot
// colour the next.
class Weather : public ::testing::Test {
protected:
    void SetUp() override {
        sky::SetLogToStderr(false);
        sky::SetGraphicsQuality(sky::GraphicsQuality::Medium);
        sky::ResetSky();
        engine = std::make_unique<sky::Engine>(sky::Engine::Config{SKY_TEST_SCENES, 0.02f, 1.0f / 3.0f});
        sky::AddPhysics(*engine);
        engine->LoadSceneNow("weather_world");
        sky::SetTimeScale(1);
        // One frame runs before any test body, so a test starts from a scene that has already been
        // through the loop once.
        engine->RunFrame(0.02);
    }
    void TearDown() override {
        sky::SetGraphicsQuality(sky::GraphicsQuality::Medium);
        // The engine goes before the sky is reset, so whatever the scene's objects do to the sky
        // on their way out is wiped as well.
        engine.reset();
        sky::ResetSky();
    }
    // Steps whole frames of 0.02 s, 50 to the second. Adding 0.5 rounds to the nearest count, so a
    // product a hair under 15 still gives 15 frames for 0.3 s.
    void Run(double seconds) {
        for (int n = int(seconds * 50 + 0.5); n > 0; --n) engine->RunFrame(0.02);
    }
    /// An object by path, shown or not.
    sky::Object& Obj(const std::string& path) const {
        // Builds each object's path by walking up its parents, as in "Storm/Lightning", and keeps
        // the first match. A missing path throws, so the test fails with the name instead of going
        // on with a null pointer.
        sky::Object* found = nullptr;
        engine->ActiveScene().ForEachObject(
            [&](sky::Object& o) {
                std::string p = o.Name();
                for (sky::Object* a = o.Parent(); a; a = a->Parent()) p = a->Name() + "/" + p;
                if (!found && p == path) found = &o;
            },
            true);
        if (!found) throw std::runtime_error("no object " + path);
        return *found;
    }
    // Looks only on the object at the path itself, so a component on a child needs the child's
    // path. It throws like Obj when there is none.
    template <typename T>
    T& Part(const std::string& path) const {
        T* t = Obj(path).GetComponent<T>();
        if (!t) throw std::runtime_error("no component on " + path);
        return *t;
    }
    std::unique_ptr<sky::Engine> engine;
};

TEST_F(Weather, RainSurroundsTheViewWhereverItGoesAndRunsOutWhenStopped) {
    Obj("Storm").SetActive(true);
    // No frame has run since the storm was switched on, so the count below also demands that the
    // box is full at once.
    auto& rain = Part<ParticleEmitter>("Storm");
    // 280 drops a second through a box 10 m high at 28 m/s: 100 in the box at any time.
    ASSERT_EQ(rain.Particles().size(), 100u);
    sky::Transform& view = Obj("View").GetTransform();
    // The stops mix a short move with jumps of hundreds of metres. In the 0.3 s after each one a
    // drop falls about 8.4 m, less than the box's height, so drops left behind by a jump would
    // still show up outside the bounds.
    for (Vec3 to : {Vec3(0, 13, 0), Vec3(900, 300, -400), Vec3(905, 2, -380), Vec3(-60, 40, 20)}) {
        view.SetPosition(to);
        Run(0.3);
        EXPECT_EQ(rain.Particles().size(), 100u) << "no drop is lost on the way";
        for (const sky::Particle& p : rain.Particles()) {
            EXPECT_LE(std::abs(p.position.x - to.x), 10.01f);
            EXPECT_LE(std::abs(p.position.y - to.y), 5.01f);
            EXPECT_LE(std::abs(p.position.z - to.z), 10.01f);
            EXPECT_LT(p.velocity.y, -10) << "and it falls";
        }
    }
    // Drops that came back at the top do not stand in a column above where they fell.
    int sameSpot = 0;
    // This has to be a copy, since the emitter goes on changing its own list. Drops are paired by
    // index, which relies on the count holding steady. In 0.5 s a drop falls 14 m, more than the
    // 10 m box, so each comes back at the top at least once.
    std::vector<sky::Particle> before = rain.Particles();
    Run(0.5);
    for (size_t i = 0; i < before.size(); ++i)
        if (std::abs(before[i].position.x - rain.Particles()[i].position.x) < 0.5f) ++sameSpot;
    EXPECT_LT(sameSpot, 60);

    // At 28 m/s, 0.6 s is 16.8 m of fall, enough to carry even a drop at the very top out of the
    // 10 m box.
    rain.Stop();
    Run(0.6);
    EXPECT_TRUE(rain.Particles().empty()) << "stopped, the rain falls out of the box";

    // A weak machine draws half the drops.
    sky::SetGraphicsQuality(sky::GraphicsQuality::Low);
    rain.Play();
    EXPECT_EQ(rain.Particles().size(), 50u);
}

TEST_F(Weather, AStrokeRunsFromTheCloudBaseDownToWhereItStruckAndFlashesForAMoment) {
    EXPECT_EQ(sky::CurrentSky().storminess, 0);
    Obj("Storm").SetActive(true);
    EXPECT_EQ(sky::CurrentSky().storminess, 1) << "the storm darkens the sky";
    auto& storm = Part<skylift::StormWeather>("Storm");
    auto& bolt = Part<ParticleEmitter>("Storm/Lightning");
    const Vec3 where(200, 0, 600);
    storm.Lightning(where);
    EXPECT_GT(sky::CurrentSky().flash, 0.3f) << "and a strike lights it up";
    ASSERT_GE(bolt.Particles().size(), 14u);
    float low = 1e9f, high = -1e9f;
    Vec3 lowest(0);
    for (const sky::Particle& p : bolt.Particles()) {
        EXPECT_GT(p.length, 0);
        EXPECT_GT(glm::length(p.axis), 0) << "every segment lies along its own direction";
        // A segment is centred on its position and reaches half its axis either way: a centre at
        // 10 m with an axis of -20 m ends at 0. The absolute value makes the result the same
        // whichever way the axis points.
        const float bottom = p.position.y - std::abs(p.axis.y) * 0.5f;
        // What is kept is the middle of the lowest segment, not its tip, so the 40 m allowed below
        // also covers half that segment's sideways run.
        if (bottom < low) low = bottom, lowest = p.position;
        high = std::max(high, p.position.y + std::abs(p.axis.y) * 0.5f);
    }
    EXPECT_NEAR(low, 0, 1.0f) << "it reaches the ground";
    EXPECT_NEAR(high, 300, 1.0f) << "from the cloud base";
    EXPECT_LT(glm::distance(Vec3(lowest.x, 0, lowest.z), where), 40) << "where it struck";
    Run(0.5);
    EXPECT_TRUE(bolt.Particles().empty()) << "a stroke lasts a moment";
    EXPECT_EQ(sky::CurrentSky().flash, 0);
    // The first flash has faded by now, so a second stroke is needed for the check after switching
    // off to mean anything. No frame runs in between: switching the storm off must clear the sky
    // itself.
    storm.Lightning(where);
    Obj("Storm").SetActive(false);
    EXPECT_EQ(sky::CurrentSky().storminess, 0) << "the storm over, the sky clears";
    EXPECT_EQ(sky::CurrentSky().flash, 0);
}

TEST_F(Weather, StrikesOfItsOwnFallAheadOfTheView) {
    Obj("Storm").SetActive(true);
    auto& storm = Part<skylift::StormWeather>("Storm");
    storm.strikeAhead = 1;
    Obj("View").GetTransform().SetEulerAngles({0, 90, 0});  // looking east
    const Vec3 eye = Obj("View").GetTransform().Position();
    for (int i = 0; i < 20; ++i) {
        storm.Strike();
        // Flattened and of unit length, so d.x is the cosine of the angle away from east. The
        // bound is about 0.485: a strike 60 degrees off gives 0.5 and passes, one at 62 degrees
        // gives 0.469 and fails.
        const Vec3 d = glm::normalize(Vec3(storm.lastStrike.x - eye.x, 0, storm.lastStrike.z - eye.z));
        EXPECT_GT(d.x, std::cos(glm::radians(61.0f))) << "strike " << i << " fell off to the side";
    }
}

TEST_F(Weather, GustsBlowTheRainAslantAndLeanNearTreesDownwindUntilTheStormEnds) {
    sky::Transform& near = Obj("Trees/Near").GetTransform();
    sky::Transform& far = Obj("Trees/Far").GetTransform();
    // Taken before the storm starts, since these are the poses the trees are later compared with.
    const sky::Quat nearRest = near.LocalRotation(), farRest = far.LocalRotation();
    Obj("Storm").SetActive(true);
    auto& rain = Part<ParticleEmitter>("Storm");
    EXPECT_EQ(Part<skylift::WindSway>("Storm").TreeCount(), 2u) << "a post without a crown is no tree";
    float least = 1e9f, most = 0;
    float leanLeast = 1e9f, leanMost = 0;
    for (int i = 0; i < 60; ++i) {
        Run(0.5);
        const float w = glm::length(rain.wind);
        least = std::min(least, w);
        most = std::max(most, w);
        EXPECT_GT(rain.wind.x, 0) << "the rain blows downwind";
        const Vec3 up = near.Rotation() * Vec3(0, 1, 0);
        EXPECT_GT(up.x, 0.0f) << "the tree leans downwind";
        // up.y is the cosine of the lean. Rounding can push it just past 1, where acos gives NaN,
        // hence the clamp.
        const float lean = glm::degrees(std::acos(std::clamp(up.y, -1.0f, 1.0f)));
        leanLeast = std::min(leanLeast, lean);
        leanMost = std::max(leanMost, lean);
        EXPECT_LT(glm::distance(near.Position(), Vec3(0, 0, 40)), 1e-3f) << "about its foot";
    }
    EXPECT_GE(least, 6 - 1e-3f);
    EXPECT_LE(most, 12 + 1e-3f);
    EXPECT_GT(most - least, 2) << "the wind gusts";
    EXPECT_GT(leanMost - leanLeast, 2) << "and the tree moves with it";
    EXPECT_LE(leanMost, 8 * 1.2f);
    // A rotation and its negated quaternion are the same pose, so the absolute dot product is
    // compared with 1. It equals the cosine of half the angle between them, so this tolerance
    // allows roughly 0.16 degrees.
    EXPECT_NEAR(std::abs(glm::dot(far.LocalRotation(), farRest)), 1, 1e-6f) << "far off, nothing is moved";

    // No frame follows, so the tree must be put back as part of switching the storm off.
    Obj("Storm").SetActive(false);
    EXPECT_NEAR(std::abs(glm::dot(near.LocalRotation(), nearRest)), 1, 1e-6f)
        << "the storm over, it stands straight";
}

TEST_F(Weather, TheSurfaceBelowTellsLandFromWaterPastWhatHangsBelowTheHelicopter) {
    const std::vector<std::string> water{"Water", "Sea"};
    struct Case {
        const char* what;
        Vec3 from;
        float reach;
        bool found;
        bool wet;
        float height;
    };
    // The first and last cases look down at the same spot: from 10 m the ground is within the
    // reach of 20, from 30 m it is not. For the lake, the height wanted is that of the water's
    // surface, not the bed.
    const Case cases[] = {
        {"land", {0, 10, 0}, 20, true, false, 0},
        {"a lake whose volume reaches down to its bed", {300, 10, 0}, 20, true, true, 0.3f},
        {"the sea", {600, 10, 0}, 20, true, true, 0.2f},
        {"past a body and its bucket, and a ring that is no water", {0, 12, 60}, 20, true, false, 0},
        {"nothing below", {2000, 10, 0}, 20, false, false, 0},
        {"out of reach", {0, 30, 0}, 20, false, false, 0},
    };
    for (const Case& c : cases) {
        // A height no case expects, so a call that reports a hit without writing the height fails
        // the check.
        float height = -99;
        bool wet = false;
        EXPECT_EQ(skylift::SurfaceBelow(c.from, c.reach, water, &height, &wet), c.found) << c.what;
        if (!c.found) continue;
        EXPECT_EQ(wet, c.wet) << c.what;
        EXPECT_NEAR(height, c.height, 0.02f) << c.what;
    }
}

TEST_F(Weather, DownwashGrowsAsTheHelicopterSinksAndTheRotorSpinsUp) {
    skylift::RotorDownwash wash;
    wash.reach = 20;
    wash.fullRotor = 40;
    EXPECT_EQ(wash.Strength(25, 40), 0) << "out of reach";
    EXPECT_EQ(wash.Strength(2, 0), 0) << "the rotor at rest";
    EXPECT_NEAR(wash.Strength(0, 40), 1, 1e-6f);
    EXPECT_NEAR(wash.Strength(0, 80), 1, 1e-6f) << "never more than full";
    // Starting from zero makes the first step, at 19 m, prove that there is already some wash just
    // inside the reach. The comparison is strict, so a flat stretch on the way down fails too.
    float last = 0;
    for (float h = 19; h >= 0; h -= 1) {
        const float s = wash.Strength(h, 30);
        EXPECT_GT(s, last) << "at " << h << " m";
        last = s;
    }
}

TEST_F(Weather, FallingWaterSplashesOnTheFloorAndDebrisLiesWhereItFalls) {
    sky::Object* o = engine->CreateObject("Stream");
    o->GetTransform().SetPosition({0, 6, 0});
    auto* stream = o->AddComponent<ParticleEmitter>();
    stream->preset = sky::ParticlePreset::FallingWater;
    stream->floor = 1;
    stream->splash = 1;
    stream->Play();
    Run(1.5);
    // Without this the loop below would pass on an empty list and prove nothing.
    ASSERT_FALSE(stream->Particles().empty());
    for (const sky::Particle& p : stream->Particles())
        EXPECT_GE(p.position.y, 1 - 0.5f) << "none falls through";
    ASSERT_FALSE(stream->Splashes().empty()) << "it splashes where it lands";
    for (const sky::Particle& s : stream->Splashes()) EXPECT_GE(s.position.y, 1 - 0.5f);

    sky::Object* b = engine->CreateObject("Blast");
    b->GetTransform().SetPosition({0, 3, 0});
    auto* debris = b->AddComponent<ParticleEmitter>();
    debris->preset = sky::ParticlePreset::Debris;
    debris->Play();
    ASSERT_GT(debris->Particles().size(), 20u);
    Run(0.2);
    // Counts the pieces more than half a metre above the blast's own height of 3 m, early enough
    // that they have not yet come down again.
    const float rising = float(std::count_if(debris->Particles().begin(), debris->Particles().end(),
                                             [](const sky::Particle& p) { return p.position.y > 3.5f; }));
    EXPECT_GT(rising, float(debris->Particles().size()) / 2) << "flung up";
    Run(1.2);
    for (const sky::Particle& p : debris->Particles())
        EXPECT_GE(p.position.y, 2 - 1e-3f) << "lies on the ground";
}

}  // namespace
