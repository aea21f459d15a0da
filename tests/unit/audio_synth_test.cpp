// The synthesised clips, checked without listening: each sounds (not silent), never clips,
// loops join without a click, one-shots start and end at rest, and each sits at its intended
// loudness beside the engine with the volume the shipped content plays it at; every kind has a
// silent stand-in of its length for runs nobody hears.
//
// SKY_SYNTH_WAVS=DIR writes every clip to DIR/KIND.wav for listening (`sox KIND.wav -n stat`).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>

#include "audio/AudioClip.h"
#include "audio/AudioSynth.h"
#include "audio/AudioSystem.h"
#include "core/Log.h"
#include "loop/Engine.h"

using namespace sky;

namespace {

// One channel of a clip as floats in [-1, 1].
std::vector<float> ChannelOf(const AudioClip& clip, int channel) {
    std::vector<float> out;
    const auto& s = clip.Samples();
    for (size_t i = size_t(channel); i < s.size(); i += size_t(clip.Channels()))
        out.push_back(float(s[i]) / 32768.0f);
    return out;
}

float Rms(const std::vector<float>& s, size_t from = 0, size_t count = SIZE_MAX) {
    count = std::min(count, s.size() - from);
    double sum = 0;
    for (size_t i = from; i < from + count; ++i) sum += double(s[i]) * s[i];
    return count ? float(std::sqrt(sum / double(count))) : 0.0f;
}

// The loudest stretch of `seconds` (for one-shots, whose average depends on their tail).
float LoudestRms(const std::vector<float>& s, float seconds) {
    const size_t window = size_t(seconds * kSynthSampleRate), hop = window / 4;
    if (s.size() <= window) return Rms(s);
    float best = 0;
    for (size_t from = 0; from + window <= s.size(); from += hop) best = std::max(best, Rms(s, from, window));
    return best;
}

float Db(float ratio) { return 20.0f * std::log10(ratio); }

struct Kind {
    const char* name;
    bool loop;
    float minSeconds, maxSeconds;
};
const Kind kNewKinds[] = {
    {"wind", true, 2, 10}, {"rain", true, 2, 10},   {"surf", true, 8, 20},    {"city", true, 5, 20},
    {"siren", true, 2, 6}, {"music", true, 20, 40}, {"thunder", false, 3, 8}, {"thunder_far", false, 3, 9},
};

// Clips are made once per test program, when a test first asks for them.
class SynthClipTest : public ::testing::Test {
protected:
    static void TearDownTestSuite() { clips().clear(); }
    static std::map<std::string, std::unique_ptr<AudioClip>>& clips() {
        static std::map<std::string, std::unique_ptr<AudioClip>> made;
        return made;
    }
    static const AudioClip& Clip(const std::string& kind) {
        auto& slot = clips()[kind];
        if (!slot) {
            slot = SynthesizeClip(kind);
            if (const char* dir = std::getenv("SKY_SYNTH_WAVS")) {
                const auto bytes = slot->ToWav();
                std::ofstream(std::filesystem::path(dir) / (kind + ".wav"), std::ios::binary)
                    .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
            }
        }
        return *slot;
    }
};

TEST_F(SynthClipTest, NewClipsSoundCleanAndEveryKindHasASilentStandIn) {
    // Every kind has a silent stand-in of its length, made without synthesis (unheard runs).
    for (std::string_view kind : SynthKinds()) {
        auto silent = SilentSynthClip(kind, AudioSystem::kUnheardLoopbackRate);
        ASSERT_NE(silent, nullptr) << kind;
        const AudioClip& real = Clip(std::string(kind));
        EXPECT_NEAR(silent->Length(), real.Length(), 0.001f) << kind;
        EXPECT_EQ(silent->Channels(), real.Channels()) << kind;
        EXPECT_EQ(silent->Name(), real.Name());
        EXPECT_TRUE(std::all_of(silent->Samples().begin(), silent->Samples().end(),
                                [](int16_t v) { return v == 0; }));
    }
    EXPECT_EQ(SilentSynthClip("trumpet", 8000), nullptr);

    for (const Kind& k : kNewKinds) {
        const AudioClip& clip = Clip(k.name);
        EXPECT_GE(clip.Length(), k.minSeconds) << k.name;
        EXPECT_LE(clip.Length(), k.maxSeconds) << k.name;
        for (int c = 0; c < clip.Channels(); ++c) {
            const std::vector<float> s = ChannelOf(clip, c);
            float peak = 0;
            size_t pinned = 0;
            for (float v : s) {
                peak = std::max(peak, std::fabs(v));
                pinned += std::fabs(v) > 0.999f;
            }
            EXPECT_GT(Rms(s), 0.03f) << k.name << " channel " << c << " is all but silent";
            EXPECT_LT(peak, 0.95f) << k.name << " leaves no headroom";
            EXPECT_EQ(pinned, 0u) << k.name << " clips";

            if (k.loop) {
                // A click is a sudden bend: the second difference across the seam (read round
                // the loop) must be no sharper than 99.9% of those inside it.
                const size_t n = s.size();
                auto bend = [&](size_t i) {
                    return std::fabs(s[i % n] - 2 * s[(i + n - 1) % n] + s[(i + n - 2) % n]);
                };
                std::vector<float> inside;
                for (size_t i = 2; i < n; ++i) inside.push_back(bend(i));
                std::nth_element(inside.begin(), inside.begin() + std::ptrdiff_t(inside.size() * 999 / 1000),
                                 inside.end());
                const float sharp = inside[inside.size() * 999 / 1000];
                EXPECT_LE(std::max(bend(n), bend(n + 1)), sharp) << k.name << ": the seam clicks";
            } else {
                EXPECT_LT(std::fabs(s.front()), 0.02f) << k.name << " starts with a click";
                EXPECT_LT(std::fabs(s.back()), 0.005f) << k.name << " ends with a click";
            }
        }
    }
}

TEST_F(SynthClipTest, ClipsAreTheSameOnEveryRunAndRoundTripThroughWav) {
    for (const char* kind : {"siren", "rain"}) {
        auto again = SynthesizeClip(kind);
        EXPECT_EQ(again->Samples(), Clip(kind).Samples()) << kind;
        SetLogToStderr(false);
        auto back = AudioClip::FromWav(again->ToWav(), kind);
        ASSERT_NE(back, nullptr) << kind;
        EXPECT_EQ(back->Channels(), again->Channels());
        EXPECT_EQ(back->SampleRate(), kSynthSampleRate);
        EXPECT_EQ(back->Samples(), again->Samples()) << kind;
    }
}

// Every AudioSource the shipped content gives a synthesised clip, with its volume.
void CollectSources(const nlohmann::json& node, std::multimap<std::string, float>& out) {
    if (node.is_object()) {
        if (node.value("type", "") == "AudioSource" && node.contains("clip") && node["clip"].is_string()) {
            const std::string clip = node["clip"];
            if (clip.starts_with("synth:")) out.emplace(clip.substr(6), node.value("volume", 1.0f));
        }
        for (const auto& [key, value] : node.items()) CollectSources(value, out);
    } else if (node.is_array()) {
        for (const auto& value : node) CollectSources(value, out);
    }
}

TEST_F(SynthClipTest, ShippedSoundsSitAtTheirLoudnessBesideTheEngine) {
    std::multimap<std::string, float> sources;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(SKY_ASSET_DIR))
        if (entry.path().extension() == ".json")
            CollectSources(nlohmann::json::parse(std::ifstream(entry.path()), nullptr, false), sources);

    // Levels in dB beside the engine loop as it plays (positional sounds at their near
    // distance): loud enough to be heard over the rotor, never over it but for a near strike.
    const struct {
        const char* kind;
        float db;
    } targets[] = {
        {"wind", -6}, {"rain", -9}, {"surf", -8}, {"city", -11}, {"siren", -3}, {"music", -6}, {"thunder", 5},
    };
    ASSERT_EQ(sources.count("engine"), 1u);
    const float engine = Rms(ChannelOf(Clip("engine"), 0)) * sources.find("engine")->second;
    for (const auto& t : targets) {
        auto it = sources.find(t.kind);
        ASSERT_NE(it, sources.end()) << t.kind << " is played nowhere";
        const AudioClip& clip = Clip(t.kind);
        float level = 0;
        for (int c = 0; c < clip.Channels(); ++c) {
            const std::vector<float> s = ChannelOf(clip, c);
            level = std::max(level, clip.Length() < 10 && std::string(t.kind).starts_with("thunder")
                                        ? LoudestRms(s, 1.0f)
                                        : Rms(s));
        }
        const float db = Db(level * it->second / engine);
        EXPECT_NEAR(db, t.db, 2.5f) << t.kind << " at volume " << it->second;
    }
}

}  // namespace
