// Shadow maps, a noon shadow and the deck surface program on the real GL device (llvmpipe).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "core/Log.h"
#include "render/base/Shader.h"
#include "render/world/WorldView.h"
#include "rhi/Device.h"
#include "tests/render/LogLines.h"
#include "tests/support/GLContext.h"
#include "tests/support/WorldFixtures.h"

namespace {

using logcheck::LogCount;
using render::WorldView;

struct Rgb {
  int r = 0, g = 0, b = 0;
  int Sum() const { return r + g + b; }
};

// A colour target of w x h with a depth buffer.
struct Target {
  std::uint32_t tex = 0, id = 0;
  int w = 0, h = 0;
  Target(int width, int height) : w(width), h(height) {
    rhi::TexDesc td;
    td.width = w;
    td.height = h;
    tex = rhi::g->CreateTexture(td);
    rhi::TargetDesc t;
    t.colorTex = tex;
    t.depthRb = 1;
    t.width = w;
    t.height = h;
    id = rhi::g->CreateTarget(t);
  }
  ~Target() {
    rhi::g->BindTarget(0);
    rhi::g->DestroyTarget(id);
    rhi::g->DestroyTexture(tex);
  }
  std::vector<std::uint8_t> Read() const {
    std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * h * 4);
    rhi::g->ReadPixels(id, 0, 0, w, h, px.data());
    return px;
  }
  Rgb At(const std::vector<std::uint8_t>& px, int x, int y) const {
    const std::uint8_t* p = &px[(static_cast<std::size_t>(y) * w + x) * 4];
    return {p[0], p[1], p[2]};
  }
};

class ShadowsGL : public testing::Test {
 protected:
  void SetUp() override {
    if (!test::OpenDevice()) GTEST_SKIP() << test::Error();
  }
  static void Prepare(WorldView& v) {
    v.hourSwitch = [] { return static_cast<const char*>(nullptr); };
    v.gfx.classic = false;
    v.gfx.grass = false;
    v.gfx.sea = false;
  }
};

TEST_F(ShadowsGL, DepthOnlyTargetsCompleteAtEverySize) {
  WorldView v;
  Prepare(v);
  for (int size : {512, 2048, 4096}) {
    v.gfx.shadowSize = size;
    v.EnsureShadowMaps();
    EXPECT_TRUE(v.gfx.shadows) << size;
    EXPECT_EQ(v.shadowMapSize, size);
    EXPECT_TRUE(rhi::g->TargetComplete(v.shadowTarget[0])) << size;
    EXPECT_TRUE(rhi::g->TargetComplete(v.shadowTarget[1])) << size;
  }
  EXPECT_EQ(LogCount("depth target not supported"), 0);
  EXPECT_EQ(LogCount("Shadows: 2 cascades, 4096x4096"), 1);
}

// Pixel of world point p through the view's last camera in a w x h picture (y from the bottom).
bool PixelOf(const WorldView& v, const Vec3& p, int w, int h, int* x, int* y) {
  const float* m = v.lastVP.m;
  const float cx = m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12];
  const float cy = m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13];
  const float cw = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
  if (cw <= 0) return false;
  *x = static_cast<int>((cx / cw * 0.5f + 0.5f) * w);
  *y = static_cast<int>((cy / cw * 0.5f + 0.5f) * h);
  return *x >= 0 && *x < w && *y >= 0 && *y < h;
}

