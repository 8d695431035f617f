// World programs and shared meshes on the recording fake device: build order, the log line,
// the result, and the box, sphere and water arrays.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "render/world/WorldView.h"
#include "tests/render/LogLines.h"
#include "tests/support/FakeDevice.h"

namespace {

using logcheck::LogCount;
using render::MeshArrays;
using render::WorldView;

// Runs WorldView::Init on a device that records its calls, then compares the recorded programs,
// buffers and geometries, the log line and the result with fixed expectations. The fake must be
// installed before Init, and it is declared ahead of the view so that it outlives it. The second
// test makes chosen programs fail to separate those Init cannot do without from those it only
// reports. The last two tests need no device: they take the box, sphere and water arrays straight
// from their builders and check positions, normals and winding.
TEST(WorldInit, ProgramsInTableOrderThenMeshes) {
  test::FakeDevice dev;
  test::Install in(&dev);
  WorldView v;
  ASSERT_TRUE(v.Init());
  std::vector<std::string> names;
  for (const test::Call* c : dev.Find("CreateProgram")) names.push_back(c->text);
  const std::vector<std::string> want = {"terrain",       "worldtex", "object", "regular people", "people",
                                         "people shadow", "building", "sky",    "water",          "nature",
                                         "nature shadow", "shadow",   "deck"};
  EXPECT_EQ(names, want);
  // Box, sphere, water: each a vertex buffer, an index buffer and a geometry.
  std::vector<std::string> ops;
  // Other calls are left out, so each mesh gives a run of five: two CreateBuffer, then
  // CreateGeometry, GeometryBuffer and GeometryIndex. Three meshes make 15 entries and the 42
  // plant meshes 210 more.
  for (const test::Call& c : dev.calls)
    if (c.op == "CreateBuffer" || c.op == "CreateGeometry" || c.op == "GeometryBuffer" || c.op == "GeometryIndex")
      ops.push_back(c.op);
  ASSERT_EQ(ops.size(), 15u + 42u * 5u);  // then the vegetation library's 42 meshes
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(ops[i * 5], "CreateBuffer");
    EXPECT_EQ(ops[i * 5 + 2], "CreateGeometry");
    EXPECT_EQ(ops[i * 5 + 4], "GeometryIndex");
  }
  EXPECT_EQ(v.boxCount, 36u);
  EXPECT_EQ(v.sphereCount, 1008u);
  EXPECT_EQ(v.waterCount, 1536u);
  const test::FakeDevice::Geometry* box = dev.GeometryOf(v.boxGeo);
  ASSERT_NE(box, nullptr);
  ASSERT_EQ(box->slots.size(), 1u);
  // A box vertex is six floats, 24 bytes: the position, then the normal at byte 12. Water below
  // has the position alone, 12 bytes.
  EXPECT_EQ(box->slots[0].stride, 24);
  ASSERT_EQ(box->attribs.size(), 2u);
  EXPECT_EQ(box->attribs[1].offset, 12u);
  const test::FakeDevice::Geometry* water = dev.GeometryOf(v.waterGeo);
  ASSERT_NE(water, nullptr);
  EXPECT_EQ(water->slots[0].stride, 12);
  // 17 x 17 grid points make the 289 vertices.
  EXPECT_EQ(dev.BufferOf(v.waterVbo)->data.size(), 289u * 12);
  EXPECT_EQ(dev.BufferOf(v.boxIbo)->usage, rhi::Usage::Static);
  // The plant programs exist and the vegetation library builds its meshes.
  EXPECT_TRUE(v.natureReady);
  EXPECT_EQ(LogCount("Graphics 0.25: sky ok, water ok, trees/grass ok, shadows ok"), 1);
}

