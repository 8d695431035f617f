// Vegetation generators without a device: the random stream, pair seeds and parameters, the card
// and tube builders, and all 42 meshes (counts, pinned hashes, structure, determinism).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <vector>

#include "render/world/NatureBuild.h"

namespace {

using render::veg::Builder;
using render::veg::Rng;

// Only the grass test uses this, for the half turn its blades share.
constexpr float kPi = 3.14159265f;

// Xors each byte in before multiplying, the FNV-1a order, with the product wrapping modulo 2^64.
// Passing an earlier result as h continues that hash over a second buffer. The pinned table
// depends on the default start value, so changing it invalidates every row.
std::uint64_t Fnv(const void* data, std::size_t n, std::uint64_t h = 1469598103934665603ull) {
  const auto* p = static_cast<const unsigned char*>(data);
  for (std::size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
  return h;
}

// Vertices are hashed first and their result seeds the index pass, so a change in either array
// shows. The factor 4 is the byte size of a float and of an index. Bit patterns are hashed, so
// even a last-bit rounding change, or -0 in place of +0, gives another value.
std::uint64_t Hash(const Builder& b) {
  const std::uint64_t h = Fnv(b.vertices.data(), b.vertices.size() * 4);
  return Fnv(b.indices.data(), b.indices.size() * 4, h);
}

// A vertex is 12 floats: position 0-2, normal 3-5, colour 6-8, texture u and v 9-10, and this
// attribute at 11. Wood stores its bare sway weight here, while leaf cards store 10 plus the
// weight.
float Attr(const Builder& b, std::size_t v) { return b.vertices[v * 12 + 11]; }
float Px(const Builder& b, std::size_t v, int c) { return b.vertices[v * 12 + c]; }

// The threshold 5 separates 10 + weight from a bare weight. A tube's 0.0022 h^2 would reach 5 only
// at a height of about 47.7, and a conifer 9.15 high gives just 0.18.
int LeafVertices(const Builder& b) {
  int n = 0;
  for (std::size_t v = 0; v < b.Next(); ++v) n += Attr(b, v) > 5;
  return n;
}

// Pins the raw generator first, then the draws built on it, since each mesh hash rests on this
// exact sequence.
TEST(NatureRng, StepsAndDraws) {
  Rng r(0x3F59E03Fu);
  EXPECT_EQ(r.Step(), 0x689E3390u);
  EXPECT_EQ(r.Step(), 0x7360F826u);
  EXPECT_EQ(r.Step(), 0xE0E5CC94u);
  // An xorshift state of 0 would stay 0 forever, so seed 0 must act like seed 1. From 1, shifts of
  // 13, 17 and 5 give 0x2001, then 0x2001 again, then 0x2001 ^ 0x40020 = 0x42021.
  Rng zero(0);
  EXPECT_EQ(zero.Step(), 0x00042021u);
  Rng one(1);
  EXPECT_EQ(one.Step(), 0x00042021u);
  // Uniform is the low 24 bits over 2^24; balls and directions stay in range.
  Rng u(12345);
  for (int i = 0; i < 2000; ++i) {
    const float x = u.Uniform();
    ASSERT_GE(x, 0.0f);
    // Strictly below 1: 24 bits fit a float exactly, so the largest draw, 0xFFFFFF / 2^24, does
    // not round up.
    ASSERT_LT(x, 1.0f);
    const Vec3 b = u.InBall();
    ASSERT_LE(b.x * b.x + b.y * b.y + b.z * b.z, 1.0f);
    const Vec3 d = u.Direction();
    ASSERT_NEAR(std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z), 1.0f, 1e-5f);
  }
  // Same seed as the first generator above, so the steps are known. The first keeps 0x9E3390,
  // about 0.61797; the second keeps 0x60F826, about 0.37879, which Signed maps to about -0.2424.
  // Each draw takes exactly one step.
  Rng s(0x3F59E03Fu);
  EXPECT_FLOAT_EQ(s.Uniform(), static_cast<float>(0x689E3390u & 0xFFFFFFu) / 16777216.0f);
  EXPECT_FLOAT_EQ(s.Signed(), 2.0f * static_cast<float>(0x7360F826u & 0xFFFFFFu) / 16777216.0f - 1.0f);
}

// The four samples fit 1000 + 97 x kind + 13 x variant: kind 6, variant 2 gives 1000 + 582 + 26 =
// 1608.
TEST(NatureRng, PairSeedsAndParameters) {
  EXPECT_EQ(render::veg::PairSeed(0, 0), 1000u);
  EXPECT_EQ(render::veg::PairSeed(0, 2), 1026u);
  EXPECT_EQ(render::veg::PairSeed(6, 2), 1608u);
  EXPECT_EQ(render::veg::PairSeed(2, 0), 1194u);
  // Unsigned arithmetic, so the product and sum wrap modulo 2^32; the next line pins the wrapped
  // value.
  const std::uint32_t stream = 1194u * 0x5B8DDDADu + 0xE45790F8u;
  EXPECT_EQ(stream, 0xE80379DAu);
  Rng r(stream);
  EXPECT_EQ(r.Step(), 0x60373286u);
  Rng r2(stream);
  EXPECT_NEAR(r2.Uniform(), 0.2156147f, 1e-7f);
  const render::veg::PairParams p = render::veg::DrawPair(1194);
  // Equals 8.5 + 3 x 0.2156147, the first uniform draw of this stream.
  EXPECT_NEAR(p.coniferHeight, 9.146844f, 1e-6f);
  // The conifer stream continues after the height draw.
  Rng after(stream);
  after.Step();
  EXPECT_EQ(p.conifer.x, after.x);
  // Rock noise seeds from q = s x 0x28B7BC6F.
  const render::veg::PairParams rock = render::veg::DrawPair(1485);
  EXPECT_EQ(rock.n1, 1485u * 0x28B7BC6Fu + 0x538453D7u);
  EXPECT_EQ(rock.n4, 1485u * 0x28B7BC6Fu + 0x2E2AC0EAu);
  EXPECT_GE(rock.b2, 0.55f);
  EXPECT_LT(rock.b2, 0.9f);
}

// Bit 0 of the cell number picks the column and bit 1 the row, each half the atlas wide. An inset
// of 0.004 on both sides leaves 0.5 - 0.008 = 0.492 of texture per card.
TEST(NatureBuilder, CardCutsItsCell) {
  struct Case {
    int cell;
    float u0, v0;
  };
  for (const Case c :
       {Case{0, 0.004f, 0.004f}, Case{1, 0.504f, 0.004f}, Case{2, 0.004f, 0.504f}, Case{3, 0.504f, 0.504f}}) {
    SCOPED_TRACE(c.cell);
    Builder b;
    b.Card({1, 2, 3}, {0, 1, 0}, {1, 0, 0}, 2.0f, 0.5f, c.cell, {0, 0, 1}, {0.5f, 0.6f, 0.7f}, 0.25f, 0.75f);
    ASSERT_EQ(b.Next(), 4u);
    // Vertices 0 and 1 are the base edge, 2 and 3 the top; the two triangles share the edge 1-2.
    EXPECT_EQ(b.indices, (std::vector<std::uint32_t>{0, 1, 2, 1, 3, 2}));
    EXPECT_FLOAT_EQ(Px(b, 0, 9), c.u0);
    EXPECT_FLOAT_EQ(Px(b, 0, 10), c.v0);
    EXPECT_FLOAT_EQ(Px(b, 3, 9), c.u0 + 0.492f);
    EXPECT_FLOAT_EQ(Px(b, 3, 10), c.v0 + 0.492f);
    // Base edge centred on c across v (half width h / 2), top at c + u w.
    EXPECT_FLOAT_EQ(Px(b, 0, 0), 0.75f);
    EXPECT_FLOAT_EQ(Px(b, 1, 0), 1.25f);
    EXPECT_FLOAT_EQ(Px(b, 2, 1), 4.0f);
    // The card adds 10 to the weights it is given: 0.25 at the base, 0.75 at the top.
    EXPECT_FLOAT_EQ(Attr(b, 0), 10.25f);
    EXPECT_FLOAT_EQ(Attr(b, 3), 10.75f);
    EXPECT_FLOAT_EQ(Px(b, 2, 8), 0.7f);
  }
  Builder b;
  b.Card({0, 0, 0}, {0, 1, 0}, {1, 0, 0}, 1, 1, 3, {0, 0, 1}, {1, 1, 1}, 0, 0);
  // Cell 3 touches the atlas's far edges, so this checks the inset on all sides: nothing goes
  // below 0.504 or above 0.996.
  float lo = 1, hi = 0;
  for (std::size_t v = 0; v < 4; ++v) {
    lo = std::min({lo, Px(b, v, 9), Px(b, v, 10)});
    hi = std::max({hi, Px(b, v, 9), Px(b, v, 10)});
  }
  EXPECT_FLOAT_EQ(lo, 0.504f);
  EXPECT_FLOAT_EQ(hi, 0.996f);
}

// Vertices come in bottom/top pairs, n + 1 pairs for n sides, because the closing pair repeats the
// first position with its own u. Three sides give 8 vertices and 18 indices.
TEST(NatureBuilder, TubeCountsRingsAndWeights) {
  for (int n : {1, 3, 5, 8}) {
    SCOPED_TRACE(n);
    Builder b;
    b.Card({0, 0, 0}, {0, 1, 0}, {1, 0, 0}, 1, 1, 0, {0, 0, 1}, {1, 1, 1}, 0, 0);  // indices start at 4
    b.Tube({0, -1, 0}, {0, 2, 0}, 0.5f, 0.25f, n, {0.3f, 0.2f, 0.1f}, 0.0f, 3.0f);
    ASSERT_EQ(b.Next(), 4u + 2u * static_cast<unsigned>(n + 1));
    ASSERT_EQ(b.indices.size(), 6u + 6u * static_cast<unsigned>(n));
    // The first triangle is bottom 0, bottom 1, top 0, offset by the card's 4 vertices. Without
    // that offset the tube would index into the card.
    EXPECT_EQ(b.indices[6], 4u);
    EXPECT_EQ(b.indices[7], 6u);
    EXPECT_EQ(b.indices[8], 5u);
    // Below ground the sway weight is 0; the top ring carries 0.0022 h^2.
    EXPECT_EQ(Attr(b, 4), 0.0f);
    EXPECT_FLOAT_EQ(Attr(b, 5), 0.0022f * 4.0f);
    // u runs from 0 to 2, v from the bottom to the top value.
    EXPECT_EQ(Px(b, 4, 9), 0.0f);
    EXPECT_FLOAT_EQ(Px(b, b.Next() - 1, 9), 2.0f);
    EXPECT_EQ(Px(b, 5, 10), 3.0f);
    // Vertical: the ring starts from cross(d, x axis) = -z.
    EXPECT_NEAR(Px(b, 4, 0), 0.0f, 1e-6f);
    EXPECT_NEAR(Px(b, 4, 2), -0.5f, 1e-6f);
    EXPECT_NEAR(Px(b, 5, 2), -0.25f, 1e-6f);
    EXPECT_FLOAT_EQ(Px(b, 4, 1), -1.0f);
  }
  // Horizontal: the ring starts from cross(d, y axis) = +z; normals lean by the cone slope.
  Builder h;
  // The reference axis depends on the direction: crossing a vertical tube with the y axis would
  // give a zero vector, so x serves there and y here.
  h.Tube({0, 1, 0}, {2, 1, 0}, 0.3f, 0.1f, 4, {1, 1, 1}, 0, 1);
  EXPECT_NEAR(Px(h, 0, 2), 0.3f, 1e-6f);
  const float k = 0.1f;  // (0.3 - 0.1) / 2
  EXPECT_NEAR(Px(h, 0, 3), k / std::sqrt(1 + k * k), 1e-6f);
  EXPECT_NEAR(Px(h, 0, 5), 1 / std::sqrt(1 + k * k), 1e-6f);
  // No sides: nothing (no division by zero); negative: nothing.
  for (int n : {0, -2}) {
    Builder z;
    z.Tube({0, 0, 0}, {0, 1, 0}, 1, 1, n, {1, 1, 1}, 0, 1);
    EXPECT_TRUE(z.vertices.empty());
    EXPECT_TRUE(z.indices.empty());
  }
}

// One expected mesh. The counts are whole vertices and single indices, not floats or triangles;
// hash is what Hash returns. Level 0 is the near mesh, 1 the far one.
struct MeshRow {
  int kind, variant, lod;
  unsigned vertices, indices;
  std::uint64_t hash;
};

// Pinned on this build (single precision, no contraction).
const MeshRow kMeshes[] = {
    {0, 0, 0, 5190, 9000, 0x2b5c1246b2561039ull}, {0, 0, 1, 472, 780, 0x4354a0f630160ef4ull},
    {0, 1, 0, 5190, 9000, 0x3065e665553fcedaull}, {0, 1, 1, 472, 780, 0xef426eac25981519ull},
    {0, 2, 0, 5190, 9000, 0xf9ef09be2ef879c2ull}, {0, 2, 1, 472, 780, 0x855707f0143b6b94ull},
    {1, 0, 0, 3906, 6786, 0x689f9be4bee9c918ull}, {1, 0, 1, 360, 600, 0x90da07409205d0eeull},
    {1, 1, 0, 3906, 6786, 0x1c77f309e42be83dull}, {1, 1, 1, 360, 600, 0x19c393f832006bfbull},
    {1, 2, 0, 3906, 6786, 0xf5f5f0a4c254a599ull}, {1, 2, 1, 360, 600, 0x1094dfc01bc47c9bull},
    {2, 0, 0, 3488, 5970, 0xd36cd49f177f4b9bull}, {2, 0, 1, 392, 612, 0x76a5ae51f89e4ab6ull},
    {2, 1, 0, 3624, 6186, 0xb0cef984072cfa2aull}, {2, 1, 1, 316, 498, 0x7015cac60e2d7bb0ull},
    {2, 2, 0, 3584, 6114, 0xe13bd5286fce7b0dull}, {2, 2, 1, 332, 522, 0x0f2bf9d73fb7ef14ull},
    {3, 0, 0, 426, 828, 0xa907a7d9ef23fff6ull},   {3, 0, 1, 132, 246, 0x9cdbe02b0de375d5ull},
    {3, 1, 0, 426, 828, 0xcec63a13e7d155dbull},   {3, 1, 1, 132, 246, 0x914515d94f6be87aull},
    {3, 2, 0, 426, 828, 0xdb60563a82589060ull},   {3, 2, 1, 132, 246, 0xd696a6cccc5c8581ull},
    {4, 0, 0, 200, 300, 0x688eed92b37a7ab7ull},   {4, 0, 1, 48, 72, 0x3b5e61d7ea1c3c6eull},
    {4, 1, 0, 200, 300, 0xb197902ef8020448ull},   {4, 1, 1, 48, 72, 0x40430f07e54f92acull},
    {4, 2, 0, 200, 300, 0x4d5fc83634f5d364ull},   {4, 2, 1, 48, 72, 0x15786d915eb1f8f8ull},
    {5, 0, 0, 642, 3840, 0x842fe2879555fb96ull},  {5, 0, 1, 42, 240, 0x856c9f1bd5d8dce0ull},
    {5, 1, 0, 642, 3840, 0x14ad3aa7230af520ull},  {5, 1, 1, 42, 240, 0x8d2c07179561633aull},
    {5, 2, 0, 642, 3840, 0x9dbd036cfc825f64ull},  {5, 2, 1, 42, 240, 0xf6faedf45f95efe2ull},
    {6, 0, 0, 20, 30, 0xe7cad24fca3634e3ull},     {6, 0, 1, 12, 18, 0x7602f1b7126b5581ull},
    {6, 1, 0, 20, 30, 0xcd7fa71e1c94a60full},     {6, 1, 1, 12, 18, 0xc5d74d306a172cb8ull},
    {6, 2, 0, 20, 30, 0xed4ec3e51fc4d88full},     {6, 2, 1, 12, 18, 0xf5502aa71c90c5dcull},
};

// Seven kinds by three variants by two levels make the 42 rows.
TEST(NatureMeshes, TableOfAll42) {
  ASSERT_EQ(std::size(kMeshes), 42u);
  int nearTri = 0, farTri = 0;
  for (const MeshRow& row : kMeshes) {
    const Builder b = render::veg::BuildMesh(row.kind, row.variant, row.lod);
    char name[64];
    // The trace prints the built mesh in the table's own row format, so after an intended change a
    // failing row can be copied into kMeshes.
    std::snprintf(name, sizeof name, "{%d, %d, %d, %u, %u, 0x%016llxull},", row.kind, row.variant, row.lod, b.Next(),
                  static_cast<unsigned>(b.indices.size()), static_cast<unsigned long long>(Hash(b)));
    SCOPED_TRACE(name);
    EXPECT_EQ(b.Next(), row.vertices);
    EXPECT_EQ(b.indices.size(), row.indices);
    EXPECT_EQ(Hash(b), row.hash);
    EXPECT_EQ(b.vertices.size() % 12, 0u);
    for (std::uint32_t i : b.indices) ASSERT_LT(i, b.Next());
    (row.lod == 0 ? nearTri : farTri) += static_cast<int>(b.indices.size() / 3);
  }
  EXPECT_GT(nearTri, farTri);
}

TEST(NatureMeshes, SecondBuildIsBitIdentical) {
  for (int kind = 0; kind < 7; ++kind)
    for (int variant = 0; variant < 3; ++variant)
      for (int lod = 0; lod < 2; ++lod) {
        const Builder a = render::veg::BuildMesh(kind, variant, lod);
        const Builder b = render::veg::BuildMesh(kind, variant, lod);
        // Must come before memcmp, which reads the size of a and would run past a shorter b.
        ASSERT_EQ(a.vertices.size(), b.vertices.size());
        EXPECT_EQ(std::memcmp(a.vertices.data(), b.vertices.data(), a.vertices.size() * 4), 0);
        EXPECT_EQ(a.indices, b.indices);
      }
}

// Each case's cards and wood add up to the pinned counts. Kind 0 near has 36 tips of 26 cards,
// 3744 vertices, plus 3 x (18 + 56 + 120 + 288) = 1446 of wood, making 5190.
TEST(NatureMeshes, BroadleafTipsCardsAndWood) {
  struct Case {
    int kind, lod, cards, cardsPerTip, wood;
  };
  // Wood: tube vertices 2 (sides + 1) per segment: near trunk 8 sides, limbs 6, branches 4, twigs 3.
  const Case cases[] = {{0, 0, 936, 26, 3 * (18 + 4 * 14 + 12 * 10 + 36 * 8)},
                        {1, 0, 702, 26, 3 * (18 + 3 * 14 + 9 * 10 + 27 * 8)},
                        {0, 1, 96, 8, 2 * (12 + 4 * 8)},
                        {1, 1, 72, 8, 2 * (12 + 3 * 8)}};
  for (const Case& c : cases)
    for (int variant = 0; variant < 3; ++variant) {
      SCOPED_TRACE(c.kind * 10 + c.lod);
      const Builder b = render::veg::BuildMesh(c.kind, variant, c.lod);
      EXPECT_EQ(LeafVertices(b), 4 * c.cards);
      EXPECT_EQ(LeafVertices(b) / 4 / c.cardsPerTip, c.cards / c.cardsPerTip);
      EXPECT_EQ(static_cast<int>(b.Next()) - LeafVertices(b), c.wood);
      // Leaf cards use cell 0.
      for (std::size_t v = 0; v < b.Next(); ++v)
        if (Attr(b, v) > 5) { ASSERT_LE(Px(b, v, 9), 0.496f); }
    }
}

TEST(NatureMeshes, RockShapes) {
  for (int variant = 0; variant < 3; ++variant) {
    for (int lod = 0; lod < 2; ++lod) {
      SCOPED_TRACE(variant * 10 + lod);
      const Builder b = render::veg::BuildMesh(5, variant, lod);
      // Counts of a subdivided icosahedron with shared vertices: 10 x 4^n + 2 vertices and 20 x
      // 4^n faces. Three subdivisions give 642 and 1280, one gives 42 and 80.
      EXPECT_EQ(b.Next(), lod == 0 ? 642u : 42u);
      EXPECT_EQ(b.indices.size() / 3, lod == 0 ? 1280u : 80u);
      float lowest = 1e9f;
      for (std::size_t v = 0; v < b.Next(); ++v) {
        lowest = std::min(lowest, Px(b, v, 1));
        ASSERT_EQ(Attr(b, v), 0.0f);
        const float n = std::sqrt(Px(b, v, 3) * Px(b, v, 3) + Px(b, v, 4) * Px(b, v, 4) + Px(b, v, 5) * Px(b, v, 5));
        ASSERT_NEAR(n, 1.0f, 1e-4f);
      }
      // Compared exactly: every variant and level has its base at the same depth below ground,
      // whatever its noise.
      EXPECT_EQ(lowest, -0.3f);
    }
  }
  // Variants differ in shape.
  EXPECT_NE(Hash(render::veg::BuildMesh(5, 0, 1)), Hash(render::veg::BuildMesh(5, 1, 1)));
}

TEST(NatureMeshes, GrassFansOverHalfATurn) {
  for (int variant = 0; variant < 3; ++variant)
    for (int lod = 0; lod < 2; ++lod) {
      SCOPED_TRACE(variant * 10 + lod);
      const Builder b = render::veg::BuildMesh(6, variant, lod);
      const int blades = lod == 0 ? 5 : 3;
      ASSERT_EQ(b.Next(), 4u * blades);
      float prev = 0, span = 0;
      for (int i = 0; i < blades; ++i) {
        const std::size_t k = 4u * i;
        // Heading of the blade's base edge, from vertex 0 to vertex 1 in the ground plane.
        const float th = std::atan2(Px(b, k + 1, 2) - Px(b, k, 2), Px(b, k + 1, 0) - Px(b, k, 0));
        EXPECT_FLOAT_EQ(Px(b, k, 1), -0.05f);
        EXPECT_FLOAT_EQ(Attr(b, k), 10.0f);
        EXPECT_FLOAT_EQ(Attr(b, k + 2), 10.16f);
        if (i > 0) {
          // atan2 jumps from pi to -pi, so a step across the jump comes out negative. From 3.0 to
          // -2.7 it is -5.7, and one full turn added gives 0.58, near pi / 5.
          float d = th - prev;
          while (d < 0) d += 2 * kPi;
          EXPECT_NEAR(d, kPi / blades, 0.41f);
          span += d;
        }
        prev = th;
      }
      EXPECT_LT(span, kPi);
      // The steps sum to last heading minus first, so the jitter does not add up and one tolerance
      // of 0.41 is enough. Five blades should span about 2.51, at least 2.10.
      EXPECT_GT(span, kPi * (blades - 1) / blades - 0.41f);
    }
}

TEST(NatureMeshes, BushCards) {
  for (int lod = 0; lod < 2; ++lod) {
    const Builder b = render::veg::BuildMesh(4, 1, lod);
    EXPECT_EQ(b.Next(), 4u * (lod == 0 ? 50 : 12));
    for (std::size_t v = 0; v < b.Next(); ++v) {
      const float a = Attr(b, v);
      // Exact comparison: a bush vertex carries one of two fixed weights, not one computed from
      // its height. The two texture bounds below together mean cell 3.
      ASSERT_TRUE(a == 10.01f || a == 10.03f) << a;
      ASSERT_GE(Px(b, v, 9), 0.504f);
      ASSERT_GE(Px(b, v, 10), 0.504f);
    }
  }
}

TEST(NatureMeshes, ConiferWhorlsStayBelowTheTop) {
  for (int variant = 0; variant < 3; ++variant) {
    SCOPED_TRACE(variant);
    const float f = render::veg::DrawPair(render::veg::PairSeed(2, variant)).coniferHeight;
    const Builder b = render::veg::BuildMesh(2, variant, 0);
    // Trunk: 4 tubes of 7 sides; its top ring is at f.
    float top = 0;
    // The trunk is built first: 4 tubes x 2 x (7 + 1) = 64 vertices. The walk below starts there
    // and relies on that order.
    for (std::size_t v = 0; v < 64; ++v) top = std::max(top, Px(b, v, 1));
    EXPECT_EQ(top, f);
    // Branch tubes (3 sides, 8 vertices) start at their whorl's height: the mean of the first ring.
    std::map<int, int> perWhorl;  // whorl height in thousandths -> branches
    std::vector<float> heights;
    std::size_t v = 64;
    while (v < b.Next()) {
      if (Attr(b, v) > 5) {
        ++v;
        continue;
      }
      // Even offsets are the bottom ring; the fourth, at 6, repeats the first and is left out.
      // Three evenly spaced points average to the axis height even when the branch tilts.
      const float y = (Px(b, v, 1) + Px(b, v + 2, 1) + Px(b, v + 4, 1)) / 3;
      EXPECT_LT(y, 0.95f * f);
      EXPECT_GE(y, 1.29f);
      // Rounding to thousandths groups branches whose averaged heights differ only by float noise.
      const int key = static_cast<int>(std::lround(y * 1000));
      if (!perWhorl.count(key)) heights.push_back(y);
      ++perWhorl[key];
      v += 8;
    }
    ASSERT_GE(perWhorl.size(), 5u);
    // A second pass, because a whorl's count is complete only after the whole mesh has been
    // walked.
    for (float y : heights) {
      const int n = perWhorl[static_cast<int>(std::lround(y * 1000))];
      // Height as a fraction of the span from 1.3 to the top. With f = 9.1468 the change at 0.8
      // lies near y = 7.58. Whorls within 1e-4 of it are not checked, since rounding could put
      // them on either side.
      const float hg = (y - 1.3f) / (f - 1.3f);
      if (hg > 0.8f + 1e-4f) {
        EXPECT_TRUE(n == 4 || n == 5) << n;
      } else if (hg < 0.8f - 1e-4f) {
        EXPECT_TRUE(n == 6 || n == 7) << n;
      }
    }
    // The tuft: the last 8 vertices, both levels, the same attribute heights.
    const Builder far = render::veg::BuildMesh(2, variant, 1);
    // Counting from the end works only while the tuft is appended last in both levels. Equal
    // heights and weights keep the tip in place when the level changes.
    for (int i = 1; i <= 8; ++i) {
      EXPECT_EQ(Attr(b, b.Next() - i), Attr(far, far.Next() - i));
      EXPECT_EQ(Px(b, b.Next() - i, 1), Px(far, far.Next() - i, 1));
    }
    EXPECT_FLOAT_EQ(Attr(b, b.Next() - 1), 10 + 0.0022f * (f + 0.4f) * (f + 0.4f));
    // The far level has no branch tubes: only the 2 trunk tubes of 5 sides are wood.
    EXPECT_EQ(static_cast<int>(far.Next()) - LeafVertices(far), 2 * 12);
  }
}

TEST(NatureMeshes, PalmFronds) {
  for (int lod = 0; lod < 2; ++lod) {
    const Builder b = render::veg::BuildMesh(3, 0, lod);
    // Trunk segments times vertices per tube, 8 sides near and 5 far, then fronds times cards per
    // frond. Near: 162 + 4 x 66 = 426, the pinned count.
    const int trunk = lod == 0 ? 9 * 18 : 4 * 12, cards = lod == 0 ? 11 * 6 : 7 * 3;
    EXPECT_EQ(static_cast<int>(b.Next()) - LeafVertices(b), trunk);
    EXPECT_EQ(LeafVertices(b), 4 * cards);
    for (std::size_t v = 0; v < b.Next(); ++v)
      if (Attr(b, v) > 5) { ASSERT_GE(Px(b, v, 9), 0.504f); }
  }
}

}  // namespace
