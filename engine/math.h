// Vectors, quaternions and the game's angle conventions.
//
// Frame: x right, y up, z forward. A heading θ points along (sin θ, 0, cos θ).
// A rotation from Euler angles (x, y, z) applies z first, then x, then y
// (q = qy * qx * qz). Angles are degrees everywhere in the game code.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/quaternion.hpp>

namespace eng {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

inline const Vec3 kUp{0, 1, 0};
inline const Vec3 kRight{1, 0, 0};
inline const Vec3 kForward{0, 0, 1};

float deg2rad(float d);
float rad2deg(float r);

// Rotation of `degrees` about `axis` (need not be normalised; zero axis gives identity).
Quat angleAxis(float degrees, const Vec3& axis);
// z, then x, then y.
Quat fromEuler(const Vec3& degrees);
inline Quat fromEuler(float x, float y, float z) { return fromEuler(Vec3{x, y, z}); }
// Inverse of fromEuler; each angle in [0, 360).
Vec3 toEuler(const Quat& q);
// Rotation that turns direction `from` onto `to` (shortest arc).
Quat fromToRotation(const Vec3& from, const Vec3& to);
// Rotation whose forward is `forward` and whose up is as close to `up` as possible.
Quat lookRotation(const Vec3& forward, const Vec3& up = kUp);
// Angle in degrees between two rotations / two vectors.
float angleBetween(const Quat& a, const Quat& b);
float angleBetween(const Vec3& a, const Vec3& b);
// Signed angle from a to b about axis, in (-180, 180].
float signedAngle(const Vec3& a, const Vec3& b, const Vec3& axis);
// Spherical interpolation, t clamped to [0, 1].
Quat slerp(const Quat& a, const Quat& b, float t);
// Rotates `from` towards `to` by at most maxDegrees.
Quat rotateTowards(const Quat& from, const Quat& to, float maxDegrees);

// Folds an angle into [0, 360).
float wrap360(float deg);
// Folds an angle into (-180, 180].
float wrap180(float deg);
// Shortest difference b - a in degrees, in (-180, 180].
float deltaAngle(float a, float b);
float lerp(float a, float b, float t);          // t clamped to [0, 1]
float lerpUnclamped(float a, float b, float t);
float clamp01(float v);
float moveTowards(float current, float target, float maxDelta);
Vec3 lerp(const Vec3& a, const Vec3& b, float t);  // t clamped
Vec3 moveTowards(const Vec3& current, const Vec3& target, float maxDelta);
float magnitude(const Vec3& v);
Vec3 normalizedOrZero(const Vec3& v);
Vec3 projectOnPlane(const Vec3& v, const Vec3& normal);
float smoothDamp(float current, float target, float& velocity, float smoothTime, float dt);

}  // namespace eng
