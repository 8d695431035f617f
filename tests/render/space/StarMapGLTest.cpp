// The star map's program on a real GL device (run under Xvfb): a star at the orbit centre glows at the middle of
// the frame, the rest keeps the map's clear colour.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "render/space/StarMap.h"
#include "rhi/Device.h"
#include "tests/support/GLContext.h"

namespace {

constexpr int kSide = 64;

TEST(StarMapGL, StarAtTheCentreIsBrightAndTheRestIsTheClearColour) {
  if (!test::OpenDevice()) GTEST_SKIP() << test::Error();
  const std::string dir = ::testing::TempDir() + "starmap_gl/";
  std::filesystem::create_directories(dir);
  // A blue giant at x 5, y 2, z 7 and a dwarf far behind the camera.
  std::ofstream(dir + "systems.txt") << "1 7000000 2000000 -5000000 B0 Rigel\n2 -900000000 0 0 M5 Far\n";
  render::StarMap m;
  ASSERT_TRUE(m.Init(dir));
  ASSERT_EQ(m.ids.size(), 2u);
  m.centre[0] = 5;
  m.centre[1] = 2;
  m.centre[2] = 7;
  m.dist = 1.5f;

  rhi::TexDesc td;
  td.width = kSide;
  td.height = kSide;
  const std::uint32_t tex = rhi::g->CreateTexture(td);
  rhi::TargetDesc t;
  t.colorTex = tex;
  t.depthRb = 1;
  t.width = kSide;
  t.height = kSide;
  const std::uint32_t target = rhi::g->CreateTarget(t);
  ASSERT_TRUE(rhi::g->TargetComplete(target));
  rhi::g->BindTarget(target);
  rhi::g->Viewport(0, 0, kSide, kSide);
  m.Draw(kSide, kSide, 0, false, 0, 0, 0, 0, nullptr);
  rhi::g->Finish();
  std::vector<std::uint8_t> px(kSide * kSide * 4);
  rhi::g->ReadPixels(target, 0, 0, kSide, kSide, px.data());
  rhi::g->BindTarget(0);
  rhi::g->DestroyTarget(target);
  rhi::g->DestroyTexture(tex);

  auto at = [&](int x, int y) { return &px[(static_cast<std::size_t>(y) * kSide + x) * 4]; };
  int bright = 0;
  for (int y = 30; y < 34; ++y)
    for (int x = 30; x < 34; ++x) bright = std::max(bright, at(x, y)[0] + at(x, y)[1] + at(x, y)[2]);
  EXPECT_GT(bright, 300) << "the star's glow";
  EXPECT_GT(at(32, 32)[2], at(32, 32)[0]) << "a blue star";
  for (auto [x, y] : {std::pair{0, 0}, {63, 0}, {0, 63}, {63, 63}, {10, 50}, {50, 20}}) {
    const std::uint8_t* p = at(x, y);
    EXPECT_LE(p[0], 2) << x << "," << y;
    EXPECT_LE(p[1], 2) << x << "," << y;
    EXPECT_GE(p[2], 2) << x << "," << y;
    EXPECT_LE(p[2], 4) << x << "," << y;
  }
}

}  // namespace
