// The scene pass on the recording fake device: the floor cases and terrain uniforms, lamp
// posts, beam columns on a steady clock, landmarks with labels, and the material table.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "render/world/WorldView.h"
#include "tests/support/FakeDevice.h"

namespace {

using render::WorldView;

// Runs WorldView::ScenePass on a recording fake device and checks the draws, uniforms and textures
// it leaves behind. The fixture installs the device before the view is built, initialises the
// view, then drops the calls made so far, so a test sees only its own passes. Tests fill the
// view's public fields by hand, call Run, then count draws by geometry id or read uniforms back by
// program. Records pile up until ResetCalls, so a test must reset before it counts the draws of a
// second pass.
struct ScenePass : testing::Test {
  test::FakeDevice dev;
  test::Install in{&dev};
  WorldView v;
  render::FrameLight fl;
  // Read while the fixture is built, before a test body can change the global, and written back in
  // the destructor so the next test starts from the same sea height.
  float sea = render::g_seaH;
  void SetUp() override {
    v.hourSwitch = [] { return static_cast<const char*>(nullptr); };
    v.gfx.classic = false;
    ASSERT_TRUE(v.Init());
    dev.ResetCalls();
  }
  ~ScenePass() override { render::g_seaH = sea; }
  void Run(bool shadow, int cascade = 0, std::vector<render::ScreenLabel>* labels = nullptr) {
    WorldView::Pass p;
    p.shadow = shadow;
    // With the identity matrix, clip coordinates equal world coordinates; the label heights
    // checked further down rely on this.
    p.vp = Mat4{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
    p.labelVP = p.vp;
    p.light = &fl;
    p.labels = labels;
    p.width = 320;
    p.height = 200;
    p.cascade = cascade;
    v.ScenePass(p);
  }
  // Draws of geometry geo.
  int DrawsOf(std::uint32_t geo) const {
    int n = 0;
    // Each record keeps the device state at the time of its draw, so the count goes by the
    // geometry bound then. A match adds 1, anything else 0.
    for (const test::FakeDevice::DrawRecord& d : dev.draws) n += d.state.geometry == geo;
    return n;
  }
  // The model matrices (uModel) set on the object program, in order.
  std::vector<std::vector<float>> Models() const {
    std::vector<std::vector<float>> out;
    const test::FakeDevice::Program* p = dev.ProgramOf(v.progObject);
    // Stays -1 when the program has no uModel, and then no call is expected to match.
    int loc = -1;
    for (const auto& [name, l] : p->locations)
      if (name == "uModel") loc = l;
    for (const test::Call& c : dev.calls)
      if (c.op == "SetMat4" && static_cast<int>(c.args[0]) == loc) out.push_back(c.floats);
    return out;
  }
  void Ground() {
    v.mapW = v.mapH = 4;
    // Heights are in hundredths, so this is flat ground at 1.0.
    v.heights.assign(16, 100);
    v.tiles.assign(16, 7);
    v.terrainGeo = 901;
    v.terrainCount = 24;
  }
};

TEST_F(ScenePass, FloorCases) {
  // No map, no deck: nothing but the object step's binding.
  Run(false);
  EXPECT_TRUE(dev.draws.empty());
  // Generated deck: the deck mesh with the occupancy texture and the cut-away point.
  v.deckMode = true;
  v.deckGeo = 801;
  v.deckIndexCount = 12;
  v.ceilGeo = 802;
  v.ceilIndexCount = 6;
  v.doorGeometry = 803;
  v.doorIndexCount = 6;
  v.deckMaskTex = 20999;
  v.deckSide = 32;
  v.focus = {3, 0, 4};
  Run(false);
  EXPECT_EQ(DrawsOf(801), 1);
  EXPECT_EQ(DrawsOf(802), 0) << "no ceiling in the orbit view";
  EXPECT_EQ(DrawsOf(803), 1);
  EXPECT_EQ((*dev.Uniform(v.progDeck, "uWallB"))[0], 32);
  // A sampler uniform holds a texture unit, so 7 is the unit and not the mask's texture id 20999.
  EXPECT_EQ((*dev.Uniform(v.progDeck, "uWallTex"))[0], 7);
  // The focus in xyz; w is the switch, 1 in the orbit view and 0 in first person.
  EXPECT_EQ(*dev.Uniform(v.progDeck, "uCut"), (std::vector<float>{3, 0, 4, 1}));
  dev.ResetCalls();
  v.firstPerson = true;
  Run(false);
  EXPECT_EQ(DrawsOf(802), 1) << "the ceiling in first person";
  EXPECT_EQ((*dev.Uniform(v.progDeck, "uCut"))[3], 0);
  dev.ResetCalls();
  // firstPerson is still set, so this shows that the shadow pass itself drops the ceiling and the
  // doors.
  Run(true);
  EXPECT_EQ(DrawsOf(801), 1);
  EXPECT_EQ(DrawsOf(802) + DrawsOf(803), 0);
  for (const test::FakeDevice::DrawRecord& d : dev.draws) EXPECT_EQ(d.state.program, v.progShadow);
  // Ground.
  v.deckMode = false;
  v.firstPerson = false;
  Ground();
  dev.ResetCalls();
  Run(false);
  EXPECT_EQ(DrawsOf(901), 1);
  EXPECT_EQ((*dev.Uniform(v.progTerrain, "uClassic"))[0], 0);
}

TEST_F(ScenePass, TerrainUniforms) {
  Ground();
  v.farGeo = 902;
  v.farCount = 6;
  v.groundAtlas = 20500;
  v.detailTex = 20501;
  v.rockTex = 20502;
  render::g_seaH = 0;
  Run(false);
  // Sea height 0 means no sea, and the level goes far below any ground.
  EXPECT_EQ((*dev.Uniform(v.progTerrain, "uSeaY"))[0], -1000);
  EXPECT_FLOAT_EQ((*dev.Uniform(v.progTerrain, "uDetailK"))[0], 2.0f);
  EXPECT_EQ((*dev.Uniform(v.progTerrain, "uHasDetail"))[0], 0) << "no planet and no colour picture";
  EXPECT_EQ(DrawsOf(902), 1);
  for (const test::FakeDevice::DrawRecord& d : dev.draws)
    if (d.state.geometry == 901) {
      EXPECT_EQ(d.state.textures[0], 20500u);
      EXPECT_EQ(d.state.textures[1], 20501u);
      EXPECT_EQ(d.state.textures[2], 20502u);
    }
  render::g_seaH = 250;
  v.mapColours.assign(16 * 3, 100);
  Run(false);
  // 250 hundredths is 2.5, and the uniform sits 0.05 below that.
  EXPECT_FLOAT_EQ((*dev.Uniform(v.progTerrain, "uSeaY"))[0], 2.45f);
  EXPECT_FLOAT_EQ((*dev.Uniform(v.progTerrain, "uDetailK"))[0], 0.55f);
  EXPECT_EQ((*dev.Uniform(v.progTerrain, "uHasDetail"))[0], 1);
  // Older look with a ground texture: that texture on unit 0.
  v.gfx.classic = true;
  v.groundTex = 20600;
  dev.ResetCalls();
  Run(false);
  EXPECT_EQ((*dev.Uniform(v.progTerrain, "uClassic"))[0], 1);
  for (const test::FakeDevice::DrawRecord& d : dev.draws) {
    if (d.state.geometry == 901) { EXPECT_EQ(d.state.textures[0], 20600u); }
  }
}

TEST_F(ScenePass, LampPostsWithinNinetyTiles) {
  fl.eye = {0, 0, 0};
  fl.night = 1;
  WorldView::Prop lamp;
  lamp.kind = 3;
  lamp.x = 60;
  lamp.z = 0;
  lamp.y = 2;
  WorldView::Prop far = lamp;
  // 95 tiles from the eye is past the limit of 90, while the first post at 60 is inside it.
  far.x = 95;
  WorldView::Prop tree = lamp;
  tree.kind = 1;
  v.props = {lamp, far, tree};
  Run(false);
  EXPECT_EQ(DrawsOf(v.boxGeo), 3) << "pole, cap and lamp of the near post only";
  const std::vector<std::vector<float>> m = Models();
  ASSERT_EQ(m.size(), 3u);
  // The matrices are column-major: element 5 is the y scale, here the pole's height, and element
  // 13 the y position, here measured from the post's foot at 2.
  EXPECT_FLOAT_EQ(m[0][5], 3.2f);
  EXPECT_FLOAT_EQ(m[1][13], 2 + 3.15f);
  EXPECT_FLOAT_EQ(m[2][13], 2 + 2.9f);
  EXPECT_NEAR((*dev.Uniform(v.progObject, "uGlow"))[0], 0.12f + 0.9f, 1e-6);
  dev.ResetCalls();
  Run(true);
  EXPECT_EQ(DrawsOf(v.boxGeo), 2) << "no lamp in a shadow pass";
}

TEST_F(ScenePass, BeamColumnsOnASteadyClock) {
  double now = 0;
  // Captures the local by reference, so a test moves time by assigning it, and the clock must not
  // be called after the test body ends.
  v.steadyClock = [&] { return now; };
  v.beams = {{5, 5, 0, false}};
  auto column = [&](double t) {
    now = t;
    dev.ResetCalls();
    Run(false);
    // The 44 boxes are drawn at every sampled time; only the sphere comes and goes.
    EXPECT_EQ(DrawsOf(v.boxGeo), 44) << t;
    return DrawsOf(v.sphereGeo) == 1;
  };
  EXPECT_TRUE(column(0.0));
  // 1 - 1.17 / 1.2 is 0.025, still above the 0.02 limit; at 1.18 it is about 0.017 and the sphere
  // is gone.
  EXPECT_TRUE(column(1.17));
  EXPECT_FALSE(column(1.18)) << "leaving: 1 - t / 1.2 <= 0.02";
  v.beams = {{5, 5, 0, true}};
  // With the flag set the sphere has a window instead: it appears between 0.2 and 0.22 and goes
  // between 1.58 and 1.6.
  EXPECT_FALSE(column(0.2));
  EXPECT_TRUE(column(0.22));
  EXPECT_TRUE(column(0.9));
  EXPECT_TRUE(column(1.58));
  EXPECT_FALSE(column(1.6));
  // No beams in shadow passes.
  dev.ResetCalls();
  Run(true);
  EXPECT_EQ(DrawsOf(v.sphereGeo), 0);
}

TEST_F(ScenePass, LandmarksWithBaseHeightAndLabels) {
  Ground();
  v.freshPlanet = true;
  // Row 2, column 1 of the 4-wide map, the tile both landmarks stand in. Its neighbours stay at
  // 1.0, so a base of 3.4 shows that the height is taken from the tile and not blended.
  v.heights[2 * 4 + 1] = 340;
  WorldView::Landmark l;
  l.name = "Tower";
  l.x = 1.5f;
  l.z = 2.5f;
  l.boxes.push_back({0, 0, 0, 2, 3, 2, 0.5f, 0.5f, 0.5f, 0});
  WorldView::Landmark bare;
  bare.name = "Bare";
  bare.x = 1.2f;
  bare.z = 2.2f;
  v.landmarks = {l, bare};
  std::vector<render::ScreenLabel> labels;
  Run(false, 0, &labels);
  EXPECT_FLOAT_EQ((*dev.Uniform(v.progBuilding, "uBaseY"))[0], 3.4f);
  EXPECT_EQ((*dev.Uniform(v.progBuilding, "uHasTex"))[0], 0);
  EXPECT_FLOAT_EQ((*dev.Uniform(v.progBuilding, "uGloss"))[0], 32);
  EXPECT_FLOAT_EQ((*dev.Uniform(v.progBuilding, "uRefl"))[0], 0.08f);
  ASSERT_EQ(labels.size(), 2u);
  EXPECT_EQ(labels[0].text, "Tower");
  // Identity view: the label's screen y follows the point's height 3.4 + 3 + 0.6.
  EXPECT_NEAR(labels[0].y, 200 * (1 - (7.0f * 0.5f + 0.5f)), 1e-3);
  EXPECT_NEAR(labels[1].y, 200 * (1 - (4.0f * 0.5f + 0.5f)), 1e-3) << "no boxes: 0.6 above the base";
}

}  // namespace

namespace {

TEST_F(ScenePass, PlantsUseTheCoarseMeshInTheFarCascadeAndCoverageOnlyWhileDrawing) {
  if (!v.natureReady) GTEST_SKIP() << "vegetation library not built";
  v.plantBuf = dev.CreateBuffer(48 * 4, nullptr, rhi::Usage::Dynamic);
  // The first three numbers index nature.meshes, the third being the detail level, where 1 is
  // coarse. The two runs of 2 fill the buffer's four 48-byte instances.
  v.buckets = {{0, 1, 0, 0, 2}, {4, 2, 1, 2, 2}};
  auto geos = [&] {
    std::vector<std::uint32_t> g;
    for (const test::FakeDevice::DrawRecord& d : dev.draws)
      if (d.call.op == "DrawIndexedInstanced") g.push_back(d.state.geometry);
    return g;
  };
  const render::Nature& n = v.nature;
  dev.ResetCalls();
  Run(true, 1);
  // The far cascade swaps the first bucket's fine mesh for the coarse one; the second is coarse
  // already and stays.
  EXPECT_EQ(geos(), (std::vector<std::uint32_t>{n.meshes[0][1][1].geo, n.meshes[4][2][1].geo}));
  dev.ResetCalls();
  Run(true, 0);
  EXPECT_EQ(geos(), (std::vector<std::uint32_t>{n.meshes[0][1][0].geo, n.meshes[4][2][1].geo}));
  // Colour pass with multisampling: alpha-to-coverage on for the plants, off after them.
  dev.ResetCalls();
  // Built by hand because Run does not set a2c.
  WorldView::Pass p;
  p.light = &fl;
  p.a2c = 1;
  p.vp = Mat4{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
  v.gfx.treeDist = 100;
  v.ScenePass(p);
  int plants = 0;
  for (const test::FakeDevice::DrawRecord& d : dev.draws)
    if (d.call.op == "DrawIndexedInstanced") {
      ++plants;
      EXPECT_TRUE(d.state.alphaToCoverage);
    } else {
      EXPECT_FALSE(d.state.alphaToCoverage);
    }
  EXPECT_EQ(plants, 2);
  // This is the live state after the pass, not a record: coverage left on would carry over into
  // later draws.
  EXPECT_FALSE(dev.state.alphaToCoverage);
  EXPECT_EQ(*dev.Uniform(v.progNature, "uFade"), (std::vector<float>{78, 100}));
  EXPECT_EQ((*dev.Uniform(v.progNature, "uA2C"))[0], 1);
}

}  // namespace
