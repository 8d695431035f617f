// The hull builder (lofting, caps, upload) and the procedural hull drawn from the class number.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <vector>

#include "render/space/HullBuild.h"
#include "tests/support/FakeDevice.h"

namespace {

using render::HullMount;
using render::hull::B;
using render::hull::Ring;

// A vertex is 11 consecutive floats: position at 0 to 2, normal at 3 to 5, colour at 6 to 8,
// material at 9 and window flag at 10. Vertex 2, for example, has its position at floats 22 to 24
// and its material at 31. The index isn't checked, so v must be below VertexCount().
Vec3 Pos(const B& b, std::size_t v) { return {b.verts[11 * v], b.verts[11 * v + 1], b.verts[11 * v + 2]}; }
Vec3 Nrm(const B& b, std::size_t v) { return {b.verts[11 * v + 3], b.verts[11 * v + 4], b.verts[11 * v + 5]}; }
float Mat(const B& b, std::size_t v) { return b.verts[11 * v + 9]; }

// Two square rings of four points around the z axis, at z 0 and 1.
std::vector<Ring> Squares() {
  // Both rings list their points in the same order, counterclockwise seen from +z. The expected
  // indices and outward normals in the tests depend on that order.
  return {{{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}}, {{1, 0, 1}, {0, 1, 1}, {-1, 0, 1}, {0, -1, 1}}};
}

void ExpectVec(Vec3 v, float x, float y, float z, const char* what) {
  EXPECT_NEAR(v.x, x, 1e-6) << what;
  EXPECT_NEAR(v.y, y, 1e-6) << what;
  EXPECT_NEAR(v.z, z, 1e-6) << what;
}

TEST(HullLoft, TwoRingsSidesAndCaps) {
  B plain;
  plain.Loft(Squares(), {0.5f, 0.6f, 0.7f}, 3, false, false, 2);
  EXPECT_EQ(plain.VertexCount(), 8u);
  // One gap of four points makes four quads, so 8 triangles. A wrong size has to stop the test, as
  // the iterator ranges below could leave the vector.
  ASSERT_EQ(plain.indices.size(), 8u * 3);
  // Gap 0, point 0: (a, b, c) and (c, b, d) with a = 0, b = 4, c = 1, d = 5; the last point wraps to 0.
  EXPECT_EQ(std::vector<std::uint32_t>(plain.indices.begin(), plain.indices.begin() + 6),
            (std::vector<std::uint32_t>{0, 4, 1, 1, 4, 5}));
  EXPECT_EQ(std::vector<std::uint32_t>(plain.indices.end() - 6, plain.indices.end()),
            (std::vector<std::uint32_t>{3, 7, 0, 0, 7, 4}));
  // Around x along +z: the normal of point 0 points out along +x; colour, material and window flag as given.
  ExpectVec(Nrm(plain, 0), 1, 0, 0, "side normal");
  // Vertex 5 is point 1 of the second ring. No ring follows it to give a direction, yet its normal
  // must still point outward.
  ExpectVec(Nrm(plain, 5), 0, 1, 0, "side normal, last ring");
  EXPECT_EQ(std::vector<float>(plain.verts.begin() + 6, plain.verts.begin() + 11),
            (std::vector<float>{0.5f, 0.6f, 0.7f, 3, 0}));

  // A cap adds a centre and its own copy of the rim, so the total is 8 + 5 + 5 = 18 vertices. The
  // rim can't share the side's vertices because its normal and material differ. The triangles are
  // 8 for the sides and 4 for each cap.
  B capped;
  capped.Loft(Squares(), {1, 1, 1}, 0, true, true, 2);
  EXPECT_EQ(capped.VertexCount(), 18u);
  ASSERT_EQ(capped.indices.size(), 16u * 3);
  // First cap: centre 8 at the ring's mean facing back along -z, its fan (8, 9, 10) ... (8, 12, 9).
  ExpectVec(Pos(capped, 8), 0, 0, 0, "first cap centre");
  ExpectVec(Nrm(capped, 8), 0, 0, -1, "first cap direction");
  ExpectVec(Nrm(capped, 11), 0, 0, -1, "first cap rim");
  EXPECT_EQ(Mat(capped, 8), 2);
  EXPECT_EQ(Mat(capped, 0), 0);
  EXPECT_EQ(std::vector<std::uint32_t>(capped.indices.begin() + 24, capped.indices.begin() + 36),
            (std::vector<std::uint32_t>{8, 9, 10, 8, 10, 11, 8, 11, 12, 8, 12, 9}));
  // Last cap: centre 13 at z 1 facing +z.
  ExpectVec(Pos(capped, 13), 0, 0, 1, "last cap centre");
  ExpectVec(Nrm(capped, 13), 0, 0, 1, "last cap direction");
  EXPECT_EQ(capped.indices[36], 13u);
}

TEST(HullLoft, OneRingAndCoincidingPoints) {
  B one;
  // A single ring has no gap to span and no neighbour to give a cap its direction, so its points
  // are stored but the requested caps are left out.
  one.Loft({Squares()[0]}, {1, 1, 1}, 0, true, true, 2);
  EXPECT_EQ(one.VertexCount(), 4u);
  EXPECT_TRUE(one.indices.empty());

  B flat;
  // With coinciding points the edge around the ring and the step between rings are both zero. The
  // normal must then stay zero; a NaN from dividing by a zero length would fail the comparison.
  const Ring dot(5, Vec3{2, 3, 4});
  flat.Loft({dot, dot, dot}, {1, 1, 1}, 0, false, false, 0);
  ASSERT_EQ(flat.VertexCount(), 15u);
  for (std::size_t v = 0; v < 15; ++v) ExpectVec(Nrm(flat, v), 0, 0, 0, "coinciding points");

  // Pieces append: the second loft's indices count from the builder's first vertex.
  B two;
  two.Loft(Squares(), {1, 1, 1}, 0, false, false, 0);
  two.Loft(Squares(), {1, 1, 1}, 0, false, false, 0);
  // The first loft leaves 8 vertices and 24 indices, so entry 24 opens the second loft and its 0
  // and 4 become 8 and 12.
  EXPECT_EQ(two.indices[24], 8u);
  EXPECT_EQ(two.indices[25], 12u);
}

TEST(HullUpload, CallOrderLayoutAndEmptyBuilder) {
  test::FakeDevice dev;
  // Declared after dev and so destroyed before it, which keeps the installed pointer from
  // outliving the device.
  test::Install in(&dev);
  B b;
  b.Loft(Squares(), {1, 1, 1}, 0, true, false, 2);
  std::uint32_t geo = 0, vbo = 0, ibo = 0;
  int count = -1;
  render::hull::Upload(b, &geo, &vbo, &ibo, &count);
  std::vector<std::string> ops;
  for (const test::Call& c : dev.calls) ops.push_back(c.op);
  EXPECT_EQ(ops, (std::vector<std::string>{"CreateBuffer", "CreateBuffer", "CreateGeometry", "GeometryBuffer",
                                           "GeometryIndex"}));
  EXPECT_EQ(count, static_cast<int>(b.indices.size()));
  const test::FakeDevice::Buffer* vb = dev.BufferOf(vbo);
  const test::FakeDevice::Buffer* ib = dev.BufferOf(ibo);
  ASSERT_TRUE(vb && ib);
  EXPECT_EQ(vb->usage, rhi::Usage::Static);
  EXPECT_EQ(ib->usage, rhi::Usage::Static);
  ASSERT_EQ(vb->data.size(), b.verts.size() * 4);
  EXPECT_EQ(std::memcmp(vb->data.data(), b.verts.data(), vb->data.size()), 0);
  ASSERT_EQ(ib->data.size(), b.indices.size() * 4);
  EXPECT_EQ(std::memcmp(ib->data.data(), b.indices.data(), ib->data.size()), 0);
  const test::FakeDevice::Geometry* g = dev.GeometryOf(geo);
  ASSERT_TRUE(g);
  ASSERT_EQ(g->attribs.size(), 4u);
  // Location, component count and byte offset. Material and window flag travel as the two
  // components of location 3, and 3 + 3 + 3 + 2 floats of 4 bytes give the stride of 44.
  const int want[4][3] = {{0, 3, 0}, {1, 3, 12}, {2, 3, 24}, {3, 2, 36}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(g->attribs[i].location, want[i][0]);
    EXPECT_EQ(g->attribs[i].components, want[i][1]);
    EXPECT_EQ(g->attribs[i].slot, 0);
    EXPECT_EQ(g->attribs[i].offset, static_cast<std::uint32_t>(want[i][2]));
  }
  ASSERT_EQ(g->slots.size(), 1u);
  EXPECT_EQ(g->slots[0].stride, 44);
  EXPECT_EQ(g->slots[0].perInstance, 0);
  EXPECT_EQ(g->buffers, (std::vector<std::uint32_t>{vbo}));
  EXPECT_EQ(g->offsets, (std::vector<std::uint32_t>{0}));
  EXPECT_EQ(g->index, ibo);

  B empty;
  // The variables still hold the first upload's handles, so the checks for empty data pass only if
  // the handles now lead to empty buffers.
  render::hull::Upload(empty, &geo, &vbo, &ibo, &count);
  EXPECT_EQ(count, 0);
  EXPECT_TRUE(dev.BufferOf(vbo)->data.empty());
  EXPECT_TRUE(dev.BufferOf(ibo)->data.empty());
  EXPECT_TRUE(dev.errors.empty());
}

TEST(HullHash, Mix32Goldens) {
  EXPECT_EQ(render::hull::Mix32(0), 0u);
  EXPECT_EQ(render::hull::Mix32(1), 0x688990c0u);
  EXPECT_EQ(render::hull::Mix32(12345), 0x912efcf7u);
}

struct Built {
  B b;
  float length = 0;
  std::vector<HullMount> mounts;
};
Built Ship(std::uint32_t cls) {
  Built s;
  render::hull::GenShip(s.b, cls, &s.length, &s.mounts);
  return s;
}
// Keeps order and repeats, since slot 8 can occur twice on one ship.
std::vector<int> Slots(const std::vector<HullMount>& mounts) {
  std::vector<int> out;
  for (const HullMount& m : mounts) out.push_back(m.slot);
  return out;
}

TEST(GenShip, ClassGoldens) {
  struct Case {
    std::uint32_t cls;
    int style;
    float length;
    std::size_t verts, tris;
    std::vector<int> slots;
  };
  // The lengths explain the slot lists: 11.7 is below 14 and carries no mounts, 20.3 gets four,
  // and 26.9 is above 26 and gets a fifth. The counts are exact, so a change to the generated
  // pieces of these classes shows up here.
  const std::vector<Case> cases = {
      {548, 2, 11.7059f, 767, 1444, {}},
      {4, 0, 26.9409f, 1773, 3052, {7, 8, 9, 10, 8}},
      {0, 1, 20.2661f, 1445, 2456, {7, 8, 9, 8}},
  };
  for (const Case& c : cases) {
    const Built s = Ship(c.cls);
    EXPECT_EQ(render::hull::Style(c.cls), c.style) << c.cls;
    EXPECT_NEAR(s.length, c.length, 1e-3) << c.cls;
    EXPECT_EQ(s.b.VertexCount(), c.verts) << c.cls;
    EXPECT_EQ(s.b.indices.size(), 3 * c.tris) << c.cls;
    EXPECT_EQ(Slots(s.mounts), c.slots) << c.cls;
    for (std::uint32_t i : s.b.indices) ASSERT_LT(i, s.b.VertexCount()) << c.cls;
    // Sets reduce over a thousand vertices to their distinct values, so a wrong material is
    // reported once. Comparing floats exactly works because these are small whole numbers.
    std::set<float> materials, windows;
    for (std::size_t v = 0; v < s.b.VertexCount(); ++v) {
      materials.insert(Mat(s.b, v));
      windows.insert(s.b.verts[11 * v + 10]);
    }
    EXPECT_EQ(windows, std::set<float>{0}) << c.cls;
    for (float m : materials) EXPECT_TRUE(m == 0 || m == 2 || m == 3 || m == 4 || m == 5) << c.cls << " " << m;
  }
}

TEST(GenShip, MountsOfClassFour) {
  const Built s = Ship(4);
  ASSERT_EQ(s.mounts.size(), 5u);
  const float tr = 0.022f * s.length;
  const int kinds[5] = {0, 1, 0, 0, 2};
  const float facings[5] = {1, 1, 1, -1, 1};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(s.mounts[i].kind, kinds[i]) << i;
    EXPECT_EQ(s.mounts[i].facing, facings[i]) << i;
    EXPECT_FLOAT_EQ(s.mounts[i].size, tr) << i;
  }
  // Dorsal turrets left, right, left; the third sits 0.2 L further aft; the ventral one on the centre line.
  EXPECT_LT(s.mounts[0].pos.x, 0);
  EXPECT_GT(s.mounts[1].pos.x, 0);
  EXPECT_FLOAT_EQ(s.mounts[0].pos.z, s.mounts[1].pos.z);
  // The bow lies towards +z and the stern at -L/2, so further aft means a smaller z. For this
  // length of about 26.94 the gap is about 5.39.
  EXPECT_NEAR(s.mounts[0].pos.z - s.mounts[2].pos.z, 0.2f * s.length, 1e-4);
  EXPECT_EQ(s.mounts[3].pos.x, 0);
  EXPECT_LT(s.mounts[3].pos.y, 0);
  EXPECT_NEAR(s.mounts[4].pos.z, 0.36f * s.length, 1e-4);
  // The stern cap (after 31 rings of 20) glows: material 2, at z = -L/2, facing from the second ring's first point
  // to the first ring's.
  EXPECT_EQ(Mat(s.b, 620), 2);
  EXPECT_NEAR(Pos(s.b, 620).z, -s.length / 2, 1e-4);
  const Vec3 a = Pos(s.b, 0), b = Pos(s.b, 20);
  const Vec3 d = {a.x - b.x, a.y - b.y, a.z - b.z};
  const float l = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  ExpectVec(Nrm(s.b, 620), d.x / l, d.y / l, d.z / l, "stern cap");
  ExpectVec(Nrm(s.b, 640), d.x / l, d.y / l, d.z / l, "stern cap rim");
  EXPECT_LT(d.z, 0);
}

