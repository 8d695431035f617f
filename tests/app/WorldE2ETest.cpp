// The world scene in the real program under the test display: a generated shore map loaded
// at start, drawn at noon (ground, clouds, sea), at midnight (stars) and in the older look.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/Program.h"
#include "tests/support/WorldFixtures.h"

namespace {

using test::Image;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// A program built with AddressSanitizer or ThreadSanitizer runs several times slower, so it gets a
// longer limit here.
constexpr int kTimeout = 360;
#else
constexpr int kTimeout = 150;
#endif

// 128 x 128 tiles: a sea on the low side, a sandy shore and green hills rising along x.
std::string ShoreMap() {
  // Heights are stored row by row along x, so tile (x, z) sits at z * 128 + x. Each tile has the
  // same type 120, so only the height differs across the map.
  std::vector<std::uint16_t> h(128 * 128), tiles(128 * 128, 120);
  for (int z = 0; z < 128; ++z)
    for (int x = 0; x < 128; ++x) {
      // The ramp gives -320 at x = 0, 100 at x = 30 and 1458 at x = 127; the two waves add at most
      // 200 either way and make the shoreline uneven.
      const double v =
          100 + (x - 30) * 14 + 120 * std::sin(x * 0.15) * std::cos(z * 0.11) + 80 * std::sin(z * 0.07 + 1);
      // Near x = 0 the sum is negative, and casting a negative double to an unsigned type is
      // undefined, so it is clamped to 0 first.
      h[z * 128 + x] = static_cast<std::uint16_t>(std::clamp(v, 0.0, 3000.0));
    }
  return test::HmapBytes(128, 128, 0, h, tiles);
}

class EndToEndWorld : public testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display (run under Xvfb)";
  }
  // The hour is removed so that it can't leak into a later test. After a failure the folders stay
  // on disk with their log and screenshot.
  void TearDown() override {
    unsetenv("OVHOUR");
    if (!HasFailure()) test::RemoveFolders();
  }

  // Runs the shell in the world on the fixture map near its shore (the camera follows the avatar there) and
  // returns its screenshot.
  static Image Shot(const std::string& name, const char* hour, bool regular, float pitch, std::string* log) {
    const std::string dir = test::ProgramFolder(name);
    test::WriteBytes(dir + "data/maps/map100.hmap", ShoreMap());
    // The file is empty, so its presence alone selects the look. Like the map, it must be there
    // before the program starts.
    if (regular) test::WriteFile(dir + "data/no_classic.txt", "");
    setenv("OVHOUR", hour, 1);
    char cam[64];
    std::snprintf(cam, sizeof cam, "3.93:%.2f:40", pitch);
    const int rc = test::RunProgram(dir,
                                    {"--noupdate", "--size", "640x400", "--scene", "100:0:2000:6400", "--cam", cam,
                                     "--screenshot", "w.png", "--frames", "20"},
                                    kTimeout);
    EXPECT_EQ(rc, 0);
    *log = test::ReadFile(dir + "ovrn.log");
    std::string missing;
    // These checks are EXPECT because gtest's fatal assertions can't be used in a function that
    // returns a value. A failed run therefore still reaches LoadPng, and the callers assert the
    // image size before they read pixels.
    EXPECT_TRUE(test::InOrder(*log,
                              {"Graphics 0.25: sky ok, water ok, trees/grass ok, shadows ok",
                               "Map loaded: 128x128 tiles from", "Screenshot saved: w.png"},
                              &missing))
        << missing << "\n"
        << *log;
    EXPECT_EQ(log->find("Shader error"), std::string::npos);
    EXPECT_EQ(log->find("Link error"), std::string::npos);
    return test::LoadPng(dir + "w.png");
  }
};

// Counts the pixels that keep accepts in rows y0 up to but not including y1, cut off at the
// image's height; y0 must not be negative.
int Count(const Image& img, int y0, int y1, const std::function<bool(const unsigned char*)>& keep) {
  int n = 0;
  for (int y = y0; y < y1 && y < img.h; ++y)
    for (int x = 0; x < img.w; ++x) n += keep(img.At(x, y));
  return n;
}

// The bytes are promoted to int, so the sums can't wrap at 255. A pixel of 40, 70, 90 passes,
// since 90 > 70 and 90 > 65.
const auto kBlue = [](const unsigned char* p) { return p[2] > 70 && p[2] > p[0] + 25; };
const auto kGreen = [](const unsigned char* p) { return p[1] > p[0] + 15 && p[1] > p[2]; };
const auto kSand = [](const unsigned char* p) { return p[0] > 120 && p[0] > p[2] + 12 && p[0] >= p[1]; };
const auto kBright = [](const unsigned char* p) { return p[0] + p[1] + p[2] > 300; };
const auto kDark = [](const unsigned char* p) { return p[0] + p[1] + p[2] < 90; };

TEST_F(EndToEndWorld, NoonShowsSkyGroundAndSea) {
  std::string log;
  const Image img = Shot("world_noon", "12", true, 0.35f, &log);
  ASSERT_EQ(img.w, 640);
  ASSERT_EQ(img.h, 400);
  // Rows 270 to 399 hold 83200 pixels, so more than 41600 of them must be blue.
  const int total = 640 * 130;
  EXPECT_GT(Count(img, 270, 400, kBlue), total / 2) << "the sea fills the lower part";
  EXPECT_GT(Count(img, 0, 400, kGreen), 3000) << "green hills";
  EXPECT_GT(Count(img, 0, 400, kSand), 300) << "a sandy shore";
  EXPECT_GT(Count(img, 0, 20, kBright), 640 * 10) << "a bright sky at the top";
}

TEST_F(EndToEndWorld, MidnightIsDarkWithStars) {
  std::string log;
  const Image img = Shot("world_night", "0", true, 0.12f, &log);
  ASSERT_EQ(img.w, 640);
  EXPECT_GT(Count(img, 200, 400, kDark), 640 * 200 * 9 / 10) << "a dark sea";
  // Stars: small bright points on the dark upper sky.
  int stars = 0;
  // Starts at row 2 because each pixel is compared with the one two rows above it. A smooth
  // gradient stays below the step of 120, while a small bright point exceeds it. The sum counts
  // pixels, so one star may add more than one.
  for (int y = 2; y < 110; ++y)
    for (int x = 2; x < 638; ++x) {
      const unsigned char* p = img.At(x, y);
      const unsigned char* q = img.At(x, y - 2);
      stars += p[0] + p[1] + p[2] > q[0] + q[1] + q[2] + 120;
    }
  EXPECT_GT(stars, 5);
}

// Without the marker file the same camera and hour must pass the same sea and hill limits as the
// noon test; sand and sky are not checked here.
TEST_F(EndToEndWorld, OlderLookDrawsTheSameScene) {
  std::string log;
  const Image img = Shot("world_classic", "12", false, 0.35f, &log);
  ASSERT_EQ(img.w, 640);
  EXPECT_GT(Count(img, 270, 400, kBlue), 640 * 130 / 2);
  EXPECT_GT(Count(img, 0, 400, kGreen), 3000);
}

}  // namespace
