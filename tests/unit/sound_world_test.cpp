// The world's sounds on a small fixture scene driven by the real loop, heard through a
// loopback device whose output the tests read: a sound spread over areas sits at their nearest
// point and fades with distance; the wind rises with speed (and holds a floor in a storm); a
// lightning strike flashes at once and its thunder comes when sound has come that far; the
// storm's own strikes keep to their intervals and draw nothing from the game's random numbers.
// Unheard (headless), none of it costs a voice or a synthesis.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <stdexcept>
#include <vector>

#include "audio/AudioListener.h"
#include "audio/AudioSource.h"
#include "audio/AudioSystem.h"
#include "core/Log.h"
#include "core/Random.h"
#include "effects/AreaSound.h"
#include "effects/StormWeather.h"
#include "effects/WindNoise.h"
#include "loop/Engine.h"
#include "named_objects.h"
#include "physics/Rigidbody.h"
#include "render/Light.h"

namespace {

using sky::Vec3;

constexpr int kRate = 44100;

// A steady 441 Hz tone, so loudness compares by RMS alone.
std::unique_ptr<sky::AudioClip> Tone() {
    std::vector<int16_t> samples(kRate);
    for (int i = 0; i < kRate; ++i)
        samples[size_t(i)] =
            int16_t(std::lround(12000.0 * std::sin(2 * std::numbers::pi * 441.0 * i / kRate)));
    return std::make_unique<sky::AudioClip>("test:tone", kRate, 1, std::move(samples));
}

class SoundWorld : public ::testing::Test {
protected:
    void SetUp() override { sky::SetLogToStderr(false); }
    void TearDown() override {
        sky::SetTimeScale(1);
        engine.reset();
    }
    void Start(bool heard = true) {
        engine.reset();
        engine = std::make_unique<sky::Engine>(sky::Engine::Config{SKY_TEST_SCENES, 0.02f, 1.0f / 3.0f});
        sky::AudioSystem::Config config;
        config.forceLoopback = true;
        config.unheard = !heard;
        audio = static_cast<sky::AudioSystem*>(engine->AddSystem(std::make_unique<sky::AudioSystem>(config)));
        audio->AddClip(Tone());
        engine->LoadSceneNow("sound_world");
        Frames(2);
    }
    void Frames(int n, double dt = 1.0 / 60) {
        for (int i = 0; i < n; ++i) engine->RunFrame(dt);
    }
    sky::Object& Obj(const char* name) const {
        sky::Object* o = sky::test::AnyNamed(*engine, name);
        if (!o) throw std::runtime_error(std::string("no object ") + name);
        return *o;
    }
    template <class T>
    T& Part(const char* name) const {
        return *Obj(name).GetComponent<T>();
    }
    // RMS of the next tenth of a second of output, after the gain ramps have settled.
    float Loudness() {
        std::vector<float> out;
        audio->Device().Render(size_t(0.05 * kRate), out);
        audio->Device().Render(size_t(0.1 * kRate), out);
        double sum = 0;
        for (float v : out) sum += double(v) * v;
        return float(std::sqrt(sum / double(out.size())));
    }
    // Only one source sounding: the others are stopped.
    void Solo(const std::string& name) {
        for (const char* other : {"Wind", "Traffic"})
            if (other != name) Obj(other).SetActive(false);
    }
    void Listen(Vec3 at) { Obj("Ears").GetTransform().SetPosition(at); }

