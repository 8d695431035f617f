// The world frame on the recording fake device: the size check, time step and ship effects,
// cameras and projection, the rebuild thresholds, the plant buckets, sky, backdrop and water.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "render/world/WorldView.h"
#include "tests/render/LogLines.h"
#include "tests/support/FakeDevice.h"

namespace {

using render::WorldView;

// Single precision is enough here: the angles built from it are compared with tolerances of 1e-6
// or wider.
constexpr float kPi = 3.14159265358979f;

// A view with its settings pinned, so that a frame depends on what the test sets. hourSwitch
// yields null, as no override of the hour is wanted, and followOwn is off because the tests place
// focus by hand.
struct View : WorldView {
  View() {
    hourSwitch = [] { return static_cast<const char*>(nullptr); };
    gfx.classic = false;
    gfx.hour = 12;
    gfx.shadows = false;
    followOwn = false;
  }
  // A flat w x h ground map at height 1 with the sea at 0.5.
  void Ground(int w, int h) {
    mapW = w;
    mapH = h;
    // Heights are in hundredths of a tile, like g_seaH below: 100 is ground at 1.0 and 50 is sea
    // at 0.5.
    heights.assign(static_cast<std::size_t>(w) * h, 100);
    tiles.assign(static_cast<std::size_t>(w) * h, 7);
    render::g_seaH = 50;
  }
};

struct FrameTest : testing::Test {
  test::FakeDevice dev;
  test::Install in{&dev};
  // g_seaH is a global that Ground and the last test overwrite. The value is saved when the
  // fixture is built and put back in the destructor, otherwise one test's sea level would leak
  // into the next.
  float sea = render::g_seaH;
  ~FrameTest() override { render::g_seaH = sea; }
};

TEST_F(FrameTest, ZeroSizeUpdatesTheHourOnly) {
  View v;
  v.gfx.hour = 5;
  // hourNow starts away from gfx.hour, so reading 5 afterwards shows that the hour was updated
  // before the size check ended the frame. Either side can stop it: a width of 0 or a height of
  // -1.
  v.hourNow = 10;
  v.Draw(0, 200, 50, nullptr);
  v.Draw(320, -1, 50, nullptr);
  EXPECT_FLOAT_EQ(v.hourNow, 5);
  EXPECT_TRUE(dev.calls.empty());
  EXPECT_EQ(v.postInputs.valid, 0);
}

TEST_F(FrameTest, TimeStepStartsAtZeroAndIsCappedAfterAPause) {
  View v;
  ASSERT_TRUE(v.Init());
  v.deckMode = true;
  v.redAlert = true;
  v.atWarp = true;
  v.Draw(320, 200, 10, nullptr);
  EXPECT_EQ(v.alertGlow, 0) << "first frame: dt 0";
  EXPECT_EQ(v.warpAmount, 0);
  v.Draw(320, 200, 25, nullptr);  // a long pause counts as 0.1 s
  EXPECT_NEAR(v.alertGlow, 0.2f, 1e-6);
  EXPECT_NEAR(v.warpAmount, 0.08f, 1e-6);
  v.Draw(320, 200, 20, nullptr);  // time going back: dt 0
  EXPECT_NEAR(v.alertGlow, 0.2f, 1e-6);
  // Shake decays with frame time.
  v.hitShake = 0.5f;
  // The previous frame moved the clock back to 20 and that became the new reference, so dt is 0.05
  // and the shake falls by 0.045 to 0.455. Had 25 been kept as the last time, dt would be 0 and
  // nothing would decay.
  v.Draw(320, 200, 20.05, nullptr);
  EXPECT_NEAR(v.hitShake, 0.5f - 0.9f * 0.05f, 1e-4);
}

TEST_F(FrameTest, ShipYawSmoothsTheShortWayAcrossPi) {
  View v;
  ASSERT_TRUE(v.Init());
  v.deckMode = true;
  // The plain difference is -6.2, nearly a full turn the wrong way. Wrapped by remainder it is
  // about +0.083, and 15 % of that for a 0.1 s frame is about 0.0125. The result, 3.1125, passes
  // no wrap point, so the sum is compared directly.
  v.shipYawSmooth = 3.1f;
  v.shipYaw = -3.1f;
  // This frame has dt 0 and leaves the yaw alone; it sets the time from which the next one
  // measures 0.1 s. The expected value holds one smoothing step, not two.
  v.Draw(320, 200, 1.0, nullptr);
  v.Draw(320, 200, 1.1, nullptr);
  const float step = 0.15f * std::remainder(-3.1f - 3.1f, 2 * kPi);
  EXPECT_GT(step, 0);
  EXPECT_NEAR(v.shipYawSmooth, 3.1f + step, 1e-4);
}

TEST_F(FrameTest, FirstPersonBeforeAnyMapKeepsTheOrbitCamera) {
  View v;
  ASSERT_TRUE(v.Init());
  v.gfx.classic = true;
  v.firstPerson = true;
  v.Draw(320, 200, 1, nullptr);
  EXPECT_FLOAT_EQ(v.postInputs.near, 0.25f);
  EXPECT_NEAR(v.postInputs.tanHalf, std::tan(kPi / 8), 1e-6);
  EXPECT_NEAR(render::g_pickCam.fov, kPi / 4, 1e-6);
  // With a ground map first person takes over: near 0.06, fov 0.9.
  v.Ground(8, 8);
  // The height here is 0, so the expected eye at 2.42 comes from the ground map: 1.0 of terrain
  // plus 1.42 of eye height. The classic look is still on, yet first person replaces its 45 degree
  // lens.
  v.ownPos = {4, 0, 4};
  v.Draw(320, 200, 2, nullptr);
  EXPECT_FLOAT_EQ(v.postInputs.near, 0.06f);
  EXPECT_NEAR(v.postInputs.tanHalf, std::tan(0.45f), 1e-6);
  EXPECT_NEAR(v.lastEye.y, 1 + 1.42f, 1e-5);
}

TEST_F(FrameTest, GoldenViewProjection) {
  View v;
  ASSERT_TRUE(v.Init());
  v.focus = {0, 0, 0};
  // With yaw and tilt 0 the view has no rotation and is a plain shift, which keeps the expected
  // matrix short enough to write by hand. The camera aims 1.2 above focus from 10 tiles away along
  // +z.
  v.yaw = 0;
  v.tilt = 0;
  v.distance = 10;
  v.lens = 1;
  v.Draw(400, 200, 1, nullptr);
  EXPECT_EQ(v.postInputs.valid, 1);
  EXPECT_FLOAT_EQ(v.postInputs.far, 1500);
  EXPECT_FLOAT_EQ(v.postInputs.aspect, 2);
  EXPECT_NEAR(v.lastEye.x, 0, 1e-6);
  EXPECT_NEAR(v.lastEye.y, 1.2f, 1e-6);
  EXPECT_NEAR(v.lastEye.z, 10, 1e-6);
  const float t = std::tan(0.45f), n = 0.25f, f = 1500;
  // Column-major: the camera looks down -z from (0, 1.2, 10).
  const float want[16] = {1 / (2 * t),
                          0,
                          0,
                          0,
                          0,
                          1 / t,
                          0,
                          0,
                          0,
                          0,
                          (f + n) / (n - f),
                          -1,
                          0,
                          -1.2f / t,
                          -10 * (f + n) / (n - f) + 2 * f * n / (n - f),
                          10};
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(v.lastVP.m[i], want[i], 1e-4) << i;
  EXPECT_EQ(render::g_pickCam.valid, 1);
  EXPECT_NEAR(render::g_pickCam.target.y, 1.2f, 1e-6);
}

TEST_F(FrameTest, RebuildThresholdsAndTheSeaToggle) {
  View v;
  ASSERT_TRUE(v.Init());
  v.Ground(300, 300);
  v.gfx.grass = true;
  v.focus = {100.5f, 1, 100.5f};
  v.Draw(320, 200, 1, nullptr);
  EXPECT_EQ(v.terrainCentre.x, 100);
  EXPECT_EQ(v.propsCentre.x, 100);
  EXPECT_EQ(v.grassCentre.x, 100);
  EXPECT_FALSE(v.heightsDirty);
  struct Step {
    float x;
    int terrain, props, grass;
  };
  // Centres move when the focus has shifted by more than 6 whole tiles for grass, 20 for props and
  // 40 for terrain. Steps build on each other: at 120 the props are exactly 20 away and stay, at
  // 121 they move, and at 141 they are again just 20 away while the terrain, 41 away, is rebuilt.
  const Step steps[] = {{106.5f, 100, 100, 100}, {107.5f, 100, 100, 107}, {120.5f, 100, 100, 120},
                        {121.5f, 100, 121, 120}, {140.5f, 100, 121, 140}, {141.5f, 141, 121, 140}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.x);
    v.focus.x = s.x;
    v.Draw(320, 200, 2, nullptr);
    EXPECT_EQ(v.terrainCentre.x, s.terrain);
    EXPECT_EQ(v.propsCentre.x, s.props);
    EXPECT_EQ(v.grassCentre.x, s.grass);
  }
  const int uploads = dev.Count("BufferData");
  v.Draw(320, 200, 3, nullptr);
  EXPECT_EQ(dev.Count("BufferData"), uploads) << "no movement, no rebuild";
  // The focus has not moved since the last frame, so the new uploads can come from the toggle
  // alone.
  v.gfx.sea = false;
  v.Draw(320, 200, 4, nullptr);
  EXPECT_FALSE(v.terrainSea);
  EXPECT_GT(dev.Count("BufferData"), uploads) << "the sea toggle rebuilds";
  // Grass is not built in the older look.
  v.gfx.classic = true;
  // 20 tiles from the grass centre at 140, well past its limit of 6, so distance alone would have
  // rebuilt it.
  v.focus.x = 160.5f;
  v.Draw(320, 200, 5, nullptr);
  EXPECT_EQ(v.grassCentre.x, 140);
}

