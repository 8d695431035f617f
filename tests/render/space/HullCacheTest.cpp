// The hull cache of the space view (source choice, the record's values, the OBJ dump), the "hulls.txt" table, the
// stored hull models and their drawing.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "render/space/HullBuild.h"
#include "render/space/SpaceView.h"
#include "tests/render/LogLines.h"
#include "tests/support/DeckFixtures.h"
#include "tests/support/FakeDevice.h"
#include "tests/support/ModelFixtures.h"
#include "tests/support/WorldFixtures.h"

namespace {

using render::SpaceView;
using test::DeckPlan;

// One deck of side 12 with a block of x0..x1, y0..y1 floor tiles.
std::string BlockPlan(int x1, int y1) {
  DeckPlan p = DeckPlan::Make(1, 12, 1);
  p.Fill(0, 0, 0, x1, y1, 460);
  return test::DeckBytes(p);
}

// The bounds are handed to VlmBytes apart from the box's own vertices, so the scaling tests rest
// on the stated min and max and not on the geometry.
std::string BoxModel(std::array<float, 3> min, std::array<float, 3> max) {
  test::VlmPart part;
  part.rgba = {0.2f, 0.4f, 0.6f, 1.0f};
  part.emissive = {0.1f, 0.2f, 0.3f};
  test::AddBox(part, {0, 0, 0}, {1, 1, 1});
  return test::VlmBytes('2', min, max, {part});
}

// Declared in this order because members are destroyed in reverse: the view goes first, then the
// installation, then the device it points to.
struct Space {
  test::FakeDevice dev;
  test::Install in{&dev};
  SpaceView view;
};

// A file that cannot be opened gives an empty list, which the caller's check of the line count
// then reports.
std::vector<std::string> ReadLines(const std::string& path) {
  std::ifstream f(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(f, line);) lines.push_back(line);
  return lines;
}

// Classes 800 and 801 stay procedural although each has a usable plan. Class 905 takes its hull
// from map900 and 548 from map1011, even though a plan under their own number lies in the folder.
TEST(HullCache, SourceOfEachClass) {
  const std::string dir = test::FreshFolder("hullcache");
  const std::string plan = BlockPlan(9, 5);  // 60 columns, span 9: 20 long
  for (const char* map : {"map800", "map801", "map900", "map905", "map548"})
    test::WriteBytes(dir + "maps/" + map + ".deck", plan);
  test::WriteBytes(dir + "maps/map1011.deck", test::DeckBytes(test::ShipPlan1011()));
  // Keeps the 12-byte header of a good plan and follows it with 12 x 12 empty cells of 4 bytes:
  // the file reads well but has no footprint, so class 7 falls back to the procedural hull.
  test::WriteBytes(dir + "maps/map7.deck", BlockPlan(4, 5).substr(0, 12) + std::string(4 * 144, '\0'));
  {
    // 6 x 5 tiles less one corner, just below the 30 columns a deck hull needs.
    DeckPlan small = DeckPlan::Make(1, 12, 1);  // 29 columns
    small.Fill(0, 0, 0, 5, 4, 460);
    small.At(0, 5, 4) = 0;
    test::WriteBytes(dir + "maps/map9.deck", test::DeckBytes(small));
  }
  Space s;
  s.view.dataDir = dir;
  // 800 and 801 have plans that are not used, 7 has an empty one, 9 one that is too small, and 12
  // has no file. A level height of 0 with 1 tile per unit is how a hull without deck data shows.
  for (std::uint32_t cls : {800u, 801u, 7u, 9u, 12u}) {
    const SpaceView::Mesh& m = s.view.ShipMesh(cls);
    EXPECT_FLOAT_EQ(m.length, render::hull::ShipLength(cls)) << cls;
    EXPECT_EQ(m.levelHeight, 0) << cls;
    EXPECT_EQ(m.deck0, 0) << cls;
    EXPECT_EQ(m.tilesPerUnit, 1) << cls;
    EXPECT_EQ(m.model, nullptr) << cls;
    EXPECT_GT(m.indexCount, 0) << cls;
  }
  // Has to come before 905 and 548 are requested, since both of those log this text.
  EXPECT_EQ(logcheck::LogCount("hull built from deck plan"), 0);

  const SpaceView::Mesh& m905 = s.view.ShipMesh(905);
  EXPECT_EQ(logcheck::LogCount("Ship class 905: hull built from deck plan map900 (20.0 long)"), 1);
  EXPECT_FLOAT_EQ(m905.length, 20);
  // 20 units over 10 tiles make a tile 2 long. A level is 3 tiles high, so 6, and the floor of a
  // one-deck ship lies 1.5 tiles below the middle, so -3.
  EXPECT_FLOAT_EQ(m905.levelHeight, 6);
  EXPECT_FLOAT_EQ(m905.deck0, -3);
  EXPECT_FLOAT_EQ(m905.tilesPerUnit, 0.5f);

  const SpaceView::Mesh& m548 = s.view.ShipMesh(548);
  EXPECT_EQ(logcheck::LogCount("Ship class 548: hull built from deck plan map1011 (22.0 long)"), 1);
  // 22 units over 20 tiles give 1.1 per tile, hence a level of 3 x 1.1. With three decks the
  // lowest floor is at -1.5 x 3 x 1.1 = -4.95.
  EXPECT_NEAR(m548.levelHeight, 3.3f, 1e-5);
  EXPECT_NEAR(m548.deck0, -1.5f * 3 * 1.1f, 1e-5);
  EXPECT_NEAR(m548.tilesPerUnit, 20 / 22.0f, 1e-5);

  // Without a data folder every class is procedural.
  Space bare;
  EXPECT_EQ(bare.view.ShipMesh(905).levelHeight, 0);
  EXPECT_FLOAT_EQ(bare.view.ShipMesh(548).length, render::hull::ShipLength(548));
}

TEST(HullCache, SecondRequestBuildsNothing) {
  Space s;
  SpaceView::Mesh& first = s.view.ShipMesh(4);
  EXPECT_EQ(first.indexCount, 3 * 3052);
  EXPECT_EQ(first.mounts.size(), 5u);
  const test::FakeDevice::Geometry* g = s.dev.GeometryOf(first.geo);
  ASSERT_TRUE(g);
  EXPECT_EQ(g->index, first.ibo);
  // A vertex is 11 floats of 4 bytes, so 44 bytes each.
  EXPECT_EQ(s.dev.BufferOf(first.vbo)->data.size(), 1773u * 44);
  // An unchanged number of device calls after the second request shows that nothing was created or
  // uploaded again.
  const std::size_t calls = s.dev.calls.size();
  SpaceView::Mesh& again = s.view.ShipMesh(4);
  EXPECT_EQ(&again, &first);
  EXPECT_EQ(s.dev.calls.size(), calls);
  EXPECT_EQ(s.view.hullCache.size(), 1u);
}

TEST(HullCache, StoredModelKeepsMeshAndMounts) {
  const std::string dir = test::FreshFolder("hullmodel");
  test::WriteBytes(dir + "maps/map1011.deck", test::DeckBytes(test::ShipPlan1011()));
  // Two classes share model 3: one with a procedural hull (4), one with a hull from a deck plan
  // (548).
  test::WriteBytes(dir + "hulls.txt", "548 3\n4 3\n");
  test::WriteBytes(dir + "models/3.vlm", BoxModel({-1, -0.5f, -4}, {1, 1.5f, 4}));
  Space s;
  s.view.dataDir = dir;
  // HullModel returns null while this program is unset, so it must exist before the mesh is
  // requested.
  s.view.hullProgram = s.dev.CreateProgram("v", "f", "hull");
  const SpaceView::Mesh& m = s.view.ShipMesh(4);
  ASSERT_NE(m.model, nullptr);
  EXPECT_EQ(m.mounts.size(), 5u);
  EXPECT_EQ(m.indexCount, 3 * 3052);
  EXPECT_EQ(m.levelHeight, 1);
  // The model scaled so that its largest extent (8) is the length: its bottom at -0.5 x 2 x L / 8.
  EXPECT_NEAR(m.deck0, -0.5f * 2 * m.length / 8, 1e-5);
  EXPECT_EQ(logcheck::LogCount("Ship class 4: original hull model 3"), 1);

  const SpaceView::Mesh& d = s.view.ShipMesh(548);
  // m is read again after another class was added, so entries of the hull cache must not move when
  // it grows.
  EXPECT_EQ(d.model, m.model);
  EXPECT_EQ(logcheck::LogCount("Ship class 548: hull built from deck plan map1011"), 1);
  // The stored model replaces the plan's level height of 3.3 by 1, while the tile scale below
  // still comes from the plan.
  EXPECT_EQ(d.levelHeight, 1);
  EXPECT_FLOAT_EQ(d.tilesPerUnit, 20 / 22.0f);
}

TEST(HullCache, ObjDump) {
  // A dump folder longer than any fixed path buffer: the file lands under its full name.
  std::string dir = test::FreshFolder("hulldump");
  // Each folder name stays at 200 characters because common file systems limit a single name to
  // 255; only the whole path gets long.
  for (int i = 0; i < 4; ++i) dir += std::string(200, static_cast<char>('a' + i)) + "/";
  std::filesystem::create_directories(dir);
  ASSERT_GT(dir.size(), 600u);
  // The closing slash is cut off, so the dump itself has to put one between folder and file name.
  setenv("OVRN_HULL_DUMP", dir.substr(0, dir.size() - 1).c_str(), 1);
  Space s;
  s.view.ShipMesh(4);
  // Cleared at once, or later tests in the same process would write dumps too.
  unsetenv("OVRN_HULL_DUMP");
  const std::vector<std::string> lines = ReadLines(dir + "hull_4.obj");
  // One line per vertex, then one per triangle. It must stop here on a mismatch, since the code
  // below indexes into the list.
  ASSERT_EQ(lines.size(), 1773u + 3052u);
  render::hull::B b;
  float length;
  std::vector<render::HullMount> mounts;
  // Builds the same class again directly, as the reference for the dumped positions and indices.
  render::hull::GenShip(b, 4, &length, &mounts);
  char first[128];
  std::snprintf(first, sizeof first, "v %f %f %f", b.verts[0], b.verts[1], b.verts[2]);
  EXPECT_EQ(lines[0], first);
  unsigned lo = ~0u, hi = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i < 1773) {
      // rfind with start 0 can match only at the beginning of the line, so this is a prefix test.
      ASSERT_EQ(lines[i].rfind("v ", 0), 0u) << i;
      continue;
    }
    unsigned a, c, e;
    ASSERT_EQ(std::sscanf(lines[i].c_str(), "f %u %u %u", &a, &c, &e), 3) << lines[i];
    lo = std::min({lo, a, c, e});
    hi = std::max({hi, a, c, e});
  }
  // OBJ counts vertices from 1, so the indices must span 1 to 1773; a dump of the raw indices
  // would start at 0.
  EXPECT_EQ(lo, 1u);
  EXPECT_EQ(hi, 1773u);
  EXPECT_EQ(lines[1773], "f " + std::to_string(b.indices[0] + 1) + " " + std::to_string(b.indices[1] + 1) + " " +
                             std::to_string(b.indices[2] + 1));
}

