// Near and far terrain meshes on the recording fake device: vertex layout and counts, build
// squares, tile colours, the colour picture, atlas and classic cells, and the height texture.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

#include "render/world/WorldView.h"
#include "tests/support/FakeDevice.h"

namespace {

using render::WorldView;

// Eleven floats, 44 bytes, laid out like the vertex buffer: position at byte 0, normal at 12,
// colour at 24, texture coordinates at 36. Read copies raw bytes into it, so a change of the mesh
// layout has to be repeated here.
struct Vtx {
  float p[3], n[3], c[3], uv[2];
};

// A view on the fake device holding a w x h map of the given heights and tile codes.
struct Fixture {
  test::FakeDevice dev;
  test::Install in{&dev};
  WorldView v;
  // The sea level is a global shared by all tests. This initialiser runs before the constructor
  // body sets 250, so it catches the old value, which the destructor puts back.
  float seaBefore = render::g_seaH;
  // Stored heights are hundredths of a world unit: the default 500 is drawn at 5.0, and the sea
  // level of 250 lies at 2.5. Classic mode is switched off here, so a test that wants it has to
  // turn it on before building.
  Fixture(int w, int h, std::uint16_t height = 500, std::uint16_t code = 7) {
    v.mapW = w;
    v.mapH = h;
    v.heights.assign(static_cast<std::size_t>(w) * h, height);
    v.tiles.assign(static_cast<std::size_t>(w) * h, code);
    v.gfx.classic = false;
    render::g_seaH = 250;
  }
  ~Fixture() { render::g_seaH = seaBefore; }
  std::vector<Vtx> Near() const { return Read(v.terrainVbo); }
  std::vector<Vtx> Far() const { return Read(v.farVbo); }
  std::vector<Vtx> Read(std::uint32_t vbo) const {
    const test::FakeDevice::Buffer* b = dev.BufferOf(vbo);
    // An unknown buffer gives an empty vector, which is why tests check the size or emptiness
    // before they index into it.
    std::vector<Vtx> out(b ? b->data.size() / sizeof(Vtx) : 0);
    if (!out.empty()) std::memcpy(out.data(), b->data.data(), out.size() * sizeof(Vtx));
    return out;
  }
};

TEST(Terrain, EightByEightMeshLayoutAndArrays) {
  Fixture f(8, 8);
  // Every tile gets a different height, so a mixed-up corner shows. Tile (2, 1) has index 1 * 8 +
  // 2 = 10 and height 300 + 100 = 400, drawn at 4.0.
  for (int i = 0; i < 64; ++i) f.v.heights[i] = static_cast<std::uint16_t>(300 + 10 * i);
  f.v.BuildTerrain(4, 4);
  EXPECT_EQ(f.v.terrainCount, 64u * 6);
  EXPECT_EQ(f.v.terrainCentre.x, 4);
  const test::FakeDevice::Geometry* g = f.dev.GeometryOf(f.v.terrainGeo);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->slots[0].stride, 44);
  ASSERT_EQ(g->attribs.size(), 4u);
  const std::uint32_t offs[4] = {0, 12, 24, 36}, comps[4] = {3, 3, 3, 2};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(g->attribs[i].location, i);
    EXPECT_EQ(g->attribs[i].offset, offs[i]);
    EXPECT_EQ(g->attribs[i].components, comps[i]);
  }
  const std::vector<Vtx> vs = f.Near();
  ASSERT_EQ(vs.size(), 256u);
  // Tile (2, 1): its four corners in order, heights from the stored heights of the corner tiles.
  const Vtx* q = &vs[(1 * 8 + 2) * 4];
  const float want[4][3] = {{2, 4.0f, 1}, {3, 4.1f, 1}, {2, 4.8f, 2}, {3, 4.9f, 2}};
  for (int k = 0; k < 4; ++k)
    for (int a = 0; a < 3; ++a) EXPECT_NEAR(q[k].p[a], want[k][a], 1e-5) << k << " " << a;
  // Normal of corner (2, 1): ((h(1,1) - h(3,1)) / 2, 1, (h(2,0) - h(2,2)) / 2) normalised.
  const float nx = (3.9f - 4.1f) / 2, nz = (3.2f - 4.8f) / 2, l = std::sqrt(nx * nx + 1 + nz * nz);
  EXPECT_NEAR(q[0].n[0], nx / l, 1e-5);
  EXPECT_NEAR(q[0].n[1], 1 / l, 1e-5);
  EXPECT_NEAR(q[0].n[2], nz / l, 1e-5);
  EXPECT_EQ(q[0].uv[0], -1);
  // Type 7 with the tile's shade; every corner of the quad takes the tile colour.
  const float k = 1 + 0.14f * render::TileShade(2, 1);
  // The shade factor can push a channel above 1, hence the cap. Corner 3 lies on tile (3, 2) but
  // is checked against the shade of (2, 1), the tile that owns the quad.
  EXPECT_NEAR(q[3].c[0], std::min(1.0f, 0.70f * k), 1e-6);
  EXPECT_NEAR(q[3].c[2], std::min(1.0f, 0.54f * k), 1e-6);
  const std::vector<std::uint8_t>& ib = f.dev.BufferOf(f.v.terrainIbo)->data;
  std::uint32_t idx[12];
  std::memcpy(idx, ib.data(), sizeof idx);
  // The two triangles of a quad share the diagonal between corners 1 and 2. The next quad repeats
  // the pattern with 4 added.
  const std::uint32_t wantIdx[12] = {0, 2, 1, 1, 2, 3, 4, 6, 5, 5, 6, 7};
  for (int i = 0; i < 12; ++i) EXPECT_EQ(idx[i], wantIdx[i]);
  // An FNV-1a hash of the whole vertex array pins every float.
  std::uint32_t hash = 2166136261u;
  for (std::uint8_t b : f.dev.BufferOf(f.v.terrainVbo)->data) hash = (hash ^ b) * 16777619u;
  // The hash covers the exact bits, so it also changes when a reordered calculation gives results
  // within the tolerances above.
  EXPECT_EQ(hash, 3227134542u);
  // A second build replaces the buffers in place.
  const std::uint32_t geo = f.v.terrainGeo;
  f.v.BuildTerrain(4, 4);
  EXPECT_EQ(f.v.terrainGeo, geo);
  EXPECT_EQ(f.dev.Count("CreateGeometry"), 2) << "near and far, each once";
  EXPECT_EQ(f.v.farCount, 6u) << "one far quad of 4 x 4 tiles";
}