TEST(WorldInit, FailingProgramsAndTheResult) {
  struct Case {
    std::vector<std::string> fail;
    bool result;
    const char* line;
  };
  // Only terrain and object make Init return false, and neither has a word of its own on the log
  // line, which still reads ok throughout. Either plant program failing alone is enough to turn
  // trees/grass to FAILED.
  const Case cases[] = {
      {{"terrain"}, false, "sky ok, water ok, trees/grass ok, shadows ok"},
      {{"object"}, false, "sky ok, water ok, trees/grass ok, shadows ok"},
      {{"sky", "water", "shadow"}, true, "sky FAILED, water FAILED, trees/grass ok, shadows FAILED"},
      {{"nature"}, true, "sky ok, water ok, trees/grass FAILED, shadows ok"},
      {{"nature shadow"}, true, "sky ok, water ok, trees/grass FAILED, shadows ok"},
      {{"worldtex", "deck", "building", "people"}, true, "sky ok, water ok, trees/grass ok, shadows ok"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fail[0]);
    test::FakeDevice dev;
    // The names must be in place before Init, which creates the programs.
    dev.failPrograms.insert(c.fail.begin(), c.fail.end());
    test::Install in(&dev);
    WorldView v;
    EXPECT_EQ(v.Init(), c.result);
    EXPECT_EQ(dev.Count("CreateProgram"), 13) << "a failed program does not stop the others";
    // The vegetation library is built only with both plant programs.
    const bool plants = c.fail[0] != "nature" && c.fail[0] != "nature shadow";
    // Looking at the first name is enough, because a plant program stands alone in its case. The
    // library must also have its atlas texture to count as ready.
    EXPECT_EQ(v.natureReady, plants && v.nature.atlas != 0);
    char line[128];
    std::snprintf(line, sizeof line, c.line, v.natureReady ? "ok" : "FAILED");
    EXPECT_NE(logcheck::LastLog().find(std::string("Graphics 0.25: ") + line), std::string::npos)
        << logcheck::LastLog();
    // The shared meshes are built even in the cases where Init returns false.
    EXPECT_EQ(v.boxCount, 36u);
    EXPECT_EQ(v.natureReady, std::string(c.line).find("trees/grass ok") != std::string::npos);
  }
}

Vec3 At(const MeshArrays& m, std::uint32_t i, int stride) {
  // The stride counts floats, not bytes: 6 for box and sphere with their normals, 3 for water.
  // Sphere vertex 90 thus starts at float 540.
  return {m.vertices[i * stride], m.vertices[i * stride + 1], m.vertices[i * stride + 2]};
}