TEST(HullCache, LongDataFolderStillFindsThePlan) {
  std::string dir = test::FreshFolder("hulllong");
  for (int i = 0; i < 3; ++i) dir += std::string(200, static_cast<char>('k' + i)) + "/";
  ASSERT_GT(dir.size(), 512u);
  test::WriteBytes(dir + "maps/map905.deck", BlockPlan(9, 5));
  test::WriteBytes(dir + "maps/map900.deck", BlockPlan(9, 5));
  Space s;
  s.view.dataDir = dir;
  // 6 is the level height of the plan-built hull; a path cut short would miss the plan and leave
  // the procedural hull's 0.
  EXPECT_FLOAT_EQ(s.view.ShipMesh(905).levelHeight, 6);
}

TEST(HullTable, Pairs) {
  struct Case {
    const char* what;
    std::string text;
    std::map<std::uint32_t, std::uint32_t> table;
  };
  const std::vector<Case> cases = {
      {"later pair wins", "1 2\n3 4\n1 5\n", {{1, 5}, {3, 4}}},
      {"any white space", " 1\t2\r\n\n3\n4", {{1, 2}, {3, 4}}},
      {"bad token ends the reading", "1 2 x 3 4 5", {{1, 2}}},
      {"a class without its model", "1 2 3", {{1, 2}}},
      {"a comment is a bad token", "# ships\n1 2", {}},
      {"a negative number is not unsigned", "1 2 -3 4", {{1, 2}}},
      {"too large for 32 bits", "4294967295 1 4294967296 2", {{4294967295u, 1}}},
      {"empty", "", {}},
  };
  for (const Case& c : cases) {
    std::map<std::uint32_t, std::uint32_t> table;
    // A bad token is no error to the caller: the pairs read before it stay in the table, and a
    // class whose model number is missing is dropped.
    render::hull::ReadHullTable(c.text.data(), c.text.size(), &table);
    EXPECT_EQ(table, c.table) << c.what;
  }
}

