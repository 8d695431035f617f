// Hardpoint machines and the status hash, the door leaves and sparks on an injected clock, and the
// ship-state refresh.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "render/decks/DeckLife.h"
#include "render/world/WorldView.h"
#include "tests/render/LogLines.h"
#include "tests/render/decks/BridgeFixtures.h"
#include "tests/support/DeckFixtures.h"
#include "tests/support/FakeDevice.h"
#include "tests/support/WorldFixtures.h"

namespace {

using bridgefix::Count;
using bridgefix::Quad;
using render::WorldView;
using test::DeckPlan;

// The mesh holds no part names, so the tests tell the parts of a machine apart by colour; these
// values have to match those the builder writes.
constexpr float kYellow[3] = {0.78f, 0.62f, 0.08f};
constexpr float kGrey[3] = {0.46f, 0.47f, 0.49f};
constexpr float kWeaponBody[3] = {0.26f, 0.28f, 0.33f};
constexpr float kBurnt[3] = {0.11f, 0.1f, 0.1f};
constexpr float kBarrel[3] = {0.12f, 0.13f, 0.15f};
constexpr float kSoot[3] = {0.03f, 0.03f, 0.03f};
constexpr float kWarning[3] = {0.95f, 0.55f, 0.12f};

DeckPlan Open() {
  DeckPlan p = DeckPlan::Make(1, 16, 1);
  p.Room(0, 0, 0, 15, 15, 460);
  return p;
}

// v has to stay declared before t, which is built from it. Run empties the mesh but keeps the
// view, so a test can run several statuses in turn. Status has to come before Run, which reads the
// callback while it builds.
struct Systems : testing::Test {
  WorldView v;
  render::deck::DeckMesh mesh;
  render::deck::Tiles t{v};
  std::vector<Quad> Run(const DeckPlan& plan) {
    EXPECT_TRUE(bridgefix::Load(v, plan));
    mesh = {};
    t.level = 0;
    t.mesh = &mesh;
    render::deck::BuildSystems(v, t);
    return bridgefix::Quads(mesh.verts);
  }
  void Status(int s) {
    v.consoleStatusFn = [s](std::uint32_t) { return s; };
  }
};

TEST_F(Systems, DamagedAndFailingWeapon) {
  DeckPlan p = Open();
  p.At(0, 7, 7) = 390;
  Status(1);
  std::vector<Quad> qs = Run(p);
  ASSERT_EQ(v.systemFixtures.size(), 1u);
  EXPECT_EQ(v.systemFixtures[0].x, 7);
  EXPECT_EQ(v.systemFixtures[0].type, 390);
  // The hash starts at 0 and becomes hash * 31 + status + 2 for each listed machine: status 1
  // gives 3 here, status 2 gives 4 below.
  EXPECT_EQ(v.shipStateHash, 3);
  EXPECT_GT(Count(qs, [](const Quad& q) { return q.Colour(kYellow) && q.y1 == 0.22f; }), 0);
  EXPECT_GT(Count(qs, [](const Quad& q) { return q.Colour(kWeaponBody); }), 0);
  EXPECT_GT(Count(qs, [](const Quad& q) { return q.Colour(kBarrel); }), 0);
  EXPECT_EQ(Count(qs, [](const Quad& q) { return q.material == 9 && q.param == 1; }), 1) << "red display";
  EXPECT_GT(Count(qs, [](const Quad& q) { return q.Colour(kWarning) && q.y0 == 1.0f && q.y1 == 1.1f; }), 0);
  EXPECT_EQ(Count(qs, [](const Quad& q) { return q.Colour(kSoot); }), 0);

  Status(2);
  qs = Run(p);
  EXPECT_EQ(v.shipStateHash, 4);
  // The soot is one quad just above the floor that reaches past both sides of the tile, 7..8. In
  // this state the burnt colour replaces the weapon's own and the warning light is gone, while the
  // red display stays.
  EXPECT_EQ(Count(qs, [](const Quad& q) { return q.Colour(kSoot) && q.y0 == 0.012f && q.x0 < 7 && q.x1 > 8; }), 1);
  EXPECT_GT(Count(qs, [](const Quad& q) { return q.Colour(kYellow); }), 0);
  EXPECT_GT(Count(qs, [](const Quad& q) { return q.Colour(kBurnt); }), 0);
  EXPECT_EQ(Count(qs, [](const Quad& q) { return q.Colour(kWeaponBody); }), 0);
  EXPECT_EQ(Count(qs, [](const Quad& q) { return q.material == 9 && q.param == 1; }), 1);
  EXPECT_EQ(Count(qs, [](const Quad& q) { return q.Colour(kWarning); }), 0);
}

TEST_F(Systems, HashTable) {
  // Two machines of status 0 and 3 give 2 * 31 + 5 = 67. Without a callback each machine counts as
  // status 0, so three give (2 * 31 + 2) * 31 + 2 = 1986. A status of -1 hashes as 0 does.
  struct Case {
    int hardpoints;
    bool callback;
    int status[2];
    int hash;
    float display;  // the first machine's display parameter
  } cases[] = {
      {2, true, {0, 3}, 67, 2}, {1, false, {}, 2, 2},  {2, false, {}, 64, 2},
      {3, false, {}, 1986, 2},  {1, true, {-1}, 2, 2}, {1, true, {3}, 5, 0},
  };
  for (const Case& c : cases) {
    DeckPlan p = Open();
    for (int i = 0; i < c.hardpoints; ++i) p.At(0, 3 + 3 * i, 7) = 401 + i;
    // Cleared first so that a row without a callback does not inherit the one of the row before.
    v.consoleStatusFn = nullptr;
    // Types start at 401 and status has two places, so a row with a callback can have two machines
    // at most.
    if (c.callback) v.consoleStatusFn = [&c](std::uint32_t type) { return c.status[type - 401]; };
    const std::vector<Quad> qs = Run(p);
    EXPECT_EQ(v.shipStateHash, c.hash) << c.hardpoints << " " << c.status[0];
    ASSERT_EQ(v.systemStatus.size(), static_cast<std::size_t>(c.hardpoints));
    EXPECT_GE(v.systemStatus[0], 0) << "-1 is kept as 0";
    const auto first = [](const Quad& q) { return q.material == 9 && q.x0 < 4; };
    EXPECT_EQ(Count(qs, [&](const Quad& q) { return first(q) && q.param == c.display; }), 1);
    EXPECT_EQ(Count(qs, [](const Quad& q) { return q.Colour(kGrey) && q.y1 == 0.22f && q.x0 < 4; }) > 0,
              c.status[0] != 1 && c.status[0] != 2);
  }
}

// A teleporter counts in the list and in the hash (1 + 2 = 3) but adds no quads.
TEST_F(Systems, TeleporterListedWithoutAMachineAndAFlaggedHardpointGetsTheCabinet) {
  DeckPlan p = Open();
  p.At(0, 5, 5) = 410;
  Status(1);
  const std::vector<Quad> qs = Run(p);
  ASSERT_EQ(v.systemFixtures.size(), 1u);
  EXPECT_EQ(v.shipStateHash, 3);
  EXPECT_TRUE(qs.empty());

  // The door flag makes the hardpoint a fixture as well: the fixture step puts its cabinet there.
  DeckPlan f = Open();
  f.At(0, 7, 7) = 395 | test::kDoor;
  ASSERT_TRUE(bridgefix::Load(v, f));
  bridgefix::Steps steps(v);
  steps.Run();
  ASSERT_EQ(v.deckFixtures.size(), 1u);
  EXPECT_EQ(v.deckFixtures[0].type, 395);
  const std::size_t fixtureQuads = steps.Quads().size();
  EXPECT_GT(fixtureQuads, 0u);
  // The machine is appended to the mesh that already holds the cabinet, so the growth in quads is
  // the machine's alone. The teleporter of the first plan is gone from the list, which leaves one
  // entry.
  render::deck::BuildSystems(v, steps.t);
  EXPECT_GT(steps.Quads().size(), fixtureQuads) << "and its machine";
  EXPECT_EQ(v.systemFixtures.size(), 1u);
}

// Doors and sparks on an injected clock.
struct DeckDoors : testing::Test {
  test::FakeDevice dev;
  test::Install in{&dev};
  WorldView v;
  void SetUp() override {
    v.deckMode = true;
    v.deckLevel = 0;
    v.deckSide = 16;  // others are looked up by tile row
  }
  // The reference points into the vector, so another Door call may leave it dangling.
  WorldView::DeckDoor& Door(float x, float z, int type = 480) {
    v.deckDoors.push_back({x, z, 0, type, 0, 0});
    return v.deckDoors.back();
  }
  // Frames of dt from t until t + span; returns the end time.
  double Frames(double t, double dt, int count) {
    for (int i = 1; i <= count; ++i) v.BuildDoors(t + i * dt);
    return t + count * dt;
  }
  // Object positions are in hundredths of a tile.
  net::DrawObject Person(float x, float z, unsigned deck) {
    net::DrawObject o;
    o.kind = 5;
    o.x = x * 100;
    o.z = z * 100;
    o.deck = deck;
    return o;
  }
};

TEST_F(DeckDoors, OwnCharacterAndOthersOpenThem) {
  Door(0, 5.5f);  // at x 0 the distances below hold exactly in float
  // The own character opens a door when closer than 2.2. Others must be on the shown level and
  // within a squared distance of about 2: (1, 0.99) gives 1.98 and opens, (1, 1.01) gives 2.02 and
  // does not.
  struct Case {
    float own;       // own distance along x
    float other[2];  // another person's offset, or far away
    unsigned deck;
    bool open;
  } cases[] = {{2.19f, {99, 99}, 0, true},  {2.2f, {99, 99}, 0, false},   {9, {0, 0}, 1, false},
               {9, {0, 0}, 0, true},        {9, {1.0f, 1.01f}, 0, false}, {9, {1.0f, 0.99f}, 0, true},
               {9, {0.5f, -1.3f}, 0, true}, {9, {0.2f, -1.42f}, 0, false}};
  for (const Case& c : cases) {
    v.deckDoors[0].open = 0;
    v.deckDoors[0].isOpen = 0;
    v.ownPos = {c.own, 0, 5.5f};
    v.objects = {Person(c.other[0], 5.5f + c.other[1], c.deck)};
    // A clock of 0 makes the next call a first one, with no time passed; otherwise a row would
    // start from the time of the row before.
    v.doorClock = 0;
    v.BuildDoors(1.0);
    EXPECT_EQ(v.deckDoors[0].open, 0) << "the first call moves nothing";
    v.BuildDoors(1.1);
    EXPECT_EQ(v.deckDoors[0].isOpen != 0, c.open) << c.own << " " << c.other[0] << " deck " << c.deck;
    EXPECT_EQ(v.deckDoors[0].open > 0, c.open);
  }
}

TEST_F(DeckDoors, OpeningAndClosingTimes) {
  WorldView::DeckDoor& door = Door(5.5f, 5.5f);
  v.ownPos = {5.5f, 0, 5.5f};
  v.BuildDoors(1.0);
  EXPECT_TRUE(v.doorSounds.empty()) << "dt 0 on the first call: no sound";
  EXPECT_GT(v.doorIndexCount, 0);
  // 35 frames are 0.35 s * 2.8 = 0.98 of the way. The list still holds a single sound after them,
  // so an opening door does not add one each frame.
  double t = Frames(1.0, 0.01, 35);
  EXPECT_LT(v.deckDoors[0].open, 1.0f);
  ASSERT_EQ(v.doorSounds.size(), 1u);
  EXPECT_FLOAT_EQ(v.doorSounds[0], 0);
  t = Frames(t, 0.01, 1);  // 0.36 s > 1 / 2.8
  EXPECT_EQ(door.open, 1.0f);

  v.ownPos = {20, 0, 5.5f};
  t = Frames(t, 0.01, 51);  // 1 / (0.7 * 2.8) = 0.5102 s
  EXPECT_GT(door.open, 0.0f);
  // isOpen is already 0 while the leaves still move: 51 frames at 0.7 * 2.8 take off 0.9996.
  EXPECT_EQ(door.isOpen, 0);
  t = Frames(t, 0.01, 1);
  EXPECT_EQ(door.open, 0.0f);

  // A lift door: 0.625 s; a long frame moves it by 0.2 s at most.
  v.deckDoors = {{5.5f, 5.5f, 1, 489, 0, 0}};
  v.ownPos = {5.5f, 0, 5.5f};
  t = Frames(t, 0.01, 62);
  EXPECT_LT(v.deckDoors[0].open, 1.0f);
  t = Frames(t, 0.01, 1);
  EXPECT_EQ(v.deckDoors[0].open, 1.0f);
  v.ownPos = {20, 0, 5.5f};
  // The 5 s frame counts as 0.2 s, so closing takes off 0.2 * 0.7 * 1.6 = 0.224 and leaves 0.776.
  Frames(t, 5.0, 1);
  EXPECT_NEAR(v.deckDoors[0].open, 1 - 0.2f * 0.7f * 1.6f, 1e-5f);
}

TEST_F(DeckDoors, LeavesSoundsAndBuffers) {
  v.deckLevel = 2;
  for (int i = 0; i < 10; ++i) {
    Door(2.5f + i, 5.5f);
    v.objects.push_back(Person(2.5f + i, 5.5f, 2));  // someone in every doorway
  }
  v.ownPos = {7, 0, 5.5f};
  v.BuildDoors(1.0);
  v.BuildDoors(1.016);
  EXPECT_EQ(v.doorSounds.size(), 8u) << "at most 8 sounds a frame";
  for (const auto& d : v.deckDoors) EXPECT_EQ(d.isOpen, 1);
  EXPECT_EQ(v.doorIndexCount, 10 * 2 * 5 * 6);
  // Leaves are door panels of parameter (level + 1) * 2, odd for a lift.
  const auto& buf = dev.BufferOf(v.doorVertexBuffer)->data;
  const float* f = reinterpret_cast<const float*>(buf.data());
  // Floats 9 and 10 of the first vertex are its material and its parameter. On level 2 the
  // parameter is (2 + 1) * 2 = 6, even because type 480 is no lift.
  EXPECT_EQ(f[9], 3.0f);
  EXPECT_EQ(f[10], 6.0f);
  for (int i = 0; i < 5; ++i) v.BuildDoors(1.1 + i * 0.02);
  EXPECT_EQ(dev.Count("CreateGeometry"), 1);
  EXPECT_EQ(dev.Count("CreateBuffer"), 2);

  v.deckDoors.clear();
  v.BuildDoors(2.0);
  EXPECT_EQ(v.doorIndexCount, 0);
}

TEST_F(DeckDoors, SparksOverDamagedMachinesNearby) {
  v.systemFixtures = {{0, 0, 390}};
  struct Case {
    int status;
    float distance;
    bool sparks;
  } cases[] = {{2, 20.0f, true}, {2, 20.01f, false}, {1, 3, true}, {0, 3, false}, {3, 3, false}};
  for (const Case& c : cases) {
    v.systemStatus = {c.status};
    // The machine on tile (0, 0) is measured from its centre (0.5, 0.5), and exactly 20 away still
    // counts.
    v.ownPos = {0.5f + c.distance, 0, 0.5f};
    v.BuildDoors(0.1);  // the first spark's phase is 0.13: shown
    EXPECT_EQ(v.doorIndexCount > 0, c.sparks) << c.status << " at " << c.distance;
  }
  // Failing: five sparks, those with phase above 0.4 skipped.
  v.systemStatus = {2};
  v.ownPos = {1, 0, 1};
  int shown = 0;
  for (int j = 0; j < 5; ++j) {
    // At time 0.1 the phases are 0.13, 0.477, 0.824, 0.171 and 0.518, so two sparks show, with 30
    // indices each.
    const double raw = (j * 0.37 + 1.3) * 0.1 + j * 0.31;
    shown += raw - std::floor(raw) <= 0.4;
  }
  v.BuildDoors(0.1);
  EXPECT_EQ(v.doorIndexCount, shown * 30);
  v.systemFixtures.clear();  // the lists as far as both reach
  v.BuildDoors(0.2);
  EXPECT_EQ(v.doorIndexCount, 0);
}

TEST(ShipState, RefreshRebuildsOnlyOnAChangedPicture) {
  test::FakeDevice dev;
  test::Install in{&dev};
  WorldView v;
  DeckPlan p = Open();
  p.At(0, 3, 3) = 390;
  p.At(0, 9, 9) = 402;
  ASSERT_TRUE(bridgefix::Load(v, p, 7));
  int status = 0;
  v.consoleStatusFn = [&status](std::uint32_t type) { return type == 390 ? status : 0; };
  v.BuildDeck(0);
  const char* kBuilt = "Deck 0 of map 7";
  ASSERT_EQ(logcheck::LogCount(kBuilt), 1);
  // The build leaves a hash of 2 * 31 + 2 = 64. A status of -1 hashes as 0 does, so the picture is
  // the same in both calls.
  v.RefreshShipState();
  status = -1;
  v.RefreshShipState();
  EXPECT_EQ(logcheck::LogCount(kBuilt), 1) << "unchanged, and 0 -> -1, never rebuild";
  status = 1;
  v.RefreshShipState();
  EXPECT_EQ(logcheck::LogCount(kBuilt), 2);
  EXPECT_EQ(v.shipStateHash, 3 * 31 + 2);
  v.RefreshShipState();
  EXPECT_EQ(logcheck::LogCount(kBuilt), 2);

  // Status 2 would give 4 * 31 + 2 = 126, a changed picture, so only the two guards hold back a
  // rebuild. deckMode is put back before the callback is cleared, so each guard is tried alone.
  status = 2;
  v.deckMode = false;
  v.RefreshShipState();
  v.deckMode = true;
  v.consoleStatusFn = nullptr;
  v.RefreshShipState();
  EXPECT_EQ(logcheck::LogCount(kBuilt), 2) << "off deck or without a callback: nothing";
}

}  // namespace
