// A ship drawn into the world scene, on the recording device with hand-filled hull records: hull program and
// placement, the exhaust column and the dust ring.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "render/space/SpaceEffects.h"
#include "render/space/SpaceMath.h"
#include "render/space/SpaceView.h"
#include "tests/render/space/SpaceReplay.h"
#include "tests/support/FakeDevice.h"

namespace {

using render::SpaceView;
using namespace render::space;

// Draws ships with DrawShipWorld on a recording device and checks the replayed draws, their
// uniforms and the effect vertices. Each World owns a device, an initialised view and hull records
// for classes 1 to 3. Draw records a single frame, and Puffs then decodes the effect upload of
// that frame, so it has to follow Draw. The last test builds its device by hand, because a
// program's failure has to be arranged before Init.
struct World {
  World() {
    view.Init();
    // A procedural hull 20 long, a deck-plan hull with decks 2 apart and its lowest floor at -1.5, drawn at 0.5
    // world tiles a unit, and a class with a stored model.
    hullGeo = Geometry(36);
    SpaceView::Mesh proc;
    proc.geo = hullGeo;
    proc.indexCount = 36;
    proc.length = 20;
    view.hullCache[1] = proc;
    SpaceView::Mesh deck = proc;
    deck.levelHeight = 2;
    deck.deck0 = -1.5f;
    deck.tilesPerUnit = 0.5f;
    view.hullCache[2] = deck;
    render::SubMesh part;
    part.geo = Geometry(12);
    part.count = 12;
    model.parts = {part};
    model.min[0] = model.min[1] = model.min[2] = -1;
    model.max[0] = model.max[1] = model.max[2] = 1;
    SpaceView::Mesh stored = proc;
    // The record points at this World's own model, and the installer at its device, so a World has
    // to stay where it was built.
    stored.model = &model;
    view.hullCache[3] = stored;
    viewProj =
        Perspective(0.5f, 1.5f, 0.1f, 500) * LookAt({0, 30, 60}, {0, 0, 0}, {0, 1, 0}, nullptr, nullptr, nullptr);
    light = {{0.3f, 0.8f, 0.2f}, {1.5f, 1.4f, 1.3f}, {0.2f, 0.25f, 0.3f}, {0.1f, 0.1f, 0.08f}};
  }
  test::FakeDevice dev;
  // The order of the members matters: the device is built and installed before the view, and
  // destruction runs in reverse, so the view goes while the device still exists.
  test::Install in{&dev};
  SpaceView view;
  render::Model model;
  // The buffer has room for 4 bytes an index but no contents, since the tests compare only handles
  // and counts.
  std::uint32_t Geometry(int indices) {
    const std::uint32_t g = dev.CreateGeometry(nullptr, 0, nullptr, 0);
    dev.GeometryIndex(g, dev.CreateBuffer(4u * indices, nullptr, rhi::Usage::Static));
    return g;
  }
  std::uint32_t hullGeo = 0;
  Mat4 viewProj;
  SpaceView::WorldLight light;

