#include "core/Math.h"

Mat4 Mat4::operator*(const Mat4& o) const {
  Mat4 r;  // fresh result, so a matrix may be multiplied by itself
  for (int c = 0; c < 4; ++c) {
    const float* w = o.m + c * 4;
    for (int i = 0; i < 4; ++i) {
      float v = m[i] * w[0];
      v += m[4 + i] * w[1];
      v += m[8 + i] * w[2];
      v += m[12 + i] * w[3];
      r.m[c * 4 + i] = v;
    }
  }
  return r;
}
