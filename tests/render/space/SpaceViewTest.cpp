// The space view object on the recording device: Init, the orbit camera's input and the frame set-up of Draw
// (tracks, light, cameras, post-processing inputs).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "net/WorldTypes.h"
#include "render/space/SpaceMath.h"
#include "render/space/SpaceView.h"
#include "tests/render/LogLines.h"
#include "tests/render/space/SpaceReplay.h"
#include "tests/support/FakeDevice.h"

namespace {

using render::SpaceView;

// Member order matters: `in` takes the address of `dev`, and because destruction runs in reverse,
// the view goes first, while the device it was built on still exists.
struct Space {
  test::FakeDevice dev;
  test::Install in{&dev};
  SpaceView view;
};

// Planet and location keep the defaults of the struct, so a test that needs an orbit or an
// atmosphere sets them on the returned contact, as the light test does.
net::SpaceContact Ship(std::uint32_t id, float x, float y, float z, std::uint32_t shipClass = 548) {
  net::SpaceContact c;
  c.id = id;
  c.system = 5;
  c.shipClass = shipClass;
  c.x = x;
  c.y = y;
  c.z = z;
  return c;
}

// The contact whose id equals `own` becomes the own ship. Several tests pass 0 or an id that is
// not in the list to get a frame without one.
net::SpaceInfo Info(std::uint32_t own, std::vector<net::SpaceContact> contacts) {
  net::SpaceInfo s;
  s.ownShip = own;
  s.contacts = std::move(contacts);
  return s;
}

constexpr float kLen548 = 11.7059f;  // the procedural hull of class 548

TEST(SpaceViewInit, BuildsSixProgramsAndTheEffectGeometry) {
  Space s;
  EXPECT_TRUE(s.view.Init());
  for (const char* name : {"hull", "ship", "planet", "atmosphere", "space sky", "space fx"})
    EXPECT_NE(s.dev.ProgramNamed(name), nullptr) << name;
  EXPECT_NE(s.view.hullProgram, 0u);
  EXPECT_NE(s.view.planetProgram, 0u);
  EXPECT_NE(s.view.atmoProgram, 0u);
  EXPECT_NE(s.view.fxProgram, 0u);
  EXPECT_EQ(s.view.skyGeo, 0u);
  // Every program but the effects one carries the shared lighting chunk.
  EXPECT_NE(s.dev.ProgramNamed("ship")->fs.find("uLightCol"), std::string::npos);
  EXPECT_EQ(s.dev.ProgramNamed("space fx")->fs.find("uLightCol"), std::string::npos);

  const auto* buf = s.dev.BufferOf(s.view.fxBuffer);
  ASSERT_NE(buf, nullptr);
  // 240 bytes are six vertices of the 40-byte stride checked below.
  EXPECT_EQ(buf->data.size(), 240u);
  EXPECT_EQ(buf->usage, rhi::Usage::Dynamic);
  const auto* geo = s.dev.GeometryOf(s.view.fxGeo);
  ASSERT_NE(geo, nullptr);
  ASSERT_EQ(geo->attribs.size(), 4u);
  // The attributes are tightly packed floats, so each offset is the sum of the sizes before it: 3
  // * 4 = 12, plus 2 * 4 = 20, plus 4 * 4 = 36, and the last single float ends at the stride of
  // 40.
  const int comps[4] = {3, 2, 4, 1}, offsets[4] = {0, 12, 20, 36};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(geo->attribs[i].location, i);
    EXPECT_EQ(geo->attribs[i].components, comps[i]);
    EXPECT_EQ(geo->attribs[i].offset, static_cast<std::uint32_t>(offsets[i]));
  }
  ASSERT_EQ(geo->slots.size(), 1u);
  EXPECT_EQ(geo->slots[0].stride, 40);
  EXPECT_EQ(geo->slots[0].perInstance, 0);
  EXPECT_EQ(geo->buffers[0], s.view.fxBuffer);
  EXPECT_EQ(logcheck::LogCount("Space view: ship ok, planet ok, sky ok"), 1);
}

