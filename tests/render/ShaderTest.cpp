// Shader helpers and the shared chunks, compiled and run on the real GL device.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "render/base/Shader.h"
#include "rhi/Device.h"
#include "tests/support/GLContext.h"

namespace {

class ShaderGL : public testing::Test {
 protected:
  void SetUp() override {
    if (!test::OpenDevice()) GTEST_SKIP() << test::Error();
  }

  // An RGBA8 target of w x h with its texture.
  std::uint32_t MakeTarget(int w, int h) {
    rhi::TexDesc t;
    t.width = w;
    t.height = h;
    t.minLinear = t.magLinear = 0;
    t.wrap = 1;
    tex_ = rhi::g->CreateTexture(t);
    rhi::TargetDesc d;
    d.colorTex = tex_;
    d.width = static_cast<std::uint32_t>(w);
    d.height = static_cast<std::uint32_t>(h);
    std::uint32_t target = rhi::g->CreateTarget(d);
    EXPECT_TRUE(rhi::g->TargetComplete(target));
    return target;
  }

  // Draws the full-screen triangle with program into target (w x h) and reads it back.
  std::vector<std::uint8_t> Run(std::uint32_t program, std::uint32_t target, int w, int h) {
    rhi::g->BindTarget(target);
    rhi::g->Viewport(0, 0, w, h);
    const float clear[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    rhi::g->Clear(clear, false);
    rhi::g->DepthTest(false);
    rhi::g->BlendEnable(false);
    rhi::g->UseProgram(program);
    rhi::g->BindGeometry(0);
    rhi::g->Draw(rhi::Topology::Triangles, 0, 3);
    std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * h * 4);
    rhi::g->ReadPixels(target, 0, 0, w, h, px.data());
    rhi::g->UseProgram(0);
    rhi::g->BindTarget(0);
    return px;
  }

  std::uint32_t tex_ = 0;
};

TEST(ShaderText, WithAtmosOfEmptyBodyIsVersionLineAndChunk) {
  EXPECT_EQ(render::WithAtmos(""), std::string("#version 330 core\n") + render::kAtmosGLSL);
  EXPECT_EQ(render::kAtmosGLSL[0], '\n');
  EXPECT_EQ(std::string(render::kAtmosGLSL).find("#version"), std::string::npos);
}

TEST_F(ShaderGL, FailedProgramIsZeroAndItsUniformsMinusOne) {
  const std::uint32_t p = render::MakeProgram(render::kFullscreenVS, "#version 330 core\nnot glsl", "broken");
  EXPECT_EQ(p, 0u);
  EXPECT_EQ(render::U(p, "uScene"), -1);
  rhi::g->SetFloat(-1, 1.0f);  // ignored, no crash
}

// Every function of the shared chunk is called so that the whole chunk must compile and link.
const char* const kAllAtmosFS = R"(
out vec4 oColor;
in vec2 vUv;
void main() {
  vec3 p = vec3(vUv, 0.0);
  vec3 n = vec3(0.0, 1.0, 0.0);
  vec3 c = classicLamps(p, uTint) + hash33(p) * hash13(p) * hash12(vUv);
  c += vec3(vnoise(vUv) + vnoise3(p) + fbm(vUv)) + sunTint() + skyColor(normalize(p + n));
  c = applyFog(c, p) + shade(c, p, n, shadowAt(p, n, 0.01), 1.0, 0.5, 16.0) + lampLight(p, n);
  oColor = vec4(c, 1.0);
}
)";

TEST_F(ShaderGL, WholeAtmosChunkCompilesAndUniformsResolve) {
  const std::uint32_t p = render::MakeProgram(render::kFullscreenVS, render::WithAtmos(kAllAtmosFS).c_str(), "atmos");
  ASSERT_NE(p, 0u);
  for (const char* u : {"uSunDir", "uLightDir", "uEye", "uFogDen", "uNLamp", "uUseShadow", "uLight0"})
    EXPECT_GE(render::U(p, u), 0) << u;
  EXPECT_EQ(render::U(p, "uNoSuchUniform"), -1);
}

const char* const kUvFS = R"(#version 330 core
in vec2 vUv;
out vec4 oColor;
void main() { oColor = vec4(vUv, 0.0, 1.0); }
)";