TEST(Terrain, NearAndFarSquaresAlongX) {
  struct Row {
    int cx, x0, xs;
  };
  // The near square starts 120 tiles before the centre and is clamped at the map edge: 530 gives
  // 410, 121 gives 1 and 100 gives 0. The far start falls on a multiple of the four-tile step,
  // such as 8 for centre 530.
  const Row rows[] = {{100, 0, 0}, {121, 1, 0}, {530, 410, 8}, {522, 402, 0}, {515, 395, 0}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.cx);
    Fixture f(1200, 8);
    f.v.BuildTerrain(r.cx, 4);
    const std::vector<Vtx> n = f.Near(), fa = f.Far();
    ASSERT_FALSE(n.empty());
    ASSERT_FALSE(fa.empty());
    EXPECT_EQ(n[0].p[0], static_cast<float>(r.x0));
    EXPECT_EQ(fa[0].p[0], static_cast<float>(r.xs));
    EXPECT_EQ(f.v.farCentre.x, r.cx);
    // Far vertices under the near square are sunk by 0.4.
    for (const Vtx& v : fa) {
      const int x = static_cast<int>(v.p[0]), z = static_cast<int>(v.p[2]);
      // The lower bounds are strict, so far vertices on the near square's first column or row keep
      // their full height. For centre 100 a vertex at x 0 stays at 5.0, while one at x 4, z 4
      // sinks to 4.6.
      const bool inside = r.x0 < x && x <= std::min(1199, r.cx + 120) && 0 < z && z <= 7;
      EXPECT_NEAR(v.p[1], inside ? 4.6f : 5.0f, 1e-5);
    }
  }
}

