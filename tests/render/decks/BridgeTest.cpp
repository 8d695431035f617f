// The bridge of a deck build: the room flood, bridge sets and their outlines, the command dais, the
// curved bridge with its screen, the flat viewscreen, BridgeOutside and walking into the curved wall.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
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
using render::deck::OutlinePoint;
using test::DeckPlan;

constexpr float kScreen[3] = {0.02f, 0.02f, 0.03f};
constexpr float kRail[3] = {0.3f, 0.31f, 0.33f};
constexpr float kBezel[3] = {0.78f, 0.8f, 0.83f};

// A tiny kit: one triangle part.
std::string Kit(const char* part = "m4") {
  test::VlmPart p;
  p.name = part;
  p.rgba = {0.9f, 0.1f, 0.1f, 1};
  p.vertices = {{0, 0, 0, 0, 1, 0, 0, 0}, {1, 0, 0, 0, 1, 0, 0, 0}, {0, 0, 1, 0, 1, 0, 0, 0}};
  p.indices = {0, 1, 2};
  return test::KitBytes({p});
}

struct Bridge : testing::Test {
  test::FakeDevice dev;
  test::Install in{&dev};
  WorldView v;
  std::string root;
  void SetUp() override {
    root = test::FreshFolder("bridge");
    v.dataRoot = root;
  }
  void Write(const std::string& path, const std::string& bytes) { test::WriteBytes(root + path, bytes); }
};

TEST(BridgeText, OutlineReadsWholeLinesAndSkipsComments) {
  // A long line's tail is not another point; "#" lines and unreadable ones are skipped.
  const std::string longLine = "1 2" + std::string(130, ' ') + "7 8";
  const std::vector<OutlinePoint> p =
      render::deck::ReadOutline("# 9 9\n-1.5 2\r\n\nx 3\n" + longLine + "\n4 5 extra\n6\n0.5 -0.25");
  ASSERT_EQ(p.size(), 4u);
  const float want[4][2] = {{-1.5f, 2}, {1, 2}, {4, 5}, {0.5f, -0.25f}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(p[i].side, want[i][0]) << i;
    EXPECT_FLOAT_EQ(p[i].forward, want[i][1]) << i;
  }
}

