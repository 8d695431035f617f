/*
 * Turns a kind, a variant and a level of detail into vertex and index lists for trees, palms,
 * bushes, rocks and grass. BuildMesh derives a seed, DrawPair draws the overall dimensions from
 * it, and Generate hands both to one generator, which appends to the Builder. Shapes depend on the
 * exact order of random draws, so adding, removing or reordering one draw changes what follows it
 * in that stream. The last vertex float carries the sway weight: bare for wood, raised by 10 on
 * foliage cards, and zero on rock.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "render/world/NatureBuild.h"

namespace render::veg {

namespace {

Vec3 Add(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 Sub(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 Mul(Vec3 a, float k) { return {a.x * k, a.y * k, a.z * k}; }
float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
float Len(Vec3 a) { return std::sqrt(Dot(a, a)); }
Vec3 Cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
// A zero vector comes back unchanged instead of dividing by zero, so a cross product of parallel
// vectors gives a flat card or ring rather than NaNs.
Vec3 Norm(Vec3 a) {
  const float l = Len(a);
  return l > 0 ? Vec3{a.x / l, a.y / l, a.z / l} : a;
}
// a + (b - a) u
float Range(Rng& r, float a, float b) { return a + (b - a) * r.Uniform(); }

}  // namespace

// A zero state would map to zero for ever, which is why the constructor replaces a zero seed. A
// non-zero state cannot reach zero.
u32 Rng::Step() {
  x ^= x << 13;
  x ^= x >> 17;
  x ^= x << 5;
  return x;
}

// 24 bits fit a float's significand exactly, so the result never rounds up to 1. The largest value
// is 16777215 / 16777216.
float Rng::Uniform() { return static_cast<float>(Step() & 0xFFFFFFu) / 16777216.0f; }

float Rng::Signed() { return 2.0f * Uniform() - 1.0f; }

// Rejection sampling: about 52 percent of the cube lies in the ball (pi / 6), so the number of
// draws used varies from call to call and later values in the stream depend on it.
Vec3 Rng::InBall() {
  for (;;) {
    // Separate declarators fix the order of the three draws. As arguments of one call their order
    // would be unspecified and could differ between compilers.
    const float a = Signed(), b = Signed(), c = Signed();
    if (a * a + b * b + c * c <= 1.0f) return {a, b, c};
  }
}

Vec3 Rng::Direction() {
  for (;;) {
    const float a = Signed(), b = Signed(), c = Signed();
    const float l2 = a * a + b * b + c * c;
    // The lower bound drops very short vectors, whose normalised direction would be coarse. The
    // upper bound keeps the directions even instead of favouring the cube's corners.
    if (l2 > 0.01f && l2 <= 1.0f) return Norm({a, b, c});
  }
}

// Height below zero weighs nothing, and the weight grows with the square: 5 gives 0.055 and 10
// gives 0.22.
float Sway(float h) {
  const float m = std::max(0.0f, h);
  return 0.0022f * (m * m);
}

void Builder::Vertex(Vec3 p, Vec3 n, Vec3 col, float u, float v, float attr) {
  const float f[12] = {p.x, p.y, p.z, n.x, n.y, n.z, col.x, col.y, col.z, u, v, attr};
  vertices.insert(vertices.end(), f, f + 12);
}

// Expects k and k + 1 on one edge and k + 2 and k + 3 in the same left-to-right order on the
// opposite edge. Take k from Next() before adding the four vertices.
void Builder::Quad(u32 k) {
  const u32 t[6] = {k, k + 1, k + 2, k + 1, k + 3, k + 2};
  indices.insert(indices.end(), t, t + 6);
}

void Builder::Card(Vec3 c, Vec3 u, Vec3 v, float w, float h, int cell, Vec3 n, Vec3 col, float a0, float a1) {
  const Vec3 V = Mul(v, h / 2), U = Mul(u, w);
  // Bit 0 of cell picks the column and bit 1 the row, so cell 1 starts at (0.504, 0.004). The
  // 0.004 inset and 0.492 span end at 0.996, short of the cell's border, which keeps filtering off
  // the neighbouring cell.
  const float cu = static_cast<float>(cell & 1) * 0.5f + 0.004f, cv = static_cast<float>(cell >> 1) * 0.5f + 0.004f;
  const u32 k = Next();
  // The 10 is added here, so callers pass the plain sway weight.
  Vertex(Sub(c, V), n, col, cu, cv, a0 + 10);
  Vertex(Add(c, V), n, col, cu + 0.492f, cv, a0 + 10);
  Vertex(Add(Sub(c, V), U), n, col, cu, cv + 0.492f, a1 + 10);
  Vertex(Add(Add(c, V), U), n, col, cu + 0.492f, cv + 0.492f, a1 + 10);
  Quad(k);
}

void Builder::Tube(Vec3 a, Vec3 b, float r0, float r1, int sides, Vec3 col, float vBottom, float vTop) {
  if (sides < 1) return;  // no ring to build (and no division by zero)
  Vec3 d = Sub(b, a);
  const float len = Len(d);
  if (len > 0) d = Norm(d);
  // The helper axis must not be nearly parallel to the tube, or the cross product would shrink
  // towards zero. Steep tubes therefore use x instead of y.
  const Vec3 ref = std::fabs(d.y) < 0.9f ? Vec3{0, 1, 0} : Vec3{1, 0, 0};
  const Vec3 S = Norm(Cross(d, ref)), T = Cross(d, S);
  // Slope of the taper, which tilts the normals along the axis: radii 0.3 and 0.1 over length 2
  // give 0.1. The floor of 0.01 guards a tube of no length.
  const float k = (r0 - r1) / std::max(0.01f, len);
  const u32 first = Next();
  // Sway is taken at the ring's centre, so two tubes that meet at a point get the same weight
  // there and do not pull apart.
  const float wa = Sway(a.y), wb = Sway(b.y);
  // The loop runs one step past the last side: the first column is repeated at the seam, because u
  // is 0 at one copy and 2 at the other.
  for (int i = 0; i <= sides; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(sides);
    const float ang = t * 6.2831855f;
    const Vec3 N = Add(Mul(S, std::cos(ang)), Mul(T, std::sin(ang)));
    const Vec3 nrm = Norm(Add(N, Mul(d, k)));
    const float u = 2 * t;
    Vertex(Add(a, Mul(N, r0)), nrm, col, u, vBottom, wa);
    Vertex(Add(b, Mul(N, r1)), nrm, col, u, vTop, wb);
  }
  for (int j = 0; j < sides; ++j) {
    // Each column adds its bottom vertex, then its top one, so m and m + 1 are this column and m +
    // 2 and m + 3 the next.
    const u32 m = first + 2 * static_cast<u32>(j);
    const u32 t[6] = {m, m + 2, m + 1, m + 1, m + 2, m + 3};
    indices.insert(indices.end(), t, t + 6);
  }
}

// Kind 2, variant 1 gives 1000 + 194 + 13 = 1207. As 97 is not a multiple of 13, two different
// kinds from 0 to 6 cannot share a seed unless the sum wraps.
u32 PairSeed(int kind, int variant) { return 1000u + 97u * static_cast<u32>(kind) + 13u * static_cast<u32>(variant); }

// Each plant has a stream of its own, so a further draw for one leaves the others' shapes alone.
// The generators continue from the state reached here, which makes these draws part of their
// sequence.
PairParams DrawPair(u32 s) {
  PairParams p;
  p.grass = Rng(s * 0x36B17723u + 0xA2103E0Au);
  p.turn = Range(p.grass, 0.0f, 3.14f);
  // This stream is local because GenRock draws no random numbers; it gets its variation from the
  // noise seeds below.
  Rng rock(s * 0x385B1193u + 0x96A16FCCu);
  p.b1 = Range(rock, 1.0f, 1.5f);
  p.b2 = Range(rock, 0.55f, 0.9f);
  p.b3 = Range(rock, 0.85f, 1.3f);
  p.bush = Rng(s * 0xD7E0D327u + 0x8B32A18Eu);
  p.bushSize = Range(p.bush, 0.75f, 1.15f);
  p.palm = Rng(s * 0x577A1E13u + 0x320DB224u);
  p.palmHeight = Range(p.palm, 5.5f, 7.5f);
  p.palmBend = Range(p.palm, 0.5f, 1.4f);
  p.conifer = Rng(s * 0x5B8DDDADu + 0xE45790F8u);
  p.coniferHeight = Range(p.conifer, 8.5f, 11.5f);
  // Unsigned arithmetic wraps modulo 2^32, which is intended for these seeds.
  const u32 q = s * 0x28B7BC6Fu;
  p.n1 = q + 0x538453D7u;
  p.n2 = q + 0xF1BBCD88u;
  p.n3 = q + 0x8FF34739u;
  p.n4 = q + 0x2E2AC0EAu;
  return p;
}

// --- Broadleaf trees

namespace {

// End point and final direction of a branch of the last depth, where GenBroadleaf hangs its leaf
// cards.
struct Tip {
  Vec3 p, d;
  float len = 0;
};

// State shared by the recursive calls of Branch. GenBroadleaf initialises it by position, so the
// order of the fields must match that list.
struct Broadleaf {
  Builder& b;
  Rng rng;
  bool near;
  // Branches at this depth become tips instead of splitting. With four limbs, depth 3 gives 4 * 3
  // * 3 = 36 tips and depth 2 gives 12.
  int maxDepth;
  int limbs;
  float tiltBase, tiltRange, bias;
  Vec3 bark;
  // Running texture coordinate along the bark. It carries on from branch to branch and is never
  // reset within a tree.
  float acc = 0;
  std::vector<Tip> tips;

  // Grows one branch as a chain of bent segments, then either calls itself for each child or
  // records a tip. Recursion is depth first: a child's whole subtree uses its draws before the
  // next child gets an angle.
  void Branch(Vec3 start, Vec3 d, float len, float r, int depth) {
    const int segs = near ? 3 : 2;
    const float step = len / static_cast<float>(segs);
    Vec3 p = start;
    float rPrev = r;
    for (int i = 1; i <= segs; ++i) {
      const Vec3 g = rng.InBall();
      // A random nudge bends the segment and the small upward term makes branches curve towards
      // the light as they grow.
      d = Norm(Add(Add(d, Mul(g, 0.16f)), Vec3{0, 0.05f, 0}));
      const Vec3 q = Add(p, Mul(d, step));
      // The radius falls linearly to 62 percent at the branch's end: 0.27 ends at about 0.167.
      const float ri = r * (1.0f - 0.38f * static_cast<float>(i) / static_cast<float>(segs));
      // The far level leaves out the wood at depth 2, but the random draws and the tips still
      // happen, so its foliage has places to hang.
      if (depth < 2 || near) {
        // The near level gives 8, 6, 4 and 3 sides for depths 0 to 3; without the floor the last
        // would be 2, a flat strip.
        const int sides = std::max(3, 5 - 2 * depth + (near ? 3 : 0));
        b.Tube(p, q, rPrev, ri, sides, bark, acc, acc + step);
      }
      acc += step;
      p = q;
      rPrev = ri;
    }
    if (depth < maxDepth) {
      const int n = depth == 0 ? limbs : 3;
      const float back = depth == 0 ? 0.35f : 0.2f;
      const float phase = 6.283f * rng.Uniform();
      const Vec3 ref = std::fabs(d.y) < 0.9f ? Vec3{0, 1, 0} : Vec3{1, 0, 0};
      const Vec3 S = Norm(Cross(d, ref)), T = Cross(d, S);
      const float cr = rPrev * 0.95f;
      for (int c = 0; c < n; ++c) {
        // Children are spaced evenly round the parent with a jitter of 0.4 radians either way, and
        // phase turns the whole set.
        const float az = static_cast<float>(c) * 6.283f / static_cast<float>(n) + phase + (0.8f * rng.Uniform() - 0.4f);
        const float tilt = tiltBase + tiltRange * rng.Uniform();
        // Points on a cone around d: tilt is the angle away from the parent, az the position round
        // it.
        Vec3 cd =
            Norm(Add(Mul(d, std::cos(tilt)), Mul(Add(Mul(S, std::cos(az)), Mul(T, std::sin(az))), std::sin(tilt))));
        cd.y += bias;
        cd = Norm(cd);
        // Children start a little back from the end, up to 35 percent of the trunk's length or 20
        // percent of a later branch's, so they do not all leave from one point.
        const Vec3 cs = Sub(p, Mul(d, len * back * rng.Uniform()));
        const float cl = (0.62f + 0.16f * rng.Uniform()) * len;
        Branch(cs, cd, cl, cr, depth + 1);
      }
    } else {
      tips.push_back({p, d, len});
    }
  }
};

}  // namespace

// Trunk length and lean are drawn before Branch, so both levels of a tree share them. After that
// the segment counts differ and so do the draws.
void GenBroadleaf(Builder& b, u32 seed, int lod, bool pale) {
  const bool near = lod == 0;
  Broadleaf t{b,
              Rng((seed * 7919u + (pale ? 101u : 13u)) * 0x2C9277B5u + 0xAC564B05u),
              near,
              near ? 3 : 2,
              pale ? 3 : 4,
              pale ? 0.3f : 0.55f,
              pale ? 0.25f : 0.4f,
              pale ? 0.35f : 0.22f,
              pale ? Vec3{0.88f, 0.86f, 0.82f} : Vec3{0.34f, 0.26f, 0.19f},
              0.0f,
              {}};
  const float trunkLen = pale ? 3.6f + 0.8f * t.rng.Uniform() : 2.4f + 0.7f * t.rng.Uniform();
  const float lx = -0.07f + 0.14f * t.rng.Uniform();
  const float lz = -0.07f + 0.14f * t.rng.Uniform();
  t.Branch({0, 0, 0}, Norm({lx, 1, lz}), trunkLen, pale ? 0.17f : 0.27f, 0);
  if (t.tips.empty()) return;

  const Vec3 tint = pale ? Vec3{1.05f, 1.08f, 0.7f} : Vec3{0.92f, 1.0f, 0.86f};
  const float spread = (near ? 0.95f : 1.2f) * (pale ? 0.85f : 1.0f);
  const int cards = near ? 26 : 8;
  Vec3 C{0, 0, 0};
  for (const Tip& tp : t.tips) C = Add(C, tp.p);
  const float nt = static_cast<float>(t.tips.size());
  // Centre of the crown, raised by 0.3. Shading and normals below are measured from it.
  C = {C.x / nt, C.y / nt + 0.3f, C.z / nt};
  float farthest = 0;
  for (const Tip& tp : t.tips) farthest = std::max(farthest, Len(Sub(tp.p, C)));
  // The added 1 covers cards reaching beyond the tips, and the floor keeps the divisor at 1.5 or
  // more.
  const float Rc = std::max(0.5f, farthest) + 1;
  Rng& rng = t.rng;
  for (const Tip& tp : t.tips) {
    for (int c = 0; c < cards; ++c) {
      const Vec3 g = rng.InBall();
      const float s = near ? 0.62f + 0.26f * rng.Uniform() : 1.4f + 0.5f * rng.Uniform();
      const Vec3 N = Norm(Add(rng.Direction(), Vec3{0, 0.35f, 0}));
      const Vec3 P = Add(Add(tp.p, Mul(tp.d, 0.35f)), Vec3{g.x * spread, 0.75f * g.y * spread, g.z * spread});
      const Vec3 w = rng.Direction();
      const Vec3 S = Norm(Cross(N, w));
      const Vec3 T = Norm(Cross(S, N));
      // The normal points mostly away from the crown's centre, not along the card, so the loose
      // cards are lit like one rounded mass.
      const Vec3 n = Norm(Add(Add(Mul(T, 0.15f), Mul(Norm(Sub(P, C)), 0.8f)), Vec3{0, 0.2f, 0}));
      const float rr = std::min(1.0f, Len(Sub(P, C)) / Rc);
      const float hh = (P.y - C.y) / Rc + 0.5f;
      const float hf = hh < 0 ? 0.85f : 0.85f + 0.15f * std::min(1.0f, hh);
      // Darkest at the centre, 0.42, and up to 1.0 on the upper rim, which imitates light lost
      // inside the crown.
      const float shade = 0.42f + 0.58f * hf * rr;
      const float j = 0.12f * rng.Uniform() - 0.06f;
      const Vec3 col{shade * (tint.x + j), shade * tint.y, shade * (tint.z - j)};
      const float h = s / 2;
      const Vec3 B0 = Sub(P, Mul(N, h));
      // P.y + h is the greatest height the card's far edge can have, reached when N points
      // straight up.
      const float a0 = 10 + Sway(B0.y), a1 = 10 + Sway(P.y + h);
      const u32 k = b.Next();
      b.Vertex(Sub(B0, Mul(S, h)), n, col, 0.004f, 0.004f, a0);
      b.Vertex(Add(B0, Mul(S, h)), n, col, 0.496f, 0.004f, a0);
      b.Vertex(Add(Sub(B0, Mul(S, h)), Mul(N, s)), n, col, 0.004f, 0.496f, a1);
      b.Vertex(Add(Add(B0, Mul(S, h)), Mul(N, s)), n, col, 0.496f, 0.496f, a1);
      b.Quad(k);
    }
  }
}

// --- Conifer and palm

namespace {

// A card of atlas cell 1 from four corners.
void NeedleCard(Builder& b, Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3, Vec3 n, Vec3 col, float a0, float a1) {
  // p0 and p1 are the base edge and p2 and p3 the far edge, as Quad expects. Unlike Card, this
  // stores the attributes as given, so callers add the 10 themselves.
  const u32 k = b.Next();
  b.Vertex(p0, n, col, 0.504f, 0.004f, a0);
  b.Vertex(p1, n, col, 0.996f, 0.004f, a0);
  b.Vertex(p2, n, col, 0.504f, 0.496f, a1);
  b.Vertex(p3, n, col, 0.996f, 0.496f, a1);
  b.Quad(k);
}

}  // namespace

// f is the trunk height and must be above zero, since the taper divides by it. Whorls of branches
// climb the trunk, each branch carries a row of cards, and two crossed cards close the top.
void GenConifer(Builder& b, float f, int lod, Rng rng) {
  const bool near = lod == 0;
  const int segs = near ? 4 : 2, sides = near ? 7 : 5;
  const float stepFactor = near ? 0.42f : 0.8f, widthFactor = near ? 1.05f : 1.7f, spacing = near ? 0.5f : 1.1f;
  const Vec3 bark{0.3f, 0.22f, 0.16f};
  for (int i = 0; i < segs; ++i) {
    const float y0 = static_cast<float>(i) * f / static_cast<float>(segs);
    const float y1 = static_cast<float>(i + 1) * f / static_cast<float>(segs);
    b.Tube({0, y0, 0}, {0, y1, 0}, 0.3f * (1 - 0.9f * y0 / f) + 0.03f, 0.3f * (1 - 0.9f * y1 / f) + 0.02f, sides, bark,
           y0, y1);
  }
  float y = 1.3f;
  // Stopping at 95 percent of f keeps hg below 1, so the power below has a positive base. For a
  // tree too short for one whorl the loop does not run.
  while (y < 0.95f * f) {
    const float hg = (y - 1.3f) / (f - 1.3f);
    const float len = std::pow(1 - hg, 1.05f) * (2.3f + 0.5f * rng.Uniform()) + 0.3f;
    const int count = 4 + (rng.Uniform() < 0.5f ? 1 : 0) + (hg <= 0.8f ? 2 : 0);
    const float phase = 6.283f * rng.Uniform();
    for (int m = 0; m < count; ++m) {
      const float a = static_cast<float>(m) * 6.283f / static_cast<float>(count) + phase + 0.6f * rng.Uniform() - 0.3f;
      const float droop = -(0.1f + 0.22f * rng.Uniform()) * (1 - 0.4f * hg);
      const Vec3 dir = Norm({std::cos(a), droop, std::sin(a)});
      const Vec3 base{0, y, 0};
      const Vec3 tip{len * dir.x, y + len * dir.y - 0.1f * len, len * dir.z};
      if (near) b.Tube(base, tip, 0.045f * (1 - hg) + 0.02f, 0.012f, 3, bark, 0, len);
      // At least one card per branch. A near branch of 2.8 gets 5 cards, a far one 2.
      const int n = std::max(1, static_cast<int>(len / spacing));
      const Vec3 P0 = Add(base, Mul(dir, 0.12f));
      const Vec3 D = Sub(tip, P0);
      // Each card is 1.4 times the spacing, so neighbours overlap and leave no gaps along the
      // branch.
      const float L = 1.4f * len / static_cast<float>(n);
      for (int j = 0; j < n; ++j) {
        const float t = static_cast<float>(j) / static_cast<float>(n);
        const Vec3 F = Norm(Sub(Sub(tip, base), Vec3{0, 0.15f * t, 0}));
        const Vec3 C = Add(P0, Mul(D, t));
        const Vec3 S = Norm({-F.z, 0, F.x});
        const Vec3 U = Cross(F, S);
        const float hw = 0.5f * (0.65f + 0.5f * (1 - t)) * widthFactor * (0.65f + 0.35f * (1 - hg));
        const Vec3 r = Norm({C.x + 0.0001f, 0, C.z});
        const float s =
            0.38f + 0.62f * std::min(1.0f, std::sqrt(C.x * C.x + C.z * C.z) / (len + 0.3f)) * (0.75f + 0.25f * hg);
        const Vec3 col{0.9f * s, s, 0.92f * s};
        const float attr = 10 + Sway(C.y);
        float rolls[2];
        int cards = 1;
        rolls[0] = 0.7f * rng.Uniform() - 0.35f;
        // Near branches get a second card rolled 0.9 to 1.3 radians to either side, so the foliage
        // keeps some thickness when seen edge on.
        if (near) {
          rolls[1] = 0.9f + 0.4f * rng.Uniform();
          if (rng.Uniform() < 0.5f) rolls[1] = -rolls[1];
          cards = 2;
        }
        for (int q = 0; q < cards; ++q) {
          const Vec3 R = Norm(Add(Mul(S, std::cos(rolls[q])), Mul(U, std::sin(rolls[q]))));
          Vec3 mm = Norm(Cross(R, F));
          // Flipping the face normal upwards gives the same lighting whichever way the card was
          // rolled.
          if (mm.y < 0) mm = Mul(mm, -1.0f);
          const Vec3 nrm = Norm(Add(Add(Mul(mm, 0.2f), Mul(r, 0.65f)), Vec3{0, 0.55f, 0}));
          const Vec3 Rh = Mul(R, hw), FL = Mul(F, L);
          NeedleCard(b, Sub(C, Rh), Add(C, Rh), Add(Sub(C, Rh), FL), Add(Add(C, Rh), FL), nrm, col, attr, attr);
        }
      }
    }
    y += (0.85f + 0.3f * rng.Uniform()) * stepFactor;
  }
  const float H = 0.93f * f;
  const Vec3 tuftCol{0.9f, 1.0f, 0.92f};
  const float top = f + 0.4f;
  NeedleCard(b, {-0.275f, H, 0}, {0.275f, H, 0}, {-0.275f, H + 1.3f, 0}, {0.275f, H + 1.3f, 0},
             {0.2873479f, 0.9578263f, 0}, tuftCol, 10 + 0.0022f * (H * H), 10 + 0.0022f * (top * top));
  // The second card stands at right angles to the first. Its weights lack the 10 because Card adds
  // it, while the NeedleCard call above had to.
  b.Card({0, H, 0}, {0, 1, 0}, {0, 0, 1}, 1.3f, 0.55f, 1, {0, 0.9578263f, 0.2873479f}, tuftCol, 0.0022f * (H * H),
         0.0022f * (top * top));
}

void GenPalm(Builder& b, float e, float bend, int lod, Rng rng) {
  const bool near = lod == 0;
  const int segs = near ? 9 : 4, sides = near ? 8 : 5, fronds = near ? 11 : 7, frondSegs = near ? 6 : 3;
  const float widthFactor = near ? 1.35f : 1.7f;
  const Vec3 bark{0.56f, 0.46f, 0.34f};
  // The trunk is a parabola: height grows evenly, and the sideways offset with the square, so it
  // leaves the ground upright and leans most at the top.
  auto axis = [&](float t) { return Vec3{bend * t * t, e * t, 0}; };
  for (int i = 0; i < segs; ++i) {
    const float t0 = static_cast<float>(i) / static_cast<float>(segs);
    const float t1 = static_cast<float>(i + 1) / static_cast<float>(segs);
    const Vec3 p0 = axis(t0), p1 = axis(t1);
    b.Tube(p0, p1, 0.22f - 0.08f * t0, 0.22f - 0.08f * t1, sides, bark, 2.5f * p0.y, 2.5f * p1.y);
  }
  const Vec3 T{bend, e, 0};
  for (int i = 0; i < fronds; ++i) {
    // Each frond takes four draws and its segments take none, so a frond of the same index has the
    // same slope, length and twist in both levels.
    const float az = static_cast<float>(i) * 6.283f / static_cast<float>(fronds) + (0.5f * rng.Uniform() - 0.25f);
    const float elev = 0.1f + 0.65f * rng.Uniform();
    const float flen = 2.6f + 0.9f * rng.Uniform();
    const float twist = 0.7f * rng.Uniform() - 0.35f;
    const float ca = std::cos(az), sa = std::sin(az), te = std::tan(elev);
    const Vec3 n = Norm({0.4f * ca, 0.8f, 0.4f * sa});
    // Rises at the slope of elev, then falls under the square term. With elev 0.5 it peaks about
    // 0.91 out and is 1.06 below the crown at distance 3.
    auto spine = [&](float d) { return Add(T, Vec3{d * ca, d * te - 0.3f * d * d, d * sa}); };
    Vec3 prev = T;
    for (int j = 1; j <= frondSegs; ++j) {
      const float t = static_cast<float>(j) / static_cast<float>(frondSegs);
      const Vec3 cur = spine(flen * t);
      const Vec3 dir = Norm(Sub(cur, prev));
      const float seg = Len(Sub(cur, prev));
      const Vec3 S = Norm({-dir.z, 0, dir.x});
      const Vec3 R = Norm(Add(Mul(S, std::cos(twist)), Vec3{0, std::sin(twist), 0}));
      // Starting 0.08 behind the joint with 1.15 times the segment length makes neighbouring cards
      // overlap by about 0.15 of a segment.
      const Vec3 B = Sub(prev, Mul(dir, 0.08f));
      const float L = 1.15f * seg;
      const float hw = widthFactor * (1 - 0.55f * t) * 0.5f;
      const float k = 0.75f + 0.25f * t;
      const Vec3 col{1.1f * k, 1.1f * k, 0.66f * k};
      const float mp = std::max(0.0f, prev.y), mc = std::max(0.0f, cur.y);
      // Fronds weigh 1.5 times as much as wood at the same height, so they move more than the
      // trunk.
      const float a0 = 10 + 1.5f * 0.0022f * (mp * mp), a1 = 10 + 1.5f * 0.0022f * (mc * mc);
      const Vec3 Rh = Mul(R, hw), DL = Mul(dir, L);
      NeedleCard(b, Sub(B, Rh), Add(B, Rh), Add(Sub(B, Rh), DL), Add(Add(B, Rh), DL), n, col, a0, a1);
      prev = cur;
    }
  }
}

// --- Bush, rock and grass

void GenBush(Builder& b, float d, int lod, Rng rng) {
  const bool near = lod == 0;
  const int cards = near ? 50 : 12;
  for (int c = 0; c < cards; ++c) {
    const Vec3 g = rng.InBall();
    const float sz = near ? 0.45f + 0.2f * rng.Uniform() : 0.9f + 0.3f * rng.Uniform();
    const Vec3 N = Norm(Add(rng.Direction(), Vec3{0, 0.4f, 0}));
    // The absolute value folds the lower half of the ball upwards, so card centres lie between
    // 0.35 d and 1.2 d above the ground.
    const Vec3 P{g.x * d, 0.85f * std::fabs(g.y) * d + 0.35f * d, g.z * d};
    const Vec3 w = rng.Direction();
    const Vec3 S = Norm(Cross(N, w));
    const Vec3 n = Norm(Add(Norm(Sub(P, Vec3{0, 0.2f * d, 0})), Vec3{0, 0.3f, 0}));
    const float gy = 0.85f * g.y;
    const float sh = 0.45f + 0.55f * std::min(1.0f, std::sqrt(g.x * g.x + gy * gy + g.z * g.z));
    const Vec3 col{sh, sh, sh};
    const float h = sz / 2;
    const Vec3 B0 = Sub(P, Mul(N, h));
    const u32 k = b.Next();
    // A bush uses fixed weights for the two edges, 0.01 and 0.03 above the foliage offset, instead
    // of Sway of the height.
    b.Vertex(Sub(B0, Mul(S, h)), n, col, 0.504f, 0.504f, 10.01f);
    b.Vertex(Add(B0, Mul(S, h)), n, col, 0.996f, 0.504f, 10.01f);
    b.Vertex(Add(Sub(B0, Mul(S, h)), Mul(N, sz)), n, col, 0.504f, 0.996f, 10.03f);
    b.Vertex(Add(Add(B0, Mul(S, h)), Mul(N, sz)), n, col, 0.996f, 0.996f, 10.03f);
    b.Quad(k);
  }
}

namespace {

float Lattice(int i, int j, int k, u32 seed) {
  u32 h = (static_cast<u32>(i) * 0x466F45Du) ^ (static_cast<u32>(j) * 0x127409Fu) ^
          ((static_cast<u32>(k) * 0x4F9FFB7u) ^ seed);
  h = (h ^ (h >> 13)) * 0x4BF19F61u;
  // Folding the high half of the hash into the low half gives 0 to 65535, so both 0 and 1 can
  // occur.
  return static_cast<float>((h & 0xFFFFu) ^ (h >> 16)) / 65535.0f;
}

float Lerp(float a, float b, float t) { return a + (b - a) * t; }

}  // namespace

float Noise(float x, float y, float z, u32 seed) {
  // Floor, not a cast, picks the cell: -0.3 belongs to cell -1 at fraction 0.7, while truncation
  // would give cell 0 and a negative fraction.
  const float fi = std::floor(x), fj = std::floor(y), fk = std::floor(z);
  const int i = static_cast<int>(fi), j = static_cast<int>(fj), k = static_cast<int>(fk);
  const float fx = x - fi, fy = y - fj, fz = z - fk;
  // The smoothstep weights have zero slope at both ends, so cell borders leave no visible creases.
  const float wx = fx * fx * (3 - 2 * fx), wy = fy * fy * (3 - 2 * fy), wz = fz * fz * (3 - 2 * fz);
  const float x00 = Lerp(Lattice(i, j, k, seed), Lattice(i + 1, j, k, seed), wx);
  const float x10 = Lerp(Lattice(i, j + 1, k, seed), Lattice(i + 1, j + 1, k, seed), wx);
  const float x01 = Lerp(Lattice(i, j, k + 1, seed), Lattice(i + 1, j, k + 1, seed), wx);
  const float x11 = Lerp(Lattice(i, j + 1, k + 1, seed), Lattice(i + 1, j + 1, k + 1, seed), wx);
  return Lerp(Lerp(x00, x10, wy), Lerp(x01, x11, wy), wz);
}

// Subdivides an icosahedron on the unit sphere, pushes its points in and out by noise, then
// colours them. Three passes give 1280 triangles and 642 vertices, one pass 80 and 42.
void GenRock(Builder& b, const PairParams& p, u32 seed, int lod) {
  const float t = 1.618034f;
  std::vector<Vec3> v = {{-1, t, 0},  {1, t, 0},  {-1, -t, 0}, {1, -t, 0}, {0, -1, t},  {0, 1, t},
                         {0, -1, -t}, {0, 1, -t}, {t, 0, -1},  {t, 0, 1},  {-t, 0, -1}, {-t, 0, 1}};
  for (Vec3& q : v) q = Norm(q);
  std::vector<u32> tri = {0, 11, 5,  0, 5,  1, 0, 1, 7, 0, 7,  10, 0, 10, 11, 1, 5, 9, 5, 11,
                          4, 11, 10, 2, 10, 7, 6, 7, 1, 8, 3,  9,  4, 3,  4,  2, 3, 2, 6, 3,
                          6, 8,  3,  8, 9,  4, 9, 5, 2, 4, 11, 6,  2, 10, 8,  6, 7, 9, 8, 1};
  const int passes = lod == 0 ? 3 : 1;
  for (int pass = 0; pass < passes; ++pass) {
    std::vector<std::pair<std::uint64_t, u32>> mids;  // searched from its start
    auto mid = [&](u32 a, u32 c) {
      // Ordering the two indices gives an edge one key from either side, so both triangles share
      // its midpoint. Separate copies would break the smooth normals along that edge.
      const std::uint64_t key = (static_cast<std::uint64_t>(std::min(a, c)) << 32) | std::max(a, c);
      for (const auto& m : mids)
        if (m.first == key) return m.second;
      const u32 idx = static_cast<u32>(v.size());
      v.push_back(Norm(Add(v[a], v[c])));
      mids.push_back({key, idx});
      return idx;
    };
    std::vector<u32> next;
    next.reserve(tri.size() * 4);
    for (std::size_t i = 0; i < tri.size(); i += 3) {
      const u32 a = tri[i], bb = tri[i + 1], c = tri[i + 2];
      const u32 ab = mid(a, bb), bc = mid(bb, c), ca = mid(c, a);
      // Three corner triangles and the middle one, each wound like the parent so the faces keep
      // pointing outwards.
      const u32 add[12] = {a, ab, ca, bb, bc, ab, c, ca, bc, ab, bc, ca};
      next.insert(next.end(), add, add + 12);
    }
    tri = std::move(next);
  }
  const float seedf = static_cast<float>(seed);
  std::vector<Vec3> pos(v.size());
  for (std::size_t i = 0; i < v.size(); ++i) {
    const Vec3 q = v[i];
    const float d1 = Noise(1.3f * q.x + seedf, 1.3f * q.y, 1.3f * q.z, p.n1);
    const float d2 = Noise(3.4f * q.x, 3.4f * q.y, 3.4f * q.z, p.n2);
    // Two noise scales combine to a factor between 0.6 and 1.4.
    const float k = 1 + 0.6f * (d1 - 0.5f) + 0.2f * (d2 - 0.5f);
    // The clamp flattens the underside at -0.3, and the 0.22 offset sinks the rock into the
    // ground.
    pos[i] = {q.x * k * p.b1, std::max(-0.3f, p.b2 * (q.y * k - 0.22f)), q.z * k * p.b3};
  }
  std::vector<Vec3> nrm(v.size(), Vec3{0, 0, 0});
  for (std::size_t i = 0; i < tri.size(); i += 3) {
    const Vec3 p0 = pos[tri[i]], p1 = pos[tri[i + 1]], p2 = pos[tri[i + 2]];
    // The cross product is left unnormalised: its length is twice the triangle's area, so larger
    // faces count for more in the vertex normal.
    const Vec3 c = Cross(Sub(p1, p0), Sub(p2, p0));
    for (int j = 0; j < 3; ++j) nrm[tri[i + j]] = Add(nrm[tri[i + j]], c);
  }
  const u32 base = b.Next();
  for (std::size_t i = 0; i < v.size(); ++i) {
    const Vec3 q = pos[i], n = Norm(nrm[i]);
    const float g = 0.42f + 0.14f * Noise(2 * q.x, 2 * q.y, 2 * q.z, p.n3);
    // Blend towards a green tone on upward faces: nothing at n.y of 0.55 or less, full slope
    // weight from 0.95, and at most 0.8 overall.
    const float m =
        Noise(1.5f * q.x, 1.5f * q.y, 1.5f * q.z, p.n4) * std::clamp((n.y - 0.55f) * 2.5f, 0.0f, 1.0f) * 0.8f;
    const Vec3 col{g + (0.3f - g) * m, 0.97f * g + (0.38f - 0.97f * g) * m, 0.92f * g + (0.17f - 0.92f * g) * m};
    b.Vertex(q, n, col, (q.x + q.z) * 1.2f, q.y * 1.2f, 0);
  }
  // The triangles count from zero, so they are shifted by the vertices the builder already held.
  for (u32 i : tri) b.indices.push_back(base + i);
}

void GenGrass(Builder& b, float turn, int lod, Rng rng) {
  const int blades = lod == 0 ? 5 : 3;
  for (int i = 0; i < blades; ++i) {
    // Half a turn is enough, as a card turned by pi lies in the same plane. Five cards stand 36
    // degrees apart before the jitter.
    float th = static_cast<float>(i) * 3.14159f / static_cast<float>(blades) + turn;
    th += 0.4f * rng.Uniform() - 0.2f;
    const float H = 0.45f + 0.3f * rng.Uniform();
    const float wf = 0.75f + 0.25f * rng.Uniform();
    const float ox = 0.3f * rng.Uniform() - 0.15f;
    const float oz = 0.3f * rng.Uniform() - 0.15f;
    const float lx = 0.24f * rng.Uniform() - 0.12f;
    const float lz = 0.24f * rng.Uniform() - 0.12f;
    const Vec3 U = Norm({lx, 1, lz});
    const float ct = std::cos(th), st = std::sin(th);
    const Vec3 W{ct, 0, st};
    const Vec3 n = Norm(Add(Mul(Cross(W, U), 0.15f), kUp));
    const Vec3 col{1, 1, 1};
    const float hw = wf / 2;
    // The base sits 0.05 below the ground so that no gap shows on uneven terrain.
    const Vec3 A{ox - hw * ct, -0.05f, oz - hw * st}, B{ox + hw * ct, -0.05f, oz + hw * st};
    const Vec3 UH = Mul(U, H);
    const u32 k = b.Next();
    b.Vertex(A, n, col, 0.004f, 0.504f, 10.0f);
    b.Vertex(B, n, col, 0.496f, 0.504f, 10.0f);
    b.Vertex(Add(A, UH), n, col, 0.004f, 0.996f, 10.16f);
    b.Vertex(Add(B, UH), n, col, 0.496f, 0.996f, 10.16f);
    b.Quad(k);
  }
}

// Appends to whatever b holds, and an unknown kind adds nothing. The streams are passed by value,
// so p stays unchanged and can serve another level from the same starting state.
void Generate(Builder& b, int kind, u32 seed, int lod, const PairParams& p) {
  switch (kind) {
    case 0: GenBroadleaf(b, seed, lod, false); break;
    case 1: GenBroadleaf(b, seed, lod, true); break;
    case 2: GenConifer(b, p.coniferHeight, lod, p.conifer); break;
    case 3: GenPalm(b, p.palmHeight, p.palmBend, lod, p.palm); break;
    case 4: GenBush(b, p.bushSize, lod, p.bush); break;
    case 5: GenRock(b, p, seed, lod); break;
    case 6: GenGrass(b, p.turn, lod, p.grass); break;
    default: break;
  }
}

Builder BuildMesh(int kind, int variant, int lod) {
  const u32 seed = PairSeed(kind, variant);
  const PairParams p = DrawPair(seed);
  Builder b;
  Generate(b, kind, seed, lod, p);
  return b;
}

}  // namespace render::veg
