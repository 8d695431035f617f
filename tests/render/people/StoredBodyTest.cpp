// Stored bodies: the SKB2 reader on byte fixtures and the world view's body and sheet caches on the recording
// device.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "render/people/StoredBody.h"
#include "render/world/WorldView.h"
#include "tests/render/LogLines.h"
#include "tests/support/FakeDevice.h"
#include "tests/support/SkbFixtures.h"
#include "tests/support/WorldFixtures.h"

namespace {

using logcheck::LogCount;
using render::SkbResult;

// Copies the data out whatever the result is, so callers should check the result first.
render::SkbResult Read(const std::string& bytes, render::SkbData* out = nullptr) {
  render::SkbData d;
  const SkbResult r = render::ReadSkb(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), d);
  if (out) *out = d;
  return r;
}

std::string Payload(std::size_t bytes) { return std::string(bytes, '\0'); }

// The header is 20 bytes: the magic, then the vertex, index, bone and frame counts. After it come
// 68 bytes per vertex, 4 per index and 64 per bone and frame. Bad header values, a cut header and
// an index outside the vertices are Refused, while a valid header with too little data behind it
// is Short.
TEST(SkbReader, HeaderAndSizeCases) {
  const std::string good = test::SkbBytes(test::QuadBody(0, 2, 3));
  std::string badIndex = good;
  const std::uint32_t four = 4;  // V = 4: the first index becomes 4
  // The indices start right after the four vertices, at byte 20 + 272 = 292. The largest valid
  // index is 3.
  std::memcpy(&badIndex[20 + 68 * 4], &four, 4);
  const struct {
    const char* what;
    std::string bytes;
    SkbResult want;
  } cases[] = {
      {"good", good, SkbResult::Ok},
      {"40 bones", test::SkbRaw("SKB2", 0, 0, 40, 1, Payload(64 * 40)), SkbResult::Ok},
      {"41 bones", test::SkbRaw("SKB2", 0, 0, 41, 1, Payload(64 * 41)), SkbResult::Refused},
      {"no frames", test::SkbRaw("SKB2", 4, 6, 2, 0, good.substr(20, 68 * 4 + 24)), SkbResult::Refused},
      {"wrong magic", test::SkbRaw("SKB1", 0, 0, 1, 1, Payload(64)), SkbResult::Refused},
      {"short header", good.substr(0, 19), SkbResult::Refused},
      {"empty", "", SkbResult::Refused},
      {"index of V", badIndex, SkbResult::Refused},
      {"ends inside the matrices", good.substr(0, good.size() - 1), SkbResult::Short},
      {"ends inside the vertices", good.substr(0, 30), SkbResult::Short},
      // Sizes far beyond the file: 68 x 2^32 and 64 x 40 x 2^32 - 1 bytes would wrap in 32 bits.
      {"huge V", test::SkbRaw("SKB2", 0xffffffffu, 0, 1, 1, Payload(64)), SkbResult::Short},
      {"huge I", test::SkbRaw("SKB2", 0, 0x40000000u, 1, 1, Payload(64)), SkbResult::Short},
      {"huge F", test::SkbRaw("SKB2", 0, 0, 40, 0xffffffffu, Payload(64)), SkbResult::Short},
  };
  for (const auto& c : cases) EXPECT_EQ(Read(c.bytes), c.want) << c.what;
}

TEST(SkbReader, KeepsTheDataAndClampsBoneIndices) {
  // Zone 2, three bones and four frames, so valid bone indices are 0 to 2.
  test::SkbBody b = test::QuadBody(2, 3, 4);
  b.vertices[0].bone[0] = 7;     // past B - 1
  b.vertices[1].bone[1] = -3;    // below 0
  b.vertices[2].bone[2] = 1.6f;  // rounds to 2
  b.vertices[3].bone[3] = NAN;   // not a number
  render::SkbData d;
  ASSERT_EQ(Read(test::SkbBytes(b), &d), SkbResult::Ok);
  EXPECT_EQ(d.vertexCount, 4u);
  EXPECT_EQ(d.indexCount, 6u);
  EXPECT_EQ(d.boneCount, 3u);
  EXPECT_EQ(d.frameCount, 4u);
  // Vertices are kept as 17 floats each, so float k of vertex n is at n * 17 + k; floats 7 to 10
  // are the bone indices.
  ASSERT_EQ(d.vertices.size(), 4u * 17);
  EXPECT_FLOAT_EQ(d.vertices[0 * 17 + 7], 2);
  EXPECT_FLOAT_EQ(d.vertices[1 * 17 + 8], 0);
  EXPECT_FLOAT_EQ(d.vertices[2 * 17 + 9], 2);
  EXPECT_FLOAT_EQ(d.vertices[3 * 17 + 10], 0);
  EXPECT_FLOAT_EQ(d.vertices[1 * 17 + 0], 0.5f);  // position x of the second corner
  EXPECT_FLOAT_EQ(d.vertices[2 * 17 + 6], 2);     // zone
  EXPECT_FLOAT_EQ(d.vertices[2 * 17 + 16], 1);    // v
  EXPECT_EQ(d.indices, (std::vector<std::uint32_t>{0, 1, 2, 0, 2, 3}));
  ASSERT_EQ(d.bones.size(), 4u * 3 * 16);
  // Matrices are ordered by frame and then by bone, so this one starts at 7 x 16 = 112. The
  // fixture's mark holds the frame in element 13 and the bone in element 14, which would expose a
  // swapped order.
  EXPECT_FLOAT_EQ(d.bones[(2 * 3 + 1) * 16 + 13], 2);  // frame 2, bone 1: its mark
  EXPECT_FLOAT_EQ(d.bones[(2 * 3 + 1) * 16 + 14], 1);
}