// Only the ship and sky programs decide what Init returns. A planet failure is named in the log
// but tolerated, and an effects failure changes neither the result nor the line.
TEST(SpaceViewInit, FailingProgramsAreNamedAndDecideTheResult) {
  struct Case {
    const char* fail;
    bool ok;
    const char* line;
  };
  const Case cases[] = {
      {"space sky", false, "Space view: ship ok, planet ok, sky FAILED"},
      {"ship", false, "Space view: ship FAILED, planet ok, sky ok"},
      {"planet", true, "Space view: ship ok, planet FAILED, sky ok"},
      {"space fx", true, "Space view: ship ok, planet ok, sky ok"},
  };
  for (const Case& c : cases) {
    Space s;
    s.dev.failPrograms = {c.fail};
    EXPECT_EQ(s.view.Init(), c.ok) << c.fail;
    // At least one match, not exactly one, because the "space fx" case expects the same text that
    // a full success logs.
    EXPECT_GE(logcheck::LogCount(c.line), 1) << c.fail;
  }
}

// A wheel step changes the distance by a tenth and is then clamped: 60 gives 54 or 66, 6.2 * 0.9 =
// 5.58 is raised to 6, and 2400 * 1.1 = 2640 is cut to 2500. Dragging turns the yaw by 0.006 per
// unit (100 gives 0.6) and the pitch by 0.004 (50 gives 0.2). Distance 0 means that none has been
// chosen yet.
TEST(SpaceViewInput, OrbitCameraControl) {
  struct Case {
    float startDistance, dx, dy, wheel;
    float yaw, pitch, distance;
  };
  const Case cases[] = {
      {0, 0, 0, 0, 2.4f, 0.25f, 0},                                          // a wheel of 0 keeps distance 0
      {0, 0, 0, 1, 2.4f, 0.25f, 54},                                         // the first step starts from 60
      {0, 0, 0, -1, 2.4f, 0.25f, 66},      {100, 0, 0, 3, 2.4f, 0.25f, 90},  // only the sign counts
      {6.2f, 0, 0, 1, 2.4f, 0.25f, 6},                                       // nearest 6
      {2400, 0, 0, -1, 2.4f, 0.25f, 2500},                                   // farthest 2500
      {0, 100, 0, 0, 1.8f, 0.25f, 0},                                        // drag right turns the yaw down
      {0, 0, 50, 0, 2.4f, 0.45f, 0},       {0, 0, 1000, 0, 2.4f, 1.45f, 0},  // pitch within 1.45
      {0, 0, -1000, 0, 2.4f, -1.45f, 0},
  };
  for (const Case& c : cases) {
    // Input works on the view's own fields alone, so no device is installed here and Init is not
    // called.
    SpaceView v;
    v.distance = c.startDistance;
    v.Input(c.dx, c.dy, c.wheel);
    EXPECT_NEAR(v.yaw, c.yaw, 1e-5f) << c.dx << " " << c.dy << " " << c.wheel;
    EXPECT_NEAR(v.pitch, c.pitch, 1e-5f) << c.dx << " " << c.dy << " " << c.wheel;
    EXPECT_NEAR(v.distance, c.distance, 1e-3f) << c.startDistance << " " << c.wheel;
  }
}

TEST(SpaceViewDraw, ZeroSizedTargetChangesNothing) {
  for (auto [w, h] : {std::pair{0, 100}, std::pair{100, 0}, std::pair{-5, -5}}) {
    Space s;
    // Two contacts and an own ship are passed so that a frame that did run would fill the tracks
    // and ship positions and choose a distance. The early return has to come before all of that,
    // and before the clock is stored.
    s.view.Draw(w, h, 12.0, Info(1, {Ship(1, 0.2f, 0, 0.1f), Ship(2, 0.3f, 0, 0)}), nullptr);
    EXPECT_TRUE(s.dev.calls.empty()) << w << "x" << h;
    EXPECT_EQ(s.view.lastTime, 0);
    EXPECT_TRUE(s.view.tracks.empty());
    EXPECT_TRUE(s.view.hullCache.empty());
    EXPECT_TRUE(s.view.shipPositions.empty());
    EXPECT_EQ(s.view.distance, 0);
    EXPECT_FALSE(s.view.post.valid);
  }
}

