#include "core/Math.h"

#include <algorithm>
#include <cmath>

namespace sky {
namespace {

float Wrap360(float degrees) {
    float d = std::fmod(degrees, 360.0f);
    if (d < 0) d += 360.0f;
    if (d >= 360.0f) d -= 360.0f;
    return d;
}

}  // namespace

Quat EulerToQuat(Vec3 degrees) {
    Vec3 r = glm::radians(degrees);
    Quat pitch = glm::angleAxis(r.x, kRight);
    Quat yaw = glm::angleAxis(r.y, kUp);
    Quat roll = glm::angleAxis(r.z, kForward);
    return yaw * pitch * roll;
}

Vec3 QuatToEuler(Quat q) {
    // Rotation matrix of yaw * pitch * roll: m[2][1] (column 2? see below) carries -sin(pitch).
    Mat4 m = glm::mat4_cast(glm::normalize(q));
    // glm is column-major: m[col][row]. Element (row 1, col 2) = -sin(pitch).
    float sinPitch = std::clamp(-m[2][1], -1.0f, 1.0f);
    float pitch = std::asin(sinPitch);
    float yaw, roll;
    if (std::abs(sinPitch) < 0.99999f) {
        yaw = std::atan2(m[2][0], m[2][2]);
        roll = std::atan2(m[0][1], m[1][1]);
    } else {
        // Gimbal lock: put all of the remaining turn into yaw.
        yaw = std::atan2(-m[0][2], m[0][0]);
        roll = 0;
    }
    return {Wrap360(glm::degrees(pitch)), Wrap360(glm::degrees(yaw)), Wrap360(glm::degrees(roll))};
}

float WrapAngle180(float degrees) {
    float d = Wrap360(degrees + 180.0f) - 180.0f;
    return d;
}

float Lerp(float a, float b, float t) { return a + (b - a) * std::clamp(t, 0.0f, 1.0f); }

Vec3 Lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * std::clamp(t, 0.0f, 1.0f); }

Quat Slerp(Quat a, Quat b, float t) { return glm::slerp(a, b, std::clamp(t, 0.0f, 1.0f)); }

bool SamePosition(Vec3 a, Vec3 b) {
    Vec3 d = a - b;
    return glm::dot(d, d) < 1e-10f;
}

}  // namespace sky
