/*
 * Checks the calculations around the end of a frame and the choice of scene: when a screenshot is
 * due, what its file is called, how pixels become a PNG, how long to sleep under a frame cap, and
 * which view and light to show. Times, tick counts and flags are passed in as plain arguments, so
 * the results do not depend on the real clock or on a window. Encoded pictures are read back with
 * stb_image, an independent decoder, and compared with the source pixels. Only the file name test
 * touches the disk, in a directory it clears first.
 */
#include "app/FrameEnd.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "app/Scene.h"

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

namespace fs = std::filesystem;

namespace {

TEST(Screenshots, OneShotSchedule) {
  struct {
    int frames;
    int due;
  } cases[] = {{1, 1}, {5, 5}, {90, 90}, {0, 1}, {-3, 1}};
  for (auto& c : cases) {
    app::ShotSchedule s("out.png", c.frames, 0);
    EXPECT_TRUE(s.OneShot());
    EXPECT_FALSE(s.Periodic());
    // One hundred passes go beyond the largest due pass, 90, so a second firing would be caught as
    // well. Frame counts of 0 and -3 fall due on pass 1.
    for (int pass = 1; pass <= 100; ++pass) {
      std::string f = s.Pass(pass * 0.016);
      EXPECT_EQ(f, pass == c.due ? "out.png" : "") << "frames " << c.frames << " pass " << pass;
    }
  }
  app::ShotSchedule none("", 5, 0);
  EXPECT_FALSE(none.OneShot() || none.Periodic());
  EXPECT_EQ(none.Pass(1), "");
}

TEST(Screenshots, PeriodicSchedule) {
  app::ShotSchedule s("shot", 90, 2);
  EXPECT_TRUE(s.Periodic());
  struct {
    double now;
    const char* file;
  } steps[] = {{0.0, "shot_000.png"}, {0.5, ""}, {1.99, ""},           {2.0, "shot_001.png"}, {2.1, ""},
               {7.0, "shot_002.png"}, {8.0, ""}, {9.0, "shot_003.png"}};
  // The interval runs from the last shot taken, not from a fixed grid. The late pass at 7.0 yields
  // one file, the missed times are not made up, 8.0 yields nothing and the next shot comes at 9.0.
  for (auto& st : steps) EXPECT_EQ(s.Pass(st.now), st.file) << st.now;
}

TEST(FrameCap, SleepArithmetic) {
  const std::uint64_t f = 1000000000;  // nanosecond counter
  struct {
    std::uint64_t freq;
    int cap;
    std::uint64_t elapsed;
    int sleep;
  } cases[] = {
      {f, 60, 4000000, 11},                                      // 16.67 ms period, 12 ms left: sleep 11, spin the rest
      {f, 60, 20000000, -1},                                     // took longer than the period: no wait
      {f, 60, 16666666, -1},                                     // exactly the period
      {f, 60, 15000000, 0},                                      // under 2 ms left: spin only
      {f, 0, 0, -1},                                             // no cap
      {f, -5, 0, -1},        {f, 120, 0, 7}, {1000, 60, 4, 11},  // millisecond counter: period 16 ticks
      {0, 60, 0, -1},
  };
  // The result is the whole milliseconds left minus one, and -1 means no wait at all. At a cap of
  // 120 the period is 8.33 ms, so 8 whole milliseconds remain and the sleep is 7. A counter
  // frequency of 0 also gives -1.
  for (auto& c : cases) EXPECT_EQ(app::CapSleepMs(c.freq, c.cap, c.elapsed), c.sleep) << c.cap << " " << c.elapsed;
}

TEST(Screenshots, PlayerNamesDoNotOverwrite) {
  fs::path dir = fs::path(testing::TempDir()) / "shots_unique";
  // Files left by an earlier run would make the first name look taken.
  fs::remove_all(dir);
  fs::create_directories(dir / "Screenshots");
  std::string base = dir.string() + "/";
  std::string name = "Screenshots/ovw_20260101_120000.png";
  EXPECT_EQ(app::ShotName(base, name), name);
  // The temporary stream closes at the end of the statement, so the file exists before the next
  // name is asked for.
  std::ofstream(base + name) << "x";
  EXPECT_EQ(app::ShotName(base, name), "Screenshots/ovw_20260101_120000_2.png");
  std::ofstream(base + "Screenshots/ovw_20260101_120000_2.png") << "x";
  // The number is counted up from the plain name, giving _3 and not _2_2.
  EXPECT_EQ(app::ShotName(base, name), "Screenshots/ovw_20260101_120000_3.png");
}

TEST(Screenshots, PngIsFlippedSoTheTopRowComesFirst) {
  // Two rows given bottom first: red at the bottom, blue at the top.
  std::vector<std::uint8_t> rgba = {255, 0, 0, 255, 255, 0, 0, 255, 0, 0, 255, 255, 0, 0, 255, 255};
  std::vector<std::uint8_t> png = app::EncodePng(rgba, 2, 2);
  ASSERT_GT(png.size(), 8u);
  int w = 0, h = 0, n = 0;
  // The final 4 asks for four bytes per pixel whatever the file holds, which the byte offsets
  // below rely on.
  unsigned char* px = stbi_load_from_memory(png.data(), static_cast<int>(png.size()), &w, &h, &n, 4);
  ASSERT_NE(px, nullptr);
  EXPECT_EQ(w, 2);
  EXPECT_EQ(h, 2);
  EXPECT_EQ(px[2], 255) << "first row is blue";
  EXPECT_EQ(px[0], 0);
  // With two pixels of four bytes to a row, byte 8 is the red value of the second row's first
  // pixel.
  EXPECT_EQ(px[8], 255) << "second row is red";
  stbi_image_free(px);

  EXPECT_TRUE(app::EncodePng({}, 0, 0).empty());
  EXPECT_TRUE(app::EncodePng(rgba, 4, 4).empty()) << "too few pixels for the size";
}

TEST(Screenshots, AWindowSizedPictureComesBackExactly) {
  // A 1280x800 picture with gradients, hard edges and noise: the deflate in use must stay lossless.
  const int w = 1280, h = 800;
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w) * h * 4);
  // A fixed seed gives the same noise on every run, so a failure can be repeated.
  std::uint32_t seed = 12345;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * w + x) * 4];
      seed = seed * 1664525u + 1013904223u;
      const bool dark = ((x / 40 + y / 40) & 1) != 0;
      p[0] = dark ? 20 : static_cast<std::uint8_t>(x * 3 + y);
      p[1] = static_cast<std::uint8_t>(y / 4);
      // Noise goes into every 97th column alone; the constant 128 elsewhere keeps the picture
      // compressible enough for the size check below.
      p[2] = (x % 97 == 0) ? static_cast<std::uint8_t>(seed >> 24) : 128;
      p[3] = static_cast<std::uint8_t>(255 - (x & 7));
    }
  std::vector<std::uint8_t> png = app::EncodePng(rgba, w, h);
  ASSERT_GT(png.size(), 8u);
  EXPECT_LT(png.size(), rgba.size() / 2) << "the picture is compressed";
  int gw = 0, gh = 0, n = 0;
  unsigned char* px = stbi_load_from_memory(png.data(), static_cast<int>(png.size()), &gw, &gh, &n, 4);
  ASSERT_NE(px, nullptr);
  ASSERT_EQ(gw, w);
  ASSERT_EQ(gh, h);
  // Mismatches are counted and checked once, because an expectation per byte could print up to
  // 4,096,000 failures.
  int wrong = 0;
  for (int y = 0; y < h; ++y)  // rows come back top first
    for (int x = 0; x < w * 4; ++x)
      if (px[static_cast<std::size_t>(y) * w * 4 + x] != rgba[static_cast<std::size_t>(h - 1 - y) * w * 4 + x]) ++wrong;
  stbi_image_free(px);
  EXPECT_EQ(wrong, 0);
}

