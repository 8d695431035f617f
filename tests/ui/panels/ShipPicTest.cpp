// Ship pictures on the recording device. ShipPic keeps its hull table (from the first data folder) and its
// textures for the run, so its cases share one data folder and one device made at first use; the hull table
// reader and the rasteriser are tested on their own.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "tests/support/FakeDevice.h"
#include "tests/support/ModelFixtures.h"
#include "tests/support/WorldFixtures.h"
#include "ui/panels/ShipPic.h"

namespace {

using Pixels = std::vector<std::uint8_t>;
using Rgba = std::array<int, 4>;
constexpr int kSize = ui::kShipPicSize;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

Rgba At(const Pixels& p, int col, int row) {
  const std::size_t i = (static_cast<std::size_t>(row) * kSize + static_cast<std::size_t>(col)) * 4;
  return {p[i], p[i + 1], p[i + 2], p[i + 3]};
}
const Rgba kBack = {200, 200, 200, 0};
const Rgba kFacing = {226, 226, 226, 255};

// The covered run of a row or a column: first and last covered index, {-1, -1} when none.
std::array<int, 2> Span(const Pixels& p, bool alongRow, int at) {
  std::array<int, 2> r = {-1, -1};
  for (int i = 0; i < kSize; ++i) {
    const Rgba c = alongRow ? At(p, i, at) : At(p, at, i);
    if (c[3] == 0) continue;
    if (r[0] < 0) r[0] = i;
    r[1] = i;
  }
  return r;
}

// The hull: 10 wide (x), 8 high (y) and 40 long (z) around the origin.
test::VlmPart Box() {
  test::VlmPart p;
  test::AddBox(p, {0, 0, 0}, {5, 4, 20});
  return p;
}
std::string BoxModel(char version) { return test::VlmBytes(version, {-5, -4, -20}, {5, 4, 20}, {Box()}); }

void PutU32(std::string& s, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>(v >> (8 * i) & 0xFF);
}

// One data folder for the program: "hulls.txt" and its models.
//   1 -> 11 the box (an earlier pair gave 10), 2 -> 20 a small box at (+10, +10, +10) in bounds of 40 each way,
//   3 -> 30 missing, 4 -> 40 the box and a part past the end, 5 -> 50 a triangle with a bad index, 6 -> 60 one
//   triangle with two indices, 7 -> 70 the box in version 1, 8 -> 80 another magic, 9 -> 90 the box and a part whose
//   size overflows 32 bits, 13 after the comment -> 11.
const std::string& Dir() {
  static const std::string dir = [] {
    const std::string d = test::FreshFolder("shippic");
    test::WriteBytes(d + "hulls.txt",
                     "1 10\n2 20\n3 30\n1 11\n4 40 5 50\t6 60\r\n7 70\n8 80\n9 90\n# the rest is never read\n13 11\n");
    test::VlmPart small;
    test::AddBox(small, {10, 10, 10}, {2, 2, 2});
    test::WriteBytes(d + "models/10.vlm", test::VlmBytes('2', {-20, -20, -20}, {20, 20, 20}, {small}));
    test::WriteBytes(d + "models/11.vlm", BoxModel('2'));
    test::WriteBytes(d + "models/20.vlm", test::VlmBytes('2', {-20, -20, -20}, {20, 20, 20}, {small}));

    test::VlmPart big;
    test::AddBox(big, {0, 0, 0}, {20, 20, 20});
    std::string cut = test::VlmBytes('2', {-5, -4, -20}, {5, 4, 20}, {Box(), big});
    test::WriteBytes(d + "models/40.vlm", cut.substr(0, cut.size() - 4));

    test::VlmPart tri;
    tri.vertices = {{-3, -3, 0}, {3, -3, 0}, {-3, 3, 0}};
    tri.indices = {99, 1, 2};
    test::WriteBytes(d + "models/50.vlm", test::VlmBytes('2', {-77, -77, -1}, {77, 77, 1}, {tri}));
    tri.indices = {0, 1};
    test::WriteBytes(d + "models/60.vlm", test::VlmBytes('2', {-77, -77, -1}, {77, 77, 1}, {tri}));
    test::WriteBytes(d + "models/70.vlm", BoxModel('1'));
    std::string other = BoxModel('2');
    other[3] = '3';
    test::WriteBytes(d + "models/80.vlm", other);

    // A second part of 2^27 vertices and one index: 32 x 2^27 is 2^32, so in 32 bits the part seems to fit.
    test::VlmPart wide;
    wide.indices = {0};
    std::string over = test::VlmBytes('2', {-5, -4, -20}, {5, 4, 20}, {Box(), wide});
    PutU32(over, over.size() - 4 - 8, 1u << 27);
    test::WriteBytes(d + "models/90.vlm", over);
    return d;
  }();
  return dir;
}

test::FakeDevice& Device() {
  static test::FakeDevice device;
  static test::Install install(&device);
  return device;
}

const Pixels& PixelsOf(std::uint32_t id) {
  static const Pixels none;
  const test::FakeDevice::Texture* t = Device().TextureOf(id);
  if (!t || !t->levels.count(0)) return none;
  return t->levels.at(0);
}

}  // namespace

