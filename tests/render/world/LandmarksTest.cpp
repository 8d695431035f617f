// The landmark buildings of a fresh planet: boxes, doors, footprints, textures, reach, pads,
// picking and walk clipping.
#include <gtest/gtest.h>

#include <string>

#include "render/world/WorldView.h"
#include "tests/render/LogLines.h"
#include "tests/support/WorldFixtures.h"

namespace {

using logcheck::LogCount;
using render::WorldView;

TEST(Landmarks, FiveBuildingsWithTheirBoxesAndDoors) {
  WorldView v;
  v.BuildLandmarks();
  ASSERT_EQ(v.landmarks.size(), 5u);
  const char* names[5] = {"Bank", "Hab's", "Quorradian Tech", "GalxMaret", "ATM"};
  const int kinds[5] = {1, 3, 5, 4, 2};
  const std::size_t boxes[5] = {15, 26, 13, 19, 6};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(v.landmarks[i].name, names[i]);
    EXPECT_EQ(v.landmarks[i].kind, kinds[i]);
    EXPECT_EQ(v.landmarks[i].boxes.size(), boxes[i]) << names[i];
  }
  const WorldView::Landmark& bank = v.landmarks[0];
  EXPECT_FLOAT_EQ(bank.doorX, 186);
  EXPECT_NEAR(bank.doorZ, 156.95f, 1e-4f);
  // Footprint of the boxes based below 1 (the foundation 10.4 x 8.4, the colonnade to z 5.95).
  EXPECT_FLOAT_EQ(bank.minX, 186 - 5.2f);
  EXPECT_FLOAT_EQ(bank.maxX, 186 + 5.2f);
  EXPECT_FLOAT_EQ(bank.minZ, 150 - 4.2f);
  EXPECT_FLOAT_EQ(bank.maxZ, 150 + 5.95f);
  EXPECT_FLOAT_EQ(bank.height, 5.9f);
  // The market hall faces -z: its door lies in front of its turned foundation (the awning is based above 1).
  const WorldView::Landmark& maret = v.landmarks[3];
  EXPECT_NEAR(maret.doorX, 186, 1e-4f);
  EXPECT_NEAR(maret.doorZ, 180 - (4.7f + 1), 1e-4f);
  // Quorradian Tech turned by -90 degrees: door toward -x, its mast top the tallest box.
  const WorldView::Landmark& tech = v.landmarks[2];
  EXPECT_NEAR(tech.doorX, 204 - (4.7f + 1), 1e-4f);
  EXPECT_NEAR(tech.doorZ, 164, 1e-4f);
  EXPECT_FLOAT_EQ(tech.height, 13.0f);
}

TEST(Landmarks, QuarterTurnSwapsExtents) {
  const std::vector<WorldView::Box> one = {{1, 0, 2, 4, 3, 2, 0.5f, 0.5f, 0.5f, 0}, {0, 2, 9, 1, 1, 1, 0, 0, 0, 0}};
  WorldView v;
  v.AddLandmark("A", 1, 10, 20, 0, 2, one);
  v.AddLandmark("B", 1, 10, 20, 90, 2, one);
  const WorldView::Landmark &a = v.landmarks[0], &b = v.landmarks[1];
  EXPECT_FLOAT_EQ(a.maxX - a.minX, 4);
  EXPECT_FLOAT_EQ(a.maxZ - a.minZ, 2);
  EXPECT_NEAR(b.maxX - b.minX, 2, 1e-5f);
  EXPECT_NEAR(b.maxZ - b.minZ, 4, 1e-5f);
  // The centre (1, 2) turns to (2, -1); the box based at 2 neither widens the footprint nor moves the door.
  EXPECT_NEAR(b.boxes[0].x, 2, 1e-5f);
  EXPECT_NEAR(b.boxes[0].z, -1, 1e-5f);
  EXPECT_NEAR(b.minX, 11, 1e-5f);
  EXPECT_NEAR(b.doorX, 10 + 4, 1e-5f);
  EXPECT_NEAR(b.doorZ, 20, 1e-5f);
  EXPECT_FLOAT_EQ(a.height, 3);
  // Without boxes the door is one tile in front of the anchor.
  v.AddLandmark("C", 2, 5, 5, 0, 1, {});
  EXPECT_FLOAT_EQ(v.landmarks[2].doorZ, 6);
}

