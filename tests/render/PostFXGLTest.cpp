// The post-processing chain on the real GL device: programs, targets and the tone-mapped result.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "core/Log.h"
#include "render/base/PostFX.h"
#include "render/base/Shader.h"
#include "rhi/Device.h"
#include "tests/render/LogLines.h"
#include "tests/support/GLContext.h"

namespace {

using logcheck::LogCount;

constexpr int kW = 33, kH = 33;  // odd: the centre pixel sits at uv 0.5

// Fills the bound target with a flat colour; depth uLeftDepth left of the middle, uDepth right.
const char* const kFlatFS = R"(#version 330 core
in vec2 vUv;
out vec4 oColor;
uniform vec4 uColor;
uniform float uDepth;
uniform float uLeftDepth;
void main() { oColor = uColor; gl_FragDepth = vUv.x < 0.5 ? uLeftDepth : uDepth; }
)";

struct Rgb {
  float r, g, b;
};

float Luma601(Rgb c) { return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b; }

// The normal look's tone curve for a scene colour without bloom, occlusion or shafts.
Rgb ToneMapped(Rgb in, float exposure, float bright, float u, float v) {
  float c[3] = {in.r, in.g, in.b};
  for (float& x : c) {
    x *= exposure;
    x = std::clamp((x * (2.51f * x + 0.03f)) / (x * (2.43f * x + 0.59f) + 0.14f), 0.0f, 1.0f);
    x = std::pow(x, 1.0f / 2.2f);
  }
  const float l = Luma601({c[0], c[1], c[2]});
  const float du = u - 0.5f, dv = v - 0.5f;
  const float vignette = 1.0f - 0.35f * (du * du + dv * dv);
  for (float& x : c) {
    x = std::clamp(l + (x - l) * 1.10f, 0.0f, 1.0f);
    x = x * x * (3.0f - 2.0f * x) * 0.25f + x * 0.75f;
    x = std::pow(std::clamp(x * vignette, 0.0f, 1.0f), 1.0f / bright);
  }
  return {c[0], c[1], c[2]};
}

// Depth-buffer value of a linear view depth z for a perspective projection.
float DepthOf(float z, float n, float f) { return ((f + n - 2.0f * n * f / z) / (f - n) + 1.0f) * 0.5f; }

class PostFXGL : public testing::Test {
 protected:
  void SetUp() override {
    if (!test::OpenDevice()) GTEST_SKIP() << test::Error();
    flat_ = render::MakeProgram(render::kFullscreenVS, kFlatFS, "flat");
    ASSERT_NE(flat_, 0u);
  }

  std::uint32_t MakeOutput(int w, int h) {
    rhi::TexDesc t;
    t.width = w;
    t.height = h;
    t.minLinear = t.magLinear = 0;
    t.wrap = 1;
    rhi::TargetDesc d;
    d.colorTex = rhi::g->CreateTexture(t);
    d.width = static_cast<std::uint32_t>(w);
    d.height = static_cast<std::uint32_t>(h);
    return rhi::g->CreateTarget(d);
  }

  // Draws a flat colour at depth into the currently bound scene target.
  void DrawScene(Rgb c, float depth, float leftDepth = -1.0f) {
    rhi::g->Clear(nullptr, true);
    rhi::g->DepthTest(true);
    rhi::g->DepthWrite(true);
    rhi::g->SetDepthFunc(rhi::DepthFunc::LessEqual);
    rhi::g->UseProgram(flat_);
    const float col[4] = {c.r, c.g, c.b, 1.0f};
    rhi::g->SetVec4(render::U(flat_, "uColor"), col, 1);
    rhi::g->SetFloat(render::U(flat_, "uDepth"), depth);
    rhi::g->SetFloat(render::U(flat_, "uLeftDepth"), leftDepth < 0.0f ? depth : leftDepth);
    rhi::g->BindGeometry(0);
    rhi::g->Draw(rhi::Topology::Triangles, 0, 3);
    rhi::g->DepthTest(false);
  }

  std::vector<std::uint8_t> Read(std::uint32_t target, int w, int h) {
    std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * h * 4);
    rhi::g->ReadPixels(target, 0, 0, w, h, px.data());
    return px;
  }

  // One frame of colour c through the chain into its own output; returns the output pixels.
  std::vector<std::uint8_t> Frame(render::PostFX& fx, Rgb c, float depth = 0.5f) {
    if (fx.output == 0) fx.output = MakeOutput(kW, kH);
    EXPECT_TRUE(fx.Begin(kW, kH));
    DrawScene(c, depth);
    fx.End();
    EXPECT_EQ(rhi::g->CurrentTarget(), fx.output);
    return Read(fx.output, kW, kH);
  }

  std::uint32_t flat_ = 0;
};

