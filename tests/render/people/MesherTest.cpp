/*
 * Checks the geometry code on the CPU: curve sampling, grid stitching, ellipsoids, tubes, graded
 * spacing, the head surface and the hash behind hair jitter. A test makes a Body, whose Mesher
 * appends to the vectors beside it, calls a shape function and reads back vertices and indices.
 * Grid is checked first on hand-made cylinders; the shape tests then compare counts, positions and
 * normals with closed formulas. Vertices lie row by row, so column c of row r is at r * cols + c,
 * after whatever the vectors held before.
 */
#include "render/people/Mesher.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

using namespace render::pv;
using render::GV;
using render::HVert;
using render::Mesher;
using render::TubeSpec;

constexpr float kPi = 3.14159265358979f;

// Owns the output vectors and the Mesher that writes into them. The vectors must be declared
// before m, which is bound to them on construction; a copied Body would have a Mesher still
// writing to the original's vectors.
struct Body {
  std::vector<HVert> verts;
  std::vector<std::uint32_t> indices;
  Mesher m;
  explicit Body(float detail = 1.0f) : m{verts, indices, detail} {}
};

// Compares by component. A tolerance of 0 demands exact equality, which several calls use for
// clamped or duplicated points.
void ExpectNear(Vec3 a, Vec3 b, float tol, const char* what = "") {
  EXPECT_NEAR(a.x, b.x, tol) << what;
  EXPECT_NEAR(a.y, b.y, tol) << what;
  EXPECT_NEAR(a.z, b.z, tol) << what;
}

// A cylinder of radius 1 around the y axis: rows at y = 0, 1, 2 (or 2, 1, 0), four columns.
std::vector<GV> Cylinder(int rows, int cols, bool downward) {
  std::vector<GV> g;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      GV v;
      // The angle stops one step short of a full turn, so there is no duplicate seam column and
      // Grid has to join the last column to the first. With four columns, column 1 is at a quarter
      // turn: x = 0, z = 1.
      const float a = 2 * kPi * static_cast<float>(c) / static_cast<float>(cols);
      v.pos = {std::cos(a), static_cast<float>(downward ? rows - 1 - r : r), std::sin(a)};
      // The region, bones and weight all differ from one another, so a field copied to the wrong
      // place shows up after Grid.
      v.region = 3;
      v.bone0 = 1;
      v.bone1 = 2;
      v.weight = 0.25f;
      g.push_back(v);
    }
  return g;
}

// Points on the axis, listed in the same order as the cylinder's rows; Grid pairs centre r with
// row r.
std::vector<Vec3> AxisCentres(int rows, bool downward) {
  std::vector<Vec3> c;
  for (int r = 0; r < rows; ++r) c.push_back({0, static_cast<float>(downward ? rows - 1 - r : r), 0});
  return c;
}

TEST(CatmullRom, OnePointAndTwoPoints) {
  const Vec3 p{1, 2, 3};
  for (float t : {-1.0f, 0.0f, 0.3f, 1.0f, 2.0f}) ExpectNear(render::CatmullRom({p}, t), p, 0);
  const Vec3 a{0, 0, 0}, b{2, 4, -6};
  // With two control points the curve is the straight line between them, so t = 0.25 gives (0.5,
  // 1, -1.5).
  for (float t : {0.0f, 0.25f, 0.5f, 0.9f, 1.0f}) ExpectNear(render::CatmullRom({a, b}, t), b * t, 1e-5f);
  ExpectNear(render::CatmullRom({a, b}, 1.5f), b, 0);  // t is clamped
  // An empty list must still return a finite point.
  EXPECT_TRUE(std::isfinite(render::CatmullRom({}, 0.5f).x));
  // Through every control point, at t = k / (n - 1).
  const std::vector<Vec3> pts = {{0, 0, 0}, {1, 2, 0}, {3, 1, 1}, {4, 4, 2}};
  for (int k = 0; k < 4; ++k) ExpectNear(render::CatmullRom(pts, static_cast<float>(k) / 3), pts[k], 1e-5f);
}