TEST_F(FrameTest, PlantBucketsByKindVariantAndDistance) {
  View v;
  ASSERT_TRUE(v.Init());
  v.natureReady = true;
  v.focus = {0, 0, 0};
  v.yaw = 0;
  v.tilt = 0;
  v.distance = 8;  // eye (0, 1.2, 8), looking toward -z
  v.gfx.treeDist = 130;
  auto prop = [](int kind, float x, float z, int variant) {
    WorldView::Prop p;
    p.kind = kind;
    p.x = x;
    p.z = z;
    p.variant = variant;
    p.random = 0.75f;
    p.scale = 1.5f;
    p.rotation = 0.25f;
    return p;
  };
  // Distances run from the eye at z = 8, not from focus: z = -122 is exactly 130 away, and the
  // rock at -80 is 88 away against a limit of 0.6 x 130 = 78.
  v.props = {prop(0, 0, -122, 0),      // exactly treeDist ahead: kept, far detail
             prop(0, 0, -122.01f, 0),  // a hair beyond: dropped
             prop(1, 0, 0, 2),         // broadleaf near
             prop(6, 0, 0, 1),         // second broadleaf
             prop(3, 1, 1, 0),         // lamp post: not a plant
             prop(2, 0, -80, 0),       // rock beyond 0.6 treeDist: dropped
             prop(4, 0, -10, 1),       // bush near
             prop(5, 0, 100, 0),       // palm behind the camera beyond 28: dropped
             prop(5, 0, 20, 2)};       // palm behind but within 28: kept
  v.Draw(320, 200, 1, nullptr);
  struct B {
    int kind, variant, lod, count;
  };
  // Bucket kinds are numbered apart from prop kinds: props 1, 6, 0, 5 and 4 become buckets 0 to 4.
  // Buckets come out in that order whatever the order of props, and first is the running sum of
  // the counts before it.
  const std::vector<B> want = {{0, 2, 0, 1}, {1, 1, 0, 1}, {2, 0, 1, 1}, {3, 2, 0, 1}, {4, 1, 0, 1}};
  ASSERT_EQ(v.buckets.size(), want.size());
  int first = 0;
  for (std::size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(v.buckets[i].kind, want[i].kind);
    EXPECT_EQ(v.buckets[i].variant, want[i].variant);
    EXPECT_EQ(v.buckets[i].lod, want[i].lod);
    EXPECT_EQ(v.buckets[i].first, first);
    EXPECT_EQ(v.buckets[i].count, want[i].count);
    first += want[i].count;
  }
  // Five of the nine props survive, with 12 floats for each.
  ASSERT_EQ(v.plantData.size(), 5u * 12);
  // The broadleaf's record (bucket 0).
  const std::vector<float> rec(v.plantData.begin(), v.plantData.begin() + 12);
  // Position first, then the prop's scale 1.5 and rotation 0.25 unchanged. The eleventh value
  // works out to 0.96.
  const std::vector<float> wantRec = {0, 0, 0, 1.5f, 0.25f, 30, 0, 0, 1.05f, 1, 1 - 0.16f * 0.25f, 1};
  for (int i = 0; i < 12; ++i) EXPECT_NEAR(rec[i], wantRec[i], 1e-6) << i;
  const test::FakeDevice::Buffer* buf = dev.BufferOf(v.plantBuf);
  ASSERT_NE(buf, nullptr);
  EXPECT_EQ(buf->usage, rhi::Usage::Dynamic);
  EXPECT_EQ(buf->data.size(), 5u * 12 * 4);
  // Many plants: still one bucket per mesh, at most 42.
  v.props.clear();
  // Seven kinds, three variants and two detail levels bound the buckets at 42. The rows lie 13 and
  // 68 tiles from the eye; a count of 5 rather than 10 shows that they were split by detail level.
  for (int k = 0; k < 7; ++k)
    for (int var = 0; var < 3; ++var)
      for (int i = 0; i < 5; ++i) {
        v.props.push_back(prop(k, 0.1f * i, -5, var));
        v.props.push_back(prop(k, 0.1f * i, -60, var));
      }
  v.Draw(320, 200, 2, nullptr);
  EXPECT_LE(v.buckets.size(), 42u);
  for (const WorldView::Bucket& b : v.buckets) EXPECT_EQ(b.count, 5);
  int plantBuffers = 0;
  // The call log was not reset, so this count spans both frames: the second, with far more plants,
  // must refill the first one's buffer.
  for (const test::Call* c : dev.Find("CreateBuffer")) plantBuffers += c->args[2] == 1;  // dynamic
  EXPECT_EQ(plantBuffers, 1) << "the plant buffer is reused";
}

