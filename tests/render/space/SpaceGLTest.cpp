// The space view's programs on a real GL device (run under Xvfb): they build, and pixel probes on a flat quad
// show the engine band, the damage threshold, the hull program's alpha cut and the beam's bright centre line.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "render/base/Shader.h"
#include "render/space/SpaceView.h"
#include "rhi/Device.h"
#include "tests/support/GLContext.h"

namespace {

// Draws one flat quad into a small offscreen target with the space view's real shaders and judges
// them by the pixels read back. Each pixel test builds its quad, calls Begin to clear and set the
// shared uniforms, adds those of its own program, draws and reads. Begin has to come before the
// other uniform calls, since those name only a location and so act on the program in use. Checks
// compare brightness or whole pictures rather than exact colours, which leaves room for
// differences between drivers.
constexpr int kW = 48, kH = 48;

class SpaceGL : public testing::Test {
 protected:
  // Without a GL device the test is skipped, not failed. A skip or a failed assertion here keeps
  // the test body from running.
  void SetUp() override {
    if (!test::OpenDevice()) GTEST_SKIP() << test::Error();
    ASSERT_TRUE(view_.Init());
    ASSERT_TRUE(test::CreateTarget(kW, kH, &tex_, &target_));
  }
  // Runs even after a skipped or failed SetUp, hence the check for a device and a target. Without
  // a target no test body ran, so there are no buffers or geometries to free either.
  void TearDown() override {
    if (!rhi::g || !target_) return;
    test::DestroyTarget(&tex_, &target_);
    for (std::uint32_t b : buffers_) rhi::g->DestroyBuffer(b);
    for (std::uint32_t g : geos_) rhi::g->DestroyGeometry(g);
  }