TEST(Grid, StitchesQuadsWithWrappingColumnsAndRadialNormals) {
  Body b;
  // Existing vertices make the base offset visible: an index that forgot it would be 5 too small.
  b.verts.resize(5);  // the grid starts at base 5
  b.m.Grid(3, 4, false, Cylinder(3, 4, false), AxisCentres(3, false));
  ASSERT_EQ(b.verts.size(), 17u);
  // Two gaps between rows, four columns, two triangles of three indices: 48.
  ASSERT_EQ(b.indices.size(), 2u * 4 * 2 * 3);
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 4; ++c) {
      // The quad's corners: a in this row, bb in the next row, d in the next column and e in both.
      // The modulo closes the ring: for r = 1, c = 3 they are 12, 16, 9 and 13, stored from index
      // 42.
      const std::uint32_t a = 5 + r * 4 + c, bb = 5 + (r + 1) * 4 + c, d = 5 + r * 4 + (c + 1) % 4,
                          e = 5 + (r + 1) * 4 + (c + 1) % 4;
      const std::size_t q = (r * 4 + c) * 6;
      EXPECT_EQ(b.indices[q], a);
      EXPECT_EQ(b.indices[q + 1], bb);
      EXPECT_EQ(b.indices[q + 2], d);
      EXPECT_EQ(b.indices[q + 3], d);
      EXPECT_EQ(b.indices[q + 4], bb);
      EXPECT_EQ(b.indices[q + 5], e);
    }
  for (std::size_t i = 5; i < b.verts.size(); ++i) {
    const HVert& v = b.verts[i];
    // pos.x and pos.z form a unit vector here, so the left side is the outward part of the normal;
    // with unit normals it must be at least 0.75.
    EXPECT_NEAR(v.nrm.x * v.pos.x + v.nrm.z * v.pos.z, Length(v.nrm), 0.25f) << i;  // outward
    EXPECT_NEAR(Length(v.nrm), 1, 1e-5f);
    EXPECT_EQ(v.region, 3);
    EXPECT_EQ(v.bone0, 1);
    EXPECT_EQ(v.bone1, 2);
    EXPECT_EQ(v.weight, 0.25f);
  }
}

TEST(Grid, RingsListedTheOtherWayAreFlippedAsAWhole) {
  Body b;
  b.m.Grid(3, 4, true, Cylinder(3, 4, true), AxisCentres(3, true));
  ASSERT_EQ(b.indices.size(), 48u);
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 4; ++c) {
      // Compared with the upward cylinder, bb trades places with d in the first triangle and with
      // e in the second. That reverses both triangles, which keeps the normals outward although
      // the rows run downward.
      const std::uint32_t a = r * 4 + c, bb = (r + 1) * 4 + c, d = r * 4 + (c + 1) % 4, e = (r + 1) * 4 + (c + 1) % 4;
      const std::size_t q = (r * 4 + c) * 6;
      EXPECT_EQ(b.indices[q], a);
      EXPECT_EQ(b.indices[q + 1], d);
      EXPECT_EQ(b.indices[q + 2], bb);
      EXPECT_EQ(b.indices[q + 3], d);
      EXPECT_EQ(b.indices[q + 4], e);
      EXPECT_EQ(b.indices[q + 5], bb);
    }
  for (const HVert& v : b.verts) EXPECT_GT(v.nrm.x * v.pos.x + v.nrm.z * v.pos.z, 0.5f);

  // One column folded through the axis faces inward locally; the grid keeps one winding for all triangles.
  std::vector<GV> fold = Cylinder(3, 8, false);
  // Row 1, column 2 moves from (0, 1, 1) to (0, -0.8, -0.8), across the axis.
  fold[8 + 2].pos = fold[8 + 2].pos * -0.8f;
  Body f;
  f.m.Grid(3, 8, true, fold, AxisCentres(3, false));
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 8; ++c) {
      // Positions 1 and 5 of a quad are enough to tell the windings apart: a flipped quad would
      // have the next column, then the next row, in those places.
      const std::size_t q = (r * 8 + c) * 6;
      EXPECT_EQ(f.indices[q + 1], static_cast<std::uint32_t>((r + 1) * 8 + c));
      EXPECT_EQ(f.indices[q + 5], static_cast<std::uint32_t>((r + 1) * 8 + (c + 1) % 8));
    }
}

