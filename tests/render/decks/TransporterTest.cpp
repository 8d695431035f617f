// The transporter room of a deck build: platforms, discs and beam spots, glow by status, single pads, the
// operator consoles and their sides, the beam emitters; the transporter queries and the departure beam.
#include <gtest/gtest.h>

#include <algorithm>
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

constexpr float kCyan[3] = {0.45f, 0.9f, 1.0f};
constexpr float kOrange[3] = {1.0f, 0.35f, 0.15f};
constexpr float kLip[3] = {0.1f, 0.55f, 0.75f};
constexpr float kTol = 2e-3f;

// An open room x and z 1..14 inside walls.
DeckPlan Open() {
  DeckPlan p = DeckPlan::Make(1, 16, 1);
  p.Room(0, 0, 0, 15, 15, 460);
  return p;
}

// A hardpoint at (7, 7) ringed by 468 on all eight sides.
DeckPlan Ringed() {
  DeckPlan p = Open();
  p.Fill(0, 6, 6, 8, 8, 468);
  p.At(0, 7, 7) = 410;
  return p;
}

struct Transporter : testing::Test {
  WorldView v;
  render::deck::DeckMesh mesh;
  render::deck::Tiles t{v};
  std::vector<Quad> Run(const DeckPlan& plan) {
    EXPECT_TRUE(bridgefix::Load(v, plan));
    t.level = 0;
    t.mesh = &mesh;
    v.deckLights.clear();
    render::deck::BuildTransporter(v, t);
    return bridgefix::Quads(mesh.verts);
  }
};

TEST_F(Transporter, RingedHardpointIsOnePlatformOfSixDiscs) {
  DeckPlan p = Ringed();
  p.At(0, 7, 10) = 456;  // console to the south
  const std::vector<Quad> qs = Run(p);
  ASSERT_EQ(v.transporterDiscs.size(), 6u);
  ASSERT_EQ(v.beamSpots.size(), 6u);
  ASSERT_EQ(v.transporterConsoles.size(), 1u);
  const float pitch = 2.92f / 3;
  EXPECT_NEAR(pitch, 0.9733f, 1e-4f);
  // Facing (0, 1): a along x, b along z; the front row at b 0.584, the back row at -0.657 shifted by a quarter pitch.
  const float want[6][2] = {{-pitch, 0.584f},          {0, 0.584f},
                            {pitch, 0.584f},           {-0.75f * pitch, -0.657f},
                            {-0.25f * pitch, -0.657f}, {1.25f * pitch, -0.657f}};
  for (int i = 0; i < 6; ++i) {
    EXPECT_NEAR(v.transporterDiscs[i].x, 7.5f + want[i][0], kTol) << i;
    EXPECT_NEAR(v.transporterDiscs[i].z, 7.5f + want[i][1], kTol) << i;
    EXPECT_FLOAT_EQ(v.beamSpots[i].r, 0.36f) << i;
  }
  // hs = ht = 1.46: the body spans 7.5 +- 1.46 both ways; the glow edge runs along x at the front (+z).
  EXPECT_EQ(Count(qs,
                  [](const Quad& q) {
                    return q.material == 4 && std::fabs(q.x0 - 6.04f) < kTol && std::fabs(q.x1 - 8.96f) < kTol &&
                           std::fabs(q.z0 - 6.04f) < kTol && std::fabs(q.z1 - 8.96f) < kTol && q.y1 == 0.3f;
                  }) > 0,
            true);
  EXPECT_GT(Count(qs,
                  [](const Quad& q) {
                    return q.Colour(kCyan) && q.material == 10 && q.param == 1 && std::fabs(q.z0 - 8.93f) < kTol &&
                           std::fabs(q.z1 - 8.965f) < kTol && std::fabs(q.x1 - q.x0 - 2.92f) < kTol;
                  }),
            0);
  // Six light strips (2 hs / 0.45 = 6.49 -> 6) facing the platform from the back panel.
  EXPECT_EQ(
      Count(qs,
            [](const Quad& q) { return q.Colour(kCyan) && q.y0 == 0.55f && q.y1 == 2.2f && q.ny == 0 && q.nz == 1; }),
      6);
  ASSERT_EQ(v.deckLights.size(), 1u);
  EXPECT_FLOAT_EQ(v.deckLights[0].x, 7.5f);
  EXPECT_EQ(logcheck::LogCount("Deck 0: transporter room, 6 discs, 1 consoles"), 1);
}