TEST(Terrain, TinyMapHasNoFarTerrainAndEmptyIndicesCountZero) {
  Fixture f(3, 3);
  f.v.BuildTerrain(1, 1);
  EXPECT_EQ(f.v.terrainCount, 9u * 6);
  // A far quad spans four tiles, and no such step fits into a map three tiles wide.
  EXPECT_EQ(f.v.farCount, 0u);
  // The count starts at 99 so that the expected 0 must have been written by the upload. The zero
  // handles make the first call create the objects, and the second call reuses them.
  std::uint32_t geo = 0, vbo = 0, ibo = 0, count = 99;
  render::UploadTerrainMesh(geo, vbo, ibo, count, {}, {});
  EXPECT_NE(geo, 0u);
  EXPECT_EQ(count, 0u);
  count = 7;
  render::UploadTerrainMesh(geo, vbo, ibo, count, {}, {});
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(f.dev.Count("BufferData"), 2) << "the second upload replaces both buffers";
}

TEST(Terrain, TileColourTable) {
  struct Row {
    std::uint16_t code, h;
    Vec3 c;
  };
  // Codes 120 to 123 are coloured by height, also with bit 0x8000 set. Between 450 and 1300 the
  // colour fades: height 1299 gives (1299 - 450) / 850 = 849 / 850 of the way, just before the
  // next band. The other rows have a fixed colour for their code.
  const Row rows[] = {
      {120, 100, {0.16f, 0.30f, 0.42f}},
      {0x8000 | 121, 300, {0.62f, 0.56f, 0.38f}},
      {122, 450, {0.26f, 0.42f, 0.18f}},
      {123, 1299, {0.26f - 0.06f * 849 / 850, 0.42f - 0.08f * 849 / 850, 0.18f}},
      {0x8000 | 120, 1500, {0.38f, 0.34f, 0.28f}},
      {120, 1900, {0.72f, 0.72f, 0.74f}},
      {7, 0, {0.70f, 0.64f, 0.54f}},
      {0x8000 | 12, 0, {0.17f, 0.17f, 0.19f}},
      {24, 0, {0.58f, 0.52f, 0.46f}},
      {47, 0, {0.58f, 0.52f, 0.46f}},
      {176, 0, {0.40f, 0.30f, 0.22f}},
      {216, 0, {0.40f, 0.30f, 0.22f}},
      {56, 0, {0.30f, 0.38f, 0.30f}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.code);
    const Vec3 c = render::TileTableColour(r.code, r.h);
    EXPECT_NEAR(c.x, r.c.x, 1e-6);
    EXPECT_NEAR(c.y, r.c.y, 1e-6);
    EXPECT_NEAR(c.z, r.c.z, 1e-6);
  }
  // Type 300: k = 300 * 2654435761 mod 2^32 = 1761778540, k ^= k >> 15.
  std::uint32_t k = 1761778540u;
  // The result is 0x69024969. Its lowest three bytes, 105, 73 and 2, drive red, green and blue,
  // which gives about 0.406, 0.386 and 0.301.
  k ^= k >> 15;
  const Vec3 c = render::TileTableColour(300, 0);
  EXPECT_NEAR(c.x, 0.34f + 0.16f * (k & 255) / 255.0f, 1e-6);
  EXPECT_NEAR(c.y, 0.34f + 0.16f * ((k >> 8) & 255) / 255.0f, 1e-6);
  EXPECT_NEAR(c.z, 0.30f + 0.14f * ((k >> 16) & 255) / 255.0f, 1e-6);
}

