#pragma once
// Placement of gear primitives, shared by the weapon and worn-gear builders only (file-local to each).
#include <cmath>

#include "core/Math.h"

namespace render {
namespace {

constexpr float kDegree = 0.017453292f;

inline Mat4 Translation(float x, float y, float z) { return {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1}}; }

inline Mat4 RotationX(float degrees) {
  const float c = std::cos(degrees * kDegree), s = std::sin(degrees * kDegree);
  return {{1, 0, 0, 0, 0, c, s, 0, 0, -s, c, 0, 0, 0, 0, 1}};
}

inline void CosSin(float degrees, float& c, float& s) {
  if (degrees == 0) {
    c = 1;
    s = 0;
    return;
  }
  c = std::cos(degrees * kDegree);
  s = std::sin(degrees * kDegree);
}

// T(pos) * Rz(roll) * Rx(pitch) * Ry(yaw) * S(size) * T(0, -0.5, 0): a primitive of full extents size centred on
// pos (the unit primitives stand on y = 0). Angles in degrees.
inline Mat4 Place(Vec3 pos, Vec3 size, float yaw, float pitch, float roll) {
  float cy, sy, cx, sx, cz, sz;
  CosSin(yaw, cy, sy);
  CosSin(pitch, cx, sx);
  CosSin(roll, cz, sz);
  // Rx * Ry, rows.
  const float a[3][3] = {{cy, 0, sy}, {sx * sy, cx, -sx * cy}, {-cx * sy, sx, cx * cy}};
  // Rz * (Rx * Ry).
  float r[3][3];
  for (int c = 0; c < 3; ++c) {
    r[0][c] = cz * a[0][c] - sz * a[1][c];
    r[1][c] = sz * a[0][c] + cz * a[1][c];
    r[2][c] = a[2][c];
  }
  const float k[3] = {size.x, size.y, size.z};
  Mat4 m;
  for (int c = 0; c < 3; ++c)
    for (int row = 0; row < 3; ++row) m.m[c * 4 + row] = r[row][c] * k[c];
  const float half = -0.5f * size.y;
  m.m[12] = pos.x + r[0][1] * half;
  m.m[13] = pos.y + r[1][1] * half;
  m.m[14] = pos.z + r[2][1] * half;
  m.m[15] = 1;
  return m;
}

}  // namespace
}  // namespace render
