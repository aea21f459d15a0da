#pragma once
// Building blocks of the synthesised clips, private to the audio module: fixed-seed noise,
// small filters, loop-safe filtering, wavetables and the step from float signal to clip.
//
// Loops are made seamless by construction: slow modulations repeat a whole number of times
// in the loop, events that run past the end wrap round to the start, and filters run over the
// loop twice so that the kept pass starts from the state the loop's own end leaves.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "audio/AudioClip.h"
#include "audio/AudioSynth.h"

namespace sky::synth {

inline constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;
inline constexpr float kRate = float(kSynthSampleRate);

/// Frames between updates of slow controls (envelopes, filter sweeps): sums of exponentials
/// and filter tuning per sample would cost more than the sound itself.
inline constexpr size_t kControlFrames = 16;

/// A phase in cycles moved on by less than one cycle, kept in [0, 1).
inline float Advance(float phase, float cycles) {
    phase += cycles;
    return phase >= 1 ? phase - 1 : phase;
}

/// Frames in `seconds` at the synthesis rate.
inline size_t FramesOf(float seconds) { return size_t(std::lround(double(seconds) * kSynthSampleRate)); }

// Clip lengths, known without synthesising (a silent stand-in needs them).
inline constexpr float kEngineSeconds = 2.0f;
inline constexpr float kExplosionSeconds = 1.6f;
inline constexpr float kClickSeconds = 0.025f;
inline constexpr float kBeepSeconds = 0.15f;
inline constexpr float kWarningSeconds = 0.5f;
inline constexpr float kWindSeconds = 4.0f;
inline constexpr float kRainSeconds = 4.0f;
inline constexpr float kSurfSeconds = 12.0f;
inline constexpr float kCitySeconds = 8.0f;
inline constexpr float kThunderSeconds = 6.0f;
inline constexpr float kThunderFarSeconds = 7.0f;
inline constexpr float kSirenSeconds = 3.0f;
inline constexpr float kMusicSeconds = 30.0f;  // 12 bars of 4 beats at 96 beats a minute

/// Fixed-seed noise, so that a clip is the same on every run and every platform.
class Noise {
public:
    explicit Noise(uint32_t seed) : state_(seed ? seed : 1u) {}
    /// Uniform in [-1, 1].
    float Next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return float(state_) / float(UINT32_MAX) * 2.0f - 1.0f;
    }
    /// Uniform in [low, high].
    float Range(float low, float high) { return low + (high - low) * (Next() * 0.5f + 0.5f); }

private:
    uint32_t state_;
};

inline float OnePoleCoefficient(float cutoffHz) { return 1.0f - std::exp(-kTwoPi * cutoffHz / kRate); }

/// One-pole low-pass.
struct LowPass {
    explicit LowPass(float cutoffHz) : a(OnePoleCoefficient(cutoffHz)) {}
    float operator()(float x) { return y += a * (x - y); }
    float a, y = 0;
};

/// One-pole high-pass (the signal less its low-pass).
struct HighPass {
    explicit HighPass(float cutoffHz) : low(cutoffHz) {}
    float operator()(float x) { return x - low(x); }
    LowPass low;
};

/// A second-order section (the audio EQ cookbook's band-pass, constant peak gain).
struct BandPass {
    BandPass(float centreHz, float q) { Tune(centreHz, q); }
    void Tune(float centreHz, float q) {
        const float w = kTwoPi * centreHz / kRate, alpha = std::sin(w) / (2 * q), a0 = 1 + alpha;
        b0 = alpha / a0;
        a1 = -2 * std::cos(w) / a0;
        a2 = (1 - alpha) / a0;
    }
    float operator()(float x) {
        const float y = b0 * x + z1;
        z1 = -a1 * y + z2;
        z2 = -b0 * x - a2 * y;
        return y;
    }
    float b0 = 0, a1 = 0, a2 = 0, z1 = 0, z2 = 0;
};

/// Runs `filter(x, index)` over a loop twice and keeps the second pass (see the top).
template <class Filter>
void FilterLoop(std::vector<float>& loop, Filter&& filter) {
    for (size_t i = 0; i < loop.size(); ++i) filter(loop[i], i);
    for (size_t i = 0; i < loop.size(); ++i) loop[i] = filter(loop[i], i);
}

