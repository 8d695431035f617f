// Shadow cascades on the recording device: when they are drawn, the map sizes and rebuilds, an
// incomplete depth target, the light matrices and their texel snapping, and the pass's state calls.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "render/world/WorldView.h"
#include "tests/render/LogLines.h"
#include "tests/support/FakeDevice.h"

namespace {

using logcheck::LogCount;
using render::WorldView;

struct View : WorldView {
  View() {
    hourSwitch = [] { return static_cast<const char*>(nullptr); };
    gfx.classic = false;
    gfx.hour = 12;
    followOwn = false;
    focus = {8, 1, 8};
  }
  void Ground() {
    mapW = mapH = 16;
    heights.assign(256, 100);
    tiles.assign(256, 7);
  }
};

// A noon light: high, bright.
render::FrameLight Noon() {
  render::FrameLight fl;
  fl.lightDir = {0.3f, 0.9f, 0.2f};
  fl.lightCol = {2, 2, 2};
  return fl;
}

// Light-space point (x, y, depth) of p through m.
Vec3 Project(const Mat4& m, const Vec3& p) {
  const float* a = m.m;
  return {a[0] * p.x + a[4] * p.y + a[8] * p.z + a[12], a[1] * p.x + a[5] * p.y + a[9] * p.z + a[13],
          a[2] * p.x + a[6] * p.y + a[10] * p.z + a[14]};
}

struct ShadowsTest : testing::Test {
  test::FakeDevice dev;
  test::Install in{&dev};
};

TEST_F(ShadowsTest, OnOffTable) {
  struct Case {
    const char* name;
    bool shadows, classic, program, ground, deck;
    float lightY, colSum;
    bool on;
  };
  const Case cases[] = {
      {"regular ground noon", true, false, true, true, false, 0.9f, 6, true},
      {"deck", true, false, true, false, true, 0.9f, 6, true},
      {"setting off", false, false, true, true, false, 0.9f, 6, false},
      {"classic look", true, true, true, true, false, 0.9f, 6, false},
      {"no shadow program", true, false, false, true, false, 0.9f, 6, false},
      {"no map", true, false, true, false, false, 0.9f, 6, false},
      {"light y 0.06", true, false, true, true, false, 0.06f, 6, false},
      {"light y 0.061", true, false, true, true, false, 0.061f, 6, true},
      {"colour sum 0.04", true, false, true, true, false, 0.9f, 0.04f, false},
      {"colour sum 0.041", true, false, true, true, false, 0.9f, 0.041f, true},
  };
  for (const Case& c : cases) {
    View v;
    v.gfx.shadows = c.shadows;
    v.gfx.classic = c.classic;
    v.progShadow = c.program ? 7 : 0;
    if (c.ground) v.Ground();
    v.deckMode = c.deck;
    render::FrameLight fl;
    fl.lightDir = {0, c.lightY, 0};
    fl.lightCol = {c.colSum / 2, c.colSum / 4, c.colSum / 4};
    EXPECT_EQ(v.ShadowsWanted(fl), c.on) << c.name;
  }
}

TEST_F(ShadowsTest, MapSizesAreClampedAndRebuiltOnlyOnChange) {
  View v;
  v.gfx.shadowSize = 100;
  v.EnsureShadowMaps();
  EXPECT_EQ(v.shadowMapSize, 512);
  ASSERT_NE(v.shadowTarget[0], 0u);
  ASSERT_NE(v.shadowTarget[1], 0u);
  for (int i = 0; i < 2; ++i) {
    const auto* t = dev.TextureOf(v.shadowTex[i]);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->desc.width, 512);
    EXPECT_EQ(t->desc.height, 512);
    EXPECT_EQ(t->desc.format, rhi::kFmtDepth24);
    EXPECT_EQ(t->desc.compare, 1);
    EXPECT_GE(t->desc.wrap, 2);  // clamp to border
    EXPECT_EQ(t->desc.mip, 0);
    for (float b : t->desc.border) EXPECT_EQ(b, 1);
    const auto* tg = dev.TargetOf(v.shadowTarget[i]);
    ASSERT_NE(tg, nullptr);
    EXPECT_EQ(tg->desc.colorTex, 0u);
    EXPECT_EQ(tg->desc.colorRb, 0);
    EXPECT_EQ(tg->desc.depthTex, v.shadowTex[i]);
  }
  EXPECT_EQ(LogCount("Shadows: 2 cascades, 512x512"), 1);

