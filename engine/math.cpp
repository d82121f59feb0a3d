/*
 * Turns the game's degree-based angles into glm quaternions and back, and supplies the angle
 * folding, easing and vector helpers around them. Zero or near-zero axes and directions are caught
 * by small length thresholds and answered with identity, zero or the unchanged value. Nothing here
 * keeps state; smoothDamp hands its velocity back to the caller.
 */
#include "engine/math.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {
constexpr float kPi = 3.14159265358979323846f;
}

float deg2rad(float d) { return d * kPi / 180.f; }
float rad2deg(float r) { return r * 180.f / kPi; }

Quat angleAxis(float degrees, const Vec3& axis) {
  float len = glm::length(axis);
  if (len < 1e-9f) return Quat{1, 0, 0, 0};
  return glm::angleAxis(deg2rad(degrees), axis / len);
}

Quat fromEuler(const Vec3& e) {
  // Applied z first, then x, then y.
  return angleAxis(e.y, kUp) * angleAxis(e.x, kRight) * angleAxis(e.z, kForward);
}

float wrap360(float deg) {
  float r = std::fmod(deg, 360.f);
  // fmod keeps the sign of its input, so -30 is still -30 here and becomes 330.
  if (r < 0) r += 360.f;
  // A tiny negative such as -1e-6 plus 360 rounds to exactly 360 in float, which the half-open
  // range excludes.
  if (r >= 360.f) r -= 360.f;
  return r;
}

float wrap180(float deg) {
  float r = wrap360(deg);
  if (r > 180.f) r -= 360.f;
  return r;
}

float deltaAngle(float a, float b) { return wrap180(b - a); }

Vec3 toEuler(const Quat& qIn) {
  // R = Ry * Rx * Rz. With R's elements m[col][row] (glm), the row-1/col-2 element
  // is -sin(x); the rest follows from the product.
  Quat q = glm::normalize(qIn);
  glm::mat3 m = glm::mat3_cast(q);
  // glm is column-major: m[c][r].
  float r12 = m[2][1];  // row 1, col 2
  // Rounding can push the element just past 1, where asin gives NaN.
  float sx = std::clamp(-r12, -1.f, 1.f);
  float x, y, z;
  if (std::fabs(sx) < 0.99999f) {
    x = std::asin(sx);
    y = std::atan2(m[2][0], m[2][2]);   // r02, r22
    z = std::atan2(m[0][1], m[1][1]);   // r10, r11
  } else {
    // Gimbal lock: fold z into y.
    x = sx > 0 ? kPi / 2 : -kPi / 2;
    // y and z now turn about the same line, so just their combination is known. Angles (90, 50,
    // 20) come back as (90, 30, 0), the same rotation.
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0;
  }
  return Vec3{wrap360(rad2deg(x)), wrap360(rad2deg(y)), wrap360(rad2deg(z))};
}

Quat fromToRotation(const Vec3& from, const Vec3& to) {
  Vec3 a = normalizedOrZero(from), b = normalizedOrZero(to);
  if (glm::length(a) < 0.5f || glm::length(b) < 0.5f) return Quat{1, 0, 0, 0};
  float d = glm::dot(a, b);
  if (d > 0.999999f) return Quat{1, 0, 0, 0};
  // Opposite directions have no cross product to turn about, so any perpendicular axis serves for
  // the half turn; up takes over when a lies along right.
  if (d < -0.999999f) {
    Vec3 axis = glm::cross(kRight, a);
    if (glm::length(axis) < 1e-4f) axis = glm::cross(kUp, a);
    return glm::angleAxis(kPi, glm::normalize(axis));
  }
  Vec3 c = glm::cross(a, b);
  // 1 + cos and the cross product are the half-angle cosine and sine scaled alike, so normalising
  // gives the quaternion without trigonometry. At 90 degrees, 1 and 1 become 0.707 each.
  Quat q{1 + d, c.x, c.y, c.z};
  return glm::normalize(q);
}

