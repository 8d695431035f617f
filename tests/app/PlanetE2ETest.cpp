// A fresh planet in the real program under the test display: procedural ground, the five landmarks
// around their plaza, lamp posts, trees, bushes, rocks and grass at noon in the regular look.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/Program.h"
#include "tests/support/WorldFixtures.h"

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr int kTimeout = 360;
#else
// Under the ctest limit of 300 s: 20 s on a quiet machine, over 150 s under the stress load.
constexpr int kTimeout = 280;
#endif

class EndToEndPlanet : public testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display (run under Xvfb)";
  }
  void TearDown() override {
    unsetenv("OVHOUR");
    if (!HasFailure()) test::RemoveFolders();
  }
};

TEST_F(EndToEndPlanet, FreshPlanetShowsLandmarksAndPlants) {
#if defined(__SANITIZE_THREAD__)
  // Thousands of plants under two shadow cascades on llvmpipe outlast the ThreadSanitizer pass's time (20 s in the
  // regular build, over 6 minutes under TSan); the regular and ASan builds run it.
  GTEST_SKIP() << "too slow under ThreadSanitizer";
#endif
  const std::string dir = test::ProgramFolder("planet_fresh");
  // 220 x 200 tiles: gentle hills around the plaza, low plain (too low for plants) elsewhere, above the sea.
  std::vector<std::uint16_t> h(220 * 200);
  for (int z = 0; z < 200; ++z)
    for (int x = 0; x < 220; ++x) {
      const bool hills = (x - 186) * (x - 186) + (z - 165) * (z - 165) < 32 * 32;
      h[z * 220 + x] = static_cast<std::uint16_t>((hills ? 800 : 300) + (x * 7 + z * 5) % 40);
    }
  test::WriteBytes(dir + "data/maps/map100.hmap", test::HmapBytes(220, 200, 0, h));
  test::WriteFile(dir + "data/planetgen.txt", "1 0.45 0 -40");
  test::WriteFile(dir + "data/fresh_planet.txt", "");
  test::WriteFile(dir + "data/no_classic.txt", "");
  setenv("OVHOUR", "12", 1);
  const int rc = test::RunProgram(dir,
                                  {"--noupdate", "--size", "480x300", "--scene", "100:0:18600:17000", "--cam",
                                   "0.2:0.45:34", "--screenshot", "p.png", "--frames", "6"},
                                  kTimeout);
  EXPECT_EQ(rc, 0);
  const std::string log = test::ReadFile(dir + "ovrn.log");
  std::string missing;
  EXPECT_TRUE(
      test::InOrder(log,
                    {"Map loaded: 220x200 tiles from", "Fresh planet (old city tiles and objects hidden): on",
                     "Building pads: 5 flattened", "Procedural ground on: seed 1, sea level 0.45, site shift 0,-40",
                     "Props: ", "Screenshot saved: p.png"},
                    &missing))
      << missing << "\n"
      << log;
  EXPECT_EQ(log.find("Shader error"), std::string::npos);
  const test::Image img = test::LoadPng(dir + "p.png");
  ASSERT_EQ(img.w, 480);
  // The market hall's pink awning stripes and the green of trees and grass are in the picture.
  int pink = 0, green = 0;
  for (int y = 0; y < img.h; ++y)
    for (int x = 0; x < img.w; ++x) {
      const unsigned char* p = img.At(x, y);
      pink += p[0] > 150 && p[0] > p[1] + 60 && p[2] > p[1] + 10;
      green += p[1] > p[0] + 15 && p[1] > p[2] + 10;
    }
  EXPECT_GT(green, 1000);
  EXPECT_GT(pink, 200);
}

TEST_F(EndToEndPlanet, CityShowsBuildingExteriors) {
  const std::string dir = test::ProgramFolder("planet_city");
  std::vector<std::uint16_t> h(64 * 64, 400);
  test::WriteBytes(dir + "data/maps/map100.hmap", test::HmapBytes(64, 64, 0, h));
  // Two buildings of type 1413 (map object type 30001), one turned by 90 degrees.
  test::WriteBytes(dir + "data/maps/map100_obj.bin",
                   test::MapObjBytes({{30, 24, 30001, 0, 0}, {40, 32, 30001, 0, 45}}));
  // Its plan: a 10 x 10 ring of walls, three decks.
  std::string plan = "DCK1";
  for (std::uint16_t v : {3, 10, 10, 10}) plan += std::string{static_cast<char>(v & 255), static_cast<char>(v >> 8)};
  for (int r = 0; r < 10; ++r)
    for (int c = 0; c < 10; ++c) {
      const std::uint32_t w = r == 0 || r == 9 || c == 0 || c == 9 ? 465 : 460;
      for (int k = 0; k < 4; ++k) plan += static_cast<char>((w >> (8 * k)) & 255);
    }
  test::WriteBytes(dir + "data/maps/map1000.deck", plan);
  test::WriteFile(dir + "data/no_classic.txt", "");
  setenv("OVHOUR", "12", 1);
  const int rc = test::RunProgram(dir,
                                  {"--noupdate", "--size", "480x300", "--scene", "100:0:3400:3800", "--cam",
                                   "0.6:0.5:30", "--screenshot", "c.png", "--frames", "6"},
                                  kTimeout);
  EXPECT_EQ(rc, 0);
  const std::string log = test::ReadFile(dir + "ovrn.log");
  std::string missing;
  EXPECT_TRUE(test::InOrder(log, {"Map loaded: 64x64 tiles from", "Screenshot saved: c.png"}, &missing))
      << missing << "\n"
      << log;
  const test::Image img = test::LoadPng(dir + "c.png");
  ASSERT_EQ(img.w, 480);
  // The bluish window strips on the walls (the grey ground has none).
  int glass = 0;
  for (int y = 0; y < img.h; ++y)
    for (int x = 0; x < img.w; ++x) {
      const unsigned char* p = img.At(x, y);
      glass += p[2] > p[0] + 20 && p[2] > 90 && p[1] > p[0];
    }
  EXPECT_GT(glass, 1000);
}

}  // namespace
