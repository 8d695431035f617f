// The painted leaf atlas: brushes, the four cells, the transparent fill and the mip chain
// that keeps each cell's alpha-tested coverage.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "render/world/NatureBuild.h"

namespace render::veg {

namespace {

struct Sample {
  bool covered = false;
  Vec3 col;
};

// Paints the texel box [c0, c1] x [r0, r1] of a cell with four sub-samples per texel ("over" with
// straight colour). The box is clipped to the cell. skip (texel centre) may reject a texel that
// certainly has no covered sample, which saves time and changes nothing.
template <class F, class G>
void Composite(Canvas& cv, int cell, int c0, int c1, int r0, int r1, F&& sample, G&& skip) {
  const int n = cv.size / 2;
  c0 = std::max(0, c0);
  r0 = std::max(0, r0);
  c1 = std::min(n - 1, c1);
  r1 = std::min(n - 1, r1);
  // Bit 0 of cell picks the column and bit 1 the row: cell 2 starts at (0, n), cell 3 at (n, n).
  const int ox = (cell & 1) * n, oy = (cell >> 1) * n;
  const float fn = static_cast<float>(n);
  static const float kSub[2] = {0.25f, 0.75f};
  for (int py = r0; py <= r1; ++py)
    for (int px = c0; px <= c1; ++px) {
      if (skip((static_cast<float>(px) + 0.5f) / fn, (static_cast<float>(py) + 0.5f) / fn)) continue;
      float a = 0, sr = 0, sg = 0, sb = 0;
      for (float dy : kSub)
        for (float dx : kSub) {
          const Sample s = sample((static_cast<float>(px) + dx) / fn, (static_cast<float>(py) + dy) / fn);
          if (!s.covered) continue;
          a += 0.25f;
          sr += 0.25f * s.col.x;
          sg += 0.25f * s.col.y;
          sb += 0.25f * s.col.z;
        }
      if (a <= 0) continue;
      float* t = cv.At(ox + px, oy + py);
      // The canvas stores straight colour, so the old colour is weighted by its alpha and the sum
      // divided by the new alpha; sr, sg and sb already carry their coverage. With A = 0.5 and a =
      // 0.5, A2 is 0.75 and the old colour keeps a third. At least one sub-sample was covered, so
      // a is 0.25 or more and A2 is not zero.
      const float A = t[3], A2 = (1 - a) * A + a;
      t[0] = ((1 - a) * t[0] * A + sr) / A2;
      t[1] = ((1 - a) * t[1] * A + sg) / A2;
      t[2] = ((1 - a) * t[2] * A + sb) / A2;
      t[3] = A2;
    }
}

// Box of a shape spanning [lo, hi] with extent e, in texels of a cell of side n.
int BoxLo(float lo, float e, int n) { return std::max(1, static_cast<int>((lo - e) * static_cast<float>(n))) - 1; }
int BoxHi(float hi, float e, int n) { return std::min(n - 1, static_cast<int>((hi + e) * static_cast<float>(n)) + 1); }

Vec3 Scale(Vec3 c, float k) { return {c.x * k, c.y * k, c.z * k}; }

// Two texels: more than a sub-sample's distance from the texel centre, with room for rounding.
constexpr float kMargin = 2.0f / 512.0f;

}  // namespace

// Covers the points within half the local width of the segment; clamping t to its ends makes the
// caps round. w0 and w1 are full widths: 0.018 to 0.008 gives a radius of 0.0065 halfway.
void Stroke(Canvas& cv, int cell, float x0, float y0, float x1, float y1, float w0, float w1, Vec3 col0, Vec3 col1) {
  const int n = cv.size / 2;
  const float e = std::max(w0, w1);
  const float dx = x1 - x0, dy = y1 - y0;
  // The floor keeps the division defined when both ends coincide; t is then 0 and a dot remains.
  const float L2 = std::max(1e-8f, dx * dx + dy * dy);
  Composite(
      cv, cell, BoxLo(std::min(x0, x1), e, n), BoxHi(std::max(x0, x1), e, n), BoxLo(std::min(y0, y1), e, n),
      BoxHi(std::max(y0, y1), e, n),
      [&](float px, float py) {
        const float t = std::clamp(((px - x0) * dx + (py - y0) * dy) / L2, 0.0f, 1.0f);
        const float qx = px - (x0 + t * dx), qy = py - (y0 + t * dy);
        Sample s;
        s.covered = std::sqrt(qx * qx + qy * qy) <= (w0 + t * (w1 - w0)) / 2;
        if (s.covered)
          s.col = {col0.x + t * (col1.x - col0.x), col0.y + t * (col1.y - col0.y), col0.z + t * (col1.z - col0.z)};
        return s;
      },
      [&](float px, float py) {
        const float t = std::clamp(((px - x0) * dx + (py - y0) * dy) / L2, 0.0f, 1.0f);
        const float qx = px - (x0 + t * dx), qy = py - (y0 + t * dy);
        // Uses the widest radius, so a texel is rejected only if it would be outside at every t.
        return std::sqrt(qx * qx + qy * qy) > e / 2 + kMargin;
      });
}

// Measures each sample in the leaf's own axes: u runs from 0 at (x, y) to 1 at the far end along
// angle, v is the distance from the midrib in widths. Both length and width are divisors, so
// neither may be zero.
void Leaf(Canvas& cv, int cell, float x, float y, float angle, float length, float width, Vec3 col) {
  const int n = cv.size / 2;
  const float e = length + width;
  const float c = std::cos(angle), s = std::sin(angle);
  Composite(
      cv, cell, BoxLo(x, e, n), BoxHi(x, e, n), BoxLo(y, e, n), BoxHi(y, e, n),
      [&](float px, float py) {
        Sample out;
        const float dx = px - x, dy = py - y;
        const float u = (dx * c + dy * s) / length;
        const float v = std::fabs((-dx * s + dy * c) / width);
        if (u < 0 || u > 1 || v > 0.5f) return out;  // h never exceeds 0.5
        // The half width at u: about 0.45 at u = 0.5 and practically zero from u = 0.91 on. The
        // min and the slightly short 3.14159 keep the sine from turning negative, for which pow
        // would give NaN.
        const float h = (1 - 0.2f * u) * std::pow(std::sin(std::min(1.0f, 1.1f * u) * 3.14159f), 0.7f) * 0.5f;
        if (v > h) return out;
        // Brightens the midrib by 18 percent and, through the repeating fmod, thin slanted side
        // veins by 7 percent.
        const float F = v < 0.035f ? 1.18f : (std::fmod(8 * u + 3 * v, 1.0f) < 0.09f ? 1.07f : 1.0f);
        // Runs from 0.77 to 1.17, lighter towards the tip and the midrib. The max avoids dividing
        // by zero where the leaf closes. On the midrib at u = 0.5 the factor is already 1.18 *
        // 1.12, hence the cap at 1 below.
        const float B = (u - 0.5f) * 0.1f + (1 - v / std::max(0.001f, h)) * 0.3f + 0.82f;
        out.covered = true;
        out.col = {std::min(1.0f, F * B * col.x), std::min(1.0f, F * B * col.y), std::min(1.0f, F * B * col.z)};
        return out;
      },
      [&](float px, float py) {
        const float dx = px - x, dy = py - y;
        const float u = (dx * c + dy * s) / length;
        const float v = std::fabs((-dx * s + dy * c) / width);
        return u < -kMargin / length || u > 1 + kMargin / length || v > 0.5f + kMargin / width;
      });
}

namespace {

void PaintTwig(Canvas& cv) {
  Stroke(cv, 0, 0.5f, 0.02f, 0.52f, 0.88f, 0.018f, 0.008f, {0.3f, 0.24f, 0.12f}, {0.3f, 0.24f, 0.12f});
  // The fixed seed repeats the same twig. The sequence of Uniform calls decides which number each
  // leaf gets, so an added or moved call changes all later leaves.
  Rng r(0x3F59E03Fu);
  for (int i = 0; i <= 12; ++i) {
    const float side = i % 2 == 0 ? -1.0f : 1.0f;
    const float S = 0.062f * static_cast<float>(i) + 0.1f;
    // 1.5708 points along +y, roughly the stem's direction; each leaf tilts away from it by 0.55
    // to 1 radian, on alternating sides.
    const float angle = side * (0.55f + 0.45f * r.Uniform()) + 1.5708f;
    const float length = (0.9f + 0.2f * r.Uniform()) * (0.3f - 0.12f * S);
    const float cr = (0.85f + 0.35f * r.Uniform()) * 0.3f;
    const float cg = (0.9f + 0.2f * r.Uniform()) * 0.5f;
    const float cb = (0.8f + 0.4f * r.Uniform()) * 0.15f;
    Leaf(cv, 0, 0.5f + 0.02f * S, 0.02f + 0.86f * S, angle, length, 0.45f * length, {cr, cg, cb});
  }
  const Vec3 c{0.33f, 0.52f, 0.16f};
  Leaf(cv, 0, 0.52f, 0.86f, 1.5708f, 0.13f, 0.06f, c);
  Leaf(cv, 0, 0.5f, 0.08f, 2.7708f, 0.2f, 0.09f, c);
  Leaf(cv, 0, 0.5f, 0.08f, 0.4708f, 0.2f, 0.09f, c);
}

void PaintNeedles(Canvas& cv) {
  Stroke(cv, 1, 0.5f, 0, 0.5f, 0.99f, 0.016f, 0.006f, {0.25f, 0.22f, 0.12f}, {0.25f, 0.22f, 0.12f});
  Rng r(0x7B8AD07Cu);
  const Vec3 stem{0.13f, 0.27f, 0.11f}, tip{0.2f, 0.38f, 0.14f};
  for (float t = 0.03f; t < 0.97f; t += 0.011f) {
    // Needles shorten from about 0.37 at the bottom to 0.10 at the top, which gives the branch its
    // pointed outline.
    const float L = std::pow(1 - t, 0.55f) * 0.32f + 0.05f;
    for (int side = 0; side < 2; ++side) {
      const float turn = 0.75f + 0.25f * r.Uniform();
      const float a = side == 0 ? 1.5708f - turn : 1.5708f + turn;
      const float B = 0.8f + 0.35f * r.Uniform();
      // The end height is capped at 0.995, so needles near the top flatten instead of being cut
      // off at the cell's edge.
      Stroke(cv, 1, 0.5f, t, 0.5f + L * std::cos(a), std::min(0.995f, t + 0.75f * L * std::sin(a) + 0.35f * L), 0.01f,
             0.004f, Scale(stem, B), Scale(tip, B));
    }
  }
}

void PaintGrass(Canvas& cv) {
  const int n = cv.size / 2;
  const float fn = static_cast<float>(n);
  Rng r(0x5E387D92u);
  for (int i = 0; i < 40; ++i) {
    const float x0 = 0.06f + 0.88f * r.Uniform();
    const float H = 0.45f + 0.53f * r.Uniform();
    const float lean = -0.22f + 0.44f * r.Uniform();
    const float W = 0.025f + 0.02f * r.Uniform();
    const bool dry = r.Uniform() < 0.15f;
    const float B = 0.85f + 0.3f * r.Uniform();
    const Vec3 base = Scale({0.16f, 0.27f, 0.07f}, B);
    const Vec3 tip = dry ? Scale({0.7f, 0.62f, 0.3f}, B) : Scale({0.5f, 0.66f, 0.22f}, B);
    const int c0 = std::max(1, static_cast<int>((std::min(x0, x0 + lean) - W) * fn)) - 1;
    const int c1 = std::min(n - 2, static_cast<int>((std::max(x0, x0 + lean) + W) * fn));
    const int r1 = std::min(n - 2, static_cast<int>(H * fn)) + 1;
    Composite(
        cv, 2, c0, c1, 0, r1,
        [&](float px, float py) {
          Sample s;
          const float t = py / H;
          if (t > 1) return s;
          // The blade bends with the square of height: lean 0.2 shifts it by 0.05 halfway up and
          // by 0.2 at the tip, while its width falls from W at the foot to zero.
          const float centre = x0 + lean * (t * t), half = (1 - t) * W / 2;
          s.covered = std::fabs(px - centre) <= half;
          if (s.covered)
            s.col = {base.x + t * (tip.x - base.x), base.y + t * (tip.y - base.y), base.z + t * (tip.z - base.z)};
          return s;
        },
        [&](float px, float py) {
          const float t = py / H;
          // Sideways the margin is doubled because the centre line itself moves with height. Its
          // slope, 2 * lean * t / H, reaches about 0.98 for lean 0.22 and H 0.45.
          return t > 1 + kMargin / H || std::fabs(px - (x0 + lean * (t * t))) > W / 2 + 2 * kMargin;
        });
  }
}

void PaintBush(Canvas& cv) {
  Rng r(0xE84F86E7u);
  for (int i = 0; i < 90; ++i) {
    const float a = 6.283f * r.Uniform();
    // The square root spreads leaves evenly over the disc; a plain factor would crowd them in the
    // middle. A leaf can reach 0.4 + 0.14 from the centre, past the cell's edge at 0.5, and relies
    // on the clipping in Composite.
    const float rad = 0.4f * std::sqrt(r.Uniform());
    const float x = 0.5f + rad * std::cos(a), y = 0.5f + rad * std::sin(a);
    const float length = 0.08f + 0.06f * r.Uniform();
    const float cr = (0.85f + 0.35f * r.Uniform()) * 0.24f;
    const float cg = (0.9f + 0.2f * r.Uniform()) * 0.42f;
    const float cb = (0.8f + 0.4f * r.Uniform()) * 0.14f;
    const float angle = 6.283f * r.Uniform();
    Leaf(cv, 3, x, y, angle, length, 0.55f * length, {cr, cg, cb});
  }
  // A generator of its own, so changing the leaves above does not move or recolour these dots.
  Rng f(0x36F22F42u);
  for (int i = 0; i < 7; ++i) {
    const float a = 6.283f * f.Uniform();
    const float rad = 0.36f * std::sqrt(f.Uniform());
    const float x = 0.5f + rad * std::cos(a), y = 0.5f + rad * std::sin(a);
    const float g = f.Uniform() < 0.5f ? 0.95f : 0.55f;
    const float b = f.Uniform() < 0.5f ? 0.9f : 0.3f;
    // The stroke is only 0.001 long, so its round ends form a dot of radius 0.015.
    Stroke(cv, 3, x, y, x + 0.001f, y, 0.03f, 0.03f, {1.0f, g, b}, {1.0f, g, b});
  }
}

}  // namespace

void PaintCell(Canvas& cv, int cell) {
  switch (cell) {
    case 0: PaintTwig(cv); break;
    case 1: PaintNeedles(cv); break;
    case 2: PaintGrass(cv); break;
    case 3: PaintBush(cv); break;
    default: break;
  }
}

// Gives unpainted texels the cell's alpha-weighted mean colour and leaves their alpha alone.
// Linear filtering mixes in the colour of clear neighbours, so black there would darken the leaf
// edges.
void FillTransparent(Canvas& cv, int cell) {
  const int n = cv.size / 2, ox = (cell & 1) * n, oy = (cell >> 1) * n;
  double sr = 0, sg = 0, sb = 0, sa = 0;
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const float* t = cv.At(ox + x, oy + y);
      sr += static_cast<double>(t[0]) * t[3];
      sg += static_cast<double>(t[1]) * t[3];
      sb += static_cast<double>(t[2]) * t[3];
      sa += t[3];
    }
  // An empty cell has sa = 0; the floor of 1 makes its mean black rather than a division by zero.
  const double d = std::max(1.0, sa);
  const float mr = static_cast<float>(sr / d), mg = static_cast<float>(sg / d), mb = static_cast<float>(sb / d);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      float* t = cv.At(ox + x, oy + y);
      if (t[3] >= 0.01f) continue;
      t[0] = mr;
      t[1] = mg;
      t[2] = mb;
    }
}