TEST(ShipPic, BoxFromAboveFromTheSideAndEndOn) {
  Device();
  struct Case {
    int view;
    std::array<int, 2> alongRow80, alongCol80;  // covered runs through the centre
  };
  // The largest size spans 154 pixels, 3 to 157; the 10 x 8 cross-section is 38.5 x 30.8 pixels from above and from
  // the side, 154 x 123.2 end-on. A pixel whose centre lies up to 1 % of the triangle's size past an edge is drawn,
  // within the corners' bounding pixels: 157 and 142 come in that way.
  const std::vector<Case> cases = {
      {0, {60, 99}, {3, 157}},
      {1, {3, 157}, {64, 95}},
      {2, {3, 157}, {18, 142}},
  };
  for (const Case& c : cases) {
    const std::uint32_t id = ui::ShipPic(Dir(), 1, c.view);
    ASSERT_NE(id, 0u) << c.view;
    const Pixels& p = PixelsOf(id);
    ASSERT_EQ(p.size(), static_cast<std::size_t>(kSize * kSize * 4)) << c.view;
    EXPECT_EQ(At(p, 80, 80), kFacing) << "the face toward the viewer, view " << c.view;
    EXPECT_EQ(At(p, 0, 0), kBack);
    EXPECT_EQ(At(p, 159, 159), kBack);
    EXPECT_EQ(Span(p, true, 80), c.alongRow80) << c.view;
    EXPECT_EQ(Span(p, false, 80), c.alongCol80) << c.view;
    // Every covered pixel is one flat grey: the side faces are edge-on and draw nothing.
    for (int i = 0; i < kSize * kSize; ++i)
      if (p[i * 4 + 3] != 0) { ASSERT_EQ(At(p, i % kSize, i / kSize), kFacing) << c.view << " pixel " << i; }
  }
  const test::FakeDevice::Texture* t = Device().TextureOf(ui::ShipPic(Dir(), 1, 0));
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->desc.width, 160);
  EXPECT_EQ(t->desc.height, 160);
  EXPECT_EQ(t->desc.format, rhi::kFmtRGBA8);
  EXPECT_EQ(t->desc.minLinear, 1);
  EXPECT_EQ(t->desc.magLinear, 1);
  EXPECT_EQ(t->desc.mip, 0);
  EXPECT_EQ(t->desc.wrap, 1);
  EXPECT_EQ(t->desc.aniso, 0.0f);
  EXPECT_EQ(t->desc.align, 4);
  EXPECT_EQ(t->mipsGenerated, 0);
}

TEST(ShipPic, AxesOfTheThreeViews) {
  Device();
  // The small box sits at +x, +y, +z: from above +z is down, from the side +z is left and +y up, end-on +x is right.
  const struct {
    int view;
    int col, row;
  } cases[] = {{0, 118, 118}, {1, 41, 41}, {2, 118, 41}, {7, 118, 41}};
  for (const auto& c : cases) {
    const Pixels& p = PixelsOf(ui::ShipPic(Dir(), 2, c.view));
    ASSERT_FALSE(p.empty()) << c.view;
    EXPECT_EQ(At(p, c.col, c.row), kFacing) << c.view;
    EXPECT_EQ(At(p, 80, 80), kBack) << c.view;
    EXPECT_EQ(At(p, 160 - c.col, 160 - c.row), kBack) << c.view;
  }
  EXPECT_EQ(ui::ShipPic(Dir(), 2, 7), ui::ShipPic(Dir(), 2, 2)) << "every end-on view is one picture";
  EXPECT_NE(ui::ShipPic(Dir(), 2, -1), ui::ShipPic(Dir(), 1, 3)) << "a view never names another class";
}

