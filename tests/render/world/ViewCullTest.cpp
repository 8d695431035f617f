// The colour pass leaves out what its camera cannot see: the view volume of a projection, bodies, creature models,
// items, lamp posts and deck models wholly outside it (behind the eye, past the far plane, off each side) on the
// recording fake device, while labels are placed as before and what straddles an edge is drawn; the frame culls
// with its own camera, and not at all with the switch off.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "render/world/WorldMath.h"
#include "render/world/WorldView.h"
#include "tests/support/FakeDevice.h"
#include "tests/support/ModelFixtures.h"
#include "tests/support/SkbFixtures.h"
#include "tests/support/WorldFixtures.h"

namespace {

using render::ViewVolume;
using render::WorldView;

// The camera of the tests: at (10, 1.5, 30) looking along -z, 0.9 rad tall, 320 x 200, far plane at 100. At 20
// units ahead (z = 10) the picture spans x -5.46 .. 25.46 and y -8.16 .. 11.16.
const Vec3 kEye{10, 1.5f, 30};
Mat4 Camera(float far = 100) {
  return render::wmath::Perspective(0.9f, 1.6f, 0.25f, far) * render::wmath::LookAt(kEye, {10, 1.5f, 10}, {0, 1, 0});
}

TEST(ViewVolume, SpheresAgainstEachPlane) {
  const ViewVolume v = ViewVolume::Of(Camera());
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    const char* what;
    Vec3 c;
    float r;
    bool sees;
  } cases[] = {
      {"ahead", {10, 1.5f, 10}, 0.1f, true},
      {"behind the eye", {10, 1.5f, 31}, 0.5f, false},
      {"behind the eye, reaching past the near plane", {10, 1.5f, 31}, 1.5f, true},
      {"beyond the far plane", {10, 1.5f, -71}, 0.5f, false},
      {"across the far plane", {10, 1.5f, -71}, 1.5f, true},
      {"off the left side", {-6.5f, 1.5f, 10}, 0.5f, false},
      {"over the left edge", {-6.5f, 1.5f, 10}, 1.0f, true},
      {"off the right side", {26.5f, 1.5f, 10}, 0.5f, false},
      {"over the right edge", {26.5f, 1.5f, 10}, 1.0f, true},
      {"above the top", {10, 12.2f, 10}, 0.5f, false},
      {"over the top edge", {10, 12.2f, 10}, 1.0f, true},
      {"below the bottom", {10, -9.2f, 10}, 0.5f, false},
      {"over the bottom edge", {10, -9.2f, 10}, 1.0f, true},
      {"not finite", {nan, 1.5f, 10}, 0.5f, true},
  };
  for (const auto& c : cases) EXPECT_EQ(v.Sees(c.c, c.r), c.sees) << c.what;
  // The identity matrix gives the clip cube itself; a degenerate matrix leaves everything in.
  const ViewVolume cube = ViewVolume::Of(Mat4{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}});
  EXPECT_TRUE(cube.Sees({0.9f, -0.9f, 0.9f}, 0));
  EXPECT_FALSE(cube.Sees({1.2f, 0, 0}, 0.1f));
  EXPECT_FALSE(cube.Sees({0, 0, -1.3f}, 0.2f));
  EXPECT_TRUE(ViewVolume::Of(Mat4{}).Sees({1e6f, 0, 0}, 0));
}

struct ViewCull : testing::Test {
  test::FakeDevice dev;
  test::Install in{&dev};
  WorldView v;
  render::FrameLight fl;
  std::string root = test::FreshFolder("view-cull");
  void SetUp() override {
    v.hourSwitch = [] { return static_cast<const char*>(nullptr); };
    v.steadyClock = [] { return 500.0; };
    v.gfx.classic = false;
    ASSERT_TRUE(v.Init());
    v.dataRoot = root;
    fl.shadowsOn = 0;
    fl.eye = kEye;
    ASSERT_NE(v.humans.colorProg, 0u);
  }
  // One colour pass through the camera; with cull false the pass has no view volume.
  void Run(bool cull, std::vector<render::ScreenLabel>* labels = nullptr, float far = 100) {
    const ViewVolume volume = ViewVolume::Of(Camera(far));
    WorldView::Pass p;
    p.vp = p.labelVP = Camera(far);
    p.light = &fl;
    p.labels = labels;
    p.width = 320;
    p.height = 200;
    if (cull) p.view = &volume;
    dev.ResetCalls();
    v.ScenePass(p);
  }
};