void PaintAtlas(Canvas& cv) {
  for (int c = 0; c < 4; ++c) PaintCell(cv, c);
  // Filling needs the finished cell, since the mean takes in each painted texel.
  for (int c = 0; c < 4; ++c) FillTransparent(cv, c);
}

namespace {

// k tries out an alpha scale without changing the canvas: a texel of alpha 0.25 counts only once k
// is above 2.
int CountAbove(const Canvas& cv, int cell, float k) {
  const int n = cv.size / 2, ox = (cell & 1) * n, oy = (cell >> 1) * n;
  int count = 0;
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) count += cv.At(ox + x, oy + y)[3] * k > 0.5f;
  return count;
}

float Fraction(int count, int n) { return static_cast<float>(count) / static_cast<float>(n * n); }

// Averages blocks of 2 x 2 texels with colours weighted by alpha, so clear texels do not tint the
// result: one opaque green texel beside three clear ones stays pure green with alpha 0.25.
Canvas Reduce(const Canvas& src) {
  Canvas dst;
  dst.size = src.size / 2;
  dst.px.assign(static_cast<std::size_t>(dst.size) * dst.size * 4, 0.0f);
  for (int y = 0; y < dst.size; ++y)
    for (int x = 0; x < dst.size; ++x) {
      const float* s[4] = {src.At(2 * x, 2 * y), src.At(2 * x + 1, 2 * y), src.At(2 * x, 2 * y + 1),
                           src.At(2 * x + 1, 2 * y + 1)};
      float asum = 0, wr = 0, wg = 0, wb = 0, pr = 0, pg = 0, pb = 0;
      for (const float* t : s) {
        asum += t[3];
        wr += t[0] * t[3];
        wg += t[1] * t[3];
        wb += t[2] * t[3];
        pr += t[0];
        pg += t[1];
        pb += t[2];
      }
      float* d = dst.At(x, y);
      if (asum > 0.0001f) {
        d[0] = wr / asum;
        d[1] = wg / asum;
        d[2] = wb / asum;
      } else {
        // With no alpha to weigh by, the plain mean hands the fill colour down to the smaller
        // levels.
        d[0] = pr / 4;
        d[1] = pg / 4;
        d[2] = pb / 4;
      }
      d[3] = asum / 4;
    }
  return dst;
}

