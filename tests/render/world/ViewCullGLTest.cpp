// The colour pass leaves out bodies, items and lamp posts its camera cannot see: on the real GL device (llvmpipe)
// the picture is the same, pixel for pixel, as with everything drawn, while some of them lay wholly outside and
// bodies whose middle lies just past the picture's side edges show their shoulders.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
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

// A flat 96 x 96 map at height 5; people, items and lamp posts on a spiral around the focus, near and far, on every
// side.
void Prepare(WorldView& v) {
  v.hourSwitch = [] { return static_cast<const char*>(nullptr); };
  v.gfx.classic = false;
  v.gfx.grass = false;
  v.gfx.sea = false;
  v.gfx.hour = 10;
  v.followOwn = false;
  v.noProps = true;
  ASSERT_TRUE(v.Init());
  const int n = 96;
  v.mapW = v.mapH = n;
  v.heights.resize(static_cast<std::size_t>(n) * n);
  v.tiles.assign(static_cast<std::size_t>(n) * n, 120);
  v.heights.assign(static_cast<std::size_t>(n) * n, 500);
  render::g_seaH = 250;
  v.focus = {48, 5, 48};
  v.tilt = 0.3f;
  v.distance = 9;
  std::vector<net::DrawObject> list;
  for (std::uint32_t i = 0; i < 36; ++i) {
    const float a = i * 2.4f, r = 1.5f + 0.9f * i;
    net::DrawObject o;
    o.id = i + 2;
    o.kind = i % 3 == 2 ? 1 : 5;
    o.model = o.kind == 5 ? 11001 + i % 4 : 18000;
    o.x = (48 + r * std::cos(a)) * 100;
    o.z = (48 + r * std::sin(a)) * 100;
    o.map = 9990;
    o.name = "P" + std::to_string(i);
    list.push_back(o);
  }
  v.SetObjects(list, 4800, 500, 4800);
  for (int i = 0; i < 12; ++i) {
    const float a = i * 1.9f + 0.5f, r = 3 + 2.5f * i;
    WorldView::Prop p;
    p.kind = 3;
    p.x = 48 + r * std::cos(a);
    p.z = 48 + r * std::sin(a);
    p.y = v.MeshHeight(p.x, p.z);
    v.props.push_back(p);
  }
}

std::vector<std::uint8_t> Frame(WorldView& v, const Target& t, std::vector<render::ScreenLabel>* labels) {
  rhi::g->BindTarget(t.id);
  rhi::g->Viewport(0, 0, kW, kH);
  v.Draw(kW, kH, 100, labels);
  rhi::g->Finish();
  std::vector<std::uint8_t> px(static_cast<std::size_t>(kW) * kH * 4);
  rhi::g->ReadPixels(t.id, 0, 0, kW, kH, px.data());
  return px;
}

// Four people whose body middle (1.2 above the ground) lies 0.1 outside the left or right side of the last frame's
// view, 5 and 7 units ahead of the eye.
void AtTheSides(WorldView& v, const std::vector<net::DrawObject>& spiral) {
  v.objects = spiral;
  const render::ViewVolume view = render::ViewVolume::Of(v.lastVP);
  const Vec3 e = v.lastEye;
  float fx = v.focus.x - e.x, fz = v.focus.z - e.z;
  const float fl = std::sqrt(fx * fx + fz * fz);
  fx /= fl;
  fz /= fl;
  std::uint32_t id = 100;
  for (int side = 0; side < 2; ++side)
    for (const float ahead : {5.0f, 7.0f}) {
      const float* q = view.planes[side];
      const float h = std::sqrt(q[0] * q[0] + q[2] * q[2]);
      const Vec3 p0{e.x + fx * ahead, 5 + 1.2f, e.z + fz * ahead};
      const float t = (q[0] * p0.x + q[1] * p0.y + q[2] * p0.z + q[3] + 0.1f) / h;
      net::DrawObject o;
      o.id = id++;
      o.kind = 5;
      o.model = 11001 + id % 2;
      o.x = (p0.x - t * q[0] / h) * 100;
      o.z = (p0.z - t * q[2] / h) * 100;
      o.map = 9990;
      v.objects.push_back(o);
    }
}

TEST(ViewCullGL, PictureMatchesEverythingDrawn) {
  if (!test::OpenDevice()) GTEST_SKIP() << test::Error();
  WorldView v;
  Prepare(v);
  if (HasFatalFailure()) return;
  const std::vector<net::DrawObject> spiral = v.objects;
  Target t;
  std::vector<render::ScreenLabel> labels;
  for (const float yaw : {0.5f, 2.6f, -1.9f}) {
    v.yaw = yaw;
    v.viewCull = true;
    v.objects = spiral;
    Frame(v, t, &labels);
    AtTheSides(v, spiral);
    std::vector<render::ScreenLabel> culledLabels, allLabels;
    const std::vector<std::uint8_t> culled = Frame(v, t, &culledLabels);
    // Bodies, items and lamp posts wholly outside this camera's view.
    const render::ViewVolume view = render::ViewVolume::Of(v.lastVP);
    int outside = 0, sides = 0;
    for (const net::DrawObject& o : v.objects) {
      if (o.id >= 100) sides += !view.Sees({o.x / 100, 6.2f, o.z / 100}, 0.09f);
      const float x = o.x / 100, z = o.z / 100;
      outside += !view.Sees({x, v.MeshHeight(x, z) + 1.2f, z}, 4);
    }
    for (const WorldView::Prop& p : v.props) outside += !view.Sees({p.x, p.y + 1.6f, p.z}, 2.5f);
    v.viewCull = false;
    const std::vector<std::uint8_t> all = Frame(v, t, &allLabels);
    int differ = 0, lit = 0;
    for (std::size_t i = 0; i < all.size(); ++i) differ += all[i] != culled[i];
    for (std::size_t i = 0; i < all.size(); i += 4) lit += all[i] + all[i + 1] + all[i + 2] > 60;
    EXPECT_EQ(differ, 0) << "yaw " << yaw;
    // The people at the sides do show in the picture.
    v.objects = spiral;
    const std::vector<std::uint8_t> without = Frame(v, t, nullptr);
    int shown = 0;
    for (std::size_t i = 0; i < all.size(); ++i) shown += all[i] != without[i];
    EXPECT_GT(shown, 0) << "yaw " << yaw;
    EXPECT_GT(lit, kW * kH / 2) << "the scene is lit";
    EXPECT_GT(outside, 10) << "yaw " << yaw;
    EXPECT_EQ(sides, 4) << "yaw " << yaw;
    ASSERT_EQ(culledLabels.size(), allLabels.size()) << "yaw " << yaw;
    for (std::size_t i = 0; i < allLabels.size(); ++i) {
      EXPECT_EQ(culledLabels[i].text, allLabels[i].text);
      EXPECT_FLOAT_EQ(culledLabels[i].x, allLabels[i].x);
    }
  }
}

}  // namespace
