// Building exteriors from deck plans, and the drawing of ground buildings as models or exteriors.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "render/world/WorldView.h"
#include "tests/support/DeckFixtures.h"
#include "tests/support/FakeDevice.h"
#include "tests/support/WorldFixtures.h"

namespace {

using render::WorldView;
using Box = WorldView::Box;

constexpr std::uint32_t kW = 465;  // a wall tile

// An n x n deck 0 whose border ring is wall (with extra decks beside it).
test::DeckPlan Ring(int decks, int n) {
  test::DeckPlan p = test::DeckPlan::Make(decks, n, std::max(1, decks));
  p.Fill(0, 0, 0, n - 1, n - 1, 460);
  p.Fill(0, 0, 0, n - 1, 0, kW);
  p.Fill(0, 0, n - 1, n - 1, n - 1, kW);
  p.Fill(0, 0, 0, 0, n - 1, kW);
  p.Fill(0, n - 1, 0, n - 1, n - 1, kW);
  return p;
}

struct Exteriors : testing::Test {
  std::string root = test::FreshFolder("exteriors");
  WorldView v;
  void SetUp() override { v.dataRoot = root; }
  void Plan(int type, const std::string& bytes) {
    test::WriteBytes(root + "maps/map" + std::to_string(type - 413) + ".deck", bytes);
  }
};

void ExpectBox(const Box& b, float x, float y, float z, float sx, float sy, float sz) {
  EXPECT_FLOAT_EQ(b.x, x);
  EXPECT_FLOAT_EQ(b.y, y);
  EXPECT_FLOAT_EQ(b.z, z);
  EXPECT_FLOAT_EQ(b.sx, sx);
  EXPECT_NEAR(b.sy, sy, 1e-5f);
  EXPECT_FLOAT_EQ(b.sz, sz);
}

TEST_F(Exteriors, RingPlan) {
  Plan(1413, test::DeckBytes(Ring(1, 8)));
  const WorldView::BldShape& s = v.Shape(1413);
  EXPECT_EQ(s.size, 8);
  EXPECT_FLOAT_EQ(s.height, 3.4f);
  ASSERT_EQ(s.walls.size(), 4u);
  ExpectBox(s.walls[0], 0, -0.6f, -3.5f, 8, 4.0f, 1);     // the whole top row
  ExpectBox(s.walls[1], -3.5f, -0.6f, 0.5f, 1, 4.0f, 7);  // left side from the second row down
  ExpectBox(s.walls[2], 3.5f, -0.6f, 0.5f, 1, 4.0f, 7);
  ExpectBox(s.walls[3], 0, -0.6f, 3.5f, 6, 4.0f, 1);  // the rest of the bottom row
  ASSERT_EQ(s.roofs.size(), 1u);
  ExpectBox(s.roofs[0], 0, 3.4f, 0, 8, 0.35f, 8);
  EXPECT_FLOAT_EQ(s.roofs[0].r, 0.34f);
  // One storey: one strip on each wall, the long side 1.2 shorter, the short side 0.06 wider.
  ASSERT_EQ(s.windows.size(), 4u);
  ExpectBox(s.windows[0], 0, 1.5f, -3.5f, 6.8f, 1, 1.06f);
  ExpectBox(s.windows[1], -3.5f, 1.5f, 0.5f, 1.06f, 1, 5.8f);
  ExpectBox(s.windows[3], 0, 1.5f, 3.5f, 4.8f, 1, 1.06f);
  EXPECT_FLOAT_EQ(s.windows[0].b, 0.5f);
  // The entry stays: a second request is the same object.
  EXPECT_EQ(&v.Shape(1413), &s);
}

TEST_F(Exteriors, StoreysHeightAndWindowRows) {
  Plan(1500, test::DeckBytes(Ring(3, 6)));
  const WorldView::BldShape& three = v.Shape(1500);
  EXPECT_FLOAT_EQ(three.height, 9.0f);
  ExpectBox(three.walls[0], 0, -0.6f, -2.5f, 6, 9.6f, 1);
  ExpectBox(three.roofs[0], 0, 9.0f, 0, 6, 0.35f, 6);
  std::vector<float> ys;
  for (const Box& b : three.windows)
    if (b.z == -2.5f && b.sx > 4) ys.push_back(b.y);
  ASSERT_EQ(ys.size(), 3u);
  EXPECT_FLOAT_EQ(ys[0], 1.5f);
  EXPECT_FLOAT_EQ(ys[1], 4.3f);
  EXPECT_FLOAT_EQ(ys[2], 7.1f);
  Plan(1501, test::DeckBytes(Ring(12, 4)));
  EXPECT_FLOAT_EQ(v.Shape(1501).height, 23.0f);
  // Short walls (under 3 tiles) have no windows: a 2 x 2 plan.
  test::DeckPlan tiny = test::DeckPlan::Make(1, 2, 1);
  tiny.Fill(0, 0, 0, 1, 1, kW);
  Plan(1502, test::DeckBytes(tiny));
  EXPECT_EQ(v.Shape(1502).walls.size(), 1u);
  EXPECT_TRUE(v.Shape(1502).windows.empty());
}

TEST_F(Exteriors, WallCellsGapsAndOtherDecks) {
  // A gap in the ring: nothing is enclosed and the roof covers only the walls.
  test::DeckPlan gap = Ring(1, 8);
  gap.At(0, 3, 0) = 460;
  Plan(1600, test::DeckBytes(gap));
  const WorldView::BldShape& g = v.Shape(1600);
  float area = 0;
  for (const Box& b : g.roofs) area += b.sx * b.sz;
  EXPECT_FLOAT_EQ(area, 27);
  for (const Box& b : g.roofs) EXPECT_LE(std::min(b.sx, b.sz), 1.0f);

  // Wall words: 465 and 467 with or without bit 15, 500, 503; the door flag above bit 15 is ignored.
  // Walls only on deck 1 (beside deck 0 in the atlas) are not part of the exterior.
  test::DeckPlan words = test::DeckPlan::Make(2, 8, 2);
  words.At(0, 1, 1) = 465 | 0x8000;
  words.At(0, 3, 1) = 467;
  words.At(0, 5, 1) = 500;
  words.At(0, 1, 3) = 503 | test::kDoor;
  words.At(0, 3, 3) = 466;
  words.At(0, 5, 3) = 384;
  words.Fill(1, 0, 0, 7, 7, kW);
  Plan(1601, test::DeckBytes(words));
  EXPECT_EQ(v.Shape(1601).walls.size(), 4u);
}

TEST_F(Exteriors, BadPlansStayEmptyAndAreNotReopened) {
  const std::string good = test::DeckBytes(Ring(1, 8));
  test::DeckPlan big = test::DeckPlan::Make(1, 161, 1);
  struct Case {
    const char* what;
    std::string bytes;
  };
  const Case cases[] = {
      {"magic", test::DeckRaw("DCK2", 1, 8, 8, 8, std::vector<std::uint32_t>(64, kW))},
      {"short header", good.substr(0, 9)},
      {"side 0", test::DeckRaw("DCK1", 1, 0, 8, 8, std::vector<std::uint32_t>(64, kW))},
      {"wider than the atlas", test::DeckRaw("DCK1", 1, 9, 8, 9, std::vector<std::uint32_t>(81, kW))},
      {"taller than the atlas", test::DeckRaw("DCK1", 1, 8, 8, 7, std::vector<std::uint32_t>(64, kW))},
      {"over 160", test::DeckBytes(big)},
      {"short cells", good.substr(0, 12 + 4 * 63)},
      {"missing", ""},
  };
  int type = 2000;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.bytes.size()) Plan(type, c.bytes);
    const WorldView::BldShape& s = v.Shape(type);
    EXPECT_EQ(s.size, 0);
    EXPECT_FLOAT_EQ(s.height, 0);
    EXPECT_TRUE(s.walls.empty() && s.roofs.empty() && s.windows.empty());
    // A good plan written afterwards is not read: the failure is kept.
    Plan(type, good);
    EXPECT_EQ(v.Shape(type).size, 0);
    ++type;
  }
  // Only the first N atlas rows are needed: an atlas cut after them reads.
  Plan(3000, test::DeckRaw("DCK1", 1, 4, 4, 9, std::vector<std::uint32_t>(16, kW)));
  EXPECT_EQ(v.Shape(3000).size, 4);
}