TEST(SpaceViewDraw, FirstFrameStartsTracksAndChoosesTheDistance) {
  Space s;
  SpaceView::Frame f;
  ASSERT_TRUE(s.view.Begin(800, 600, 5.0, Info(1, {Ship(1, 0.5f, 0.1f, 0.25f), Ship(2, 0.7f, 0, 0.3f)}), &f));
  // With no earlier frame there is no time step, so the smoothing factor 1 - exp(-5 * 0) is 0. New
  // tracks must therefore be placed directly on their contact; gliding would leave them where they
  // began.
  EXPECT_EQ(f.dt, 0);
  EXPECT_EQ(f.a5, 0);
  EXPECT_NEAR(s.view.distance, 2.4f * kLen548, 1e-3f);
  EXPECT_NEAR(f.ownLen, kLen548, 1e-4f);
  const SpaceView::Track& t = s.view.tracks.at(2);
  EXPECT_TRUE(t.started);
  EXPECT_NEAR(t.x, 0.7, 1e-6);
  EXPECT_NEAR(t.z, 0.3, 1e-6);
  EXPECT_EQ(t.bank, 0);
  // Drawn and true heading start out equal, so a new contact neither turns nor banks in its first
  // frame.
  EXPECT_EQ(t.heading, t.smoothHeading);
  // The heading of a new contact comes from its id.
  EXPECT_NEAR(s.view.tracks.at(1).heading, 0.350821f, 1e-5f);
  EXPECT_NEAR(s.view.tracks.at(2).heading, 1.322216f, 1e-5f);
  EXPECT_NEAR(f.ownPos.x, 0.5f, 1e-6f);

  Space none;
  // Id 9 is not among the contacts: the own pointer stays null, the own position is the origin and
  // the distance falls back to 72.
  ASSERT_TRUE(none.view.Begin(800, 600, 5.0, Info(9, {Ship(2, 0.7f, 0, 0.3f)}), &f));
  EXPECT_EQ(f.own, nullptr);
  EXPECT_NEAR(none.view.distance, 72, 1e-4f);
  EXPECT_EQ(f.ownPos.x, 0);
  // A later frame keeps the chosen distance.
  none.view.distance = 40;
  // Only a distance of 0 is replaced by Begin, so a zoom chosen by the user survives, even when
  // the contact list becomes empty.
  ASSERT_TRUE(none.view.Begin(800, 600, 5.1, Info(9, {}), &f));
  EXPECT_EQ(none.view.distance, 40);
}

TEST(SpaceViewDraw, FrameStepIsCappedAndZeroWhenTimeRunsBack) {
  struct Step {
    double time;
    float dt;
  };
  // The gap of 1.9 s before 12.0 is cut to 0.25. Going back to 11.0 gives 0 but still stores 11.0
  // as the last time, which is why 11.05 yields 0.05; had 12.0 been kept, the step would stay 0
  // until the clock passed it again.
  const Step steps[] = {{10.0, 0}, {10.1, 0.1f}, {12.0, 0.25f}, {11.0, 0}, {11.05, 0.05f}};
  Space s;
  for (const Step& st : steps) {
    SpaceView::Frame f;
    ASSERT_TRUE(s.view.Begin(64, 64, st.time, Info(0, {}), &f));
    EXPECT_NEAR(f.dt, st.dt, 1e-5f) << st.time;
    // The factors have the form 1 - exp(-rate * dt), so the smoothing depends on elapsed time and
    // not on the frame count. For dt = 0.1 they are about 0.393 (a5), 0.221 (a25) and 0.259 (a3).
    EXPECT_NEAR(f.a5, 1 - std::exp(-5 * st.dt), 1e-5f);
    EXPECT_NEAR(f.a25, 1 - std::exp(-2.5f * st.dt), 1e-5f);
    EXPECT_NEAR(f.a3, 1 - std::exp(-3 * st.dt), 1e-5f);
    EXPECT_EQ(s.view.lastTime, st.time);
  }
  SpaceView::Frame f;
  ASSERT_TRUE(s.view.Begin(64, 64, 3700.5, Info(0, {}), &f));
  // The frame's own time is wrapped: 3700.5 arrives as 100.5, which is 3600 less.
  EXPECT_NEAR(f.t, 100.5f, 1e-3f);
}

