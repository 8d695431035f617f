// Props around the camera (the map's own and the planet scatter), grass instances, the classic
// plant sprites and the prop collision test.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "gen/Planet.h"
#include "render/world/WorldView.h"
#include "tests/render/LogLines.h"
#include "tests/support/FakeDevice.h"
#include "tests/support/WorldFixtures.h"

namespace {

using logcheck::LogCount;
using render::WorldView;

// The fixture planet map: 220 x 200 tiles of rough ground, some of it low.
std::vector<std::uint16_t> Rough() {
  std::vector<std::uint16_t> hs(220 * 200);
  for (int z = 0; z < 200; ++z)
    for (int x = 0; x < 220; ++x) hs[z * 220 + x] = static_cast<std::uint16_t>(400 + (x * 37 + z * 91) % 300);
  return hs;
}

struct Props : testing::Test {
  std::string root = test::FreshFolder("props");
  WorldView v;
  void SetUp() override { v.gfx.classic = false; }
  void Map(std::uint32_t sea, const std::vector<std::uint16_t>& hs, int w, int h,
           const std::vector<test::MapObjRec>& objs) {
    test::WriteBytes(root + "maps/map8.hmap", test::HmapBytes(w, h, sea, hs));
    test::WriteBytes(root + "maps/map8_obj.bin", test::MapObjBytes(objs));
    ASSERT_TRUE(v.LoadMap(root + "maps/map8.hmap"));
  }
  void Planet(const std::string& text, bool fresh) {
    test::WriteBytes(root + "planetgen.txt", text);
    if (fresh) test::WriteBytes(root + "fresh_planet.txt", "");
    v.LoadPlanetGen(root);
  }
  int Kind(int k) const {
    int n = 0;
    for (const WorldView::Prop& p : v.props) n += p.kind == k;
    return n;
  }
};

TEST_F(Props, TheMapsOwnProps) {
  std::vector<std::uint16_t> hs(40 * 40, 1200);
  hs[18 * 40 + 18] = 1010;  // below the sea + 15
  Map(1000, hs, 40, 40,
      {{10, 10, 206, 0, 0},
       {12, 12, 200, 0, 0},
       {14, 14, 150, 0, 0},
       {16, 16, 400, 0, 0},
       {18, 18, 201, 0, 0},
       {39, 39, 203, 0, 0}});
  v.gfx.treeDist = 5;  // reach 29 tiles
  v.BuildProps(5, 5);
  ASSERT_EQ(v.props.size(), 2u);
  EXPECT_EQ(LogCount("Props: 2 of the map's own around tile (5,5)"), 1);
  const WorldView::Prop &bush = v.props[0], &tree = v.props[1];
  EXPECT_EQ(bush.kind, 4);  // (5 x 206) & 7 = 6
  EXPECT_EQ(bush.radius, 0);
  EXPECT_EQ(tree.kind, 1);  // (5 x 200) & 7 = 0
  EXPECT_FLOAT_EQ(tree.radius, 0.3f * tree.scale);
  for (const WorldView::Prop& p : v.props) {
    EXPECT_GE(p.scale, 0.75f);
    EXPECT_LE(p.scale, 1.25f);
    EXPECT_GE(p.x - std::floor(p.x), 0.25f);
    EXPECT_LE(p.x - std::floor(p.x), 0.75f);
    EXPECT_FLOAT_EQ(p.y, v.MeshHeight(p.x, p.z));
    EXPECT_GE(p.variant, 0);
    EXPECT_LE(p.variant, 2);
    EXPECT_LE(p.rotation, 6.2832f);
  }
  EXPECT_EQ(v.propsCentre.x, 5);

  // The same objects on a map without sea are all rocks, sunk a little.
  Map(1, hs, 40, 40, {{10, 10, 206, 0, 0}, {12, 12, 200, 0, 0}, {18, 18, 201, 0, 0}});
  v.BuildProps(5, 5);
  ASSERT_EQ(v.props.size(), 3u);
  for (const WorldView::Prop& p : v.props) {
    EXPECT_EQ(p.kind, 2);
    EXPECT_FLOAT_EQ(p.radius, 0.8f * p.scale);
    EXPECT_GE(p.scale, 0.4f);
    EXPECT_FLOAT_EQ(p.y, v.MeshHeight(p.x, p.z) - 0.05f);
  }
  // Off: no props file, on a deck, and the classic look with a ground set texture.
  v.noProps = true;
  v.BuildProps(5, 5);
  EXPECT_TRUE(v.props.empty());
  v.noProps = false;
  v.deckMode = true;
  v.BuildProps(5, 5);
  EXPECT_TRUE(v.props.empty());
  v.deckMode = false;
  v.gfx.classic = true;
  v.groundTex = 77;
  v.BuildProps(5, 5);
  EXPECT_TRUE(v.props.empty());
  EXPECT_EQ(v.propsCentre.x, 5);
}

TEST_F(Props, PlanetScatterIsPinned) {
  Map(1000, Rough(), 220, 200, {{100, 100, 206, 0, 0}});
  Planet("1", false);
  v.BuildProps(110, 100);
  int trees = Kind(0) + Kind(1) + Kind(5) + Kind(6);
  char line[96];
  std::snprintf(line, sizeof line, "Props: %zu around tile (110,100), %d trees", v.props.size(), trees);
  EXPECT_EQ(LogCount(line), 1);
  EXPECT_EQ(v.props.size(), 1923u);
  EXPECT_EQ(trees, 388);
  EXPECT_EQ(Kind(3), 0);  // no lamp posts without landmarks
  std::string first;
  for (int i = 0; i < 4; ++i) {
    const WorldView::Prop& p = v.props[i];
    char b[160];
    std::snprintf(b, sizeof b, "%d %.4f %.4f %.4f %.4f %.4f %.4f %.4f %d|", p.kind, p.x, p.z, p.y, p.scale, p.rotation,
                  p.radius, p.random, p.variant);
    first += b;
  }
  // The north rows are cold: rocks first.
  EXPECT_EQ(
      first,
      "2 4.7978 1.7265 5.2600 0.5114 0.0676 0.4092 0.4235 2|2 37.6661 1.7841 5.3315 1.1406 0.0921 0.9125 0.9373 2|"
      "2 42.5316 1.3092 5.6957 0.3520 4.7170 0.2816 0.0471 0|2 49.5673 1.4684 5.5587 1.0507 0.0430 0.8406 0.8824 2|");
  // Everything stands on high enough tiles of the range, nothing on the border ring.
  bool nearPlaza = false;
  for (const WorldView::Prop& p : v.props) {
    const int tx = static_cast<int>(p.x), tz = static_cast<int>(p.z);
    EXPECT_GE(v.heights[tz * 220 + tx], 450);
    EXPECT_GE(tx, 1);
    EXPECT_LE(tx, 218);
    nearPlaza = nearPlaza || (p.x - 186) * (p.x - 186) + (p.z - 164) * (p.z - 164) < 144;
  }
  EXPECT_TRUE(nearPlaza);  // the plaza is not kept clear without landmarks
  // The same again: a pure function of the tiles and the seed.
  const std::vector<WorldView::Prop> before = v.props;
  v.BuildProps(110, 100);
  ASSERT_EQ(v.props.size(), before.size());
  EXPECT_EQ(std::memcmp(v.props.data(), before.data(), before.size() * sizeof(WorldView::Prop)), 0);
}

TEST_F(Props, LandmarksClearTheirGroundAndGetLampPosts) {
  Map(1000, Rough(), 220, 200, {});
  Planet("1", true);
  ASSERT_EQ(v.landmarks.size(), 5u);
  v.BuildProps(186, 165);
  int lamps = 0;
  for (const WorldView::Prop& p : v.props) {
    if (p.kind == 3) {
      ++lamps;
      EXPECT_FLOAT_EQ(p.radius, 0.18f);
      EXPECT_FLOAT_EQ(p.scale, 1);
      EXPECT_EQ(std::fmod(p.x - 174, 6.0f), 0);
      continue;
    }
    EXPECT_GE((p.x - 186) * (p.x - 186) + (p.z - 164) * (p.z - 164), 144);
    for (const WorldView::Landmark& l : v.landmarks)
      EXPECT_FALSE(l.minX - 3 < p.x && p.x < l.maxX + 3 && l.minZ - 3 < p.z && p.z < l.maxZ + 3) << l.name;
  }
  EXPECT_EQ(lamps, 12);  // 20 grid points, 8 of them at the buildings
  // Far from the plaza the posts are out of reach.
  v.gfx.treeDist = 0;
  v.BuildProps(20, 20);
  EXPECT_EQ(Kind(3), 0);
}

TEST_F(Props, GrassPerVariant) {
  Map(1000, Rough(), 220, 200, {});
  v.natureReady = true;
  v.BuildGrass(110, 100);
  EXPECT_EQ(v.grassCount[0] + v.grassCount[1] + v.grassCount[2], 0);  // no planet
  EXPECT_EQ(v.grassCentre.x, 110);
  Planet("1", false);
  test::FakeDevice dev;
  test::Install in{&dev};
  v.BuildGrass(110, 100);
  EXPECT_EQ(v.grassCount[0], 2024);
  EXPECT_EQ(v.grassCount[1], 2015);
  EXPECT_EQ(v.grassCount[2], 1976);
  EXPECT_EQ(v.grassFirst[1], v.grassCount[0]);
  EXPECT_EQ(v.grassFirst[2], v.grassCount[0] + v.grassCount[1]);
  const int total = v.grassCount[0] + v.grassCount[1] + v.grassCount[2];
  ASSERT_GT(total, 0);
  const test::FakeDevice::Buffer* b = dev.BufferOf(v.grassBuf);
  ASSERT_TRUE(b);
  ASSERT_EQ(b->data.size(), static_cast<std::size_t>(total) * 48);
  EXPECT_EQ(b->usage, rhi::Usage::Static);
  float inst[12];
  std::memcpy(inst, b->data.data(), 48);
  std::string first;
  for (float f : inst) first += std::to_string(f) + " ";
  EXPECT_EQ(first,
            "82.588234 5.281587 60.109802 1.116471 4.114749 19.647060 0.000000 0.000000 1.203438 0.859625 1.439846 "
            "1.000000 ");
  // A second build replaces the contents of the same buffer.
  const std::uint32_t buf = v.grassBuf;
  v.BuildGrass(120, 100);
  EXPECT_EQ(v.grassBuf, buf);
  EXPECT_EQ(dev.Count("BufferData"), 1);
  // No vegetation library, or no props: no grass.
  v.natureReady = false;
  v.BuildGrass(110, 100);
  EXPECT_EQ(v.grassCount[0] + v.grassCount[1] + v.grassCount[2], 0);
}

TEST_F(Props, SpriteCells) {
  test::FakeDevice dev;
  test::Install in{&dev};
  std::vector<std::uint16_t> hs(40 * 40, 1200);
  Map(1000, hs, 40, 40, {{10, 10, 285, 0, 0}, {11, 11, 239, 0, 0}, {12, 12, 329, 0, 0}, {13, 13, 231, 0, 0}});
  v.dataRoot = root;
  for (int i = 0; i < 6; ++i) test::WritePng(root + "ground/rocks_" + std::to_string(i) + ".png", 4, 4);
  v.focus = {10, 0, 10};
  v.yaw = 0;
  v.DrawPlants(Mat4{});
  EXPECT_TRUE(v.rocksLoaded);
  for (int i = 5; i < 11; ++i) EXPECT_NE(v.groundTexP[i], 0u) << i;
  // Only the rock sheet 0 has a sprite here (285: column 2, row 1); 239 and 329 end in 9.
  EXPECT_EQ(dev.Count("DrawIndexed"), 1);
  EXPECT_EQ(v.plantCount, 6u);
  const test::FakeDevice::Buffer* vb = dev.BufferOf(v.plantVbo);
  ASSERT_TRUE(vb);
  ASSERT_EQ(vb->data.size(), 4u * 11 * 4);
  std::vector<float> f(44);
  std::memcpy(f.data(), vb->data.data(), vb->data.size());
  const float y0 = v.MeshHeight(10.5f, 10.5f) - 0.2f;
  // Bottom-left, bottom-right, top-left, top-right; right vector (1, 0) at yaw 0.
  EXPECT_FLOAT_EQ(f[0], 10.1f);
  EXPECT_FLOAT_EQ(f[1], y0);
  EXPECT_FLOAT_EQ(f[11], 10.9f);
  EXPECT_FLOAT_EQ(f[22 + 1], y0 + 0.8f);
  EXPECT_FLOAT_EQ(f[9], 2.0f / 3 + 0.002f);
  EXPECT_FLOAT_EQ(f[10], 1.0f / 3 + 1.0f / 3 - 0.002f);
  EXPECT_FLOAT_EQ(f[11 + 9], 2.0f / 3 + 1.0f / 3 - 0.002f);
  EXPECT_FLOAT_EQ(f[22 + 10], 1.0f / 3 + 0.002f);
  EXPECT_FLOAT_EQ(f[4], 1);  // normal up
  // Ground set sheet 0 (type 231, cell (1, 0)) once it has a texture; 45 tiles away nothing.
  v.groundTexP[0] = v.groundTexP[5];
  dev.ResetCalls();
  v.DrawPlants(Mat4{});
  EXPECT_EQ(dev.Count("DrawIndexed"), 2);
  v.focus = {13 + 46, 0, 10};
  dev.ResetCalls();
  v.DrawPlants(Mat4{});
  EXPECT_EQ(dev.Count("DrawIndexed"), 0);
  for (const std::string& e : dev.errors) ADD_FAILURE() << e;
}

TEST_F(Props, PropHit) {
  v.props = {{2, 10, 10, 0, 1, 0, 1.0f, 0, 0}, {4, 20, 20, 0, 1, 0, 0, 0, 0}};
  struct Case {
    float ax, az, bx, bz;
    bool hit;
  };
  const Case cases[] = {
      {10.5f, 10, 12, 10, true},      // a inside 1.5, b outside
      {10.5f, 10, 10, 10.4f, false},  // both inside one circle
      {12, 10, 10.5f, 10, false},     // a outside
      {11.5f, 10, 14, 10, false},     // on the edge is not inside
      {20, 20, 25, 25, false},        // radius 0 is ignored
  };
  for (const Case& c : cases) EXPECT_EQ(v.PropHit(c.ax, c.az, c.bx, c.bz, 0.5f), c.hit) << c.ax << "," << c.bx;
  // b exactly on the edge counts as outside.
  EXPECT_TRUE(v.PropHit(10, 10, 11.5f, 10, 0.5f));
}

}  // namespace
