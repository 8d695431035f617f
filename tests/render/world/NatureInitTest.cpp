// The vegetation library on the recording fake device: the atlas upload, the 42 mesh uploads in
// order, the log line, a missing texture, and the instanced draws.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "render/world/Nature.h"
#include "render/world/NatureBuild.h"
#include "tests/render/LogLines.h"
#include "tests/support/FakeDevice.h"

namespace {

using logcheck::LogCount;
using render::Nature;

// A device that cannot create textures.
class NoTextures : public test::FakeDevice {
 public:
  // Replaces the fake's own texture creation, so a refused request is counted here. The returned 0
  // is the handle that Init treats as a missing atlas.
  std::uint32_t CreateTexture(const rhi::TexDesc&) override {
    ++refused;
    return 0;
  }
  int refused = 0;
};

// Builds all 42 meshes again on the CPU, so the expected totals come from the mesh builder and not
// from the counters Nature keeps. Three indices make one triangle, and l == 0 is the near LOD.
std::string ExpectedLine(const char* atlas) {
  int nearT = 0, farT = 0;
  for (int k = 0; k < 7; ++k)
    for (int v = 0; v < 3; ++v)
      for (int l = 0; l < 2; ++l)
        (l == 0 ? nearT : farT) += static_cast<int>(render::veg::BuildMesh(k, v, l).indices.size() / 3);
  return "Nature: 42 tree/rock/grass meshes, " + std::to_string(nearT) + " triangles near LOD, " +
         std::to_string(farT) + " far LOD, leaf atlas " + atlas;
}

TEST(NatureInit, UploadsAtlasThenMeshesThenLogs) {
  test::FakeDevice dev;
  test::Install in(&dev);
  Nature n;
  ASSERT_TRUE(n.Init());
  ASSERT_NE(n.atlas, 0u);
  const test::FakeDevice::Texture* tex = dev.TextureOf(n.atlas);
  ASSERT_NE(tex, nullptr);
  EXPECT_EQ(tex->desc.width, 1024);
  EXPECT_EQ(tex->desc.height, 1024);
  EXPECT_EQ(tex->desc.format, rhi::kFmtRGBA8);
  EXPECT_EQ(tex->desc.mip, 2);
  EXPECT_EQ(tex->desc.wrap, 1);
  EXPECT_EQ(tex->desc.aniso, 8.0f);
  EXPECT_EQ(tex->desc.compare, 0);
  EXPECT_EQ(tex->mipsGenerated, 0);
  // Halving 1024 down to 1 gives 11 levels. Each is uploaded explicitly, which is why no mip
  // generation may be recorded.
  ASSERT_EQ(tex->levels.size(), 11u);
  {
    render::veg::Canvas cv;
    render::veg::PaintAtlas(cv);
    const std::vector<std::vector<std::uint8_t>> levels = render::veg::AtlasLevels(cv, nullptr);
    for (int i = 0; i < 11; ++i) {
      // Bytes of a square RGBA level: i = 0 gives 4 << 20 = 4194304 = 1024 * 1024 * 4, and i = 10
      // gives 4, a single pixel.
      EXPECT_EQ(tex->levels.at(i).size(), static_cast<std::size_t>(4 << (2 * (10 - i))));
      EXPECT_TRUE(tex->levels.at(i) == levels[i]) << i;
    }
  }

  // Texture and 11 levels, then per mesh: two buffers, a geometry, slot 0 and the index buffer.
  std::vector<std::string> ops;
  for (const test::Call& c : dev.calls) ops.push_back(c.op);
  // 222 calls exactly, so one extra device call during Init fails here. The assert also keeps the
  // indexing below in range.
  ASSERT_EQ(ops.size(), 12u + 42u * 5u);
  EXPECT_EQ(ops[0], "CreateTexture");
  for (int i = 0; i < 11; ++i) {
    EXPECT_EQ(ops[1 + i], "UpdateTexture");
    EXPECT_EQ(dev.calls[1 + i].args[1], i);
  }
  const std::vector<std::string> mesh = {"CreateBuffer", "CreateBuffer", "CreateGeometry", "GeometryBuffer",
                                         "GeometryIndex"};
  // Mesh m starts at call 12 + 5m, so the last one, m = 41, covers calls 217 to 221.
  for (int m = 0; m < 42; ++m)
    for (int j = 0; j < 5; ++j) ASSERT_EQ(ops[12 + m * 5 + j], mesh[j]) << m;
  EXPECT_EQ(LogCount(ExpectedLine("ok")), 1);

  int nearT = 0;
  for (int k = 0; k < 7; ++k)
    for (int v = 0; v < 3; ++v)
      for (int l = 0; l < 2; ++l) {
        // The trace number packs the three indices: 611 is kind 6, variant 1, far LOD.
        SCOPED_TRACE(k * 100 + v * 10 + l);
        const Nature::Mesh& m = n.meshes[k][v][l];
        const render::veg::Builder b = render::veg::BuildMesh(k, v, l);
        EXPECT_EQ(m.count, b.indices.size());
        if (l == 0) nearT += static_cast<int>(m.count / 3);
        const test::FakeDevice::Buffer* vbo = dev.BufferOf(m.vbo);
        const test::FakeDevice::Buffer* ibo = dev.BufferOf(m.ibo);
        ASSERT_TRUE(vbo && ibo);
        // Vertices are 4-byte floats. The sizes must match before the memcmp, which reads that
        // many bytes from both sides.
        ASSERT_EQ(vbo->data.size(), b.vertices.size() * 4);
        EXPECT_EQ(std::memcmp(vbo->data.data(), b.vertices.data(), vbo->data.size()), 0);
        ASSERT_EQ(ibo->data.size(), b.indices.size() * 4);
        EXPECT_EQ(vbo->usage, rhi::Usage::Static);
        const test::FakeDevice::Geometry* g = dev.GeometryOf(m.geo);
        ASSERT_NE(g, nullptr);
        ASSERT_EQ(g->attribs.size(), 8u);
        ASSERT_EQ(g->slots.size(), 2u);
        // Both strides are 12 floats: 3 + 3 + 3 + 2 + 1 per vertex, and three groups of 4 per
        // instance.
        EXPECT_EQ(g->slots[0].stride, 48);
        EXPECT_EQ(g->slots[0].perInstance, 0);
        EXPECT_EQ(g->slots[1].stride, 48);
        EXPECT_EQ(g->slots[1].perInstance, 1);
        // Init fills slot 0 only; the instance buffer goes into slot 1 at each Draw.
        EXPECT_EQ(g->buffers[0], m.vbo);
        EXPECT_EQ(g->index, m.ibo);
      }
  EXPECT_EQ(n.nearTriangles, nearT);
  const test::FakeDevice::Geometry* g = dev.GeometryOf(n.meshes[0][0][0].geo);
  // Columns are location, components, slot and byte offset. Offsets restart at 0 in slot 1 because
  // it reads another buffer.
  const unsigned kLoc[8][4] = {{0, 3, 0, 0},  {1, 3, 0, 12}, {2, 3, 0, 24}, {3, 2, 0, 36},
                               {4, 1, 0, 44}, {5, 4, 1, 0},  {6, 4, 1, 16}, {7, 4, 1, 32}};
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(g->attribs[i].location, kLoc[i][0]);
    EXPECT_EQ(g->attribs[i].components, kLoc[i][1]);
    EXPECT_EQ(g->attribs[i].slot, kLoc[i][2]);
    EXPECT_EQ(g->attribs[i].offset, kLoc[i][3]);
  }
  EXPECT_TRUE(dev.errors.empty());
}