TEST(SpaceViewDraw, ContactsJumpOrGlide) {
  struct Case {
    float x, y, z;
    double want;  // smoothed x after a 0.1 s frame
  };
  // About 0.393, the part of the remaining way covered in one 0.1 s frame: a contact that moved
  // 0.04 is drawn at 0.0157 if it glides and at 0.04 if it jumps.
  const double a5 = 1 - std::exp(-0.5);
  const Case cases[] = {
      {0.04f, 0, 0.01f, 0.04 * a5},  // 0.05 in x plus z: glides
      {0.02f, 0, -0.02f, 0.02 * a5},
      {0.04f, 0, 0.02f, 0.04},  // 0.06: jumps
      {0, 5, 0, 0},             // height does not count
  };
  for (const Case& c : cases) {
    Space s;
    SpaceView::Frame f;
    // The first frame only places the track at the origin; the second supplies the move that is
    // tested against the jump limit.
    s.view.Begin(64, 64, 1.0, Info(0, {Ship(3, 0, 0, 0)}), &f);
    s.view.Begin(64, 64, 1.1, Info(0, {Ship(3, c.x, c.y, c.z)}), &f);
    const SpaceView::Track& t = s.view.tracks.at(3);
    EXPECT_NEAR(t.x, c.want, 1e-6) << c.x << "," << c.z;
    // A height change of 5 is far beyond the horizontal limit and still glides, to about 1.97.
    if (c.y != 0) { EXPECT_NEAR(t.y, c.y * a5, 1e-5); }
  }
}

TEST(SpaceViewDraw, HeadingTurnsTheShortWayAndBankSettles) {
  Space s;
  SpaceView::Frame f;
  s.view.Begin(64, 64, 1.0, Info(0, {Ship(4, 0, 0, 0)}), &f);
  // The reference is read again after later Begin calls, so the track container must keep existing
  // entries in place when it is updated.
  SpaceView::Track& t = s.view.tracks.at(4);
  // Replaces the heading derived from the id, so that the turn starts from a known angle close to
  // pi.
  t.heading = t.smoothHeading = 3.0f;
  // Moving along atan2 = -3.0: across -pi, the short way is upward past +pi.
  const float dx = 0.01f * std::sin(-3.0f), dz = 0.01f * std::cos(-3.0f);
  // The move of 0.01 stays below the jump limit, so it counts as motion and sets a new heading.
  // Headings are measured from +z toward +x, hence sine for x and cosine for z.
  s.view.Begin(64, 64, 1.1, Info(0, {Ship(4, dx, 0, dz)}), &f);
  EXPECT_NEAR(t.heading, -3.0f, 1e-4f);
  EXPECT_GT(t.smoothHeading, 3.0f);
  const float step = t.smoothHeading - 3.0f;
  // The plain difference is -6.0; adding a full turn gives 0.28318, the short way. The drawn
  // heading covers 0.221 of it, a step of about 0.0626.
  const float delta = -3.0f - 3.0f + 6.28318f;
  EXPECT_NEAR(step, delta * (1 - std::exp(-0.25f)), 1e-4f);
  // A left turn banks to the right side: target -0.9 step / dt, within 0.55.
  const float target = std::max(-0.55f, step / 0.1f * -0.9f);
  // The step of 0.0626 in 0.1 s asks for a bank of -0.564, which is limited to -0.55. One frame
  // covers 0.259 of that, so the bank is about -0.143.
  EXPECT_NEAR(t.bank, target * (1 - std::exp(-0.3f)), 1e-4f);
  EXPECT_LT(t.bank, 0);
  // Standing still keeps the heading; the drawn heading closes in and the bank goes back to level.
  double time = 1.1;
  // The position is repeated unchanged for 20 s. Without movement there is no direction to take a
  // heading from, so the last one has to be kept.
  for (int i = 0; i < 200; ++i) s.view.Begin(64, 64, time += 0.1, Info(0, {Ship(4, dx, 0, dz)}), &f);
  EXPECT_NEAR(t.heading, -3.0f, 1e-4f);
  // The drawn heading approached from the other side of pi, so the two angles may differ by a
  // whole turn; the remainder removes it before comparing.
  EXPECT_NEAR(std::remainder(t.smoothHeading - t.heading, 6.28318f), 0, 1e-3f);
  EXPECT_NEAR(t.bank, 0, 1e-3f);
}