TEST(Grid, DegenerateVerticesTakeTheRadialNormalAndKeepVetoesQuads) {
  // Each row collapsed to one point: every face has zero area.
  std::vector<GV> g(8);
  for (int c = 0; c < 4; ++c) {
    g[c].pos = {0, 1, 0};
    g[4 + c].pos = {0, 2, 0};
  }
  Body b;
  // Row 0 at y = 1 has its centre at 0 and row 1 at y = 2 has its centre at 3, so the fallback
  // normals, from centre to vertex, point up and down.
  b.m.Grid(2, 4, true, g, {{0, 0, 0}, {0, 3, 0}});
  for (int c = 0; c < 4; ++c) {
    ExpectNear(b.verts[c].nrm, {0, 1, 0}, 1e-6f, "row 0 points away from its centre below");
    ExpectNear(b.verts[4 + c].nrm, {0, -1, 0}, 1e-6f, "row 1 points away from its centre above");
  }
  // A single centre serves every row.
  Body one;
  one.m.Grid(2, 4, true, g, {{0, 3, 0}});
  ExpectNear(one.verts[0].nrm, {0, -1, 0}, 1e-6f);

  Body k;
  // The callback is asked per quad with its row and column; returning false for one quad removes
  // its two triangles, six indices.
  k.m.Grid(3, 4, true, Cylinder(3, 4, false), AxisCentres(3, false), [](int r, int c) { return !(r == 1 && c == 3); });
  EXPECT_EQ(k.indices.size(), 48u - 6u);
}

TEST(Ellipsoid, CountsAndSurface) {
  const struct {
    float detail;
    int rings, segs, rows, cols;
  } kCases[] = {{1.75f, 10, 14, 19, 25}, {1.0f, 10, 14, 11, 14}, {1.0f, 1, 2, 5, 6}, {1.75f, 4, 6, 8, 11}};
  // Rings and segments are multiplied by detail, with halves going up, and have minimums of 4 and
  // 6. For 10 by 14 at 1.75 that is 17.5 to 18 rings, so 19 rows, and 24.5 to 25 columns; 1 by 2
  // becomes 5 rows and 6 columns.
  for (const auto& c : kCases) {
    Body b(c.detail);
    const Vec3 centre{1, 2, 3}, ax{0.5f, 0, 0}, ay{0, 0.25f, 0}, az{0, 0, 2};
    b.m.Ellipsoid(centre, ax, ay, az, 6, 13, c.rings, c.segs, 0.7f);
    ASSERT_EQ(b.verts.size(), static_cast<std::size_t>(c.rows * c.cols)) << c.rings << "x" << c.segs;
    EXPECT_EQ(b.indices.size() / 3, static_cast<std::size_t>((c.rows - 1) * c.cols * 2));
    for (const HVert& v : b.verts) {
      const Vec3 d = v.pos - centre;
      // The divisors are the squared half-axes 0.5, 0.25 and 2, so the sum is 1 on the surface.
      EXPECT_NEAR(d.x * d.x / 0.25f + d.y * d.y / 0.0625f + d.z * d.z / 4, 1, 1e-4f);
      EXPECT_EQ(v.region, 6);
      EXPECT_EQ(v.bone0, 13);
      EXPECT_EQ(v.bone1, 13);
      EXPECT_EQ(v.weight, 0);
      EXPECT_EQ(v.ao, 0.7f);
      EXPECT_GT(Dot(v.nrm, d), 0);  // outward, also at the poles
    }
  }
  // Mirrored axes (a left-hand part) still face outward.
  Body m;
  m.m.Ellipsoid({0, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, 0, -1}, 0, 4, 6, 8, 1);
  // The ellipsoid is a unit sphere around the origin, so a vertex position is itself the outward
  // direction.
  for (const HVert& v : m.verts) EXPECT_GT(Dot(v.nrm, v.pos), 0);
}

// A tube along y from 0 to 2, so a ring at t lies at y = 2t. The unequal radii reveal swapped
// section axes, and the caps stay off unless a test turns them on.
TubeSpec Straight(int around, int along) {
  TubeSpec t;
  t.points = {{0, 0, 0}, {0, 1, 0}, {0, 2, 0}};
  t.around = around;
  t.along = along;
  t.up = {0, 0, 1};
  t.radius = [](float, float& rx, float& ry) {
    rx = 0.3f;
    ry = 0.1f;
  };
  t.bones = [](float, int& b0, int& b1, float& w) {
    b0 = 2;
    b1 = 3;
    w = 0.5f;
  };
  return t;
}

