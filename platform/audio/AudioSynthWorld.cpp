// The sounds of the world: wind, rain, surf, the city's traffic, thunder and a police siren.
// All are noise and tones shaped in code (see SynthDsp.h for how the loops join).

#include <algorithm>
#include <cmath>
#include <vector>

#include "SynthDsp.h"

namespace sky::synth {

namespace {

// A bump that rises over `attack` seconds and falls with time constant `decay`, at `t`
// seconds after its start (0 before it).
float Swell(float t, float attack, float decay) {
    if (t < 0) return 0;
    if (t < attack) {
        const float x = t / attack;
        return x * x * (3 - 2 * x);
    }
    return std::exp(-(t - attack) / decay);
}

// Seconds from `start` to `t` on a loop of `length` seconds, in [0, length).
float SinceOnLoop(float t, float start, float length) {
    float d = std::fmod(t - start, length);
    return d < 0 ? d + length : d;
}

}  // namespace

// Air rushing past: a low whoosh and a band of whistle whose pitch wanders, both swelling in
// slow gusts. The player's speed raises its volume and pitch.
std::unique_ptr<AudioClip> WindLoop() {
    const size_t frames = FramesOf(kWindSeconds);
    std::vector<float> body = LowNoiseLoop(frames, 0x3170u, 420.0f, 2);
    std::vector<float> whistle = WhiteNoise(frames, 0x3171u);
    const std::vector<float> wander = LoopCurve(frames, {1, 3}, 0x3172u);
    const std::vector<float> gust = LoopCurve(frames, {1, 2, 5}, 0x3173u);
    BandPass band(900, 5);
    FilterLoop(whistle, [&](float x, size_t i) {
        if (i % kControlFrames == 0) band.Tune(620.0f + 520.0f * wander[i], 5.0f);
        return band(x);
    });
    std::vector<float> out(frames);
    for (size_t i = 0; i < frames; ++i)
        out[i] = (0.55f + 0.45f * gust[i]) * (body[i] * 3.0f + whistle[i] * (0.6f + 0.8f * gust[i]));
    return MonoClip("synth:wind", out, 0.8f);
}

// Steady rain, stereo: a bright hiss, a dense patter of drops (short damped tones at random
// pitches) and a soft low roar, each channel its own.
std::unique_ptr<AudioClip> RainLoop() {
    const size_t frames = FramesOf(kRainSeconds);
    std::vector<float> channels[2];
    for (int c = 0; c < 2; ++c) {
        const uint32_t seed = 0x5a10u + uint32_t(c) * 16;
        std::vector<float> out = WhiteNoise(frames, seed);
        HighPass high(900);
        LowPass low(5500);
        FilterLoop(out, [&](float x, size_t) { return low(high(x)); });
        const std::vector<float> roar = LowNoiseLoop(frames, seed + 1, 180.0f, 2);
        for (size_t i = 0; i < frames; ++i) out[i] = 0.5f * out[i] + 2.2f * roar[i];

        Noise noise(seed + 2);
        const int drops = int(kRainSeconds * 320);
        for (int d = 0; d < drops; ++d) {
            const size_t start = size_t(noise.Range(0, 1) * float(frames - 1));
            const float hz = noise.Range(1400, 5200), decay = noise.Range(0.0015f, 0.005f);
            const float u = noise.Range(0.02f, 1.0f), level = 0.35f * u * u;  // few loud ones
            // A damped sine by its recurrence: y[k] = 2 r cos(w) y[k-1] - r^2 y[k-2].
            const float r = std::exp(-1.0f / (decay * kRate)), w = kTwoPi * hz / kRate;
            const float c1 = 2 * r * std::cos(w), c2 = -r * r;
            float y1 = level * r * std::sin(w), y2 = 0;
            size_t at = (start + 1) % frames;
            for (size_t k = 1; k < FramesOf(decay * 6); ++k) {
                out[at] += y1;
                const float y = c1 * y1 + c2 * y2;
                y2 = y1;
                y1 = y;
                if (++at == frames) at = 0;
            }
        }
        channels[c] = std::move(out);
    }
    return StereoClip("synth:rain", channels[0], channels[1], 0.8f);
}

// Surf on a beach: a constant low roar and two waves in the loop, each a rising rush that
// breaks (its noise opens up to a bright crash) and washes out as a fading fizz of foam.
std::unique_ptr<AudioClip> SurfLoop() {
    const size_t frames = FramesOf(kSurfSeconds);
    const float length = kSurfSeconds;
    const struct { float breaksAt, strength; } waves[] = {{3.1f, 1.0f}, {9.2f, 0.72f}};
    constexpr float kRise = 2.2f;

    std::vector<float> wave(frames), foam(frames);
    for (size_t i = 0; i < frames; i += kControlFrames) {
        const float t = float(i) / kRate;
        float w = 0, f = 0;
        for (const auto& wv : waves) {
            const float since = SinceOnLoop(t, wv.breaksAt - kRise, length);
            w += wv.strength * Swell(since, kRise, 1.5f);
            f += wv.strength * Swell(since - kRise + 0.05f, 0.3f, 2.4f);
        }
        std::fill_n(wave.begin() + std::ptrdiff_t(i), std::min(kControlFrames, frames - i), w);
        std::fill_n(foam.begin() + std::ptrdiff_t(i), std::min(kControlFrames, frames - i), f);
    }
    std::vector<float> rush = WhiteNoise(frames, 0x5e40u);
    LowPass a(400), b(400);
    FilterLoop(rush, [&](float x, size_t i) {
        if (i % kControlFrames == 0) a.a = b.a = OnePoleCoefficient(220.0f + 2300.0f * wave[i]);
        return b(a(x));
    });
    std::vector<float> fizz = WhiteNoise(frames, 0x5e41u);
    HighPass high(2500);
    FilterLoop(fizz, [&](float x, size_t) { return high(x); });
    const std::vector<float> roar = LowNoiseLoop(frames, 0x5e42u, 260.0f, 2);

    std::vector<float> out(frames);
    for (size_t i = 0; i < frames; ++i)
        out[i] = 4.0f * roar[i] + (0.25f + 2.2f * wave[i]) * rush[i] + 0.16f * foam[i] * fizz[i];
    return MonoClip("synth:surf", out, 0.8f);
}

// Traffic heard over a city: a low drone of many engines and tyres, with cars passing by,
// each a swelling engine buzz with a little rise and fall of pitch and a hiss of tyres.
std::unique_ptr<AudioClip> CityLoop() {
    const size_t frames = FramesOf(kCitySeconds);
    std::vector<float> out = LowNoiseLoop(frames, 0xc170u, 120.0f, 2);
    for (float& s : out) s *= 5.0f;
    std::vector<float> tyres = WhiteNoise(frames, 0xc171u);
    BandPass band(420, 0.8f);
    FilterLoop(tyres, [&](float x, size_t) { return band(x); });
    const std::vector<float> swell = LoopCurve(frames, {1, 2, 3}, 0xc172u);
    for (size_t i = 0; i < frames; ++i) out[i] += (0.25f + 0.35f * swell[i]) * tyres[i];

    const Wavetable buzz({1, 0.7f, 0.5f, 0.35f, 0.25f, 0.18f, 0.12f});
    Noise noise(0xc173u);
    constexpr int kCars = 6;
    for (int car = 0; car < kCars; ++car) {
        const float at = (float(car) + noise.Range(0.1f, 0.9f)) * kCitySeconds / kCars;
        const float width = noise.Range(0.5f, 0.9f), hz = noise.Range(48, 85),
                    level = noise.Range(0.25f, 0.5f);
        const size_t start = FramesOf(std::max(0.0f, at - 3 * width + kCitySeconds)) % frames;
        const size_t span = FramesOf(6 * width);
        float phase = 0, near = 0, step = 0;
        LowPass low(700), hiss(3000);
        size_t i = start;
        for (size_t k = 0; k < span; ++k) {
            if (k % kControlFrames == 0) {
                const float t = float(k) / kRate - 3 * width;  // seconds from the car's closest point
                near = level * std::exp(-0.5f * (t / width) * (t / width));
                step = hz * (1.0f + 0.04f * std::tanh(-t / width)) / kRate;  // higher coming, lower going
            }
            out[i] += near * (low(buzz.At(phase)) + 0.8f * hiss(noise.Next()));
            phase = Advance(phase, step);
            if (++i == frames) i = 0;
        }
    }
    return MonoClip("synth:city", out, 0.75f);
}

namespace {

// The rolling rumble of thunder: low noise whose brightness falls, swelling in a few rolls.
std::vector<float> Rumble(float seconds, uint32_t seed, float startHz, float endHz, float attack, int rolls) {
    const size_t frames = FramesOf(seconds);
    Noise noise(seed);
    struct Roll {
        float at, level, decay, attack;
    };
    std::vector<Roll> parts;
    float at = 0;
    for (int r = 0; r < rolls; ++r) {
        parts.push_back({at, std::pow(0.78f, float(r)) * noise.Range(0.7f, 1.0f), noise.Range(0.45f, 0.9f),
                         attack * (1 + 1.5f * float(r))});  // later rolls come on softer
        at += noise.Range(0.35f, 0.9f) * (1 + 0.25f * float(r));
    }
    std::vector<float> out(frames);
    LowPass a(startHz), b(startHz);
    float envelope = 0;
    for (size_t i = 0; i < frames; ++i) {
        if (i % kControlFrames == 0) {
            const float t = float(i) / kRate;
            envelope = 0;
            for (const Roll& p : parts) envelope += p.level * Swell(t - p.at, p.attack, p.decay);
            envelope *= std::min(1.0f, (seconds - t) / 0.6f);
            a.a = b.a = OnePoleCoefficient(endHz + (startHz - endHz) * std::exp(-t / (seconds * 0.3f)));
        }
        out[i] = envelope * b(a(noise.Next()));
    }
    return out;
}

}  // namespace

// A strike close by: a sharp crack of several snaps, then the rumble rolling away.
std::unique_ptr<AudioClip> ThunderNear() {
    std::vector<float> out = Rumble(kThunderSeconds, 0x7d10u, 480, 70, 0.06f, 6);
    for (float& s : out) s *= 6.0f;
    Noise noise(0x7d11u);
    HighPass high(450);
    float snapAt = 0.004f;
    for (int snap = 0; snap < 5; ++snap) {
        const size_t start = FramesOf(snapAt), length = FramesOf(0.12f);
        const float decay = noise.Range(0.008f, 0.025f), level = std::pow(0.7f, float(snap));
        for (size_t k = 0; k < length && start + k < out.size(); ++k) {
            const float t = float(k) / kRate;
            const float edge =
                std::min(1.0f, t / 0.0015f) * std::min(1.0f, float(length - k) / float(FramesOf(0.02f)));
            out[start + k] += 1.4f * level * edge * std::exp(-t / decay) * high(noise.Next());
        }
        snapAt += noise.Range(0.02f, 0.06f);
    }
    return MonoClip("synth:thunder", out, 0.9f);
}

// A strike far away: only the low roll reaches here, softer at its start.
std::unique_ptr<AudioClip> ThunderFar() {
    return MonoClip("synth:thunder_far", Rumble(kThunderFarSeconds, 0x7d20u, 200, 55, 0.35f, 5), 0.85f);
}

// A police car's wail: a tone sweeping up and down once in the loop, through a small horn
// (a little saturation, low and high cut). The sweep makes a whole number of cycles, so the
// wave joins its start exactly.
std::unique_ptr<AudioClip> SirenLoop() {
    const size_t frames = FramesOf(kSirenSeconds);
    constexpr float kLow = 640, kHigh = 1380;
    // The sweep: fast up, slower down (a raised cosine with its peak at 40% of the loop).
    auto sweep = [&](size_t i) {
        const float x = float(i) / float(frames);
        const float shaped = x < 0.4f ? x / 0.4f * 0.5f : 0.5f + (x - 0.4f) / 0.6f * 0.5f;
        return 0.5f - 0.5f * std::cos(kTwoPi * shaped);
    };
    double cycles = 0;
    for (size_t i = 0; i < frames; ++i) cycles += double(kLow + (kHigh - kLow) * sweep(i)) / kRate;
    const double fit = std::round(cycles) / cycles;

    const Wavetable tone({1, 0.42f, 0.22f, 0.1f, 0.05f});
    std::vector<float> out(frames);
    double phase = 0;
    for (size_t i = 0; i < frames; ++i) {
        out[i] = std::tanh(1.6f * tone.At(float(phase - std::floor(phase))));
        phase += double(kLow + (kHigh - kLow) * sweep(i)) / kRate * fit;
    }
    HighPass high(350);
    LowPass low(4500);
    FilterLoop(out, [&](float x, size_t) { return low(high(x)); });
    return MonoClip("synth:siren", out, 0.7f);
}

}  // namespace sky::synth