TEST(ShipPic, ModelsThatDrawInPartOrNotAtAll) {
  Device();
  const Pixels box = PixelsOf(ui::ShipPic(Dir(), 1, 0));
  ASSERT_FALSE(box.empty());
  EXPECT_EQ(PixelsOf(ui::ShipPic(Dir(), 4, 0)), box) << "a part past the end is left out";
  EXPECT_EQ(PixelsOf(ui::ShipPic(Dir(), 9, 0)), box) << "a part whose size overflows 32 bits does not fit";
  EXPECT_EQ(PixelsOf(ui::ShipPic(Dir(), 7, 0)), box) << "version 1 headers";

  // The bad index reads as the part's first vertex: the triangle is whole.
  const Pixels& bad = PixelsOf(ui::ShipPic(Dir(), 5, 2));
  ASSERT_FALSE(bad.empty());
  EXPECT_EQ(At(bad, 78, 82), kFacing);

  // Two indices: a picture, all transparent.
  const std::uint32_t two = ui::ShipPic(Dir(), 6, 2);
  ASSERT_NE(two, 0u);
  const Pixels& clear = PixelsOf(two);
  ASSERT_EQ(clear.size(), static_cast<std::size_t>(kSize * kSize * 4));
  for (int i = 0; i < kSize * kSize; ++i) ASSERT_EQ(At(clear, i % kSize, i / kSize), kBack) << i;

  for (std::uint32_t cls : {3u, 8u, 13u, 12u}) EXPECT_EQ(ui::ShipPic(Dir(), cls, 0), 0u) << cls;
}

TEST(ShipPic, RepeatsComeFromTheCacheWithoutReadingAFile) {
  Device();
  const std::uint32_t top = ui::ShipPic(Dir(), 1, 0), side = ui::ShipPic(Dir(), 1, 1);
  ASSERT_NE(top, 0u);
  ASSERT_NE(top, side);
  EXPECT_EQ(ui::ShipPic(Dir(), 12, 1), 0u);
  const int made = Device().Count("CreateTexture");
  const std::string moved = Dir().substr(0, Dir().size() - 1) + "_away";
  std::filesystem::rename(Dir(), moved);
  EXPECT_EQ(ui::ShipPic(Dir(), 1, 0), top);
  EXPECT_EQ(ui::ShipPic(Dir(), 1, 1), side);
  EXPECT_EQ(ui::ShipPic(Dir(), 12, 1), 0u);
  EXPECT_EQ(ui::ShipPic(Dir(), 12, 1), 0u);
  std::filesystem::rename(moved, Dir());
  EXPECT_EQ(Device().Count("CreateTexture"), made);
  EXPECT_EQ(ui::ShipPic(Dir(), 12, 0), 0u) << "a class without a line never has a picture";
  EXPECT_EQ(Device().Count("CreateTexture"), made);
}

TEST(ShipPic, HullTableReadsPairsUpToTheFirstThatIsNotOne) {
  using Table = std::map<std::uint32_t, std::uint32_t>;
  const struct {
    const char* text;
    Table table;
  } cases[] = {
      {"1 10\n2 20\n", {{1, 10}, {2, 20}}},
      {"# ships\n1 10\n", {}},
      {"1 10 1 11", {{1, 11}}},
      {"1 10\n2", {{1, 10}}},
      {"1 10 -2 20", {{1, 10}}},
      {"1 10 +2 20", {{1, 10}}},
      {"4294967296 1 2 3", {}},
      {"4294967295 7", {{4294967295u, 7}}},
      {" \t1\t10\r\n2 20 x 3 30", {{1, 10}, {2, 20}}},
      {"", {}},
  };
  for (const auto& c : cases) {
    Table t;
    ui::ReadHulls(c.text, t);
    EXPECT_EQ(t, c.table) << c.text;
  }
}

namespace {

// A model of these triangles (corner x, y, z) in bounds where the end-on view draws one pixel per unit: column
// 80 + x, row 80 - y, depth z.
std::string Triangles(const std::vector<std::array<std::array<float, 3>, 3>>& tris) {
  test::VlmPart p;
  for (const auto& t : tris)
    for (const auto& c : t) {
      p.indices.push_back(static_cast<std::uint32_t>(p.vertices.size()));
      p.vertices.push_back({c[0], c[1], c[2], 0, 0, 1, 0, 0});
    }
  return test::VlmBytes('2', {-77, -77, -400}, {77, 77, 400}, {p});
}

Pixels Draw(const std::string& bytes, int view = 2) {
  Pixels out;
  EXPECT_TRUE(ui::ShipPixels(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), view, out));
  return out;
}

}  // namespace