void KeepCoverage(Canvas& cv, int cell, float target) {
  const int n = cv.size / 2;
  // Coverage never falls as the scale grows, so bisection can look for the smallest scale from 1
  // to 6 that reaches target; 14 halvings narrow the range to about 0.0003. hi is the one applied
  // because it has met the target, unless it is still the untried 6. Alpha is never lowered, as
  // the scale stays at 1 or above.
  float lo = 1, hi = 6;
  for (int i = 0; i < 14; ++i) {
    const float mid = (lo + hi) / 2;
    if (Fraction(CountAbove(cv, cell, mid), n) >= target)
      hi = mid;
    else
      lo = mid;
  }
  const int ox = (cell & 1) * n, oy = (cell >> 1) * n;
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      float* t = cv.At(ox + x, oy + y);
      t[3] = std::min(1.0f, t[3] * hi);
    }
}

}  // namespace

float Coverage(const Canvas& cv, int cell) { return Fraction(CountAbove(cv, cell, 1.0f), cv.size / 2); }

std::vector<std::vector<std::uint8_t>> AtlasLevels(const Canvas& painted, std::array<float, 4>* targets) {
  std::array<float, 4> target{};
  // Measured once on the full-size painting, so errors do not add up from level to level.
  for (int c = 0; c < 4; ++c) target[c] = Coverage(painted, c);
  if (targets) *targets = target;
  std::vector<std::vector<std::uint8_t>> levels;
  Canvas cur = painted;
  for (;;) {
    std::vector<std::uint8_t> bytes(cur.px.size());
    for (std::size_t i = 0; i < bytes.size(); ++i)
      bytes[i] = static_cast<std::uint8_t>(std::lroundf(std::clamp(cur.px[i], 0.0f, 1.0f) * 255.0f));
    levels.push_back(std::move(bytes));
    // Tested after the level is stored, so the 1 x 1 level is included: a side of 1024 gives 11
    // levels.
    if (cur.size <= 1) break;
    Canvas next = Reduce(cur);
    // From a side of 16 the next level still has cells of 4 x 4 texels. Smaller cells have too few
    // texels to match a share, and at side 1 a cell has none, which would make Fraction divide by
    // zero. The raised alphas feed the next Reduce.
    if (cur.size >= 16)
      for (int c = 0; c < 4; ++c) KeepCoverage(next, c, target[c]);
    cur = std::move(next);
  }
  return levels;
}

}  // namespace render::veg