TEST_F(FrameTest, DeckSunMakesNoShaftsAndNoBackdropWithoutTexture) {
  View v;
  ASSERT_TRUE(v.Init());
  v.deckMode = true;
  v.tilt = 1.4f;
  v.Draw(320, 200, 1, nullptr);
  EXPECT_EQ(v.postInputs.shafts, 0);
  EXPECT_TRUE(v.backdropValid);
  // The program is made when a backdrop is first drawn, so its absence proves that no draw was
  // attempted. These checks have to come before the deck frame below, which creates it.
  EXPECT_EQ(dev.ProgramNamed("backdrop"), nullptr);
  // On the ground the backdrop is never drawn, even with a texture.
  v.deckMode = false;
  v.backdropTex = 20001;
  v.Draw(320, 200, 2, nullptr);
  EXPECT_EQ(dev.ProgramNamed("backdrop"), nullptr);
  // On a deck with a texture it is blended behind the deck.
  v.deckMode = true;
  v.Draw(320, 200, 3, nullptr);
  const test::FakeDevice::Program* bp = dev.ProgramNamed("backdrop");
  ASSERT_NE(bp, nullptr);
  bool drawn = false;
  for (const test::FakeDevice::DrawRecord& d : dev.draws)
    if (dev.ProgramOf(d.state.program) == bp) {
      drawn = true;
      EXPECT_TRUE(d.state.blend);
      EXPECT_EQ(d.state.textures[4], 20001u);
    }
  EXPECT_TRUE(drawn);
}