// The order of the members matters: the device is built before the Install that takes its address
// and before the view, and it is destroyed after both.
struct Bodies : testing::Test {
  test::FakeDevice dev;
  test::Install in{&dev};
  render::WorldView v;
  std::string root = test::FreshFolder("stored-bodies");
  void SetUp() override { v.dataRoot = root; }
  void Write(const std::string& name, const std::string& bytes) {
    // The path is joined without adding a separator, so root has to end in one.
    test::WriteBytes(root + "people/" + name + ".skb", bytes);
  }
};

TEST_F(Bodies, LoadsOnceWithTheLayoutAndLogsTriangles) {
  // Frames hold two bones of 16 floats each, so 530 frames make 16960 floats.
  Write("terran_m", test::SkbBytes(test::QuadBody(0, 2, 530)));
  const render::StoredBody* b = v.Body("terran_m");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(LogCount("People: terran_m, 2 triangles"), 1);
  EXPECT_EQ(b->indexCount, 6u);
  EXPECT_EQ(b->boneCount, 2u);
  EXPECT_EQ(b->frameCount, 530u);
  EXPECT_EQ(b->bones.size(), 530u * 2 * 16);
  const test::FakeDevice::Geometry* g = dev.GeometryOf(b->geo);
  ASSERT_NE(g, nullptr);
  ASSERT_EQ(g->attribs.size(), 6u);
  // Offsets are in bytes and sizes in floats: 3 + 3 + 1 + 4 + 4 + 2 = 17 floats, which is the
  // 68-byte stride checked below.
  const unsigned offsets[6] = {0, 12, 24, 28, 44, 60}, sizes[6] = {3, 3, 1, 4, 4, 2};
  for (unsigned i = 0; i < 6; ++i) {
    EXPECT_EQ(g->attribs[i].location, i);
    EXPECT_EQ(g->attribs[i].components, sizes[i]) << i;
    EXPECT_EQ(g->attribs[i].offset, offsets[i]) << i;
  }
  ASSERT_EQ(g->slots.size(), 1u);
  EXPECT_EQ(g->slots[0].stride, 68);
  EXPECT_EQ(g->index, b->ibo);
  EXPECT_EQ(dev.BufferOf(b->vbo)->data.size(), 4u * 68);
  EXPECT_EQ(dev.BufferOf(b->ibo)->data.size(), 6u * 4);
  // The second call is the cache's.
  const int created = dev.Count("CreateGeometry");
  // The same pointer has to come back, with no new geometry and no second log line.
  EXPECT_EQ(v.Body("terran_m"), b);
  EXPECT_EQ(dev.Count("CreateGeometry"), created);
  EXPECT_EQ(LogCount("People: terran_m"), 1);
}

// A missing or refused file is logged once, while a file that ends too early fails silently. Both
// kinds of failure are remembered by name, so a later call does not read the disk again.
TEST_F(Bodies, FailuresAreLoggedOnceOrSilentAndNeverReadAgain) {
  const std::string good = test::SkbBytes(test::QuadBody());
  const struct {
    const char* name;
    std::string bytes;  // empty: no file
    bool logged;
  } cases[] = {
      {"missing", "", true},
      {"b41", test::SkbRaw("SKB2", 0, 0, 41, 1, Payload(64 * 41)), true},
      {"f0", test::SkbRaw("SKB2", 0, 0, 2, 0), true},
      {"short", good.substr(0, good.size() - 10), false},
      {"huge", test::SkbRaw("SKB2", 0x10000000u, 0, 2, 1, Payload(128)), false},
  };
  for (const auto& c : cases) {
    // The first case writes nothing, so its first lookup meets a missing file.
    if (!c.bytes.empty()) Write(c.name, c.bytes);
    EXPECT_EQ(v.Body(c.name), nullptr) << c.name;
    EXPECT_EQ(LogCount(std::string("People: no body ") + c.name), c.logged ? 1 : 0) << c.name;
    // A good file put in its place is not looked at: the failure is kept.
    Write(c.name, good);
    EXPECT_EQ(v.Body(c.name), nullptr) << c.name;
    EXPECT_EQ(LogCount(std::string("People: no body ") + c.name), c.logged ? 1 : 0) << c.name;
    // The success line has a comma after the name, so this shows that the good file was not
    // loaded.
    EXPECT_EQ(LogCount(std::string("People: ") + c.name + ","), 0) << c.name;
  }
  // Failed bodies must not reach the device at all.
  EXPECT_EQ(dev.Count("CreateGeometry"), 0);
}

TEST_F(Bodies, SheetsAreCachedFailuresIncluded) {
  ASSERT_TRUE(test::WritePng(root + "people/s24001_m.png", 1, 1, {200, 100, 50}));
  const std::uint32_t t = v.PeopleTex("s24001_m.png");
  ASSERT_NE(t, 0u);
  EXPECT_NE(dev.TextureOf(t)->desc.format, 1) << "sheets are not sRGB";
  // The same handle again, so the sheet is served from the cache.
  EXPECT_EQ(v.PeopleTex("s24001_m.png"), t);
  EXPECT_EQ(v.PeopleTex("s24007_f.png"), 0u);
  ASSERT_TRUE(test::WritePng(root + "people/s24007_f.png", 1, 1));
  // The first lookup failed with 0 before the file existed, and that 0 is kept even though the
  // sheet can now be read.
  EXPECT_EQ(v.PeopleTex("s24007_f.png"), 0u);
  // Only the first sheet created a texture; neither the repeated call nor the failed name added
  // one.
  EXPECT_EQ(dev.Count("CreateTexture"), 1);
}

}  // namespace