  // 300 -> 400: both clamp to 512, nothing is made again.
  v.gfx.shadowSize = 300;
  v.EnsureShadowMaps();
  dev.ResetCalls();
  v.gfx.shadowSize = 400;
  v.EnsureShadowMaps();
  EXPECT_TRUE(dev.calls.empty());

  // 5000 -> 4096, the old maps destroyed target, texture, target, texture.
  const auto t0 = v.shadowTarget[0], t1 = v.shadowTarget[1], x0 = v.shadowTex[0], x1 = v.shadowTex[1];
  v.gfx.shadowSize = 5000;
  v.EnsureShadowMaps();
  EXPECT_EQ(v.shadowMapSize, 4096);
  std::vector<std::string> destroys;
  for (const test::Call& c : dev.calls)
    if (c.op.rfind("Destroy", 0) == 0) destroys.push_back(c.Str());
  const std::vector<std::string> want = {
      "DestroyTarget(" + std::to_string(t0) + ")", "DestroyTexture(" + std::to_string(x0) + ")",
      "DestroyTarget(" + std::to_string(t1) + ")", "DestroyTexture(" + std::to_string(x1) + ")"};
  EXPECT_EQ(destroys, want);
  EXPECT_EQ(dev.TextureOf(v.shadowTex[0])->desc.width, 4096);
  EXPECT_EQ(LogCount("Shadows: 2 cascades, 4096x4096"), 1);
  EXPECT_TRUE(dev.errors.empty());
}

TEST_F(ShadowsTest, IncompleteTargetSwitchesShadowsOffAndIsRebuiltWhenOnAgain) {
  View v;
  v.Ground();
  dev.completeIf = [](const rhi::TargetDesc& d) { return d.colorTex != 0 || d.depthTex == 0; };
  v.EnsureShadowMaps();
  EXPECT_FALSE(v.gfx.shadows);
  EXPECT_EQ(LogCount("Shadows: depth target not supported - shadows off"), 1);
  EXPECT_EQ(LogCount("Shadows: 2 cascades"), 0);
  EXPECT_NE(v.shadowTarget[0], 0u) << "the ids stay";
  // The user switches shadows on again and the device can now complete depth targets: the kept
  // incomplete targets are not drawn into but made again.
  dev.completeIf = nullptr;
  v.gfx.shadows = true;
  const auto old = v.shadowTarget[0];
  v.EnsureShadowMaps();
  EXPECT_TRUE(v.gfx.shadows);
  EXPECT_NE(v.shadowTarget[0], old);
  EXPECT_FALSE(dev.TargetOf(old)->alive);
  EXPECT_EQ(LogCount("Shadows: 2 cascades, 2048x2048"), 1);
}

