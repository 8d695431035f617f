// Picking the floor under the pointer through a fixed camera, and clipping keyboard walks against
// building walls, landmarks, props and deck cells.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "render/world/WorldView.h"

namespace {

using render::WorldView;

struct Pick : testing::Test {
  WorldView v;
  render::PickCam saved = render::g_pickCam;
  void SetUp() override {
    v.mapW = v.mapH = 32;
    v.heights.assign(32 * 32, 0);
    render::g_pickCam = {1, {16, 10, 26}, {16, 0, 16}, 0.9f};
  }
  ~Pick() override { render::g_pickCam = saved; }
  bool At(float mx, float my, int* x, int* y, int* z) const { return v.Pick(mx, my, 320, 200, x, y, z); }
};

TEST_F(Pick, CentreHitsTheLookAtPoint) {
  int x = -1, y = -1, z = -1;
  v.heights[16 * 32 + 16] = 0;
  ASSERT_TRUE(At(160, 100, &x, &y, &z));
  EXPECT_NEAR(x, 1600, 1);
  EXPECT_NEAR(z, 1600, 1);
  EXPECT_EQ(y, 0);
  // Right of the centre lies at larger x, lower on the screen nearer the eye (larger z).
  int x2 = 0, z2 = 0;
  ASSERT_TRUE(At(240, 160, &x2, &y, &z2));
  EXPECT_GT(x2, 1650);
  EXPECT_GT(z2, 1700);
  // A raised tile is reported with its raw height.
  v.heights.assign(32 * 32, 250);
  ASSERT_TRUE(At(160, 100, &x, &y, &z));
  EXPECT_EQ(y, 250);
  EXPECT_GT(z, 1600);  // the floor 2.5 up is met sooner
}

TEST_F(Pick, FailsAboveTheHorizonOutsideTheMapAndWithoutAView) {
  int x = 0, y = 0, z = 0;
  render::g_pickCam = {1, {16, 2, 26}, {16, 1.5f, 16}, 0.9f};
  EXPECT_FALSE(At(160, 0, &x, &y, &z));
  render::g_pickCam = {1, {1, 5, 5}, {1, 0, -5}, 0.9f};  // looking off the map's edge
  EXPECT_FALSE(At(160, 100, &x, &y, &z));
  render::g_pickCam = {1, {16, 10, 26}, {16, 0, 16}, 0.9f};
  EXPECT_FALSE(v.Pick(160, 100, 0, 200, &x, &y, &z));
  EXPECT_FALSE(v.Pick(160, 100, 320, 0, &x, &y, &z));
  v.heights.clear();
  EXPECT_FALSE(At(160, 100, &x, &y, &z));
}

TEST_F(Pick, DeckNeedsNoGroundMap) {
  v.heights.clear();
  v.mapW = v.mapH = 0;
  v.deckMode = true;
  v.deckSide = 32;
  int x = 0, y = 7, z = 0;
  ASSERT_TRUE(At(160, 100, &x, &y, &z));
  EXPECT_NEAR(x, 1600, 1);
  EXPECT_EQ(y, 0);
  v.deckSide = 12;  // the point lies beyond the deck
  EXPECT_FALSE(At(160, 100, &x, &y, &z));
}

TEST_F(Pick, OrbitCameraWithoutALastFrame) {
  render::g_pickCam.valid = 0;
  v.focus = {10, 0, 10};
  v.yaw = 0;
  v.tilt = 0.785f;
  v.distance = 7.2f;
  int x = 0, y = 0, z = 0;
  ASSERT_TRUE(At(160, 100, &x, &y, &z));
  // The ray from the eye through the point 1.2 above the focus meets the floor beyond the focus.
  const float ey = 1.2f + 7.2f * std::sin(0.785f), ez = 10 + 7.2f * std::cos(0.785f);
  const float zHit = ez - ey * (ez - 10) / (ey - 1.2f);
  EXPECT_NEAR(z, zHit * 100, 2);
  EXPECT_NEAR(x, 1000, 1);
}

TEST_F(Pick, LandmarkWallAndFootprintGiveItsDoor) {
  WorldView::Landmark l;
  l.x = 16;
  l.z = 16;
  l.minX = 14;
  l.maxX = 18;
  l.minZ = 14;
  l.maxZ = 18;
  l.height = 5;
  l.doorX = 16.5f;
  l.doorZ = 19.25f;
  v.landmarks.push_back(l);
  int x = 0, y = 0, z = 0;
  ASSERT_TRUE(At(160, 100, &x, &y, &z));  // the ray meets the wall facing the eye
  EXPECT_EQ(x, 1650);
  EXPECT_EQ(z, 1925);
  // Box high above the ground (its anchor tile is a hill): the ray misses it, the floor point lies in the footprint.
  v.landmarks[0].x = 30;
  v.landmarks[0].z = 30;
  v.heights[30 * 32 + 30] = 3000;
  ASSERT_TRUE(At(160, 100, &x, &y, &z));
  EXPECT_EQ(x, 1650);
  EXPECT_EQ(z, 1925);
  // A point outside the footprint is left alone.
  ASSERT_TRUE(At(300, 150, &x, &y, &z));
  EXPECT_NE(z, 1925);
}

struct Clip : testing::Test {
  WorldView v;
  void SetUp() override {
    v.mapW = v.mapH = 64;
    v.heights.assign(64 * 64, 0);
  }
  // A building type whose one wall runs along z through its anchor, 1 wide and 20 long.
  void Wall(int rot) {
    WorldView::BldShape s;
    WorldView::Box b;
    b.sx = 1;
    b.sz = 20;
    b.sy = 3;
    s.walls.push_back(b);
    s.size = 20;
    v.shapes[600] = s;
    net::DrawObject o;
    o.kind = 6;
    o.model = 600;
    o.x = 1000;
    o.z = 1000;
    o.walkTime = static_cast<float>(rot);
    v.objects = {o};
  }
};

TEST_F(Clip, DiagonalWalkSlidesAlongAWall) {
  Wall(0);
  float x = 0, z = 0;
  ASSERT_TRUE(v.ClipWalk(900, 1000, 1100, 1200, &x, &z));
  EXPECT_FLOAT_EQ(x, 900);
  EXPECT_NEAR(z, 1200, 0.01f);
  // Straight into it: stops short of the wall grown by 0.2, still true.
  ASSERT_TRUE(v.ClipWalk(900, 1000, 1100, 1000, &x, &z));
  EXPECT_NEAR(x, 975, 6);
}

TEST_F(Clip, QuarterTurnsOfTheWall) {
  const struct {
    int rot;
    bool blocksX;  // walking along +x is stopped
  } cases[] = {{0, true},   {44, true},   {45, false}, {90, false},
               {180, true}, {270, false}, {315, true}, {-90, true}};  // -90: (-45) / 90 truncates to 0
  for (const auto& c : cases) {
    Wall(c.rot);
    float x = 0, z = 0;
    v.ClipWalk(900, 1000, 1100, 1000, &x, &z);
    EXPECT_EQ(x < 1000, c.blocksX) << c.rot;
    v.ClipWalk(1050, 900, 1050, 1200, &x, &z);
    EXPECT_EQ(z < 1100, !c.blocksX) << c.rot;
  }
}

TEST_F(Clip, WalksOutOfPropsAndFootprintsButNotIn) {
  WorldView::Prop p;
  p.x = 10;
  p.z = 10;
  p.radius = 0.5f;
  v.props.push_back(p);
  float x = 0, z = 0;
  ASSERT_TRUE(v.ClipWalk(1020, 1000, 1200, 1000, &x, &z));  // from inside its radius
  EXPECT_NEAR(x, 1200, 0.01f);
  ASSERT_TRUE(v.ClipWalk(800, 1000, 1000, 1000, &x, &z));  // toward it: stops at 0.95
  EXPECT_LE(x, 905);
  EXPECT_GT(x, 890);
  v.props[0].radius = 0;  // does not block
  ASSERT_TRUE(v.ClipWalk(800, 1000, 1000, 1000, &x, &z));
  EXPECT_NEAR(x, 1000, 0.01f);

  v.props.clear();
  WorldView::Landmark l;
  l.minX = 20;
  l.maxX = 24;
  l.minZ = 20;
  l.maxZ = 24;
  v.landmarks.push_back(l);
  ASSERT_TRUE(v.ClipWalk(2200, 2200, 2200, 2800, &x, &z));  // out of the building
  EXPECT_NEAR(z, 2800, 0.01f);
  ASSERT_TRUE(v.ClipWalk(2200, 2800, 2200, 2000, &x, &z));  // in: stops at 24.45
  EXPECT_GE(z, 2445);
  EXPECT_LT(z, 2456);
}

TEST_F(Clip, ShortOrBlockedStepIsFalseWithItsPointWritten) {
  float x = 0, z = 0;
  EXPECT_FALSE(v.ClipWalk(1000, 1000, 1015, 1000, &x, &z));
  EXPECT_NEAR(x, 1015, 0.01f);
  WorldView::Prop p;
  p.x = 10.5f;
  p.z = 10;
  p.radius = 0.1f;
  v.props.push_back(p);
  EXPECT_FALSE(v.ClipWalk(990, 1000, 1200, 1000, &x, &z));
  EXPECT_NEAR(x, 990, 0.01f);
  EXPECT_NEAR(z, 1000, 0.01f);
}

TEST_F(Clip, DeckProbesWithinOwnCell) {
  v.heights.clear();
  v.deckMode = true;
  v.deckCount = 1;
  v.deckSide = v.atlasWidth = v.atlasHeight = 8;
  v.deckCells.assign(64, 1);
  for (int z = 0; z < 8; ++z) v.deckCells[z * 8 + 5] = 465;  // a wall column at x = 5
  float x = 0, z = 0;
  // Walking toward the wall: the probe 0.22 ahead stops the body at 4.78.
  ASSERT_TRUE(v.ClipWalk(300, 400, 700, 400, &x, &z));
  EXPECT_NEAR(x, 478, 10.01f);
  EXPECT_LT(x, 478.01f);
  // Standing with a probe already in the wall: moving within the own cell is allowed, leaving it toward the wall is
  // not.
  ASSERT_TRUE(v.ClipWalk(480, 420, 480, 470, &x, &z));
  EXPECT_NEAR(z, 470, 0.01f);
  EXPECT_FALSE(v.ClipWalk(480, 420, 530, 420, &x, &z));  // the body centre may not enter the wall cell
  EXPECT_NEAR(x, 490, 0.01f);
  // Deck type 0 and the plan's edge block as well.
  v.deckCells[4 * 8 + 2] = 0;
  ASSERT_TRUE(v.ClipWalk(250, 150, 250, 450, &x, &z));
  EXPECT_NEAR(z, 370, 0.01f);  // probe 0.22 ahead stays out of cell (2, 4)
  ASSERT_TRUE(v.ClipWalk(100, 100, 100, -300, &x, &z));
  EXPECT_NEAR(z, 30, 0.01f);
  // On a level the plan does not have only the own cells are open.
  v.deckLevel = 1;
  ASSERT_TRUE(v.ClipWalk(300, 300, 450, 300, &x, &z));
  EXPECT_NEAR(x, 320, 0.01f);  // the rear probe would leave its cell next
}

}  // namespace