TEST(WorldInit, BoxFacesOutwardCounterClockwiseFromZeroToOne) {
  const MeshArrays box = render::UnitBox();
  ASSERT_EQ(box.vertices.size(), 24u * 6);
  ASSERT_EQ(box.indices.size(), 36u);
  // Both start outside the range 0 to 1, so the first vertex replaces them.
  float lo = 9, hi = -9;
  // Each face has four corners of its own, 24 in all, because corners shared between faces could
  // not carry separate flat normals.
  for (std::size_t i = 0; i < 24; ++i) {
    const Vec3 p = At(box, static_cast<std::uint32_t>(i), 6);
    lo = std::min(lo, p.y);
    hi = std::max(hi, p.y);
    EXPECT_NEAR(std::fabs(p.x), 0.5f, 1e-6);
    EXPECT_NEAR(std::fabs(p.z), 0.5f, 1e-6);
  }
  EXPECT_FLOAT_EQ(lo, 0);
  EXPECT_FLOAT_EQ(hi, 1);
  for (std::size_t t = 0; t < 36; t += 3) {
    const Vec3 a = At(box, box.indices[t], 6), b = At(box, box.indices[t + 1], 6), c = At(box, box.indices[t + 2], 6);
    const Vec3 u{b.x - a.x, b.y - a.y, b.z - a.z}, w{c.x - a.x, c.y - a.y, c.z - a.z};
    // The cross product of two edges points to the side from which the triangle runs
    // counter-clockwise. Half a unit face gives length 1, so the product with the stored normal is
    // 1 when the winding is right and -1 when it is reversed.
    const Vec3 n{u.y * w.z - u.z * w.y, u.z * w.x - u.x * w.z, u.x * w.y - u.y * w.x};
    const float* fn = &box.vertices[box.indices[t] * 6 + 3];
    EXPECT_GT(n.x * fn[0] + n.y * fn[1] + n.z * fn[2], 0.5f) << "triangle " << t / 3;
    // The stored normal points away from the box centre (0, 0.5, 0).
    const Vec3 mid{(a.x + b.x + c.x) / 3, (a.y + b.y + c.y) / 3 - 0.5f, (a.z + b.z + c.z) / 3};
    // A face lies 0.5 from the centre along its normal, so the expected value is 0.5; an inward
    // normal would give -0.5.
    EXPECT_GT(mid.x * fn[0] + mid.y * fn[1] + mid.z * fn[2], 0.2f);
  }
  // Face order +x, -x, +y, -y, +z, -z.
  const float order[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  // A face takes 4 * 6 = 24 floats, and the normal follows the first three. Face 2 starts at float
  // 48 and has its normal (0, 1, 0) at 51 to 53.
  for (int f = 0; f < 6; ++f)
    for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(box.vertices[f * 24 + 3 + k], order[f][k]);
}

TEST(WorldInit, SphereAndWaterGrid) {
  const MeshArrays s = render::UnitSphere();
  // 13 rows of 15 columns. Each pole is a whole row of 15 vertices at one height, the bottom from
  // index 0 and the top from 180.
  ASSERT_EQ(s.vertices.size(), 195u * 6);
  ASSERT_EQ(s.indices.size(), 1008u);
  for (int j = 0; j < 15; ++j) {
    EXPECT_NEAR(At(s, j, 6).y, 0, 1e-6);
    EXPECT_NEAR(At(s, 180 + j, 6).y, 1, 1e-6);
  }
  for (std::size_t i = 0; i < 195; ++i) {
    const Vec3 p = At(s, static_cast<std::uint32_t>(i), 6);
    // Every vertex lies 0.5 from (0, 0.5, 0), so the sphere stands on the ground like the box and
    // is 1 high.
    EXPECT_NEAR(std::sqrt(p.x * p.x + (p.y - 0.5f) * (p.y - 0.5f) + p.z * p.z), 0.5f, 1e-5);
  }
  // Seam column 14 repeats column 0; the first band's first triangle.
  EXPECT_NEAR(At(s, 15 * 6 + 14, 6).x, At(s, 15 * 6, 6).x, 1e-5);
  // Vertex 15 sits one row above vertex 0, so the first cell splits into 0, 15, 1 and 1, 15, 16.
  EXPECT_EQ(std::vector<std::uint32_t>(s.indices.begin(), s.indices.begin() + 6),
            (std::vector<std::uint32_t>{0, 15, 1, 1, 15, 16}));

  const MeshArrays w = render::WaterGrid();
  ASSERT_EQ(w.vertices.size(), 289u * 3);
  ASSERT_EQ(w.indices.size(), 1536u);
  EXPECT_FLOAT_EQ(At(w, 0, 3).x, -560);
  EXPECT_FLOAT_EQ(At(w, 0, 3).z, -560);
  // 1120 units over 16 cells make steps of 70, from -560 to -490. Index 1 steps along x, and index
  // 17 begins the next row along z.
  EXPECT_FLOAT_EQ(At(w, 1, 3).x, -490);
  EXPECT_FLOAT_EQ(At(w, 17, 3).z, -490);
  EXPECT_FLOAT_EQ(At(w, 288, 3).x, 560);
  EXPECT_FLOAT_EQ(At(w, 288, 3).z, 560);
  for (std::size_t i = 0; i < 289; ++i) EXPECT_EQ(w.vertices[i * 3 + 1], 0);
  // The last cell starts at row 15, column 15: 15 * 17 + 15 = 270. Its neighbour in the next row
  // is 287, and the split follows the sphere's pattern.
  EXPECT_EQ(std::vector<std::uint32_t>(w.indices.end() - 6, w.indices.end()),
            (std::vector<std::uint32_t>{270, 287, 271, 271, 287, 288}));
}

}  // namespace