TEST(HullModel, SharedLoadedOnceAndMissingRemembered) {
  const std::string dir = test::FreshFolder("hullmodels");
  // Covers a shared model (3), one without parts (4) and two without a file (5 and 6). The "x"
  // hides the pair for 15.
  test::WriteBytes(dir + "hulls.txt", "10 3\n11 3\n12 4\n13 5\n14 6 x 15 3\n");
  test::WriteBytes(dir + "models/3.vlm", BoxModel({-1, -1, -1}, {1, 1, 1}));
  test::WriteBytes(dir + "models/4.vlm", test::VlmBytes('2', {0, 0, 0}, {1, 1, 1}, {}));  // no parts
  Space s;
  s.view.dataDir = dir;
  // Without the "hull" program there is no stored model.
  EXPECT_EQ(s.view.HullModel(10), nullptr);
  // The null above must not have been remembered for class 10, which now gets its model.
  s.view.hullProgram = s.dev.CreateProgram("v", "f", "hull");
  const render::Model* a = s.view.HullModel(10);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->parts.size(), 1u);
  EXPECT_EQ(s.view.HullModel(12), nullptr);  // loads without parts
  // Read once: later changes on disk are not seen.
  std::filesystem::remove(dir + "models/3.vlm");
  // Model 4 now has a part, so a reload would show up as a non-null result for class 12.
  test::WriteBytes(dir + "models/4.vlm", BoxModel({-1, -1, -1}, {1, 1, 1}));
  test::WriteBytes(dir + "hulls.txt", "16 3\n");
  EXPECT_EQ(s.view.HullModel(11), a);
  EXPECT_EQ(s.view.HullModel(12), nullptr);  // cached as missing, not reloaded
  EXPECT_EQ(s.view.HullModel(13), nullptr);  // no such file
  EXPECT_EQ(s.view.HullModel(14), nullptr);  // listed, but its model file is missing
  EXPECT_EQ(s.view.HullModel(15), nullptr);  // after the bad token
  EXPECT_EQ(s.view.HullModel(16), nullptr);  // the table was read once
  // Keyed by model and not by class: 3, 4, 5 and 6, with the three failed ones kept as entries.
  EXPECT_EQ(s.view.modelCache.size(), 4u);
  EXPECT_EQ(s.view.classTable, (std::map<std::uint32_t, std::uint32_t>{{10, 3}, {11, 3}, {12, 4}, {13, 5}, {14, 6}}));
}