// A body, a creature model, an item and a lamp post, and in the classic look a stored body, an item icon and an
// older-look thing (standing on the ground at 0), each alone at every place: drawn unless wholly outside (here the
// far plane is at 60, z = -30).
TEST_F(ViewCull, WhatLiesWhollyOutsideTheViewIsNotDrawn) {
  test::WriteBytes(root + "people/terran_m.skb", test::SkbBytes(test::QuadBody()));
  test::WriteBytes(root + "icons/icons.txt", "777 20 0\n");
  ASSERT_TRUE(test::WritePng(root + "icons/icons.png", 16, 19));
  test::WriteBytes(root + "models/11150.vlm", test::VlmBytes('2', {-0.5f, 0, -0.5f}, {0.5f, 2, 0.5f}, [] {
                     test::VlmPart p;
                     test::AddBox(p, {0, 1, 0}, {0.5f, 1, 0.5f});
                     return std::vector<test::VlmPart>{p};
                   }()));
  v.meshMap[11150] = 11150;
  enum Kind { kBody, kCreature, kItem, kLamp, kStored, kIcon, kThing };
  const struct {
    const char* what;
    float x, h, z;  // ground point, tiles
    bool drawn;
  } places[] = {
      {"ahead", 10, 0, 10, true},
      {"behind the eye", 10, 0, 36, false},
      {"beyond the far plane", 10, 0, -36, false},
      {"off the left side", -13.5f, 0, 10, false},
      {"off the right side", 33.5f, 0, 10, false},
      {"above the top", 10, 17, 10, false},
      {"below the bottom", 10, -16.5f, 10, false},
      // Centres just outside, parts inside.
      {"straddling the left edge", -5.56f, 0.3f, 10, true},
      {"straddling the right edge", 25.56f, 0.3f, 10, true},
      {"straddling the top edge", 10, 11.06f, 10, true},
      {"straddling the far plane", 10, 0, -30.1f, true},
  };
  for (const auto& at : places)
    for (const Kind kind : {kBody, kCreature, kItem, kLamp, kStored, kIcon, kThing}) {
      if (kind == kThing && std::fabs(at.h) > 1) continue;
      v.gfx.classic = kind >= kStored;
      v.objects.clear();
      v.props.clear();
      if (kind == kLamp) {
        WorldView::Prop q;
        q.kind = 3;
        q.x = at.x;
        q.y = at.h;
        q.z = at.z;
        v.props.push_back(q);
      } else {
        net::DrawObject o;
        o.id = 7;
        o.kind = kind == kItem || kind == kIcon || kind == kThing ? 1 : 5;
        o.model = kind == kBody || kind == kStored ? 11001 : kind == kCreature || kind == kThing ? 11150 : 777;
        o.x = at.x * 100;
        o.z = at.z * 100;
        o.height = at.h * 100;
        o.name = "Someone";
        v.objects.push_back(o);
      }
      Run(false, nullptr, 60);
      const std::size_t all = dev.draws.size();
      ASSERT_GT(all, 0u) << at.what << " kind " << kind;
      std::vector<render::ScreenLabel> withView, without;
      Run(false, &without, 60);
      Run(true, &withView, 60);
      if (at.drawn)
        EXPECT_EQ(dev.draws.size(), all) << at.what << " kind " << kind;
      else
        EXPECT_TRUE(dev.draws.empty()) << at.what << " kind " << kind;
      // Labels are placed whether or not the thing is drawn (none behind the eye).
      ASSERT_EQ(withView.size(), without.size()) << at.what << " kind " << kind;
      for (std::size_t i = 0; i < without.size(); ++i) {
        EXPECT_FLOAT_EQ(withView[i].x, without[i].x) << at.what;
        EXPECT_FLOAT_EQ(withView[i].y, without[i].y) << at.what;
      }
      const bool named = kind == kBody || kind == kCreature || kind == kStored;
      EXPECT_EQ(without.size(), named && at.z < kEye.z ? 1u : 0u) << at.what;
      // Whatever was drawn or left out, the object program is current for the next step.
      EXPECT_EQ(dev.state.program, v.progObject) << at.what << " kind " << kind;
    }
}

