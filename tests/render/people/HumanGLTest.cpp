// The body programs on a real GL device (run under Xvfb): they build, and a body drawn front-on shows its palette.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "render/base/Shader.h"
#include "render/people/HumanShaders.h"
#include "render/people/HumanoidGL.h"
#include "rhi/Device.h"
#include "tests/support/GLContext.h"

namespace {

using render::HumanoidGL;

constexpr int kW = 96, kH = 192;
// Orthographic view of body space: x -0.6..0.6, y -0.05..1.85, looking along -z.
constexpr float kL = -0.6f, kR = 0.6f, kB = -0.05f, kT = 1.85f;

struct Rgb {
  int r, g, b;
};

class HumanGL : public testing::Test {
 protected:
  void SetUp() override {
    if (!test::OpenDevice()) GTEST_SKIP() << test::Error();
    const std::string fs = render::WithAtmos(render::kHumanFS);
    color_ = render::MakeProgram(render::kHumanVS, fs.c_str(), "people");
    shadow_ = render::MakeProgram(render::kHumanDepthVS, render::kHumanDepthFS, "people shadow");
    ASSERT_NE(color_, 0u);
    ASSERT_NE(shadow_, 0u);
    ASSERT_TRUE(test::CreateTarget(kW, kH, &tex_, &target_));
    h_.SetPrograms(color_, shadow_);
  }
  void TearDown() override {
    if (!rhi::g || !target_) return;
    test::DestroyTarget(&tex_, &target_);
  }

  static Mat4 View() {
    return Mat4{{2 / (kR - kL), 0, 0, 0, 0, 2 / (kT - kB), 0, 0, 0, 0, -0.2f, 0, -(kR + kL) / (kR - kL),
                 -(kT + kB) / (kT - kB), 0, 1}};
  }
  static int PixelX(float x) { return static_cast<int>((x - kL) / (kR - kL) * kW); }
  static int PixelY(float y) { return static_cast<int>((y - kB) / (kT - kB) * kH); }

  // Flat light: white ambient from everywhere, no sun, lamps, shadows or fog.
  void Begin() {
    rhi::g->BindTarget(target_);
    rhi::g->Viewport(0, 0, kW, kH);
    const float clear[4] = {1, 0, 1, 1};
    rhi::g->Clear(clear, true);
    rhi::g->DepthTest(true);
    rhi::g->DepthWrite(true);
    rhi::g->CullBack(false);
    rhi::g->BlendEnable(false);
    rhi::g->UseProgram(color_);
    const float white[3] = {1, 1, 1}, black[3] = {0, 0, 0}, up[3] = {0, 1, 0}, eye[3] = {0, 1, 30};
    rhi::g->SetVec3(render::U(color_, "uAmbSky"), white, 1);
    rhi::g->SetVec3(render::U(color_, "uAmbGround"), white, 1);
    rhi::g->SetVec3(render::U(color_, "uLightCol"), black, 1);
    rhi::g->SetVec3(render::U(color_, "uLightDir"), up, 1);
    rhi::g->SetVec3(render::U(color_, "uSunDir"), up, 1);
    rhi::g->SetVec3(render::U(color_, "uEye"), eye, 1);
    rhi::g->SetFloat(render::U(color_, "uFogDen"), 0);
    rhi::g->SetFloat(render::U(color_, "uNight"), 0);
    rhi::g->SetInt(render::U(color_, "uNLamp"), 0);
    rhi::g->SetInt(render::U(color_, "uUseShadow"), 0);
  }
  std::vector<std::uint8_t> Read() {
    rhi::g->Finish();
    std::vector<std::uint8_t> px(static_cast<std::size_t>(kW) * kH * 4);
    rhi::g->ReadPixels(target_, 0, 0, kW, kH, px.data());
    return px;
  }
  static Rgb At(const std::vector<std::uint8_t>& px, int x, int y) {
    const std::uint8_t* p = &px[(static_cast<std::size_t>(y) * kW + x) * 4];
    return {p[0], p[1], p[2]};
  }

  // A palette of distinct flat colours.
  static render::Palette Distinct() {
    const float kC[render::kZones][3] = {{0, 0, 1}, {1, 1, 0}, {0, 1, 1}, {1, 1, 1}, {0, 0, 0}, {0, 0, 0}, {1, 1, 1},
                                         {1, 0, 1}, {0, 1, 0}, {1, 0, 0}, {1, 1, 1}, {1, 1, 1}, {0, 0, 0}};
    render::Palette p;
    for (int z = 0; z < render::kZones; ++z)
      for (int i = 0; i < 3; ++i) p.c[z][i] = kC[z][i];
    return p;
  }