TEST_F(Exteriors, BrightnessRepeatsEveryFiveTypes) {
  for (int t : {1413, 1418, 1414}) Plan(t, test::DeckBytes(Ring(1, 4)));
  const float a = v.Shape(1413).walls[0].r, b = v.Shape(1418).walls[0].r, c = v.Shape(1414).walls[0].r;
  EXPECT_FLOAT_EQ(a, b);
  EXPECT_NE(a, c);
  // 37 x 1413 mod 5 = 1: m = 0.94.
  EXPECT_FLOAT_EQ(a, 0.66f * 0.94f);
}

TEST_F(Exteriors, WalksStopAtShapeWalls) {
  Plan(1413, test::DeckBytes(Ring(1, 8)));
  v.mapW = v.mapH = 100;
  v.heights.assign(100 * 100, 300);
  v.mapObjects.push_back({50, 50, 30001, 0, 0});  // building type 30001 - 28588 = 1413
  v.Shape(1413);
  float x = 0, z = 0;
  // Walking east at z 50.5 meets the left wall (x 46.5..47.5), grown by 0.2.
  EXPECT_TRUE(v.ClipWalk(4000, 5050, 5000, 5050, &x, &z));
  EXPECT_NEAR(x, 4630, 11);
  EXPECT_NEAR(z, 5050, 1);
  // Without its exterior nothing blocks.
  v.shapes.clear();
  EXPECT_TRUE(v.ClipWalk(4000, 5050, 5000, 5050, &x, &z));
  EXPECT_NEAR(x, 5000, 1);
}

