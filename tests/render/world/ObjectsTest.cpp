// The frame's objects on an injected steady clock: map folding and loading, the deck level
// following the own height, own smoothing, walkers over a walk grid, gliding, facing, camera
// follow and transporter beams.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "nav/Maps.h"
#include "render/world/WorldView.h"
#include "tests/nav/NavFiles.h"
#include "tests/render/LogLines.h"
#include "tests/support/FakeDevice.h"
#include "tests/support/WorldFixtures.h"

namespace {

using logcheck::LogCount;
using render::WorldView;

constexpr float kPi = 3.14159265358979f;

struct Objects : testing::Test {
  test::FakeDevice dev;
  test::Install in{&dev};
  WorldView v;
  double t = 1000;
  void SetUp() override {
    v.steadyClock = [this] { return t; };
  }
  static net::DrawObject Own(float x, float z, std::uint32_t map = 0, std::uint32_t deck = 0) {
    net::DrawObject o;
    o.id = 1;
    o.kind = 5;
    o.model = 11001;
    o.own = true;
    o.x = x;
    o.z = z;
    o.map = map;
    o.deck = deck;
    return o;
  }
  static net::DrawObject Person(std::uint32_t id, float x, float z) {
    net::DrawObject o;
    o.id = id;
    o.kind = 5;
    o.model = 11003;
    o.x = x;
    o.z = z;
    return o;
  }
  // One call dt seconds after the previous one.
  void Step(std::vector<net::DrawObject> list, float y = 0, double dt = 0.05) {
    t += dt;
    float ox = 0, oz = 0;
    for (const net::DrawObject& o : list)
      if (o.own) ox = o.x, oz = o.z;
    v.SetObjects(std::move(list), ox, y, oz);
  }
  const net::DrawObject* Shown(std::uint32_t id) const {
    for (const net::DrawObject& o : v.objects)
      if (o.id == id) return &o;
    return nullptr;
  }
};

TEST_F(Objects, FoldsServerMapNumbers) {
  const std::uint32_t cases[][2] = {{200, 200}, {220, 220}, {221, 200}, {259, 217}, {260, 260}, {269, 269}, {275, 265},
                                    {290, 301}, {304, 264}, {0, 0},     {500, 500}, {280, 301}, {299, 301}, {270, 260}};
  for (const auto& c : cases) EXPECT_EQ(WorldView::FoldMap(c[0]), c[1]) << c[0];
}

TEST_F(Objects, MissingMapLogsOnceAndKeepsTheScene) {
  v.dataRoot = test::FreshFolder("objects-missing");
  for (int i = 0; i < 4; ++i) Step({Own(100, 100, 555)});
  EXPECT_EQ(LogCount("Map 555: no data/maps/map555.deck or .hmap - keeping the current scene"), 1);
  EXPECT_EQ(v.missingMap, 555u);
  EXPECT_EQ(v.mapId, 0u);
  // Another missing map logs its own line; a folded number is looked for under its folded name.
  Step({Own(100, 100, 221)});
  EXPECT_EQ(LogCount("Map 200: no data/maps/map200.deck"), 1);
  EXPECT_EQ(v.missingMap, 200u);
}

TEST_F(Objects, BadDeckFileFallsThroughToTheGroundMap) {
  const std::string root = test::FreshFolder("objects-maps");
  v.dataRoot = root;
  test::WriteBytes(root + "maps/map100.deck", "not a deck plan");
  test::WriteBytes(root + "maps/map100.hmap", test::HmapBytes(8, 8, 0, std::vector<std::uint16_t>(64, 120)));
  Step({Own(300, 300, 100)});
  EXPECT_EQ(v.mapId, 100u);
  EXPECT_FALSE(v.deckMode);
  EXPECT_EQ(v.heights.size(), 64u);
  EXPECT_EQ(LogCount("Map 100: no data"), 0);
}

TEST_F(Objects, DeckPlanComesBeforeTheGroundMap) {
  const std::string root = test::FreshFolder("objects-deck");
  v.dataRoot = root;
  std::string plan = "DCK1";
  for (int v16 : {1, 8, 8, 8}) plan += {static_cast<char>(v16), 0};
  for (int i = 0; i < 64; ++i) plan += std::string("\x01\0\0\0", 4);
  test::WriteBytes(root + "maps/map501.deck", plan);
  test::WriteBytes(root + "maps/map501.hmap", test::HmapBytes(8, 8, 0, std::vector<std::uint16_t>(64, 120)));
  Step({Own(300, 300, 501)});
  EXPECT_EQ(v.mapId, 501u);
  EXPECT_TRUE(v.deckMode);
}

TEST_F(Objects, BuildingsOfTheGroundMapGoToTheWalkGrids) {
  v.mapId = 7301;
  auto building = [](std::uint32_t id, std::uint32_t model, float x, float z, float rot, std::uint32_t map) {
    net::DrawObject o;
    o.id = id;
    o.kind = 6;
    o.model = model;
    o.x = x;
    o.z = z;
    o.walkTime = rot;
    o.map = map;
    return o;
  };
  const std::vector<net::DrawObject> list = {building(3, 500, 1250, 880, 90.7f, 7301),
                                             building(4, 413, 100, 100, 0, 7301), building(5, 414, 1000, 1000, 0, 7302),
                                             building(6, 414, 250, 350, 180, 7301)};
  Step(list);  // the registry reads the map's grid on this first report
  Step(list, 0, 0.05);
  EXPECT_FLOAT_EQ(v.animStep, 2.6f * 0.05f);
  {
    nav::Maps& m = nav::Maps::Get();
    std::lock_guard lock(m.mutex);
    const std::vector<nav::Maps::Building> want = {{414, 2, 3, 180}, {500, 12, 8, 90}};
    EXPECT_EQ(m.buildings[7301], want);
  }
  // Frames longer than 0.1 s open doors no faster.
  Step({}, 0, 0.2);
  EXPECT_FLOAT_EQ(v.animStep, 0.26f);
}

TEST_F(Objects, DeckLevelFollowsTheOwnHeight) {
  v.deckMode = true;
  v.deckCount = 3;
  for (int i = 0; i < 3; ++i) Step({Own(500, 500, 0, 1)}, 151);
  EXPECT_EQ(v.deckLevel, 2);
  EXPECT_EQ(Shown(1)->deck, 2u);
  EXPECT_EQ(LogCount("Deck level follows own position: 1 -> 2 (y=151)"), 1);
  // Height 250 rounds to level 3, which the plan does not have: the server's level stands.
  Step({Own(500, 500, 0, 1)}, 250);
  EXPECT_EQ(v.deckLevel, 1);
  EXPECT_EQ(LogCount("Deck level follows"), 1);
  // Off the level by half a level: the rise is 2.5 times the fraction.
  EXPECT_NEAR(v.ownRise, 2.5f * (2.5f - 3.0f), 1e-5f);
  Step({Own(500, 500, 0, 1)}, 100.3f);
  EXPECT_FLOAT_EQ(v.ownRise, 0);
}

TEST_F(Objects, OwnSmoothingEasesJumpsAndSnaps) {
  Step({Own(1000, 1000)}, 0, 0.016);
  EXPECT_FLOAT_EQ(Shown(1)->x, 1000);
  Step({Own(1100, 1000)}, 0, 0.016);
  const float a = 1 - std::exp(-11 * 0.016f);
  EXPECT_NEAR(Shown(1)->x, 1000 + 100 * a, 0.05f);
  EXPECT_NEAR(v.ownPos.x, Shown(1)->x / 100, 1e-4f);
  // A jump of more than 5 tiles shows at once.
  Step({Own(1700, 1000)}, 0, 0.016);
  EXPECT_FLOAT_EQ(Shown(1)->x, 1700);
  // A change of level or map shows at once as well.
  Step({Own(1800, 1000, 0, 1)}, 0, 0.016);
  EXPECT_FLOAT_EQ(Shown(1)->x, 1800);
  Step({Own(1900, 1000, 7, 1)}, 0, 0.016);
  EXPECT_FLOAT_EQ(Shown(1)->x, 1900);
  // Close in: snaps below one hundredth.
  for (int i = 0; i < 200; ++i) Step({Own(1950, 1000, 7, 1)}, 0, 0.016);
  EXPECT_FLOAT_EQ(Shown(1)->x, 1950);
}

TEST_F(Objects, OthersGlideAndJumpPastFortyTiles) {
  Step({Person(5, 1000, 1000)});
  Step({Person(5, 1200, 1000)}, 0, 0.05);
  const float a = 1 - std::exp(-9 * 0.05f);
  EXPECT_NEAR(Shown(5)->x, 1000 + 200 * a, 0.01f);
  Step({Person(5, 1000 + 200 * a + 2500, 1000 + 1600)});  // 41 tiles in x + z
  EXPECT_FLOAT_EQ(Shown(5)->x, 1000 + 200 * a + 2500);
  // Another map: at once.
  net::DrawObject o = Person(5, 9000, 1600);
  Step({o});
  o.x = 9100;
  o.map = 3;
  Step({o});
  EXPECT_FLOAT_EQ(Shown(5)->x, 9100);
  // Leaving the list forgets the shown position and its map.
  Step({});
  EXPECT_EQ(v.shownPos.count(5), 0u);
  EXPECT_EQ(v.shownMap.count(5), 0u);
}

// Walkers over a 20 x 20 surface grid with a wall at column 10 for rows 0..14 and a closed 6 x 6 block at
// 14..19 x 14..19 (ground map numbers of their own per test, the registry being process-wide).
struct Walkers : Objects {
  static std::uint32_t NextMap() {
    static std::uint32_t n = 7100;
    return ++n;
  }
  std::uint32_t map = NextMap();
  void SetUp() override {
    Objects::SetUp();
    const std::string dir = test::FreshFolder("walkers");
    navtest::Bytes cells(400, 1);
    for (int z = 0; z < 15; ++z) cells[z * 20 + 10] = 0;
    for (int z = 14; z < 20; ++z)
      for (int x = 14; x < 20; ++x) cells[z * 20 + x] = 0;
    test::WriteBytes(dir + "maps/x", "");
    navtest::WriteFile(dir + "maps/map" + std::to_string(map) + ".kxw", navtest::SurfaceKxw(20, 20, cells));
    nav::Maps::SetFolder(dir);
  }
  net::DrawObject Walker(std::uint32_t serial, int tx, int tz, float x, float z, std::uint32_t model = 11003) {
    net::DrawObject o = Person(9, x, z);
    o.model = model;
    o.map = map;
    o.hasWalk = true;
    o.walkSerial = serial;
    o.destX = tx;
    o.destZ = tz;
    return o;
  }
};

TEST_F(Walkers, RouteGoesRoundTheWallAtEachSpeed) {
  const struct {
    std::uint32_t model;
    float speed;
  } cases[] = {{11003, 180}, {11114, 270}, {11111, 360}};
  for (const auto& c : cases) {
    v.pw.clear();
    Step({Walker(1, 0, 0, 500, 500, c.model)});
    Step({Walker(2, 1500, 500, 500, 500, c.model)});
    ASSERT_FALSE(v.pw[9].route.empty()) << c.model;
    const net::DrawObject* s = Shown(9);
    EXPECT_NEAR(std::hypot(s->x - 500, s->z - 500), c.speed * 0.05f, 0.5f) << c.model;
    bool crossed = false;
    float lastX = s->x, lastZ = s->z;
    for (int i = 0; i < 400 && !(Shown(9)->x == 1500 && Shown(9)->z == 500); ++i) {
      Step({Walker(2, 1500, 500, 500, 500, c.model)});
      s = Shown(9);
      EXPECT_LE(std::hypot(s->x - lastX, s->z - lastZ), c.speed * 0.05f + 0.5f);
      const int cx = static_cast<int>(std::floor((s->x + 50) / 100)),
                cz = static_cast<int>(std::floor((s->z + 50) / 100));
      crossed |= cx == 10 && cz < 15;
      lastX = s->x;
      lastZ = s->z;
    }
    EXPECT_FLOAT_EQ(Shown(9)->x, 1500) << c.model;
    EXPECT_FLOAT_EQ(Shown(9)->z, 500) << c.model;
    EXPECT_FALSE(crossed) << c.model;
  }
  EXPECT_EQ(v.pwN[0], 3u);
  EXPECT_EQ(v.pwN[1], 3u);
}

TEST_F(Walkers, UnreachableTargetIsReachedInTheSameFrame) {
  Step({Walker(1, 0, 0, 500, 500)});
  Step({Walker(2, 1700, 1700, 500, 500)});
  EXPECT_FLOAT_EQ(Shown(9)->x, 1700);
  EXPECT_FLOAT_EQ(Shown(9)->z, 1700);
  EXPECT_EQ(v.pwN[2], 1u);
  EXPECT_TRUE(v.pw[9].route.empty());
}

TEST_F(Walkers, NewOrderStartsFromTheShownSpot) {
  Step({Walker(1, 0, 0, 500, 500)});
  Step({Walker(2, 500, 1200, 500, 500)});
  for (int i = 0; i < 5; ++i) Step({Walker(2, 500, 1200, 500, 500)});
  const float z0 = Shown(9)->z;
  ASSERT_GT(z0, 540);
  // New order back to where it came from: it walks from where it is shown, not from the reported spot.
  Step({Walker(3, 500, 300, 500, 500)});
  EXPECT_NEAR(Shown(9)->z, z0 - 9, 0.5f);
  EXPECT_FLOAT_EQ(Shown(9)->x, 500);
}

TEST_F(Walkers, DriftMissingFrameForgettingAndLiftCars) {
  Step({Walker(1, 0, 0, 500, 500)});
  Step({Walker(2, 1500, 500, 500, 500)});
  // Reported more than 50 tiles off: put on its spot.
  Step({Walker(2, 1500, 500, 500, 5600)});
  EXPECT_FLOAT_EQ(Shown(9)->z, 5600);
  EXPECT_EQ(v.pwN[3], 1u);
  // Missing for a frame: reset to the reported spot, route dropped.
  Step({Walker(2, 1500, 500, 800, 800)});
  Step({});
  Step({Walker(2, 1500, 500, 800, 800)});
  EXPECT_FLOAT_EQ(Shown(9)->x, 800);
  EXPECT_TRUE(v.pw[9].route.empty());
  // Forgotten after 600 calls without it.
  for (int i = 0; i < 600; ++i) Step({}, 0, 0.001);
  EXPECT_EQ(v.pw.count(9), 1u);
  Step({}, 0, 0.001);
  EXPECT_EQ(v.pw.count(9), 0u);
  // Lift cars are never routed.
  for (std::uint32_t m : {9001u, 9007u}) {
    Step({Walker(1, 0, 0, 500, 500, m)});
    Step({Walker(2, 1500, 500, 500, 500, m)});
    EXPECT_EQ(v.pw.count(9), 0u) << m;
    EXPECT_FLOAT_EQ(Shown(9)->x, 500) << m;
  }
}

TEST_F(Walkers, SummaryLineAtMostEveryThirtySeconds) {
  Step({Walker(1, 0, 0, 500, 500)});
  Step({Walker(2, 1700, 1700, 500, 500)});
  Step({Walker(2, 1700, 1700, 1700, 1700)}, 0, 31);
  EXPECT_EQ(LogCount("OTHERS: 1 walk orders, 0 walked round the walls, 1 put there (no way), 0 put on their spot "
                     "(over 50 tiles off)"),
            1);
  Step({Walker(3, 500, 500, 1700, 1700)}, 0, 10);
  EXPECT_EQ(LogCount("OTHERS:"), 1);
  Step({Walker(3, 500, 500, 1700, 1700)}, 0, 21);
  EXPECT_EQ(LogCount("OTHERS: 2 walk orders"), 1);
}

TEST_F(Objects, FacingTurnsOnlyPastATenthOfATile) {
  // A walker on a map without a walk grid walks straight at 180 hundredths a second: 1/30 s frames step about
  // 0.06 tiles, 25 ms frames about 0.045.
  const struct {
    double dt;
    int every;
  } cases[] = {{1.0 / 30, 2}, {0.025, 3}};
  for (const auto& c : cases) {
    v.faces.clear();
    v.pw.clear();
    net::DrawObject o = Person(5, 1000, 1000);
    o.map = 7099;
    o.hasWalk = true;
    o.walkSerial = 1;
    Step({o}, 0, c.dt);
    o.walkSerial = 2;
    o.destX = 9000;
    o.destZ = 1000;
    std::vector<int> turned;
    float lastYaw = v.faces[5].yaw;
    for (int i = 0; i < 13; ++i) {
      Step({o}, 0, c.dt);
      const float yaw = v.faces[5].yaw;
      if (yaw != lastYaw) turned.push_back(i);
      lastYaw = yaw;
    }
    ASSERT_GE(turned.size(), 4u) << c.dt;
    for (size_t k = 1; k < turned.size(); ++k) EXPECT_EQ(turned[k] - turned[k - 1], c.every) << c.dt;
  }
}

TEST_F(Objects, FacingTakesTheShortWayAndTheWalkFades) {
  WorldView::Face f;
  f.valid = true;
  f.yaw = 170 * kPi / 180;
  f.refX = 1000;
  f.refZ = 1000;
  v.faces[5] = f;
  v.shownPos[5] = {1000, 1000};
  v.shownMap[5] = 0;
  const float to = -170 * kPi / 180;
  const float x = 1000 + 500 * std::sin(to), z = 1000 + 500 * std::cos(to);
  Step({Person(5, x, z)}, 0, 0.016);
  // The glide moves it only part of the way, but the direction is the same.
  const float k = 1 - std::exp(-14 * 0.016f);
  EXPECT_NEAR(v.faces[5].yaw, f.yaw + 20 * kPi / 180 * k, 1e-3f);
  EXPECT_FLOAT_EQ(v.faces[5].amount, 1);
  // Standing still: the walk amount is gone after a third of a second.
  const float x1 = Shown(5)->x, z1 = Shown(5)->z;
  for (int i = 0; i < 6; ++i) Step({Person(5, x1, z1)}, 0, 0.05);
  EXPECT_GT(v.faces[5].amount, 0);
  Step({Person(5, x1, z1)}, 0, 0.05);
  EXPECT_FLOAT_EQ(v.faces[5].amount, 0);
}

TEST_F(Objects, FollowedPersonLeavingClearsFollowId) {
  v.followId = 5;
  Step({Own(1000, 1000), Person(5, 3000, 2000)});
  EXPECT_FLOAT_EQ(v.focus.x, 30);
  EXPECT_FLOAT_EQ(v.focus.z, 20);
  Step({Own(1000, 1000)});
  EXPECT_EQ(v.followId, 0u);
  EXPECT_FLOAT_EQ(v.focus.x, 10);
  v.followOwn = false;
  v.focus = {1, 2, 3};
  Step({Own(1000, 1000)});
  EXPECT_FLOAT_EQ(v.focus.x, 1);
}

TEST_F(Objects, BeamsOnMapChangesArrivalsAndDepartures) {
  v.mapId = 100;
  Step({Own(1000, 1000), Person(5, 1200, 1000)});
  EXPECT_TRUE(v.beams.empty());
  EXPECT_EQ(v.beamCount, 0);
  // Still quiet: a newcomer within 1.5 s starts nothing.
  Step({Own(1000, 1000), Person(5, 1200, 1000), Person(6, 1400, 1000)}, 0, 1.0);
  EXPECT_TRUE(v.beams.empty());
  // After the quiet time a newcomer beams in and a leaver beams out.
  Step({Own(1000, 1000), Person(5, 1200, 1000), Person(7, 1500, 1000)}, 0, 0.6);
  ASSERT_EQ(v.beams.size(), 2u);
  EXPECT_TRUE(v.beams[0].arriving);
  EXPECT_FLOAT_EQ(v.beams[0].x, 15);
  EXPECT_FALSE(v.beams[1].arriving);
  EXPECT_FLOAT_EQ(v.beams[1].x, 14);
  EXPECT_DOUBLE_EQ(v.beamTimes[7], t);
  EXPECT_EQ(v.beamCount, 2);
  // A map change beams the own avatar in and silences everyone else.
  v.beamCount = 0;
  v.mapId = 101;
  Step({Own(1000, 1000), Person(8, 1600, 1000)}, 0, 0.1);
  ASSERT_EQ(v.beams.size(), 3u);
  EXPECT_TRUE(v.beams[2].arriving);
  EXPECT_FLOAT_EQ(v.beams[2].x, 10);
  EXPECT_DOUBLE_EQ(v.beamTimes[1], t);
  EXPECT_EQ(v.beamCount, 1);
  // Expiry: beams after 2.5 s, beam times after 3 s.
  Step({Own(1000, 1000), Person(8, 1600, 1000)}, 0, 2.55);
  EXPECT_TRUE(v.beams.empty());
  EXPECT_EQ(v.beamTimes.count(1), 1u);
  Step({Own(1000, 1000), Person(8, 1600, 1000)}, 0, 0.5);
  EXPECT_TRUE(v.beamTimes.empty());
}

TEST_F(Objects, DeckChangesAndTurboliftsStartNoBeams) {
  v.mapId = 500;
  v.deckMode = true;
  v.deckFixtures.push_back({493, 5, 5, 0, 1});
  Step({Own(1000, 1000, 500, 0)});
  Step({Own(1000, 1000, 500, 1)}, 0, 0.1);  // another deck of the same ship
  EXPECT_TRUE(v.beams.empty());
  net::DrawObject lift = Person(5, 600, 550), corridor = Person(6, 1500, 1500);
  lift.map = corridor.map = 500;
  lift.deck = corridor.deck = 1;
  net::DrawObject other = corridor;
  other.id = 7;
  other.deck = 0;  // on another deck: not looked at
  Step({Own(1000, 1000, 500, 1), lift, corridor, other}, 0, 2.0);
  ASSERT_EQ(v.beams.size(), 1u);
  EXPECT_FLOAT_EQ(v.beams[0].x, 15);
  Step({Own(1000, 1000, 500, 1), corridor}, 0, 0.1);  // leaving into the lift
  EXPECT_EQ(v.beams.size(), 1u);
}

TEST_F(Objects, TenArrivalsCountThreeTowardTheSound) {
  v.mapId = 100;
  Step({Own(1000, 1000)});
  std::vector<net::DrawObject> list = {Own(1000, 1000)};
  for (std::uint32_t i = 0; i < 10; ++i) list.push_back(Person(20 + i, 1100 + 100 * i, 1000));
  Step(list, 0, 2.0);
  EXPECT_EQ(v.beams.size(), 10u);
  EXPECT_EQ(v.beamCount, 3);
}

}  // namespace