TEST_F(Transporter, SingleHardpointAndARowOfFive) {
  DeckPlan one = Open();
  one.At(0, 4, 4) = 411;
  Run(one);
  ASSERT_EQ(v.beamSpots.size(), 1u);
  EXPECT_NEAR(v.beamSpots[0].r, 0.3772f, 1e-5f);
  EXPECT_FLOAT_EQ(v.beamSpots[0].x, 4.5f);
  EXPECT_FLOAT_EQ(v.beamSpots[0].z, 4.5f);

  // Tiles 3..7 of row 7: boxes over 3-4, 4-6 and 6-7 (tiles already in a box still widen a later one).
  DeckPlan row = Open();
  row.Fill(0, 3, 7, 7, 7, 410);
  mesh = {};
  Run(row);
  ASSERT_EQ(v.deckLights.size(), 3u);
  EXPECT_FLOAT_EQ(v.deckLights[0].x, 4.0f);
  EXPECT_FLOAT_EQ(v.deckLights[1].x, 5.5f);
  EXPECT_FLOAT_EQ(v.deckLights[2].x, 7.0f);
  for (const WorldView::DeckLight& l : v.deckLights) EXPECT_FLOAT_EQ(l.z, 7.5f);
}

TEST_F(Transporter, GlowFollowsTheLargestStatus) {
  struct Case {
    int status;
    bool callback;
    bool orange;
  } cases[] = {{1, true, true},   {2, true, true},  {3, true, false},
               {-1, true, false}, {0, true, false}, {0, false, false}};
  for (const Case& c : cases) {
    mesh = {};
    v.consoleStatusFn = nullptr;
    if (c.callback) v.consoleStatusFn = [&](std::uint32_t type) { return type == 410 ? c.status : 0; };
    const std::vector<Quad> qs = Run(Ringed());
    const int orange = Count(qs, [](const Quad& q) { return q.Colour(kOrange); });
    const int cyan = Count(qs, [](const Quad& q) { return q.Colour(kCyan) && q.material == 10; });
    EXPECT_EQ(orange > 0, c.orange) << c.status;
    EXPECT_EQ(cyan > 0, !c.orange) << c.status;
  }
}

TEST_F(Transporter, ConsolesStandTowardThePads) {
  // Pads 3 tiles east: the console stands on the east half and faces west (its lip at the west end).
  DeckPlan p = Open();
  p.At(0, 5, 7) = 457 | test::kDoor;
  p.At(0, 8, 7) = 436;
  std::vector<Quad> qs = Run(p);
  ASSERT_EQ(v.transporterDiscs.size(), 1u);
  EXPECT_TRUE(v.beamSpots.empty()) << "a single pad has no emitter";
  const auto lip = [](const Quad& q) { return q.Colour(kLip); };
  ASSERT_GT(Count(qs, lip), 0);
  float lipWest = 1e9f;
  for (const Quad& q : qs)
    if (q.Within(4.9f, 6.8f, 6.2f, 8.2f) && !q.Colour(kCyan)) {
      EXPECT_GE(q.x0, 5.5f - kTol);
      if (q.Colour(kLip)) lipWest = std::min(lipWest, q.x0);
    }
  EXPECT_NEAR(lipWest, 5.54f, kTol);

  // Open on all four sides without pads: back (-1, 0), the west half, facing east.
  DeckPlan q2 = Open();
  q2.At(0, 7, 7) = 456;
  mesh = {};
  qs = Run(q2);
  ASSERT_GT(Count(qs, lip), 0);
  float lipEast = -1e9f;
  for (const Quad& q : qs) {
    EXPECT_LE(q.x1, 7.5f + kTol);
    if (q.Colour(kLip)) lipEast = std::max(lipEast, q.x1);
  }
  EXPECT_NEAR(lipEast, 7.46f, kTol);
}

