/*
 * Draws uniform integers and floats from a seeded engine, and holds the one shared generator.
 */
#include "core/Random.h"

namespace sky {

int Random::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    // This distribution includes both ends, hence the minus one: Range(0, 3) gives 0, 1 or 2.
    std::uniform_int_distribution<int> dist(minInclusive, maxExclusive - 1);
    return dist(engine_);
}

float Random::Range(float minInclusive, float maxInclusive) {
    if (maxInclusive <= minInclusive) return minInclusive;
    std::uniform_real_distribution<float> dist(minInclusive, maxInclusive);
    return dist(engine_);
}

Random& Random::Global() {
    static Random global(std::random_device{}());
    return global;
}

}  // namespace sky
