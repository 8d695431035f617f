// The model reader on the recording fake device, with model files built byte by byte.
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "core/Log.h"
#include "render/base/Model.h"
#include "render/base/Texture.h"
#include "tests/render/LogLines.h"
#include "tests/support/FakeDevice.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>

namespace {

using logcheck::LogCount;
using test::FakeDevice;
using Vertex = std::array<float, 8>;  // position, normal, texture coordinates

// One upward-facing triangle in the y = 0 plane, the default geometry of a part. A part left at
// the defaults therefore adds exactly 1 to the model's triangle count, which the expected totals
// below rely on.
const std::vector<Vertex> kTri = {{0, 0, 0, 0, 1, 0, 0, 0}, {1, 0, 0, 0, 1, 0, 1, 0}, {0, 0, 1, 0, 1, 0, 0, 1}};

// What Part() writes for one part. The counts normally come from the vectors; setting vertexCount
// or indexCount lets the header claim data that does not follow, without the test having to
// allocate it.
struct PartSpec {
  std::string name;
  std::array<float, 4> rgba = {0.5f, 0.5f, 0.5f, 1.0f};
  std::array<float, 3> emissive = {0.0f, 0.0f, 0.0f};
  std::vector<Vertex> vertices = kTri;
  std::vector<std::uint32_t> indices = {0, 1, 2};
  std::optional<std::uint32_t> vertexCount;  // written instead of the real counts
  std::optional<std::uint32_t> indexCount;
};

// Lowest byte first, whatever the host's order: 0x08000000 is written as 00 00 00 08.
void Put32(std::string& s, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>(v >> (8 * i) & 0xFF));
}
// Copies the float's bits rather than converting the value, so the tests may compare what was read
// back with exact equality.
void PutF(std::string& s, float f) {
  std::uint32_t v;
  std::memcpy(&v, &f, 4);
  Put32(s, v);
}

// A part is 64 name bytes, 16 of colour, 12 of emissive colour in version 2 only, 8 of counts,
// then 32 per vertex and 4 per index. With the default triangle that makes 88 + 96 + 12 = 196
// bytes in version 1 and 208 in version 2.
std::string Part(char version, const PartSpec& p) {
  std::string s = p.name.substr(0, 64);
  // Zero padding ends a shorter name, but a name of 64 characters fills the field and has no
  // terminator, so a reader must stop at the field's end.
  s.resize(64, '\0');
  for (float f : p.rgba) PutF(s, f);
  if (version == '2')
    for (float f : p.emissive) PutF(s, f);
  Put32(s, p.vertexCount.value_or(static_cast<std::uint32_t>(p.vertices.size())));
  Put32(s, p.indexCount.value_or(static_cast<std::uint32_t>(p.indices.size())));
  for (const Vertex& v : p.vertices)
    for (float f : v) PutF(s, f);
  for (std::uint32_t i : p.indices) Put32(s, i);
  return s;
}

// A model file: header with the given part count (default: the parts given), then the parts.
std::string Vlm(char version, const std::vector<PartSpec>& parts, std::optional<std::uint32_t> count = {}) {
  // The header is 32 bytes: 4 of magic and version, 4 for the part count and 24 for the bounds.
  std::string s = std::string("VLM") + version;
  Put32(s, count.value_or(static_cast<std::uint32_t>(parts.size())));
  // Fixed bounds, lower corner then upper, unrelated to any part's vertices. A test can so tell
  // bounds taken from the header from bounds computed from the geometry.
  for (float f : {-1.0f, -2.0f, -3.0f, 4.0f, 5.0f, 6.0f}) PutF(s, f);
  for (const PartSpec& p : parts) s += Part(version, p);
  return s;
}