TEST_F(ShaderGL, FullscreenTriangleCoversViewportWithUvZeroToOne) {
  constexpr int kW = 33, kH = 33;  // odd: the centre pixel sits at uv 0.5
  const std::uint32_t p = render::MakeProgram(render::kFullscreenVS, kUvFS, "uv");
  ASSERT_NE(p, 0u);
  const std::uint32_t target = MakeTarget(kW, kH);
  const std::vector<std::uint8_t> px = Run(p, target, kW, kH);

  struct Case {
    int x, y;
  };
  const Case cases[] = {{16, 16}, {0, 0}, {kW - 1, 0}, {0, kH - 1}, {kW - 1, kH - 1}, {5, 27}};
  for (const Case& c : cases) {
    const std::uint8_t* q = &px[(static_cast<std::size_t>(c.y) * kW + c.x) * 4];
    const float u = (c.x + 0.5f) / kW, v = (c.y + 0.5f) / kH;
    EXPECT_NEAR(q[0], u * 255.0f, 1.0f) << c.x << "," << c.y;
    EXPECT_NEAR(q[1], v * 255.0f, 1.0f) << c.x << "," << c.y;
    EXPECT_EQ(q[3], 255) << "pixel not covered " << c.x << "," << c.y;
  }
  const std::uint8_t* centre = &px[(16 * kW + 16) * 4];
  EXPECT_NEAR(centre[0], 127.5f, 0.6f);
  EXPECT_NEAR(centre[1], 127.5f, 0.6f);
}

// Writes the shadow factor of the one point uPoint.
const char* const kShadowFS = R"(
in vec2 vUv;
out vec4 oColor;
uniform vec3 uPoint;
void main() { oColor = vec4(vec3(shadowAt(uPoint, vec3(0.0, 1.0, 0.0), 0.0)), 1.0); }
)";

std::uint32_t DepthTexture(float depth) {
  std::vector<std::uint32_t> texels(16 * 16, depth >= 1.0f ? 0xFFFFFFFFu : 0u);
  rhi::TexDesc t;
  t.width = 16;
  t.height = 16;
  t.format = rhi::kFmtDepth24;
  t.minLinear = t.magLinear = 0;
  t.wrap = 1;
  t.compare = 1;
  t.pixels = texels.data();
  return rhi::g->CreateTexture(t);
}

TEST_F(ShaderGL, ShadowLookupPicksCascadeByNearCoordinate) {
  const std::uint32_t p = render::MakeProgram(render::kFullscreenVS, render::WithAtmos(kShadowFS).c_str(), "shadow");
  ASSERT_NE(p, 0u);
  // Near cascade lit everywhere (stored depth 1), far cascade shadowed everywhere (depth 0).
  const std::uint32_t lit = DepthTexture(1.0f), dark = DepthTexture(0.0f);
  rhi::g->BindTexture(0, lit);
  rhi::g->BindTexture(1, dark);
  const std::uint32_t target = MakeTarget(1, 1);

  const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  // Far cascade at half scale keeps its coordinates near the centre (no edge fade).
  const float half[16] = {0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 1};
  struct Case {
    int useShadow;
    float x;  // point x; near-cascade coordinate is x * 0.5 + 0.5
    float expected;
  };
  const Case cases[] = {
      {0, -0.94f, 1.0f},  // shadows off: lit whatever the maps hold
      {0, 0.0f, 1.0f},   {0, 5.0f, 1.0f},
      {1, -0.94f, 0.0f},                   // coordinate 0.03: outside the near cascade's margin, far cascade
      {1, 0.94f, 0.0f},                    // coordinate 0.97
      {1, -0.90f, 1.0f},                   // coordinate 0.05: near cascade
      {1, 0.0f, 1.0f},   {1, 5.0f, 1.0f},  // outside both cascades
  };
  rhi::g->UseProgram(p);
  rhi::g->SetInt(render::U(p, "uShadow0"), 0);
  rhi::g->SetInt(render::U(p, "uShadow1"), 1);
  rhi::g->SetMat4(render::U(p, "uLight0"), identity, 1);
  rhi::g->SetMat4(render::U(p, "uLight1"), half, 1);
  rhi::g->SetFloat(render::U(p, "uShadowTexel"), 1.0f / 4096.0f);
  const float light[3] = {0.0f, 1.0f, 0.0f};
  rhi::g->SetVec3(render::U(p, "uLightDir"), light, 1);
  for (const Case& c : cases) {
    rhi::g->UseProgram(p);
    rhi::g->SetInt(render::U(p, "uUseShadow"), c.useShadow);
    const float point[3] = {c.x, 0.0f, 0.0f};
    rhi::g->SetVec3(render::U(p, "uPoint"), point, 1);
    const std::vector<std::uint8_t> px = Run(p, target, 1, 1);
    EXPECT_NEAR(px[0] / 255.0f, c.expected, 0.01f) << "useShadow " << c.useShadow << " x " << c.x;
  }
  rhi::g->BindTexture(0, 0);
  rhi::g->BindTexture(1, 0);
}

}  // namespace