  // A Terran body, drawn front-on; hide bits from an attachment for every body.
  std::vector<std::uint8_t> Terran(std::uint32_t hide) {
    h_.attachments.clear();
    if (hide) {
      HumanoidGL::Attach a;
      a.hide = hide;
      h_.attachments.push_back(std::move(a));
    }
    Begin();
    const Mat4 one{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
    h_.Draw(0, 0, {}, Distinct(), View(), one, false, nullptr, 1);
    return Read();
  }

  int Bare(const render::Palette& pal, float kind, float glow, bool (*keep)(Rgb));

  HumanoidGL h_;
  std::uint32_t color_ = 0, shadow_ = 0, tex_ = 0, target_ = 0;
};

TEST_F(HumanGL, ChestShowsTheTunicUnlessHidden) {
  const render::Skeleton& sk = h_.Get(0, 0, 1).skel;
  const int x = PixelX(0), y = PixelY(0.5f * (sk.joint[1].y + sk.joint[2].y));
  const std::vector<std::uint8_t> shown = Terran(0);
  const Rgb c = At(shown, x, y);
  EXPECT_GT(c.g, 150) << c.r << "," << c.g << "," << c.b;
  EXPECT_LT(c.r, 90);
  EXPECT_LT(c.b, 90);
  // The trousers below the hips are red.
  const Rgb legs = At(shown, PixelX(sk.joint[14].x), PixelY(0.5f * (sk.joint[14].y + sk.joint[15].y)));
  EXPECT_GT(legs.r, 150) << legs.r << "," << legs.g << "," << legs.b;
  EXPECT_LT(legs.g, 90);

  const Rgb hidden = At(Terran(1u << 8), x, y);
  EXPECT_EQ(hidden.r, 255);
  EXPECT_EQ(hidden.g, 0);
  EXPECT_EQ(hidden.b, 255);
  // Hiding another zone leaves the tunic.
  EXPECT_GT(At(Terran(1u << 9), x, y).g, 150);
}

// The bare-skinned Terran body (clothing zones hidden) with pattern kind at scale 1 and strength 1; counts the
// pixels that keep and checks that the body covers the target.
int HumanGL::Bare(const render::Palette& pal, float kind, float glow, bool (*keep)(Rgb)) {
  Begin();
  const Mat4 one{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
  h_.Draw(0, 0, {}, pal, View(), one, false, nullptr, 1);
  const float pat[4] = {kind, 1.0f, 1.0f, h_.Get(0, 0, 1).skel.height};
  rhi::g->SetVec4(h_.uPat, pat, 1);
  rhi::g->SetVec2(h_.uSkin, glow, 0);
  rhi::g->SetInt(h_.uHide, (1 << 8) | (1 << 9) | (1 << 10) | (1 << 11));
  rhi::g->Clear(nullptr, true);
  rhi::g->DrawIndexed(rhi::Topology::Triangles, static_cast<int>(h_.Get(0, 0, 1).count), 0);
  const std::vector<std::uint8_t> px = Read();
  int n = 0, body = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const Rgb c = At(px, x, y);
      n += keep(c);
      body += !(c.r == 255 && c.g == 0 && c.b == 255);
    }
  EXPECT_GT(body, 1000) << kind;
  return n;
}

TEST_F(HumanGL, MarkColourOnlyWithAPattern) {
  // Skin blue, marks yellow, every other zone blue too: yellow pixels can only be markings.
  render::Palette pal;
  for (auto& c : pal.c) c[0] = 0, c[1] = 0, c[2] = 1;
  pal.c[1][0] = pal.c[1][1] = 1, pal.c[1][2] = 0;
  pal.c[12][2] = 0;
  const auto yellow = [](Rgb c) { return c.r > 120 && c.g > 120 && c.b < 60; };
  EXPECT_EQ(Bare(pal, 0, 0, yellow), 0);
  EXPECT_EQ(Bare(pal, 7, 0, yellow), 0);
  EXPECT_GT(Bare(pal, 1, 0, yellow), 20);  // stripes
  EXPECT_GT(Bare(pal, 2, 0, yellow), 20);  // spots
}

TEST_F(HumanGL, GlowNeedsColourAndStrength) {
  // Everything blue but the glow colour; the glowing-lines pattern with its marks in blue too.
  render::Palette pal;
  for (auto& c : pal.c) c[0] = 0, c[1] = 0, c[2] = 1;
  pal.c[12][0] = 1, pal.c[12][2] = 0;
  const auto red = [](Rgb c) { return c.r > 100 && !(c.r == 255 && c.g == 0 && c.b == 255); };
  EXPECT_GT(Bare(pal, 6, 1, red), 20);
  EXPECT_EQ(Bare(pal, 6, 0, red), 0);
  EXPECT_EQ(Bare(pal, 0, 1, red), 0);
  pal.c[12][0] = 0;
  EXPECT_EQ(Bare(pal, 6, 1, red), 0);
}

}  // namespace