TEST_F(ShadowsGL, NoonBoxCastsAShadowOnlyWithShadowsOn) {
  const std::string dir = test::FreshFolder("shadowsgl_noon");
  test::WriteBytes(dir + "maps/map100.hmap", test::HmapBytes(32, 32, 0, std::vector<std::uint16_t>(1024, 100)));
  WorldView v;
  Prepare(v);
  ASSERT_TRUE(v.Init());
  ASSERT_TRUE(v.LoadMap(dir + "maps/map100.hmap"));
  v.gfx.hour = 12;
  v.followOwn = false;
  v.focus = {16, 1, 16};
  v.yaw = 3.14159f;  // the camera on the -z side: the shadow falls toward it
  v.tilt = 1.45f;
  v.distance = 9;
  // A tall box made of lamp posts (0.5 x 0.5, 3.2 high); the noon sun throws its shadow toward -z.
  v.propsCentre = {16, 16};
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 6; ++j) {
      WorldView::Prop p;
      p.kind = 3;
      p.x = 16.3f + 0.08f * i;
      p.z = 16.5f + 0.08f * j;
      p.y = 1;
      v.props.push_back(p);
    }
  Target t(320, 200);
  auto frame = [&] {
    rhi::g->BindTarget(t.id);
    rhi::g->Viewport(0, 0, t.w, t.h);
    v.propsCentre = {16, 16};
    v.Draw(t.w, t.h, 100, nullptr);
    rhi::g->Finish();
    return t.Read();
  };
  frame();
  const std::vector<std::uint8_t> on = frame();
  EXPECT_EQ(LogCount("Shadows: 2 cascades, 2048x2048"), 1);
  int sx, sy, ox, oy;
  ASSERT_TRUE(PixelOf(v, {16.5f, 1, 16.05f}, t.w, t.h, &sx, &sy));
  ASSERT_TRUE(PixelOf(v, {17.4f, 1, 16.05f}, t.w, t.h, &ox, &oy));
  const Rgb shade = t.At(on, sx, sy), open = t.At(on, ox, oy);
  EXPECT_GT(open.Sum(), shade.Sum() + 30) << "the spot in the prop's shadow is darker with shadows on";
  v.gfx.shadows = false;
  const std::vector<std::uint8_t> off = frame();
  const Rgb shade2 = t.At(off, sx, sy), open2 = t.At(off, ox, oy);
  EXPECT_NEAR(shade2.Sum(), open2.Sum(), 12) << shade2.Sum() << " vs " << open2.Sum();
  EXPECT_GT(shade2.Sum(), shade.Sum() + 30);
}

// --- The deck program on a synthetic strip.

constexpr int kWallB = 16;