TEST(SceneChoice, OneSceneByPriority) {
  using app::Scene;
  struct {
    bool inWorld, starMap, outside, gameUi;
    Scene want;
  } cases[] = {
      {true, true, true, true, Scene::StarMap},  {true, false, true, true, Scene::Outside},
      {true, false, false, true, Scene::World},  {false, true, true, true, Scene::Showroom},
      {false, false, false, false, Scene::None}, {false, true, true, false, Scene::None},
  };
  // In the world the star map beats the outside view, which beats the world. Out of the world
  // those two flags have no effect: the game UI flag alone decides between Showroom and None.
  for (auto& c : cases)
    EXPECT_EQ(app::ChooseScene(c.inWorld, c.starMap, c.outside, c.gameUi), c.want)
        << c.inWorld << c.starMap << c.outside << c.gameUi;

  EXPECT_TRUE(app::KeepOutside(true, true, true));
  EXPECT_FALSE(app::KeepOutside(true, true, false)) << "on a planet surface the outside view is cleared";
  EXPECT_FALSE(app::KeepOutside(true, false, true));
}

std::vector<std::uint8_t> Record(std::size_t size, std::vector<std::pair<int, float>> fitted) {
  std::vector<std::uint8_t> r(size, 0);
  for (auto [slot, rating] : fitted) {
    // Slot entries are 64 bytes long and start at byte 340, so slot 2 begins at 468 and its rating
    // at 480. The caller must pass a size that covers the slots it fills.
    std::size_t at = 340 + static_cast<std::size_t>(slot) * 64;
    std::uint32_t one = 1;
    std::memcpy(r.data() + at, &one, 4);
    std::memcpy(r.data() + at + 12, &rating, 4);
  }
  return r;
}