// A deck model behind the camera is not drawn, yet its door keeps opening for the person beside it.
TEST_F(ViewCull, DeckModelsOutOfViewStillMoveTheirDoors) {
  test::VlmPart plain, door;
  test::AddBox(plain, {0, 0, 0}, {0.5f, 0.5f, 0.5f});
  door.name = "door_panel";
  test::AddBox(door, {0, 0, 0}, {0.5f, 1, 0.1f});
  test::WriteBytes(root + "models/15001.vlm", test::VlmBytes('2', {-1, 0, -1}, {1, 2, 1}, {plain, door}));
  v.deckMode = true;
  v.mapId = 600;
  v.deckCount = 1;
  v.deckSide = v.atlasWidth = v.atlasHeight = 16;
  v.deckCells.assign(256, 1);
  v.deckCells[5 * 16 + 5] = 498;
  v.mapModels[600].fixtures = {{0, 5, 5, 15001, 0}};
  v.animStep = 0.26f;
  v.ownPos = {5, 0, 6.5f};
  const auto pass = [&](const Vec3& eye, const Vec3& target) {
    const Mat4 vp = render::wmath::Perspective(0.9f, 1.6f, 0.25f, 100) * render::wmath::LookAt(eye, target, {0, 1, 0});
    const ViewVolume volume = ViewVolume::Of(vp);
    WorldView::Pass p;
    p.vp = p.labelVP = vp;
    p.light = &fl;
    p.width = 320;
    p.height = 200;
    p.view = &volume;
    dev.ResetCalls();
    v.modelPass = &p;
    dev.UseProgram(v.progWorldTex);
    v.DrawMapModels(p);
    v.modelPass = nullptr;
    return dev.draws.size();
  };
  const float open = 0.26f;
  EXPECT_EQ(pass({5, 1.5f, 8.5f}, {5, 1.5f, 20}), 0u) << "looking away";
  EXPECT_FLOAT_EQ(v.doorOpen[5ull << 20 | 5], open);
  EXPECT_EQ(pass({5, 1.5f, 12}, {5, 1, 5}), 2u) << "looking at it";
  EXPECT_FLOAT_EQ(v.doorOpen[5ull << 20 | 5], 2 * open);
}

// The frame culls with its own camera: an item behind the eye is left out, unless the switch is off.
TEST_F(ViewCull, TheFrameCullsWithItsCamera) {
  const int n = 64;
  v.mapW = v.mapH = n;
  v.heights.assign(static_cast<std::size_t>(n) * n, 100);
  v.tiles.assign(static_cast<std::size_t>(n) * n, 7);
  v.gfx.shadows = false;
  v.gfx.hour = 12;
  v.gfx.newPeople = false;
  v.followOwn = false;
  v.focus = {32, 1, 32};
  v.yaw = 0;  // the eye sits toward +z of the focus
  v.tilt = 0.3f;
  v.distance = 10;
  const float sea = render::g_seaH;
  render::g_seaH = 0;
  net::DrawObject ahead, behind;
  ahead.id = 2;
  ahead.kind = behind.kind = 1;
  ahead.model = behind.model = 777;
  ahead.x = 3200;
  ahead.z = 3000;
  behind = ahead;
  behind.id = 3;
  behind.z = 5600;
  const auto boxes = [&] {
    v.objects = {ahead, behind};
    dev.ResetCalls();
    v.Draw(320, 200, 100, nullptr);
    int k = 0;
    for (const test::FakeDevice::DrawRecord& d : dev.draws) k += d.state.geometry == v.boxGeo;
    return k;
  };
  EXPECT_EQ(boxes(), 1);
  v.viewCull = false;
  EXPECT_EQ(boxes(), 2);
  render::g_seaH = sea;
}

}  // namespace
