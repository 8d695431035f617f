/*
 * Builds the vectors and the 4x4 matrices for placing and viewing the world. Points are columns
 * multiplied from the right, so a translation sits in elements 12 to 14, and the view looks along
 * -z as the projection expects.
 */
#pragma once
// Vector and matrix helpers of the world view (column-major Mat4).
#include <cmath>

#include "core/Math.h"

namespace render::wmath {

inline Vec3 Add(const Vec3& a, const Vec3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 Sub(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 Mul(const Vec3& a, float k) { return {a.x * k, a.y * k, a.z * k}; }
inline float Dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 Cross(const Vec3& a, const Vec3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// Unit length; a zero (or not finite) vector stays as it is.
inline Vec3 Norm(const Vec3& v) {
  const float l2 = Dot(v, v);
  if (!(l2 > 0)) return v;
  return Mul(v, 1 / std::sqrt(l2));
}

inline Mat4 Translate(float x, float y, float z) { return {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1}}; }
inline Mat4 Scale(float x, float y, float z) { return {{x, 0, 0, 0, 0, y, 0, 0, 0, 0, z, 0, 0, 0, 0, 1}}; }

// Standard perspective projection, depth mapped to -1..1.
inline Mat4 Perspective(float fovY, float aspect, float n, float f) {
  const float k = 1 / std::tan(fovY / 2);
  Mat4 m;
  m.m[0] = k / aspect;
  m.m[5] = k;
  // With n = 1 and f = 3 these terms are -2 and -3, so z = -1 gives depth -1 and z = -3 gives 1. n
  // and f must differ.
  m.m[10] = (f + n) / (n - f);
  m.m[11] = -1;
  m.m[14] = 2 * f * n / (n - f);
  return m;
}

inline Mat4 LookAt(const Vec3& eye, const Vec3& target, const Vec3& up) {
  auto dot = [](const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; };
  auto cross = [](const Vec3& a, const Vec3& b) {
    return Vec3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  };
  auto norm = [&](const Vec3& v) {
    const float l = std::sqrt(dot(v, v));
    return l > 0 ? Vec3{v.x / l, v.y / l, v.z / l} : v;
  };
  const Vec3 f = norm({target.x - eye.x, target.y - eye.y, target.z - eye.z});
  // If up is parallel to the view direction the cross product is zero, r and u vanish and the
  // matrix flattens everything, so callers need another up when looking straight along it.
  const Vec3 r = norm(cross(f, up));
  const Vec3 u = cross(r, f);
  return {{r.x, u.x, -f.x, 0, r.y, u.y, -f.y, 0, r.z, u.z, -f.z, 0, -dot(r, eye), -dot(u, eye), dot(f, eye), 1}};
}

}  // namespace render::wmath
