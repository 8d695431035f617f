// Foot combat effects on an injected steady clock and the recording device: the weapon table,
// shot recording, actions, bolt flight and impact timing, start points, the one additive draw.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "render/world/WorldFootFx.h"
#include "render/world/WorldMath.h"
#include "render/world/WorldView.h"
#include "tests/render/LogLines.h"
#include "tests/support/FakeDevice.h"

namespace {

using logcheck::LogCount;
using render::WorldView;

const Mat4 kIdentity{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};

struct View : WorldView {
  double now = 1000;
  View() {
    steadyClock = [this] { return now; };
  }
  // An object at (x, z) tiles standing at height y tiles.
  void Put(std::uint32_t id, float x, float z, float y = 0, bool own = false) {
    net::DrawObject o;
    o.id = id;
    o.kind = 5;
    o.x = x * 100;
    o.z = z * 100;
    o.height = y * 100;
    o.own = own;
    objects.push_back(o);
  }
};

struct FootFxTest : testing::Test {
  test::FakeDevice dev;
  test::Install in{&dev};

  // Vertices drawn by the last draw call (10 floats each).
  std::vector<float> Drawn(const View& v) {
    const auto* b = dev.BufferOf(v.footVbo);
    if (!b || dev.draws.empty()) return {};
    const int n = static_cast<int>(dev.draws.back().call.args[2]);
    std::vector<float> out(static_cast<std::size_t>(n) * 10);
    std::memcpy(out.data(), b->data.data(), out.size() * sizeof(float));
    return out;
  }
  int DrawnCount(View& v, double at, const Mat4& vp = kIdentity, const Vec3& eye = {0, 5, -5}) {
    dev.ResetCalls();
    v.now = at;
    v.DrawFootFx(vp, eye);
    return dev.draws.empty() ? 0 : static_cast<int>(dev.draws.back().call.args[2]);
  }
};

TEST_F(FootFxTest, WeaponTable) {
  struct Case {
    std::uint32_t weapon;
    Vec3 colour;
    bool fast;
  };
  const Case cases[] = {
      {14030, {1, 0.75f, 0.35f}, true}, {14032, {1, 0.75f, 0.35f}, true},  {14040, {1, 0.75f, 0.35f}, true},
      {14001, {0.35f, 1, 0.4f}, false}, {14003, {0.35f, 1, 0.4f}, false},  {14002, {0.3f, 0.65f, 1}, false},
      {14027, {0.3f, 0.65f, 1}, false}, {14031, {1, 0.25f, 0.12f}, false}, {0, {1, 0.25f, 0.12f}, false}};
  View v;
  v.Put(1, 10, 10);
  for (const Case& c : cases) {
    v.Shot(1, 0, 1, c.weapon, nullptr);
    const WorldView::ShotFx& s = v.shots.back();
    EXPECT_EQ(s.fast, c.fast ? 1 : 0) << c.weapon;
    EXPECT_FLOAT_EQ(s.colour.x, c.colour.x) << c.weapon;
    EXPECT_FLOAT_EQ(s.colour.y, c.colour.y) << c.weapon;
    EXPECT_FLOAT_EQ(s.colour.z, c.colour.z) << c.weapon;
  }
}

TEST_F(FootFxTest, RecordsPointsActionsAndTheSixtyFifthShotDropsTheOldest) {
  View v;
  v.Put(1, 10, 10, 2, true);
  v.Put(2, 13, 14, 1);
  v.Put(3, 99, 99);
  v.Put(1, 10, 12, 2, true);  // the last match wins
  const int zeros[3] = {0, 0, 0};
  v.Shot(1, 2, 1, 14001, zeros);
  ASSERT_EQ(v.shots.size(), 1u);
  const WorldView::ShotFx& s = v.shots[0];
  EXPECT_FLOAT_EQ(s.from.x, 10);
  EXPECT_FLOAT_EQ(s.from.z, 12);
  EXPECT_FLOAT_EQ(s.from.y, 3.3f);
  EXPECT_FLOAT_EQ(s.to.x, 13);
  EXPECT_FLOAT_EQ(s.to.y, 2.2f);
  EXPECT_EQ(s.miss, 0) << "all-zero extra words hit";
  EXPECT_EQ(s.own, 1);
  EXPECT_EQ(s.start, 1000);
  EXPECT_EQ(v.actions.at(1).kind, 2);
  EXPECT_EQ(v.actions.at(1).start, 1000);
  EXPECT_EQ(v.actions.at(2).kind, 1);
  EXPECT_DOUBLE_EQ(v.actions.at(2).start, 1000.15) << "the target flinches 0.15 s later";

  // A miss: 30 % beyond the target on the ground, moved by the offsets; no one flinches.
  v.actions.clear();
  const int off[3] = {50, 7, -20};
  v.Shot(1, 2, 1, 0, off);
  const WorldView::ShotFx& m = v.shots.back();
  EXPECT_EQ(m.miss, 1);
  EXPECT_NEAR(m.to.x, 13 + 0.3f * 3 + 0.5f, 1e-5);
  EXPECT_NEAR(m.to.z, 14 + 0.3f * 2 - 0.2f, 1e-5);
  EXPECT_NEAR(m.to.y, 2.2f - 1.15f, 1e-5);
  EXPECT_EQ(v.actions.count(2), 0u);
  const int onlyMiddle[3] = {0, 1, 0};
  v.Shot(1, 2, 1, 0, onlyMiddle);
  EXPECT_EQ(v.shots.back().miss, 1) << "any non-zero word misses";

  // Unknown shooter: nothing. Unknown target: the shot ends at the shooter, no flinch.
  const std::size_t n = v.shots.size();
  v.Shot(77, 2, 1, 0, nullptr);
  EXPECT_EQ(v.shots.size(), n);
  EXPECT_EQ(v.actions.count(77), 0u);
  v.Shot(1, 78, 1, 0, nullptr);
  EXPECT_FLOAT_EQ(v.shots.back().to.x, v.shots.back().from.x);
  EXPECT_EQ(v.actions.count(78), 0u);

  v.shots.clear();
  for (int i = 0; i < 65; ++i) {
    v.now = 2000 + i;
    v.Shot(1, 2, 1, 0, nullptr);
  }
  ASSERT_EQ(v.shots.size(), 64u);
  EXPECT_EQ(v.shots.front().start, 2001);
  EXPECT_EQ(v.shots.back().start, 2064);
}

TEST_F(FootFxTest, KindZeroTurnsTheShooterAndDrawsNothing) {
  View v;
  v.Put(1, 10, 10);
  v.Put(2, 7, 13);
  v.faces[1].yaw = 2;
  v.Shot(1, 2, 0, 0, nullptr);
  EXPECT_NEAR(v.faces[1].yaw, std::atan2(-3.0f, 3.0f), 1e-6);
  EXPECT_EQ(v.actions.at(1).kind, 2);
  EXPECT_EQ(v.actions.count(2), 0u);
  for (double age : {0.0, 0.05, 0.3, 1.0}) EXPECT_EQ(DrawnCount(v, 1000 + age), 0) << age;
  EXPECT_EQ(v.faces.count(2), 0u) << "no facing entry is made for others";
}

TEST_F(FootFxTest, ActionTimes) {
  View v;
  struct Case {
    int action;
    double at;
    int shown;
  };
  const Case cases[] = {{3, 1.59, 3}, {3, 1.6, 0},  {4, 29.99, 4}, {4, 30, 0}, {1, 0.69, 1},
                        {1, 0.71, 0}, {2, 0.71, 0}, {5, 0.5, 5},   {3, -5, 3}};
  for (const Case& c : cases) {
    v.PlayAction(9, c.action, 500);
    EXPECT_EQ(v.ActionOf(9, 500 + c.at), c.shown) << c.action << " at " << c.at;
  }
  EXPECT_EQ(v.ActionOf(10, 500), 0);
  v.PlayAction(9, 3, 0);  // now
  EXPECT_EQ(v.actions.at(9).start, 1000);
  v.PlayAction(9, 3, -1);
  EXPECT_EQ(v.actions.at(9).start, 1000);
}

TEST_F(FootFxTest, OldActionsAreDropped) {
  View v;
  for (std::uint32_t id = 1; id <= 50; ++id) v.PlayAction(id, 1, 0);
  v.PlayAction(60, 4, 0);
  v.now += 29;
  v.PlayAction(61, 3, 0);
  EXPECT_EQ(v.actions.size(), 52u);
  v.now += 2;  // the first 51 are now more than 30 s old
  v.PlayAction(62, 3, 0);
  EXPECT_EQ(v.actions.size(), 2u);
  EXPECT_EQ(v.actions.count(61), 1u);
  EXPECT_EQ(v.ActionOf(60, v.now), 0);
}

TEST_F(FootFxTest, BoltFlightAndImpactTimes) {
  EXPECT_FLOAT_EQ(render::FlightTime(3.8f, false), 0.1f);
  EXPECT_FLOAT_EQ(render::FlightTime(1, false), 0.05f);
  EXPECT_FLOAT_EQ(render::FlightTime(9, true), 0.1f);
  // Through the drawn vertices: flash 30 and flight 18 before the impact, flash 30 and impact 96 after.
  struct Case {
    float len;
    std::uint32_t weapon;
    double flight;
  };
  const Case cases[] = {{3.8f, 0, 0.1}, {1, 0, 0.05}, {9, 14030, 0.1}};
  for (const Case& c : cases) {
    View v;
    v.Put(1, 10, 10, 0);
    // The start moves 0.4 toward the target; heights 1.3 and 1.2.
    const float horiz = std::sqrt(c.len * c.len - 0.01f) + 0.4f;
    v.Put(2, 10 + horiz, 10, 0);
    v.Shot(1, 2, 1, c.weapon, nullptr);
    EXPECT_EQ(DrawnCount(v, 1000 + c.flight - 0.002), 48) << c.len;
    EXPECT_EQ(DrawnCount(v, 1000 + c.flight + 0.002), 126) << c.len;
  }
  // An impact-only shot (kind 2) appears after 0.25 s, lasts 0.55 s; shots live 5 s.
  View v;
  v.Put(1, 10, 10);
  v.Put(2, 14, 10);
  v.Shot(1, 2, 2, 0, nullptr);
  EXPECT_EQ(DrawnCount(v, 1000.24), 0);
  EXPECT_EQ(DrawnCount(v, 1000.26), 96);
  EXPECT_EQ(DrawnCount(v, 1000.81), 0);
  EXPECT_EQ(v.shots.size(), 1u);
  DrawnCount(v, 1005.01);
  EXPECT_TRUE(v.shots.empty());
  // A miss leaves a scorch that fades over 5 s.
  const int off[3] = {10, 0, 0};
  v.Shot(1, 2, 1, 0, off);
  const double t0 = v.now;
  const double flight = render::FlightTime(std::sqrt(std::pow(5.2f - 0.4f + 0.1f, 2.0f) + 1.3f * 1.3f), false);
  EXPECT_EQ(DrawnCount(v, t0 + flight + 1.0), 6);
  EXPECT_EQ(DrawnCount(v, t0 + 4.99), 6);
  EXPECT_EQ(DrawnCount(v, t0 + 5.01), 0);
}

// Centre of the first glow quad: the muzzle flash at start + 0.35 dir.
Vec3 FirstQuadCentre(const std::vector<float>& vs) {
  Vec3 c;
  for (int i = 0; i < 6; ++i) {
    c.x += vs[i * 10] / 6;
    c.y += vs[i * 10 + 1] / 6;
    c.z += vs[i * 10 + 2] / 6;
  }
  return c;
}

TEST_F(FootFxTest, StartPoints) {
  // A target within 0.1 tiles horizontally: the start stays at the shooter.
  {
    View v;
    v.Put(1, 10, 10, 0);
    v.Put(2, 10.05f, 10, 0);
    v.Shot(1, 2, 1, 0, nullptr);
    DrawnCount(v, 1000.01);
    const Vec3 c = FirstQuadCentre(Drawn(v));
    const Vec3 d{0.05f, -0.1f, 0};
    const float l = std::sqrt(d.x * d.x + d.y * d.y);
    EXPECT_NEAR(c.x, 10 + 0.35f * d.x / l, 1e-4);
    EXPECT_NEAR(c.y, 1.3f + 0.35f * d.y / l, 1e-4);
  }
  // Farther: it moves 0.4 toward the target.
  {
    View v;
    v.Put(1, 10, 10, 0);
    v.Put(2, 10, 16, 0);
    v.Shot(1, 2, 1, 0, nullptr);
    DrawnCount(v, 1000.01);
    const Vec3 c = FirstQuadCentre(Drawn(v));
    EXPECT_NEAR(c.z, 10.4f + 0.35f, 2e-3);
  }
  // The own avatar's bolt in first person starts below and right of the camera.
  {
    View v;
    v.firstPerson = true;
    v.Put(1, 10, 10, 0, true);
    v.Put(2, 10, 20, 0);
    v.Shot(1, 2, 1, 0, nullptr);
    const Vec3 eye{10, 1.42f, 10};
    const Mat4 vp =
        render::wmath::Perspective(0.9f, 1.6f, 0.06f, 1500) * render::wmath::LookAt(eye, {10, 1.42f, 11}, {0, 1, 0});
    DrawnCount(v, 1000.01, vp, eye);
    const Vec3 c = FirstQuadCentre(Drawn(v));
    // Right is -x when looking along +z; start = eye + 0.16 R - 0.14 U + 0.6 F.
    const Vec3 s{10 - 0.16f, 1.42f - 0.14f, 10.6f};
    const Vec3 to{10, 1.2f, 20};
    const Vec3 d{to.x - s.x, to.y - s.y, to.z - s.z};
    const float l = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    EXPECT_NEAR(c.x, s.x + 0.35f * d.x / l, 1e-4);
    EXPECT_NEAR(c.y, s.y + 0.35f * d.y / l, 1e-4);
    EXPECT_NEAR(c.z, s.z + 0.35f * d.z / l, 1e-4);
  }
}

TEST_F(FootFxTest, GoldenBoltAndOneAdditiveDraw) {
  View v;
  v.now = 1234.5;
  v.Put(1, 10, 10, 0);
  v.Put(2, 14, 13, 0.5f);
  v.Put(3, 20, 10, 0);
  v.Shot(1, 2, 1, 14002, nullptr);
  v.Shot(3, 2, 1, 14030, nullptr);
  const Mat4 vp =
      render::wmath::Perspective(0.9f, 1.6f, 0.25f, 1500) * render::wmath::LookAt({5, 6, 2}, {12, 1, 12}, {0, 1, 0});
  // The fast bolt has landed (flash 30 + impact 96), the slow one flies (flash 30 + flight 18).
  EXPECT_EQ(DrawnCount(v, 1234.58, vp, {5, 6, 2}), 174);
  EXPECT_EQ(dev.Count("Draw"), 1);
  ASSERT_EQ(dev.draws.size(), 1u);
  const test::State& st = dev.draws[0].state;
  EXPECT_TRUE(st.blend);
  EXPECT_EQ(st.blendSrc, rhi::BlendFactor::One);
  EXPECT_EQ(st.blendDst, rhi::BlendFactor::One);
  EXPECT_FALSE(st.depthWrite);
  EXPECT_FALSE(st.cullBack);
  EXPECT_EQ(st.program, v.footProg);
  EXPECT_EQ(st.geometry, v.footGeo);
  EXPECT_TRUE(dev.state.depthWrite);
  EXPECT_FALSE(dev.state.blend);
  const auto* uvp = dev.Uniform(v.footProg, "uVP");
  ASSERT_NE(uvp, nullptr);
  for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ((*uvp)[i], vp.m[i]);
  const auto* geo = dev.GeometryOf(v.footGeo);
  ASSERT_NE(geo, nullptr);
  ASSERT_EQ(geo->attribs.size(), 4u);
  EXPECT_EQ(geo->slots[0].stride, 40);
  EXPECT_EQ(geo->attribs[3].offset, 36u);
  EXPECT_EQ(geo->attribs[2].components, 4);
  // Golden: count and a hash of the vertex list at this clock.
  const std::vector<float> vs = Drawn(v);
  std::uint32_t h = 2166136261u;
  for (float f : vs) {
    const long q = std::lround(f * 1000);
    for (int b = 0; b < 4; ++b) h = (h ^ static_cast<std::uint32_t>((q >> (8 * b)) & 0xff)) * 16777619u;
  }
  EXPECT_EQ(vs.size(), 1740u);
  EXPECT_EQ(h, 2153910069u) << "hash";
  // One draw per frame: the program and buffer are made once.
  DrawnCount(v, 1234.6, vp, {5, 6, 2});
  EXPECT_EQ(dev.Count("Draw"), 1);
  EXPECT_EQ(dev.Count("CreateProgram"), 0);
  EXPECT_EQ(dev.Count("CreateBuffer"), 0);
  EXPECT_EQ(dev.Count("BufferData"), 1);
}

TEST_F(FootFxTest, BoltSeedWrapsPastThirtyTwoBits) {
  EXPECT_EQ(render::BoltSeed(1.5), 1495u);
  EXPECT_EQ(render::BoltSeed(5e6), 690032704u);  // 4,985,000,000 - 2^32
  EXPECT_EQ(render::BoltSeed(1e9), static_cast<std::uint32_t>(997000000000ull % 4294967296ull));
}

TEST_F(FootFxTest, FailedProgramIsRetriedEveryTenSecondsAndShotsDropped) {
  dev.failPrograms.insert("foot combat");
  View v;
  v.Put(1, 10, 10);
  v.Put(2, 14, 10);
  for (int i = 0; i < 20; ++i) {
    v.now = 1000 + i * 0.5;
    v.Shot(1, 2, 1, 0, nullptr);
    v.DrawFootFx(kIdentity, {0, 5, -5});
    EXPECT_TRUE(v.shots.empty());
  }
  EXPECT_EQ(dev.Count("CreateProgram"), 1) << "tried at 1000 only within 10 s";
  v.now = 1010;
  v.Shot(1, 2, 1, 0, nullptr);
  dev.failPrograms.clear();
  v.DrawFootFx(kIdentity, {0, 5, -5});
  EXPECT_EQ(dev.Count("CreateProgram"), 2);
  EXPECT_NE(v.footProg, 0u);
  EXPECT_EQ(v.shots.size(), 1u);
}

}  // namespace
