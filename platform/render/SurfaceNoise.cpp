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
    static constexpr Wave kWaves[] = {{3, 1, 1.0f, 0.3f},  {-2, 3, 0.8f, 1.7f},  {5, -2, 0.45f, 4.1f},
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

namespace sky {
namespace {

// 1 inside [lo, hi] (a fraction of the cell), 0 outside.
bool Within(float f, float lo, float hi) { return f >= lo && f < hi; }

}  // namespace

std::vector<uint8_t> MakeFacadeAtlas(int size) {
    size = std::max(size, 16);
    const size_t texels = size_t(size) * size_t(size);
    std::vector<uint8_t> out(texels * 4 * kFacadeLayers);
    for (int layer = 0; layer < kFacadeLayers; ++layer)
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                const float u = (float(x) + 0.5f) / float(size), v = (float(y) + 0.5f) / float(size);
                // The cell a texel lies in and where in it (0..1 across and up).
                const float cu = u * 4, cv = v * 4;
                const int cellX = int(cu), cellY = int(cv);
                const float fu = cu - float(cellX), fv = cv - float(cellY);
                // Each window its own shade, darker or lighter glass.
                const float shade = Lattice(cellX, cellY + layer * 8, 64, 7);
                float wall = 0.5f, glass = 0, tone = 0.3f + 0.5f * shade;
                if (layer < 3) {
                    const FacadeCell& c = kFacadeCells[layer];
                    const float hw = c.windowWidth / 2, hh = c.windowHeight / 2;
                    const bool window = Within(fu, 0.5f - hw, 0.5f + hw) && Within(fv, 0.5f - hh, 0.5f + hh);
                    glass = window ? 1.0f : 0.0f;
                    // A slab line at the foot of each floor.
                    if (fv < 0.06f) wall = 0.4f;
                    if (layer == 0) {
                        tone = 0.5f + 0.35f * shade;  // curtain walls mirror the sky
                    } else if (layer == 2) {
                        // Brick: courses of about 0.3 m, and a light stone frame round the window.
                        const float course = std::fmod(v * 4 * c.height / 0.3f, 1.0f);
                        wall = course < 0.18f ? 0.56f : 0.46f + 0.06f * Lattice(x / 3, y / 2, size, 3);
                        const bool frame = !window && Within(fu, 0.5f - hw - 0.05f, 0.5f + hw + 0.05f) &&
                                           Within(fv, 0.5f - hh - 0.06f, 0.5f + hh + 0.04f);
                        if (frame) wall = 0.72f;
                    }
                } else if (layer < 5) {
                    // Sheds and hangars: ribbed metal sheets, a strip of high windows, and (sheds)
                    // a roller door in the middle of each bay.
                    const float rib = std::fmod(u * 16, 1.0f);
                    wall = rib < 0.2f ? 0.44f : 0.52f;
                    const bool high = Within(v, 0.8f, 0.9f) && Within(std::fmod(u * 4, 1.0f), 0.2f, 0.8f);
                    glass = high ? 1.0f : 0.0f;
                    if (layer == 3 && Within(u, 0.28f, 0.72f) && v < 0.5f)
                        wall = std::fmod(v * 24, 1.0f) < 0.2f ? 0.6f : 0.68f;  // the door's slats, lighter
                } else {
                    // Ground floors: a shop front in each bay under a darker canopy band.
                    const float bay = std::fmod(u * 4, 1.0f);
                    const float width = layer == 7 ? 0.5f : 0.76f;
                    glass = Within(bay, 0.5f - width / 2, 0.5f + width / 2) && Within(v, 0.04f, 0.66f) ? 1.0f
                                                                                                       : 0.0f;
                    if (Within(v, 0.8f, 0.9f)) wall = 0.36f;
                    tone = 0.25f + 0.3f * shade;
                }
                uint8_t* p = &out[(size_t(layer) * texels + size_t(y) * size_t(size) + size_t(x)) * 4];
                p[0] = Byte(wall);
                p[1] = Byte(glass);
                p[2] = Byte(tone);
                p[3] = 255;
            }
    return out;
}

}  // namespace sky