TEST(SceneChoice, DeckLightFromThePowerSources) {
  const std::size_t full = 340 + 39 * 64;
  EXPECT_FLOAT_EQ(app::DeckLightTarget({}), 1.0f);
  // Slot 1 starts at byte 404, so 407 bytes end one short of its first word; a cut-off record
  // gives full light.
  EXPECT_FLOAT_EQ(app::DeckLightTarget(std::vector<std::uint8_t>(407)), 1.0f);
  EXPECT_FLOAT_EQ(app::DeckLightTarget(Record(full, {})), 1.0f) << "nothing fitted";
  // The ratings 100 and 0 average 50 percent, which lies halfway between the floor of 0.75 and
  // full light: 0.875.
  EXPECT_FLOAT_EQ(app::DeckLightTarget(Record(full, {{1, 100}, {2, 0}})), 0.875f);
  EXPECT_FLOAT_EQ(app::DeckLightTarget(Record(full, {{1, 0}, {5, 0}})), 0.75f);
  EXPECT_FLOAT_EQ(app::DeckLightTarget(Record(full, {{3, 500}})), 1.0f) << "clamped";
  EXPECT_FLOAT_EQ(app::DeckLightTarget(Record(full, {{0, 0}, {6, 0}})), 1.0f) << "hull and hyperdrive do not count";
  EXPECT_FLOAT_EQ(app::DeckLightTarget(Record(full, {{1, std::nanf("")}})), 1.0f);
}

TEST(SceneChoice, BackdropState) {
  struct {
    std::uint32_t planet;
    bool others, warp;
    int state;
    bool draw;
  } cases[] = {
      {0, false, false, 2, false}, {7, false, false, 7, true}, {0, true, false, 11, true},
      {7, true, false, 15, true},  {7, true, true, 14, false},
  };
  for (auto& c : cases) {
    // Starting from the opposite value proves that the function writes the flag in each case.
    bool draw = !c.draw;
    // Seen as bits, 2 is set in all five results, a planet adds 4, others add 8, and bit 1 agrees
    // with the draw flag. So 7 becomes 15 with others, and 14 once warp clears the lowest bit.
    EXPECT_EQ(app::BackdropState(c.planet, c.others, c.warp, &draw), c.state);
    EXPECT_EQ(draw, c.draw);
  }
  EXPECT_EQ(app::BackdropSide(10), 16);
  EXPECT_EQ(app::BackdropSide(1280), 1280);
}

}  // namespace
