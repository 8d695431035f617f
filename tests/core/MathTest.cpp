/*
 * Checks the 4x4 matrix product with exact float comparison. Small builders make identity,
 * translation, scale and sample matrices; the tests multiply them and compare the result with
 * known points, a plain triple loop or two successive transforms. Inputs are small integers, so
 * sums stay exact and no tolerance is needed.
 */
#include "core/Math.h"

#include <gtest/gtest.h>

namespace {

Mat4 Identity() {
  // Only the diagonal is written, so this relies on a new Mat4 starting as zeros.
  Mat4 m;
  m.m[0] = m.m[5] = m.m[10] = m.m[15] = 1;
  return m;
}

Mat4 Translate(float x, float y, float z) {
  Mat4 m = Identity();
  m.m[12] = x;
  m.m[13] = y;
  m.m[14] = z;
  return m;
}

Mat4 Scale(float s) {
  Mat4 m;
  m.m[0] = m.m[5] = m.m[10] = s;
  m.m[15] = 1;
  return m;
}

// Treats v as a point with w = 1, so column 3 (indices 12 to 14) is added whole; the bottom row is
// ignored.
Vec3 Apply(const Mat4& a, Vec3 v) {
  auto at = [&](int r, int c) { return a.m[c * 4 + r]; };
  return {at(0, 0) * v.x + at(0, 1) * v.y + at(0, 2) * v.z + at(0, 3),
          at(1, 0) * v.x + at(1, 1) * v.y + at(1, 2) * v.z + at(1, 3),
          at(2, 0) * v.x + at(2, 1) * v.y + at(2, 2) * v.z + at(2, 3)};
}

// A matrix of small distinct integers, exact in float.
Mat4 Sample(int seed) {
  Mat4 m;
  // Values lie in -5..5: for seed 1, index 0 gives 3 % 11 - 5 = -2.
  for (int i = 0; i < 16; ++i) m.m[i] = static_cast<float>((i * 7 + seed * 3) % 11 - 5);
  return m;
}

void ExpectEq(const Mat4& a, const Mat4& b) {
  for (int i = 0; i < 16; ++i) EXPECT_EQ(a.m[i], b.m[i]) << "index " << i;
}

void ExpectEq(Vec3 a, Vec3 b) {
  EXPECT_EQ(a.x, b.x);
  EXPECT_EQ(a.y, b.y);
  EXPECT_EQ(a.z, b.z);
}

TEST(Mat4, IdentityIsNeutralBothWays) {
  const Mat4 a = Sample(1);
  ExpectEq(Identity() * a, a);
  ExpectEq(a * Identity(), a);
}

TEST(Mat4, RightHandMatrixActsFirst) {
  const Mat4 t = Translate(1, 2, 3), s = Scale(2);
  ExpectEq(Apply(t * s, {0, 0, 0}), {1, 2, 3});
  ExpectEq(Apply(s * t, {0, 0, 0}), {2, 4, 6});
  // Scale first gives (2, 2, 2), then the move gives (3, 4, 5).
  ExpectEq(Apply(t * s, {1, 1, 1}), {3, 4, 5});
}

TEST(Mat4, ProductOfColumnMajorMatrices) {
  // Row r, column c at index c * 4 + r; product (r, c) = sum_k a(r, k) b(k, c).
  const Mat4 a = Sample(1), b = Sample(4);
  auto ref = [](const Mat4& x, const Mat4& y) {
    Mat4 r;
    for (int row = 0; row < 4; ++row)
      for (int col = 0; col < 4; ++col) {
        float s = 0;
        for (int k = 0; k < 4; ++k) s += x.m[k * 4 + row] * y.m[col * 4 + k];
        r.m[col * 4 + row] = s;
      }
    return r;
  };
  ExpectEq(a * b, ref(a, b));
  ExpectEq(b * a, ref(b, a));
  Mat4 c = a;
  c = c * c;  // a matrix times itself
  ExpectEq(c, ref(a, a));
  // (A B) v = A (B v) for a homogeneous column vector.
  auto mul = [](const Mat4& m, const float* v, float* out) {
    for (int r = 0; r < 4; ++r) out[r] = m.m[r] * v[0] + m.m[4 + r] * v[1] + m.m[8 + r] * v[2] + m.m[12 + r] * v[3];
  };
  // With w = 2 the fourth column counts twice, and the bottom row is checked too.
  const float v[4] = {1, -2, 3, 2};
  float bv[4], abv[4], ab_v[4];
  mul(b, v, bv);
  mul(a, bv, abv);
  mul(a * b, v, ab_v);
  for (int r = 0; r < 4; ++r) EXPECT_EQ(ab_v[r], abv[r]) << "row " << r;
}

}  // namespace