TEST_F(PostFXGL, EveryProgramBuilds) {
  render::PostFX fx;
  ASSERT_TRUE(fx.Init());
  for (std::uint32_t p :
       {fx.brightProg, fx.blurProg, fx.tonemapProg, fx.ssaoProg, fx.ssaoBlurProg, fx.shaftMaskProg, fx.shaftBlurProg})
    EXPECT_NE(p, 0u);
  EXPECT_NE(fx.whiteTex, 0u);
  EXPECT_NE(fx.blackTex, 0u);
  EXPECT_EQ(fx.maxSamples, rhi::g->GetCaps().maxSamples);
}

TEST_F(PostFXGL, ToneMappingWithoutBloomFollowsTheCurve) {
  struct Case {
    Rgb colour;
    float exposure;
    float brightness;
    float brightnessUsed;
  };
  const Case cases[] = {
      {{0.0f, 0.0f, 0.0f}, 1.3f, 1.0f, 1.0f},
      {{0.18f, 0.18f, 0.18f}, 1.3f, 1.0f, 1.0f},
      {{2.0f, 0.5f, 0.1f}, 1.3f, 1.0f, 1.0f},  // HDR and saturated
      {{0.6f, 0.3f, 0.9f}, 0.8f, 1.4f, 1.4f},
      {{0.6f, 0.3f, 0.9f}, 1.3f, 0.05f, 1.0f},  // brightness below 0.1 counts as 1
  };
  for (const Case& c : cases) {
    render::PostFX fx;
    ASSERT_TRUE(fx.Init());
    fx.bloom = false;
    fx.exposure = c.exposure;
    fx.brightness = c.brightness;
    const std::vector<std::uint8_t> px = Frame(fx, c.colour);
    for (int x : {16, 0}) {  // centre and a corner (full vignette)
      const int y = x;
      const float u = (x + 0.5f) / kW, v = (y + 0.5f) / kH;
      const Rgb want = ToneMapped(c.colour, c.exposure, c.brightnessUsed, u, v);
      const std::uint8_t* q = &px[(static_cast<std::size_t>(y) * kW + x) * 4];
      SCOPED_TRACE(testing::Message() << "colour " << c.colour.r << "," << c.colour.g << "," << c.colour.b << " pixel "
                                      << x);
      EXPECT_NEAR(q[0], want.r * 255.0f, 2.0f);
      EXPECT_NEAR(q[1], want.g * 255.0f, 2.0f);
      EXPECT_NEAR(q[2], want.b * 255.0f, 2.0f);
    }
  }
}

TEST_F(PostFXGL, BloomBrightPassThresholdIsFixedInClassicLook) {
  struct Case {
    bool classic;
    float threshold;
    float bloom;  // expected bloom value of a flat 0.8 scene
  };
  const Case cases[] = {
      {true, 5.0f, 0.8f - 0.52f},   {true, 0.0f, 0.8f - 0.52f}, {false, 5.0f, 0.0f},
      {false, 0.52f, 0.8f - 0.52f}, {false, 0.6f, 0.8f - 0.6f},
  };
  for (const Case& c : cases) {
    render::PostFX fx;
    ASSERT_TRUE(fx.Init());
    fx.classic = c.classic;
    fx.threshold = c.threshold;
    Frame(fx, {0.8f, 0.8f, 0.8f});
    // The soft threshold keeps the hue: a grey 0.8 keeps 0.8 - threshold; the blur keeps a flat image.
    const std::vector<std::uint8_t> bloom = Read(fx.bloomA, kW / 2, kH / 2);
    const std::uint8_t* q = &bloom[(8 * (kW / 2) + 8) * 4];
    EXPECT_NEAR(q[0], c.bloom * 255.0f, 2.0f) << "classic " << c.classic << " threshold " << c.threshold;
  }
}

