#pragma once
// Small helpers shared by the mission components: vector steps and effects.

#include <algorithm>
#include <cmath>
#include <string>

#include "core/Math.h"

namespace skylift {

/// Moves from current towards target by at most maxDelta; lands exactly on target when closer.
inline sky::Vec3 MoveTowards(sky::Vec3 current, sky::Vec3 target, float maxDelta) {
    sky::Vec3 d = target - current;
    float length = glm::length(d);
    if (length <= maxDelta || length == 0) return target;
    return current + d / length * maxDelta;
}

/// Turns current towards the direction of target by at most maxRadians, keeping current's length.
inline sky::Vec3 RotateTowards(sky::Vec3 current, sky::Vec3 target, float maxRadians) {
    float length = glm::length(current);
    float targetLength = glm::length(target);
    if (length == 0 || targetLength == 0 || maxRadians <= 0) return current;
    sky::Vec3 from = current / length, to = target / targetLength;
    float angle = std::acos(std::clamp(glm::dot(from, to), -1.0f, 1.0f));
    if (angle <= maxRadians) return to * length;
    sky::Vec3 axis = glm::cross(from, to);
    if (glm::length(axis) < 1e-6f) {
        // Opposite directions: any axis across them will do.
        axis = glm::cross(from, std::abs(from.y) < 0.9f ? sky::kUp : sky::kRight);
    }
    axis = glm::normalize(axis);
    return glm::angleAxis(maxRadians, axis) * from * length;
}

/// Creates an effect template at a pose and removes it after lifeSeconds of game time (a
/// missing template is logged by the engine and nothing is created).
void SpawnEffect(const std::string& templateName, sky::Vec3 position, sky::Quat rotation, float lifeSeconds);

}  // namespace skylift