TEST_F(ShadowsTest, LightMatricesSnapToWholeTexels) {
  View v;
  v.gfx.shadowSize = 2048;
  v.EnsureShadowMaps();
  render::FrameLight fl = Noon();
  const int view[4] = {0, 0, 320, 200};
  const Vec3 fwd{0, -0.6f, 0.8f};
  v.focus = {100.3f, 5, 200.7f};
  v.DrawShadows(fl, fwd, 0, view);
  EXPECT_EQ(fl.shadowsOn, 1);
  // Golden values for this light and focus (light view rows s, u, f over 22 / 85 and 160, snapped offsets).
  const float golden[2][12] = {{0.0252136f, -0.0351080f, -0.00193391f, 0, 0.0169038f, -0.00580174f, -0.0378205f,
                                -0.0234053f, -0.00128928f, 5.3535156f, 8.3154297f, 0.491666f},
                               {0.00652588f, -0.00908676f, -0.00193391f, 0, 0.00437511f, -0.00580174f, -0.00978883f,
                                -0.00605784f, -0.00128928f, 1.7685547f, 2.3886719f, 0.542012f}};
  const int index[12] = {0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14};
  for (int c = 0; c < 2; ++c) {
    for (int i = 0; i < 12; ++i) EXPECT_NEAR(fl.lightVP[c].m[index[i]], golden[c][i], 2e-5) << c << " " << index[i];
    EXPECT_EQ(fl.lightVP[c].m[3], 0);
    EXPECT_EQ(fl.lightVP[c].m[7], 0);
    EXPECT_EQ(fl.lightVP[c].m[11], 0);
    EXPECT_EQ(fl.lightVP[c].m[15], 1);
  }
  // Each cascade's centre lands within a texel of the box middle, ahead of the focus by its lead,
  // at depth 0.
  const float e[2] = {22, 85}, lead[2] = {0.35f, 0.55f};
  for (int i = 0; i < 2; ++i) {
    const Vec3 c{v.focus.x, v.focus.y, v.focus.z + lead[i] * e[i]};
    const Vec3 q = Project(fl.lightVP[i], c);
    const float texelNdc = 2.0f / 2048;
    EXPECT_GE(q.x, -1e-4f);
    EXPECT_LT(q.x, texelNdc + 1e-4f);
    EXPECT_GE(q.y, -1e-4f);
    EXPECT_LT(q.y, texelNdc + 1e-4f);
    EXPECT_NEAR(q.z, 0, 1e-4);
    // A point nearer the light has a smaller depth.
    EXPECT_LT(Project(fl.lightVP[i], {c.x + 0.3f, c.y + 0.9f, c.z + 0.2f}).z, q.z);
  }
  // A move by a fraction of a texel along s leaves the matrix; a move by one texel shifts it by one.
  const Mat4 before = fl.lightVP[0];
  const float texel0 = 44.0f / 2048;
  const float* m = before.m;
  const Vec3 s{m[0] * 22, m[4] * 22, m[8] * 22};
  bool unchanged = false, shiftedOne = false;
  // Put the focus on a texel boundary plus 0.25 texel, then move 0.5 texel (same texel) and 1 texel.
  const float sc = s.x * v.focus.x + s.y * v.focus.y + s.z * (v.focus.z + 7.7f);
  const float base = (std::floor(sc / texel0) + 0.25f) * texel0 - sc;
  auto at = [&](float ds) {
    View w;
    w.gfx.shadowSize = 2048;
    w.EnsureShadowMaps();
    w.focus = {v.focus.x + s.x * (base + ds), v.focus.y + s.y * (base + ds), v.focus.z + s.z * (base + ds)};
    render::FrameLight f = Noon();
    w.DrawShadows(f, fwd, 0, view);
    return f.lightVP[0];
  };
  const Mat4 a = at(0), b = at(0.5f * texel0), c = at(1.0f * texel0);
  unchanged = a.m[12] == b.m[12] && a.m[13] == b.m[13];
  shiftedOne = std::fabs((c.m[12] - a.m[12]) - (-texel0 / 22)) < 1e-5f;
  EXPECT_TRUE(unchanged) << a.m[12] << " " << b.m[12];
  EXPECT_TRUE(shiftedOne) << a.m[12] << " " << c.m[12];
  EXPECT_NEAR(a.m[13], c.m[13], 1e-6);
}

TEST_F(ShadowsTest, CameraStraightDownCentresBothCascadesOnTheFocus) {
  View v;
  v.EnsureShadowMaps();
  render::FrameLight fl = Noon();
  const int view[4] = {0, 0, 64, 64};
  v.focus = {50, 2, 60};
  v.DrawShadows(fl, {0.0001f, -1, 0.0002f}, 0, view);
  for (int i = 0; i < 2; ++i) {
    const Vec3 q = Project(fl.lightVP[i], v.focus);
    EXPECT_NEAR(q.x, 0, 2.0 / 2048 + 1e-4) << i;
    EXPECT_NEAR(q.y, 0, 2.0 / 2048 + 1e-4) << i;
    EXPECT_NEAR(q.z, 0, 1e-4) << i;
  }
}