TEST_F(FrameTest, FailingBackdropIsRetriedAtMostEveryTenSeconds) {
  View v;
  ASSERT_TRUE(v.Init());
  double now = 100;
  // Retries are timed by this clock, not by the time passed to Draw; the last frame sets the two
  // far apart.
  v.steadyClock = [&] { return now; };
  dev.failPrograms.insert("backdrop");
  v.deckMode = true;
  v.backdropTex = 20001;
  auto tries = [&] {
    int n = 0;
    for (const test::Call* c : dev.Find("CreateProgram")) n += c->text == "backdrop";
    return n;
  };
  // The failure at 100 blocks attempts until 110, so 109.9 is still too early. The attempt at 110
  // fails as well and starts a new wait, which is over by 121. Once the program exists, no later
  // frame creates it again.
  const double times[] = {100, 101, 105, 109.9};
  for (double t : times) {
    now = t;
    v.Draw(320, 200, t, nullptr);
  }
  EXPECT_EQ(tries(), 1);
  now = 110;
  v.Draw(320, 200, 110, nullptr);
  EXPECT_EQ(tries(), 2);
  dev.failPrograms.clear();
  now = 121;
  v.Draw(320, 200, 121, nullptr);
  EXPECT_EQ(tries(), 3);
  EXPECT_NE(v.backdropProg, 0u);
  now = 200;
  v.Draw(320, 200, 122, nullptr);
  EXPECT_EQ(tries(), 3);
}

