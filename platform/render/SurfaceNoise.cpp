#include "render/SurfaceNoise.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace sky {
namespace {

// A lattice value from a hash of its cell (wrapped to the lattice's period, so the tile repeats).
float Lattice(int x, int y, int period, uint32_t seed) {
    x = ((x % period) + period) % period;
    y = ((y % period) + period) % period;
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return float(h & 0xffffu) / 65535.0f;
}

// Smooth value noise of `period` cells across the tile at u, v in 0..1.
float ValueNoise(float u, float v, int period, uint32_t seed) {
    const float x = u * float(period), y = v * float(period);
    const int i = int(std::floor(x)), j = int(std::floor(y));
    const float fx = x - float(i), fy = y - float(j);
    const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    const float a = Lattice(i, j, period, seed), b = Lattice(i + 1, j, period, seed);
    const float c = Lattice(i, j + 1, period, seed), d = Lattice(i + 1, j + 1, period, seed);
    return (a + (b - a) * sx) + ((c + (d - c) * sx) - (a + (b - a) * sx)) * sy;
}

float Octaves(float u, float v, uint32_t seed) {
    float sum = 0, weight = 0, amplitude = 1;
    for (int octave = 0, period = 4; octave < 4; ++octave, period *= 2, amplitude *= 0.5f) {
        sum += amplitude * ValueNoise(u, v, period, seed + uint32_t(octave));
        weight += amplitude;
    }
    return sum / weight;
}

uint8_t Byte(float v) { return uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); }

}  // namespace

std::vector<uint8_t> MakeSurfaceNoise(int size) {
    size = std::max(size, 16);
    // Waves: a few trains with whole numbers of crests across the tile (so it repeats), in
    // different directions; the texture holds the slopes of their sum.
    struct Wave {
        int kx, kz;
        float amplitude, phase;
    };
    static constexpr Wave kWaves[] = {{3, 1, 1.0f, 0.3f},  {-2, 3, 0.8f, 1.7f}, {5, -2, 0.45f, 4.1f},
                                      {1, 6, 0.35f, 2.6f}, {-7, -4, 0.2f, 5.3f}, {9, 5, 0.15f, 0.9f}};
    float slopeScale = 0;
    for (const Wave& w : kWaves) slopeScale += w.amplitude * std::hypot(float(w.kx), float(w.kz));
    const size_t texels = size_t(size) * size_t(size);
    std::vector<uint8_t> out(texels * 4);
    std::vector<float> noise[2] = {std::vector<float>(texels), std::vector<float>(texels)};
    constexpr float kTau = 2 * std::numbers::pi_v<float>;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float u = float(x) / float(size), v = float(y) / float(size);
            float sx = 0, sz = 0;
            for (const Wave& w : kWaves) {
                const float c = std::cos(kTau * (float(w.kx) * u + float(w.kz) * v) + w.phase);
                sx += w.amplitude * float(w.kx) * c;
                sz += w.amplitude * float(w.kz) * c;
            }
            const size_t i = size_t(y) * size_t(size) + size_t(x);
            noise[0][i] = Octaves(u, v, 17);
            noise[1][i] = Octaves(u, v, 91);
            uint8_t* p = &out[i * 4];
            p[2] = Byte(0.5f + 0.5f * sx / slopeScale * 1.6f);
            p[3] = Byte(0.5f + 0.5f * sz / slopeScale * 1.6f);
        }
    // Octaves average towards the middle: each noise is spread over the whole range.
    for (int c = 0; c < 2; ++c) {
        const auto [lo, hi] = std::minmax_element(noise[c].begin(), noise[c].end());
        const float low = *lo, range = std::max(*hi - *lo, 1e-6f);
        for (size_t i = 0; i < texels; ++i) out[i * 4 + size_t(c)] = Byte((noise[c][i] - low) / range);
    }
    return out;
}

}  // namespace sky