Mat4 Translate(float x, float y, float z) {
  Mat4 m;
  m.m[0] = m.m[5] = m.m[10] = m.m[15] = 1;
  m.m[12] = x;
  m.m[13] = y;
  m.m[14] = z;
  return m;
}
// Column-major: the translation sits in elements 12 to 14. The w row is ignored, which is enough
// here because neither matrix projects.
Vec3 Apply(const std::vector<float>& m, Vec3 p) {
  return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
          m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
}

TEST(HullModel, DrawHullUniformsAndTransform) {
  Space s;
  const std::uint32_t prog = s.dev.CreateProgram("v", "f", "hull");
  s.view.hullProgram = prog;
  s.dev.UseProgram(prog);
  render::Model model;
  model.min[0] = -1;
  model.min[1] = -2;
  model.min[2] = -3;
  model.max[0] = 3;
  model.max[1] = 2;
  model.max[2] = 5;
  render::SubMesh plain, textured;
  plain.geo = 7;
  plain.count = 36;
  plain.rgba[0] = 0.25f;
  plain.emissive[2] = 0.5f;
  textured.geo = 8;
  textured.count = 12;
  textured.tex = 20777;
  model.parts = {plain, textured};
  SpaceView::Mesh mesh;
  mesh.length = 16;  // largest extent 8: scale 2
  mesh.model = &model;
  const Mat4 vp = Translate(0, 0, -100);
  // For the corner (3, 2, 5): less the centre it is (2, 2, 4), doubled (4, 4, 8), after the half
  // turn (-4, 4, -8), and moved by 10 in x (6, 4, -8).
  s.view.DrawHull(mesh, vp, Translate(10, 0, 0), 0.3f);

  const std::vector<float>* world = s.dev.Uniform(prog, "uModel");
  const std::vector<float>* mvp = s.dev.Uniform(prog, "uMVP");
  ASSERT_TRUE(world && mvp);
  struct Case {
    Vec3 in, out;
  };
  // Centre (1, 0, 1) to the ship's origin; x and z turned half a turn; scaled by 2.
  for (const Case& c : {Case{{1, 0, 1}, {10, 0, 0}}, Case{{3, 2, 5}, {6, 4, -8}}, Case{{-1, -2, -3}, {14, -4, 8}}}) {
    const Vec3 w = Apply(*world, c.in), v = Apply(*mvp, c.in);
    EXPECT_NEAR(w.x, c.out.x, 1e-5);
    EXPECT_NEAR(w.y, c.out.y, 1e-5);
    EXPECT_NEAR(w.z, c.out.z, 1e-5);
    // The view-projection only shifts z by -100, so this shows that it is applied after the world
    // transform.
    EXPECT_NEAR(v.z, c.out.z - 100, 1e-4);
  }
  EXPECT_EQ(*s.dev.Uniform(prog, "uTex"), std::vector<float>{0});
  EXPECT_EQ(*s.dev.Uniform(prog, "uDamage"), std::vector<float>{0.3f});
  // Per part: texture, flag, colours, geometry, draw; the last part's values stay.
  std::vector<std::string> ops;
  for (const test::Call& c : s.dev.calls)
    if (c.op == "BindTexture" || c.op == "BindGeometry" || c.op == "DrawIndexed") ops.push_back(c.Str());
  // The part without a texture still binds 0, so it cannot inherit the texture of an earlier draw.
  EXPECT_EQ(ops, (std::vector<std::string>{"BindTexture(0,0)", "BindGeometry(7)", "DrawIndexed(0,36,0)",
                                           "BindTexture(0,20777)", "BindGeometry(8)", "DrawIndexed(0,12,0)"}));
  EXPECT_EQ(*s.dev.Uniform(prog, "uHasTex"), std::vector<float>{1});
  EXPECT_EQ(*s.dev.Uniform(prog, "uDiffuse"), (std::vector<float>{1, 1, 1, 1}));
  EXPECT_EQ(*s.dev.Uniform(prog, "uEmis"), (std::vector<float>{0, 0, 0}));
  const std::vector<const test::Call*> hasTex = s.dev.Find("SetInt");
  ASSERT_GE(hasTex.size(), 3u);  // uTex, then uHasTex per part
  // Entry 0 is uTex, so entry 1 is the flag of the untextured part.
  EXPECT_EQ(hasTex[1]->args.back(), 0);
  const std::vector<const test::Call*> diffuse = s.dev.Find("SetVec4");
  ASSERT_EQ(diffuse.size(), 2u);
  EXPECT_EQ(diffuse[0]->floats, (std::vector<float>{0.25f, 1, 1, 1}));

  // A model that is a single point is scaled with 0.01.
  render::Model dot;
  dot.min[0] = dot.max[0] = 1;
  dot.parts = {plain};
  SpaceView::Mesh tiny;
  tiny.length = 0.5f;
  tiny.model = &dot;
  s.view.DrawHull(tiny, vp, Translate(0, 0, 0), 0);
  // With no extent, 0.01 stands in as the divisor: 0.5 / 0.01 = 50. The half turn makes x and z
  // negative, and the centre at x = 1 turns into a shift of +50.
  world = s.dev.Uniform(prog, "uModel");
  EXPECT_NEAR((*world)[0], -50, 1e-3);
  EXPECT_NEAR((*world)[5], 50, 1e-3);
  EXPECT_NEAR((*world)[10], -50, 1e-3);
  EXPECT_NEAR((*world)[12], 50, 1e-3);
}

}  // namespace
