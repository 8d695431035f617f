// The shadow cascades draw only the casters that can reach into their boxes (the far cascade also leaves out what
// the near one covers, the terrain only where the picture reads the maps): on the real GL device (llvmpipe) the
// picture is the same, pixel for pixel, as with every caster drawn into both cascades.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "render/world/WorldView.h"
#include "rhi/Device.h"
#include "tests/support/GLContext.h"

namespace {

using render::WorldView;

constexpr int kW = 200, kH = 125;

struct Target : test::ScopedTarget {
  Target() : ScopedTarget(kW, kH) {}
};

// A 192 x 192 map of hills (mean height and amplitude in hundredths); plants, lamp posts and people spread from the
// focus out past the far cascade.
void Prepare(WorldView& v, int base = 600, int amplitude = 250) {
  v.hourSwitch = [] { return static_cast<const char*>(nullptr); };
  v.gfx.classic = false;
  v.gfx.grass = false;
  v.gfx.sea = false;
  v.followOwn = false;
  ASSERT_TRUE(v.Init());
  const int n = 192;
  v.mapW = v.mapH = n;
  v.heights.resize(static_cast<std::size_t>(n) * n);
  v.tiles.assign(static_cast<std::size_t>(n) * n, 120);
  for (int z = 0; z < n; ++z)
    for (int x = 0; x < n; ++x)
      v.heights[static_cast<std::size_t>(z) * n + x] =
          static_cast<std::uint16_t>(base + amplitude * std::sin(x * 0.13) * std::cos(z * 0.09));
  render::g_seaH = 250;
  v.focus = {96, base * 0.01f, 96};
  v.tilt = 0.45f;
  v.distance = 24;
  v.propsCentre = {96, 96};
  const int kinds[6] = {0, 1, 2, 3, 4, 5};
  for (int i = 0; i < 300; ++i) {
    // A spiral: near the focus first, the last well outside the far cascade's 85-tile half-width.
    const float a = i * 2.4f, r = 2 + 0.42f * i;
    WorldView::Prop p;
    p.kind = kinds[i % 6];
    p.x = 96 + r * std::cos(a);
    p.z = 96 + r * std::sin(a);
    if (p.x < 1 || p.z < 1 || p.x > n - 2 || p.z > n - 2) continue;
    p.y = v.MeshHeight(p.x, p.z);
    p.scale = 0.8f + 0.1f * (i % 5);
    p.rotation = 0.7f * i;
    p.random = (i % 7) / 7.0f;
    p.variant = i % 3;
    v.props.push_back(p);
  }
  std::vector<net::DrawObject> list;
  for (std::uint32_t i = 0; i < 40; ++i) {
    const float a = i * 1.7f, r = 1.5f + 2.2f * i;
    net::DrawObject o;
    o.id = i + 2;
    o.kind = i % 4 == 3 ? 1 : 5;
    o.model = o.kind == 5 ? 11001 + i % 4 : 18000;
    o.x = (96 + r * std::cos(a)) * 100;
    o.z = (96 + r * std::sin(a)) * 100;
    o.map = 9990;
    list.push_back(o);
  }
  v.SetObjects(list, 9600, static_cast<float>(base), 9600);
}

std::vector<std::uint8_t> Frame(WorldView& v, const Target& t) {
  rhi::g->BindTarget(t.id);
  rhi::g->Viewport(0, 0, kW, kH);
  v.propsCentre = {96, 96};
  v.Draw(kW, kH, 100, nullptr);
  rhi::g->Finish();
  std::vector<std::uint8_t> px(static_cast<std::size_t>(kW) * kH * 4);
  rhi::g->ReadPixels(t.id, 0, 0, kW, kH, px.data());
  return px;
}

int Instances(const std::vector<WorldView::Bucket>& runs) {
  int n = 0;
  for (const WorldView::Bucket& b : runs) n += b.count;
  return n;
}

TEST(ShadowCullGL, PictureMatchesEveryCasterDrawn) {
  if (!test::OpenDevice()) GTEST_SKIP() << test::Error();
  WorldView v;
  Prepare(v);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(v.natureReady);
  Target t;
  // Morning, noon and afternoon light; the camera facing several ways (the cascades lead ahead of it).
  struct Case {
    float hour, yaw;
  };
  const Case cases[] = {{12, 0.5f}, {8.5f, 2.2f}, {15.5f, -1.3f}, {10, 3.6f}};
  for (const Case& c : cases) {
    v.gfx.hour = c.hour;
    v.yaw = c.yaw;
    v.shadowCull = true;
    Frame(v, t);
    const std::vector<std::uint8_t> culled = Frame(v, t);
    ASSERT_TRUE(v.gfx.shadows);
    const int total = Instances(v.buckets);
    const int near = Instances(v.shadowBuckets[0]), far = Instances(v.shadowBuckets[1]);
    v.shadowCull = false;
    const std::vector<std::uint8_t> all = Frame(v, t);
    int differ = 0, lit = 0;
    for (std::size_t i = 0; i < all.size(); ++i) differ += all[i] != culled[i];
    for (std::size_t i = 0; i < all.size(); i += 4) lit += all[i] + all[i + 1] + all[i + 2] > 60;
    EXPECT_EQ(differ, 0) << "hour " << c.hour << " yaw " << c.yaw;
    EXPECT_GT(lit, kW * kH / 2) << "the scene is lit";
    // The cascades did leave plants out.
    EXPECT_GT(total, 0);
    EXPECT_LT(near, total * 3 / 4) << "hour " << c.hour;
    EXPECT_LT(far, total) << "hour " << c.hour;
  }
}

TEST(ShadowCullGL, SteepHillsShadeTheSameWithTheTerrainCut) {
  // Slopes up to about 50 degrees under a low sun: the hills shade each other, also from outside the picture, where
  // the cascades leave the terrain out.
  if (!test::OpenDevice()) GTEST_SKIP() << test::Error();
  WorldView v;
  Prepare(v, 1200, 900);
  if (HasFatalFailure()) return;
  v.props.clear();
  v.SetObjects({}, 9600, 1200, 9600);
  Target t;
  const float cases[][2] = {{7.5f, 0.5f}, {7.2f, 2.2f}, {7.5f, 3.6f}, {16.8f, 0.5f}};
  for (const auto& c : cases) {
    v.gfx.hour = c[0];
    v.yaw = c[1];
    v.shadowCull = true;
    Frame(v, t);
    const std::vector<std::uint8_t> culled = Frame(v, t);
    ASSERT_TRUE(v.gfx.shadows);
    v.shadowCull = false;
    const std::vector<std::uint8_t> all = Frame(v, t);
    v.gfx.shadows = false;
    const std::vector<std::uint8_t> none = Frame(v, t);
    v.gfx.shadows = true;
    int differ = 0, shaded = 0;
    for (std::size_t i = 0; i < all.size(); ++i) differ += all[i] != culled[i];
    for (std::size_t i = 0; i < all.size(); i += 4)
      shaded += all[i] + all[i + 1] + all[i + 2] + 30 < none[i] + none[i + 1] + none[i + 2];
    EXPECT_EQ(differ, 0) << "hour " << c[0] << " yaw " << c[1];
    EXPECT_GT(shaded, kW * kH / 100) << "the hills cast shadows, hour " << c[0];
  }
}

}  // namespace