TEST_F(ShadowsTest, LightStraightDownGivesAValidBasis) {
  View v;
  v.EnsureShadowMaps();
  render::FrameLight fl;
  fl.lightDir = {0, 1, 0};
  fl.lightCol = {2, 2, 2};
  const int view[4] = {0, 0, 64, 64};
  v.DrawShadows(fl, {0, -0.5f, 0.8f}, 0, view);
  for (int i = 0; i < 2; ++i) {
    for (float x : fl.lightVP[i].m) EXPECT_TRUE(std::isfinite(x));
    // Rows s and u are orthogonal, unit length (times 1 / e), and both horizontal.
    const float* m = fl.lightVP[i].m;
    const Vec3 s{m[0], m[4], m[8]}, u{m[1], m[5], m[9]};
    const float e = i == 0 ? 22 : 85;
    EXPECT_NEAR(s.x * s.x + s.y * s.y + s.z * s.z, 1 / (e * e), 1e-6);
    EXPECT_NEAR(u.x * u.x + u.y * u.y + u.z * u.z, 1 / (e * e), 1e-6);
    EXPECT_NEAR(s.x * u.x + s.y * u.y + s.z * u.z, 0, 1e-7);
    EXPECT_NEAR(s.y, 0, 1e-7);
    EXPECT_NEAR(u.y, 0, 1e-7);
    EXPECT_NEAR(m[6], 1 / 160.0f * -1, 1e-6) << "depth grows downward, away from the light";
  }
}

TEST_F(ShadowsTest, FrameDrawsBothCascadesWithOffsetAndRestores) {
  View v;
  v.Ground();
  ASSERT_TRUE(v.Init());
  dev.BindTarget(0);
  const std::uint32_t colour = dev.CreateTarget({});
  dev.BindTarget(colour);
  dev.Viewport(3, 4, 320, 200);
  dev.ResetCalls();
  v.Draw(320, 200, 100, nullptr);
  const auto ops = dev.Ops();
  auto find = [&](const std::string& s, std::size_t from = 0) {
    for (std::size_t i = from; i < ops.size(); ++i)
      if (ops[i] == s) return i;
    return ops.size();
  };
  const std::size_t on = find("PolygonOffset(1,1.5,3)");
  ASSERT_LT(on, ops.size());
  const std::size_t b0 = find("BindTarget(" + std::to_string(v.shadowTarget[0]) + ")", on);
  const std::size_t b1 = find("BindTarget(" + std::to_string(v.shadowTarget[1]) + ")", b0);
  const std::size_t off = find("PolygonOffset(0,0,0)", b1);
  const std::size_t back = find("BindTarget(" + std::to_string(colour) + ")", off);
  const std::size_t vp = find("Viewport(3,4,320,200)", back);
  EXPECT_LT(b0, b1);
  EXPECT_LT(b1, off);
  EXPECT_LT(off, back);
  EXPECT_LT(back, vp);
  ASSERT_LT(vp, ops.size());
  EXPECT_EQ(ops[b0 + 1], "Viewport(0,0,2048,2048)");
  EXPECT_EQ(ops[b0 + 2], "Clear(1)");
  // The scene pass then sees cascades and shadowsOn.
  const auto* prog = dev.ProgramOf(v.progTerrain);
  ASSERT_NE(prog, nullptr);
  const auto* useShadow = dev.Uniform(v.progTerrain, "uUseShadow");
  ASSERT_NE(useShadow, nullptr);
  EXPECT_EQ((*useShadow)[0], 1);
  const auto* texel = dev.Uniform(v.progTerrain, "uShadowTexel");
  ASSERT_NE(texel, nullptr);
  EXPECT_FLOAT_EQ((*texel)[0], 1.0f / 2048);
  EXPECT_EQ(dev.state.textures[5], v.shadowTex[0]);
  EXPECT_EQ(dev.state.textures[6], v.shadowTex[1]);

  // Sun and moon both low and dim: no cascade, shadowsOn 0, the maps kept.
  dev.ResetCalls();
  v.gfx.hour = 6.2f;
  v.Draw(320, 200, 101, nullptr);
  EXPECT_EQ(dev.Count("PolygonOffset"), 0);
  EXPECT_EQ((*dev.Uniform(v.progTerrain, "uUseShadow"))[0], 0);
  EXPECT_TRUE(dev.TargetOf(v.shadowTarget[0])->alive);
}