TEST_F(Transporter, EmittersInTheCeilingOverEachBeamSpot) {
  v.beamSpots = {{3.5f, 4.5f, 0.4f}};
  render::deck::DeckMesh ceiling;
  render::deck::BeamEmitters(v, ceiling);
  const std::vector<Quad> qs = bridgefix::Quads(ceiling.verts);
  EXPECT_EQ(qs.size(), 4u * 5u);  // four boxes of five faces
  EXPECT_EQ(Count(qs, [](const Quad& q) { return q.Colour(kCyan) && q.y0 >= 2.48f - 1e-5f && q.y1 <= 2.5f + 1e-5f; }),
            10);
  float reach = 0;
  for (const Quad& q : qs) reach = std::max(reach, q.x1 - 3.5f);
  EXPECT_NEAR(reach, 1.05f * 0.4f * std::sqrt(2.0f), kTol) << "the turned pair reaches out at its corners";
}

TEST(TransporterQueries, RoomConsoleAndBeam) {
  WorldView v;
  DeckPlan p = DeckPlan::Make(2, 12, 2);
  p.Fill(0, 1, 1, 10, 10, 460);
  p.Fill(1, 1, 0, 10, 10, 460);
  p.At(0, 3, 5) = 456;
  p.At(1, 2, 0) = 457;
  ASSERT_TRUE(bridgefix::Load(v, p));
  int deck = -1;
  float x = 0, z = 0;
  ASSERT_TRUE(v.TransporterRoom(&deck, &x, &z));
  EXPECT_EQ(deck, 0) << "deck 0 row 5 beats deck 1 row 0";

  DeckPlan q = DeckPlan::Make(1, 12, 1);
  q.Fill(0, 0, 0, 11, 11, 460);
  q.At(0, 1, 3) = 456;
  q.At(0, 7, 2) = 457 | test::kDoor;  // a flagged 457 counts
  ASSERT_TRUE(bridgefix::Load(v, q));
  ASSERT_TRUE(v.TransporterRoom(&deck, nullptr, nullptr));
  ASSERT_TRUE(v.TransporterRoom(nullptr, &x, &z));
  EXPECT_EQ(deck, 0);
  EXPECT_FLOAT_EQ(x, 7.5f);
  EXPECT_FLOAT_EQ(z, 2.5f);

  // The operator query: strictly closer than r.
  const float r = 1.6f;
  v.transporterConsoles = {{0, 8.5f}};  // at x 0, "exactly r away" holds in float
  EXPECT_FALSE(v.NearTransporterOp(r, 8.5f, r));
  EXPECT_TRUE(v.NearTransporterOp(r - 0.001f, 8.5f, r));
  v.transporterConsoles.clear();
  EXPECT_FALSE(v.NearTransporterOp(8.5f, 8.5f, r));

  // The departure beam snaps to the nearest disc within 6 tiles.
  v.steadyClock = [] { return 42.0; };
  v.transporterDiscs = {{2.5f, 2.5f}, {2.5f, 2.5f}, {20.5f, 2.5f}};
  v.beams.clear();
  v.beamCount = 0;
  v.BeamAt(8.5f, 2.5f);
  v.BeamAt(8.51f, 2.5f);
  ASSERT_EQ(v.beams.size(), 2u);
  EXPECT_FLOAT_EQ(v.beams[0].x, 2.5f);
  EXPECT_FLOAT_EQ(v.beams[0].z, 2.5f);
  EXPECT_DOUBLE_EQ(v.beams[0].start, 42.0);
  EXPECT_FALSE(v.beams[0].arriving);
  EXPECT_FLOAT_EQ(v.beams[1].x, 8.51f) << "6.01 tiles: the asked spot";
  EXPECT_EQ(v.beamCount, 2);

  WorldView off;
  EXPECT_FALSE(off.TransporterRoom(&deck, &x, &z)) << "not in deck mode";
}

}  // namespace
