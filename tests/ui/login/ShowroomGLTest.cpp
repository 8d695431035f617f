// The starbase showroom on the real GL device: both programs build, and a small picture shows the lit starbase
// among the stars.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "rhi/Device.h"
#include "tests/render/LogLines.h"
#include "tests/support/GLContext.h"
#include "tests/support/ModelFixtures.h"
#include "tests/support/WorldFixtures.h"
#include "ui/login/Showroom.h"

namespace {

using logcheck::LogCount;

// The target, the viewport, the readback and the row stride in Count share this size. The pixel
// boxes in the tests are written for it, so changing it means working out those bounds again.
constexpr int kW = 320, kH = 200;

// Gives each test its own off-screen target, so the pictures do not depend on a window. Frame
// draws and reads back, and Count turns a region of the result into a number the tests compare
// with a threshold.
class ShowroomGL : public testing::Test {
 protected:
  void SetUp() override {
    // The skip returns from SetUp, and the test body then does not run, so a machine without a
    // usable device reports a skip rather than a failure.
    if (!test::OpenDevice()) GTEST_SKIP() << test::Error();
    rhi::TexDesc t;
    t.width = kW;
    t.height = kH;
    t.minLinear = t.magLinear = 0;
    t.wrap = 1;
    rhi::TargetDesc d;
    d.colorTex = rhi::g->CreateTexture(t);
    d.depthRb = 1;
    d.width = kW;
    d.height = kH;
    target_ = rhi::g->CreateTarget(d);
    ASSERT_TRUE(rhi::g->TargetComplete(target_));
  }

  // Draws the showroom into the target; the pixels, top row first.
  std::vector<std::uint8_t> Frame(render::Showroom& s, int w, int h, double t) {
    rhi::g->BindTarget(target_);
    rhi::g->Viewport(0, 0, kW, kH);
    // Grey counts as light and not as black, so pixels that Draw fails to clear show up in the
    // counts.
    const float grey[4] = {0.5f, 0.5f, 0.5f, 1.0f};
    rhi::g->Clear(grey, true);
    // The caller's w and h reach Draw alone. Viewport and readback keep the full size, so a
    // zero-size draw still yields a whole picture to check.
    s.Draw(w, h, t);
    std::vector<std::uint8_t> px(static_cast<std::size_t>(kW) * kH * 4), top(px.size());
    rhi::g->ReadPixels(target_, 0, 0, kW, kH, px.data());
    rhi::g->BindTarget(0);
    const std::size_t row = static_cast<std::size_t>(kW) * 4;
    // The device returns the bottom row first. Row y of the result comes from row kH - 1 - y, so
    // row 0 is read from row 199.
    for (int y = 0; y < kH; ++y)
      std::copy(px.begin() + static_cast<long>(row * (kH - 1 - y)), px.begin() + static_cast<long>(row * (kH - y)),
                top.begin() + static_cast<long>(row * y));
    return top;
  }

  // The right and bottom bounds are exclusive: 150, 90, 170, 110 covers 20 x 20 = 400 pixels.
  static int Count(const std::vector<std::uint8_t>& px, int x0, int y0, int x1, int y1,
                   const std::function<bool(const std::uint8_t*)>& keep) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += keep(&px[(static_cast<std::size_t>(y) * kW + x) * 4]);
    return n;
  }

  std::uint32_t target_ = 0;
};

// The hull's plates in sunlight (the sun gives them about 100 of red, ambient light alone below 20); warm stars
// are much less red.
const auto kOrangeLit = [](const std::uint8_t* p) { return p[0] > 30 && p[1] < p[0] * 0.6 && p[2] < p[0] * 0.5; };
const auto kSunlit = [](const std::uint8_t* p) { return p[0] > 70; };
// The bytes are promoted to int before 30 is added, so a bright red of 250 gives 280 and does not
// wrap.
const auto kGreen = [](const std::uint8_t* p) { return p[1] > 40 && p[1] > p[0] + 30 && p[1] > p[2] + 30; };
const auto kLight = [](const std::uint8_t* p) { return p[0] > 25 || p[1] > 25 || p[2] > 25; };
const auto kBlack = [](const std::uint8_t* p) { return p[0] == 0 && p[1] == 0 && p[2] == 0; };

TEST_F(ShowroomGL, StarbaseAmongTheStars) {
  const std::string root = test::FreshFolder("showroom_gl");
  test::WriteStarbase(root);
  render::Showroom s;
  ASSERT_TRUE(s.Init(root));
  EXPECT_NE(s.progStars, 0u);
  EXPECT_NE(s.progMesh, 0u);
  EXPECT_EQ(LogCount("Shader error"), 0);
  EXPECT_EQ(LogCount("Link error"), 0);

  const std::vector<std::uint8_t> px = Frame(s, kW, kH, 0.0);
  // The hub fills the middle with lit orange plates.
  const int middle = Count(px, 150, 90, 170, 110, [](const std::uint8_t*) { return true; });
  // More than 360 of the 400 pixels must be orange, which leaves room for shadowed gaps between
  // the plates.
  EXPECT_GT(Count(px, 150, 90, 170, 110, kOrangeLit), middle * 9 / 10);
  EXPECT_GT(Count(px, 150, 90, 170, 110, kSunlit), middle / 2);
  EXPECT_EQ(Count(px, 0, 0, kW, kH, kGreen), 0) << "the beacon, whose picture is missing, is not drawn";
  // Stars around the model, on black.
  const auto outside = [&](const std::function<bool(const std::uint8_t*)>& keep) {
    // The four strips do not overlap, so no pixel counts twice. Together they hold 2 x 12800 + 2 x
    // 9600 = 44800 pixels, of which more than 30000 must be black.
    return Count(px, 0, 0, kW, 40, keep) + Count(px, 0, 160, kW, kH, keep) + Count(px, 0, 40, 80, 160, keep) +
           Count(px, 240, 40, kW, 160, keep);
  };
  EXPECT_GT(outside(kLight), 15);
  EXPECT_GT(outside(kBlack), 30000);
  EXPECT_EQ(outside(kOrangeLit), 0);
}

TEST_F(ShowroomGL, WithoutTheModelStarsOnly) {
  const std::string root = test::FreshFolder("showroom_gl_empty");
  render::Showroom s;
  // The folder holds no model, so Init reports failure, yet the star program exists and Draw still
  // works.
  EXPECT_FALSE(s.Init(root));
  EXPECT_NE(s.progStars, 0u);
  const std::vector<std::uint8_t> px = Frame(s, kW, kH, 3.0);
  EXPECT_GT(Count(px, 0, 0, kW, kH, kLight), 30);
  EXPECT_GT(Count(px, 0, 0, kW, kH, kBlack), kW * kH * 9 / 10);
  // The middle 40 x 40 box has 1600 pixels. Fewer than 60 light ones fit scattered stars but not a
  // hull.
  EXPECT_LT(Count(px, 140, 80, 180, 120, kLight), 60);
}

TEST_F(ShowroomGL, ZeroSizeOnlyClears) {
  const std::string root = test::FreshFolder("showroom_gl_zero");
  test::WriteStarbase(root);
  render::Showroom s;
  ASSERT_TRUE(s.Init(root));
  const std::vector<std::uint8_t> px = Frame(s, 0, 0, 0.0);
  EXPECT_EQ(Count(px, 0, 0, kW, kH, kBlack), kW * kH) << "black, from the grey the test left";
}

}  // namespace