TEST(GenShip, FixedLengthsAndTurretRule) {
  EXPECT_EQ(Ship(550).length, 110);  // fixed, though in the short 540-559 range
  const Built small = Ship(701);
  EXPECT_EQ(small.length, 16);
  EXPECT_EQ(Slots(small.mounts), (std::vector<int>{7, 8, 9, 8}));
  EXPECT_EQ(Ship(595).length, 52);
  EXPECT_EQ(Ship(591).length, 110);

  // The rule on the length itself: 14 is large enough, more than 26 gives a third dorsal turret.
  struct Case {
    float length;
    std::vector<int> slots;
  };
  // Class 548 has no mounts at its own length of 11.7, so passing other lengths for it shows that
  // the length decides and not the class. The lower bound is inclusive, the upper one exclusive.
  const std::vector<Case> cases = {
      {13.99f, {}}, {14.0f, {7, 8, 9, 8}}, {26.0f, {7, 8, 9, 8}}, {26.01f, {7, 8, 9, 10, 8}}};
  for (const Case& c : cases) {
    B b;
    std::vector<HullMount> mounts;
    render::hull::GenShipAt(b, 548, c.length, &mounts);
    EXPECT_EQ(Slots(mounts), c.slots) << c.length;
  }
}

TEST(GenShip, SameClassSameBytes) {
  for (std::uint32_t cls : {0u, 4u, 548u, 777u}) {
    const Built a = Ship(cls), b = Ship(cls);
    ASSERT_EQ(a.b.verts.size(), b.b.verts.size());
    // Comparing bytes is stricter than comparing floats, as it also tells 0 from -0. The sizes are
    // asserted first because memcmp reads the same number of bytes from both arrays.
    EXPECT_EQ(std::memcmp(a.b.verts.data(), b.b.verts.data(), a.b.verts.size() * 4), 0) << cls;
    EXPECT_EQ(a.b.indices, b.b.indices) << cls;
  }
}

}  // namespace