TEST(Terrain, SeaFloorTintOnlyBelowTheSea) {
  Fixture f(4, 4, 60, 7);
  const Vec3 tinted = f.v.TileColour(1, 1, true, false);
  // The depth below the sea is 190, so d is exactly 1 and the tint is at full strength: red is
  // 0.60 - 0.32 = 0.28 instead of the plain 0.70.
  const float d = (250 - 60) / 190.0f;
  EXPECT_NEAR(tinted.x, 0.60f - 0.32f * std::min(d, 1.0f), 1e-6);
  render::g_seaH = 0;
  const Vec3 plain = f.v.TileColour(1, 1, false, false);
  EXPECT_NEAR(plain.x, 0.70f, 1e-6) << "no sea tint with sea level 0";
  f.v.terrainSea = false;
  render::g_seaH = 250;
  EXPECT_NEAR(f.v.TileColour(1, 1, false, false).x, 0.70f, 1e-6) << "no tint with the sea switched off";
}

TEST(Terrain, ColourPictureAveragesCornersAndKeepsTheAtlasOff) {
  Fixture f(4, 4);
  // Any number other than 0 counts as an atlas here. It has to be set, or the -1 coordinates below
  // would only show that there was no atlas.
  f.v.groundAtlas = 12345;
  f.v.mapColours.assign(4 * 4 * 3, 0);
  // Tile (1, 1) red, its neighbours black.
  f.v.mapColours[(1 * 4 + 1) * 3] = 255;
  f.v.BuildTerrain(2, 2);
  const std::vector<Vtx> vs = f.Near();
  const Vtx* q = &vs[(1 * 4 + 1) * 4];
  // Corner (1, 1) is shared by tiles (0, 0), (1, 0), (0, 1), (1, 1): a quarter red.
  EXPECT_NEAR(q[0].c[0], 0.25f, 1e-6);
  EXPECT_NEAR(q[0].c[1], 0.0f, 1e-6);
  for (const Vtx& v : vs) EXPECT_EQ(v.uv[0], -1) << "no atlas with a colour picture";
}

TEST(Terrain, AtlasCellsAndTheirOffset) {
  Fixture f(2, 1, 500, 37);
  f.v.groundAtlas = 12345;
  // 37 + 3 = 40, and with 32 cells to a row that is 40 % 32 = 8 and 40 / 32 = 1. The coordinates
  // keep 1/32 of a cell clear on each side (0.03125 + 0.9375 + 0.03125 = 1), so sampling stays off
  // the neighbouring cells.
  f.v.tileOffset = 3;  // cell 40: column 8, row 1
  f.v.BuildTerrain(0, 0);
  std::vector<Vtx> vs = f.Near();
  ASSERT_EQ(vs.size(), 8u);
  EXPECT_NEAR(vs[0].uv[0], (8 + 0.03125f) / 32, 1e-6);
  EXPECT_NEAR(vs[0].uv[1], (1 + 0.03125f) / 32, 1e-6);
  EXPECT_NEAR(vs[3].uv[0], (8 + 0.03125f + 0.9375f) / 32, 1e-6);
  EXPECT_NEAR(vs[3].uv[1], (1 + 0.03125f + 0.9375f) / 32, 1e-6);
  // Codes 120-123 and cells outside 0..1023 stay colour only; a huge offset does not wrap around.
  const int offsets[] = {1000, -100, INT_MAX, INT_MIN};
  for (int off : offsets) {
    f.v.tileOffset = off;
    f.v.BuildTerrain(0, 0);
    EXPECT_EQ(f.Near()[0].uv[0], -1) << off;
  }
  // With offset 0 the number 121 would be a valid cell, so the -1 below comes from the code itself
  // and not from the range check.
  f.v.tileOffset = 0;
  f.v.tiles.assign(2, 0x8000 | 121);
  f.v.BuildTerrain(0, 0);
  EXPECT_EQ(f.Near()[0].uv[0], -1);
}

