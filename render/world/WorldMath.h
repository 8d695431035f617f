#pragma once
// Matrix helpers of the world view (column-major Mat4).
#include <cmath>

#include "core/Math.h"

namespace render::wmath {

inline Mat4 Translate(float x, float y, float z) { return {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1}}; }
inline Mat4 Scale(float x, float y, float z) { return {{x, 0, 0, 0, 0, y, 0, 0, 0, 0, z, 0, 0, 0, 0, 1}}; }

// Standard perspective projection, depth mapped to -1..1.
inline Mat4 Perspective(float fovY, float aspect, float n, float f) {
  const float k = 1 / std::tan(fovY / 2);
  Mat4 m;
  m.m[0] = k / aspect;
  m.m[5] = k;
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
  const Vec3 r = norm(cross(f, up));
  const Vec3 u = cross(r, f);
  return {{r.x, u.x, -f.x, 0, r.y, u.y, -f.y, 0, r.z, u.z, -f.z, 0, -dot(r, eye), -dot(u, eye), dot(f, eye), 1}};
}

}  // namespace render::wmath