    std::unique_ptr<sky::Engine> engine;
    sky::AudioSystem* audio = nullptr;
};

TEST_F(SoundWorld, AreaSoundSitsAtTheNearestPointAndFadesWithDistance) {
    Start();
    Solo("Traffic");
    const struct {
        Vec3 listener, source;
    } cases[] = {
        {{200, 15, 0}, {200, 0, 0}},     // over the block: right below
        {{0, 2, 0}, {100, 0, 0}},        // beside it: its nearest edge
        {{0, 300, 700}, {0, 0, 600}},    // beyond the second area: its far end
        {{400, 50, 200}, {300, 0, 50}},  // off a corner
    };
    for (const auto& c : cases) {
        Listen(c.listener);
        Frames(1);
        const Vec3 at = Obj("Traffic").GetTransform().Position();
        EXPECT_LT(glm::distance(at, c.source), 1e-3f)
            << c.listener.x << "," << c.listener.y << "," << c.listener.z;
    }
    // Heard through OpenAL's fall-off: full inside its near distance (20 m), then as 20 / d.
    std::vector<float> levels;
    for (float height : {10.0f, 40.0f, 160.0f}) {
        Listen({200, height, 0});
        Frames(2);
        levels.push_back(Loudness());
    }
    ASSERT_GT(levels[0], 0.05f);
    EXPECT_NEAR(levels[1] / levels[0], 20.0f / 40.0f, 0.03f);
    EXPECT_NEAR(levels[2] / levels[0], 20.0f / 160.0f, 0.03f);
}

TEST_F(SoundWorld, WindRisesWithSpeedAndHoldsAFloorInAStorm) {
    Start();
    Solo("Wind");
    auto& wind = Part<skylift::WindNoise>("Wind");
    auto& body = Part<sky::Rigidbody>("Body");
    // The level for a speed: silent hovering, full at full speed, rising all the way between.
    float previous = -1;
    for (float speed : {0.0f, 4.0f, 10.0f, 20.0f, 30.0f, 36.0f, 60.0f}) {
        const float level = wind.LevelFor(speed);
        EXPECT_GE(level, previous) << speed;
        previous = level;
    }
    EXPECT_EQ(wind.LevelFor(0), 0);
    EXPECT_EQ(wind.LevelFor(36), 1);

    // Heard: the loop plays at the source's volume at full speed, and follows within a second.
    body.SetVelocity({0, 0, 40});
    Frames(90);
    EXPECT_NEAR(wind.Level(), 1.0f, 0.01f);
    EXPECT_NEAR(Part<sky::AudioSource>("Wind").volume, 0.5f, 0.01f);
    const float fast = Loudness();
    body.SetVelocity({12, 0, 0});
    Frames(90);
    const float slower = Loudness();
    EXPECT_GT(slower, 0.05f * fast);
    EXPECT_LT(slower, 0.5f * fast);
    EXPECT_GT(Part<sky::AudioSource>("Wind").pitch, wind.lowPitch);
    body.SetVelocity({0, 0, 0});
    Frames(90);
    EXPECT_LT(Loudness(), 0.01f * fast) << "hovering, no wind";

    Obj("Storm").SetActive(true);
    Frames(90);
    EXPECT_NEAR(wind.Level(), wind.stormLevel, 0.01f) << "a storm blows while the helicopter hovers";
    Obj("Storm").SetActive(false);
    Frames(90);
    EXPECT_LT(wind.Level(), 0.01f);
}

TEST_F(SoundWorld, ThunderComesWhenSoundHasComeThatFarAndTheFlashComesAtOnce) {
    Start();
    Solo("none");
    Obj("Storm").SetActive(true);
    auto& storm = Part<skylift::StormWeather>("Storm");
    ASSERT_EQ(skylift::StormWeather::instance, &storm);
    // Only the strikes the test makes.
    storm.strikeInterval = {0, 0};
    Obj("Storm").SetActive(false);
    Obj("Storm").SetActive(true);
    Frames(1);
    std::vector<float> heard;
    storm.onLightning.AddListener(
        [&](const sky::MethodArg& a) { heard.push_back(std::get<float>(a.value)); });
    auto& a = Part<sky::AudioSource>("ThunderA");
    auto& b = Part<sky::AudioSource>("ThunderB");
    sky::Light& sun = *sky::Light::Sun();

    // 686 m away: the flash at once, the far roll two seconds later, from where it struck.
    storm.Lightning({0, 0, 686});
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_NEAR(heard[0], 686, 0.5f);
    EXPECT_GT(sun.intensity, 1.5f) << "the scene lights up";
    Frames(30);
    EXPECT_FLOAT_EQ(sun.intensity, 1) << "and falls dark again";
    sky::SetTimeScale(0);
    Frames(300);
    EXPECT_FALSE(a.IsPlaying() || b.IsPlaying()) << "paused, the thunder waits";
    sky::SetTimeScale(1);
    Frames(85);  // 1.92 s of game time in all
    EXPECT_FALSE(a.IsPlaying() || b.IsPlaying());
    Frames(10);
    ASSERT_TRUE(a.IsPlaying());
    EXPECT_EQ(a.clip, "synth:thunder");
    EXPECT_LT(glm::distance(a.GetTransform().Position(), Vec3(0, 0, 686)), 1e-3f);

    // A far strike while the first still rolls takes the other source and the far roll.
    storm.Lightning({1500, 0, 0});
    Frames(int(1500.0 / 343 * 60) + 5);
    EXPECT_TRUE(a.IsPlaying());
    ASSERT_TRUE(b.IsPlaying());
    EXPECT_EQ(b.clip, "synth:thunder_far");
    Obj("Ears").GetTransform().SetPosition({300, 0, 0});
    Frames(1);
    EXPECT_LT(glm::distance(b.GetTransform().Position(), Vec3(1500, 0, 0)), 1e-3f)
        << "the thunder stays where it struck";
    EXPECT_EQ(storm.strikes, 2);
    EXPECT_EQ(heard.size(), 2u);
    EXPECT_EQ(storm.ThunderOnItsWay(), 0u);

    // The storm ends: nothing more on its way, the sun as it was.
    storm.Lightning({0, 0, 900});
    Obj("Storm").SetActive(false);
    EXPECT_EQ(skylift::StormWeather::instance, nullptr);
    EXPECT_EQ(storm.ThunderOnItsWay(), 0u);
    EXPECT_FLOAT_EQ(sun.intensity, 1);
}

TEST_F(SoundWorld, TheStormStrikesAtItsIntervalsTheSameOnEveryRunAndLeavesTheGameRandomAlone) {
    auto strikeTimes = [&] {
        Start(false);
        Obj("Storm").SetActive(true);
        auto& storm = Part<skylift::StormWeather>("Storm");
        std::vector<double> at;
        storm.onLightning.AddListener([&](const sky::MethodArg&) { at.push_back(engine->Time()); });
        sky::Random::Global().Seed(7);
        for (int i = 0; i < 120 * 20; ++i) engine->RunFrame(0.05);
        EXPECT_EQ(sky::Random::Global().Range(0, 1000000), sky::Random(7).Range(0, 1000000))
            << "the storm drew from the game's random numbers";
        return at;
    };
    const std::vector<double> first = strikeTimes();
    ASSERT_GE(first.size(), 120u / 15 - 1);
    ASSERT_LE(first.size(), 120u / 6 + 1);
    for (size_t i = 1; i < first.size(); ++i) {
        EXPECT_GE(first[i] - first[i - 1], 6 - 0.06);
        EXPECT_LE(first[i] - first[i - 1], 15 + 0.06);
    }
    EXPECT_EQ(strikeTimes(), first);
}

TEST_F(SoundWorld, UnheardNoneOfItPlaysOrSynthesises) {
    Start(false);
    Obj("Storm").SetActive(true);
    Part<sky::Rigidbody>("Body").SetVelocity({0, 0, 30});
    Frames(60);
    EXPECT_FALSE(Part<sky::AudioSource>("Wind").IsPlaying());
    EXPECT_FALSE(Part<sky::AudioSource>("Traffic").IsPlaying());
    EXPECT_EQ(audio->VoiceCount(), 0);
    // A strike still plays its thunder (its timing holds), on a silent stand-in of the clip.
    Part<skylift::StormWeather>("Storm").Lightning({0, 0, 100});
    Frames(30);
    EXPECT_TRUE(Part<sky::AudioSource>("ThunderA").IsPlaying());
    const sky::AudioClip* thunder = audio->Clip("synth:thunder");
    ASSERT_NE(thunder, nullptr);
    EXPECT_EQ(thunder->SampleRate(), sky::AudioSystem::kUnheardLoopbackRate);
    EXPECT_TRUE(
        std::all_of(thunder->Samples().begin(), thunder->Samples().end(), [](int16_t s) { return s == 0; }));
}

}  // namespace