TEST(Tube, RingCountRules) {
  const struct {
    float detail;
    int around, along;
    bool capStart, capEnd;
    int rings, cols;
  } kCases[] = {
      {1.0f, 12, 10, false, false, 11, 12}, {1.0f, 12, 10, true, false, 14, 12}, {1.0f, 12, 10, true, true, 17, 12},
      {1.75f, 14, 10, false, true, 22, 25}, {1.0f, 3, 1, false, false, 3, 6},    {1.75f, 8, 12, true, true, 28, 14},
  };
  // Rings are along times detail, at least 2, plus one, and three more for a cap; columns are
  // around times detail, at least 6. For 14 by 10 at 1.75 with one cap: 18 + 1 + 3 = 22 rings of
  // 25 columns.
  for (const auto& c : kCases) {
    Body b(c.detail);
    TubeSpec t = Straight(c.around, c.along);
    t.capStart = c.capStart;
    t.capEnd = c.capEnd;
    b.m.Tube(t);
    EXPECT_EQ(b.verts.size(), static_cast<std::size_t>(c.rings * c.cols)) << c.around << " " << c.along;
    EXPECT_EQ(b.indices.size() / 3, static_cast<std::size_t>((c.rings - 1) * c.cols * 2));
  }
}

TEST(Tube, FrameRadiiCapsAndRegionEdges) {
  Body b;
  TubeSpec t = Straight(8, 4);
  t.capEnd = true;
  // The zone changes at 0.6, between the rings at 0.5 and 0.75. The ring at 0.75 is therefore
  // emitted twice, first with the old zone and then with the new one, so no triangle blends two
  // region numbers.
  t.region = [](float tt, float) { return tt < 0.6f ? 8 : 11; };
  // Returning t plus angle lets the ao check below prove which t and angle were passed for a
  // vertex; the cap rings pass t = 1.
  t.shade = [](float tt, float a) { return tt + a; };
  b.m.Tube(t);
  // Rings t = 0, .25, .5, .75 (zone 8), .75 again (zone 11), 1, then the cap at 30, 60, 90 degrees.
  ASSERT_EQ(b.verts.size(), 9u * 8);
  const float ts[9] = {0, 0.25f, 0.5f, 0.75f, 0.75f, 1, 1, 1, 1};
  const float zones[9] = {8, 8, 8, 8, 11, 11, 11, 11, 11};
  for (int r = 0; r < 9; ++r)
    for (int j = 0; j < 8; ++j) {
      const HVert& v = b.verts[r * 8 + j];
      const float a = 2 * kPi * static_cast<float>(j) / 8;
      EXPECT_EQ(v.region, zones[r]) << r;
      EXPECT_NEAR(v.ao, ts[r] + a, 1e-6f);
      EXPECT_EQ(v.bone0, 2);
      EXPECT_EQ(v.bone1, 3);
      EXPECT_EQ(v.weight, 0.5f);
      if (r < 6) {
        // Spine along +y with up +z: the side axis is +x, rx across, ry along z.
        ExpectNear(v.pos, {0.3f * std::cos(a), 2 * ts[r], 0.1f * std::sin(a)}, 1e-5f);
      }
    }
  // Dome: centre + D r sin(angle) with radii scaled by cos(angle); the tip has practically no radius.
  const float mean = 0.2f;
  for (int k = 0; k < 3; ++k) {
    const float ang = kPi / 6 * static_cast<float>(k + 1);
    const HVert& v = b.verts[(6 + k) * 8];
    ExpectNear(v.pos, {0.3f * std::cos(ang), 2 + mean * std::sin(ang), 0}, 1e-5f);
  }
  // The duplicated ring lies on its twin.
  for (int j = 0; j < 8; ++j) ExpectNear(b.verts[3 * 8 + j].pos, b.verts[4 * 8 + j].pos, 0);
  for (const HVert& v : b.verts) {
    EXPECT_TRUE(std::isfinite(v.nrm.x) && std::isfinite(v.nrm.y) && std::isfinite(v.nrm.z));
    // This includes the cap's tip, where the ring shrinks to almost a point and its faces have
    // next to no area to take a normal from.
    EXPECT_NEAR(Length(v.nrm), 1, 1e-4f);
  }
}

TEST(Tube, UpAlongTheSpineFallsBackToTheXAxisAndSquarerSections) {
  Body b;
  TubeSpec t = Straight(8, 2);
  t.up = {0, 1, 0};  // parallel to the spine
  t.power = 4;
  b.m.Tube(t);
  ASSERT_EQ(b.verts.size(), 24u);
  // Up axis is x, side axis y x x = -z: rx lies along -z, ry along x.
  const float c45 = std::sqrt(std::cos(kPi / 4));  // |cos|^(2/4)
  ExpectNear(b.verts[0].pos, {0, 0, -0.3f}, 1e-5f);
  // The wider tolerance is needed because the cosine comes out near 4e-8 instead of 0; its root,
  // about 2e-4, times 0.3 leaves about 6e-5 in z.
  ExpectNear(b.verts[2].pos, {0.1f, 0, 0}, 1e-4f);  // |cos| of the float right angle, to the power 1/2
  ExpectNear(b.verts[1].pos, {0.1f * c45, 0, -0.3f * c45}, 1e-5f);
}

