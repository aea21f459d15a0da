#pragma once
// Math types on glm and the game's angle convention.
//
// World axes: x right, y up, z forward. Euler angles are degrees: x pitch about the right
// axis, y yaw about the up axis, z roll about the forward axis; composed roll first, then
// pitch, then yaw. Positive pitch lowers the nose, positive yaw turns right seen from above,
// positive roll raises the right side.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace sky {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

/// RGBA colour, components 0..1.
struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    bool operator==(const Color&) const = default;
};

inline constexpr Vec3 kRight{1, 0, 0};
inline constexpr Vec3 kUp{0, 1, 0};
inline constexpr Vec3 kForward{0, 0, 1};

/// Rotation from Euler angles in degrees (x pitch, y yaw, z roll; roll, then pitch, then yaw).
Quat EulerToQuat(Vec3 degrees);
/// Euler angles in degrees of a rotation, each in [0, 360), pitch taken in [-90, 90] before wrapping.
Vec3 QuatToEuler(Quat rotation);
/// Angle in degrees wrapped into [-180, 180).
float WrapAngle180(float degrees);

/// a + (b - a) * t with t clamped to [0, 1].
float Lerp(float a, float b, float t);
Vec3 Lerp(Vec3 a, Vec3 b, float t);
/// Spherical interpolation with its factor clamped to [0, 1].
Quat Slerp(Quat a, Quat b, float t);
/// Positions count as equal when their squared distance is below 1e-10.
bool SamePosition(Vec3 a, Vec3 b);

}  // namespace sky