// A cascade box along a slanted light, as DrawShadows makes it.
render::LightBox SlantBox(float e, const Vec3& centre) {
  const Vec3 l{0.5f, 0.6f, -0.3f};
  const float n = std::sqrt(l.x * l.x + l.y * l.y + l.z * l.z);
  const Vec3 f{-l.x / n, -l.y / n, -l.z / n};
  Vec3 s{-f.z, 0, f.x};
  const float sn = std::sqrt(s.x * s.x + s.z * s.z);
  s = {s.x / sn, 0, s.z / sn};
  const Vec3 u{s.y * f.z - s.z * f.y, s.z * f.x - s.x * f.z, s.x * f.y - s.y * f.x};
  render::LightBox b{s, u, f};
  b.cx = s.x * centre.x + s.y * centre.y + s.z * centre.z;
  b.cy = u.x * centre.x + u.y * centre.y + u.z * centre.z;
  b.zc = -(f.x * centre.x + f.y * centre.y + f.z * centre.z);
  b.e = e;
  b.depth = 160;
  return b;
}

TEST_F(ShadowsTest, LightBoxSeesSpheresReachingIntoIt) {
  const render::LightBox b = SlantBox(22, {100, 5, 100});
  auto at = [&](float X, float Y, float Z) {
    return Vec3{X * b.s.x + Y * b.u.x - Z * b.f.x, X * b.s.y + Y * b.u.y - Z * b.f.y,
                X * b.s.z + Y * b.u.z - Z * b.f.z};
  };
  struct Case {
    float dx, dy, dz, r;
    bool sees;
  };
  const Case cases[] = {{0, 0, 0, 0, true},        {21.9f, 0, 0, 0, true},   {22.5f, 0, 0, 0, false},
                        {22.5f, 0, 0, 0.6f, true}, {0, -23, 0, 0.9f, false}, {0, -23, 0, 1.1f, true},
                        {0, 0, 159, 0, true},      {0, 0, -161, 0, false},   {0, 0, -161, 1.5f, true},
                        {-30, 30, 0, 5, false}};
  for (const Case& c : cases)
    EXPECT_EQ(b.Sees(at(b.cx + c.dx, b.cy + c.dy, b.zc + c.dz), c.r), c.sees)
        << c.dx << "," << c.dy << "," << c.dz << " r " << c.r;
}

TEST_F(ShadowsTest, LightBoxGroundBoundsEveryPointOfTheBoxBetweenTwoHeights) {
  const render::LightBox b = SlantBox(22, {100, 5, 100});
  float g[4];
  ASSERT_TRUE(b.Ground(2, 9, g));
  // Points of the box between the heights, on a lattice through it: all inside the bounds, and some near each edge.
  float seen[4] = {1e9f, 1e9f, -1e9f, -1e9f};
  for (int i = 0; i <= 40; ++i)
    for (int j = 0; j <= 40; ++j)
      for (int k = 0; k <= 80; ++k) {
        const float X = b.cx + b.e * (i / 20.0f - 1), Y = b.cy + b.e * (j / 20.0f - 1),
                    Z = b.zc + 160 * (k / 40.0f - 1);
        const Vec3 p{X * b.s.x + Y * b.u.x - Z * b.f.x, X * b.s.y + Y * b.u.y - Z * b.f.y,
                     X * b.s.z + Y * b.u.z - Z * b.f.z};
        if (p.y < 2 || p.y > 9) continue;
        EXPECT_GE(p.x, g[0] - 1e-3f);
        EXPECT_GE(p.z, g[1] - 1e-3f);
        EXPECT_LE(p.x, g[2] + 1e-3f);
        EXPECT_LE(p.z, g[3] + 1e-3f);
        seen[0] = std::min(seen[0], p.x), seen[1] = std::min(seen[1], p.z);
        seen[2] = std::max(seen[2], p.x), seen[3] = std::max(seen[3], p.z);
      }
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(seen[i], g[i], 3.0f) << "bound " << i << " is tight";
  // Much smaller than the whole box's reach across the ground (its 320-deep extent along the slanted light).
  EXPECT_LT(g[2] - g[0], 120);
  // Heights the box does not reach.
  EXPECT_FALSE(b.Ground(400, 500, g));
}

