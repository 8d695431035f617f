// The fixtures of a deck build: console and chair facings, console rows and their side extents, displays
// and status lights, kit models, the furniture table, the raise on the dais.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "render/decks/DeckParts.h"
#include "render/world/WorldView.h"
#include "tests/render/LogLines.h"
#include "tests/render/decks/BridgeFixtures.h"
#include "tests/support/DeckFixtures.h"
#include "tests/support/FakeDevice.h"
#include "tests/support/WorldFixtures.h"

namespace {

using bridgefix::Count;
using bridgefix::Quad;
using bridgefix::Steps;
using render::WorldView;
using test::DeckPlan;

constexpr float kBlueGrey[3] = {0.4f, 0.41f, 0.44f};
constexpr float kKitRed[3] = {0.9f, 0.1f, 0.1f};
constexpr float kWood[3] = {0.42f, 0.36f, 0.3f};

// The quads of the fixture on tile (x, z): everything within 0.6 of the tile.
std::vector<Quad> On(const std::vector<Quad>& all, int x, int z) {
  std::vector<Quad> out;
  for (const Quad& q : all)
    if (q.Within(x - 0.6f, z - 0.6f, x + 1.6f, z + 1.6f)) out.push_back(q);
  return out;
}

std::string KitOf(const char* part) {
  test::VlmPart p;
  p.name = part;
  p.rgba = {kKitRed[0], kKitRed[1], kKitRed[2], 1};
  p.vertices = {{0, 0, 0, 0, 1, 0, 0, 0},
                {0.2f, 0, 0, 0, 1, 0, 0, 0},
                {0, 0, 0.2f, 0, 1, 0, 0, 0},
                {0.2f, 0, 0.2f, 0, 1, 0, 0, 0}};
  p.indices = {0, 1, 2, 1, 3, 2};
  return test::KitBytes({p});
}

struct Fixtures : testing::Test {
  test::FakeDevice dev;
  test::Install in{&dev};
  WorldView v;
  void SetUp() override { v.dataRoot = test::FreshFolder("fixtures"); }
  // An open room x and z 1..14 inside walls.
  static DeckPlan Open() {
    DeckPlan p = DeckPlan::Make(1, 16, 1);
    p.Room(0, 0, 0, 15, 15, 460);
    return p;
  }
  const WorldView::DeckFixture* At(int x, int z) const {
    for (const WorldView::DeckFixture& f : v.deckFixtures)
      if (f.x == x + 0.5f && f.z == z + 0.5f) return &f;
    return nullptr;
  }
};

TEST_F(Fixtures, ConsolesFaceANearChairElseTheOpenFloor) {
  struct Case {
    const char* what;
    int chairX, chairZ, x, z;
    int fx, fz;
  };
  const std::vector<Case> cases = {
      {"two tiles in front", 5, 5, 5, 7, 0, -1},
      {"squared distance 25", 5, 5, 5, 10, 0, -1},
      {"squared distance 36: the open floor", 5, 5, 5, 11, 0, 1},
      {"(2, 2) away: x wins the tie", 5, 5, 3, 3, 1, 0},
      {"beside it", 5, 5, 4, 5, 1, 0},
  };
  for (const Case& c : cases) {
    WorldView w;
    DeckPlan p = Open();
    p.At(0, c.chairX, c.chairZ) = 486;
    p.At(0, c.x, c.z) = 487;
    ASSERT_TRUE(bridgefix::Load(w, p));
    Steps s{w};
    s.Run(false, true, false);
    ASSERT_EQ(w.deckFixtures.size(), 2u) << c.what;
    const WorldView::DeckFixture& f = w.deckFixtures[c.z < c.chairZ || (c.z == c.chairZ && c.x < c.chairX) ? 0 : 1];
    EXPECT_EQ(f.type, 487) << c.what;
    EXPECT_EQ(f.dx, c.fx) << c.what;
    EXPECT_EQ(f.dz, c.fz) << c.what;
  }
}

TEST_F(Fixtures, ChairFacesItsHelmAndTactical) {
  struct Case {
    const char* what;
    std::vector<std::array<int, 2>> consoles;  // offsets from the chair at (7, 7)
    int fx, fz;
  };
  const std::vector<Case> cases = {
      {"(0, 3) and (1, 3)", {{0, 3}, {1, 3}}, 0, 1},
      {"(1, -4) and (-1, -4)", {{1, -4}, {-1, -4}}, 0, -1},
      {"(3, 1)", {{3, 1}}, 1, 0},
      {"7 tiles away: the open floor", {{-7, 0}}, 0, 1},
  };
  for (const Case& c : cases) {
    WorldView w;
    DeckPlan p = Open();
    p.At(0, 7, 7) = 486;
    for (const auto& o : c.consoles) p.At(0, 7 + o[0], 7 + o[1]) = 488;
    ASSERT_TRUE(bridgefix::Load(w, p));
    Steps s{w};
    s.Run(false, true, false);
    const WorldView::DeckFixture* chair = nullptr;
    for (const WorldView::DeckFixture& f : w.deckFixtures)
      if (f.type == 486) chair = &f;
    ASSERT_NE(chair, nullptr) << c.what;
    EXPECT_EQ(chair->dx, c.fx) << c.what;
    EXPECT_EQ(chair->dz, c.fz) << c.what;
  }
  // A chair in a corridor along x with no consoles faces along the corridor.
  WorldView w;
  DeckPlan p = DeckPlan::Make(1, 16, 1);
  p.Fill(0, 0, 0, 15, 15, test::kWall);
  p.Fill(0, 1, 5, 3, 5, 460);
  p.At(0, 1, 5) = 486;
  ASSERT_TRUE(bridgefix::Load(w, p));
  Steps s{w};
  s.Run(false, true, false);
  ASSERT_EQ(w.deckFixtures.size(), 1u);
  EXPECT_EQ(w.deckFixtures[0].dx, 1);
  EXPECT_EQ(w.deckFixtures[0].dz, 0);
}

TEST_F(Fixtures, ThreeHelmConsolesAgainstAWall) {
  DeckPlan p = Open();
  for (int x : {3, 4, 5}) p.At(0, x, 1) = 487;  // the hull wall at z 0 behind them
  ASSERT_TRUE(bridgefix::Load(v, p));
  Steps s{v};
  s.Run(false, true, false);
  ASSERT_EQ(v.deckFixtures.size(), 3u);
  for (const WorldView::DeckFixture& f : v.deckFixtures) {
    EXPECT_EQ(f.dx, 0);
    EXPECT_EQ(f.dz, 1);
  }
  const std::vector<Quad> q = s.Quads();
  // The body (blue-grey, 0.12..0.76): the middle spans its whole tile, the outer ones stop 0.05 short outside.
  auto body = [&](int x) {
    for (const Quad& k : q)
      if (k.Colour(kBlueGrey) && k.ny == 1 && k.y0 == 0.76f && k.x0 > x - 0.1f && k.x1 < x + 1.1f) return k;
    return Quad{};
  };
  EXPECT_FLOAT_EQ(body(4).x0, 4.0f);
  EXPECT_FLOAT_EQ(body(4).x1, 5.0f);
  EXPECT_FLOAT_EQ(body(3).x0, 3.05f);
  EXPECT_FLOAT_EQ(body(3).x1, 4.0f);
  EXPECT_FLOAT_EQ(body(5).x0, 5.0f);
  EXPECT_FLOAT_EQ(body(5).x1, 5.95f);
  // Fins 1.45 high on the open sides only: x 2.98..3.05 and 5.95..6.02.
  std::vector<float> fins;
  for (const Quad& k : q)
    if (k.Colour(kBlueGrey) && k.ny == 1 && k.y0 == 1.45f) fins.push_back(k.x0);
  ASSERT_EQ(fins.size(), 2u);
  EXPECT_NEAR(fins[0], 2.98f, 1e-5);
  EXPECT_NEAR(fins[1], 5.95f, 1e-5);
  // Wall displays on all three, helm displays (parameter 0), no status lights.
  EXPECT_EQ(Count(q, [](const Quad& k) { return k.material == 9 && k.param == 5 && k.y0 == 1.7f && k.y1 == 2.1f; }), 3);
  EXPECT_EQ(Count(q, [](const Quad& k) { return k.material == 9 && k.param == 0; }), 3);
  EXPECT_EQ(Count(q, [](const Quad& k) { return k.material == 9 && k.param == 6; }), 0);
  // Each kit path was looked for once.
  const std::string root = v.dataRoot;
  EXPECT_EQ(logcheck::LogCount("Kit model missing: " + root + "models/kit_st_487_1.vlm (procedural fallback)"), 1);
  for (const char* digits : {"011", "111", "101"})
    EXPECT_EQ(logcheck::LogCount("Kit model missing: " + root + "models/kit_console_" + digits + ".vlm"), 1) << digits;
  EXPECT_EQ(logcheck::LogCount("kit_fin_"), 0) << "fins are looked for only beside a station kit";
}

TEST_F(Fixtures, FreeStandingConsolesDisplaysAndStatusLights) {
  struct Case {
    int type;
    float display;  // the lower display's parameter
    bool light;
  };
  const std::vector<Case> cases = {{488, 5, true}, {487, 0, true}, {484, 5, true}, {483, 5, false}, {489, 0, false}};
  for (const Case& c : cases) {
    WorldView w;
    DeckPlan p = Open();
    p.At(0, 7, 7) = static_cast<std::uint32_t>(c.type);
    ASSERT_TRUE(bridgefix::Load(w, p));
    Steps s{w};
    s.Run(false, true, false);
    const std::vector<Quad> q = s.Quads();
    // The lower display slopes from y 0.8 to 1.05, the upper one (always parameter 5) from 1.12 to 1.54.
    const int lower = Count(q, [&](const Quad& k) { return k.material == 9 && k.y0 == 0.8f && k.y1 == 1.05f; });
    EXPECT_EQ(lower, 1) << c.type;
    EXPECT_EQ(Count(q, [&](const Quad& k) { return k.material == 9 && k.y0 == 0.8f && k.param == c.display; }), 1)
        << c.type;
    EXPECT_EQ(Count(q, [](const Quad& k) { return k.material == 9 && k.y0 == 1.12f && k.param == 5; }), 1) << c.type;
    EXPECT_EQ(Count(q, [](const Quad& k) { return k.material == 9 && k.param == 6 && k.y1 == 1.62f; }), c.light ? 5 : 0)
        << c.type;
    // Free-standing: fins 1.0 high on both sides, no wall display.
    EXPECT_EQ(Count(q, [](const Quad& k) { return k.Colour(kBlueGrey) && k.ny == 1 && k.y0 == 1.0f; }), 2) << c.type;
    EXPECT_EQ(Count(q, [](const Quad& k) { return k.y0 == 1.7f && k.y1 == 2.1f; }), 0) << c.type;
  }
}

TEST_F(Fixtures, KitModelsReplaceTheBoxes) {
  // The station kit of a helm console against a wall; its fin kit is missing.
  {
    WorldView w;
    w.dataRoot = test::FreshFolder("kit_station");
    test::WriteBytes(w.dataRoot + "models/kit_st_487_1.vlm", KitOf("m9pS"));
    DeckPlan p = Open();
    p.At(0, 4, 1) = 487;
    ASSERT_TRUE(bridgefix::Load(w, p));
    Steps s{w};
    s.Run(false, true, false);
    const std::vector<Quad> q = s.Quads();
    EXPECT_EQ(Count(q, [](const Quad&) { return true; }), 1) << "the kit alone";
    EXPECT_EQ(s.mesh.VertexCount(), 4u);
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(s.mesh.verts[i * 11 + 10], 5) << "the station kit's default";
    EXPECT_EQ(logcheck::LogCount("Kit model missing: " + w.dataRoot + "models/kit_fin_1.vlm (procedural fallback)"), 1);
  }
  // Only the console kit 0, 1, 1: the helm console with a console on its right and a wall behind.
  {
    WorldView w;
    w.dataRoot = test::FreshFolder("kit_console");
    test::WriteBytes(w.dataRoot + "models/kit_console_011.vlm", KitOf("m9pS"));
    DeckPlan p = Open();
    p.At(0, 4, 1) = 487;
    p.At(0, 5, 1) = 488;
    ASSERT_TRUE(bridgefix::Load(w, p));
    Steps s{w};
    s.Run(false, true, false);
    const std::vector<Quad> helm = On(s.Quads(), 4, 1);
    const int kit = Count(helm, [](const Quad& k) { return k.Colour(kKitRed); });
    EXPECT_EQ(kit, 1);
    EXPECT_EQ(Count(helm, [](const Quad& k) { return k.Colour(kKitRed) && k.param == 0 && k.material == 9; }), 1);
    EXPECT_EQ(Count(s.Quads(), [](const Quad& k) { return k.material == 9 && k.param == 6; }), 0);
    // The tactical console beside it (1, 0, 1) has no kit: boxes.
    EXPECT_GT(Count(s.Quads(), [](const Quad& k) { return k.Colour(kBlueGrey); }), 10);
  }
  // The console kit 0, 0, 0 under a free-standing engineering console: parameter 5, no status light.
  {
    WorldView w;
    w.dataRoot = test::FreshFolder("kit_free");
    test::WriteBytes(w.dataRoot + "models/kit_console_000.vlm", KitOf("m9pS"));
    DeckPlan p = Open();
    p.At(0, 7, 7) = 483;
    ASSERT_TRUE(bridgefix::Load(w, p));
    Steps s{w};
    s.Run(false, true, false);
    const std::vector<Quad> q = s.Quads();
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0].param, 5);
  }
  // The captain's chair kit (default parameter 3).
  {
    WorldView w;
    w.dataRoot = test::FreshFolder("kit_captain");
    test::WriteBytes(w.dataRoot + "models/kit_captain.vlm", KitOf("m8pS"));
    DeckPlan p = Open();
    p.At(0, 7, 7) = 486;
    ASSERT_TRUE(bridgefix::Load(w, p));
    Steps s{w};
    s.Run(false, true, false);
    const std::vector<Quad> q = s.Quads();
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0].param, 3);
  }
}