/// `frames` of white noise.
inline std::vector<float> WhiteNoise(size_t frames, uint32_t seed) {
    Noise noise(seed);
    std::vector<float> out(frames);
    for (float& s : out) s = noise.Next();
    return out;
}

/// White noise through `poles` one-pole low-passes at `cutoffHz`, seamless as a loop.
inline std::vector<float> LowNoiseLoop(size_t frames, uint32_t seed, float cutoffHz, int poles) {
    std::vector<float> out = WhiteNoise(frames, seed);
    for (int p = 0; p < poles; ++p) {
        LowPass low(cutoffHz);
        FilterLoop(out, [&](float x, size_t) { return low(x); });
    }
    return out;
}

/// A slow curve in [0, 1] over a loop of `frames`: sines that repeat a whole number of times
/// (the `cycles`) with random phases, so it joins its start smoothly.
inline std::vector<float> LoopCurve(size_t frames, std::initializer_list<int> cycles, uint32_t seed) {
    Noise noise(seed);
    std::vector<float> phases;
    for (size_t k = 0; k < cycles.size(); ++k) phases.push_back(noise.Range(0, kTwoPi));
    auto at = [&](size_t i) {
        const float t = float(i) / float(frames);
        float v = 0, weight = 1;
        size_t k = 0;
        for (int c : cycles) {
            v += weight * std::sin(kTwoPi * float(c) * t + phases[k++]);
            weight *= 0.6f;
        }
        return v;
    };
    // Worked out at the control rate, straight lines between.
    std::vector<float> out(frames);
    float low = 1e9f, high = -1e9f;
    for (size_t i = 0; i < frames; i += kControlFrames) {
        const float from = at(i), to = at(i + kControlFrames);
        for (size_t k = 0; k < kControlFrames && i + k < frames; ++k)
            out[i + k] = from + (to - from) * float(k) / float(kControlFrames);
        low = std::min(low, from);
        high = std::max(high, from);
    }
    for (float& v : out) v = high > low ? std::clamp((v - low) / (high - low), 0.0f, 1.0f) : 0.5f;
    return out;
}

/// One cycle of a tone from its harmonics' amplitudes, read with linear interpolation: a
/// cheap oscillator for clips with many notes.
class Wavetable {
public:
    explicit Wavetable(std::initializer_list<float> harmonics) {
        float peak = 0;
        for (size_t i = 0; i < kSize; ++i) {
            float v = 0;
            int h = 1;
            for (float a : harmonics) v += a * std::sin(kTwoPi * float(h++) * float(i) / float(kSize));
            table_[i] = v;
            peak = std::max(peak, std::fabs(v));
        }
        for (float& v : table_) v /= peak > 0 ? peak : 1;
        table_[kSize] = table_[0];
    }
    /// The wave at `phase` in cycles, in [0, 1).
    float At(float phase) const {
        const float x = phase * float(kSize);
        const size_t i = std::min(size_t(x), kSize - 1);
        return table_[i] + (x - float(i)) * (table_[i + 1] - table_[i]);
    }

private:
    static constexpr size_t kSize = 2048;
    std::array<float, kSize + 1> table_{};
};

/// A mono clip scaled so that its largest sample is `peak` (of full scale).
std::unique_ptr<AudioClip> MonoClip(const std::string& name, const std::vector<float>& signal, float peak);
/// A stereo clip from two channels, both scaled alike so the larger peak is `peak`.
std::unique_ptr<AudioClip> StereoClip(const std::string& name, const std::vector<float>& left,
                                      const std::vector<float>& right, float peak);

// The clips of the world (AudioSynthWorld.cpp) and the menu's music (AudioSynthMusic.cpp).
std::unique_ptr<AudioClip> WindLoop();
std::unique_ptr<AudioClip> RainLoop();
std::unique_ptr<AudioClip> SurfLoop();
std::unique_ptr<AudioClip> CityLoop();
std::unique_ptr<AudioClip> ThunderNear();
std::unique_ptr<AudioClip> ThunderFar();
std::unique_ptr<AudioClip> SirenLoop();
std::unique_ptr<AudioClip> MenuTheme();

}  // namespace sky::synth