struct DrawBuildings : testing::Test {
  test::FakeDevice dev;
  test::Install in{&dev};
  std::string root = test::FreshFolder("exteriors-draw");
  WorldView v;
  render::FrameLight fl;
  WorldView::Pass pass;
  void SetUp() override {
    v.hourSwitch = [] { return static_cast<const char*>(nullptr); };
    ASSERT_TRUE(v.Init());
    v.dataRoot = root;
    v.mapW = v.mapH = 64;
    v.heights.assign(64 * 64, 250);
    pass.vp = Mat4{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
    pass.light = &fl;
    v.modelPass = &pass;
    WorldView::BldShape s;
    s.size = 8;
    s.height = 4.4f;
    s.walls = {{1, -0.6f, 2, 4, 5, 1, 0.6f, 0.6f, 0.6f, 0}};
    s.roofs = {{0, 4.4f, 0, 8, 0.35f, 8, 0.3f, 0.3f, 0.3f, 0}};
    s.windows = {{1, 1.5f, 2, 2.8f, 1, 1.06f, 0.3f, 0.4f, 0.5f, 0}};
    v.shapes[1413] = s;
    v.ownPos = {0, 0, 0};
  }
  ~DrawBuildings() override { v.modelPass = nullptr; }
  // The model matrices set on a program's uModel, in order.
  std::vector<std::vector<float>> Models(std::uint32_t prog) const {
    std::vector<std::vector<float>> out;
    const auto* p = dev.ProgramOf(prog);
    const auto it = p->locations.find("uModel");
    if (it == p->locations.end()) return out;
    std::uint32_t current = 0;
    for (const test::Call& c : dev.calls) {
      if (c.op == "UseProgram") current = static_cast<std::uint32_t>(c.args[0]);
      if (c.op == "SetMat4" && current == prog && static_cast<int>(c.args[0]) == it->second) out.push_back(c.floats);
    }
    return out;
  }
  std::vector<std::vector<float>> Draw(int x, int z, int rot) {
    dev.ResetCalls();
    v.DrawBuilding(1413, x, z, rot);
    return Models(v.progBuilding);
  }
};

TEST_F(DrawBuildings, QuarterTurnsAndGround) {
  const auto none = Draw(10, 20, 0);
  ASSERT_EQ(none.size(), 3u);  // wall, roof, window
  EXPECT_FLOAT_EQ(none[0][0], 4);
  EXPECT_FLOAT_EQ(none[0][10], 1);
  EXPECT_FLOAT_EQ(none[0][12], 11.5f);
  EXPECT_FLOAT_EQ(none[0][13], 2.5f - 0.6f);  // ground 250 hundredths
  EXPECT_FLOAT_EQ(none[0][14], 22.5f);
  const auto turned = Draw(10, 20, 90);
  EXPECT_FLOAT_EQ(turned[0][0], 1);
  EXPECT_FLOAT_EQ(turned[0][10], 4);
  EXPECT_FLOAT_EQ(turned[0][12], 10.5f - 2);
  EXPECT_FLOAT_EQ(turned[0][14], 20.5f + 1);
  const auto half = Draw(10, 20, 180);
  EXPECT_FLOAT_EQ(half[0][0], 4);
  EXPECT_FLOAT_EQ(half[0][12], 9.5f);
  EXPECT_FLOAT_EQ(half[0][14], 18.5f);
  EXPECT_EQ(Draw(10, 20, 315), none);  // q = 4 -> 0
  EXPECT_EQ(Draw(10, 20, 270)[0][12], 10.5f + 2);
  // The materials of the three lists: concrete, roof, glass.
  const auto* spec = dev.Uniform(v.progBuilding, "uSpec");
  ASSERT_TRUE(spec);
  EXPECT_FLOAT_EQ((*spec)[0], 1.0f);
  EXPECT_TRUE(dev.errors.empty());
}

TEST_F(DrawBuildings, InsideShowsLowWallsOnlyAndFarIsSkipped) {
  v.ownPos = {10.5f + 3.9f, 0, 20.5f};
  const auto in = Draw(10, 20, 0);
  ASSERT_EQ(in.size(), 1u);
  EXPECT_FLOAT_EQ(in[0][5], 2);
  v.ownPos = {10.5f + 4.1f, 0, 20.5f};
  const auto out = Draw(10, 20, 0);
  ASSERT_EQ(out.size(), 3u);
  EXPECT_FLOAT_EQ(out[0][5], 5);
  // Beyond 260 tiles of the focus nothing is drawn; a shape without a plan neither.
  v.focus = {10 + 261, 0, 20};
  EXPECT_TRUE(Draw(10, 20, 0).empty());
  EXPECT_EQ(dev.Count("DrawIndexed"), 0);
  v.focus = {0, 0, 0};
  dev.ResetCalls();
  v.DrawBuilding(1999, 5, 5, 0);
  EXPECT_EQ(dev.Count("DrawIndexed"), 0);
  // The shadow pass draws the same boxes with the shadow program.
  pass.shadow = true;
  dev.ResetCalls();
  v.DrawBuilding(1413, 10, 20, 0);
  EXPECT_EQ(dev.Count("DrawIndexed"), 3);
  for (const auto& d : dev.draws) EXPECT_EQ(d.state.program, v.progShadow);
}

TEST_F(DrawBuildings, ModelBuildingWithFixturesNearby) {
  test::WriteBytes(root + "models/7001.vlm", test::TinyVlm());
  test::WriteBytes(root + "models/7002.vlm", test::TinyVlm());
  WorldView::MapModels& mm = v.mapModels[1000];
  mm.decks = {{0, 7001, 3, 0, 4}};
  mm.fixtures = {{0, 5, 6, 7002, 0}, {1, 5, 6, 7002, 0}};
  auto draws = [&](float fx) {
    v.focus = {fx, 0, 20};
    dev.ResetCalls();
    v.DrawBuilding(1413, 10, 20, 0);
    return Models(v.progWorldTex);
  };
  const auto near = draws(10 + 69);
  ASSERT_EQ(near.size(), 2u);  // the building and its level-0 fixture
  EXPECT_FLOAT_EQ(near[0][12], 10);
  EXPECT_FLOAT_EQ(near[0][0], 0.5f);
  EXPECT_FLOAT_EQ(near[1][12], 10 + 2);
  EXPECT_FLOAT_EQ(near[1][13], 2.5f);
  EXPECT_FLOAT_EQ(near[1][14], 20 + 2);
  EXPECT_EQ(draws(10 + 71).size(), 1u);
  EXPECT_TRUE(draws(10 + 261).empty());
  // Turned by 90 degrees the fixture's offset (2, 2) turns to (-2, 2).
  v.focus = {10, 0, 20};
  dev.ResetCalls();
  v.DrawBuilding(1413, 10, 20, 90);
  const auto turned = Models(v.progWorldTex);
  ASSERT_EQ(turned.size(), 2u);
  EXPECT_NEAR(turned[1][12], 10 - 2, 1e-5f);
  EXPECT_NEAR(turned[1][14], 20 + 2, 1e-5f);
  EXPECT_TRUE(Models(v.progBuilding).empty());
}

}  // namespace