TEST_F(Fixtures, FurnitureTable) {
  struct Case {
    int x, z;
    std::uint32_t word;
    int quads;  // five a box
    int fx, fz;
  };
  DeckPlan p = Open();
  p.At(0, 12, 12) = 410;  // a teleporter block beside the first 468 (across a corner)
  const std::vector<Case> cases = {
      {2, 2, 491, 15, 0, 1},
      {5, 2, 492, 10, 0, 1},
      {8, 2, 493, 20, 0, 1},
      {11, 2, 494, 10, 0, 1},
      {2, 5, 495, 10, 0, -1},
      {5, 5, 496, 10, 0, 1},
      {8, 5, 497, 10, 0, -1},
      {11, 5, 498, 10, 0, 1},
      {2, 8, 501 | test::kDoor, 10, 0, 1},
      {11, 11, 468 | test::kDoor, 0, 0, 1},
      {5, 8, 468 | test::kDoor, 10, 0, 1},
      {8, 8, 460 | test::kDoor, 10, 0, 1},
      {2, 13, 491, 15, 0, -1},
  };
  for (const Case& c : cases) p.At(0, c.x, c.z) = c.word;
  p.Fill(0, 1, 14, 14, 14, test::kWall);
  p.At(0, 2, 12) = test::kWall;
  p.At(0, 1, 13) = test::kWall;
  p.At(0, 3, 13) = test::kWall;  // the last bunk: open floor two tiles off toward z - 1 and x + 1; the first wins
  ASSERT_TRUE(bridgefix::Load(v, p));
  Steps s{v};
  s.Run(false, true, false);
  const std::vector<Quad> all = s.Quads();
  for (const Case& c : cases) {
    const WorldView::DeckFixture* f = At(c.x, c.z);
    ASSERT_NE(f, nullptr) << c.word;
    EXPECT_EQ(static_cast<std::uint32_t>(f->type), c.word & 0x7fff);
    EXPECT_EQ(static_cast<int>(On(all, c.x, c.z).size()), c.quads) << c.word;
    EXPECT_EQ(f->dx, c.fx) << c.word;
    EXPECT_EQ(f->dz, c.fz) << c.word;
  }
  EXPECT_EQ(v.deckFixtures.size(), cases.size());
  // The washroom's cubicle is frosted glass; the 498 table has a wooden top, the 494 a metal one.
  const std::vector<Quad> wash = On(all, 5, 2);
  EXPECT_EQ(Count(wash, [](const Quad& k) { return k.material == 11 && k.y1 == 2.1f; }), 5);
  EXPECT_EQ(Count(On(all, 11, 5), [](const Quad& k) { return k.Colour(kWood) && k.material == 8; }), 5);
  EXPECT_EQ(Count(On(all, 11, 2), [](const Quad& k) { return k.material == 8; }), 0);
  // The desk's monitor and the cabinet's panel are screens on their front (parameter 3).
  EXPECT_EQ(Count(On(all, 8, 5), [](const Quad& k) { return k.material == 9 && k.param == 3; }), 1);
  EXPECT_EQ(Count(On(all, 8, 8), [](const Quad& k) { return k.material == 9 && k.param == 3; }), 1);
  // The lift pads are emitters (material 10).
  EXPECT_EQ(Count(On(all, 8, 2), [](const Quad& k) { return k.material == 10; }), 10);
}

