#include "audio/AudioSynth.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace sky {

namespace {

constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;
constexpr float kRate = float(kSynthSampleRate);

// Fixed-seed noise so that a clip is the same on every run and every platform.
class Noise {
public:
    explicit Noise(uint32_t seed) : state_(seed) {}
    float Next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return float(state_) / float(UINT32_MAX) * 2.0f - 1.0f;
    }

private:
    uint32_t state_;
};

float OnePoleCoefficient(float cutoffHz) { return 1.0f - std::exp(-kTwoPi * cutoffHz / kRate); }

// Low-pass over a looping signal: a first pass settles the filter on the loop's own end, so
// the filtered loop joins its start without a step.
std::vector<float> LowPassLoop(const std::vector<float>& in, float cutoffHz, int poles) {
    std::vector<float> out = in;
    float a = OnePoleCoefficient(cutoffHz);
    for (int p = 0; p < poles; ++p) {
        float y = 0;
        for (int pass = 0; pass < 2; ++pass)
            for (float& x : out) {
                float filtered = y + a * (x - y);
                y = filtered;
                if (pass == 1) x = filtered;
            }
    }
    return out;
}

std::unique_ptr<AudioClip> ToClip(const std::string& name, const std::vector<float>& signal, float peak) {
    float maxAbs = 0;
    for (float s : signal) maxAbs = std::max(maxAbs, std::fabs(s));
    float scale = maxAbs > 0 ? peak / maxAbs : 0;
    std::vector<int16_t> samples(signal.size());
    for (size_t i = 0; i < signal.size(); ++i)
        samples[i] = int16_t(std::lround(std::clamp(signal[i] * scale, -1.0f, 1.0f) * 32767.0f));
    return std::make_unique<AudioClip>(name, kSynthSampleRate, 1, std::move(samples));
}

// Two seconds of rotor: blade thumps, blade-modulated air noise, a low rumble and a faint
// turbine whine. Every part repeats a whole number of times in the loop, so it is seamless.
std::unique_ptr<AudioClip> EngineLoop() {
    constexpr int kFrames = kSynthSampleRate * 2;
    constexpr int kThumps = 36;  // 18 blade passes a second
    constexpr int kThumpPeriod = kFrames / kThumps;
    static_assert(kFrames % kThumps == 0);

    Noise noise(0x5eed1234u);
    std::vector<float> white(kFrames);
    for (float& s : white) s = noise.Next();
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
        float envelope = (local / attack) * std::exp(1.0f - local / attack);
        float tail = 1.0f - local / period;
        float thump = std::sin(kTwoPi * 54.0f * local) * envelope * tail * tail;
        float bladePhase = kTwoPi * float(kThumps / 2) * t;
        float swish = 0.55f - 0.45f * std::cos(bladePhase);  // loudest with the thump
        float whine = 0.6f * std::sin(kTwoPi * 1200.0f * t) + 0.4f * std::sin(kTwoPi * 1750.0f * t);
        out[size_t(i)] =
            1.0f * thump + 1.6f * air[size_t(i)] * swish + 3.0f * rumble[size_t(i)] + 0.03f * whine;
    }
    return ToClip("synth:engine", out, 0.7f);
}

// A noise burst whose brightness and loudness fall away, over a dropping low boom.
std::unique_ptr<AudioClip> ExplosionBurst() {
    constexpr float kLength = 1.6f;
    const size_t frames = size_t(kLength * kRate);
    Noise noise(0xb00b5u);
    std::vector<float> out(frames);
    float y1 = 0, y2 = 0, boomPhase = 0;
    for (size_t i = 0; i < frames; ++i) {
        float t = float(i) / kRate;
        float cutoff = 200.0f + 3800.0f * std::exp(-t / 0.25f);
        float a = OnePoleCoefficient(cutoff);
        y1 += a * (noise.Next() - y1);
        y2 += a * (y1 - y2);
        boomPhase += kTwoPi * (30.0f + 25.0f * std::exp(-t / 0.3f)) / kRate;
        float attack = std::min(1.0f, t / 0.003f);
        float fadeOut = std::min(1.0f, (kLength - t) / 0.05f);
        float decay = std::exp(-t / 0.35f);
        out[i] = attack * fadeOut * decay * (2.5f * y2 + 0.5f * std::sin(boomPhase));
    }
    return ToClip("synth:explosion", out, 0.9f);
}

// A short bright tick for buttons.
std::unique_ptr<AudioClip> UiClick() {
    const size_t frames = size_t(0.025f * kRate);
    Noise noise(0xc11cu);
    std::vector<float> out(frames);
    for (size_t i = 0; i < frames; ++i) {
        float t = float(i) / kRate;
        float attack = std::min(1.0f, t / 0.0005f);
        float fadeOut = float(frames - 1 - i) / float(frames - 1);
        float decay = std::exp(-t / 0.004f);
        out[i] = attack * fadeOut * decay * (std::sin(kTwoPi * 2500.0f * t) + 0.3f * noise.Next());
    }
    return ToClip("synth:click", out, 0.6f);
}

// A clean tone with soft edges, for pickups.
std::unique_ptr<AudioClip> PickupBeep() {
    constexpr float kLength = 0.15f;
    const size_t frames = size_t(kLength * kRate);
    std::vector<float> out(frames);
    for (size_t i = 0; i < frames; ++i) {
        float t = float(i) / kRate;
        float edge = std::min({1.0f, t / 0.005f, (kLength - t) / 0.02f});
        out[i] = std::max(0.0f, edge) * std::sin(kTwoPi * 880.0f * t);
    }
    return ToClip("synth:beep", out, 0.5f);
}

// Half a second of alarm that loops: a high and a lower tone with short gaps, each a whole
// number of cycles with soft edges, so the loop joins cleanly.
std::unique_ptr<AudioClip> WarningTone() {
    constexpr float kLength = 0.5f;
    const size_t frames = size_t(kLength * kRate);
    std::vector<float> out(frames, 0.0f);
    const struct {
        float start, length, hz;
    } tones[] = {{0.0f, 0.18f, 1320.0f}, {0.25f, 0.18f, 990.0f}};
    for (const auto& tone : tones)
        for (size_t i = size_t(tone.start * kRate); i < size_t((tone.start + tone.length) * kRate) && i < frames; ++i) {
            float t = float(i) / kRate - tone.start;
            float edge = std::min({1.0f, t / 0.006f, (tone.length - t) / 0.006f});
            out[i] = std::max(0.0f, edge) * (std::sin(kTwoPi * tone.hz * t) + 0.25f * std::sin(kTwoPi * 2 * tone.hz * t));
        }
    return ToClip("synth:warning", out, 0.5f);
}

}  // namespace

namespace {

struct SynthKind {
    std::string_view name;
    std::unique_ptr<AudioClip> (*make)();
};
constexpr SynthKind kSynthKinds[] = {
    {"engine", EngineLoop}, {"explosion", ExplosionBurst}, {"click", UiClick}, {"beep", PickupBeep},
    {"warning", WarningTone}};

}  // namespace

std::unique_ptr<AudioClip> SynthesizeClip(std::string_view kind) {
    for (const SynthKind& k : kSynthKinds)
        if (k.name == kind) return k.make();
    return nullptr;
}

bool IsSynthKind(std::string_view kind) {
    for (const SynthKind& k : kSynthKinds)
        if (k.name == kind) return true;
    return false;
}

}  // namespace sky
