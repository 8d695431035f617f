/*
 * Builds the vectors and 4x4 matrices that place ships, turrets and the camera. Element m[4 *
 * column + row] holds each entry, so a product applies its rightmost factor first and the
 * translation sits in m[12] to m[14]. Angles are in radians.
 */
#pragma once
// Small vector and matrix helpers of the space view (column-major Mat4, see core/Math.h).
#include <cmath>

#include "core/Math.h"

namespace render::space {

inline Vec3 Add(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 Sub(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 Scale(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
inline float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 Cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
inline float Length(Vec3 a) { return std::sqrt(Dot(a, a)); }
inline Vec3 Normalize(Vec3 a) {
  const float l = Length(a);
  // A zero vector comes back unchanged instead of dividing by zero, and callers rely on that for
  // degenerate directions.
  return l > 0 ? Scale(a, 1 / l) : a;
}

inline Mat4 Identity() {
  // Just the diagonal is set, so this relies on a default Mat4 being zero elsewhere.
  Mat4 m;
  m.m[0] = m.m[5] = m.m[10] = m.m[15] = 1;
  return m;
}
inline Mat4 Translate(Vec3 p) {
  Mat4 m = Identity();
  m.m[12] = p.x;
  m.m[13] = p.y;
  m.m[14] = p.z;
  return m;
}
inline Mat4 ScaleM(float x, float y, float z) {
  Mat4 m;
  m.m[0] = x;
  m.m[5] = y;
  m.m[10] = z;
  m.m[15] = 1;
  return m;
}
// Turns +z toward +x for a positive angle.
inline Mat4 RotateY(float a) {
  Mat4 m = Identity();
  const float c = std::cos(a), s = std::sin(a);
  m.m[0] = c;
  m.m[2] = -s;
  m.m[8] = s;
  m.m[10] = c;
  return m;
}
// Turns +y toward +z for a positive angle.
inline Mat4 RotateX(float a) {
  Mat4 m = Identity();
  const float c = std::cos(a), s = std::sin(a);
  m.m[5] = c;
  m.m[6] = s;
  m.m[9] = -s;
  m.m[10] = c;
  return m;
}
// Turns +x toward +y for a positive angle.
inline Mat4 RotateZ(float a) {
  Mat4 m = Identity();
  const float c = std::cos(a), s = std::sin(a);
  m.m[0] = c;
  m.m[1] = s;
  m.m[4] = -s;
  m.m[5] = c;
  return m;
}
// The rows are right, up and minus forward, so the camera looks down -z. The up argument must not
// be parallel to the view, or right and camUp come out zero. The three output pointers may be
// null.
inline Mat4 LookAt(Vec3 eye, Vec3 target, Vec3 up, Vec3* fwd, Vec3* right, Vec3* camUp) {
  const Vec3 f = Normalize(Sub(target, eye));
  const Vec3 r = Normalize(Cross(f, up));
  const Vec3 u = Cross(r, f);
  Mat4 m = Identity();
  m.m[0] = r.x;
  m.m[4] = r.y;
  m.m[8] = r.z;
  m.m[1] = u.x;
  m.m[5] = u.y;
  m.m[9] = u.z;
  m.m[2] = -f.x;
  m.m[6] = -f.y;
  m.m[10] = -f.z;
  m.m[12] = -Dot(r, eye);
  m.m[13] = -Dot(u, eye);
  m.m[14] = Dot(f, eye);
  if (fwd) *fwd = f;
  if (right) *right = r;
  if (camUp) *camUp = u;
  return m;
}
// halfFov is half the vertical angle. Clip w becomes the distance ahead, and depth runs from -1 at
// zNear to 1 at zFar.
inline Mat4 Perspective(float halfFov, float aspect, float zNear, float zFar) {
  Mat4 m;
  const float f = 1 / std::tan(halfFov);
  m.m[0] = f / aspect;
  m.m[5] = f;
  m.m[10] = (zFar + zNear) / (zNear - zFar);
  m.m[11] = -1;
  m.m[14] = 2 * zFar * zNear / (zNear - zFar);
  return m;
}
// m x (p, w).
inline void Apply(const Mat4& m, Vec3 p, float w, float out[4]) {
  for (int r = 0; r < 4; ++r) out[r] = m.m[r] * p.x + m.m[4 + r] * p.y + m.m[8 + r] * p.z + m.m[12 + r] * w;
}
// Uses w = 1, so translation applies, and drops the resulting w; it suits matrices without
// perspective.
inline Vec3 Point(const Mat4& m, Vec3 p) {
  float o[4];
  Apply(m, p, 1, o);
  return {o[0], o[1], o[2]};
}

}  // namespace render::space