TEST_F(Fixtures, PiecesOnTheDaisStandRaised) {
  DeckPlan p = Open();
  p.At(0, 7, 7) = 486;
  p.At(0, 9, 7) = 485;   // 2 tiles from the centre: the lower step
  p.At(0, 8, 7) = 483;   // 1 tile: the upper step
  p.At(0, 7, 11) = 491;  // 4 tiles: the floor
  ASSERT_TRUE(bridgefix::Load(v, p));
  Steps s{v};
  s.Run(false, true, false);
  ASSERT_TRUE(v.padOn);
  auto lowest = [&](int x, int z) {
    float y = 1e9f;
    for (const Quad& k : On(s.Quads(), x, z))
      if (k.Within(x - 0.1f, z - 0.6f, x + 1.1f, z + 1.6f)) y = std::min(y, k.y0);
    return y;
  };
  EXPECT_NEAR(lowest(9, 7), 0.18f, 1e-5);
  EXPECT_NEAR(lowest(8, 7), 0.36f, 1e-5);
  EXPECT_NEAR(lowest(7, 7), 0.36f, 1e-5);
  EXPECT_NEAR(lowest(7, 11), 0.0f, 1e-6);

  // Off the shown level the pieces stand on the floor.
  WorldView w;
  ASSERT_TRUE(bridgefix::Load(w, p));
  w.deckLevel = 1;
  Steps off{w};
  off.Run(false, true, false);
  float y = 1e9f;
  for (const Quad& k : On(off.Quads(), 9, 7)) y = std::min(y, k.y0);
  EXPECT_NEAR(y, 0.0f, 1e-6);
}

}  // namespace
