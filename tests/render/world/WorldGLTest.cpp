// The world programs and frame on the real GL device: every program builds, the sky by day and
// night, water only over tiles below the sea, an atlas tile's colour, and steady frames that
// allocate nothing.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "core/Log.h"
#include "render/world/WorldView.h"
#include "rhi/Device.h"
#include "tests/render/LogLines.h"
#include "tests/support/GLContext.h"
#include "tests/support/WorldFixtures.h"

#include "tests/support/CountingNew.h"

namespace {
// Draws small worlds through WorldView on a real GL device and judges them by the pixels read
// back, by program handles and log lines, or by counted allocations. The fixture opens the device
// and a 320 x 200 target before a test and destroys the target afterwards. A picture test calls
// Prepare, Init, then any map and camera setup, then Frame and Read, and picks single pixels with
// At. The two references here reach counters shared with the counting operator new, and the last
// test switches them on around the frames it measures.
std::atomic<bool>& g_counting = test::g_countNew;
std::atomic<long>& g_news = test::g_newCount;
}  // namespace

namespace {

using logcheck::LogCount;
using render::WorldView;

constexpr int kW = 320, kH = 200;

struct Rgb {
  int r, g, b;
};

class WorldGL : public testing::Test {
 protected:
  void SetUp() override {
    if (!test::OpenDevice()) GTEST_SKIP() << test::Error();
    ASSERT_TRUE(test::CreateTarget(kW, kH, &tex_, &target_));
  }
  void TearDown() override {
    // TearDown also runs after SetUp has skipped, so without a device there is no target to
    // destroy.
    if (!rhi::g) return;
    test::DestroyTarget(&tex_, &target_);
  }

  // A view that ignores the environment's hour switch and draws the regular look.
  static void Prepare(WorldView& v) {
    v.hourSwitch = [] { return static_cast<const char*>(nullptr); };
    v.gfx.classic = false;
    v.gfx.shadows = false;
  }

  void Frame(WorldView& v, double t) {
    rhi::g->BindTarget(target_);
    rhi::g->Viewport(0, 0, kW, kH);
    v.Draw(kW, kH, t, nullptr);
    rhi::g->Finish();
  }

  std::vector<std::uint8_t> Read() {
    // Four bytes a pixel in tightly packed rows, 256000 bytes in all; At relies on this layout.
    std::vector<std::uint8_t> px(static_cast<std::size_t>(kW) * kH * 4);
    rhi::g->ReadPixels(target_, 0, 0, kW, kH, px.data());
    return px;
  }
  // Pixel (x, y) with y from the bottom.
  static Rgb At(const std::vector<std::uint8_t>& px, int x, int y) {
    // Pixel (160, 190), for example, starts at byte (190 * 320 + 160) * 4 = 243840. Alpha is
    // dropped.
    const std::uint8_t* p = &px[(static_cast<std::size_t>(y) * kW + x) * 4];
    return {p[0], p[1], p[2]};
  }

  // A 16 x 16 map: columns below 8 lie under the sea (level 250), the rest on a plateau.
  static std::string ShoreMap(const std::string& dir, std::vector<std::uint16_t> tiles = {}) {
    std::vector<std::uint16_t> h(256);
    for (int z = 0; z < 16; ++z)
      for (int x = 0; x < 16; ++x) h[z * 16 + x] = x < 8 ? 20 : 400;
    const std::string path = dir + "maps/map100.hmap";
    test::WriteBytes(path, test::HmapBytes(16, 16, 0, h, tiles));
    return path;
  }
  // Camera straight above the map's centre.
  static void LookDown(WorldView& v) {
    v.followOwn = false;
    // The focus height 4 is the plateau's 400 in hundredths, and the tilt of 1.5 rad is just short
    // of a quarter turn (1.571).
    v.focus = {8, 4, 8};
    v.yaw = 0;
    v.tilt = 1.5f;
    v.distance = 9;
  }

