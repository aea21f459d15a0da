/*
 * Plays clips through the engine's audio system on a loopback device, so that a test can draw the
 * mixed samples and measure loudness, pitch and left-right balance as numbers. The fixture builds
 * a fresh engine for each test. A test then adds the audio system, makes sources, changes a
 * setting and renders, letting a short stretch go by before it measures. Where nobody listens,
 * only the clock is moved and the playing state checked. The last tests need no engine: they
 * decode WAV bytes built in memory, good and broken, and look at synthesised samples directly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numbers>

#include "audio/AudioClip.h"
#include "audio/AudioListener.h"
#include "audio/AudioSource.h"
#include "audio/AudioSynth.h"
#include "audio/AudioSystem.h"
#include "core/Log.h"
#include "data/SceneFile.h"
#include "loop/Engine.h"
#include "reflect/Reflect.h"

using namespace sky;

namespace {

// Also the rate at which heard loopback output is read: Render turns seconds into frames with it
// and Frequency turns counts back into hertz, so it has to match the device.
constexpr int kRate = 44100;

// One second of a 441 Hz sine: a whole number of cycles, so it loops cleanly.
std::unique_ptr<AudioClip> SineClip(const std::string& name, float hz = 441.0f) {
    // At 441 Hz one cycle takes exactly 100 samples, so the second holds 441 whole cycles. The
    // peak of 16000 is about half of full scale, which leaves headroom.
    std::vector<int16_t> samples(kRate);
    for (int i = 0; i < kRate; ++i)
        samples[size_t(i)] = int16_t(std::lround(16000.0 * std::sin(2 * std::numbers::pi * hz * i / kRate)));
    return std::make_unique<AudioClip>(name, kRate, 1, std::move(samples));
}

// Little WAV writer for the decoding cases.
struct Wav {
    // The defaults describe a valid 16-bit mono file. blockAlign is not derived: a test that
    // changes channels or bits must set it to channels * bits / 8 itself, or leave it wrong on
    // purpose.
    uint16_t format = 1, channels = 1, bits = 16, blockAlign = 2;
    uint32_t rate = 22050;
    std::vector<uint8_t> data;
    // Added to the true sizes when the header is written, so a test can make the header lie while
    // the data stays as it is.
    int64_t riffSizeDelta = 0, dataSizeDelta = 0;
    std::string magic = "RIFF";
    // SIZE_MAX keeps the whole file; a smaller value cuts the finished bytes there.
    size_t truncateTo = SIZE_MAX;

    // Writes a 44-byte header, made of the RIFF tag, size and WAVE, a 16-byte fmt chunk and the
    // data chunk's head, and then the data. Nothing is checked, so that broken files can be
    // written too.
    std::vector<uint8_t> Bytes() const {
        std::vector<uint8_t> b;
        // Lowest byte first, as WAV wants it, whatever the byte order of the host.
        auto u32 = [&](uint32_t v) {
            for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
        };
        auto u16 = [&](uint16_t v) {
            b.push_back(uint8_t(v));
            b.push_back(uint8_t(v >> 8));
        };
        // Copies exactly four characters, so a replacement for magic must be at least that long.
        auto tag = [&](const char* t) { b.insert(b.end(), t, t + 4); };
        tag(magic.c_str());
        // The RIFF size leaves out the first 8 bytes: 36 bytes of header remain, so 400 bytes of
        // data give 436.
        u32(uint32_t(int64_t(36 + data.size()) + riffSizeDelta));
        tag("WAVE");
        tag("fmt ");
        u32(16);
        u16(format);
        u16(channels);
        u32(rate);
        u32(rate * blockAlign);
        u16(blockAlign);
        u16(bits);
        tag("data");
        // The sum is made in 64 signed bits and then cut to 32, so a negative result wraps: 400
        // bytes with a delta of -401 gives 0xFFFFFFFF.
        u32(uint32_t(int64_t(data.size()) + dataSizeDelta));
        b.insert(b.end(), data.begin(), data.end());
        // Cut last, so the header still states the full sizes and the file looks broken off.
        if (b.size() > truncateTo) b.resize(truncateTo);
        return b;
    }
};

// Holds the engine, its audio system and the measuring helpers. `audio` is null until a test adds
// the system, so Render may only be called after that. Two tests call SetUp and TearDown
// themselves to get a new engine for each of their cases.
class AudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetLogToStderr(false);
        assetDir = std::filesystem::path(::testing::TempDir()) / "skylift_audio_assets";
        // The folder is shared by the tests and not emptied, so a file written by one may still be
        // there for the next. Creating it again does no harm.
        std::filesystem::create_directories(assetDir / "audio");
        engine = std::make_unique<Engine>(Engine::Config{assetDir.string(), 0.02f, 1.0f / 3.0f});
    }
    // Resetting an empty pointer does nothing, so a test may call this itself before the framework
    // does. `audio` keeps its old value and must not be used until a system is added again.
    void TearDown() override { engine.reset(); }

    // Forces the loopback device so that no sound hardware is needed, and registers the sine so
    // that sources can name it as "test:sine". Call it before making sources that play.
    AudioSystem* StartAudio(int maxVoices = 32, bool unheard = false) {
        AudioSystem::Config config;
        config.forceLoopback = true;
        config.unheard = unheard;
        config.maxVoices = maxVoices;
        audio = static_cast<AudioSystem*>(engine->AddSystem(std::make_unique<AudioSystem>(config)));
        audio->AddClip(SineClip("test:sine"));
        return audio;
    }

    // A source set up before it joins the scene, as the scene reader does it.
    AudioSource* MakeSource(const std::string& name, const std::string& clip, bool loop,
                            bool playOnEnable = false) {
        // The fields are filled in before AddComponent, because a source with playOnEnable starts
        // as it joins the object and needs its clip by then.
        Object* o = engine->CreateObject(name);
        auto owned = std::make_unique<AudioSource>();
        owned->clip = clip;
        owned->loop = loop;
        owned->playOnEnable = playOnEnable;
        return static_cast<AudioSource*>(o->AddComponent(std::move(owned), &TypeOf<AudioSource>(), 0));
    }

    // Interleaved stereo output of the next `seconds` of sound.
    std::vector<float> Render(double seconds) {
        // An update of zero seconds gives the audio system a turn to take up changed settings and
        // moved objects before samples are drawn, without moving its clock.
        audio->Update(0);
        std::vector<float> out;
        // Counted in frames, and each frame is two floats: 0.5 seconds is 22050 frames, or 44100
        // values.
        audio->Device().Render(size_t(seconds * kRate), out);
        return out;
    }

    // Runs whole engine frames: playback advances through the loop's own render step.
    void Frames(int n, double seconds = 1.0 / 60) {
        for (int i = 0; i < n; ++i) engine->RunFrame(seconds);
    }

    // Channel 0 is the left ear and 1 the right; the step of 2 holds for stereo only.
    static std::vector<float> Channel(const std::vector<float>& stereo, int channel) {
        std::vector<float> out;
        for (size_t i = size_t(channel); i < stereo.size(); i += 2) out.push_back(stereo[i]);
        return out;
    }
    static float Peak(const std::vector<float>& s) {
        float peak = 0;
        for (float v : s) peak = std::max(peak, std::fabs(v));
        return peak;
    }
    static float Rms(const std::vector<float>& s) {
        double sum = 0;
        for (float v : s) sum += double(v) * v;
        return s.empty() ? 0.0f : float(std::sqrt(sum / double(s.size())));
    }
    // Frequency from upward zero crossings.
    static double Frequency(const std::vector<float>& mono) {
        // Each cycle crosses upward once. Half a second of 441 Hz has about 220 crossings, so one
        // more or fewer shifts the result by 2 Hz, well inside the tolerances used. Needs a single
        // channel that is not empty, as the length is the divisor.
        int crossings = 0;
        for (size_t i = 1; i < mono.size(); ++i)
            if (mono[i - 1] < 0 && mono[i] >= 0) ++crossings;
        return crossings * double(kRate) / double(mono.size());
    }

    std::filesystem::path assetDir;
    std::unique_ptr<Engine> engine;
    // Owned by the engine; valid only as long as the engine it was added to.
    AudioSystem* audio = nullptr;
};

TEST_F(AudioTest, PitchScalesTheRenderedFrequency) {
    StartAudio();
    AudioSource* source = MakeSource("Tone", "test:sine", true);
    source->Play();
    Render(0.05);  // past the start-up ramp
    double base = Frequency(Channel(Render(0.5), 0));
    EXPECT_NEAR(base, 441.0, 441.0 * 0.02);

    // Compared with the measured base rather than with 441, so an error common to both cancels
    // out. Pitch 1.5 should give about 661.5 Hz.
    for (float pitch : {1.5f, 0.5f, 2.0f}) {
        source->SetPitch(pitch);
        Render(0.05);
        double f = Frequency(Channel(Render(0.5), 0));
        EXPECT_NEAR(f / base, pitch, pitch * 0.03) << "pitch " << pitch;
    }

    // NaN is refused with a warning, and the pitch stays at 2, the last value set by the loop
    // above.
    LogCapture log;
    source->SetPitch(std::nanf(""));
    EXPECT_TRUE(log.HasContaining(LogLevel::Warning, "pitch must be a number"));
    EXPECT_FLOAT_EQ(source->pitch, 2.0f);
}

TEST_F(AudioTest, MuteMasterAndSourceVolumesMultiply) {
    StartAudio();
    AudioSource* source = MakeSource("Tone", "test:sine", true);
    source->Play();
    Render(0.05);
    // Loudness with nothing turned down. The cases are checked as a ratio to it, so they do not
    // depend on the clip's own level.
    float full = Rms(Render(0.2));
    ASSERT_GT(full, 0.05f);

    struct Case {
        bool muted;
        float master, volume, expected;
    };
    // The factors multiply: master 0.5 with volume 0.5 leaves 0.25 of the full level. Muting wins
    // over both.
    const Case cases[] = {
        {true, 1, 1, 0},       {false, 0.5f, 1, 0.5f}, {false, 1, 0.25f, 0.25f}, {false, 0.5f, 0.5f, 0.25f},
        {true, 0.5f, 0.5f, 0},
    };
    for (const Case& c : cases) {
        audio->SetMuted(c.muted);
        audio->SetMasterVolume(c.master);
        source->SetVolume(c.volume);
        Render(0.05);  // gain changes are ramped
        auto out = Render(0.2);
        // Silence is checked by its highest sample, since the 0.03 allowed for a ratio would let a
        // faint sound through.
        if (c.expected == 0)
            EXPECT_LT(Peak(out), 1e-5f) << "muted is silent";
        else
            EXPECT_NEAR(Rms(out) / full, c.expected, 0.03f) << c.master << " x " << c.volume;
        EXPECT_TRUE(source->IsPlaying()) << "muting does not stop playback";
    }
}

TEST_F(AudioTest, GroupVolumeScalesOnlyItsOwnSources) {
    StartAudio();
    AudioSource* source = MakeSource("Engine", "test:sine", true);
    source->group = "engine";
    source->Play();
    Render(0.05);
    // Measured before any group volume is set, so it also relies on groups starting at full
    // volume.
    const float full = Rms(Render(0.2));
    ASSERT_GT(full, 0.05f);

    struct Case {
        const char* group;  // the source's group
        float engine, effects, expected;
    };
    // Turning down the other group must change nothing, and "other", which is never given a
    // volume, plays in full even with both named groups at 0.
    const Case cases[] = {
        {"engine", 0.5f, 1, 0.5f}, {"engine", 1, 0, 1}, {"effects", 1, 0.25f, 0.25f},
        {"effects", 0, 1, 1},      {"other", 0, 0, 1},  {"engine", 0, 1, 0},
    };
    for (const Case& c : cases) {
        source->group = c.group;
        audio->SetGroupVolume("engine", c.engine);
        audio->SetGroupVolume("effects", c.effects);
        Render(0.05);
        auto out = Render(0.2);
        if (c.expected == 0)
            EXPECT_LT(Peak(out), 1e-5f) << c.group;
        else
            EXPECT_NEAR(Rms(out) / full, c.expected, 0.03f) << c.group << " " << c.engine << " " << c.effects;
    }
    // The last case left "engine" at 0, so that is the value a refused NaN must keep. A number out
    // of range is clamped instead: 7 becomes 1.
    LogCapture log;
    audio->SetGroupVolume("engine", std::nanf(""));
    EXPECT_TRUE(log.HasContaining(LogLevel::Warning, "volume of \"engine\" must be a number"));
    EXPECT_FLOAT_EQ(audio->GroupVolume("engine"), 0);
    audio->SetGroupVolume("engine", 7);
    EXPECT_FLOAT_EQ(audio->GroupVolume("engine"), 1);
}

TEST_F(AudioTest, OneShotFinishesAndGivesBackItsVoice) {
    // Also where nobody hears it (headless runs): mixed seldom, at a low rate, it still ends.
    for (bool unheard : {false, true}) {
        // The framework has already run SetUp for the first round; the TearDown at the end of that
        // round leaves no engine for the second.
        if (!engine) SetUp();
        StartAudio(32, unheard);
        AudioSource* beep = MakeSource("Pickup", "synth:beep", false);
        beep->Play();
        EXPECT_TRUE(beep->IsPlaying());
        EXPECT_EQ(audio->VoiceCount(), 1);
        // Ten frames of 0.03 seconds are 0.3 seconds. An unheard voice may not have been looked at
        // by then, so only the heard run must have ended; after ten more both must have.
        Frames(10, 0.03);  // twice the beep's length
        EXPECT_TRUE(beep->IsPlaying() == false || unheard) << "heard: ends within the frames";
        Frames(10, 0.03);  // and one unheard update more
        EXPECT_FALSE(beep->IsPlaying()) << unheard;
        EXPECT_EQ(audio->VoiceCount(), 0) << unheard;
        EXPECT_EQ(audio->Device().SampleRate(), unheard ? AudioSystem::kUnheardLoopbackRate : kRate);
        TearDown();
    }
}

// Where nobody listens nothing is mixed: the clock keeps each voice's place in its clip, at its
// pitch, so that a sound ends when it would have been heard to end.
TEST_F(AudioTest, UnheardPlaybackKeepsTime) {
    // Each case plays the one-second sine to its middle, does `midway` there if it is set, and
    // then checks the playing state at two later times.
    struct Case {
        const char* what;
        float pitch;
        bool loop;
        std::function<void(AudioSource&)> midway;  ///< done at half the clip's length
        double playingUntil, over;                 ///< in clip lengths from the start
    };
    const Case cases[] = {
        {"as recorded", 1, false, nullptr, 0.95, 1.05},
        {"twice as fast", 2, false, nullptr, 0.45, 0.55},
        {"paused for a while", 1, false,
         [this](AudioSource& s) {
             // These three seconds go straight to the audio system and are not counted in `at`.
             // The sound must still end near 1.0, which shows that a paused voice keeps its place.
             s.Pause();
             audio->Update(3);
             s.UnPause();
         },
         0.95, 1.05},
        {"played again", 1, false, [](AudioSource& s) { s.Play(); }, 1.45, 1.55},
        {"looping", 1, true, nullptr, 6, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The framework has already set up an engine, so it is dropped first; each case then
        // starts with a new one and no voices left over.
        TearDown();
        SetUp();
        StartAudio(32, true);
        AudioSource* s = MakeSource("Sine", "test:sine", c.loop);
        s->pitch = c.pitch;
        s->Play();
        const double length = audio->Clip("test:sine")->Length();
        double at = 0;
        // Moves the clock to a point given in clip lengths, in steps of at most 0.05 seconds with
        // the last one shortened to land on it. The 1e-9 keeps rounding from adding a tiny extra
        // step. A point already passed does nothing.
        auto until = [&](double lengths) {
            while (at + 1e-9 < lengths * length) {
                const double step = std::min(0.05, lengths * length - at);
                audio->Update(step);
                at += step;
            }
        };
        until(0.5);
        if (c.midway) c.midway(*s);
        until(c.playingUntil);
        EXPECT_TRUE(s->IsPlaying()) << "at " << at;
        until(c.over);
        // Only the loop may still play here. The sound played again at 0.5 ends near 1.5, since
        // Play starts it from the beginning.
        EXPECT_EQ(s->IsPlaying(), c.loop) << "at " << at;
    }
}

TEST_F(AudioTest, StopPauseDisableAndRemove) {
    StartAudio();
    AudioSource* source = MakeSource("Rotor", "synth:engine", true);
    source->Play();
    Frames(3);
    EXPECT_TRUE(source->IsPlaying());

    source->Pause();
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_TRUE(source->IsPaused());
    source->UnPause();
    EXPECT_TRUE(source->IsPlaying());

    source->Stop();
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_EQ(audio->VoiceCount(), 0);

    source->Play();
    // Nothing stops the source directly: switching off its object has to reach the component and
    // give back the voice.
    source->GetObject().SetActive(false);
    EXPECT_FALSE(source->IsPlaying()) << "an inactive object stops its sound";
    EXPECT_EQ(audio->VoiceCount(), 0);

    LogCapture log;
    source->Play();
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_TRUE(log.HasContaining(LogLevel::Warning, "cannot play while disabled"));

    // The source has playOnEnable off, so switching the object on does not start it and Play is
    // called again.
    source->GetObject().SetActive(true);
    source->Play();
    EXPECT_EQ(audio->VoiceCount(), 1);
    // A whole frame runs before the count is read, so the test does not depend on Destroy taking
    // effect at once.
    engine->Destroy(source);
    engine->RunFrame(1.0 / 60);
    EXPECT_EQ(audio->VoiceCount(), 0) << "removal frees the OpenAL source";
}

TEST_F(AudioTest, PlayOnEnableStartsWithTheObject) {
    StartAudio();
    AudioSource* source = MakeSource("Rotor", "synth:engine", true, true);
    // No Play call: joining the object was enough. Switching the component off and on must start
    // it again, not just the first time.
    EXPECT_TRUE(source->IsPlaying());
    source->SetEnabled(false);
    EXPECT_FALSE(source->IsPlaying());
    source->SetEnabled(true);
    EXPECT_TRUE(source->IsPlaying());
}

TEST_F(AudioTest, SceneFileSourcePlaysOnEnable) {
    StartAudio();
    auto doc = nlohmann::json::parse(R"({"objects": [{"name": "Helicopter", "components": [
        {"type": "AudioSource", "clip": "synth:engine", "loop": true, "playOnEnable": true, "pitch": 1.2,
         "volume": 0.8, "spatial": true, "minDistance": 3, "maxDistance": 200}]}]})");
    auto roots = BuildScene(doc, "inline", *engine);
    ASSERT_EQ(roots.size(), 1u);
    // BuildScene hands over roots that belong to nobody yet; ownership moves to the engine here,
    // and the sound is expected only after that.
    Object* heli = engine->Attach(std::move(roots[0]));
    auto* source = heli->GetComponent<AudioSource>();
    ASSERT_NE(source, nullptr);
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_FLOAT_EQ(source->pitch, 1.2f);
    EXPECT_TRUE(source->spatial);
    // Calls Stop by its name through reflection, without using the C++ type.
    EXPECT_TRUE(source->CallMethod("Stop"));
    EXPECT_FALSE(source->IsPlaying());
}

TEST_F(AudioTest, VoiceCapTakesPausedThenOldestOneShot) {
    StartAudio(2);
    AudioSource* rotor = MakeSource("Rotor", "test:sine", true);
    AudioSource* shot1 = MakeSource("Shot1", "synth:explosion", false);
    AudioSource* shot2 = MakeSource("Shot2", "synth:explosion", false);
    rotor->Play();
    shot1->Play();
    // Both voices are taken by now. The loop is older than shot1 but is spared, so shot1 loses its
    // voice.
    shot2->Play();
    EXPECT_EQ(audio->VoiceCount(), 2);
    EXPECT_TRUE(rotor->IsPlaying()) << "a loop outlives one-shots";
    EXPECT_FALSE(shot1->IsPlaying()) << "the oldest one-shot gave way";
    EXPECT_TRUE(shot2->IsPlaying());

    // Now shot2 is the only one-shot and would be next to go, but the paused loop is taken before
    // it. Having lost its voice, the rotor no longer counts as paused.
    rotor->Pause();
    shot1->Play();
    EXPECT_FALSE(rotor->IsPaused()) << "a paused source gives way first";
    EXPECT_TRUE(shot1->IsPlaying());
    EXPECT_TRUE(shot2->IsPlaying());
    EXPECT_EQ(audio->VoiceCount(), 2);
}

// World axes are x right, y up, z forward; OpenAL's are right-handed. A mistake in the
// conversion swaps left and right.
TEST_F(AudioTest, SpatialSourcesPanToTheirSide) {
    StartAudio();
    Object* ears = engine->CreateObject("Camera");
    ears->AddComponent<AudioListener>();
    // The sine has one channel, which matters here: OpenAL places mono sounds in space but plays
    // stereo ones as they are.
    AudioSource* source = MakeSource("Rotor", "test:sine", true);
    source->spatial = true;
    source->Play();

    struct Case {
        float listenerYaw;
        Vec3 sourcePosition;
        bool louderOnRight;
    };
    // Turning the listener by 180 degrees swaps the sides for the same source. At yaw 90 the right
    // ear points to -z, so a source at z = -5 is louder there.
    const Case cases[] = {
        {0, {5, 0, 0}, true},    {0, {-5, 0, 0}, false},
        {180, {5, 0, 0}, false}, {90, {0, 0, 5}, false},  // facing +x, +z is on the left
        {90, {0, 0, -5}, true},
    };
    for (const Case& c : cases) {
        ears->GetTransform().SetEulerAngles({0, c.listenerYaw, 0});
        source->GetTransform().SetPosition(c.sourcePosition);
        Render(0.05);
        auto out = Render(0.1);
        float left = Rms(Channel(out, 0)), right = Rms(Channel(out, 1));
        // Only which side is louder is checked, so the panning law and the distance curve may
        // change without breaking this.
        EXPECT_EQ(right > left, c.louderOnRight)
            << "yaw " << c.listenerYaw << " source " << c.sourcePosition.x << "," << c.sourcePosition.z
            << ": left " << left << " right " << right;
    }
}

TEST_F(AudioTest, MissingDeviceFallsBackToLoopback) {
    LogCapture log;
    // StartAudio is not used because it forces loopback, and here the fallback itself is tested.
    // So "test:sine" is not registered and the source plays a synthesised clip.
    AudioSystem::Config config;
    config.deviceName = "no such sound device";
    audio = static_cast<AudioSystem*>(engine->AddSystem(std::make_unique<AudioSystem>(config)));
    EXPECT_TRUE(audio->HasDevice());
    EXPECT_TRUE(audio->Device().IsLoopback());
    EXPECT_TRUE(log.HasContaining(LogLevel::Warning, "loopback"));
    AudioSource* source = MakeSource("Rotor", "synth:engine", true);
    source->Play();
    Frames(2);
    EXPECT_TRUE(source->IsPlaying());
}

TEST_F(AudioTest, WavFileUnderTheAssetFolderPlays) {
    StartAudio();
    Wav wav;
    // 4410 frames of two bytes are 0.2 seconds at 22050 Hz. Only high bytes are set, giving
    // samples of 0x4000 and 0xC000, that is +16384 and -16384. The sign changes every 50 bytes, or
    // 25 frames, so the wave is 441 Hz.
    wav.data.assign(4410 * 2, 0);
    for (size_t i = 0; i < wav.data.size(); i += 2)
        wav.data[i + 1] = (i / 50) % 2 ? 0x40 : 0xc0;  // a square wave
    auto bytes = wav.Bytes();
    // The stream is a temporary, so the file is closed and complete at the end of this statement,
    // before it is loaded.
    std::ofstream(assetDir / "audio" / "square.wav", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));

    const AudioClip* clip = AudioClip::Load("square");
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->FrameCount(), 4410u);
    // The same pointer comes back, so the clip was not decoded a second time.
    EXPECT_EQ(AudioClip::Load("square"), clip) << "cached";
    AudioSource* source = MakeSource("Horn", "square", true);
    source->Play();
    Render(0.02);
    EXPECT_GT(Rms(Render(0.1)), 0.05f);
}

TEST_F(AudioTest, UnknownClipsAreLoggedOnceAndGiveNull) {
    StartAudio();
    LogCapture log;
    EXPECT_EQ(AudioClip::Load("synth:trumpet"), nullptr);
    EXPECT_EQ(AudioClip::Load("no_such_file"), nullptr);
    EXPECT_EQ(AudioClip::Load("no_such_file"), nullptr);
    EXPECT_EQ(AudioClip::Load("../secret"), nullptr);
    // Four loads but three errors: the second try for "no_such_file" returns null without logging
    // again.
    EXPECT_EQ(log.Count(LogLevel::Error), 3u);
    AudioSource* source = MakeSource("Rotor", "no_such_file", true);
    source->Play();
    EXPECT_FALSE(source->IsPlaying());
}

TEST_F(AudioTest, ExistsTellsWhichClipsCanBeHadWithoutLoadingThem) {
    // No audio system is added in this test: asking whether a clip exists needs only the engine's
    // asset folder.
    Wav wav;
    wav.data.assign(64, 0);
    auto bytes = wav.Bytes();
    std::ofstream(assetDir / "audio" / "horn.wav", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    LogCapture log;
    const struct {
        const char* name;
        bool exists;
    } cases[] = {{"synth:engine", true},  {"synth:warning", true}, {"synth:trumpet", false}, {"horn", true},
                 {"no_such_file", false}, {"../secret", false},    {"#audio", false},        {"", false}};
    for (const auto& c : cases) EXPECT_EQ(AudioClip::Exists(c.name), c.exists) << c.name;
    EXPECT_TRUE(log.Entries().empty()) << "asking logs nothing";
}

TEST(AudioClipTest, DecodesPcmWav) {
    Wav mono8;
    mono8.bits = 8;
    mono8.blockAlign = 1;
    mono8.data = {0, 128, 255};
    auto a = AudioClip::FromWav(mono8.Bytes(), "mono8");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->Channels(), 1);
    EXPECT_EQ(a->SampleRate(), 22050);
    // Eight-bit WAV samples are unsigned with rest at 128 and are widened by (v - 128) * 256: 0
    // gives -32768, 128 gives 0 and 255 gives 32512.
    EXPECT_EQ(a->Samples(), (std::vector<int16_t>{-32768, 0, 32512}));

    Wav stereo16;
    stereo16.channels = 2;
    stereo16.blockAlign = 4;
    stereo16.data = {0x01, 0x00, 0xff, 0xff, 0x00,
                     0x80, 0xff, 0x7f, 0x99};  // odd byte: half a frame, dropped
    auto b = AudioClip::FromWav(stereo16.Bytes(), "stereo16");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->Channels(), 2);
    EXPECT_EQ(b->FrameCount(), 2u);
    // The bytes pair up low first: 01 00 is 1, ff ff is -1, 00 80 is -32768 and ff 7f is 32767.
    // Nine bytes hold two whole frames of four.
    EXPECT_EQ(b->Samples(), (std::vector<int16_t>{1, -1, -32768, 32767}));
}

TEST(AudioClipTest, BrokenWavIsRejectedWithALoggedError) {
    SetLogToStderr(false);
    Wav good;
    good.data.assign(400, 0);
    struct Case {
        const char* what;
        Wav wav;
    };
    std::vector<Case> cases;
    // Each case copies the good file and spoils one thing, keeping the other fields in step, so
    // that a rejection points to that one check.
    auto add = [&](const char* what, auto change) {
        Wav w = good;
        change(w);
        cases.push_back({what, w});
    };
    add("empty", [](Wav& w) { w.truncateTo = 0; });
    // 30 bytes end inside the fmt chunk, while 200 end after the 44-byte header, inside the
    // samples.
    add("truncated header", [](Wav& w) { w.truncateTo = 30; });
    add("truncated data", [](Wav& w) { w.truncateTo = 200; });
    add("wrong magic", [](Wav& w) { w.magic = "RIFX"; });
    add("float samples", [](Wav& w) { w.format = 3; });
    add("24-bit samples", [](Wav& w) { w.bits = 24, w.blockAlign = 3; });
    add("three channels", [](Wav& w) { w.channels = 3, w.blockAlign = 6; });
    add("zero sample rate", [](Wav& w) { w.rate = 0; });
    add("block size lies", [](Wav& w) { w.blockAlign = 7; });
    add("RIFF size too large", [](Wav& w) { w.riffSizeDelta = 1000; });
    add("data size too large", [](Wav& w) { w.dataSizeDelta = 1000; });
    // The stated size becomes 0xFFFFFFFF. A bounds check that adds an offset to it in 32 bits
    // would wrap round and let it pass.
    add("data size near 4 GiB", [](Wav& w) { w.dataSizeDelta = -401; });
    add("no samples", [](Wav& w) { w.data.clear(); });

    for (const Case& c : cases) {
        LogCapture log;
        EXPECT_EQ(AudioClip::FromWav(c.wav.Bytes(), c.what), nullptr) << c.what;
        EXPECT_TRUE(log.HasContaining(LogLevel::Error, "rejected")) << c.what;
    }
    // The unspoiled file must load; otherwise the rejections above would prove nothing.
    EXPECT_NE(AudioClip::FromWav(good.Bytes(), "good"), nullptr);
}

TEST(AudioSynthTest, EngineLoopIsSeamless) {
    auto clip = SynthesizeClip("engine");
    ASSERT_NE(clip, nullptr);
    const auto& s = clip->Samples();
    ASSERT_GT(s.size(), size_t(kSynthSampleRate));
    std::vector<int> steps;
    // Neighbouring entries are taken as neighbours in time, which is true for a clip with one
    // channel.
    for (size_t i = 1; i < s.size(); ++i) steps.push_back(std::abs(int(s[i]) - int(s[i - 1])));
    int loopStep = std::abs(int(s.front()) - int(s.back()));
    // Puts the step that ranks at 90% in its place without sorting the rest. The seam is judged by
    // the loop's own steps, so no fixed limit is needed.
    std::nth_element(steps.begin(), steps.begin() + std::ptrdiff_t(steps.size() * 9 / 10), steps.end());
    int typical = steps[steps.size() * 9 / 10];
    EXPECT_LE(loopStep, typical) << "a step larger than 90% of the loop's own steps clicks";
    EXPECT_GT(*std::max_element(s.begin(), s.end()), 8000) << "audible";
}

// One-shots start and end at rest, so they do not click either; so does the alarm loop, whose
// seam is then silent.
TEST(AudioSynthTest, OneShotsStartAndEndQuietly) {
    for (const char* kind : {"explosion", "click", "beep", "warning"}) {
        auto clip = SynthesizeClip(kind);
        ASSERT_NE(clip, nullptr) << kind;
        const auto& s = clip->Samples();
        // Out of 32768, 1000 is about 3% and 200 about 0.6%: the end is held tighter than the
        // start. The peak above 8000 keeps a silent clip from passing.
        EXPECT_LT(std::abs(s.front()), 1000) << kind;
        EXPECT_LT(std::abs(s.back()), 200) << kind;
        EXPECT_GT(*std::max_element(s.begin(), s.end()), 8000) << kind;
    }
    EXPECT_EQ(SynthesizeClip("trumpet"), nullptr);
}

}  // namespace