TEST(SpaceViewDraw, LightInSpaceAndInAtmosphere) {
  struct Case {
    float x, z;
    std::uint32_t planet, location;
    Vec3 light;
    float night;
  };
  using render::space::Normalize;
  // The star is at the origin, so the light direction is the negated position with a fixed height
  // of 0.18 before normalising. Close to the star that direction would be meaningless, and a
  // constant one replaces it. The atmosphere light needs both an orbited planet and a location
  // from 10000 to 10008: 10009 fails the range, and 10004 without a planet fails the other
  // condition.
  const Case cases[] = {
      {0, 0, 0, 0, {0.89865f, 0.280828f, 0.336994f}, 1},  // at the star: a fixed direction
      {0.00005f, 0.00005f, 0, 0, {0.89865f, 0.280828f, 0.336994f}, 1},
      {2, 0, 0, 0, Normalize({-2, 0.18f, 0}), 1},                   // toward the star, a little from above
      {0.3f, -0.4f, 7, 10009, Normalize({-0.3f, 0.18f, 0.4f}), 1},  // not an atmosphere location
      {2, 0, 7, 10000, {0.546953f, 0.75358f, 0.364636f}, 0},
      {2, 0, 7, 10008, {0.546953f, 0.75358f, 0.364636f}, 0},
      {2, 0, 0, 10004, Normalize({-2, 0.18f, 0}), 1},  // no orbited planet
  };
  for (const Case& c : cases) {
    Space s;
    s.view.Init();
    net::SpaceContact own = Ship(1, c.x, 0, c.z);
    own.planet = c.planet;
    own.location = c.location;
    s.dev.ResetCalls();
    s.view.Draw(64, 64, 1.0, Info(1, {own}), nullptr);
    const std::uint32_t ship = s.view.shipProgram;
    const std::vector<float>* l = s.dev.Uniform(ship, "uLightDir");
    ASSERT_NE(l, nullptr);
    EXPECT_NEAR((*l)[0], c.light.x, 1e-5f) << c.x << " " << c.location;
    EXPECT_NEAR((*l)[1], c.light.y, 1e-5f);
    EXPECT_NEAR((*l)[2], c.light.z, 1e-5f);
    EXPECT_EQ(*s.dev.Uniform(ship, "uSunDir"), *l);
    // 1 in space and 0 in an atmosphere; the colour sets expected below are chosen by the same
    // switch.
    EXPECT_EQ((*s.dev.Uniform(ship, "uNight"))[0], c.night);
    const bool atmo = c.night == 0;
    const std::vector<float> col =
        atmo ? std::vector<float>{1.55f, 1.45f, 1.3f} : std::vector<float>{1.7f, 1.62f, 1.52f};
    const std::vector<float> sky =
        atmo ? std::vector<float>{0.22f, 0.27f, 0.36f} : std::vector<float>{0.06f, 0.062f, 0.07f};
    const std::vector<float> gnd =
        atmo ? std::vector<float>{0.12f, 0.11f, 0.08f} : std::vector<float>{0.06f, 0.09f, 0.14f};
    EXPECT_EQ(*s.dev.Uniform(ship, "uLightCol"), col);
    EXPECT_EQ(*s.dev.Uniform(ship, "uAmbSky"), sky);
    EXPECT_EQ(*s.dev.Uniform(ship, "uAmbGround"), gnd);
    EXPECT_EQ(*s.dev.Uniform(ship, "uMoonDir"), (std::vector<float>{0, -1, 0}));
    // Both shadow inputs are assigned even though shadows are switched off by uUseShadow.
    EXPECT_EQ((*s.dev.Uniform(ship, "uShadow0"))[0], 5);
    EXPECT_EQ((*s.dev.Uniform(ship, "uShadow1"))[0], 6);
    EXPECT_EQ((*s.dev.Uniform(ship, "uUseShadow"))[0], 0);
  }
}