TEST(ShipPixels, GreyByTheLightDepthAndEdges) {
  using Tri = std::array<std::array<float, 3>, 3>;
  // Each triangle's plane through (x, y) = (-30, -30), (30, -30), (-30, 30); pixel (70, 90) is inside.
  auto plane = [](float a, float b, float c0 = 0) {
    return Tri{
        {{-30, -30, a * -30 + b * -30 + c0}, {30, -30, a * 30 + b * -30 + c0}, {-30, 30, a * -30 + b * 30 + c0}}};
  };
  const Tri facing = plane(0, 0);
  const Tri towardLight = plane(0.25f / 0.8f, -0.35f / 0.8f);  // normal along the light: L = 0.908
  const Tri away = plane(-5, 5);                               // normal (1, 1, 0.2): L < 0
  const Tri nearer = plane(-5, 5, 50);
  const Tri edgeOn = {{{-30, 0, -10}, {30, 0, 0}, {0, 0, 10}}};
  const Tri notFinite = {{{-30, -30, 0}, {30, -30, kNaN}, {-30, 30, 0}}};
  const Tri huge = {{{-1e15f, -1e15f, 0}, {1e15f, -1e15f, 0}, {-1e15f, 1e15f, 0}}};
  const struct {
    const char* what;
    std::vector<Tri> tris;
    Rgba at7090, at15010 = kBack;
  } cases[] = {
      {"facing", {facing}, kFacing},
      {"toward the light", {towardLight}, {241, 241, 241, 255}},
      {"turned away", {away}, {110, 110, 110, 255}},
      {"nearer drawn last", {facing, nearer}, {110, 110, 110, 255}},
      {"nearer drawn first", {nearer, facing}, {110, 110, 110, 255}},
      {"edge-on", {edgeOn}, kBack},
      {"a corner not a number", {notFinite}, kBack},
      {"corners far outside the picture", {huge}, kFacing, kFacing},
  };
  for (const auto& c : cases) {
    const Pixels p = Draw(Triangles(c.tris));
    ASSERT_EQ(p.size(), static_cast<std::size_t>(kSize * kSize * 4)) << c.what;
    EXPECT_EQ(At(p, 70, 90), c.at7090) << c.what;
    EXPECT_EQ(At(p, 150, 10), c.at15010) << c.what;
  }
}

TEST(ShipPixels, BytesWithoutAModel) {
  std::string box = BoxModel('2');
  std::string noParts = box;
  PutU32(noParts, 4, 0);
  std::string magic = box;
  magic[0] = 'X';
  const struct {
    const char* what;
    std::string bytes;
    bool drawn;
  } cases[] = {
      {"the box", box, true},
      {"31 bytes", box.substr(0, 31), false},
      {"only the head", box.substr(0, 32), false},
      {"a part header cut", box.substr(0, 32 + 99), false},
      {"no parts", noParts, false},
      {"another magic", magic, false},
      {"every index 0", box.substr(0, 32 + 100 + 32 * 24) + std::string(4 * 36, '\0'), true},
  };
  for (const auto& c : cases) {
    Pixels out = {1, 2, 3};
    EXPECT_EQ(ui::ShipPixels(reinterpret_cast<const std::uint8_t*>(c.bytes.data()), c.bytes.size(), 0, out), c.drawn)
        << c.what;
    if (!c.drawn) { EXPECT_EQ(out, (Pixels{1, 2, 3})) << c.what; }
  }
}

TEST(ShipPixels, PartOfIndicesOnlyAddsNothing) {
  // A last part without vertices: its indices, read as its first vertex, lie past every position gathered.
  test::VlmPart empty;
  empty.indices = {0, 0, 0, 0, 0, 0};
  const std::string box = BoxModel('2');
  const std::string trailing = test::VlmBytes('2', {-5, -4, -20}, {5, 4, 20}, {Box(), empty});
  Pixels plain, withEmpty;
  ASSERT_TRUE(ui::ShipPixels(reinterpret_cast<const std::uint8_t*>(box.data()), box.size(), 0, plain));
  ASSERT_TRUE(ui::ShipPixels(reinterpret_cast<const std::uint8_t*>(trailing.data()), trailing.size(), 0, withEmpty));
  EXPECT_EQ(withEmpty, plain);
}