  std::uint32_t tex_ = 0, target_ = 0;
};

TEST_F(WorldGL, EveryProgramBuildsAndInitSucceeds) {
  WorldView v;
  Prepare(v);
  ASSERT_TRUE(v.Init());
  EXPECT_EQ(LogCount("Shader error"), 0);
  EXPECT_EQ(LogCount("Link error"), 0);
  const std::uint32_t progs[] = {v.progTerrain,      v.progWorldTex, v.progObject, v.progRegularPeople, v.progPeople,
                                 v.progPeopleShadow, v.progBuilding, v.progSky,    v.progWater,         v.progNature,
                                 v.progNatureShadow, v.progShadow,   v.progDeck};
  for (std::uint32_t p : progs) EXPECT_NE(p, 0u);
  EXPECT_EQ(LogCount("Graphics 0.25: sky ok, water ok, trees/grass ok, shadows ok"), 1);
  // The box has 6 faces of 2 triangles, 36 indices; the sphere 12 bands of 14 cells, 12 * 14 * 6 =
  // 1008; the water 16 x 16 cells, 256 * 6 = 1536.
  EXPECT_EQ(v.boxCount, 36u);
  EXPECT_EQ(v.sphereCount, 1008u);
  EXPECT_EQ(v.waterCount, 1536u);
}

TEST_F(WorldGL, NoonSkyIsBrighterAndBluerThanMidnight) {
  WorldView v;
  Prepare(v);
  ASSERT_TRUE(v.Init());
  v.tilt = 0.08f;
  v.gfx.hour = 12;
  Frame(v, 100);
  // Row 190 counts from the bottom, so this is the middle of the picture ten rows below its top
  // edge; the nearly level tilt leaves sky there.
  const Rgb noon = At(Read(), kW / 2, kH - 10);
  v.gfx.hour = 0;
  Frame(v, 101);
  const Rgb night = At(Read(), kW / 2, kH - 10);
  EXPECT_GT(noon.r + noon.g + noon.b, night.r + night.g + night.b + 60);
  EXPECT_GT(noon.b, noon.r);
  EXPECT_GT(noon.b, night.b);
}

TEST_F(WorldGL, WaterOnlyOverTilesBelowTheSea) {
  const std::string dir = test::FreshFolder("worldgl_water");
  WorldView v;
  Prepare(v);
  ASSERT_TRUE(v.Init());
  ASSERT_TRUE(v.LoadMap(ShoreMap(dir)));
  v.gfx.hour = 12;
  LookDown(v);
  v.gfx.sea = false;
  // Dry and wet frames all use time 100, so the sea switch is the only setting that differs
  // between the two pictures.
  Frame(v, 100);
  Frame(v, 100);
  const std::vector<std::uint8_t> dry = Read();
  v.gfx.sea = true;
  Frame(v, 100);
  const std::vector<std::uint8_t> wet = Read();
  // The screen's left half shows the low tiles, the right half the plateau.
  int changedLeft = 0, changedRight = 0, left = 0, right = 0;
  for (int y = 20; y < kH - 20; y += 4)
    for (int x = 20; x < kW - 20; x += 4) {
      // The band around the middle holds the slope between columns 7 and 8, where water may end
      // anywhere, so it counts for neither side.
      if (x > kW / 2 - 30 && x < kW / 2 + 30) continue;
      const Rgb a = At(dry, x, y), b = At(wet, x, y);
      // The three channel differences are summed, and a sum of up to 6 still counts as unchanged.
      const bool changed = std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 6;
      (x < kW / 2 ? left : right)++;
      (x < kW / 2 ? changedLeft : changedRight) += changed;
    }
  // The grid gives 1120 samples on the left, so more than 1008 must change; on the right not one
  // of 1080 may.
  EXPECT_GT(changedLeft, left * 9 / 10);
  EXPECT_EQ(changedRight, 0);
}

TEST_F(WorldGL, AtlasTileShowsItsCellColour) {
  const std::string dir = test::FreshFolder("worldgl_atlas");
  // Two colours: cells of the left half of the atlas red, the right half green.
  std::vector<std::uint8_t> rgb(64 * 64 * 3);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      std::uint8_t* p = &rgb[(y * 64 + x) * 3];
      p[0] = x < 32 ? 220 : 20;
      p[1] = x < 32 ? 20 : 220;
      p[2] = 20;
    }
  ASSERT_TRUE(test::WritePng(dir + "textures/ground_atlas.png", 64, 64, rgb));
  std::vector<std::uint16_t> tiles(256);
  for (int z = 0; z < 16; ++z)
    for (int x = 0; x < 16; ++x) tiles[z * 16 + x] = x < 8 ? 5 : 20;  // cells (5, 0) and (20, 0)
  // The whole map at 600 lies above the sea level of 250, so water cannot hide the tile colours.
  std::vector<std::uint16_t> h(256, 600);
  test::WriteBytes(dir + "maps/map100.hmap", test::HmapBytes(16, 16, 1, h, tiles));
  WorldView v;
  Prepare(v);
  ASSERT_TRUE(v.Init());
  ASSERT_TRUE(v.LoadMap(dir + "maps/map100.hmap"));
  v.LoadModelMap(dir);
  // Stops here when the atlas has no texture, since the colours below would then say nothing about
  // its cells.
  ASSERT_NE(v.groundAtlas, 0u);
  v.gfx.hour = 12;
  LookDown(v);
  Frame(v, 100);
  const std::vector<std::uint8_t> px = Read();
  // Columns 80 and 240 lie well away from the border between the two tile kinds at column 160.
  const Rgb l = At(px, kW / 4, kH / 2), r = At(px, kW * 3 / 4, kH / 2);
  // Light changes the colours on screen, so the test asks which channel leads by more than 20, not
  // for the exact 220 and 20.
  EXPECT_GT(l.r, l.g + 20) << l.r << " " << l.g << " " << l.b;
  EXPECT_GT(r.g, r.r + 20) << r.r << " " << r.g << " " << r.b;
}

TEST_F(WorldGL, SteadyFramesAllocateNothing) {
  const std::string dir = test::FreshFolder("worldgl_alloc");
  WorldView v;
  Prepare(v);
  ASSERT_TRUE(v.Init());
  ASSERT_TRUE(v.LoadMap(ShoreMap(dir)));
  v.gfx.hour = 12;
  LookDown(v);
  // The lamp and the beam stand at the map's centre under the camera, so the measured frames have
  // them to handle as well.
  WorldView::Prop lamp;
  lamp.kind = 3;
  lamp.x = 8;
  lamp.z = 8;
  v.props.push_back(lamp);
  v.beams.push_back({8, 8, 0, true});
  // Three frames run uncounted first, so that storage set up on first use does not count against
  // the steady frames.
  for (int i = 0; i < 3; ++i) Frame(v, 100 + i * 0.02);
  g_counting = true;
  std::vector<int>* probe = new std::vector<int>(4);  // the count works
  g_counting = false;
  delete probe;
  EXPECT_GT(g_news.load(), 0);
  // Clears what the probe added, or the final check for zero would fail.
  g_news = 0;
  g_counting = true;
  for (int i = 0; i < 5; ++i) Frame(v, 101 + i * 0.02);
  // Counting stops before the check, so allocations made by the test framework stay out of the
  // result.
  g_counting = false;
  EXPECT_EQ(g_news.load(), 0);
}

}  // namespace