// Clip coordinates of a point.
std::vector<float> Clip(const Mat4& m, Vec3 p) {
  // The fourth input of 1 makes p a point, so the matrix's translation applies. The result is not
  // yet divided by w; callers do that when they need screen positions.
  float o[4];
  render::space::Apply(m, p, 1, o);
  return {o[0], o[1], o[2], o[3]};
}

TEST(SpaceViewDraw, OrbitBridgeAndFixedCameras) {
  // Orbit: the eye on the yaw/pitch sphere, the own ship at the centre of the picture.
  {
    Space s;
    SpaceView::Frame f;
    // A preset distance keeps Begin from choosing 2.4 hull lengths, so the expected eye follows
    // from 50 alone.
    s.view.distance = 50;
    ASSERT_TRUE(s.view.Begin(800, 400, 1.0, Info(1, {Ship(1, 0, 0, 0)}), &f));
    EXPECT_NEAR(f.eye.x, 50 * std::cos(0.25f) * std::sin(2.4f), 1e-4f);
    EXPECT_NEAR(f.eye.y, 50 * std::sin(0.25f), 1e-4f);
    EXPECT_NEAR(f.eye.z, 50 * std::cos(0.25f) * std::cos(2.4f), 1e-4f);
    const std::vector<float> c = Clip(f.viewProj, {0, 0, 0});
    EXPECT_NEAR(c[0], 0, 1e-4f);
    EXPECT_NEAR(c[1], 0, 1e-4f);
    EXPECT_NEAR(c[3], 50, 1e-3f);  // w = distance in front of the eye
    // Half the default field of view is 0.45, so fy is about 2.07. The picture is 800 by 400, and
    // the horizontal scale is that value divided by the aspect of 2.
    const float fy = 1 / std::tan(0.45f);
    EXPECT_NEAR(f.proj.m[0], fy / 2, 1e-5f);
    EXPECT_NEAR(f.proj.m[5], fy, 1e-5f);
    // The depth terms are (far + near) / (near - far) and 2 * far * near / (near - far) for planes
    // at 0.5 and 40000, with the matrix stored column by column.
    EXPECT_NEAR(f.proj.m[10], 40000.5f / (0.5f - 40000), 1e-6f);
    EXPECT_NEAR(f.proj.m[14], 2 * 40000 * 0.5f / (0.5f - 40000), 1e-5f);
    EXPECT_EQ(f.proj.m[11], -1);
    EXPECT_EQ(f.proj.m[15], 0);
    // Near plane at depth -1, far plane at +1 in normalised device coordinates.
    const Vec3 ahead = render::space::Normalize(render::space::Sub(f.target, f.eye));
    // A point exactly 0.5 ahead of the eye lies on the near plane.
    const std::vector<float> n = Clip(f.viewProj, render::space::Add(f.eye, render::space::Scale(ahead, 0.5f)));
    EXPECT_NEAR(n[2] / n[3], -1, 1e-4f);
    // The camera's right points right on screen, its up points up.
    const std::vector<float> r = Clip(f.viewProj, f.right);
    const std::vector<float> u = Clip(f.viewProj, f.camUp);
    EXPECT_GT(r[0] / r[3], 0);
    EXPECT_GT(u[1] / u[3], 0);
    EXPECT_TRUE(s.view.post.valid);
    EXPECT_EQ(s.view.post.zNear, 0.5f);
    EXPECT_EQ(s.view.post.zFar, 40000);
    EXPECT_NEAR(s.view.post.tanHalfFov, std::tan(0.45f), 1e-6f);
    EXPECT_EQ(s.view.post.aspect, 2);
  }
  // Bridge: from the bow along the own heading.
  {
    Space s;
    SpaceView::Frame f;
    s.view.viewscreen = true;
    ASSERT_TRUE(s.view.Begin(960, 432, 1.0, Info(1, {Ship(1, 0, 0, 0)}), &f));
    // The heading a new contact with id 1 gets, the same value as in the first-frame test. The eye
    // ends up about 7.26 ahead of the ship's centre and 0.59 above it.
    const float a = 0.350821f;
    EXPECT_NEAR(f.eye.x, 0.62f * kLen548 * std::sin(a), 1e-4f);
    EXPECT_NEAR(f.eye.y, 0.05f * kLen548, 1e-4f);
    EXPECT_NEAR(f.eye.z, 0.62f * kLen548 * std::cos(a), 1e-4f);
    EXPECT_NEAR(f.target.x - f.eye.x, 1000 * std::sin(a), 1e-2f);
    // The view drops 20 over 1000, a little more than one degree below level.
    EXPECT_NEAR(f.target.y - f.eye.y, -20, 1e-3f);
    EXPECT_EQ(f.zNear, 0.5f);
  }
  // Fixed: from the centre along the given direction, near plane 0.9 Lo.
  {
    Space s;
    SpaceView::Frame f;
    s.view.backdrop = true;
    s.view.camFwd[0] = 1;
    s.view.camFwd[2] = 0;
    s.view.fovY = 1.2f;
    ASSERT_TRUE(s.view.Begin(100, 100, 1.0, Info(1, {Ship(1, 0, 0, 0)}), &f));
    EXPECT_EQ(f.eye.x, 0);
    EXPECT_EQ(f.halfFov, 0.6f);
    // The eye is at the ship's own centre, so anything less than about 10.5 ahead of it is cut
    // away. The post-processing has to get this same near plane, which the last check of the block
    // covers.
    EXPECT_NEAR(f.zNear, 0.9f * kLen548, 1e-4f);
    const std::vector<float> c = Clip(f.viewProj, {300, 0, 0});
    EXPECT_NEAR(c[0] / c[3], 0, 1e-5f);
    EXPECT_NEAR(c[1] / c[3], 0, 1e-5f);
    EXPECT_NEAR(s.view.post.tanHalfFov, std::tan(0.6f), 1e-6f);
    EXPECT_NEAR(s.view.post.zNear, 0.9f * kLen548, 1e-4f);
  }
}