// Gives each test its own fake device and its own folder on disk. Members are built in order and
// destroyed in reverse, so dev must stay declared before install, which holds its address.
class ModelFake : public testing::Test {
 protected:
  void SetUp() override {
    // Process id plus test name keep tests that run at the same time out of each other's files;
    // the removal below clears what an aborted run with the same id left behind.
    dir_ = std::filesystem::path(testing::TempDir()) /
           ("vlm_" + std::to_string(getpid()) + "_" + testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_ / "textures");
    texDir_ = (dir_ / "textures").string();
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::string Write(const std::string& name, const std::string& bytes) const {
    const std::string p = (dir_ / name).string();
    // The temporary stream closes at the end of this statement, so the bytes are in the file
    // before the path is returned. Opening it truncates, which lets a loop reuse one name.
    std::ofstream(p, std::ios::binary) << bytes;
    return p;
  }

  // A 1x1 picture at texDir/name.png (name may climb out of the folder).
  void Picture(const std::string& name) const {
    // Joined as text on purpose: path's own / operator would drop the folder for a name such as
    // "/abs" and write to the file system root. Joined this way, "../escape" lands in dir_, where
    // TearDown still removes it.
    const std::filesystem::path p = texDir_ + "/" + name + ".png";
    std::filesystem::create_directories(p.parent_path());
    const std::uint8_t px[4] = {9, 8, 7, 255};
    // A failed assertion here only leaves Picture; the calling test carries on.
    ASSERT_NE(stbi_write_png(p.string().c_str(), 1, 1, 4, px, 4), 0);
  }

  FakeDevice dev;
  test::Install install{&dev};
  std::filesystem::path dir_;
  std::string texDir_;
};

TEST_F(ModelFake, FileLevelCases) {
  PartSpec plain;
  plain.name = "hull";
  PartSpec two = plain;
  // Four vertices and six indices, so this part counts as 2 triangles.
  two.vertices = {kTri[0], kTri[1], kTri[2], kTri[0]};
  two.indices = {0, 1, 2, 3, 2, 1};
  PartSpec outOfRange = plain;
  outOfRange.indices = {0, 1, 3};  // vertex 3 of 3
  PartSpec notTriangles = plain;
  notTriangles.indices = {0, 1, 2, 0};
  PartSpec hugeVertices = plain;  // 32 x V is 2^32: wraps to 0 in 32 bits
  hugeVertices.vertices.clear();
  hugeVertices.indices.clear();
  hugeVertices.vertexCount = 0x08000000u;
  // The count is also no multiple of three, yet the table expects a truncated file, so the size
  // has to be checked before the triangle rule. The vertices stay in place so that reading gets as
  // far as the indices.
  PartSpec hugeIndices = plain;  // 4 x I is 2^32
  hugeIndices.indices.clear();
  hugeIndices.indexCount = 0x40000000u;
  PartSpec empty;
  empty.vertices.clear();
  empty.indices.clear();

  // 32 header bytes plus 4 make 36, the shortest file accepted here; the table also tries 35 and
  // 32.
  const std::string zeroParts = Vlm('1', {}) + std::string(4, '\0');
  // Drops the last byte of the second part's last index, so only the first part can be kept.
  const std::string oneByteShort = Vlm('1', {plain, two}).substr(0, Vlm('1', {plain, two}).size() - 1);
  // A version 2 part header is 64 + 16 + 12 + 8 = 100 bytes, so 99 stops one byte short. A reader
  // using the 88 bytes of version 1 would not notice the cut.
  const std::string headerCut = Vlm('2', {plain, plain}).substr(0, 32 + Part('2', plain).size() + 99);

  // Both failures make LoadModel return false and differ in the logged message. Either way, parts
  // completed before the fault stay in the model.
  enum Result { kOk, kBad, kTruncated };
  struct Case {
    const char* what;
    std::string bytes;
    Result result;
    std::size_t parts;
    std::uint32_t triangles;
  };
  // Triangle totals add up the parts kept: plain and two give 1 + 2 = 3. A faulty part ends the
  // reading, so the good part after outOfRange is not counted.
  const Case cases[] = {
      {"zero parts", zeroParts, kOk, 0, 0},
      {"zero parts without the 4 bytes", Vlm('1', {}), kBad, 0, 0},
      {"35 bytes", zeroParts.substr(0, 35), kBad, 0, 0},
      {"empty file", "", kBad, 0, 0},
      {"version 3", "VLM3" + zeroParts.substr(4), kBad, 0, 0},
      {"other magic", "XLM1" + zeroParts.substr(4), kBad, 0, 0},
      {"version 1", Vlm('1', {plain, two}), kOk, 2, 3},
      {"version 2", Vlm('2', {two, plain, two}), kOk, 3, 5},
      {"empty part", Vlm('1', {empty, plain}), kOk, 2, 1},
      {"index data one byte short", oneByteShort, kTruncated, 1, 1},
      {"part header cut", headerCut, kTruncated, 1, 1},
      {"fewer parts than counted", Vlm('1', {plain, plain}, 3u), kTruncated, 2, 2},
      {"part count near 2^32", Vlm('1', {plain}, 0xFFFFFFFFu), kTruncated, 1, 1},
      {"vertex bytes overflow 32 bits", Vlm('1', {plain, hugeVertices}), kTruncated, 1, 1},
      {"index bytes overflow 32 bits", Vlm('2', {hugeIndices}), kTruncated, 0, 0},
      {"index past the vertices", Vlm('1', {plain, outOfRange, plain}), kBad, 1, 1},
      {"index count not triangles", Vlm('2', {notTriangles}), kBad, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = Write("m.vlm", c.bytes);
    render::Model m;
    const bool ok = render::LoadModel(path, texDir_, m);
    EXPECT_EQ(ok, c.result == kOk);
    const std::string want = c.result == kBad         ? "Bad model file: " + path
                             : c.result == kTruncated ? "Truncated model: " + path
                                                      : "Model " + path + ": " + std::to_string(c.parts) + " parts, " +
                                                            std::to_string(c.triangles) + " triangles";
    // Checks the newest line only, so the outcome must be logged after anything the texture lookup
    // for "hull" writes.
    EXPECT_NE(logcheck::LastLog().find(want), std::string::npos) << logcheck::LastLog();
    EXPECT_EQ(m.parts.size(), c.parts);
    EXPECT_EQ(m.triangles, c.triangles);
    // A rejected header promises nothing about the bounds, so they are skipped for bad files
    // without parts. A truncated file must still deliver them.
    if (c.result != kBad || c.parts > 0) { EXPECT_FLOAT_EQ(m.max[2], 6.0f); }
    // The streamed message is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(dev.errors.empty()) << dev.errors.front();
  }
}

// A missing file gets its own message, unlike an empty one, which exists and counts as bad.
TEST_F(ModelFake, MissingFile) {
  const std::string path = (dir_ / "nope.vlm").string();
  render::Model m;
  EXPECT_FALSE(render::LoadModel(path, texDir_, m));
  EXPECT_NE(logcheck::LastLog().find("Model not found: " + path), std::string::npos);
  EXPECT_TRUE(m.parts.empty());
}

TEST_F(ModelFake, PartsBecomeDeviceGeometry) {
  PartSpec a;
  a.name = "";
  a.rgba = {0.9f, 0.5f, 0.2f, 0.75f};
  a.emissive = {0.1f, 0.2f, 0.3f};
  a.vertices = {{1, 2, 3, 0, 0, 1, 0.25f, 0.5f},
                {4, 5, 6, 0, 1, 0, 1, 1},
                {7, 8, 9, 1, 0, 0, 0, 1},
                {-1, -2, -3, 0, 0, -1, 0.5f, 0.5f}};
  a.indices = {0, 1, 2, 2, 3, 0};
  // The same part goes through both versions; version 1 has no emissive field, so its part must
  // come out with zeros.
  for (char version : {'1', '2'}) {
    SCOPED_TRACE(version);
    dev.ResetCalls();
    render::Model m;
    ASSERT_TRUE(render::LoadModel(Write("g.vlm", Vlm(version, {a})), texDir_, m));
    ASSERT_EQ(m.parts.size(), 1u);
    EXPECT_EQ(std::vector<float>(m.min, m.min + 3), (std::vector<float>{-1, -2, -3}));
    // The vertices reach 7, 8, 9, so 4, 5, 6 can only come from the header.
    EXPECT_EQ(std::vector<float>(m.max, m.max + 3), (std::vector<float>{4, 5, 6}));
    const render::SubMesh& s = m.parts[0];
    EXPECT_EQ(s.count, 6u);
    EXPECT_EQ(m.triangles, 2u);
    EXPECT_EQ(std::vector<float>(s.rgba, s.rgba + 4), (std::vector<float>{0.9f, 0.5f, 0.2f, 0.75f}));
    const std::vector<float> emissive(s.emissive, s.emissive + 3);
    const std::vector<float> wantEmissive =
        version == '2' ? std::vector<float>{0.1f, 0.2f, 0.3f} : std::vector<float>{0, 0, 0};
    EXPECT_EQ(emissive, wantEmissive);
    EXPECT_EQ(s.tex, 0u);
    EXPECT_FALSE(s.noTexture) << "an unnamed part wants no picture";

    const FakeDevice::Buffer* vbo = dev.BufferOf(s.vbo);
    const FakeDevice::Buffer* ibo = dev.BufferOf(s.ibo);
    ASSERT_TRUE(vbo && ibo);
    // The vertex and index bytes must reach the device unchanged: 4 x 32 = 128 and 6 x 4 = 24
    // bytes. Comparing them with the host's own memory assumes a little-endian host.
    std::vector<std::uint8_t> wantV(a.vertices.size() * 32), wantI(a.indices.size() * 4);
    std::memcpy(wantV.data(), a.vertices.data(), wantV.size());
    std::memcpy(wantI.data(), a.indices.data(), wantI.size());
    EXPECT_EQ(vbo->data, wantV);
    EXPECT_EQ(ibo->data, wantI);
    EXPECT_EQ(vbo->usage, rhi::Usage::Static);
    EXPECT_EQ(ibo->usage, rhi::Usage::Static);

    const FakeDevice::Geometry* g = dev.GeometryOf(s.geo);
    ASSERT_TRUE(g);
    ASSERT_EQ(g->attribs.size(), 3u);
    // Location, components, slot and byte offset. Three floats of position put the normal at 12,
    // three more put the texture coordinates at 24, and the last two end the 32-byte stride.
    const int want[3][4] = {{0, 3, 0, 0}, {1, 3, 0, 12}, {2, 2, 0, 24}};
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(g->attribs[k].location, want[k][0]);
      EXPECT_EQ(g->attribs[k].components, want[k][1]);
      EXPECT_EQ(g->attribs[k].slot, want[k][2]);
      EXPECT_EQ(g->attribs[k].offset, static_cast<std::uint32_t>(want[k][3]));
    }
    ASSERT_EQ(g->slots.size(), 1u);
    EXPECT_EQ(g->slots[0].stride, 32);
    EXPECT_EQ(g->slots[0].perInstance, 0);
    EXPECT_EQ(g->buffers.at(0), s.vbo);
    EXPECT_EQ(g->index, s.ibo);
    EXPECT_TRUE(dev.errors.empty());
  }
}

TEST_F(ModelFake, MaterialPairFollowsTheColour) {
  struct Case {
    std::array<float, 3> rgb;
    float a, b;
  };
  // Each rule is tried just inside and just outside its limits. For instance 0.41 - 0.15 = 0.26
  // between red and blue is warm, 0.5 - 0.3 = 0.2 is not; 0.29 + 0.29 + 0.3 = 0.88 is dark enough,
  // 0.9 is not. A colour that fits neither rule gets 0.1 and 0.6.
  const Case cases[] = {
      {{0.9f, 0.5f, 0.2f}, 1.0f, 0.28f},                                       // warm metal
      {{0.41f, 0.41f, 0.15f}, 1.0f, 0.28f}, {{0.5f, 0.5f, 0.3f}, 0.1f, 0.6f},  // red minus blue only 0.2
      {{0.4f, 0.2f, 0.1f}, 0.1f, 0.6f},                                        // red not above 0.4
      {{0.5f, 0.6f, 0.4f}, 0.1f, 0.6f},                                        // green above red
      {{0.1f, 0.2f, 0.3f}, 0.35f, 0.42f},                                      // dark blue
      {{0.29f, 0.29f, 0.3f}, 0.35f, 0.42f}, {{0.3f, 0.3f, 0.3f}, 0.1f, 0.6f},  // sum not below 0.9
      {{0.2f, 0.4f, 0.3f}, 0.1f, 0.6f},                                        // green above blue
  };
  // All colours go into one model, so part i belongs to case i. The parts are unnamed and look for
  // no picture.
  std::vector<PartSpec> parts;
  for (const Case& c : cases) {
    PartSpec p;
    p.rgba = {c.rgb[0], c.rgb[1], c.rgb[2], 1.0f};
    parts.push_back(p);
  }
  render::Model m;
  ASSERT_TRUE(render::LoadModel(Write("mat.vlm", Vlm('1', parts)), texDir_, m));
  ASSERT_EQ(m.parts.size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_FLOAT_EQ(m.parts[i].material[0], cases[i].a) << i;
    EXPECT_FLOAT_EQ(m.parts[i].material[1], cases[i].b) << i;
  }
}

TEST_F(ModelFake, NameConventions) {
  // Fills the name field to its last byte; its picture is found only if the reader takes all 64
  // characters and nothing after them.
  const std::string sixtyFour(64, 'n');
  struct Case {
    std::string name;
    bool textured;  // looked up (a picture of that name exists)
    std::array<float, 4> rgba;
    bool skin, door, deck;
  };
  // The unusual alpha shows that lights replace red, green and blue but keep the file's alpha.
  const std::array<float, 4> file = {0.5f, 0.6f, 0.7f, 0.4f};
  // The marks differ in where they may stand: "port_" and "deckx" only at the start, "starboard_"
  // and "door" also further in. Skin needs a first letter f or F and then "skin" in one case
  // throughout, so "Fskin" counts and "FSkin" does not.
  const Case cases[] = {
      {"port_light", false, {3, 0, 0, 0.4f}, false, false, false},
      {"port_x", false, {3, 0, 0, 0.4f}, false, false, false},
      {"wing_starboard_tip", false, {0, 3, 0, 0.4f}, false, false, false},
      {"starboard_", false, {0, 3, 0, 0.4f}, false, false, false},
      {"Portside", true, file, false, false, false},  // capital P: not a light
      {"Port_a", true, file, false, false, false},
      {"port", true, file, false, false, false},     // no underscore
      {"xport_y", true, file, false, false, false},  // port_ not at the start
      {"fSKIN_face", true, file, true, false, false},
      {"Fskin", true, file, true, false, false},
      {"fskin2", true, file, true, false, false},
      {"FSkin", true, file, false, false, false},
      {"armskin", true, file, false, false, false},
      {"f", true, file, false, false, false},
      {"big_door_2", true, file, false, true, false},
      {"Door", true, file, false, false, false},
      {"deckx3", true, file, false, false, true},
      {"deckx", true, file, false, false, true},
      {"deckX1", true, file, false, false, false},
      {"Deckx1", true, file, false, false, false},
      {"deck_x", true, file, false, false, false},
      {"adeckx", true, file, false, false, false},
      {sixtyFour, true, file, false, false, false},
  };
  std::vector<PartSpec> parts;
  for (const Case& c : cases) {
    Picture(c.name);  // every name has a picture, so only the rules decide
    PartSpec p;
    p.name = c.name;
    p.rgba = file;
    p.emissive = {0.5f, 0.5f, 0.5f};
    parts.push_back(p);
  }
  render::Model m;
  ASSERT_TRUE(render::LoadModel(Write("names.vlm", Vlm('2', parts)), texDir_, m));
  ASSERT_EQ(m.parts.size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    const render::SubMesh& s = m.parts[i];
    SCOPED_TRACE(c.name);
    EXPECT_EQ(s.tex != 0, c.textured);
    // Holds for the lights too: their picture was found, and only the texture was dropped.
    EXPECT_FALSE(s.noTexture);
    EXPECT_EQ(std::vector<float>(s.rgba, s.rgba + 4), std::vector<float>(c.rgba.begin(), c.rgba.end()));
    const float glow = c.textured ? 0.5f : 0.0f;  // lights lose the file's emissive colour
    EXPECT_EQ(std::vector<float>(s.emissive, s.emissive + 3), (std::vector<float>{glow, glow, glow}));
    EXPECT_EQ(s.skin, c.skin);
    EXPECT_EQ(s.door, c.door);
    EXPECT_EQ(s.deck, c.deck);
    // Part pictures hold colour, so they must be created in the sRGB format.
    if (s.tex) { EXPECT_EQ(dev.TextureOf(s.tex)->desc.format, rhi::kFmtSRGBA8); }
  }
}

// A light ends with tex 0 whether or not its picture exists; noTexture is what tells the two
// apart.
TEST_F(ModelFake, NavigationLightsStillLookUpTheirPicture) {
  Picture("starboard_lit");
  PartSpec gone, lit;
  gone.name = "port_gone";  // no picture on disk
  lit.name = "starboard_lit";
  const std::string warning = "Texture not found or unreadable: " + texDir_ + "/port_gone.png";
  render::Model m;
  ASSERT_TRUE(render::LoadModel(Write("lights.vlm", Vlm('1', {gone, lit})), texDir_, m));
  ASSERT_EQ(m.parts.size(), 2u);
  EXPECT_EQ(m.parts[0].tex, 0u);
  EXPECT_TRUE(m.parts[0].noTexture) << "its picture failed to load";
  EXPECT_EQ(m.parts[1].tex, 0u);
  EXPECT_FALSE(m.parts[1].noTexture) << "its picture loaded; the light only drops it";
  EXPECT_EQ(LogCount(warning), 1);
}

TEST_F(ModelFake, TextureNamesStayInsideTheTextureFolder) {
  // Separators, a drive colon and ".." are refused anywhere in a name, so even "a..b", which would
  // stay in the folder, gets no picture.
  const std::string names[] = {"../escape", "sub/dir", "back\\slash", "c:drive", "a..b", "..", "/abs"};
  std::vector<PartSpec> parts;
  for (const std::string& n : names) {
    Picture(n);  // a picture exists where the unchecked path would lead
    PartSpec p;
    p.name = n;
    parts.push_back(p);
  }
  PartSpec ok;
  ok.name = "fine";
  Picture("fine");
  parts.push_back(ok);
  // "Texture " begins both the success line and the not-found warning, so a single extra line
  // after loading can only be the one for "fine".
  const int textures = LogCount("Texture ");
  render::Model m;
  ASSERT_TRUE(render::LoadModel(Write("unsafe.vlm", Vlm('1', parts)), texDir_, m));
  ASSERT_EQ(m.parts.size(), std::size(names) + 1);
  for (std::size_t i = 0; i < std::size(names); ++i) {
    EXPECT_EQ(m.parts[i].tex, 0u) << names[i];
    EXPECT_TRUE(m.parts[i].noTexture) << names[i];
  }
  EXPECT_NE(m.parts.back().tex, 0u);
  EXPECT_EQ(dev.Count("CreateTexture"), 1);
  EXPECT_EQ(LogCount("Texture "), textures + 1) << "nothing was read or warned for the bad names";
}

TEST_F(ModelFake, TexturesAreSharedAndReadOncePerPath) {
  Picture("shared");
  PartSpec shared, absent, again;
  shared.name = "shared";
  absent.name = "absent";
  const std::string absentPath = texDir_ + "/absent.png";
  const std::string warning = "Texture not found or unreadable: " + absentPath;

  // Two models, one per file version, show that sharing works across loads and not just between
  // the parts of one file.
  render::Model a, b;
  ASSERT_TRUE(render::LoadModel(Write("a.vlm", Vlm('1', {shared, absent, shared})), texDir_, a));
  EXPECT_EQ(LogCount(warning), 1);
  Picture("absent");  // appears after the first failure: the cached failure stands
  ASSERT_TRUE(render::LoadModel(Write("b.vlm", Vlm('2', {absent, shared})), texDir_, b));

  EXPECT_NE(a.parts[0].tex, 0u);
  EXPECT_EQ(a.parts[2].tex, a.parts[0].tex);
  EXPECT_EQ(b.parts[1].tex, a.parts[0].tex);
  EXPECT_EQ(dev.Count("CreateTexture"), 1);
  EXPECT_EQ(LogCount("Texture " + texDir_ + "/shared.png (1x1)"), 1);

  for (const render::SubMesh* s : {&a.parts[1], &b.parts[0]}) {
    EXPECT_EQ(s->tex, 0u);
    EXPECT_TRUE(s->noTexture);
  }
  EXPECT_EQ(LogCount(warning), 1);
  // A remembered failure answers 0 just like a failed read; LoadTexture below goes past the cache
  // and reads the file again.
  EXPECT_EQ(render::CachedTexture(absentPath), 0u);
  EXPECT_NE(render::LoadTexture(absentPath, true), 0u) << "the file is there now; only the cache says no";
}

// The name passed in serves the log line: no file called mem.vlm exists. Null data of size 0 must
// fail as a bad file, as an empty file does.
TEST_F(ModelFake, ReadsFromMemoryAsFromAFile) {
  PartSpec p;
  p.name = "hull";
  const std::string bytes = Vlm('2', {p, p});
  render::Model m;
  ASSERT_TRUE(
      render::ReadModel(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), "mem.vlm", texDir_, m));
  EXPECT_EQ(m.parts.size(), 2u);
  EXPECT_NE(logcheck::LastLog().find("Model mem.vlm: 2 parts, 2 triangles"), std::string::npos);
  render::Model none;
  EXPECT_FALSE(render::ReadModel(nullptr, 0, "null.vlm", texDir_, none));
  EXPECT_NE(logcheck::LastLog().find("Bad model file: null.vlm"), std::string::npos);
}

}  // namespace
