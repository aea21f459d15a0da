/*
 * Makes the built-in sounds by calculation instead of loading them. A kind's name is looked up in
 * one table, whose generator fills a float signal at whatever level is handy. MonoClip or
 * StereoClip then scales that signal to a chosen peak and converts it to 16-bit samples.
 * SilentSynthClip reads only the length and channel count from the same table, so it can stand in
 * for a sound without running its generator.
 */
#include "audio/AudioSynth.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "SynthDsp.h"

namespace sky {

using namespace synth;

namespace {

// Low-pass over a looping signal, seamless at the seam.
std::vector<float> LowPassLoop(const std::vector<float>& in, float cutoffHz, int poles) {
    std::vector<float> out = in;
    for (int p = 0; p < poles; ++p) {
        // Each pass starts a new filter on the previous pass's output, so more poles cut the highs
        // more steeply.
        LowPass low(cutoffHz);
        FilterLoop(out, [&](float x, size_t) { return low(x); });
    }
    return out;
}

// Two seconds of rotor: blade thumps, blade-modulated air noise, a low rumble and a faint
// turbine whine. Every part repeats a whole number of times in the loop, so it is seamless.
std::unique_ptr<AudioClip> EngineLoop() {
    constexpr int kFrames = int(kSynthSampleRate * kEngineSeconds);
    constexpr int kThumps = 36;  // 18 blade passes a second
    // Frames from one thump to the next. The assertion below keeps this exact; a remainder would
    // leave a broken thump at the seam.
    constexpr int kThumpPeriod = kFrames / kThumps;
    static_assert(kFrames % kThumps == 0);

    Noise noise(0x5eed1234u);
    std::vector<float> white(kFrames);
    for (float& s : white) s = noise.Next();
    // Air and rumble are two filterings of the same noise, so the noise is generated once.
    std::vector<float> air = LowPassLoop(white, 900.0f, 2);
    std::vector<float> rumble = LowPassLoop(white, 90.0f, 2);

    std::vector<float> out(kFrames);
    for (int i = 0; i < kFrames; ++i) {
        float t = float(i) / kRate;
        // Thumps fall mid-period, so the loop joins where the rotor is quietest.
        float local = float((i + kThumpPeriod / 2) % kThumpPeriod) / kRate;
        float period = float(kThumpPeriod) / kRate;
        // A soft-attack thump whose tail is pulled to zero by the period's end.
        float attack = 0.01f;
        // Rises from 0 to exactly 1 at local = attack, then decays: at 0.03 s it is 3 * exp(-2),
        // about 0.41.
        float envelope = (local / attack) * std::exp(1.0f - local / attack);
        float tail = 1.0f - local / period;
        float thump = std::sin(kTwoPi * 54.0f * local) * envelope * tail * tail;
        // 18 turns a second, the thump rate, so the swish stays in step with the thumps. It swings
        // between 0.1 at t = 0 and 1.0 half a period later, where a thump begins.
        float bladePhase = kTwoPi * float(kThumps / 2) * t;
        float swish = 0.55f - 0.45f * std::cos(bladePhase);  // loudest with the thump
        // Over two seconds these make 2400 and 3500 whole cycles, so neither clicks at the seam.
        float whine = 0.6f * std::sin(kTwoPi * 1200.0f * t) + 0.4f * std::sin(kTwoPi * 1750.0f * t);
        out[size_t(i)] =
            1.0f * thump + 1.6f * air[size_t(i)] * swish + 3.0f * rumble[size_t(i)] + 0.03f * whine;
    }
    return MonoClip("synth:engine", out, 0.7f);
}

// A noise burst whose brightness and loudness fall away, over a dropping low boom.
std::unique_ptr<AudioClip> ExplosionBurst() {
    constexpr float kLength = kExplosionSeconds;
    const size_t frames = size_t(kLength * kRate);
    Noise noise(0xb00b5u);
    std::vector<float> out(frames);
    float y1 = 0, y2 = 0, boomPhase = 0;
    for (size_t i = 0; i < frames; ++i) {
        float t = float(i) / kRate;
        // Starts at 4000 Hz and sinks towards 200 Hz; after 0.25 s it is near 1600 Hz.
        float cutoff = 200.0f + 3800.0f * std::exp(-t / 0.25f);
        float a = OnePoleCoefficient(cutoff);
        // Two one-pole low-passes in series, written out by hand because their coefficient changes
        // on each frame.
        y1 += a * (noise.Next() - y1);
        y2 += a * (y1 - y2);
        // The phase is summed step by step because the pitch slides from 55 Hz towards 30 Hz;
        // multiplying the current pitch by t would give the wrong frequency.
        boomPhase += kTwoPi * (30.0f + 25.0f * std::exp(-t / 0.3f)) / kRate;
        float attack = std::min(1.0f, t / 0.003f);
        // The exponential decay never reaches zero by itself, so the last 0.05 s is drawn down to
        // avoid a click at the end.
        float fadeOut = std::min(1.0f, (kLength - t) / 0.05f);
        float decay = std::exp(-t / 0.35f);
        out[i] = attack * fadeOut * decay * (2.5f * y2 + 0.5f * std::sin(boomPhase));
    }
    return MonoClip("synth:explosion", out, 0.9f);
}

// A short bright tick for buttons.
std::unique_ptr<AudioClip> UiClick() {
    const size_t frames = size_t(kClickSeconds * kRate);
    Noise noise(0xc11cu);
    std::vector<float> out(frames);
    for (size_t i = 0; i < frames; ++i) {
        float t = float(i) / kRate;
        float attack = std::min(1.0f, t / 0.0005f);
        // Reaches exactly 0 on the last frame. The division needs a clip of at least two frames.
        float fadeOut = float(frames - 1 - i) / float(frames - 1);
        float decay = std::exp(-t / 0.004f);
        out[i] = attack * fadeOut * decay * (std::sin(kTwoPi * 2500.0f * t) + 0.3f * noise.Next());
    }
    return MonoClip("synth:click", out, 0.6f);
}

// A clean tone with soft edges, for pickups.
std::unique_ptr<AudioClip> PickupBeep() {
    constexpr float kLength = kBeepSeconds;
    const size_t frames = size_t(kLength * kRate);
    std::vector<float> out(frames);
    for (size_t i = 0; i < frames; ++i) {
        float t = float(i) / kRate;
        // The smallest term wins: a 5 ms rise, full level, then a 20 ms fall. The max below stops
        // rounding at the end from turning the edge negative.
        float edge = std::min({1.0f, t / 0.005f, (kLength - t) / 0.02f});
        out[i] = std::max(0.0f, edge) * std::sin(kTwoPi * 880.0f * t);
    }
    return MonoClip("synth:beep", out, 0.5f);
}

// Half a second of alarm that loops: a high and a lower tone with short gaps, each a whole
// number of cycles with soft edges, so the loop joins cleanly.
std::unique_ptr<AudioClip> WarningTone() {
    constexpr float kLength = kWarningSeconds;
    const size_t frames = size_t(kLength * kRate);
    // The zero fill is what sounds in the gaps, since the tones write only their own frames.
    std::vector<float> out(frames, 0.0f);
    const struct { float start, length, hz; } tones[] = {{0.0f, 0.18f, 1320.0f}, {0.25f, 0.18f, 990.0f}};
    for (const auto& tone : tones)
        for (size_t i = size_t(tone.start * kRate);
             i < size_t((tone.start + tone.length) * kRate) && i < frames; ++i) {
            // Time within this tone. Cutting the start down to a whole frame can make it slightly
            // negative, which the max below turns into silence.
            float t = float(i) / kRate - tone.start;
            float edge = std::min({1.0f, t / 0.006f, (tone.length - t) / 0.006f});
            out[i] = std::max(0.0f, edge) *
                     (std::sin(kTwoPi * tone.hz * t) + 0.25f * std::sin(kTwoPi * 2 * tone.hz * t));
        }
    return MonoClip("synth:warning", out, 0.5f);
}

}  // namespace

namespace synth {

namespace {

// Rounded half away from zero, as lround, without its cost per sample.
int16_t ToSample(float v, float scale) {
    // Clamping comes before the cast, so a loud value cannot overflow 16 bits. An input of -0.5
    // gives -16383.5, which rounds to -16384.
    const float x = std::clamp(v * scale, -1.0f, 1.0f) * 32767.0f;
    return int16_t(x >= 0 ? x + 0.5f : x - 0.5f);
}

float PeakOf(const std::vector<float>& signal) {
    float peak = 0;
    for (float s : signal) peak = std::max(peak, std::fabs(s));
    return peak;
}

}  // namespace

// Scales the signal so its largest swing lands on `peak`: a maximum of 2.0 with peak 0.7 gives a
// scale of 0.35. A silent or empty signal gets scale 0 instead of a division by zero.
std::unique_ptr<AudioClip> MonoClip(const std::string& name, const std::vector<float>& signal, float peak) {
    const float maxAbs = PeakOf(signal), scale = maxAbs > 0 ? peak / maxAbs : 0;
    std::vector<int16_t> samples(signal.size());
    for (size_t i = 0; i < signal.size(); ++i) samples[i] = ToSample(signal[i], scale);
    return std::make_unique<AudioClip>(name, kSynthSampleRate, 1, std::move(samples));
}

// One scale, taken from the louder channel, serves both and so keeps their balance. Samples are
// interleaved left then right, and frames beyond the shorter channel are dropped.
std::unique_ptr<AudioClip> StereoClip(const std::string& name, const std::vector<float>& left,
                                      const std::vector<float>& right, float peak) {
    const size_t frames = std::min(left.size(), right.size());
    const float maxAbs = std::max(PeakOf(left), PeakOf(right)), scale = maxAbs > 0 ? peak / maxAbs : 0;
    std::vector<int16_t> samples(frames * 2);
    for (size_t i = 0; i < frames; ++i) {
        samples[2 * i] = ToSample(left[i], scale);
        samples[2 * i + 1] = ToSample(right[i], scale);
    }
    return std::make_unique<AudioClip>(name, kSynthSampleRate, 2, std::move(samples));
}

}  // namespace synth

namespace {

// `seconds` and `channels` must agree with what `make` builds, because silent clips are sized from
// them alone.
struct SynthKind {
    std::string_view name;
    float seconds;
    int channels;
    std::unique_ptr<AudioClip> (*make)();
};
constexpr SynthKind kSynthKinds[] = {
    {"engine", kEngineSeconds, 1, EngineLoop},
    {"explosion", kExplosionSeconds, 1, ExplosionBurst},
    {"click", kClickSeconds, 1, UiClick},
    {"beep", kBeepSeconds, 1, PickupBeep},
    {"warning", kWarningSeconds, 1, WarningTone},
    {"wind", kWindSeconds, 1, WindLoop},
    {"rain", kRainSeconds, 2, RainLoop},
    {"surf", kSurfSeconds, 1, SurfLoop},
    {"city", kCitySeconds, 1, CityLoop},
    {"thunder", kThunderSeconds, 1, ThunderNear},
    {"thunder_far", kThunderFarSeconds, 1, ThunderFar},
    {"siren", kSirenSeconds, 1, SirenLoop},
    {"music", kMusicSeconds, 2, MenuTheme},
};

// Matches the exact name, case included. The result points into the constant table, so it stays
// valid and nobody frees it; an unknown name gives null.
const SynthKind* FindKind(std::string_view kind) {
    for (const SynthKind& k : kSynthKinds)
        if (k.name == kind) return &k;
    return nullptr;
}

}  // namespace

// Runs the generator afresh on each call and hands the caller a new clip, or null for an unknown
// kind.
std::unique_ptr<AudioClip> SynthesizeClip(std::string_view kind) {
    const SynthKind* k = FindKind(kind);
    return k ? k->make() : nullptr;
}

std::unique_ptr<AudioClip> SilentSynthClip(std::string_view kind, int sampleRate) {
    const SynthKind* k = FindKind(kind);
    if (!k || sampleRate <= 0) return nullptr;
    // Rounds to the nearest frame but keeps at least one, so a very low rate cannot give an empty
    // clip. Two seconds at 8000 Hz make 16000 frames, and the buffer holds that many per channel.
    const size_t frames = std::max<size_t>(1, size_t(std::lround(double(k->seconds) * sampleRate)));
    return std::make_unique<AudioClip>("synth:" + std::string(kind), sampleRate, k->channels,
                                       std::vector<int16_t>(frames * size_t(k->channels), 0));
}

bool IsSynthKind(std::string_view kind) { return FindKind(kind) != nullptr; }

// Names come in table order. The views refer to string literals, so they outlive the returned
// vector.
std::vector<std::string_view> SynthKinds() {
    std::vector<std::string_view> names;
    for (const SynthKind& k : kSynthKinds) names.push_back(k.name);
    return names;
}

}  // namespace sky