TEST(SpaceViewDraw, SunPointOnScreen) {
  // Own ship at the system's origin: L = normalize(0.8, 0.25, 0.3). The fixed camera looks along fwd.
  const Vec3 l = render::space::Normalize({0.8f, 0.25f, 0.3f});
  struct Case {
    Vec3 fwd;
    bool centred;
    float strength;
  };
  // With the sun exactly behind, dividing by a negative w still projects it to the middle of the
  // picture. The position alone cannot tell front from back, so the strength has to be 0 there.
  const Case cases[] = {
      {l, true, 1},                                                // straight at the sun
      {{-l.x, -l.y, -l.z}, true, 0},                               // sun behind the camera
      {render::space::Normalize({0.3f, 0.25f, -0.8f}), false, 0},  // far off to the side (90 degrees)
  };
  for (const Case& c : cases) {
    Space s;
    SpaceView::Frame f;
    s.view.backdrop = true;
    s.view.camFwd[0] = c.fwd.x;
    s.view.camFwd[1] = c.fwd.y;
    s.view.camFwd[2] = c.fwd.z;
    s.view.camUp[0] = 0;
    s.view.camUp[1] = 1;
    s.view.camUp[2] = 0;
    ASSERT_TRUE(s.view.Begin(100, 100, 1.0, Info(1, {Ship(1, 0, 0, 0)}), &f));
    if (c.centred) {
      EXPECT_NEAR(s.view.post.sunUv[0], 0.5f, 1e-4f);
      EXPECT_NEAR(s.view.post.sunUv[1], 0.5f, 1e-4f);
    }
    EXPECT_NEAR(s.view.post.sunShaft, c.strength, 1e-4f) << c.fwd.x;
  }
  // 0.1 of a screen to the right of the picture: strength 1 - 0.1 / 0.35. The camera turns by theta away from
  // the sun about an up vector square to both.
  using namespace render::space;
  // w is level and square to the sun direction, and up is square to both, so turning toward w
  // moves the sun sideways only and its vertical coordinate stays at 0.5.
  const Vec3 w = Normalize(Cross(l, {0, 1, 0}));
  const Vec3 up = Normalize(Cross(l, w));
  // At the default field of view of 0.785398 and aspect 1, a tangent 1.2 times that of the half
  // angle puts the sun at 1.2 in device coordinates, which is 0.5 + 1.2 / 2 = 1.1 across the
  // picture.
  const float theta = std::atan(1.2f * std::tan(0.785398f / 2));
  const Vec3 fwd = Add(Scale(l, std::cos(theta)), Scale(w, std::sin(theta)));
  Space s;
  SpaceView::Frame f;
  s.view.backdrop = true;
  s.view.camFwd[0] = fwd.x;
  s.view.camFwd[1] = fwd.y;
  s.view.camFwd[2] = fwd.z;
  s.view.camUp[0] = up.x;
  s.view.camUp[1] = up.y;
  s.view.camUp[2] = up.z;
  ASSERT_TRUE(s.view.Begin(100, 100, 1.0, Info(1, {Ship(1, 0, 0, 0)}), &f));
  EXPECT_NEAR(s.view.post.sunUv[0], 1.1f, 1e-3f);
  EXPECT_NEAR(s.view.post.sunUv[1], 0.5f, 1e-3f);
  // The strength falls linearly outside the picture and reaches 0 at 0.35 of a screen from the
  // edge; at 0.1 it is about 0.714.
  EXPECT_NEAR(s.view.post.sunShaft, 1 - 0.1f / 0.35f, 2e-3f);
}

