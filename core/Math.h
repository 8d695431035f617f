#pragma once
// Plain value types shared by the renderers.

struct Vec3 {
  float x = 0, y = 0, z = 0;
};

// 4x4 matrix stored column by column: element (row r, column c) is m[c * 4 + r],
// the translation of an affine transform is m[12], m[13], m[14]. This is the
// layout OpenGL uniforms take untransposed.
struct Mat4 {
  float m[16] = {};

  // this x other: applied to a column vector the right-hand matrix acts first.
  Mat4 operator*(const Mat4& other) const;
};