TEST_F(ShadowsTest, NearBoxCoversOnlyWhatIsWellInsideIt) {
  const render::LightBox b = SlantBox(22, {100, 5, 100});
  auto at = [&](float dx, float dy) {
    const float X = b.cx + dx, Y = b.cy + dy, Z = b.zc;
    return Vec3{X * b.s.x + Y * b.u.x - Z * b.f.x, X * b.s.y + Y * b.u.y - Z * b.f.y,
                X * b.s.z + Y * b.u.z - Z * b.f.z};
  };
  EXPECT_TRUE(b.Covers(at(0, 0), 4));
  EXPECT_TRUE(b.Covers(at(15, -15), 3));
  EXPECT_FALSE(b.Covers(at(15, -15), 5)) << "its shadow may fall past 0.92 of the half-width";
  EXPECT_FALSE(b.Covers(at(0, 20.3f), 0)) << "the scene reads the far map there";
  WorldView::Pass p;
  EXPECT_FALSE(p.Drops(at(400, 0), 1)) << "no box: everything is drawn";
  p.box = &b;
  EXPECT_TRUE(p.Drops(at(400, 0), 1));
  EXPECT_FALSE(p.Drops(at(0, 0), 1));
  p.covered = &b;
  EXPECT_TRUE(p.Drops(at(0, 0), 1));
}

TEST_F(ShadowsTest, CascadesDrawOnlyTheTerrainRowsTheirBoxesReach) {
  View v;
  v.gfx.sea = false;
  v.mapW = v.mapH = 256;
  v.heights.assign(256 * 256, 300);
  v.tiles.assign(256 * 256, 7);
  v.focus = {128, 3, 128};
  v.distance = 20;
  v.tilt = 0.6f;
  ASSERT_TRUE(v.Init());
  dev.ResetCalls();
  v.Draw(320, 200, 100, nullptr);
  ASSERT_EQ(v.terrainRect[0], 8);
  ASSERT_EQ(v.terrainRect[2], 248);
  ASSERT_EQ(v.terrainCount, 241u * 241u * 6u);
  // The terrain draws into each cascade: byte offsets of whole quads, each draw inside one row, rows one after the
  // other; the quads drawn, by (x, z).
  std::set<std::pair<int, int>> drawn[2];
  for (int c = 0; c < 2; ++c) {
    std::vector<const test::FakeDevice::DrawRecord*> rows;
    for (const auto& d : dev.draws)
      if (d.state.target == v.shadowTarget[c] && d.state.geometry == v.terrainGeo) rows.push_back(&d);
    ASSERT_FALSE(rows.empty()) << c;
    int lastRow = -1;
    for (const auto* r : rows) {
      const auto& a = r->call.args;
      EXPECT_EQ(static_cast<int>(a[1]) % 6, 0);
      EXPECT_EQ(static_cast<std::uint64_t>(a[2]) % 24, 0u);
      const auto first = static_cast<std::uint64_t>(a[2]) / 24;
      const int n = static_cast<int>(a[1]) / 6;
      const int z = static_cast<int>(first / 241), x = static_cast<int>(first % 241);
      EXPECT_LE(x + n, 241) << "one row per draw";
      EXPECT_GT(z, lastRow);
      lastRow = z;
      for (int i = 0; i < n; ++i) drawn[c].insert({x + i + 8, z + 8});
    }
    const int covered = static_cast<int>(drawn[c].size());
    // The flat ground under the near cascade: at most its 44 x 44 tiles (turned, with margins), not all 241 x 241;
    // the far cascade's 170 x 170 less what the camera cannot see.
    if (c == 0) {
      EXPECT_GT(covered, 30 * 30);
      EXPECT_LT(covered, 68 * 68);
    } else {
      EXPECT_GT(covered, 80 * 80);
      EXPECT_LT(covered, 160 * 160);
    }
  }
  // Every quad the camera sees near the focus is in both cascades (the near one reads its inner part only); the
  // ground behind the camera (it looks along -z from z = 144.5) is left out of the far one.
  const float* m = v.lastVP.m;
  for (int z = 100; z < 156; ++z)
    for (int x = 100; x < 156; ++x) {
      const float px = x + 0.5f, py = 3, pz = z + 0.5f;
      const float cx = m[0] * px + m[4] * py + m[8] * pz + m[12], cy = m[1] * px + m[5] * py + m[9] * pz + m[13];
      const float cz = m[2] * px + m[6] * py + m[10] * pz + m[14], cw = m[3] * px + m[7] * py + m[11] * pz + m[15];
      if (!(cw > 0 && std::fabs(cx) <= cw && std::fabs(cy) <= cw && std::fabs(cz) <= cw)) continue;
      const float dx = px - 128, dz = pz - 128;
      if (dx * dx + dz * dz < 35 * 35) { EXPECT_TRUE(drawn[1].count({x, z})) << x << "," << z; }
      if (dx * dx + dz * dz < 10 * 10) { EXPECT_TRUE(drawn[0].count({x, z})) << x << "," << z; }
    }
  for (int x = 100; x < 156; ++x) EXPECT_FALSE(drawn[1].count({x, 160})) << x;
  // The colour pass still draws the whole near terrain.
  bool whole = false;
  for (const auto& d : dev.draws)
    if (d.state.geometry == v.terrainGeo && d.call.args[1] == 241.0 * 241 * 6 && d.call.args[2] == 0) whole = true;
  EXPECT_TRUE(whole);
}

