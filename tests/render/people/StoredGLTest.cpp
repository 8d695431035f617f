// The "regular people" program on a real GL device (run under Xvfb): it builds, a sheet paints its zone unless the
// zone's bit is set, and hair stands off its normal even without the stand-off factor.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "render/base/Shader.h"
#include "render/people/StoredShaders.h"
#include "render/world/WorldView.h"
#include "rhi/Device.h"
#include "tests/support/GLContext.h"
#include "tests/support/SkbFixtures.h"
#include "tests/support/WorldFixtures.h"

namespace {

constexpr int kW = 96, kH = 96;

struct Rgb {
  int r, g, b;
};

class StoredGL : public testing::Test {
 protected:
  void SetUp() override {
    if (!test::OpenDevice()) GTEST_SKIP() << test::Error();
    const std::string fs = render::WithAtmos(render::kStoredBodyFS);
    prog_ = render::MakeProgram(render::kStoredBodyVS, fs.c_str(), "regular people");
    ASSERT_NE(prog_, 0u);
    ASSERT_TRUE(test::CreateTarget(kW, kH, &tex_, &target_));
  }
  void TearDown() override {
    if (!rhi::g || !target_) return;
    test::DestroyTarget(&tex_, &target_);
  }
  // A view whose only body file is "terran_m": a quad of zone `zone` whose normal is nrm, on identity matrices,
  // with a green base skin sheet and a white skin from the look.
  void View(render::WorldView& v, const std::string& name, int zone, const float nrm[3]) {
    const std::string root = test::FreshFolder(name);
    test::SkbBody b = test::QuadBody(zone, 1, 2);
    for (test::SkbVertex& x : b.vertices)
      for (int i = 0; i < 3; ++i) x.nrm[i] = nrm[i];
    b.matrices.clear();
    for (int f = 0; f < 2; ++f) b.matrices.insert(b.matrices.end(), {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
    test::WriteBytes(root + "people/terran_m.skb", test::SkbBytes(b));
    ASSERT_TRUE(test::WritePng(root + "people/s24001_m.png", 1, 1, {0, 255, 0}));
    v.dataRoot = root;
    v.progRegularPeople = prog_;
    v.lookFn = [](std::uint32_t, std::uint32_t* col, std::uint32_t*) {
      col[0] = 0xffffff00u;
      return true;
    };
  }
  void Begin() {
    rhi::g->BindTarget(target_);
    rhi::g->Viewport(0, 0, kW, kH);
    const float clear[4] = {1, 0, 1, 1};
    rhi::g->Clear(clear, true);
    rhi::g->DepthTest(true);
    rhi::g->DepthWrite(true);
    rhi::g->CullBack(false);
    rhi::g->BlendEnable(false);
    rhi::g->UseProgram(prog_);
    const float white[3] = {1, 1, 1}, toward[3] = {0, 0, 1}, eye[3] = {0, 0, 50};
    rhi::g->SetVec3(render::U(prog_, "uLightDir"), toward, 1);
    rhi::g->SetVec3(render::U(prog_, "uEye"), eye, 1);
    rhi::g->SetVec3(render::U(prog_, "uTint"), white, 1);
    rhi::g->SetInt(render::U(prog_, "uNLamp"), 0);
    rhi::g->SetFloat(render::U(prog_, "uNight"), 0);
    rhi::g->SetFloat(render::U(prog_, "uFogDen"), 0);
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
  static net::DrawObject Person() {
    net::DrawObject o;
    o.id = 5;
    o.kind = 5;
    o.model = 11001;
    return o;
  }

  std::uint32_t prog_ = 0, tex_ = 0, target_ = 0;
};

TEST_F(StoredGL, SheetColourUnlessTheZoneBitIsSet) {
  render::WorldView v;
  const float front[3] = {0, 0, 1};
  View(v, "stored-gl-sheet", 0, front);
  const Mat4 one{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
  const Mat4 vp{{1.5f, 0, 0, 0, 0, 1.5f, 0, 0, 0, 0, -0.1f, 0, 0, 0, 0, 1}};
  Begin();
  v.DrawPerson(Person(), 0, 0, 0, 0, one, vp);
  const std::vector<std::uint8_t> sheet = Read();
  const Rgb c = At(sheet, kW / 2, kH / 2);
  EXPECT_LT(c.r, 10) << c.r << "," << c.g << "," << c.b;
  EXPECT_GT(c.g, 245);
  EXPECT_LT(c.b, 10);
  EXPECT_EQ(At(sheet, 2, 2).g, 0) << "outside the quad: the clear colour";
  // The same draw with zone 0's bit set shows the flat zone colour, the look's white skin.
  rhi::g->SetInt(render::U(prog_, "uZoneMask"), 1);
  rhi::g->Clear(nullptr, true);
  rhi::g->DrawIndexed(rhi::Topology::Triangles, static_cast<int>(v.Body("terran_m")->indexCount), 0);
  const Rgb flat = At(Read(), kW / 2, kH / 2);
  EXPECT_GT(flat.r, 245) << flat.r << "," << flat.g << "," << flat.b;
  EXPECT_GT(flat.g, 245);
  EXPECT_GT(flat.b, 245);
}

TEST_F(StoredGL, HairStandsOffWithoutTheStandOffFactor) {
  // The normal lies along +x in the quad's plane and the view stretches x 20 times: 0.018 units are 0.36 of the
  // clip range, 17 pixels. The quad's left edge (x -0.5) is at pixel 24 unless it moves.
  const float side[3] = {1, 0, 0};
  const Mat4 one{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
  const Mat4 vp{{20, 0, 0, 0, 0, 1.5f, 0, 0, 0, 0, -0.1f, 0, 9.5f, 0, 0, 1}};
  auto leftEdge = [&](int zone) {
    render::WorldView v;
    View(v, "stored-gl-zone" + std::to_string(zone), zone, side);
    Begin();
    v.DrawPerson(Person(), 0, 0, 0, 0, one, vp);
    const std::vector<std::uint8_t> px = Read();
    for (int x = 0; x < kW; ++x) {
      const Rgb c = At(px, x, kH / 2);
      if (!(c.r == 255 && c.g == 0 && c.b == 255)) return x;
    }
    return -1;
  };
  const int skin = leftEdge(0), hair = leftEdge(1), shirt = leftEdge(2);
  EXPECT_NEAR(skin, 24, 1);
  EXPECT_NEAR(hair, 24 + 17, 2) << "hair moves 0.018 along its normal";
  EXPECT_NEAR(shirt, 24, 1) << "with sheets and no zone mask the stand-off factor is 0";
}

}  // namespace