  std::vector<spacetest::DrawSnap> Draw(std::uint32_t cls, Vec3 pos, float engine, float ground, double t = 12.5) {
    // Drops the calls of Init and of an earlier frame, so the replay and the upload count cover
    // this frame alone.
    dev.ResetCalls();
    view.DrawShipWorld(viewProj, {0, 30, 60}, light, cls, pos, 0.3f, engine, t, ground);
    return spacetest::Replay(dev);
  }
  // Quads of the effect upload, as (centre, half-size, alpha).
  struct Puff {
    Vec3 c;
    float alpha;
  };
  std::vector<Puff> Puffs() const {
    std::vector<Puff> out;
    // Without an upload in this frame there are no quads, whatever the buffer holds.
    if (dev.Count("BufferData") == 0) return out;
    const auto& bytes = dev.BufferOf(view.fxBuffer)->data;
    const float* f = reinterpret_cast<const float*>(bytes.data());
    // A quad is 60 floats, six vertices of ten. The first and the last vertex are opposite
    // corners, so their midpoint is the centre; float 8 of the first vertex is the alpha.
    for (std::size_t q = 0; q + 60 <= bytes.size() / 4; q += 60) {
      const Vec3 a{f[q], f[q + 1], f[q + 2]}, b{f[q + 50], f[q + 51], f[q + 52]};
      EXPECT_EQ(f[q + 9], 1.0f);
      out.push_back({Scale(Add(a, b), 0.5f), f[q + 8]});
    }
    return out;
  }
};

TEST(SpaceWorld, HullOnlyWhenLandedEffectsWhileTheEngineRuns) {
  struct Case {
    const char* what;
    float y, engine, ground;
    std::size_t quads;
  };
  const Case cases[] = {
      {"landed", 4, 0.1f, -1e9f, 0},
      {"engine idle above ground", 9, 0.5f, 4, 0},
      {"engine on, no ground", 9, 1, -1e8f, 0},
      {"on the ground: dust ring only", 4, 1, 4, 56},
      {"half a hundredth above it: still no column", 4.005f, 1, 4, 56},
      {"flying: six exhaust glows and the dust", 9, 1, 4, 62},
  };
  // Effects need both an engine value of 1 and a real ground height. The dust ring is 56 quads and
  // the column adds 6, which makes 62; at 4.005 over ground 4 the gap is too small for a column.
  for (const Case& c : cases) {
    World w;
    const auto draws = w.Draw(1, {5, c.y, -3}, c.engine, c.ground);
    // All effects share one draw after the hull, so 62 quads give a second draw of 372 vertices.
    ASSERT_EQ(draws.size(), c.quads ? 2u : 1u) << c.what;
    EXPECT_EQ(draws[0].program, w.view.shipProgram) << c.what;
    EXPECT_EQ(draws[0].geometry, w.hullGeo) << c.what;
    EXPECT_EQ(draws[0].count, 36) << c.what;
    EXPECT_EQ(w.Puffs().size(), c.quads) << c.what;
    if (c.quads) {
      EXPECT_EQ(draws[1].program, w.view.fxProgram) << c.what;
      EXPECT_EQ(draws[1].count, static_cast<int>(c.quads * 6)) << c.what;
    }
    // The frame has to leave no geometry bound, depth writes on and blending off, with or without
    // effects.
    EXPECT_EQ(w.dev.state.geometry, 0u) << c.what;
    EXPECT_TRUE(w.dev.state.depthWrite) << c.what;
    EXPECT_FALSE(w.dev.state.blend) << c.what;
    EXPECT_TRUE(w.dev.errors.empty()) << c.what << ": " << (w.dev.errors.empty() ? "" : w.dev.errors[0]);
  }
}

TEST(SpaceWorld, ExhaustColumnAndDustRing) {
  World w;
  w.Draw(1, {5, 9, -3}, 1, 4, 12.5);
  const auto puffs = w.Puffs();
  ASSERT_EQ(puffs.size(), 62u);
  // The column stands on the vertical through the ship between it and the ground, brightest at the top.
  for (int k = 0; k < 6; ++k) {
    EXPECT_NEAR(puffs[k].c.x, 5, 1e-4f);
    EXPECT_NEAR(puffs[k].c.z, -3, 1e-4f);
    // The gap of 5 is cut into six equal slices with a glow in the middle of each: the first at 9
    // - 5/12 = 8.58, the last at 9 - 55/12 = 4.42.
    EXPECT_NEAR(puffs[k].c.y, 9 - 5 * (2 * k + 1) / 12.0f, 1e-4f);
    if (k) { EXPECT_LT(puffs[k].alpha, puffs[k - 1].alpha); }
  }
  // The dust lies on the ground around the ship, within 1.22 lengths, faded by the height (1 - 5 / 32).
  for (int i = 6; i < 62; ++i) {
    // Adding 3 takes off the ship's z of -3. With length 20 the radius then runs from 2.4 to 24.4
    // and the height from 4.2 to 5.6.
    const float dx = puffs[i].c.x - 5, dz = puffs[i].c.z + 3;
    const float r = std::sqrt(dx * dx + dz * dz);
    EXPECT_GE(r, 0.12f * 20 - 1e-3f);
    EXPECT_LE(r, 1.22f * 20 + 1e-3f);
    EXPECT_GE(puffs[i].c.y, 4 + 0.01f * 20 - 1e-3f);
    EXPECT_LE(puffs[i].c.y, 4 + 0.08f * 20 + 1e-3f);
    EXPECT_LE(puffs[i].alpha, 0.22f * (1 - 5 / 32.0f) + 1e-6f);
  }
}

TEST(SpaceWorld, DustFadesWithHeight) {
  struct Case {
    float height;
    bool visible;
  };
  // The fade is 1 - height / 32, so it reaches zero at 32. The invisible dust is still uploaded,
  // which is why the quad count stays 62 there.
  for (const Case& c : {Case{0, true}, Case{20, true}, Case{32, false}, Case{80, false}}) {
    World w;
    w.Draw(1, {0, 4 + c.height, 0}, 1, 4);
    float most = 0;
    const auto puffs = w.Puffs();
    ASSERT_EQ(puffs.size(), c.height > 0 ? 62u : 56u);
    // The column comes first in the upload, so the last 56 quads are the dust in either case: from
    // index 6 of 62, or from index 0 of 56.
    for (std::size_t i = puffs.size() - 56; i < puffs.size(); ++i) most = std::max(most, puffs[i].alpha);
    EXPECT_EQ(most > 0, c.visible) << c.height;
  }
}

TEST(SpaceWorld, PlacementRestsTheHullOnTheGivenHeight) {
  struct Case {
    const char* what;
    std::uint32_t cls;
    float scale, yShift;
  };
  const Case cases[] = {
      {"procedural hull floats 0.12 of its length up", 1, 1, 0.12f * 20},
      {"deck-plan hull stands on its lowest floor", 2, 0.5f, 1.5f * 0.5f},
  };
  for (const Case& c : cases) {
    World w;
    // A low engine value and no ground leave the hull as the only draw.
    const auto draws = w.Draw(c.cls, {5, 9, -3}, 0.1f, -1e9f);
    ASSERT_EQ(draws.size(), 1u);
    // The matrix is stored by columns, so entries 12 to 14 are the position. The deck-plan hull's
    // floor at -1.5 scaled by 0.5 lifts it 0.75, to 9.75; the procedural hull goes up 2.4, to
    // 11.4.
    const auto& m = draws[0].u.at("uModel");
    const float a = 0.3f;
    EXPECT_NEAR(m[0], c.scale * std::cos(a), 1e-5f) << c.what;
    EXPECT_NEAR(m[2], -c.scale * std::sin(a), 1e-5f) << c.what;
    EXPECT_NEAR(m[5], c.scale, 1e-5f) << c.what;
    EXPECT_NEAR(m[8], c.scale * std::sin(a), 1e-5f) << c.what;
    EXPECT_NEAR(m[12], 5, 1e-5f) << c.what;
    EXPECT_NEAR(m[13], 9 + c.yShift, 1e-5f) << c.what;
    EXPECT_NEAR(m[14], -3, 1e-5f) << c.what;
    EXPECT_NEAR(draws[0].u.at("uEngine")[0], 0.1f, 1e-6f);
    EXPECT_EQ(draws[0].u.at("uNight")[0], 0);
    EXPECT_NEAR(draws[0].u.at("uTime")[0], 12.5f, 1e-6f);
    EXPECT_EQ(draws[0].u.at("uLightDir"), (std::vector<float>{0.3f, 0.8f, 0.2f}));
    EXPECT_EQ(draws[0].u.at("uAmbGround"), (std::vector<float>{0.1f, 0.1f, 0.08f}));
    EXPECT_EQ(draws[0].u.at("uAccent"), (std::vector<float>{0.25f, 0.75f, 1.0f}));
  }
}

TEST(SpaceWorld, StoredModelUsesTheHullProgram) {
  World w;
  // Class 3 has a procedural geometry as well as a model; the model's part has to win, while the
  // effects stay the same.
  const auto draws = w.Draw(3, {0, 4, 0}, 1, 4);
  ASSERT_EQ(draws.size(), 2u);
  EXPECT_EQ(draws[0].program, w.view.hullProgram);
  EXPECT_EQ(draws[0].geometry, w.model.parts[0].geo);
  EXPECT_EQ(draws[0].u.at("uDamage")[0], 0);
  EXPECT_EQ(draws[0].u.at("uLightCol"), (std::vector<float>{1.5f, 1.4f, 1.3f}));
  EXPECT_EQ(draws[1].program, w.view.fxProgram);
}

TEST(SpaceWorld, NothingWithoutTheShipProgramNoEffectsWithoutTheFxProgram) {
  for (const char* missing : {"ship", "space fx"}) {
    test::FakeDevice dev;
    // Has to come before Init, which creates the programs.
    dev.failPrograms.insert(missing);
    test::Install in{&dev};
    SpaceView view;
    view.Init();
    dev.ResetCalls();
    // Height 9 over ground 4 with the engine at 1 would normally give both hull and effects, so a
    // missing draw comes from the failed program.
    view.DrawShipWorld(Perspective(0.5f, 1, 0.1f, 100), {0, 5, 5}, {}, 0, {0, 9, 0}, 0, 1, 1.0, 4);
    EXPECT_EQ(dev.Count("Draw"), 0) << missing;
    EXPECT_EQ(dev.Count("DrawIndexed"), std::string(missing) == "ship" ? 0 : 1) << missing;
  }
}

}  // namespace