TEST_F(ShadowsTest, CascadesLeaveOutBodiesTheyCannotUse) {
  View v;
  v.gfx.sea = false;
  v.mapW = v.mapH = 256;
  v.heights.assign(256 * 256, 300);
  v.tiles.assign(256 * 256, 7);
  v.focus = {128, 3, 128};
  v.distance = 20;
  v.tilt = 0.6f;
  ASSERT_TRUE(v.Init());
  ASSERT_NE(v.humans.shadowProg, 0u);
  // One person at the focus (inside the near box), one 45 tiles aside (only in the far box), one 120 tiles behind
  // the camera (in neither).
  std::vector<net::DrawObject> list;
  const float at[3][2] = {{128, 128}, {170, 110}, {128, 250}};
  for (std::uint32_t i = 0; i < 3; ++i) {
    net::DrawObject o;
    o.id = i + 2;
    o.kind = 5;
    o.model = 11001;
    o.x = at[i][0] * 100;
    o.z = at[i][1] * 100;
    list.push_back(o);
  }
  v.SetObjects(list, 12800, 300, 12800);
  auto bodies = [&](std::uint32_t target) {
    int n = 0;
    for (const auto& d : dev.draws) n += d.state.target == target && d.state.program == v.humans.shadowProg;
    return n;
  };
  dev.ResetCalls();
  v.Draw(320, 200, 100, nullptr);
  // Flat ground at noon: every point inside the near box's square reads the near map, so the far cascade leaves
  // out the person at the focus.
  EXPECT_EQ(bodies(v.shadowTarget[0]), 1);
  EXPECT_EQ(bodies(v.shadowTarget[1]), 1);
  // Every caster drawn into both cascades.
  v.shadowCull = false;
  dev.ResetCalls();
  v.Draw(320, 200, 100.02, nullptr);
  EXPECT_EQ(bodies(v.shadowTarget[0]), 3);
  EXPECT_EQ(bodies(v.shadowTarget[1]), 3);
}

}  // namespace