TEST(Terrain, ClassicCellsAndFlatSeaFloor) {
  Fixture f(3, 1, 500, 7);
  f.v.gfx.classic = true;
  f.v.groundTex = 777;
  f.v.tiles = {375, 30, 30};
  f.v.heights = {500, 500, 100};  // the third tile lies under the sea
  f.v.BuildTerrain(1, 0);
  const std::vector<Vtx> vs = f.Near();
  ASSERT_EQ(vs.size(), 12u);
  // The classic sheet is 1920 x 1680 pixels in 24 columns of 80-pixel cells, of which the inner 64
  // are used after a border of 8. Cell 30 is column 6, row 1, so its right edge is (480 + 8 + 64)
  // / 1920 = 0.2875.
  auto cellU = [](int cell, int cu) { return (80.0f * (cell % 24) + 8 + 64.0f * cu) / 1920; };
  // The vertical direction is flipped: corner row 0 takes the larger coordinate, 72 / 1680 for
  // cell 7.
  auto cellV = [](int cell, int cv) { return (80.0f * (cell / 24) + 8 + 64.0f * (1 - cv)) / 1680; };
  EXPECT_NEAR(vs[0].uv[0], cellU(7, 0), 1e-6) << "375 becomes 7";
  EXPECT_NEAR(vs[0].uv[1], cellV(7, 0), 1e-6);
  EXPECT_NEAR(vs[4 + 3].uv[0], cellU(30, 1), 1e-6);
  EXPECT_NEAR(vs[4 + 3].uv[1], cellV(30, 1), 1e-6);
  EXPECT_NEAR(vs[8].uv[0], cellU(0, 0), 1e-6) << "under water: cell 0";
  EXPECT_EQ(vs[8].n[1], 1.0f);
  // The tile's own height of 100 would be drawn at 1.0; it is replaced by 2.45, with a normal
  // pointing straight up.
  EXPECT_NEAR(vs[8].p[1], 2.5f - 0.05f, 1e-6) << "sea floor raised to just under the water";
  // Without sea nothing is forced.
  render::g_seaH = 0;
  f.v.BuildTerrain(1, 0);
  const std::vector<Vtx> dry = f.Near();
  EXPECT_NEAR(dry[8].uv[0], cellU(30, 0), 1e-6);
  // The last corner lies past the map edge and still gets the stored height of the third tile.
  EXPECT_NEAR(dry[11].p[1], 1.0f, 1e-6);
}

TEST(Terrain, HeightTexture) {
  Fixture f(5, 3, 1234);
  // The fixture fills the heights directly, so the flag that asks for an upload is set by hand.
  f.v.heightsDirty = true;
  f.v.UploadHeights();
  EXPECT_FALSE(f.v.heightsDirty);
  const test::FakeDevice::Texture* t = f.dev.TextureOf(f.v.heightTex);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->desc.format, rhi::kFmtR16);
  EXPECT_EQ(t->desc.width, 5);
  EXPECT_EQ(t->desc.height, 3);
  EXPECT_EQ(t->desc.mip, 0);
  EXPECT_EQ(t->desc.wrap, 1);
  const test::Call* up = f.dev.Last("UpdateTexture");
  ASSERT_NE(up, nullptr);
  // A row of five 16-bit heights is 10 bytes long. With an alignment of 4 each row would be read
  // as 12 bytes, and the rows after the first would be shifted.
  EXPECT_EQ(up->args.back(), 2) << "row alignment 2";
  f.v.UploadHeights();
  EXPECT_EQ(f.dev.Count("CreateTexture"), 1);
  // A view without a map has nothing to upload, so it must not create a texture.
  WorldView empty;
  empty.UploadHeights();
  EXPECT_FALSE(empty.heightsDirty);
  EXPECT_EQ(empty.heightTex, 0u);
}

}  // namespace