TEST_F(PostFXGL, OcclusionDarkensOnlyBehindADepthStepAndSkyGetsShafts) {
  const Rgb colour = {0.5f, 0.4f, 0.3f};
  auto run = [&](int haveDepth, float depth, float sunShaft, float leftDepth = -1.0f, int x = 16) {
    render::PostFX fx;
    EXPECT_TRUE(fx.Init());
    fx.bloom = false;
    fx.output = MakeOutput(kW, kH);
    EXPECT_TRUE(fx.Begin(kW, kH));
    DrawScene(colour, depth, leftDepth);
    fx.haveDepth = haveDepth;
    fx.sunShaft = sunShaft;
    fx.End();
    EXPECT_EQ(fx.haveDepth, 0);
    const std::vector<std::uint8_t> px = Read(fx.output, kW, kH);
    const std::size_t at = (16 * kW + static_cast<std::size_t>(x)) * 4;
    return std::vector<int>(px.begin() + at, px.begin() + at + 3);
  };
  const std::vector<int> plain = run(0, 0.5f, 0.0f);
  const std::vector<int> wall = run(1, 0.9f, 0.0f);  // occlusion on a flat wall
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(wall[k], plain[k], 2) << k;
  const std::vector<int> wallSun = run(1, 0.9f, 1.0f);  // no sky: the shaft mask is empty
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(wallSun[k], plain[k], 2) << k;
  const std::vector<int> sky = run(1, 1.0f, 1.0f);  // sky with the sun in the middle
  for (int k = 0; k < 3; ++k) EXPECT_GT(sky[k], plain[k] + 10) << k;

  // A wall one unit in front of the left half (linear depths 5 and 6) occludes the right
  // half just beside the step, not far from it.
  const float wallDepth = DepthOf(6.0f, 0.25f, 1500.0f), nearDepth = DepthOf(5.0f, 0.25f, 1500.0f);
  const std::vector<int> besidePlain = run(0, wallDepth, 0.0f, -1.0f, 17);
  const std::vector<int> beside = run(1, wallDepth, 0.0f, nearDepth, 17);
  for (int k = 0; k < 3; ++k) EXPECT_LT(beside[k], besidePlain[k] - 5) << k;
  const std::vector<int> farPlain = run(0, wallDepth, 0.0f, -1.0f, 31);
  const std::vector<int> far = run(1, wallDepth, 0.0f, nearDepth, 31);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(far[k], farPlain[k], 2) << k;
}

TEST_F(PostFXGL, OneByOneWindowGetsOneByOneHalfTargets) {
  render::PostFX fx;
  ASSERT_TRUE(fx.Init());
  fx.output = MakeOutput(1, 1);
  ASSERT_TRUE(fx.Begin(1, 1));
  for (std::uint32_t tex : {fx.bloomATex, fx.bloomBTex, fx.aoATex, fx.aoBTex, fx.shaftATex, fx.shaftBTex}) {
    ASSERT_NE(tex, 0u);
    GLint w = 0, h = 0;
    glBindTexture(GL_TEXTURE_2D, rhi::g->NativeTexture(tex));
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
    glBindTexture(GL_TEXTURE_2D, 0);
    EXPECT_EQ(w, 1);
    EXPECT_EQ(h, 1);
  }
  DrawScene({0.18f, 0.18f, 0.18f}, 0.5f);
  fx.End();
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  const std::vector<std::uint8_t> px = Read(fx.output, 1, 1);
  EXPECT_GT(px[0], 0);
}

TEST_F(PostFXGL, SamplesCappedByDeviceAndUnchangedSizeKeepsTargets) {
  if (rhi::g->GetCaps().maxSamples < 4) GTEST_SKIP() << "device has fewer than 4 samples";
  render::PostFX fx;
  ASSERT_TRUE(fx.Init());
  fx.maxSamples = 4;  // a device allowing 4
  fx.msaa = 8;
  const int builds = LogCount("PostFX: 33x33 HDR");
  ASSERT_TRUE(fx.Begin(kW, kH));
  EXPECT_EQ(fx.samplesUsed, 4);
  EXPECT_EQ(fx.msaa, 8);
  GLint samples = 0;
  glGetIntegerv(GL_SAMPLES, &samples);  // of the bound scene target
  EXPECT_EQ(samples, 4);
  EXPECT_EQ(LogCount("PostFX: 33x33 HDR"), builds + 1);
  EXPECT_NE(logcheck::LastLog().find("PostFX: 33x33 HDR, 4x MSAA, bloom on"), std::string::npos);

  const std::uint32_t scene = fx.sceneTarget, hdr = fx.hdrTex;
  fx.End();
  ASSERT_TRUE(fx.Begin(kW, kH));
  fx.End();
  EXPECT_EQ(fx.sceneTarget, scene);
  EXPECT_EQ(fx.hdrTex, hdr);
  EXPECT_EQ(LogCount("PostFX: 33x33 HDR"), builds + 1);

  fx.msaa = 2;  // a changed setting rebuilds
  ASSERT_TRUE(fx.Begin(kW, kH));
  EXPECT_EQ(fx.samplesUsed, 2);
  EXPECT_EQ(LogCount("PostFX: 33x33 HDR"), builds + 2);
  fx.End();
}

}  // namespace