// A failed atlas makes Init return false, yet all 42 meshes are still built and the log line is
// still written.
TEST(NatureInit, MissingTextureSkipsTheUploads) {
  NoTextures dev;
  test::Install in(&dev);
  Nature n;
  EXPECT_FALSE(n.Init());
  EXPECT_EQ(dev.refused, 1);
  EXPECT_EQ(n.atlas, 0u);
  EXPECT_EQ(dev.Count("UpdateTexture"), 0);
  EXPECT_EQ(dev.Count("CreateGeometry"), 42);
  EXPECT_NE(n.meshes[6][2][1].geo, 0u);
  EXPECT_EQ(LogCount(ExpectedLine("missing")), 1);
  EXPECT_TRUE(dev.errors.empty());
}

TEST(NatureDraw, InstancedDrawsOfOneMesh) {
  test::FakeDevice dev;
  test::Install in(&dev);
  Nature n;
  ASSERT_TRUE(n.Init());
  dev.ResetCalls();
  const std::uint32_t inst = dev.CreateBuffer(48 * 20, nullptr, rhi::Usage::Dynamic);
  // Drops the CreateBuffer call as well, so the empty check below sees nothing but what Draw
  // issued.
  dev.ResetCalls();
  // Nothing for no instances or a mesh outside the table.
  n.Draw(0, 0, 0, inst, 0, 0);
  n.Draw(0, 0, 0, inst, 0, -3);
  n.Draw(7, 0, 0, inst, 0, 2);
  n.Draw(-1, 0, 0, inst, 0, 2);
  n.Draw(0, 0, 2, inst, 0, 2);
  n.Draw(0, 0, -1, inst, 0, 2);
  n.Draw(0, -1, 0, inst, 0, 2);
  EXPECT_TRUE(dev.calls.empty());

  // Variant 4 draws variant 1; two draws of one buffer bind their own offsets.
  n.Draw(2, 4, 1, inst, 0, 3);
  // Instances 5 to 11 stay inside the 20 the buffer holds.
  n.Draw(2, 4, 1, inst, 5, 7);
  ASSERT_EQ(dev.calls.size(), 6u);
  const Nature::Mesh& m = n.meshes[2][1][1];
  const std::vector<std::string> want = {"GeometryBuffer", "BindGeometry", "DrawIndexedInstanced"};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(dev.calls[i].op, want[i % 3]);
  EXPECT_EQ(dev.calls[0].args, (std::vector<double>{static_cast<double>(m.geo), 1, static_cast<double>(inst), 0}));
  // The first instance becomes a byte offset into slot 1: 5 * 48 = 240. The slot is therefore
  // bound again before each draw, even for the same mesh and buffer.
  EXPECT_EQ(dev.calls[3].args, (std::vector<double>{static_cast<double>(m.geo), 1, static_cast<double>(inst), 240}));
  EXPECT_EQ(dev.calls[1].args[0], m.geo);
  EXPECT_EQ(dev.calls[2].args[1], m.count);
  EXPECT_EQ(dev.calls[2].args[2], 0);
  EXPECT_EQ(dev.calls[2].args[3], 3);
  EXPECT_EQ(dev.calls[5].args[3], 7);
}

}  // namespace