  // A quad covering the picture, two triangles, with `floats` floats a vertex laid out by comps; each corner's
  // vertex is made by make(x, y) for x, y in -1, 1.
  template <typename Make>
  std::uint32_t Quad(const std::vector<int>& comps, Make make) {
    std::vector<float> v;
    for (auto [x, y] : {std::pair{-1.0f, -1.0f}, {1.0f, -1.0f}, {1.0f, 1.0f}, {-1.0f, 1.0f}}) {
      const std::vector<float> one = make(x, y);
      v.insert(v.end(), one.begin(), one.end());
    }
    const std::uint32_t idx[6] = {0, 1, 2, 0, 2, 3};
    int stride = 0;
    std::vector<rhi::Attrib> at;
    for (std::size_t i = 0; i < comps.size(); ++i) {
      // Attribute i gets location i and the byte offset reached so far: for {3, 3, 3, 2} the
      // offsets are 0, 12, 24 and 36 and the stride is 44. The sum of comps must equal the number
      // of floats make returns.
      at.push_back(
          {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(comps[i]), 0, static_cast<std::uint32_t>(stride)});
      stride += comps[i] * 4;
    }
    const rhi::Slot slot{stride, 0};
    const std::uint32_t vb = rhi::g->CreateBuffer(v.size() * 4, v.data(), rhi::Usage::Static);
    const std::uint32_t ib = rhi::g->CreateBuffer(sizeof idx, idx, rhi::Usage::Static);
    const std::uint32_t geo = rhi::g->CreateGeometry(at.data(), static_cast<int>(at.size()), &slot, 1);
    rhi::g->GeometryBuffer(geo, 0, vb, 0);
    rhi::g->GeometryIndex(geo, ib);
    buffers_.insert(buffers_.end(), {vb, ib});
    geos_.push_back(geo);
    return geo;
  }
  // The ship-program quad of one material facing the eye.
  std::uint32_t ShipQuad(float material, float window) {
    return Quad({3, 3, 3, 2}, [&](float x, float y) {
      // Position, a normal toward the eye, a mid-grey colour, then material and window, in the
      // order of the four attributes above.
      return std::vector<float>{x, y, 0, 0, 0, 1, 0.5f, 0.5f, 0.5f, material, window};
    });
  }
  // Clears, puts the program in use with a dim light along the view and identity matrices.
  void Begin(std::uint32_t prog) {
    rhi::g->BindTarget(target_);
    rhi::g->Viewport(0, 0, kW, kH);
    // The clear colour has no red, so a red value of 0 later shows that nothing was drawn over it.
    const float clear[4] = {0, 0, 1, 1};
    rhi::g->Clear(clear, true);
    rhi::g->DepthTest(false);
    // With blending off, the shader's output replaces the blue background instead of adding to it.
    rhi::g->BlendEnable(false);
    rhi::g->CullBack(false);
    rhi::g->UseProgram(prog);
    const float dim[3] = {0.1f, 0.1f, 0.1f}, none[3] = {0, 0, 0}, toward[3] = {0, 0, 1}, eye[3] = {0, 0, 5};
    const float one[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    rhi::g->SetVec3(render::U(prog, "uLightDir"), toward, 1);
    rhi::g->SetVec3(render::U(prog, "uSunDir"), toward, 1);
    rhi::g->SetVec3(render::U(prog, "uLightCol"), dim, 1);
    rhi::g->SetVec3(render::U(prog, "uAmbSky"), none, 1);
    rhi::g->SetVec3(render::U(prog, "uAmbGround"), none, 1);
    rhi::g->SetVec3(render::U(prog, "uEye"), eye, 1);
    // A fixed time keeps animated parts of a shader the same from one draw to the next, so that
    // pictures can be compared.
    rhi::g->SetFloat(render::U(prog, "uTime"), 0);
    // Identity matrices make the quad's corners at -1 and 1 the corners of the picture.
    rhi::g->SetMat4(render::U(prog, "uMVP"), one, 1);
    rhi::g->SetMat4(render::U(prog, "uModel"), one, 1);
    rhi::g->SetMat4(render::U(prog, "uVP"), one, 1);
  }
  // Expects Begin to have put the ship program in use. The accent is a faint grey, so it adds
  // little to the brightness measured.
  void ShipUniforms(float engine, float damage) {
    const std::uint32_t p = view_.shipProgram;
    const float accent[3] = {0.05f, 0.05f, 0.05f};
    rhi::g->SetVec3(render::U(p, "uAccent"), accent, 1);
    rhi::g->SetFloat(render::U(p, "uEngine"), engine);
    rhi::g->SetFloat(render::U(p, "uLen"), 2);
    rhi::g->SetFloat(render::U(p, "uDamage"), damage);
    rhi::g->SetVec2(render::U(p, "uDeckLv"), 0, 0);
  }
  void DrawQuad(std::uint32_t geo) {
    rhi::g->BindGeometry(geo);
    rhi::g->DrawIndexed(rhi::Topology::Triangles, 6, 0);
  }
  std::vector<std::uint8_t> Read() {
    rhi::g->Finish();
    std::vector<std::uint8_t> px(static_cast<std::size_t>(kW) * kH * 4);
    rhi::g->ReadPixels(target_, 0, 0, kW, kH, px.data());
    return px;
  }
  // Brightness of one pixel as red + green + blue, from 0 to 765; alpha is left out.
  static int Sum(const std::vector<std::uint8_t>& px, int x, int y) {
    const std::uint8_t* p = &px[(static_cast<std::size_t>(y) * kW + x) * 4];
    return p[0] + p[1] + p[2];
  }

  render::SpaceView view_;
  std::uint32_t tex_ = 0, target_ = 0;
  std::vector<std::uint32_t> buffers_, geos_;
};

TEST_F(SpaceGL, AllSixProgramsBuild) {
  // Each handle is checked by itself, because the view can go on drawing without its effects
  // program.
  for (std::uint32_t p : {view_.hullProgram, view_.shipProgram, view_.planetProgram, view_.atmoProgram,
                          view_.skyProgram, view_.fxProgram})
    EXPECT_NE(p, 0u);
  EXPECT_NE(view_.fxGeo, 0u);
}

TEST_F(SpaceGL, EngineBandGlowsWithTheEngine) {
  // Material 1 is the engine band. Only the engine level differs between the two draws, so the
  // gain of more than 200 comes from it alone.
  const std::uint32_t geo = ShipQuad(1, 0);
  int level[2];
  const float engines[2] = {0.15f, 1.0f};
  for (int i = 0; i < 2; ++i) {
    Begin(view_.shipProgram);
    ShipUniforms(engines[i], 0);
    DrawQuad(geo);
    const std::vector<std::uint8_t> px = Read();
    level[i] = Sum(px, kW / 2, kH / 2);
  }
  EXPECT_GT(level[0], 30) << "idle engines still glow";
  EXPECT_GT(level[1], level[0] + 200);
}

TEST_F(SpaceGL, DamageBelowTheThresholdShowsNoScorch) {
  const std::uint32_t geo = ShipQuad(0, 0);
  std::vector<std::uint8_t> px[3];
  const float damage[3] = {0, 0.01f, 1};
  for (int i = 0; i < 3; ++i) {
    Begin(view_.shipProgram);
    ShipUniforms(0.15f, damage[i]);
    DrawQuad(geo);
    px[i] = Read();
  }
  // Whole pictures are compared byte for byte: damage of 0.01 must change no pixel at all. Full
  // damage has to change some pixel, wherever the scorch pattern falls.
  EXPECT_EQ(px[0], px[1]);
  EXPECT_NE(px[0], px[2]) << "full damage scorches part of the plating";
}

TEST_F(SpaceGL, HullProgramDropsTransparentTexels) {
  const std::uint32_t geo = Quad({3, 3, 2}, [](float x, float y) {
    return std::vector<float>{x, y, 0, 0, 0, 1, x * 0.5f + 0.5f, y * 0.5f + 0.5f};
  });
  int centre[2];
  // On either side of one half: 100 / 255 is about 0.39 and 160 / 255 about 0.63.
  const std::uint8_t alphas[2] = {100, 160};
  for (int i = 0; i < 2; ++i) {
    const std::uint8_t pixel[4] = {255, 255, 255, alphas[i]};
    rhi::TexDesc td;
    td.width = td.height = 1;
    td.pixels = pixel;
    td.minLinear = td.magLinear = 0;
    const std::uint32_t t = rhi::g->CreateTexture(td);
    const std::uint32_t p = view_.hullProgram;
    Begin(p);
    const float white[4] = {1, 1, 1, 1}, emis[3] = {0.5f, 0.5f, 0.5f};
    rhi::g->BindTexture(0, t);
    rhi::g->SetInt(render::U(p, "uTex"), 0);
    rhi::g->SetInt(render::U(p, "uHasTex"), 1);
    rhi::g->SetVec4(render::U(p, "uDiffuse"), white, 1);
    rhi::g->SetVec3(render::U(p, "uEmis"), emis, 1);
    rhi::g->SetFloat(render::U(p, "uDamage"), 0);
    DrawQuad(geo);
    const std::vector<std::uint8_t> px = Read();
    const std::uint8_t* c = &px[(kH / 2 * kW + kW / 2) * 4];
    centre[i] = c[0];
    rhi::g->BindTexture(0, 0);
    rhi::g->DestroyTexture(t);
  }
  // A discarded fragment leaves the background, whose red is 0, while the emissive term of 0.5
  // gives any drawn fragment some red.
  EXPECT_EQ(centre[0], 0) << "alpha below one half is discarded";
  EXPECT_GT(centre[1], 150) << "alpha above one half is drawn";
}

TEST_F(SpaceGL, BeamIsBrightestOnItsCentreLine) {
  // A beam ribbon (kind 0) across the picture: v runs from 0 at the bottom to 1 at the top.
  const std::uint32_t geo = Quad({3, 2, 4, 1}, [](float x, float y) {
    return std::vector<float>{x, y, 0, x * 0.5f + 0.5f, y * 0.5f + 0.5f, 0.3f, 0.5f, 0.9f, 0.25f, 0};
  });
  Begin(view_.fxProgram);
  DrawQuad(geo);
  const std::vector<std::uint8_t> px = Read();
  // In v, the three rows lie about 0.01, 0.22 and 0.47 from the centre line at 0.5: row 34, for
  // one, is at 34.5 / 48 = 0.72.
  const int centre = Sum(px, kW / 2, kH / 2), side = Sum(px, kW / 2, kH / 2 + 10), edge = Sum(px, kW / 2, 1);
  EXPECT_GT(centre, side);
  EXPECT_GT(side, edge);
  // The blue background alone would sum to 255, so this also shows that the ribbon's dark border
  // was written over it.
  EXPECT_LT(edge, 60);
}

}  // namespace
