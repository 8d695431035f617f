// The vegetation library on the real device (llvmpipe under Xvfb) at 320 x 200: every kind drawn
// instanced covers pixels of its colour, and leaves on a 4-sample target take the alpha-to-coverage path.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "core/Math.h"
#include "render/base/Shader.h"
#include "render/world/Nature.h"
#include "render/world/WorldMath.h"
#include "render/world/WorldShaders.h"
#include "rhi/Device.h"
#include "tests/support/GLContext.h"

namespace {

using render::Nature;

constexpr int kW = 320, kH = 200;

// Unlit: vertex colour for wood and rock, the atlas times the vertex colour for leaves.
const char* const kFlatFS = R"(#version 330 core
in vec3 vPos;
in vec3 vNrm;
in vec3 vCol;
in vec2 vUV;
in float vLeaf;
out vec4 oColor;
uniform sampler2D uLeaf;
uniform int uA2C;
void main() {
  vec3 c = vCol;
  float a = 1.0;
  if (vLeaf > 0.5) {
    vec4 tx = texture(uLeaf, vUV);
    float cov = clamp((tx.a - 0.5) / max(fwidth(tx.a), 0.001) + 0.5, 0.0, 1.0);
    if (uA2C == 1 ? cov < 0.01 : cov < 0.5) discard;
    c = tx.rgb * vCol;
    a = uA2C == 1 ? cov : 1.0;
  }
  oColor = vec4(c, a);
}
)";

struct Pixels {
  std::vector<std::uint8_t> rgba;
  int covered = 0, green = 0, grey = 0, partial = 0;
};

class NatureGL : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!test::Open(kW, kH) || !test::OpenDevice()) return;
    prog_ = rhi::g->CreateProgram(render::kPlantVS, kFlatFS, "nature test");
    ok_ = prog_ && nature_.Init();
    // Record 0 lies far away; the draws read record 1 on (the offset of the first instance).
    const float inst[2][12] = {{500, 0, 500, 1, 0, 0, 0, 0, 1, 1, 1, 0}, {0, 0, 0, 1, 0.4f, 0, 0, 0, 1, 1, 1, 0}};
    instances_ = rhi::g->CreateBuffer(sizeof inst, inst, rhi::Usage::Static);
  }

  void SetUp() override {
    if (!rhi::g) GTEST_SKIP() << test::Error();
    ASSERT_TRUE(ok_);
  }

  // Draws one instance of the kind into a target of the given samples and reads it back resolved.
  Pixels Render(int kind, int samples, bool a2c) {
    rhi::Device& d = *rhi::g;
    rhi::TexDesc td;
    td.width = kW;
    td.height = kH;
    td.mip = 0;
    const std::uint32_t tex = d.CreateTexture(td);
    rhi::TargetDesc out;
    out.colorTex = tex;
    out.width = kW;
    out.height = kH;
    const std::uint32_t single = d.CreateTarget(out);
    rhi::TargetDesc ms;
    ms.colorRb = 1;
    ms.depthRb = 1;
    ms.width = kW;
    ms.height = kH;
    ms.samples = samples;
    const std::uint32_t draw = d.CreateTarget(ms);
    EXPECT_TRUE(d.TargetComplete(draw));
    d.BindTarget(draw);
    d.Viewport(0, 0, kW, kH);
    const float clear[4] = {0, 0, 0, 0};
    d.Clear(clear, true);
    d.DepthTest(true);
    d.DepthWrite(true);
    d.CullBack(false);
    d.BlendEnable(false);
    const float heights[7] = {7, 8.5f, 11, 8, 1.8f, 1.2f, 0.8f};
    const float h = heights[kind];
    const Vec3 eye{0, 0.55f * h, 1.25f * h}, at{0, 0.45f * h, 0};
    const Mat4 vp = render::wmath::Perspective(1.0f, static_cast<float>(kW) / kH, 0.05f, 100.0f) *
                    render::wmath::LookAt(eye, at, {0, 1, 0});
    d.UseProgram(prog_);
    d.SetMat4(render::U(prog_, "uVP"), vp.m, 1);
    d.SetFloat(render::U(prog_, "uTime"), 0);
    const float e[3] = {eye.x, eye.y, eye.z};
    d.SetVec3(render::U(prog_, "uEye"), e, 1);
    d.SetFloat(render::U(prog_, "uWind"), 0);
    d.SetVec2(render::U(prog_, "uFade"), 0, 0);
    d.SetInt(render::U(prog_, "uLeaf"), 0);
    d.SetInt(render::U(prog_, "uA2C"), a2c ? 1 : 0);
    d.BindTexture(0, nature_.atlas);
    d.AlphaToCoverage(a2c);
    nature_.Draw(kind, 0, 0, instances_, 1, 1);
    d.AlphaToCoverage(false);
    d.ResolveTarget(draw, single, kW, kH, true, false);
    Pixels p;
    p.rgba.resize(kW * kH * 4);
    d.ReadPixels(single, 0, 0, kW, kH, p.rgba.data());
    d.BindTarget(0);
    d.DestroyTarget(draw);
    d.DestroyTarget(single);
    d.DestroyTexture(tex);
    for (int i = 0; i < kW * kH; ++i) {
      const std::uint8_t* q = &p.rgba[i * 4];
      if (q[3] == 0) continue;
      ++p.covered;
      p.partial += q[3] < 250;
      const int r = q[0], g = q[1], b = q[2];
      p.green += g > r && g > b;
      p.grey += std::max({r, g, b}) - std::min({r, g, b}) < 40 && r > 50 && r < 180;
    }
    return p;
  }

  static inline Nature nature_;
  static inline std::uint32_t prog_ = 0, instances_ = 0;
  static inline bool ok_ = false;
};

TEST_F(NatureGL, EveryKindCoversPixelsOfItsColour) {
  for (int kind = 0; kind < 7; ++kind) {
    SCOPED_TRACE(kind);
    const Pixels p = Render(kind, 0, false);
    EXPECT_GT(p.covered, 800);
    if (kind == 5) {
      EXPECT_GT(p.grey, p.covered / 2) << p.grey << " of " << p.covered;  // grey stone, some moss
    } else {
      EXPECT_GT(p.green, p.covered / 2) << p.green << " of " << p.covered;  // leaves, needles, blades
    }
  }
}

TEST_F(NatureGL, LeavesTakeTheAlphaToCoveragePath) {
  if (rhi::g->GetCaps().maxSamples < 4) GTEST_SKIP() << "no 4-sample targets";
  for (int kind : {4, 6}) {
    SCOPED_TRACE(kind);
    const Pixels hard = Render(kind, 4, false);
    const Pixels soft = Render(kind, 4, true);
    // With coverage from alpha the cut-out edges of the leaves resolve to partial pixels too,
    // not only the card edges.
    EXPECT_GT(soft.covered, 1000);
    EXPECT_GT(soft.partial, hard.partial + hard.partial / 5) << soft.partial << " against " << hard.partial;
  }
}

}  // namespace
