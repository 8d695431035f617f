// The space sky on a real GL device (run under Xvfb): without a galaxy picture the sky shows the procedural band
// and its stars, the sky of an atmosphere has no stars, and the orbited planet covers the sky where it hangs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "net/WorldTypes.h"
#include "render/space/SpaceView.h"
#include "rhi/Device.h"
#include "tests/support/GLContext.h"

namespace {

constexpr int kW = 128, kH = 128;

class SpaceSkyGL : public testing::Test {
 protected:
  void SetUp() override {
    if (!test::OpenDevice()) GTEST_SKIP() << test::Error();
    ASSERT_TRUE(view_.Init());
    ASSERT_TRUE(test::CreateTarget(kW, kH, &tex_, &target_));
  }
  void TearDown() override {
    if (!rhi::g || !target_) return;
    test::DestroyTarget(&tex_, &target_);
  }

  // One outside-view frame looking along the direction (yaw, pitch) points away from.
  std::vector<std::uint8_t> Frame(float yaw, float pitch, const net::SpaceInfo& info) {
    view_.yaw = yaw;
    view_.pitch = pitch;
    view_.distance = 2000;  // the own hull shrinks to a pixel at the centre
    rhi::g->BindTarget(target_);
    rhi::g->Viewport(0, 0, kW, kH);
    view_.Draw(kW, kH, 7.0, info, nullptr);
    rhi::g->Finish();
    std::vector<std::uint8_t> px(static_cast<std::size_t>(kW) * kH * 4);
    rhi::g->ReadPixels(target_, 0, 0, kW, kH, px.data());
    return px;
  }
  static int Sum(const std::vector<std::uint8_t>& px, int x, int y) {
    const std::uint8_t* p = &px[(static_cast<std::size_t>(y) * kW + x) * 4];
    return p[0] + p[1] + p[2];
  }
  static double Mean(const std::vector<std::uint8_t>& px) {
    double s = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) s += Sum(px, x, y);
    return s / (kW * kH);
  }
  // Pixels brighter than every neighbour by more than 12 (of 765): point-like stars. The centre, where the own
  // hull may be, is left out.
  static int Spikes(const std::vector<std::uint8_t>& px) {
    int n = 0;
    for (int y = 1; y < kH - 1; ++y)
      for (int x = 1; x < kW - 1; ++x) {
        if (std::abs(x - kW / 2) < 4 && std::abs(y - kH / 2) < 4) continue;
        int most = 0;
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx)
            if (dx || dy) most = std::max(most, Sum(px, x + dx, y + dy));
        n += Sum(px, x, y) > most + 12;
      }
    return n;
  }

  render::SpaceView view_;
  std::uint32_t tex_ = 0, target_ = 0;
};

// Camera angles whose view direction is -(cos p sin y, sin p, cos p cos y).
struct Look {
  float yaw, pitch;
};
constexpr Look kCore{-2.4310f, -0.3058f};  // toward the galaxy's core, inside the band
constexpr Look kPole{-0.4318f, -0.5814f};  // along the band's axis, far from it

TEST_F(SpaceSkyGL, ProceduralBandWithoutAPicture) {
  const net::SpaceInfo empty;  // no own ship: space, no galaxy picture in an empty data folder
  const std::vector<std::uint8_t> core = Frame(kCore.yaw, kCore.pitch, empty);
  const std::vector<std::uint8_t> pole = Frame(kPole.yaw, kPole.pitch, empty);
  const double inBand = Mean(core), offBand = Mean(pole);
  EXPECT_GT(inBand, 12.0);
  EXPECT_GT(inBand, 4 * offBand + 4) << "band " << inBand << ", pole " << offBand;
  EXPECT_GT(Spikes(core), 10);  // stars
  EXPECT_GT(Spikes(pole), 0);
}

TEST_F(SpaceSkyGL, AtmosphereSkyHasNoStars) {
  net::SpaceInfo info;
  info.ownShip = 1;
  net::SpaceContact own;
  own.id = 1;
  own.shipClass = 548;
  own.planet = 40018742;
  own.location = 10001;
  info.contacts = {own};
  // Looking up into the day sky, away from the sun.
  const std::vector<std::uint8_t> up = Frame(0.98f, -1.2f, info);
  EXPECT_GT(Mean(up), 30.0);  // a lit sky, not the clear colour
  EXPECT_EQ(Spikes(up), 0);
  // The same sky seen from space has them.
  EXPECT_GT(Spikes(Frame(kCore.yaw, kCore.pitch, net::SpaceInfo{})), 10);
}

// The planet hangs below and behind the ship (no planet table places it); the camera looks down along that way.
TEST_F(SpaceSkyGL, OrbitedPlanetCoversTheSky) {
  net::SpaceInfo info;
  info.ownShip = 1;
  net::SpaceContact own;
  own.id = 1;
  own.shipClass = 548;
  info.contacts = {own};
  const auto box = [](const std::vector<std::uint8_t>& px) {
    double s = 0;
    for (int y = kH / 2 - 12; y < kH / 2 + 12; ++y)
      for (int x = kW / 2 + 4; x < kW / 2 + 16; ++x) s += Sum(px, x, y);
    return s / (24 * 12);
  };
  const double sky = box(Frame(0.0f, 1.23f, info));
  info.contacts[0].planet = 5;
  const double planet = box(Frame(0.0f, 1.23f, info));
  EXPECT_GT(planet, 60.0) << "sky " << sky;
  EXPECT_GT(planet, 3 * sky + 20) << "sky " << sky;
}

}  // namespace
