#pragma once
// What stands in the way: the height of the highest solid surface under a point, found by a
// ray from high above and kept per 4 m cell (buildings and ground do not move; vehicles and
// other bodies are looked at afresh), and the height a path must be flown at to clear it.

#include <cstdint>
#include <unordered_map>

#include "core/Math.h"

namespace sky {
class Rigidbody;
}

namespace skylift::autopilot {

class PilotTerrain {
public:
    /// Metres kept between the helicopter's skids and what it flies over.
    static constexpr float kMargin = 7;

    /// Forgets what it saw (a new scene).
    void Reset() { cells_.clear(); }

    /// Top of the highest solid surface at (x, z); the helicopter's own body is looked through.
    float TopAt(float x, float z, const sky::Rigidbody* self);

    struct Clearance {
        /// Height to fly at over the path (tops plus the margin; 0 when nothing is there).
        float height = 0;
        /// Distance along the path to the first place that needs more than `below`.
        float distance = 1e9f;
    };
    /// Over the straight path from `from` to `to`, a corridor `halfWidth` either side, leaving
    /// out the last `endRadius` metres (where the flight comes down onto its goal).
    Clearance Along(sky::Vec3 from, sky::Vec3 to, float endRadius, float halfWidth, float below,
                    const sky::Rigidbody* self);

    /// Rays cast so far (for the benchmark's figures).
    uint64_t RayCount() const { return rays_; }

private:
    std::unordered_map<int64_t, float> cells_;
    uint64_t rays_ = 0;
};

}  // namespace skylift::autopilot