TEST(GradedSteps, EvenWithoutBoostDenseInsideTheBand) {
  // A boost of 0 ignores the band: ten steps over a range of 4 give eleven values 0.4 apart.
  const std::vector<float> even = render::GradedSteps(10, -1, 3, 0, 1, 0);
  ASSERT_EQ(even.size(), 11u);
  for (int k = 0; k <= 10; ++k) EXPECT_NEAR(even[k], -1 + 0.4f * static_cast<float>(k), 1e-5f);

  const std::vector<float> g = render::GradedSteps(48, -kPi / 2, kPi / 2, -0.85f, 0.35f, 2.8f);
  ASSERT_EQ(g.size(), 49u);
  EXPECT_NEAR(g.front(), -kPi / 2, 1e-6f);
  EXPECT_NEAR(g.back(), kPi / 2, 1e-6f);
  float inside = 1e9f, outside = 0;
  for (int k = 0; k < 48; ++k) {
    const float step = g[k + 1] - g[k];
    EXPECT_GT(step, 0);
    const float mid = (g[k] + g[k + 1]) / 2;
    // Steps whose middle lies up to 0.35 outside the band are left out of both extremes, so the
    // density may ramp there; they still have to be positive.
    if (mid > -0.85f && mid < 0.35f) inside = std::min(inside, step);
    if (mid < -1.2f || mid > 0.7f) outside = std::max(outside, step);
  }
  EXPECT_NEAR(outside / inside, 3.8f, 0.2f);  // density 1 + 2.8 inside the band
}

// The sample head. The half-width and half-depth are fractions of ry, giving rx = 0.0792 and rz =
// 0.1032, and the limits below that are scaled by rz follow from them.
render::HeadShape Head() {
  render::HeadShape s;
  s.centre = {0, 1.66f, 0.02f};
  s.ry = 0.12f;
  s.rx = 0.66f * s.ry;
  s.rz = 0.86f * s.ry;
  s.jaw = 1.05f;
  s.skull = 1.2f;
  s.eyeSpacing = 0.4f;
  s.brow = 0.2f;
  s.nose = 1;
  return s;
}

TEST(HeadShape, MirrorSymmetricInX) {
  const render::HeadShape s = Head();
  for (float theta = 0.05f; theta < kPi; theta += 0.21f)
    for (float phi = -1.5f; phi < 1.5f; phi += 0.17f) {
      float aoL, aoR, tL, tR;
      // Negating theta mirrors the point across the x = 0 plane: x changes sign, while y, z and
      // the two extra outputs stay the same.
      const Vec3 l = s.Eval(-theta, phi, &aoL, &tL), r = s.Eval(theta, phi, &aoR, &tR);
      EXPECT_NEAR(l.x, -r.x, 1e-6f);
      EXPECT_NEAR(l.y, r.y, 1e-6f);
      EXPECT_NEAR(l.z, r.z, 1e-6f);
      EXPECT_NEAR(aoL, aoR, 1e-6f);
      EXPECT_NEAR(tL, tR, 1e-6f);
      const Vec3 nl = s.N(-theta, phi), nr = s.N(theta, phi);
      EXPECT_NEAR(nl.x, -nr.x, 1e-4f);
      EXPECT_NEAR(nl.y, nr.y, 1e-4f);
      EXPECT_NEAR(Length(nr), 1, 1e-4f);
      EXPECT_GT(Dot(nr, r - s.centre), 0);
    }
}