Quat lookRotation(const Vec3& forward, const Vec3& up) {
  Vec3 f = normalizedOrZero(forward);
  if (glm::length(f) < 0.5f) return Quat{1, 0, 0, 0};
  Vec3 r = glm::cross(up, f);
  if (glm::length(r) < 1e-6f) {
    // Forward parallel to up: pick any right.
    r = glm::cross(std::fabs(f.y) < 0.9f ? kUp : kForward, f);
  }
  r = glm::normalize(r);
  Vec3 u = glm::cross(f, r);
  glm::mat3 m;
  m[0] = r;
  m[1] = u;
  m[2] = f;
  return glm::normalize(glm::quat_cast(m));
}

float angleBetween(const Quat& a, const Quat& b) {
  // q and -q are the same rotation; the absolute value picks the shorter way.
  float d = std::fabs(glm::dot(glm::normalize(a), glm::normalize(b)));
  d = std::min(d, 1.f);
  return rad2deg(2.f * std::acos(d));
}

float angleBetween(const Vec3& a, const Vec3& b) {
  float la = glm::length(a), lb = glm::length(b);
  if (la < 1e-9f || lb < 1e-9f) return 0;
  float d = std::clamp(glm::dot(a, b) / (la * lb), -1.f, 1.f);
  return rad2deg(std::acos(d));
}

float signedAngle(const Vec3& a, const Vec3& b, const Vec3& axis) {
  float ang = angleBetween(a, b);
  float s = glm::dot(axis, glm::cross(a, b));
  return s < 0 ? -ang : ang;
}

Quat slerp(const Quat& a, const Quat& b, float t) { return glm::slerp(a, b, clamp01(t)); }

Quat rotateTowards(const Quat& from, const Quat& to, float maxDegrees) {
  float ang = angleBetween(from, to);
  if (ang < 1e-6f) return to;
  // With 90 degrees to go and 30 allowed, t is 1/3.
  return glm::slerp(from, to, std::min(1.f, maxDegrees / ang));
}

float lerp(float a, float b, float t) { return a + (b - a) * clamp01(t); }
float lerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
float clamp01(float v) { return std::clamp(v, 0.f, 1.f); }
float moveTowards(float current, float target, float maxDelta) {
  if (std::fabs(target - current) <= maxDelta) return target;
  return current + (target > current ? maxDelta : -maxDelta);
}
Vec3 lerp(const Vec3& a, const Vec3& b, float t) { return a + (b - a) * clamp01(t); }
Vec3 moveTowards(const Vec3& current, const Vec3& target, float maxDelta) {
  Vec3 d = target - current;
  float len = glm::length(d);
  if (len <= maxDelta || len < 1e-9f) return target;
  return current + d / len * maxDelta;
}
float magnitude(const Vec3& v) { return glm::length(v); }
Vec3 normalizedOrZero(const Vec3& v) {
  float l = glm::length(v);
  return l > 1e-5f ? v / l : Vec3{0};
}
Vec3 projectOnPlane(const Vec3& v, const Vec3& normal) {
  float l2 = glm::dot(normal, normal);
  if (l2 < 1e-12f) return v;
  return v - normal * (glm::dot(v, normal) / l2);
}
// A critically damped spring, where the polynomial stands in for e^-x. The caller must keep
// velocity between calls, as it is read and rewritten here. With dt 0 both position and velocity
// come back unchanged.
float smoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
  smoothTime = std::max(0.0001f, smoothTime);
  float omega = 2.f / smoothTime;
  float x = omega * dt;
  float exp = 1.f / (1.f + x + 0.48f * x * x + 0.235f * x * x * x);
  float change = current - target;
  float temp = (velocity + omega * change) * dt;
  velocity = (velocity - omega * temp) * exp;
  return target + (change + temp) * exp;
}

}  // namespace eng
