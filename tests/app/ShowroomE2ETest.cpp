// The starbase showroom in the real program under the test display: the login panel hidden with the H key from
// the first frame, a screenshot of the showroom with the fixture starbase, and the stars alone without it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/ModelFixtures.h"
#include "tests/support/Program.h"

namespace {

using test::Image;

// Forty frames of 1280 x 800 on llvmpipe took over two minutes on a machine loaded far beyond its cores.
#if defined(__SANITIZE_THREAD__)
constexpr int kTimeout = 900;
#elif defined(__SANITIZE_ADDRESS__)
constexpr int kTimeout = 600;
#else
constexpr int kTimeout = 400;
#endif

class EndToEndShowroom : public testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display (run under Xvfb)";
  }
  void TearDown() override {
    if (!HasFailure()) test::RemoveFolders();
  }

  // The H key goes in on the first frame and the panel is gone from the second; the shot is taken on frame 40,
  // however long the frames take.
  static int Run(const std::string& dir) {
    return test::RunProgram(
        dir, {"--noupdate", "--size", "1280x800", "--keys", "0:H", "--screenshot", "s.png", "--frames", "40"},
        kTimeout);
  }
};

int Count(const Image& img, int x0, int y0, int x1, int y1, const std::function<bool(const unsigned char*)>& keep) {
  int n = 0;
  for (int y = std::max(y0, 0); y < std::min(y1, img.h); ++y)
    for (int x = std::max(x0, 0); x < std::min(x1, img.w); ++x) n += keep(img.At(x, y));
  return n;
}

// The hull's orange plates (warm stars are much less red), the beacon's green, the login panel's LOG IN blue.
const auto kHull = [](const unsigned char* p) { return p[0] > 50 && p[1] < p[0] * 0.7 && p[2] < p[0] * 0.5; };
const auto kGreen = [](const unsigned char* p) { return p[1] > 60 && p[1] > p[0] + 40 && p[1] > p[2] + 40; };
const auto kPanelBlue = [](const unsigned char* p) {
  return std::abs(p[0] - 51) <= 8 && std::abs(p[1] - 107) <= 8 && std::abs(p[2] - 235) <= 8;
};
const auto kStar = [](const unsigned char* p) { return p[0] > 60 || p[1] > 60 || p[2] > 60; };
const auto kDark = [](const unsigned char* p) { return p[0] < 20 && p[1] < 20 && p[2] < 20; };

// Star pixels and dark pixels in the four bands around the middle, where the starbase never reaches.
int AroundTheMiddle(const Image& img, const std::function<bool(const unsigned char*)>& keep) {
  return Count(img, 0, 0, 1280, 200, keep) + Count(img, 0, 600, 1280, 800, keep) + Count(img, 0, 200, 300, 600, keep) +
         Count(img, 980, 200, 1280, 600, keep);
}

TEST_F(EndToEndShowroom, StarbaseAmongTheStars) {
  const std::string dir = test::ProgramFolder("showroom");
  test::WriteStarbase(dir + "data/");
  ASSERT_EQ(Run(dir), 0);
  const std::string log = test::ReadFile(dir + "ovrn.log");
  std::string missing;
  EXPECT_TRUE(test::InOrder(
      log, {"quorradian_starbase.vlm: 2 parts, 264 triangles", "Screenshot saved: s.png", "Shutting down"}, &missing))
      << missing << "\n"
      << log;
  EXPECT_NE(log.find("Texture not found or unreadable: " + dir + "data/textures/starbase_beacon.png"),
            std::string::npos)
      << log;
  EXPECT_EQ(log.find("Showroom: starbase model could not be loaded"), std::string::npos) << log;

  const Image img = test::LoadPng(dir + "s.png");
  ASSERT_EQ(img.w, 1280);
  ASSERT_EQ(img.h, 800);
  // The starbase in the middle: the hub and the ring around it.
  EXPECT_GT(Count(img, 600, 360, 680, 440, kHull), 80 * 80 * 3 / 4) << "the hub";
  EXPECT_GT(Count(img, 340, 300, 940, 560, kHull), 25000) << "hub, arms and ring";
  EXPECT_EQ(Count(img, 0, 0, 1280, 800, kGreen), 0) << "the beacon's picture is missing: not drawn";
  EXPECT_LT(Count(img, 0, 0, 1280, 800, kPanelBlue), 200) << "the login panel is hidden";
  // Stars on black around it.
  EXPECT_GT(AroundTheMiddle(img, kStar), 100);  // how many twinkle bright at this moment varies
  EXPECT_GT(AroundTheMiddle(img, kDark), 500000);
  EXPECT_EQ(AroundTheMiddle(img, kHull), 0);
}

TEST_F(EndToEndShowroom, WithoutTheModelStarsOnly) {
  const std::string dir = test::ProgramFolder("showroom_empty");
  ASSERT_EQ(Run(dir), 0);
  const std::string log = test::ReadFile(dir + "ovrn.log");
  std::string missing;
  EXPECT_TRUE(test::InOrder(log,
                            {"Model not found: " + dir + "data/models/quorradian_starbase.vlm",
                             "Showroom: starbase model could not be loaded (check the data folder)",
                             "Screenshot saved: s.png", "Shutting down"},
                            &missing))
      << missing << "\n"
      << log;

  const Image img = test::LoadPng(dir + "s.png");
  ASSERT_EQ(img.w, 1280);
  ASSERT_EQ(img.h, 800);
  EXPECT_EQ(Count(img, 0, 0, 1280, 800, kHull), 0) << "no starbase";
  EXPECT_LT(Count(img, 0, 0, 1280, 800, kPanelBlue), 200) << "the login panel is hidden";
  const int stars = Count(img, 0, 0, 1280, 800, kStar);
  EXPECT_GT(stars, 150);
  EXPECT_LT(stars, 60000);
  EXPECT_GT(Count(img, 0, 0, 1280, 800, kDark), 1280 * 800 * 8 / 10);
  EXPECT_LT(Count(img, 600, 360, 680, 440, kStar), 400) << "the middle is space like the rest";
}

}  // namespace
