// Room dressing: the prop hash, which rooms are dressed, the squares kept free around doors and the
// transporter room, kiosks in halls, tables in mid-size rooms, and the same props for the same plan.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "render/decks/DeckLife.h"
#include "render/world/WorldView.h"
#include "tests/render/LogLines.h"
#include "tests/render/decks/BridgeFixtures.h"
#include "tests/support/DeckFixtures.h"

namespace {

using bridgefix::Count;
using bridgefix::Quad;
using render::WorldView;
using test::DeckPlan;

constexpr float kCabinet[3] = {0.26f, 0.29f, 0.32f};
constexpr float kTable[3] = {0.4f, 0.34f, 0.28f};

struct Rooms : testing::Test {
  WorldView v;
  render::deck::DeckMesh mesh;
  render::deck::BuildWork work;
  render::deck::Tiles t{v};
  // The transporter and dressing steps of level 0 into mesh; the quads the dressing added.
  std::vector<Quad> Run(const DeckPlan& plan) {
    EXPECT_TRUE(bridgefix::Load(v, plan));
    mesh = {};
    t.level = 0;
    t.mesh = &mesh;
    render::deck::BuildTransporter(v, t);
    const std::size_t before = mesh.verts.size();
    render::deck::DressRooms(v, t, work);
    return bridgefix::Quads(std::vector<float>(mesh.verts.begin() + before, mesh.verts.end()));
  }
};

TEST(PropHash, Values) {
  struct Case {
    int x, z, level;
    std::uint32_t h;
    int r;
  } cases[] = {{0, 0, 0, 0u, 0}, {1, 0, 0, 3044388955u, 11}, {3, 4, 1, 2555895180u, 1}};
  for (const Case& c : cases) {
    const std::uint32_t h = render::deck::PropHash(c.x, c.z, c.level);
    EXPECT_EQ(h, c.h) << c.x << "," << c.z << "," << c.level;
    EXPECT_EQ(static_cast<int>((h >> 3) % 12), c.r);
  }
}

TEST_F(Rooms, SmallRoomsAndNarrowCorridorsStayBare) {
  DeckPlan p = DeckPlan::Make(1, 16, 1);
  p.Fill(0, 0, 0, 15, 15, test::kWall);
  p.Fill(0, 2, 2, 4, 4, 460);    // 9 open tiles
  p.Fill(0, 8, 1, 9, 14, 480);   // two wide: nothing open
  p.Fill(0, 11, 1, 14, 1, 480);  // one wide
  EXPECT_TRUE(Run(p).empty());
  EXPECT_EQ(logcheck::LogCount("Deck 0: room dressing 0 props over 1 rooms"), 1);
}

TEST_F(Rooms, NothingBesideDoorsOrNearTheTransporter) {
  // A room of 11 x 6 = 66 tiles with a door in its west wall, a console and a pad in it; a hall east of it.
  DeckPlan p = DeckPlan::Make(1, 32, 1);
  p.Fill(0, 0, 0, 31, 31, test::kWall);
  p.Fill(0, 2, 2, 12, 7, 460);
  p.Fill(0, 1, 4, 1, 4, 480 | test::kDoor);
  p.At(0, 10, 3) = 456;
  p.At(0, 10, 6) = 436;
  p.Fill(0, 2, 10, 29, 29, 462);
  const std::vector<Quad> qs = Run(p);
  ASSERT_FALSE(qs.empty());
  for (const Quad& q : qs) {
    const int tx = static_cast<int>(std::floor((q.x0 + q.x1) / 2)),
              tz = static_cast<int>(std::floor((q.z0 + q.z1) / 2));
    EXPECT_FALSE(tx <= 2 && tz >= 3 && tz <= 5) << "beside the door: " << tx << "," << tz;
    EXPECT_FALSE(tx >= 7 && tz <= 9 && tz >= 0 && tx <= 13) << "within 3 of the console or pad: " << tx << "," << tz;
  }
  // Tables with chairs only on x and z mod 5 = 2 in the mid-size room.
  for (const Quad& q : qs)
    if (q.Colour(kTable)) {
      const int tx = static_cast<int>(q.x0), tz = static_cast<int>(q.z0);
      EXPECT_EQ(tx % 5, 2);
      EXPECT_EQ(tz % 5, 2);
      EXPECT_LE(tz, 7);
    }
}

TEST_F(Rooms, KiosksInAHallOnlyWhereTheBlockIsFree) {
  // 28 x 25 = 700 open tiles; kiosk spots x 5, 16, 27 by z 5, 16; a flagged tile at (17, 17) blocks (16, 16).
  DeckPlan p = DeckPlan::Make(1, 32, 1);
  p.Room(0, 0, 0, 29, 26, 462);
  p.At(0, 17, 17) = 462 | test::kDoor;
  const std::vector<Quad> qs = Run(p);
  std::vector<std::pair<int, int>> kiosks;
  for (const Quad& q : qs)
    if (q.Colour(kCabinet) && q.ny == 1) {
      const int tx = static_cast<int>(q.x0), tz = static_cast<int>(q.z0);
      EXPECT_EQ(tx % 11, 5);
      EXPECT_EQ(tz % 11, 5);
      kiosks.emplace_back(tx, tz);
    }
  const std::vector<std::pair<int, int>> want = {{5, 5}, {16, 5}, {27, 5}, {5, 16}, {27, 16}};
  EXPECT_EQ(kiosks, want);
  EXPECT_EQ(logcheck::LogCount("over 1 rooms"), 1) << "the hall is one room, filled without recursion";

  // The same plan always gives the same props.
  const std::vector<float> first = mesh.verts;
  Run(p);
  EXPECT_EQ(mesh.verts, first);
}

TEST_F(Rooms, CabinPropsByChoice) {
  // A 5 x 4 cabin: every wall tile's prop follows r = (h >> 3) % 12; bunks block their tile.
  DeckPlan p = DeckPlan::Make(1, 16, 1);
  p.Room(0, 0, 0, 6, 5, 466);
  const std::vector<Quad> qs = Run(p);
  int want = 0;
  for (int z = 1; z <= 4; ++z)
    for (int x = 1; x <= 5; ++x) {
      const bool wall = x == 1 || x == 5 || z == 1 || z == 4;
      want += wall && (render::deck::PropHash(x, z, 0) >> 3) % 12 <= 3;
    }
  EXPECT_EQ(logcheck::LogCount("room dressing " + std::to_string(want) + " props over 1 rooms"), 1);
  EXPECT_EQ(want > 0, !qs.empty());
}

}  // namespace
