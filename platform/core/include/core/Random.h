#pragma once
// Seeded random numbers. The game draws from Random::Global(); tests seed it.

#include <cstdint>
#include <random>

namespace sky {

class Random {
public:
    explicit Random(uint64_t seed = 1) : engine_(seed) {}
    void Seed(uint64_t seed) { engine_.seed(seed); }
    /// Uniform integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
    int Range(int minInclusive, int maxExclusive);
    /// Uniform float in [minInclusive, maxInclusive].
    float Range(float minInclusive, float maxInclusive);
    /// The process-wide generator.
    static Random& Global();

private:
    std::mt19937_64 engine_;
};

}  // namespace sky