struct Strip {
  std::vector<float> verts;
  std::vector<std::uint32_t> idx;
  // A quad of material mat / parameter prm: four corners, one normal, a tint.
  void Quad(const Vec3 (&c)[4], const Vec3& n, const Vec3& col, float mat, float prm) {
    const auto base = static_cast<std::uint32_t>(verts.size() / 11);
    for (const Vec3& p : c) verts.insert(verts.end(), {p.x, p.y, p.z, n.x, n.y, n.z, col.x, col.y, col.z, mat, prm});
    idx.insert(idx.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  }
  // Upright quad facing -z over x in [x0, x1], y in [0, 2.4] at z = 0.
  void Wall(float x0, float x1, float mat, float prm, const Vec3& col = {0.5f, 0.5f, 0.5f}) {
    Quad({{x0, 0, 0}, {x1, 0, 0}, {x1, 2.4f, 0}, {x0, 2.4f, 0}}, {0, 0, -1}, col, mat, prm);
  }
  // Floor quad over x in [x0, x1], z in [z0, z1] at y = 0.
  void Floor(float x0, float x1, float z0, float z1, float mat, float prm) {
    Quad({{x0, 0, z0}, {x1, 0, z0}, {x1, 0, z1}, {x0, 0, z1}}, {0, 1, 0}, {0.5f, 0.5f, 0.5f}, mat, prm);
  }
};

// Orthographic views: the strip from the front (region x, y) or the floor from above (region x, z).
Mat4 Front(float x0, float x1, float y0, float y1) {
  Mat4 m;
  m.m[0] = 2 / (x1 - x0);
  m.m[12] = -(x1 + x0) / (x1 - x0);
  m.m[5] = 2 / (y1 - y0);
  m.m[13] = -(y1 + y0) / (y1 - y0);
  m.m[10] = 0.01f;
  m.m[15] = 1;
  return m;
}
Mat4 Top(float x0, float x1, float z0, float z1) {
  Mat4 m;
  m.m[0] = 2 / (x1 - x0);
  m.m[12] = -(x1 + x0) / (x1 - x0);
  m.m[9] = 2 / (z1 - z0);
  m.m[13] = -(z1 + z0) / (z1 - z0);
  m.m[6] = -0.01f;
  m.m[15] = 1;
  return m;
}

class DeckProgramGL : public ShadowsGL {
 protected:
  void SetUp() override {
    ShadowsGL::SetUp();
    if (IsSkipped()) return;
    Prepare(v);
    ASSERT_TRUE(v.Init());
    if (!v.progDeck)
      for (const std::string& l : core::LogTail(20)) ADD_FAILURE() << l;
    ASSERT_NE(v.progDeck, 0u);
    // Materials 0-13 side by side, then a lift door of deck 3 and a door of deck 1.
    for (int m = 0; m < 14; ++m) strip.Wall(static_cast<float>(m), m + 1.0f, static_cast<float>(m), 0);
    strip.Wall(14, 15, 3, 7);
    strip.Wall(15, 16, 3, 2);
    strip.Floor(0, 6, 10, 16, 0, 1);
    render::UploadTerrainMesh(geo, vbo, ibo, count, strip.verts, strip.idx);
    std::vector<std::uint8_t> mask(kWallB * kWallB, 255);
    mask[12 * kWallB + 5] = 0;  // tile (5, 12) is wall
    rhi::TexDesc td;
    td.width = td.height = kWallB;
    td.format = rhi::kFmtR8;
    td.minLinear = td.magLinear = 0;
    td.wrap = 1;
    td.pixels = mask.data();
    td.align = 1;
    wallTex = rhi::g->CreateTexture(td);
    std::vector<std::uint8_t> open(kWallB * kWallB, 255);
    td.pixels = open.data();
    openTex = rhi::g->CreateTexture(td);
    light.lightDir = {0.2130f, 0.9683f, 0.1549f};
    // Ten times the deck light: the target holds linear light without tone mapping.
    light.lightCol = {4.2f, 4.2f, 4.4f};
    light.ambSky = {2.4f, 2.5f, 3.1f};
    light.ambGround = {1.1f, 1.1f, 1.5f};
    light.lampCol = {8.8f, 8.2f, 7.2f};
    light.eye = {8, 1.2f, -12};
    light.night = 1;
  }
  void TearDown() override {
    if (!rhi::g) return;
    rhi::g->DestroyTexture(wallTex);
    rhi::g->DestroyTexture(openTex);
  }

  // Draws the strip through vp into a w x h target with the light set, occluder count and wall side given.
  std::vector<std::uint8_t> Render(Target& t, const Mat4& vp, int nOcc = -1, int wallB = 0, bool openMask = false) {
    rhi::Device& d = *rhi::g;
    d.BindTarget(t.id);
    d.Viewport(0, 0, t.w, t.h);
    const float black[4] = {0, 0, 0, 1};
    d.Clear(black, true);
    d.DepthTest(false);
    d.CullBack(false);
    d.BlendEnable(false);
    v.ApplyLight(v.progDeck, light);
    d.SetMat4(render::U(v.progDeck, "uMVP"), vp.m, 1);
    const float cut[4] = {0, 0, 0, 0};
    d.SetVec4(render::U(v.progDeck, "uCut"), cut, 1);
    if (nOcc >= 0) d.SetInt(render::U(v.progDeck, "uNOcc"), nOcc);
    d.BindTexture(3, openMask ? openTex : wallTex);
    d.SetInt(render::U(v.progDeck, "uWallTex"), 3);
    d.SetInt(render::U(v.progDeck, "uWallB"), wallB);
    d.BindGeometry(geo);
    d.DrawIndexed(rhi::Topology::Triangles, static_cast<int>(count), 0);
    d.Finish();
    return t.Read();
  }

