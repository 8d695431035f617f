// The hour of day and the frame's light set in the three looks, lamps and occluders, and the
// light uniforms on the recording fake device.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "render/world/WorldView.h"
#include "tests/support/FakeDevice.h"
#include "tests/support/WorldFixtures.h"

namespace {

using render::FrameLight;
using render::WorldView;

constexpr double kEpoch = 1790812800.0;

// A view whose hour switch is unset, whatever the environment holds.
struct View : WorldView {
  View() {
    hourSwitch = [] { return static_cast<const char*>(nullptr); };
  }
};

void ExpectVec(const Vec3& v, float x, float y, float z, float tol = 5e-5f) {
  EXPECT_NEAR(v.x, x, tol);
  EXPECT_NEAR(v.y, y, tol);
  EXPECT_NEAR(v.z, z, tol);
}

TEST(WorldLight, ReferenceTableOfTheRegularLook) {
  struct Row {
    float hour, sunY, night, blend;
    Vec3 col, sky;
  };
  const Row rows[] = {
      {0, -0.9439f, 1, 0, {0.126f, 0.1596f, 0.252f}, {0.022f, 0.03f, 0.065f}},
      {6, 0, 0.8017f, 0.5f, {0.063f, 0.0798f, 0.126f}, {0.1373f, 0.1176f, 0.1594f}},
      {7, 0.2785f, 0.0076f, 1, {1.8708f, 1.627f, 1.3545f}, {0.2102f, 0.2739f, 0.4208f}},
      {12, 0.9439f, 0, 1, {2.2f, 2.046f, 1.87f}, {0.2f, 0.27f, 0.42f}},
      {19, -0.2785f, 1, 0, {0.126f, 0.1596f, 0.252f}, {0.0335f, 0.0358f, 0.0685f}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.hour);
    View v;
    v.gfx.classic = false;
    v.gfx.hour = r.hour;
    FrameLight fl;
    v.LightSet(4000.5, fl);
    EXPECT_FLOAT_EQ(v.hourNow, r.hour);
    EXPECT_NEAR(fl.sunDir.y, r.sunY, 5e-5);
    EXPECT_NEAR(fl.night, r.night, 5e-5);
    ExpectVec(fl.lightCol, r.col.x, r.col.y, r.col.z);
    ExpectVec(fl.ambSky, r.sky.x, r.sky.y, r.sky.z);
    EXPECT_NEAR(fl.fogDensity, 0.0042f + 0.0014f * r.night, 1e-6);
    EXPECT_NEAR(fl.time, 400.5f, 1e-3);
    ExpectVec(fl.lampCol, 1, 0.7f, 0.36f);
    ExpectVec(fl.tint, 1, 1, 1);
    ExpectVec(fl.indoorTint, 1, 1, 1);
    const float len =
        std::sqrt(fl.lightDir.x * fl.lightDir.x + fl.lightDir.y * fl.lightDir.y + fl.lightDir.z * fl.lightDir.z);
    EXPECT_NEAR(len, 1, 1e-5);
    if (r.blend == 1) {
      EXPECT_GT(fl.lightDir.y, 0.05f);  // the sun, at least 0.05 up
    }
  }

  // At 6 o'clock the key light is the normalised mean of the clamped sun and moon.
  View v;
  v.gfx.classic = false;
  v.gfx.hour = 6;
  FrameLight fl;
  v.LightSet(0, fl);
  ExpectVec(fl.sunDir, 0.85f / std::sqrt(0.85f * 0.85f + 0.35f * 0.35f), 0,
            0.35f / std::sqrt(0.85f * 0.85f + 0.35f * 0.35f));
  const float sl = std::sqrt(fl.sunDir.x * fl.sunDir.x + 0.05f * 0.05f + fl.sunDir.z * fl.sunDir.z);
  const Vec3 sun = {fl.sunDir.x / sl, 0.05f / sl, fl.sunDir.z / sl};
  const Vec3 moon = fl.moonDir;  // 0.249 up: above the 0.12 floor, so unchanged
  Vec3 mean = {sun.x + moon.x, sun.y + moon.y, sun.z + moon.z};
  const float ml = std::sqrt(mean.x * mean.x + mean.y * mean.y + mean.z * mean.z);
  ExpectVec(fl.lightDir, mean.x / ml, mean.y / ml, mean.z / ml, 1e-5f);
}

TEST(WorldLight, DayClock) {
  struct Case {
    float length, start;
    double t;
    float hour;
  };
  const Case cases[] = {{1200, 10, 0, 10}, {1200, 10, 300, 16}, {1200, 10, 900, 4}, {1200, 10, 2400, 10},
                        {0, 7, 500, 7},    {-5, 7, 500, 7},     {60, 0, 15, 6}};
  for (const Case& c : cases) {
    View v;
    v.gfx.classic = false;
    v.dayLength = c.length;
    v.dayStartHour = c.start;
    EXPECT_NEAR(v.FrameHour(c.t), c.hour, 1e-4) << c.length << " " << c.t;
    EXPECT_NEAR(v.hourNow, c.hour, 1e-4);
  }
}

TEST(WorldLight, HourSwitch) {
  struct Case {
    const char* text;
    float hour;  // gfx.hour afterwards, from -1
  };
  const Case cases[] = {{"18", 18},   {"6.5", 6.5f}, {"0", 0},    {"nan", -1}, {"inf", -1},
                        {"-inf", -1}, {"1e999", -1}, {"abc", -1}, {"", -1}};
  for (const Case& c : cases) {
    View v;  // classic look: the switch beats the wall clock
    const char* text = c.text;
    v.hourSwitch = [text] { return text; };
    v.wallClock = [] { return kEpoch + 3 * 3600; };
    const float h = v.FrameHour(0);
    EXPECT_FLOAT_EQ(v.gfx.hour, c.hour) << c.text;
    EXPECT_FLOAT_EQ(h, c.hour < 0 ? 12 : c.hour) << c.text;
  }

  // The fixed hour stays once the switch is gone; the light set uses it.
  View v;
  v.hourSwitch = [] { return "18"; };
  FrameLight fl;
  v.LightSet(0, fl);
  v.hourSwitch = [] { return static_cast<const char*>(nullptr); };
  v.LightSet(1000, fl);
  EXPECT_FLOAT_EQ(v.hourNow, 18);

  // Without a seam the environment is read.
  WorldView e;
  ASSERT_EQ(setenv("OVHOUR", "18", 1), 0);
  e.FrameHour(0);
  unsetenv("OVHOUR");
  EXPECT_FLOAT_EQ(e.gfx.hour, 18);
}

TEST(WorldLight, ClassicWallClock) {
  struct Case {
    double offset;  // seconds after the epoch
    float hour;
  };
  for (const Case& c : {Case{0, 0}, Case{3 * 3600, 12}, Case{6 * 3600, 0}, Case{7.5 * 3600, 6}, Case{-3600, -4}}) {
    View v;
    v.wallClock = [&c] { return kEpoch + c.offset; };
    v.dayLength = 60;  // not used by the classic look
    EXPECT_NEAR(v.FrameHour(12345), c.hour, 1e-4) << c.offset;
  }
  // Without the seam the system clock runs: some valid hour.
  WorldView w;
  w.hourSwitch = [] { return static_cast<const char*>(nullptr); };
  const float h = w.FrameHour(0);
  EXPECT_TRUE(h > -24 && h < 24);
}

TEST(WorldLight, ClassicLightCycle) {
  struct Case {
    int step;
    float v;
  };
  const Case cases[] = {{0, 0.2f},    {319, 0.2f},  {320, 0.2f},  {639, 0.2f + 0.75f * 319 / 320},
                        {640, 0.95f}, {959, 0.95f}, {960, 0.95f}, {1279, 0.95f - 0.75f * 319 / 320}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    View v;
    v.wallClock = [] { return kEpoch; };
    net::DrawObject other, own;
    other.planet = 100;  // not the own character: not read
    own.own = true;
    own.planet = 1280 * 7 + static_cast<std::uint32_t>((c.step - 1214 + 1280) % 1280);
    v.objects = {other, own};
    FrameLight fl;
    v.LightSet(0, fl);
    const float g = c.v / 0.95f;
    ExpectVec(fl.tint, g, g, g, 1e-6f);
    ExpectVec(fl.indoorTint, g, g, g, 1e-6f);
    const float l = std::sqrt(0.4f * 0.4f + 0.84f * 0.84f + 0.34f * 0.34f);
    ExpectVec(fl.lightDir, 0.4f / l, 0.84f / l, 0.34f / l, 1e-6f);
  }

  // The own x adds to the step (negative x wraps); without an own object the word counts 0.
  struct Pos {
    float x;
    float v;
  };
  for (const Pos& p : {Pos{66, 0.2f}, Pos{706, 0.95f}, Pos{-1, 0.95f - 0.75f * 253 / 320}, Pos{1280 + 66, 0.2f},
                       Pos{std::nanf(""), 0.95f - 0.75f * 254 / 320}, Pos{3e38f, -1}}) {
    View v;
    v.wallClock = [] { return kEpoch; };
    v.ownPos.x = p.x;
    FrameLight fl;
    v.LightSet(0, fl);
    if (p.v >= 0) { EXPECT_NEAR(fl.tint.x, p.v / 0.95f, 1e-6) << p.x; }
    EXPECT_TRUE(std::isfinite(fl.tint.x)) << p.x;
  }
}

TEST(WorldLight, ClassicSunTintInsideAndShared) {
  // With the shared clock the tint follows the sun: white at noon, blue-grey at midnight.
  View v;
  v.gfx.sharedClock = true;
  v.gfx.hour = 12;
  FrameLight fl;
  v.LightSet(0, fl);
  ExpectVec(fl.tint, 1, 1, 1, 1e-5f);
  EXPECT_NEAR(fl.fogDensity, 0.0042f, 1e-6);  // kept; the classic look sends 0
  v.gfx.hour = 0;
  v.LightSet(0, fl);
  ExpectVec(fl.tint, 0.37f, 0.37f, 0.39f, 1e-5f);
  ExpectVec(fl.indoorTint, 0.37f, 0.37f, 0.39f, 1e-5f);

  // Inside a model the other programs' tint is raised, once.
  v.insideFlag = true;
  v.LightSet(0, fl);
  ExpectVec(fl.tint, 0.37f, 0.37f, 0.39f, 1e-5f);
  ExpectVec(fl.indoorTint, 0.95f, 0.9f, 0.82f, 1e-6f);
  EXPECT_FALSE(v.insideFlag);
  v.LightSet(0, fl);
  ExpectVec(fl.indoorTint, 0.37f, 0.37f, 0.39f, 1e-5f);

  // A fixed hour also turns the light cycle off.
  View f;
  f.gfx.hour = 12;
  f.ownPos.x = 5;  // would be step 1219 of the cycle
  f.LightSet(0, fl);
  ExpectVec(fl.tint, 1, 1, 1, 1e-5f);
}

TEST(WorldLight, DeckSet) {
  for (bool classic : {false, true}) {
    SCOPED_TRACE(classic);
    View v;
    v.deckMode = true;
    v.gfx.classic = classic;
    v.gfx.hour = 12;
    v.deckPower = 0.8f;
    FrameLight fl;
    v.LightSet(100, fl);
    const float sl = std::sqrt(0.2f * 0.2f + 0.95f * 0.95f + 0.25f * 0.25f);
    ExpectVec(fl.sunDir, 0.2f / sl, -0.95f / sl, 0.25f / sl, 1e-6f);
    EXPECT_FLOAT_EQ(fl.night, 1);
    ExpectVec(fl.lightCol, 0.42f, 0.42f, 0.44f, 0);
    ExpectVec(fl.ambSky, 0.24f, 0.25f, 0.31f, 0);
    ExpectVec(fl.ambGround, 0.11f, 0.11f, 0.15f, 0);
    EXPECT_EQ(fl.fogDensity, 0);
    ExpectVec(fl.lampCol, 0.8f * 0.88f, 0.8f * 0.82f, 0.8f * 0.72f, 1e-6f);
    ExpectVec(fl.tint, 1, 1, 1, 0);
    EXPECT_NEAR(fl.time, 100, 1e-4);
    const Vec3 want = classic ? Vec3{0.12f, 1, 0.08f} : Vec3{0.22f, 1, 0.16f};
    const float l = std::sqrt(want.x * want.x + 1 + want.z * want.z);
    ExpectVec(fl.lightDir, want.x / l, 1 / l, want.z / l, 1e-6f);
  }
}

TEST(WorldLight, DeckLampsAndConsoleOccluders) {
  View v;
  v.deckMode = true;
  v.lsOff = 0;  // the marker file was not found
  v.focus = {0, 0, 0};
  for (int i = 0; i < 30; ++i) {
    WorldView::DeckFixture f;
    f.type = i == 3 ? 486 : (i % 2 ? 459 : 483 + i % 3);
    f.x = static_cast<float>(30 - i);  // the later ones are nearer
    f.z = 0;
    v.deckFixtures.push_back(f);
  }
  WorldView::DeckFixture lift;
  lift.type = 493;
  v.deckFixtures.push_back(lift);  // at the focus, but no console
  for (int i = 0; i < 10; ++i) v.deckLights.push_back({static_cast<float>(i % 5), static_cast<float>(i / 5)});

  FrameLight fl;
  v.LampsAndOccluders(fl);
  ASSERT_EQ(fl.occluderCount, 24);
  for (int k = 0; k < 24; ++k) {
    const int i = 29 - k;  // nearest first
    EXPECT_FLOAT_EQ(fl.occluders[k][0], static_cast<float>(30 - i)) << k;
    EXPECT_FLOAT_EQ(fl.occluders[k][2], 0.5f) << k;
    EXPECT_FLOAT_EQ(fl.occluders[k][3], 1.5f) << k;
  }
  // The chair is too far to be among the 24; move it near.
  v.deckFixtures[3].x = 0.5f;
  v.LampsAndOccluders(fl);
  EXPECT_FLOAT_EQ(fl.occluders[0][0], 0.5f);
  EXPECT_FLOAT_EQ(fl.occluders[0][2], 0.38f);
  EXPECT_FLOAT_EQ(fl.occluders[0][3], 1.15f);

  // Lamps: the 8 nearest, ties in list order.
  ASSERT_EQ(fl.lampCount, 8);
  const float want[8][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {2, 0}, {2, 1}, {3, 0}, {3, 1}};
  for (int k = 0; k < 8; ++k) {
    EXPECT_FLOAT_EQ(fl.lamps[k][0], want[k][0]) << k;
    EXPECT_FLOAT_EQ(fl.lamps[k][1], 2.2f) << k;
    EXPECT_FLOAT_EQ(fl.lamps[k][2], want[k][1]) << k;
    EXPECT_FLOAT_EQ(fl.lamps[k][3], 0) << k;
  }

  // With lamp shadows switched off: lamps, no occluders.
  v.lsOff = 1;
  v.LampsAndOccluders(fl);
  EXPECT_EQ(fl.occluderCount, 0);
  EXPECT_EQ(fl.lampCount, 8);
}

TEST(WorldLight, LampShadowMarkerIsLookedUpOnce) {
  const std::string dir = test::FreshFolder("lsoff");
  const std::filesystem::path was = std::filesystem::current_path();
  test::WriteBytes(dir + "data/no_lampshadow.txt", "");
  std::filesystem::current_path(dir);
  View v;
  v.deckMode = true;
  WorldView::DeckFixture f;
  f.type = 484;
  v.deckFixtures.push_back(f);
  FrameLight fl;
  v.LampsAndOccluders(fl);
  EXPECT_EQ(v.lsOff, 1);
  EXPECT_EQ(fl.occluderCount, 0);
  std::filesystem::remove(dir + "data/no_lampshadow.txt");
  v.LampsAndOccluders(fl);
  EXPECT_EQ(fl.occluderCount, 0);

  View w;  // a run without the marker
  w.deckMode = true;
  w.deckFixtures.push_back(f);
  w.LampsAndOccluders(fl);
  EXPECT_EQ(w.lsOff, 0);
  EXPECT_EQ(fl.occluderCount, 1);
  std::filesystem::current_path(was);
}

TEST(WorldLight, GroundLamps) {
  // Regular look: lamp posts by night only.
  View v;
  v.gfx.classic = false;
  v.focus = {100, 0, 100};
  for (int i = 0; i < 12; ++i) {
    WorldView::Prop p;
    p.kind = i % 3 == 0 ? 1 : 3;  // every third is a tree
    p.x = 100 + static_cast<float>(i);
    p.z = 100;
    p.y = 0.5f;
    v.props.push_back(p);
  }
  FrameLight fl;
  fl.night = 0.02f;
  v.LampsAndOccluders(fl);
  EXPECT_EQ(fl.lampCount, 0);
  fl.night = 0.5f;
  v.LampsAndOccluders(fl);
  ASSERT_EQ(fl.lampCount, 8);
  const int posts[8] = {1, 2, 4, 5, 7, 8, 10, 11};
  for (int k = 0; k < 8; ++k) {
    EXPECT_FLOAT_EQ(fl.lamps[k][0], 100.0f + posts[k]) << k;
    EXPECT_FLOAT_EQ(fl.lamps[k][1], 3.4f) << k;
    EXPECT_FLOAT_EQ(fl.lamps[k][3], 0) << k;
  }
  EXPECT_EQ(fl.occluderCount, 0);

  // Classic look: buildings of the map and placed structures within 60 tiles.
  View c;
  c.focus = {0, 0, 0};
  c.mapW = c.mapH = 4;
  c.heights.assign(16, 200);  // 2 tiles high
  auto bld = [](std::uint16_t x, std::uint16_t z, std::uint16_t type) {
    WorldView::MapObj o;
    o.x = x;
    o.z = z;
    o.type = type;
    return o;
  };
  // (59.5, 0.5) is 59.5 away: in; (0.5, 59.5) likewise, same distance: x decides the order.
  // 60 exactly is out; props (type 250) are no lamps.
  c.mapObjects = {bld(59, 0, 30000), bld(0, 59, 31000), bld(10, 10, 250), bld(3, 3, 30001)};
  net::DrawObject lamp, dim, person;
  lamp.kind = 6;
  lamp.model = 414;
  lamp.x = 5950;  // (60, 0) from the centre of the tile: exactly 60 away, out
  lamp.z = -50;
  dim = lamp;
  dim.model = 413;
  dim.x = 150;
  person = lamp;
  person.kind = 5;
  person.x = 150;
  net::DrawObject near = lamp;
  near.x = 50;  // (1, 0.5)
  near.z = 0;
  c.objects = {lamp, dim, person, near};
  fl.night = 1;
  c.LampsAndOccluders(fl);
  ASSERT_EQ(fl.lampCount, 4);
  const float want[4][2] = {{1, 0.5f}, {3.5f, 3.5f}, {0.5f, 59.5f}, {59.5f, 0.5f}};
  for (int k = 0; k < 4; ++k) {
    EXPECT_FLOAT_EQ(fl.lamps[k][0], want[k][0]) << k;
    EXPECT_FLOAT_EQ(fl.lamps[k][2], want[k][1]) << k;
    EXPECT_FLOAT_EQ(fl.lamps[k][1], 3.5f) << k;  // ground 2 + 1.5
    EXPECT_FLOAT_EQ(fl.lamps[k][3], 8) << k;
  }
  fl.night = 0.01f;
  c.LampsAndOccluders(fl);
  EXPECT_EQ(fl.lampCount, 0);
}

TEST(WorldLight, ApplyLightUniforms) {
  test::FakeDevice dev;
  test::Install install(&dev);
  const std::uint32_t terrain = dev.CreateProgram("v", "f", "terrain");
  const std::uint32_t object = dev.CreateProgram("v", "f", "object");
  View v;
  v.progTerrain = terrain;
  v.alertGlow = 0.25f;
  v.shadowMapSize = 2048;
  FrameLight fl;
  v.gfx.hour = 0;
  v.LightSet(7, fl);
  fl.alertPulse = 0.125f;
  fl.eye = {1, 2, 3};
  fl.tint = {0.5f, 0.5f, 0.5f};
  fl.indoorTint = {0.9f, 0.9f, 0.9f};
  fl.shadowsOn = 1;
  fl.lightVP[1].m[12] = 4;
  dev.ResetCalls();

  auto u = [&](std::uint32_t p, const char* name) {
    const std::vector<float>* val = dev.Uniform(p, name);
    return val ? *val : std::vector<float>{};
  };
  v.ApplyLight(terrain, fl);
  ASSERT_FALSE(dev.calls.empty());
  EXPECT_EQ(dev.calls.front().Str(), "UseProgram(" + std::to_string(terrain) + ")");
  EXPECT_EQ(u(terrain, "uClassic"), std::vector<float>{2});
  EXPECT_EQ(u(terrain, "uRed"), std::vector<float>{0.125f});
  EXPECT_EQ(u(terrain, "uRedOn"), std::vector<float>{0.25f});
  EXPECT_EQ(u(terrain, "uTint"), (std::vector<float>{0.5f, 0.5f, 0.5f}));
  EXPECT_EQ(u(terrain, "uEye"), (std::vector<float>{1, 2, 3}));
  EXPECT_EQ(u(terrain, "uSunDir"), (std::vector<float>{fl.sunDir.x, fl.sunDir.y, fl.sunDir.z}));
  EXPECT_EQ(u(terrain, "uLightCol"), (std::vector<float>{fl.lightCol.x, fl.lightCol.y, fl.lightCol.z}));
  EXPECT_EQ(u(terrain, "uNight"), std::vector<float>{1});
  EXPECT_EQ(u(terrain, "uTime"), std::vector<float>{7});
  EXPECT_EQ(u(terrain, "uFogDen"), std::vector<float>{0});  // classic
  EXPECT_EQ(u(terrain, "uNOcc"), std::vector<float>{0});
  EXPECT_EQ(u(terrain, "uNLamp"), std::vector<float>{0});
  EXPECT_TRUE(u(terrain, "uOcc").empty());
  EXPECT_TRUE(u(terrain, "uLamp").empty());
  EXPECT_EQ(u(terrain, "uShadow0"), std::vector<float>{5});
  EXPECT_EQ(u(terrain, "uShadow1"), std::vector<float>{6});
  EXPECT_EQ(u(terrain, "uUseShadow"), std::vector<float>{1});
  EXPECT_EQ(u(terrain, "uShadowTexel"), std::vector<float>{1.0f / 2048});
  const std::vector<float> light1 = u(terrain, "uLight1");
  ASSERT_EQ(light1.size(), 16u);
  EXPECT_EQ(light1[12], 4);
  EXPECT_EQ(light1[0], 1);
  EXPECT_EQ(u(terrain, "uLight0")[5], 1);

  // Another program gets the indoor tint; lamps and occluders when there are some; the regular look
  // sends its fog and uClassic 0.
  fl.lampCount = 2;
  fl.lamps[1][0] = 9;
  fl.occluderCount = 1;
  fl.occluders[0][2] = 0.5f;
  v.gfx.classic = false;
  v.shadowMapSize = 0;
  v.ApplyLight(object, fl);
  EXPECT_EQ(u(object, "uTint"), (std::vector<float>{0.9f, 0.9f, 0.9f}));
  EXPECT_EQ(u(object, "uClassic"), std::vector<float>{0});
  EXPECT_EQ(u(object, "uFogDen"), std::vector<float>{fl.fogDensity});
  EXPECT_EQ(u(object, "uNLamp"), std::vector<float>{2});
  ASSERT_EQ(u(object, "uLamp").size(), 8u);
  EXPECT_EQ(u(object, "uLamp")[4], 9);
  ASSERT_EQ(u(object, "uOcc").size(), 4u);
  EXPECT_EQ(u(object, "uOcc")[2], 0.5f);
  EXPECT_EQ(u(object, "uShadowTexel"), std::vector<float>{0});

  // On a deck in the classic look, without a prebuilt deck model: 2.
  v.gfx.classic = true;
  v.deckMode = true;
  v.ApplyLight(object, fl);
  EXPECT_EQ(u(object, "uClassic"), std::vector<float>{2});

  // A program without some uniforms: nothing breaks, the device sees location -1 only.
  dev.missingUniforms = {"uTint", "uLamp"};
  v.ApplyLight(object, fl);
  EXPECT_TRUE(dev.errors.empty());
}

}  // namespace