TEST_F(FrameTest, SkyUniformsAndWaterOnTheGround) {
  View v;
  ASSERT_TRUE(v.Init());
  v.Ground(64, 48);
  v.focus = {20, 1, 20};
  v.Draw(320, 200, 1, nullptr);
  const std::uint32_t sky = v.progSky;
  EXPECT_EQ((*dev.Uniform(sky, "uOrvaneOn"))[0], 0);
  EXPECT_EQ((*dev.Uniform(sky, "uSpace"))[0], 0);
  EXPECT_EQ((*dev.Uniform(sky, "uStarDim"))[0], 0);
  // The height of one pixel at unit distance: the view spans 2 tan(0.45) over 200 rows.
  EXPECT_NEAR((*dev.Uniform(sky, "uPix"))[0], 2 * std::tan(0.45f) / 200, 1e-7);
  const std::vector<float>& tan2 = *dev.Uniform(sky, "uTanHalf");
  EXPECT_NEAR(tan2[0], std::tan(0.45f) * 1.6f, 1e-6);
  const std::uint32_t w = v.progWater;
  const std::vector<float>& origin = *dev.Uniform(w, "uOrigin");
  // The water grid moves in steps of 16 tiles, rounded down: an eye at x = 20 gives 16, one at -3
  // gives -16.
  EXPECT_EQ(origin[0], std::floor(v.lastEye.x / 16) * 16);
  EXPECT_NEAR(origin[1], 0.45f, 1e-6);
  EXPECT_EQ(origin[2], std::floor(v.lastEye.z / 16) * 16);
  EXPECT_EQ((*dev.Uniform(w, "uMapSize"))[0], 64);
  EXPECT_EQ((*dev.Uniform(w, "uMapSize"))[1], 48);
  EXPECT_EQ((*dev.Uniform(w, "uHeight"))[0], 4);
  bool water = false;
  for (const test::FakeDevice::DrawRecord& d : dev.draws)
    if (d.state.program == w) {
      water = true;
      EXPECT_TRUE(d.state.blend);
      // Water is see-through, so it is blended and leaves the depth buffer as it was.
      EXPECT_FALSE(d.state.depthWrite);
      EXPECT_EQ(d.state.textures[4], v.heightTex);
      EXPECT_EQ(d.call.args[1], 1536);
    }
  EXPECT_TRUE(water);
  // No sea: no water draw.
  dev.ResetCalls();
  // A sea level of 0 means no water even though gfx.sea is untouched. The calls are reset first,
  // or the earlier frame's water draw would still be in the list.
  render::g_seaH = 0;
  v.Draw(320, 200, 2, nullptr);
  for (const test::FakeDevice::DrawRecord& d : dev.draws) EXPECT_NE(d.state.program, w);
  // The frame must hand the device back with blending off and no geometry bound, for whatever
  // draws next.
  EXPECT_FALSE(dev.state.blend);
  EXPECT_EQ(dev.state.geometry, 0u);
}

}  // namespace