  WorldView v;
  Strip strip;
  std::uint32_t geo = 0, vbo = 0, ibo = 0, count = 0, wallTex = 0, openTex = 0;
  render::FrameLight light;
};

TEST_F(DeckProgramGL, CompilesAndGivesEveryMaterialItsOwnLook) {
  EXPECT_EQ(LogCount("Shader error"), 0);
  EXPECT_EQ(LogCount("Link error"), 0);
  Target t(16 * 24, 60);
  const std::vector<std::uint8_t> px = Render(t, Front(0, 16, 0, 2.5f));
  // Mean colour of each quad's area between 0.35 and 1.9 up, away from the edges.
  std::vector<Rgb> mean(16);
  for (int q = 0; q < 16; ++q) {
    long r = 0, g = 0, b = 0, n = 0;
    for (int y = 9; y < 45; ++y)
      for (int x = q * 24 + 3; x < q * 24 + 21; ++x) {
        const Rgb c = t.At(px, x, y);
        r += c.r, g += c.g, b += c.b, ++n;
      }
    mean[q] = {static_cast<int>(r / n), static_cast<int>(g / n), static_cast<int>(b / n)};
  }
  int alike = 0;
  for (int a = 0; a < 14; ++a)
    for (int b = a + 1; b < 14; ++b) {
      const int diff =
          std::abs(mean[a].r - mean[b].r) + std::abs(mean[a].g - mean[b].g) + std::abs(mean[a].b - mean[b].b);
      if (diff <= 2) ++alike, ADD_FAILURE() << "materials " << a << " and " << b << " look alike";
    }
  EXPECT_EQ(alike, 0);
}

TEST_F(DeckProgramGL, LiftDoorLampAndDeckSign) {
  // "DECK 3": 35 x 7 pixels of 2 cm centred on the lift door, top row 1.94 up; 4 screen pixels each.
  Target sign(35 * 4, 7 * 4);
  std::vector<std::uint8_t> px = Render(sign, Front(14.5f - 0.35f, 14.5f + 0.35f, 1.94f - 0.14f, 1.94f));
  const int font[6][5] = {{0x7F, 0x41, 0x41, 0x22, 0x1C},
                          {0x7F, 0x49, 0x49, 0x49, 0x41},
                          {0x3E, 0x41, 0x41, 0x41, 0x22},
                          {0x7F, 0x08, 0x14, 0x22, 0x41},
                          {0, 0, 0, 0, 0},
                          {0x21, 0x41, 0x45, 0x4B, 0x31}};
  int wrong = 0, lit = 0;
  for (int col = 0; col < 35; ++col)
    for (int row = 0; row < 7; ++row) {
      const int cell = col / 6, k = col % 6;
      const bool on = k < 5 && ((font[cell][k] >> row) & 1);
      const Rgb p = sign.At(px, col * 4 + 2, (6 - row) * 4 + 2);
      const bool yellow = p.r > p.b + 40 && p.g > p.b + 30;
      lit += yellow;
      if (yellow != on) ++wrong;
    }
  EXPECT_EQ(wrong, 0);
  EXPECT_GT(lit, 40);
  // Status lamps on the door edges 2.08 up: blue on the lift door (x = 14), green on the other (x = 16);
  // under the deck's own light so the lamps do not saturate.
  light.lightCol = {0.42f, 0.42f, 0.44f};
  light.ambSky = {0.24f, 0.25f, 0.31f};
  light.ambGround = {0.11f, 0.11f, 0.15f};
  Target lamp(16, 16);
  px = Render(lamp, Front(13.99f, 14.01f, 2.07f, 2.09f));
  Rgb c = lamp.At(px, 12, 8);  // just right of x = 14, inside the lift door
  EXPECT_GT(c.b, c.r + 40) << c.r << " " << c.g << " " << c.b;
  px = Render(lamp, Front(15.99f, 16.01f, 2.07f, 2.09f));
  c = lamp.At(px, 4, 8);  // just left of x = 16, inside the deck 1 door
  EXPECT_GT(c.g, c.r + 40) << c.r << " " << c.g << " " << c.b;
  EXPECT_GT(c.g, c.b) << c.r << " " << c.g << " " << c.b;
}

TEST_F(DeckProgramGL, HullWindowIgnoresTheLight) {
  Target t(32, 32);
  // The hull quad spans x 5..6, so u / 2 has fraction 0.5..1: the glass (0.12..0.88, 0.9..1.75 up) holds x 5..5.76.
  const std::vector<std::uint8_t> a = Render(t, Front(5.3f, 5.4f, 1.3f, 1.4f));
  const std::vector<std::uint8_t> wallA = Render(t, Front(5.3f, 5.4f, 0.1f, 0.2f));
  light.lightCol = {2.2f, 2.0f, 1.8f};
  light.ambSky = {0.6f, 0.6f, 0.7f};
  const std::vector<std::uint8_t> b = Render(t, Front(5.3f, 5.4f, 1.3f, 1.4f));
  const std::vector<std::uint8_t> wallB = Render(t, Front(5.3f, 5.4f, 0.1f, 0.2f));
  EXPECT_EQ(a, b) << "through the glass: space, unlit";
  EXPECT_NE(wallA, wallB) << "the wall below is lit";
}

TEST_F(DeckProgramGL, OccludersAndWallDarkening) {
  // One lamp above (2.5, 12.5), a post at (3.5, 12.5) between it and the floor point (4.5, 12.5).
  light.lampCount = 1;
  light.lamps[0][0] = 2.5f, light.lamps[0][1] = 2.2f, light.lamps[0][2] = 12.5f;
  Target t(60, 60);
  const Mat4 top = Top(0, 6, 10, 16);
  auto at = [&](const std::vector<std::uint8_t>& px, float x, float z) {
    return t.At(px, static_cast<int>(x / 6 * 60), static_cast<int>((z - 10) / 6 * 60)).Sum();
  };
  light.occluderCount = 1;
  light.occluders[0][0] = 3.5f, light.occluders[0][1] = 12.5f, light.occluders[0][2] = 0.5f,
  light.occluders[0][3] = 1.5f;
  const std::vector<std::uint8_t> shadowed = Render(t, top);
  const std::vector<std::uint8_t> none = Render(t, top, 0);  // the post is still in uOcc, the count is 0
  light.occluders[0][0] = 1000;
  const std::vector<std::uint8_t> far = Render(t, top);
  EXPECT_LT(at(shadowed, 4.5f, 12.5f) + 10, at(far, 4.5f, 12.5f));
  EXPECT_EQ(none, far) << "no lamp shadow or darkening with uNOcc 0";

  // Wall darkening near tile (5, 12) only with uWallB > 0.
  light.occluderCount = 0;
  const std::vector<std::uint8_t> walled = Render(t, top, -1, kWallB);
  const std::vector<std::uint8_t> open = Render(t, top, -1, kWallB, true);
  const std::vector<std::uint8_t> off = Render(t, top, -1, 0);
  EXPECT_LT(at(walled, 4.85f, 12.5f) + 6, at(open, 4.85f, 12.5f));
  // Away from the map edge (outside tiles count as walls) the picture without darkening is the open floor's.
  int differ = 0;
  for (int y = 8; y < 52; ++y)
    for (int x = 8; x < 52; ++x) differ += t.At(off, x, y).Sum() != t.At(open, x, y).Sum();
  EXPECT_EQ(differ, 0) << "no wall darkening with uWallB 0";
  EXPECT_NE(off, walled);
}

}  // namespace