TEST(SpaceViewDraw, PassStatesAndClearColours) {
  for (bool fixed : {false, true}) {
    Space s;
    s.view.Init();
    s.view.backdrop = fixed;
    s.dev.ResetCalls();
    s.view.Draw(64, 64, 1.0, Info(1, {Ship(1, 0, 0, 0), Ship(2, 0.01f, 0, 0)}), nullptr);
    const test::Call* clear = s.dev.Find("Clear").front();
    // The fixed camera clears alpha to 0 and draws no sky, so pixels that no object covers stay
    // transparent; otherwise alpha starts at 1.
    EXPECT_EQ(clear->floats, (std::vector<float>{0, 0, 0, fixed ? 0.0f : 1.0f}));
    EXPECT_EQ(clear->args[0], 1) << "and depth";
    // Without this check the loop below would pass on a frame that drew nothing.
    ASSERT_FALSE(s.dev.draws.empty());
    for (const auto& d : s.dev.draws) {
      if (d.state.program == s.view.skyProgram) {  // the sky goes behind everything, without depth
        EXPECT_FALSE(fixed) << "no sky with the fixed camera";
        EXPECT_FALSE(d.state.depthTest);
        EXPECT_FALSE(d.state.depthWrite);
        EXPECT_FALSE(d.state.blend);
        continue;
      }
      EXPECT_TRUE(d.state.depthTest);
      EXPECT_TRUE(d.state.depthWrite);
      EXPECT_EQ(d.state.depthFunc, rhi::DepthFunc::LessEqual);
      EXPECT_FALSE(d.state.blend);
      EXPECT_FALSE(d.state.cullBack);
    }
    // Draw ends by unbinding its geometry, so later code does not inherit the binding.
    EXPECT_EQ(s.dev.calls.back().Str(), "BindGeometry(0)");
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(s.dev.errors.empty()) << s.dev.errors.front();
  }
}

}  // namespace