TEST(HeadShape, NoseAndSnoutTermsVanishAtZero) {
  render::HeadShape a = Head(), b = Head();
  // Now a and b differ in noseWidth alone, so the exact comparison of z fails if the width leaks
  // into a term that nose 0 should switch off.
  a.nose = b.nose = 0;
  b.noseWidth = 2;  // the width only shapes nose terms
  for (float theta = -0.6f; theta <= 0.6f; theta += 0.05f)
    for (float phi = -0.6f; phi <= 0.4f; phi += 0.05f) {
      const Vec3 pa = a.Eval(theta, phi), pb = b.Eval(theta, phi);
      EXPECT_EQ(pa.z, pb.z);
    }
  // A vanishing but present nose still cuts its nostrils; nose 0 removes them too.
  render::HeadShape tiny = Head();
  tiny.nose = 1e-6f;
  // The angles are given by their sines: a spot slightly to one side and below the middle of the
  // face. The nostril there is deeper than 0.01 * rz although nose is just 1e-6, so its depth does
  // not scale with nose.
  const float theta = std::asin(0.16f), phi = std::asin(-0.25f);
  EXPECT_GT(a.Eval(theta, phi).z - tiny.Eval(theta, phi).z, 0.01f * a.rz);

  render::HeadShape snout = Head();
  snout.snout = 1;
  EXPECT_GT(snout.Eval(0, std::asin(-0.45f)).z - Head().Eval(0, std::asin(-0.45f)).z, 0.09f * snout.rz);
  // Theta of pi is the back of the head, where the snout must add exactly nothing.
  EXPECT_EQ(snout.Eval(kPi, 0.3f).z, Head().Eval(kPi, 0.3f).z);
}

TEST(HeadParts, HeadTubeAndHairCap) {
  Body b;
  render::HeadTube(b.m, {{0, 0, 0}, {0, 0.1f, 0}, {0, 0.2f, 0.05f}}, {0, 0, 1}, 0.02f, 0.01f, 0.004f, 0.002f, 6, 8, 10);
  // Eleven body rings plus three for each of two caps make 17 rings of 8 columns.
  ASSERT_EQ(b.verts.size(), (11u + 6) * 8);
  for (const HVert& v : b.verts) {
    EXPECT_EQ(v.region, 6);
    EXPECT_EQ(v.bone0, 4);
    EXPECT_EQ(v.bone1, 4);
    EXPECT_EQ(v.weight, 0);
  }
  // First body ring (after the three start cap rings): radii (0.02, 0.01).
  EXPECT_NEAR(Length(b.verts[3 * 8].pos), 0.02f, 1e-6f);
  EXPECT_NEAR(Length(b.verts[3 * 8 + 2].pos), 0.01f, 1e-6f);

  for (float detail : {1.0f, 1.75f}) {
    Body h(detail);
    const render::HeadShape s = Head();
    render::HairCap(h.m, s, s.ry, 0.56f, 0.3f, -0.55f, 0.05f);
    // The cap starts from 24 steps by 56 columns, scaled by detail: 24 * 1.75 + 1 = 43 rows and 56
    // * 1.75 = 98 columns.
    const std::size_t rows = detail > 1 ? 43 : 25, cols = detail > 1 ? 98 : 56;
    ASSERT_EQ(h.verts.size(), rows * cols);
    for (std::size_t i = 0; i < h.verts.size(); ++i) {
      const HVert& v = h.verts[i];
      EXPECT_EQ(v.region, 2);
      EXPECT_EQ(v.bone0, 4);
      EXPECT_EQ(v.bone1, 4);
      EXPECT_TRUE(v.ao >= 0.72f && v.ao <= 1.0f);
      EXPECT_TRUE(std::isfinite(v.pos.x) && std::isfinite(v.nrm.x));
    }
    // Row 0 follows the hairline: in front at sine 0.56, off the surface by a quarter of the thickness, jittered.
    const float hash = static_cast<float>(render::Hash24(0)) / 16777215.0f;
    const Vec3 front =
        s.Eval(0, std::asin(0.56f)) + s.N(0, std::asin(0.56f)) * (0.05f * s.ry * 0.25f * (1 + 0.25f * (hash - 0.5f)));
    ExpectNear(h.verts[0].pos, front, 1e-6f);
  }
}

TEST(HeadParts, PeopleHashIsTheLowTwentyFourBits) {
  for (std::uint32_t x : {0u, 1u, 31u, 977u * 3 + 131u * 7, 0xffffffffu}) {
    std::uint32_t y = (x ^ (x >> 16)) * 0x7feb352du;
    y = (y ^ (y >> 15)) * 0x846ca68bu;
    // The shifted part has at most 16 bits, so the result stays within 24 bits. The products above
    // wrap modulo 2^32, which is well defined for unsigned values, and 0 maps to 0.
    EXPECT_EQ(render::Hash24(x), (y & 0xffffffu) ^ (y >> 16)) << x;
  }
}

}  // namespace