TEST(Landmarks, NearestInReach) {
  WorldView v;
  EXPECT_EQ(v.NearLandmark(19200, 15800, nullptr), 0);
  v.BuildLandmarks();
  std::string name;
  EXPECT_EQ(v.NearLandmark(19200, 15800, &name), 2);
  EXPECT_EQ(name, "ATM");
  EXPECT_EQ(v.NearLandmark(18600, 15000, &name), 1);
  EXPECT_EQ(name, "Bank");
  // 7.5 tiles from the ATM alone is out of its reach (3 + 4).
  WorldView one;
  one.AddLandmark("ATM", 2, 192, 158, 0, 3, {});
  name = "none";
  EXPECT_EQ(one.NearLandmark(19200 + 750, 15800, &name), 0);
  EXPECT_EQ(name, "none");
  EXPECT_EQ(one.NearLandmark(19200, 15800 - 700, nullptr), 2);
  one.deckMode = true;
  EXPECT_EQ(one.NearLandmark(19200, 15800, nullptr), 0);
}

TEST(Landmarks, TexturesOfEveryBox) {
  WorldView v;
  v.BuildLandmarks();
  std::string got;
  for (const WorldView::Landmark& l : v.landmarks) {
    got += l.name + ":";
    for (const WorldView::Box& b : l.boxes) {
      got += std::to_string(v.PickTex(l.name, b));
      EXPECT_EQ(v.PickTex("Bank2", b), -1);
      EXPECT_EQ(v.PickTex("", b), -1);
    }
    got += " ";
  }
  EXPECT_EQ(got,
            "Bank:008800000086444 Hab's:21112133333333333333333332 Quorradian Tech:9999969666646 "
            "GalxMaret:0077555555554444664 ATM:226228 ");
}

TEST(Landmarks, PadsPickingAndWalks) {
  const std::string root = test::FreshFolder("landmarks");
  std::vector<std::uint16_t> hs(220 * 200);
  for (int z = 0; z < 200; ++z)
    for (int x = 0; x < 220; ++x) hs[z * 220 + x] = static_cast<std::uint16_t>(600 + x + 2 * z);
  test::WriteBytes(root + "maps/map5.hmap", test::HmapBytes(220, 200, 1000, hs));
  WorldView v;
  ASSERT_TRUE(v.LoadMap(root + "maps/map5.hmap"));
  v.BuildLandmarks();
  EXPECT_EQ(LogCount("Building pads: 5 flattened"), 1);
  EXPECT_TRUE(v.padsApplied);
  // Under the Bank the ground takes the height of its anchor tile.
  const std::uint16_t anchor = hs[150 * 220 + 186];
  EXPECT_EQ(v.heights[147 * 220 + 182], anchor);
  EXPECT_EQ(v.heights[155 * 220 + 190], anchor);

  // A walk from the plaza straight at the Bank stops at its footprint grown by the body radius.
  float x = 0, z = 0;
  EXPECT_TRUE(v.ClipWalk(18600, 16000, 18600, 15000, &x, &z));
  EXPECT_NEAR(x, 18600, 1);
  EXPECT_GE(z, (150 + 5.95f + 0.45f) * 100 - 1);
  EXPECT_LE(z, (150 + 5.95f + 0.45f) * 100 + 12);

  // A click on the Bank's wall gives its door.
  render::PickCam saved = render::g_pickCam;
  render::g_pickCam = {1, {186, 30, 175}, {186, 12, 152}, 0.9f};
  int px = 0, py = 0, pz = 0;
  ASSERT_TRUE(v.Pick(160, 100, 320, 200, &px, &py, &pz));
  EXPECT_EQ(px, 18600);
  EXPECT_NEAR(pz, 15695, 1);
  render::g_pickCam = saved;
}

}  // namespace
