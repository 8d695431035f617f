// The world view object: its defaults, the camera operations and label placement.
#include <gtest/gtest.h>

#include <cmath>

#include "render/world/WorldView.h"

namespace {

using render::WorldView;

TEST(WorldViewObject, FreshDefaults) {
  WorldView v;
  EXPECT_FLOAT_EQ(v.yaw, 0.5f);
  EXPECT_FLOAT_EQ(v.tilt, 0.785f);
  EXPECT_FLOAT_EQ(v.distance, 7.2f);
  EXPECT_TRUE(v.followOwn);
  EXPECT_EQ(v.followId, 0u);
  EXPECT_EQ(v.builtLevel, -1);
  for (const WorldView::Centre& c : {v.terrainCentre, v.propsCentre, v.grassCentre, v.farCentre}) {
    EXPECT_EQ(c.x, -9999);
    EXPECT_EQ(c.z, -9999);
  }
  EXPECT_FLOAT_EQ(v.lens, 1.0f);
  EXPECT_FLOAT_EQ(v.deckPower, 1.0f);
  EXPECT_FLOAT_EQ(v.dayLength, 1200);
  EXPECT_FLOAT_EQ(v.dayStartHour, 10);
  EXPECT_FLOAT_EQ(v.hourNow, 10);
  EXPECT_TRUE(v.heightsDirty);
  EXPECT_TRUE(v.terrainSea);
  EXPECT_TRUE(v.heights.empty());
  EXPECT_FALSE(v.deckMode);
  EXPECT_EQ(v.beamMap, -1);
  EXPECT_EQ(v.beamLevel, -1);
  EXPECT_FALSE(v.lookFn || v.personFn || v.consoleStatusFn || v.heldFn);
  EXPECT_FLOAT_EQ(v.shake, 0);
  EXPECT_FLOAT_EQ(v.backdropFov, 0.7853982f);
  EXPECT_FLOAT_EQ(v.backdropFwd.z, 1);
  EXPECT_FLOAT_EQ(v.backdropUp.y, 1);

  // The post-processing inputs and the last frame's camera and light.
  EXPECT_EQ(v.postInputs.valid, 0);
  EXPECT_FLOAT_EQ(v.postInputs.near, 0.25f);
  EXPECT_FLOAT_EQ(v.postInputs.far, 1500);
  EXPECT_FLOAT_EQ(v.postInputs.tanHalf, 0.45f);
  EXPECT_FLOAT_EQ(v.postInputs.aspect, 1);
  EXPECT_FLOAT_EQ(v.postInputs.sun[0], 0.5f);
  EXPECT_FLOAT_EQ(v.postInputs.sun[1], 0.5f);
  EXPECT_FLOAT_EQ(v.postInputs.shafts, 0);
  for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(v.lastVP.m[i], i % 5 == 0 ? 1 : 0) << i;
  EXPECT_FLOAT_EQ(v.lastLight.dir.y, 1);
  EXPECT_FLOAT_EQ(v.lastLight.col.x, 1);
  EXPECT_FLOAT_EQ(v.lastLight.sky.z, 0.2f);
  EXPECT_FLOAT_EQ(v.lastLight.ground.x, 0.1f);

  // Graphics switches.
  EXPECT_TRUE(v.gfx.shadows);
  EXPECT_EQ(v.gfx.shadowSize, 2048);
  EXPECT_FLOAT_EQ(v.gfx.treeDist, 130);
  EXPECT_FLOAT_EQ(v.gfx.hour, -1);
  EXPECT_FALSE(v.gfx.sharedClock);
  EXPECT_EQ(v.gfx.samples, 4);
  EXPECT_TRUE(v.gfx.classic);
  EXPECT_TRUE(v.gfx.deckCutaway);
  EXPECT_TRUE(v.gfx.newPeople);

  // The own character's gear.
  EXPECT_EQ(v.gear.garb, 1);
  EXPECT_FALSE(v.gear.independent);
  EXPECT_EQ(v.gear.rank, 0);
  EXPECT_EQ(v.gear.large, -1);
  EXPECT_EQ(v.gear.medium, -1);
  EXPECT_EQ(v.gear.small, -1);
  EXPECT_TRUE(v.gear.belt);
  EXPECT_FALSE(v.gear.backpack);
  EXPECT_FALSE(v.gear.shield);
  EXPECT_FALSE(v.gear.shieldOn);
  EXPECT_EQ(v.gear.civ, 0);
  EXPECT_EQ(v.gear.makerLarge, -1);
  EXPECT_EQ(v.gear.makerMedium, -1);
  EXPECT_EQ(v.gear.makerSmall, -1);
  EXPECT_TRUE(v.gear.fromInventory);

  // No body programs until Init sets them.
  EXPECT_EQ(v.humans.colorProg, 0u);
  EXPECT_EQ(v.humans.shadowProg, 0u);
}

TEST(WorldViewObject, InitStillReportsNotAvailable) {
  WorldView v;
  EXPECT_FALSE(v.Init());
}

TEST(WorldViewObject, DeckPartLoadsNothing) {
  WorldView v;
  EXPECT_FALSE(v.LoadDeck("/nonexistent/map5.deck", 5));
  EXPECT_FALSE(v.deckMode);
  EXPECT_EQ(v.RealDeck(), nullptr);
  v.deckMode = true;
  EXPECT_EQ(v.RealDeck(), nullptr);
}

TEST(WorldViewCamera, WheelZoom) {
  struct Case {
    float wheel;
    float want;
  };
  const Case cases[] = {
      {1, 7.2f * 0.9f},  {-1, 7.2f * 1.1f},    {3, 7.2f * 0.7f}, {5, 7.2f * 0.7f},
      {-7, 7.2f * 1.3f}, {0.5f, 7.2f * 0.95f}, {0, 7.2f},
  };
  for (const Case& c : cases) {
    WorldView v;
    v.Input(0, 0, c.wheel);
    EXPECT_FLOAT_EQ(v.distance, c.want) << c.wheel;
  }
  WorldView a, b;
  a.Input(0, 0, 5);
  b.Input(0, 0, 3);
  EXPECT_EQ(a.distance, b.distance);

  // The zoom speed scales the step.
  WorldView z;
  z.zoomSpeed = 2;
  z.Input(0, 0, 1);
  EXPECT_FLOAT_EQ(z.distance, 7.2f * 0.8f);

  // A wheel of 0 keeps the distance while dx and dy turn the camera.
  WorldView m;
  m.Input(40, -30, 0);
  EXPECT_FLOAT_EQ(m.distance, 7.2f);
  EXPECT_FLOAT_EQ(m.yaw, 0.5f - 40 * 0.006f);
  EXPECT_FLOAT_EQ(m.tilt, 0.785f - 30 * 0.004f);
}

TEST(WorldViewCamera, Clamps) {
  WorldView v;
  for (int i = 0; i < 100; ++i) v.Input(0, 0, 3);
  EXPECT_FLOAT_EQ(v.distance, 2);
  for (int i = 0; i < 100; ++i) v.Input(0, 0, -3);
  EXPECT_FLOAT_EQ(v.distance, 120);
  v.Input(0, 10000, 0);
  EXPECT_FLOAT_EQ(v.tilt, 1.5f);
  v.Input(0, -10000, 0);
  EXPECT_FLOAT_EQ(v.tilt, 0.08f);

  WorldView fp;
  fp.firstPerson = true;
  fp.deckMode = true;
  fp.Input(0, -10000, 0);
  EXPECT_FLOAT_EQ(fp.fpPitch, 1.2f);
  fp.Input(0, 10000, 0);
  EXPECT_FLOAT_EQ(fp.fpPitch, -1.2f);
}

TEST(WorldViewCamera, FirstPersonAndSpeeds) {
  // First person on a deck: fpSpeed, yaw and pitch only, the wheel is ignored.
  WorldView d;
  d.firstPerson = true;
  d.deckMode = true;
  d.fpSpeed = 2;
  d.camSpeed = 5;
  d.Input(10, 20, 3);
  EXPECT_FLOAT_EQ(d.yaw, 0.5f - 20 * 0.005f);
  EXPECT_FLOAT_EQ(d.fpPitch, -40 * 0.004f);
  EXPECT_FLOAT_EQ(d.tilt, 0.785f);
  EXPECT_FLOAT_EQ(d.distance, 7.2f);

  // First person requested on the ground before any map: the orbit rules with camSpeed.
  WorldView g;
  g.firstPerson = true;
  g.fpSpeed = 2;
  g.camSpeed = 0.5f;
  g.Input(10, 20, 1);
  EXPECT_FLOAT_EQ(g.yaw, 0.5f - 5 * 0.006f);
  EXPECT_FLOAT_EQ(g.tilt, 0.785f + 10 * 0.004f);
  EXPECT_FLOAT_EQ(g.fpPitch, 0);
  EXPECT_FLOAT_EQ(g.distance, 7.2f * 0.9f);

  // With a ground map loaded first person is in effect.
  g.heights.assign(4, 0);
  g.mapW = g.mapH = 2;
  g.Input(0, 10, 0);
  EXPECT_FLOAT_EQ(g.fpPitch, -20 * 0.004f);

  // Inverted axes.
  WorldView i;
  i.invertTurn = true;
  i.invertTilt = true;
  i.Input(10, 10, 0);
  EXPECT_FLOAT_EQ(i.yaw, 0.5f + 10 * 0.006f);
  EXPECT_FLOAT_EQ(i.tilt, 0.785f - 10 * 0.004f);
}

TEST(WorldViewCamera, Move) {
  WorldView v;
  v.Move(0, 0, 1);
  EXPECT_TRUE(v.followOwn);
  EXPECT_FLOAT_EQ(v.focus.x, 0);

  v.yaw = 0;
  v.focus = {1, 2, 3};
  v.Move(1, 0, 0.5f);  // forward at yaw 0 is -z
  EXPECT_FALSE(v.followOwn);
  const float k = 0.5f * 7.2f * 0.9f;
  EXPECT_NEAR(v.focus.x, 1, 1e-5);
  EXPECT_NEAR(v.focus.z, 3 - k, 1e-5);
  EXPECT_FLOAT_EQ(v.focus.y, 2);

  v.followOwn = true;
  v.yaw = 1.5707964f;  // right at yaw pi/2 is -z, forward is -x
  v.focus = {0, 0, 0};
  v.Move(0, 1, 0.5f);
  EXPECT_FALSE(v.followOwn);
  EXPECT_NEAR(v.focus.x, 0, 1e-5);
  EXPECT_NEAR(v.focus.z, -k, 1e-5);
}

// A camera at (0, 0, 10) looking down -z with a 90 degree field of view, aspect 1.
Mat4 LookDownZ() {
  const float n = 0.25f, f = 1500;
  Mat4 p;
  p.m[0] = 1;
  p.m[5] = 1;
  p.m[10] = -(f + n) / (f - n);
  p.m[11] = -1;
  p.m[14] = -2 * f * n / (f - n);
  Mat4 view;
  view.m[0] = view.m[5] = view.m[10] = view.m[15] = 1;
  view.m[14] = -10;
  return p * view;
}

TEST(WorldViewCamera, ScreenOf) {
  WorldView v;
  v.lastVP = LookDownZ();
  net::DrawObject o;
  o.x = 200;  // (2, 1, 5) in tiles: 5 in front of the eye, so ndc = (0.4, 0.2)
  o.height = 50;
  o.z = 500;
  float x = -1, y = -1;
  ASSERT_TRUE(v.ScreenOf(o, 0.5f, 800, 600, &x, &y));
  EXPECT_NEAR(x, 800 * (0.4f * 0.5f + 0.5f), 1e-3);
  EXPECT_NEAR(y, 600 * (0.5f - 0.2f * 0.5f), 1e-3);

  // Behind the eye: false, outputs untouched.
  o.z = 1500;
  x = y = -7;
  EXPECT_FALSE(v.ScreenOf(o, 0, 800, 600, &x, &y));
  EXPECT_EQ(x, -7);
  EXPECT_EQ(y, -7);

  // With a ground map the height comes from the ground, not from the object.
  v.mapW = v.mapH = 4;
  v.heights.assign(16, 100);  // 1 tile everywhere
  o.z = 500;
  o.height = 9999;
  ASSERT_TRUE(v.ScreenOf(o, 0, 800, 600, &x, &y));
  EXPECT_NEAR(y, 600 * (0.5f - 0.2f * 0.5f), 1e-3);
}

TEST(WorldViewCamera, LabelPlacement) {
  const Mat4 vp = LookDownZ();
  render::ScreenLabel l;
  ASSERT_TRUE(l.Place(vp, {2, 1, 5}, {0, 0, 10}, 800, 600));
  EXPECT_NEAR(l.x, 800 * 0.7f, 1e-3);
  EXPECT_NEAR(l.y, 600 * (1 - 0.6f), 1e-3);
  EXPECT_NEAR(l.distance, std::sqrt(4.0f + 1 + 25), 1e-4);

  render::ScreenLabel behind;
  behind.x = 3;
  EXPECT_FALSE(behind.Place(vp, {0, 0, 9.95f}, {0, 0, 10}, 800, 600));  // clip w 0.05
  EXPECT_FALSE(behind.Place(vp, {0, 0, 20}, {0, 0, 10}, 800, 600));
  EXPECT_EQ(behind.x, 3);
}

TEST(WorldViewCamera, ShakeEasesAndJittersOnDecks) {
  WorldView v;
  v.hitShake = 0.5f;
  v.shake = 0.2f;
  v.EaseShake(0.05);
  EXPECT_FLOAT_EQ(v.hitShake, 0.5f - 0.045f);
  EXPECT_FLOAT_EQ(v.shake, 0.2f - 0.045f);
  v.EaseShake(5);  // a long pause counts 0.1 s
  EXPECT_FLOAT_EQ(v.hitShake, 0.5f - 0.135f);
  EXPECT_FLOAT_EQ(v.shake, 0.065f);
  v.EaseShake(-1);
  EXPECT_FLOAT_EQ(v.shake, 0.065f);

  // On the ground nothing jitters.
  Vec3 o = v.ShakeOffset(1.25);
  EXPECT_EQ(o.x, 0);
  v.deckMode = true;
  o = v.ShakeOffset(1.25);
  const float a = 0.365f * 0.365f * 0.35f;
  EXPECT_NEAR(o.x, a * std::sin(61 * 1.25f), 1e-6);
  EXPECT_NEAR(o.y, 0.7f * a * std::sin(73 * 1.25f + 1), 1e-6);
  EXPECT_NEAR(o.z, a * std::sin(53 * 1.25f + 2), 1e-6);
  for (int i = 0; i < 5; ++i) v.EaseShake(0.1);
  EXPECT_EQ(v.hitShake, 0);
  EXPECT_EQ(v.shake, 0);
  EXPECT_EQ(v.ShakeOffset(1.25).x, 0);
}

}  // namespace