TEST(BridgeText, EvenOddOutline) {
  // A square -2..2 and a notch: horizontal edges (equal forward values) never count.
  const std::vector<OutlinePoint> square = {{-2, -2}, {2, -2}, {2, 2}, {-2, 2}};
  const std::vector<OutlinePoint> notch = {{-2, -2}, {2, -2}, {2, 2}, {0, 0}, {-2, 2}};
  struct Case {
    const std::vector<OutlinePoint>* poly;
    float side, forward;
    bool inside;
  };
  const std::vector<Case> cases = {
      {&square, 0, 0, true},  {&square, 1.9f, 1.9f, true}, {&square, 2.1f, 0, false},
      {&square, 0, -2, true}, {&square, 0, 2, false},      {&square, -3, 0, false},
      {&notch, 0, 1, false},  {&notch, 1.5f, 1, true},     {&notch, 0, -1, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(render::deck::InsideOutline(*c.poly, c.side, c.forward), c.inside) << c.side << "," << c.forward;
}

TEST_F(Bridge, FloodStopsAt400TilesAChairAndChairsAccumulate) {
  // One room of 25 x 25 = 625 tiles; a door tile in it is never flooded.
  DeckPlan p = DeckPlan::Make(1, 27, 1);
  p.Room(0, 0, 0, 26, 26, 460);
  p.At(0, 1, 1) = 486;
  ASSERT_TRUE(bridgefix::Load(v, p));
  Steps one{v};
  one.Run(false, false, false);
  EXPECT_EQ(one.work.bridgeTiles, 400);
  p.At(0, 25, 25) = 486;
  ASSERT_TRUE(bridgefix::Load(v, p));
  Steps two{v};
  two.Run(false, false, false);
  EXPECT_EQ(two.work.bridgeTiles, 625);
  int marked = 0;
  for (std::uint8_t m : two.work.bridgeRoom) marked += m;
  EXPECT_EQ(marked, 625);
  // The pushed order (x + 1 first, popped last) fills the chair's column first: the first chair marks
  // whole columns from x 1.
  EXPECT_TRUE(one.work.InRoom(27, 1, 25));
  EXPECT_FALSE(one.work.InRoom(27, 25, 25));
}

TEST_F(Bridge, FiveByTwelveRoomGetsTheCurveAndItsScreen) {
  ASSERT_TRUE(bridgefix::Load(v, bridgefix::BridgePlan()));
  Steps s{v};
  s.Run();
  EXPECT_EQ(s.work.bridgeTiles, bridgefix::kBridgeTiles);
  ASSERT_TRUE(v.bridgeCurveOn);
  EXPECT_EQ(v.bridgeCurveLevel, 0);
  EXPECT_FLOAT_EQ(v.bridgeRadiusSide, 4.8f);
  EXPECT_FLOAT_EQ(v.bridgeRadiusForward, 3.8f);
  EXPECT_FLOAT_EQ(v.bridgeCentreSide, 8);
  EXPECT_FLOAT_EQ(v.bridgeCentreForward, 3);
  EXPECT_EQ(v.bridgeFacing[0], 0);
  EXPECT_EQ(v.bridgeFacing[1], 1);
  EXPECT_EQ(v.bridgeRoomMask, s.work.bridgeRoom);
  EXPECT_EQ(logcheck::LogCount("Bridge curve: a=4.80 b=3.80 centre u=8.00 w=3.00, 60 bridge tiles, curved screen 1"),
            1);
  EXPECT_EQ(logcheck::LogCount("Bridge viewscreen"), 0);

  const std::vector<Quad> q = s.Quads();
  // Ten wall and ring pieces of 72 segments each.
  EXPECT_EQ(Count(q, [](const Quad& k) { return k.ny == 0 && k.y0 == 0 && k.y1 == 2.6f && k.material == 1; }), 72);
  EXPECT_EQ(Count(q, [](const Quad& k) { return k.material == 4 && k.y0 == 0.3f && k.y1 == 0.34f; }), 72);
  // The screen: starfield columns around the chair's line of sight, all on the wall in front of the chair.
  int screen = 0;
  for (const Quad& k : q) {
    if (!(k.material == 9 && k.param == 4)) continue;
    ++screen;
    EXPECT_TRUE(k.Colour(kScreen));
    EXPECT_GT(k.z0, 5.5f);
    EXPECT_LT(k.nz, 0) << "faces the room";
    EXPECT_GE(k.y0, 0.95f);
    EXPECT_LE(k.y1, 2.17f);
  }
  EXPECT_GT(screen, 30);
  EXPECT_LT(screen, 48);
  EXPECT_EQ(Count(q, [](const Quad& k) { return k.material == 9 && k.param == 6 && k.y0 == 0.64f; }), 48);
  EXPECT_GT(Count(q, [](const Quad& k) { return k.material == 4 && k.Colour(kBezel); }), 96);
  // The screen stands just in front of the wall: every corner inside the ellipse, none more than 0.02 in.
  for (std::size_t i = 0; i + 11 <= s.mesh.verts.size(); i += 11) {
    const float* f = &s.mesh.verts[i];
    if (!(f[9] == 9 && f[10] == 4)) continue;
    const float w = (f[0] - 8) / 4.8f, u = (f[2] - 3) / 3.8f, e = w * w + u * u;
    EXPECT_LT(e, 1.0f);
    EXPECT_GT(e, 0.99f);
  }
}

TEST_F(Bridge, SmallRoomsAndBlockedChairsTakeTheFlatScreen) {
  // 19 tiles: no curve; the flat screen on the wall ahead.
  DeckPlan small = DeckPlan::Make(1, 12, 1);
  small.Fill(0, 0, 0, 11, 11, test::kWall);
  small.Fill(0, 1, 1, 5, 4, 460);  // 5 x 4 = 20 tiles, minus one wall tile
  small.At(0, 5, 4) = test::kWall;
  small.At(0, 3, 1) = 486;
  small.At(0, 3, 3) = 487;
  ASSERT_TRUE(bridgefix::Load(v, small));
  Steps s{v};
  s.Run();
  EXPECT_EQ(s.work.bridgeTiles, 19);
  EXPECT_FALSE(v.bridgeCurveOn);
  EXPECT_EQ(logcheck::LogCount("Bridge curve"), 0);
  EXPECT_EQ(logcheck::LogCount("Bridge viewscreen: deck 0 wall 3 tiles away dir 0,1"), 1);
  // The procedural screen on the wall face z = 5, facing the chair.
  const std::vector<Quad> q = s.Quads();
  const int screens = Count(q, [](const Quad& k) {
    return k.material == 9 && k.param == 4 && k.Colour(kScreen) && k.nz == -1 && std::fabs(k.z0 - 4.89f) < 1e-4f;
  });
  EXPECT_EQ(screens, 1);

  // The curved room with a pillar straight ahead of the chair: the curve but no curved screen, so a flat screen.
  WorldView w;
  w.dataRoot = root;
  DeckPlan blocked = bridgefix::BridgePlan();
  blocked.At(0, 7, 5) = test::kWall;
  ASSERT_TRUE(bridgefix::Load(w, blocked));
  Steps b{w};
  b.Run();
  EXPECT_TRUE(w.bridgeCurveOn);
  EXPECT_EQ(logcheck::LogCount("59 bridge tiles, curved screen 0"), 1);
  // Only the flat screen's face: no curved columns.
  EXPECT_EQ(Count(b.Quads(), [](const Quad& k) { return k.material == 9 && k.param == 4; }), 1);
  EXPECT_EQ(logcheck::LogCount("Bridge viewscreen: deck 0 wall 5 tiles away dir -1,0"), 1);
}

TEST_F(Bridge, FlatScreenOnlyOneToTenTilesAway) {
  // A chair at the end of a one-wide corridor of n tiles along +z, walled everywhere else.
  for (int n : {0, 1, 10, 11}) {
    WorldView w;
    w.dataRoot = root;
    DeckPlan p = DeckPlan::Make(1, 16, 1);
    p.Fill(0, 0, 0, 15, 15, test::kWall);
    p.At(0, 1, 1) = 486;
    for (int k = 1; k <= n; ++k) p.At(0, 1, 1 + k) = 460;
    ASSERT_TRUE(bridgefix::Load(w, p));
    Steps s{w};
    s.Run();
    const bool want = n >= 1 && n <= 10;
    const std::string line = "Bridge viewscreen: deck 0 wall " + std::to_string(n) + " tiles away dir 0,1";
    EXPECT_EQ(logcheck::LogCount(line), want ? 1 : 0) << n;
    EXPECT_EQ(Count(s.Quads(), [](const Quad& k) { return k.param == 4 && k.material == 9; }), want ? 1 : 0) << n;
  }
}

TEST_F(Bridge, FlatScreenKitFacesTheChair) {
  DeckPlan p = DeckPlan::Make(1, 16, 1);
  p.Fill(0, 0, 0, 15, 15, test::kWall);
  p.At(0, 1, 1) = 486;
  for (int k = 1; k <= 3; ++k) p.At(0, 1 + k, 1) = 460;  // three tiles toward +x, the wall face at x 5
  Write("models/kit_viewscreen.vlm", Kit("m9pS"));
  ASSERT_TRUE(bridgefix::Load(v, p));
  Steps s{v};
  s.Run();
  EXPECT_EQ(logcheck::LogCount("Bridge viewscreen: deck 0 wall 3 tiles away dir 1,0"), 1);
  // The kit's triangle (x 0..1, z 0..1 in its frame) turned to face -x from (5, 1.5), parameter 4.
  bool found = false;
  for (std::size_t i = 0; i + 33 <= s.mesh.verts.size(); i += 11) {
    const float* f = &s.mesh.verts[i];
    if (!(f[6] == 0.9f && f[9] == 9)) continue;
    found = true;
    EXPECT_EQ(f[10], 4);
    EXPECT_LE(f[0], 5.0f);
    EXPECT_GE(f[0], 4.0f);
    EXPECT_GE(f[2], 1.5f);
    EXPECT_LE(f[2], 2.5f);
  }
  EXPECT_TRUE(found);
}

TEST_F(Bridge, DaisRailingOpensTowardTheNearestDoor) {
  // The door straight ahead in +x: octant 0, both rails at angle 0 missing, all eight posts.
  DeckPlan p = DeckPlan::Make(1, 16, 1);
  p.Fill(0, 0, 0, 15, 15, test::kWall);
  p.Fill(0, 1, 1, 9, 9, 460);
  p.At(0, 5, 5) = 486;
  p.At(0, 10, 5) = 480 | test::kDoor;
  p.At(0, 11, 5) = 480;
  p.At(0, 5, 12) = 480 | test::kDoor;  // farther away, and outside the room
  ASSERT_TRUE(bridgefix::Load(v, p));
  Steps s{v};
  s.Run(true, false, false);
  ASSERT_TRUE(v.padOn);
  EXPECT_EQ(v.padX, 5.5f);
  EXPECT_EQ(v.padZ, 5.5f);
  EXPECT_EQ(v.padLevel, 0);
  EXPECT_EQ(s.work.doorOctant, 0);
  const std::vector<Quad> q = s.Quads();
  // Each box has five quads; rails are 0.08 or 0.04 tall, posts 0.98.
  const int posts = Count(q, [](const Quad& k) { return k.Colour(kRail) && std::fabs(k.y1 - k.y0 - 0.98f) < 1e-4f; });
  EXPECT_EQ(posts, 8 * 4);  // four upright faces a post
  const int rails = Count(q, [](const Quad& k) { return k.Colour(kRail) && k.ny == 1 && k.y1 < 1.15f && k.y0 > 0.6f; });
  EXPECT_EQ(rails, 14);
  // None of the rails stands at angle 0 (x = 5.5 + 2.16).
  EXPECT_EQ(
      Count(q,
            [](const Quad& k) { return k.Colour(kRail) && k.ny == 1 && k.x0 > 7.6f && k.y0 > 0.6f && k.y1 < 1.15f; }),
      0);
  // The two steps' tops (eight wedges each) and eight edge strips.
  EXPECT_EQ(Count(q, [](const Quad& k) { return k.material == 6 && k.ny == 1 && k.y1 == 0.36f; }), 8);
  EXPECT_EQ(Count(q, [](const Quad& k) { return k.ny == 1 && k.y0 == 0.18f && k.y1 == 0.18f && k.material == 4; }), 8);
  constexpr float kGold[3] = {0.45f, 0.4f, 0.05f};
  EXPECT_EQ(Count(q, [&](const Quad& k) { return k.Colour(kGold) && k.ny == 1 && k.y1 == 0.192f; }), 8);

  // No door anywhere: (0, 1), octant 2.
  WorldView w;
  p.At(0, 10, 5) = test::kWall;
  p.At(0, 5, 12) = test::kWall;
  ASSERT_TRUE(bridgefix::Load(w, p));
  Steps n{w};
  n.Run(true, false, false);
  EXPECT_EQ(n.work.doorOctant, 2);
}

TEST_F(Bridge, SetsFromTheDeckOrTheMapOutline) {
  DeckPlan p = DeckPlan::Make(2, 16, 2);
  for (int lv : {0, 1}) {
    p.Fill(lv, 0, 0, 15, 15, test::kWall);
    p.Fill(lv, 1, 1, 14, 14, 460);
    p.At(lv, 7, 7) = 486;
    p.At(lv, 6, 3) = 487;  // consoles at (-1, -4) and (1, -4): the set faces (0, -1)
    p.At(lv, 8, 3) = 488;
  }
  p.At(0, 7, 8) = 490 | test::kDoor;  // a door in the outline (490 with the flag: a door in an open room)
  p.At(0, 9, 7) = 491;                // a bunk inside the outline
  // Map outline: a square of 2.5 around the chair; deck 1 has its own outline of two points only.
  Write("models/bridge_5.txt", "# the bridge\n-2.5 -2.5\n2.5 -2.5\n2.5 2.5\n-2.5 2.5\n");
  Write("models/bridge_5.vlm", Kit());
  Write("models/bridge_5_1.txt", "-2 -2\n2 2\n");
  Write("models/bridge_5_1.vlm", Kit());
  ASSERT_TRUE(bridgefix::Load(v, p));
  Steps s{v};
  s.Run();
  ASSERT_NE(s.work.setKit, nullptr);
  EXPECT_EQ(s.work.setFx, 0);
  EXPECT_EQ(s.work.setFz, -1);
  EXPECT_EQ(logcheck::LogCount("Bridge set: map 5, model models/bridge_5.vlm, origin 7.5,7.5 facing 0,-1"), 1);
  EXPECT_FALSE(v.padOn);
  EXPECT_FALSE(v.bridgeCurveOn);
  // 5 x 5 tile centres inside, less the door.
  int masked = 0;
  for (std::uint8_t m : s.work.setMask) masked += m;
  EXPECT_EQ(masked, 24);
  EXPECT_FALSE(s.work.InSet(16, 7, 8));
  EXPECT_TRUE(s.work.InSet(16, 9, 7));
  // Fixtures inside are listed without geometry; the consoles outside keep theirs; the set model is placed.
  ASSERT_EQ(v.deckFixtures.size(), 4u);
  const std::vector<Quad> q = s.Quads();
  EXPECT_EQ(Count(q, [](const Quad& k) { return k.Within(6.9f, 6.9f, 10.1f, 8.1f) && k.material == 8; }), 0);
  EXPECT_GT(Count(q, [](const Quad& k) { return k.Within(6, 3, 7, 4); }), 10);
  EXPECT_EQ(s.mesh.indices.size() % 3, 0u);

  // The whole build: masked tiles get no floor, the door inside keeps its floor and frame.
  v.BuildDeck(0);
  const test::FakeDevice::Buffer* b = dev.BufferOf(v.deckVbo);
  ASSERT_NE(b, nullptr);
  std::vector<float> f(b->data.size() / 4);
  std::memcpy(f.data(), b->data.data(), f.size() * 4);
  const std::vector<Quad> all = bridgefix::Quads(f);
  EXPECT_EQ(Count(all, [](const Quad& k) { return k.ny == 1 && k.y1 == 0 && k.Within(7, 7, 8, 8); }), 0);
  EXPECT_EQ(Count(all, [](const Quad& k) { return k.ny == 1 && k.y1 == 0 && k.Within(7, 8, 8, 9); }), 1);
  EXPECT_EQ(v.deckDoors.size(), 1u);
  EXPECT_EQ(logcheck::LogCount("Deck 0 of map 5: 196 floor tiles, 4 fixtures, 1 doors"), 1);

  // Deck 1: its own outline of two points gives no set (the map file is not used then): the dais.
  WorldView w;
  w.dataRoot = root;
  ASSERT_TRUE(bridgefix::Load(w, p));
  w.deckLevel = 1;
  Steps one{w};
  one.t.level = 1;
  one.t.mesh = &one.mesh;
  render::deck::CollectCandidates(one.t, one.work);
  render::deck::FloodBridge(one.t, one.work);
  render::deck::SetUpBridge(w, one.t, one.work);
  EXPECT_EQ(one.work.setKit, nullptr);
  EXPECT_TRUE(w.padOn);
  EXPECT_EQ(w.padLevel, 1);
}

TEST_F(Bridge, SetFacesUpWithoutConsolesAndNeedsItsModel) {
  DeckPlan p = DeckPlan::Make(1, 16, 1);
  p.Room(0, 0, 0, 15, 15, 460);
  p.At(0, 7, 7) = 486;
  p.At(0, 7, 14) = 487;  // 7 tiles away: not counted
  Write("models/bridge_5.txt", "-1 -1\n1 -1\n0 1\n");
  Write("models/bridge_5.vlm", Kit());
  ASSERT_TRUE(bridgefix::Load(v, p));
  Steps s{v};
  s.Run();
  ASSERT_NE(s.work.setKit, nullptr);
  EXPECT_EQ(logcheck::LogCount("origin 7.5,7.5 facing 0,1"), 1);
  // The model is placed at the chair facing (0, 1), its parameters below 0 made 5.
  EXPECT_GT(Count(s.Quads(), [](const Quad&) { return true; }), 0);

  // Without the model: no set, the missing model logged once however often the deck is built.
  WorldView w;
  w.dataRoot = test::FreshFolder("bridge_nomodel");
  test::WriteBytes(w.dataRoot + "models/bridge_5.txt", "-1 -1\n1 -1\n0 1\n");
  ASSERT_TRUE(bridgefix::Load(w, p));
  for (int i = 0; i < 2; ++i) {
    Steps none{w};
    none.Run();
    EXPECT_EQ(none.work.setKit, nullptr);
    EXPECT_TRUE(w.padOn);
  }
  EXPECT_EQ(logcheck::LogCount("Kit model missing: " + w.dataRoot + "models/bridge_5.vlm (procedural fallback)"), 1);
}

TEST_F(Bridge, OutsideTheCurveTable) {
  ASSERT_TRUE(bridgefix::Load(v, bridgefix::BridgePlan()));
  Steps s{v};
  s.Run();
  ASSERT_TRUE(v.bridgeCurveOn);
  struct Case {
    float x, z, margin;
    bool outside;
  };
  const std::vector<Case> cases = {
      {8, 5, 0, false},        // the middle of the room
      {8, 6.7f, 0, false},     // just inside the front of the ellipse (3 + 3.8)
      {8, 6.7f, 0.22f, true},  // the same point against the shrunk ellipse
      {2.5f, 6.5f, 0, true},   // a front corner, behind the curved wall
      {2.5f, 3.2f, 0, true},   // a back corner: w = -5.5 is beyond the side radius
      {7.5f, 2.5f, 0, false},  // the door: not in the room mask
      {8, 3, 0, false},        // on the centre line (u = 0)
      {-1, 5, 0, false},       // off the deck
  };
  for (const Case& c : cases)
    EXPECT_EQ(v.BridgeOutside(c.x, c.z, c.margin), c.outside) << c.x << "," << c.z << " margin " << c.margin;
  v.deckLevel = 1;
  EXPECT_FALSE(v.BridgeOutside(2.5f, 6.5f, 0)) << "another level";
  v.deckLevel = 0;
  v.bridgeCurveOn = false;
  EXPECT_FALSE(v.BridgeOutside(2.5f, 6.5f, 0));
}

TEST_F(Bridge, WalkingStopsAtTheCurvedWall) {
  ASSERT_TRUE(bridgefix::Load(v, bridgefix::BridgePlan()));
  v.BuildDeck(0);
  ASSERT_TRUE(v.bridgeCurveOn);
  float x = 0, z = 0;
  // From the middle toward the front left corner: stopped where the shrunk ellipse ends.
  ASSERT_TRUE(v.ClipWalk(800, 500, 250, 750, &x, &z));
  EXPECT_FALSE(v.BridgeOutside(x / 100, z / 100, 0.22f));
  EXPECT_GT(x, 300);
  // Straight ahead the floor ends at the ellipse, not at the room's last row.
  ASSERT_TRUE(v.ClipWalk(1000, 400, 1000, 790, &x, &z));
  EXPECT_LT(z, 660);
  EXPECT_GT(z, 560);
  // One standing in the wall zone may walk out of it.
  ASSERT_TRUE(v.ClipWalk(250, 750, 700, 500, &x, &z));
  EXPECT_NEAR(x, 700, 1);
}

}  // namespace
