// The preview body reader and the software-drawn figure of the wizard.
#include "ui/login/PreviewFigure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "imgui.h"
#include "imgui_internal.h"
#include "tests/support/ImGuiHarness.h"
#include "ui/login/CharWizard.h"
#include "ui/login/PreviewBody.h"

namespace {

// Builds small body files in memory, reads them into a PreviewBody, and checks how ProjectFigure
// turns that body into lit, culled and depth-sorted screen triangles in a FigureScratch, which
// AppendFigure then copies into an ImGui draw list. Each vertex carries a position, a normal and a
// part number, and the part number picks one of seven colours. FigureColours fills such a colour
// table from the wizard's choices. Depth grows away from the viewer, so a normal with negative
// depth faces the screen. One scratch is often projected into repeatedly, so every projection has
// to replace the earlier result.
struct V {
  float p[3], n[3];
  std::uint8_t part = 0;
};

// The bytes of a body file; tris are vertex indices, three a triangle.
std::vector<std::uint8_t> Ovm(const std::vector<V>& verts, const std::vector<int>& tris, float height = 2,
                              const char* magic = "OVM2") {
  // The header takes 16 bytes: magic at 0, vertex count at 4, triangle count at 8, height at 12.
  // Then come 24 bytes per vertex, one part byte per vertex, and 2 bytes per index. Six vertices
  // and two triangles make 16 + 144 + 6 + 12 = 178 bytes.
  std::vector<std::uint8_t> b(magic, magic + 4);
  // Writes the low byte first whatever the host's byte order; f32 sends the bit pattern of a float
  // through it, so NaN and infinity reach the file unchanged.
  auto u32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  };
  auto f32 = [&](float f) {
    std::uint32_t v;
    std::memcpy(&v, &f, 4);
    u32(v);
  };
  // OVM1 has no part bytes. An unknown magic such as OVM3 gets the newer layout, so that test file
  // is wrong in its magic alone.
  const bool v2 = std::strcmp(magic, "OVM1") != 0;
  u32(static_cast<std::uint32_t>(verts.size()));
  u32(static_cast<std::uint32_t>(tris.size() / 3));
  f32(height);
  for (const V& v : verts)
    for (float f : {v.p[0], v.p[1], v.p[2], v.n[0], v.n[1], v.n[2]}) f32(f);
  if (v2)
    for (const V& v : verts) b.push_back(v.part);
  for (int t : tris) {
    // Indices are stored in 16 bits, so a value above 65535 would lose its upper bits here.
    b.push_back(static_cast<std::uint8_t>(t & 0xFF));
    b.push_back(static_cast<std::uint8_t>(t >> 8 & 0xFF));
  }
  return b;
}

// Two triangles facing the viewer (normal depth -1): a near one at depth -0.5 listed first, a far one at +0.5.
std::vector<V> TwoTriangles() {
  return {
      {{-1, 0, -0.5f}, {0, 0, -1}, 0}, {{1, 0, -0.5f}, {0, 0, -1}, 0}, {{0, 2, -0.5f}, {0, 0, -1}, 0},
      {{-1, 0, 0.5f}, {0, 0, -1}, 2},  {{1, 0, 0.5f}, {0, 0, -1}, 2},  {{0, 2, 0.5f}, {0, 0, -1}, 2},
  };
}

bool Read(const std::vector<std::uint8_t>& bytes, ui::PreviewBody& b) {
  return ui::ReadPreviewBody(bytes.data(), bytes.size(), b);
}

// Indexed by part number, in 0xRRGGBB order. These are the colours FigureColours gives for the
// "dressed" case at the end.
const std::uint32_t kColours[7] = {0xC98F6B, 0x3F2A1E, 0x3A5F9E, 0x23262B, 0x1A1A1A, 0xEBEBE6, 0x334D73};

// An interface colour from channel values.
std::uint32_t Col(std::uint32_t r, std::uint32_t g, std::uint32_t b) { return 0xFF000000u | b << 16 | g << 8 | r; }

TEST(PreviewBody, ReadsAGoodBodyAndTheOlderVersion) {
  ui::PreviewBody b;
  ASSERT_TRUE(Read(Ovm(TwoTriangles(), {0, 1, 2, 3, 4, 5}), b));
  EXPECT_EQ(b.VertexCount(), 6u);
  EXPECT_EQ(b.tris.size(), 6u);
  EXPECT_FLOAT_EQ(b.height, 2);
  EXPECT_EQ(b.parts[3], 2);
  // Position and normal are interleaved, six floats a vertex, so vertex 5 starts at 30 and its y
  // is at 31.
  EXPECT_FLOAT_EQ(b.verts[6 * 5 + 1], 2);  // y of vertex 5
  // Reads into the same body on purpose: parts[3] still holds 2 from the first read, and the older
  // version must reset it to 0.
  ASSERT_TRUE(Read(Ovm(TwoTriangles(), {0, 1, 2, 3, 4, 5}, 2, "OVM1"), b));
  EXPECT_EQ(b.VertexCount(), 6u);
  for (std::uint8_t p : b.parts) EXPECT_EQ(p, 0);
  EXPECT_EQ(b.tris[5], 5);
}

TEST(PreviewBody, BadFilesAreEmpty) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  const std::vector<int> tris = {0, 1, 2, 3, 4, 5};
  // Takes the bytes by value and overwrites four of them, so the good file stays intact for the
  // other cases. Offsets 4 and 8 are the vertex and triangle counts.
  auto header = [](std::vector<std::uint8_t> b, int at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    return b;
  };
  const std::vector<std::uint8_t> good = Ovm(TwoTriangles(), tris);
  std::vector<V> badPart = TwoTriangles(), nanVert = TwoTriangles(), infNormal = TwoTriangles();
  // There are seven parts, 0 to 6, so 7 is the first value that would index past the colour table.
  badPart[4].part = 7;
  nanVert[2].p[2] = nan;
  infNormal[0].n[1] = -inf;
  const struct {
    const char* what;
    std::vector<std::uint8_t> bytes;
  } cases[] = {
      {"magic", Ovm(TwoTriangles(), tris, 2, "OVM3")},
      {"V = 65536", header(good, 4, 65536)},
      {"T = 200000", header(good, 8, 200000)},
      {"an index equal to V", Ovm(TwoTriangles(), {0, 1, 2, 3, 4, 6})},
      {"a part byte 7", Ovm(badPart, tris)},
      {"short by one byte", std::vector<std::uint8_t>(good.begin(), good.end() - 1)},
      {"header only", std::vector<std::uint8_t>(good.begin(), good.begin() + 16)},
      {"shorter than the header", std::vector<std::uint8_t>(good.begin(), good.begin() + 10)},
      {"height 0", Ovm(TwoTriangles(), tris, 0)},
      {"height below 0", Ovm(TwoTriangles(), tris, -1.5f)},
      {"height NaN", Ovm(TwoTriangles(), tris, nan)},
      {"height infinite", Ovm(TwoTriangles(), tris, inf)},
      {"a NaN vertex", Ovm(nanVert, tris)},
      {"an infinite normal", Ovm(infNormal, tris)},
  };
  for (const auto& c : cases) {
    ui::PreviewBody b;
    // Gives the body a leftover value before the read. Failure has to leave it empty as well as
    // return false, so a caller that draws it anyway gets no geometry.
    b.height = 5;
    EXPECT_FALSE(Read(c.bytes, b)) << c.what;
    EXPECT_TRUE(b.Empty()) << c.what;
    EXPECT_TRUE(b.verts.empty()) << c.what;
  }
  ui::PreviewBody b;
  EXPECT_FALSE(ui::ReadPreviewBody(nullptr, 0, b));
  EXPECT_FALSE(ui::LoadPreviewBody("/nonexistent/body.ovm", b));
}

// Each vertex is lit once and shared by its triangles, so four vertices give four colours. A
// channel is multiplied by the light, raised by 5 and cut to a whole number: 201 x 0.736 + 5 =
// 152.9 gives 152.
TEST(PreviewFigure, LightPerVertexWithBothCaps) {
  // Normals: toward the viewer, to the right, up, and a long one that runs into both caps.
  const std::vector<V> verts = {
      {{0, 0, 0}, {0, 0, -1}, 0},
      {{0, 1, 0}, {1, 0, 0}, 0},
      {{1, 0, 0}, {0, 1, 0}, 0},
      {{1, 1, 0}, {0, 0, -3}, 5},
  };
  ui::PreviewBody b;
  ASSERT_TRUE(Read(Ovm(verts, {0, 1, 2, 1, 2, 3}, 1), b));
  ui::FigureScratch s;
  ui::ProjectFigure(b, kColours, 0, 100, 200, 50, s);
  ASSERT_EQ(s.verts.size(), 4u);
  // light 0.34 + 0.55 x 0.72 = 0.736 on 0xC98F6B: 152.9, 110.2, 83.8
  EXPECT_EQ(s.verts[0].col, Col(152, 110, 83));
  // light 0.34 + 0.22 = 0.56: 117.6, 85.1, 64.9
  EXPECT_EQ(s.verts[1].col, Col(117, 85, 64));
  // light 0.34 + 0.55 x 0.55 = 0.6425: 134.1, 96.9, 73.7
  EXPECT_EQ(s.verts[2].col, Col(134, 96, 73));
  // light capped at 1.15 on 0xEBEBE6: 275 -> 255, 269.7 -> 255
  EXPECT_EQ(s.verts[3].col, Col(255, 255, 255));
  // The near-white part above hits the channel limit of 255, which hides the light limit. With the
  // darker part 0 no channel reaches 255, so the factor 1.15 can be read from the result.
  ui::PreviewBody skin;
  std::vector<V> one = verts;
  one[3].part = 0;
  ASSERT_TRUE(Read(Ovm(one, {0, 1, 2, 1, 2, 3}, 1), skin));
  ui::ProjectFigure(skin, kColours, 0, 100, 200, 50, s);
  EXPECT_EQ(s.verts[3].col, Col(236, 169, 128));  // 201 x 1.15 + 5 = 236.15 ...
}

TEST(PreviewFigure, TurnedAwayTrianglesAreSkipped) {
  // Normal depths summing to 0.21 (culled) and to 0.198 (kept), and a front triangle turned half a round.
  auto tri = [](float nz) {
    // Gives the normal unit length, so nz alone decides how far the triangle is turned away.
    const float nx = std::sqrt(1 - nz * nz);
    return std::vector<V>{{{-1, 0, 0}, {nx, 0, nz}, 0}, {{1, 0, 0}, {nx, 0, nz}, 0}, {{0, 1, 0}, {nx, 0, nz}, 0}};
  };
  const struct {
    float nz, yaw;
    bool kept;
  } cases[] = {{0.07f, 0, false},        {0.066f, 0, true},      {-1, 0, true},
               {-1, 3.14159265f, false}, {1, 3.14159265f, true}, {0.5f, 0, false}};
  // The limit lies between the two sums 0.198 and 0.21, so a triangle turned slightly away is
  // still drawn. A yaw of half a round flips the sign of the depth: -1 becomes 1, the sum is 3 and
  // the triangle goes.
  for (const auto& c : cases) {
    ui::PreviewBody b;
    ASSERT_TRUE(Read(Ovm(tri(c.nz), {0, 1, 2}, 1), b));
    ui::FigureScratch s;
    ui::ProjectFigure(b, kColours, c.yaw, 0, 0, 10, s);
    EXPECT_EQ(s.tris.size(), c.kept ? 1u : 0u) << c.nz << " turned " << c.yaw;
  }
}

TEST(PreviewFigure, FarthestFirstIntoTheDrawList) {
  ui::PreviewBody b;
  ASSERT_TRUE(Read(Ovm(TwoTriangles(), {0, 1, 2, 3, 4, 5}), b));
  ui::FigureScratch s;
  ui::ProjectFigure(b, kColours, 0, 300, 400, 100, s);
  ASSERT_EQ(s.tris.size(), 2u);
  // The file lists the near triangle first, so finding vertex 3 in front proves that sorting took
  // place. The sort depth is the sum over three corners, 3 x 0.5 = 1.5.
  EXPECT_EQ(s.tris[0].v[0], 3) << "the far triangle first";
  EXPECT_FLOAT_EQ(s.tris[0].depth, 1.5f);
  EXPECT_FLOAT_EQ(s.tris[1].depth, -1.5f);
  // Turned half a round the other one is in front.
  ui::ProjectFigure(b, kColours, 3.14159265f, 300, 400, 100, s);
  EXPECT_TRUE(s.tris.empty()) << "both now face away";

  test::ImGuiHarness h;
  h.Io().Fonts->AddFontDefault();
  // Projected again because the half turn just emptied the scratch.
  ui::ProjectFigure(b, kColours, 0, 300, 400, 100, s);
  std::vector<ImDrawVert> got;
  h.Frame([&] {
    ImGui::Begin("figure");
    ImDrawList* dl = ImGui::GetWindowDrawList();
    // The window has already put its own frame into this list, so the figure's vertices are those
    // written from here on.
    const int from = dl->VtxBuffer.Size;
    ui::AppendFigure(dl, s);
    got.assign(dl->VtxBuffer.Data + from, dl->VtxBuffer.Data + dl->VtxBuffer.Size);
    ImGui::End();
  });
  ASSERT_EQ(got.size(), 6u);
  // A solid colour in ImGui samples the white pixel of the font texture; other coordinates would
  // tint the figure with glyph pixels.
  const ImVec2 white = ImGui::GetDrawListSharedData()->TexUvWhitePixel;
  for (const ImDrawVert& v : got) {
    EXPECT_FLOAT_EQ(v.uv.x, white.x);
    EXPECT_FLOAT_EQ(v.uv.y, white.y);
  }
  EXPECT_EQ(got[0].col, s.verts[3].col) << "the shirt-coloured far triangle is written first";
  // The last vertex written is corner 2 of the near triangle, which thereby covers the far one.
  EXPECT_EQ(got[5].col, s.verts[2].col);
  EXPECT_NE(got[0].col, got[5].col);
}

TEST(PreviewFigure, SolesOnThePlatformAndTheHeightFitsTheFreeSpace) {
  // A figure 2 units tall standing at y = 0.5, seen at depth 0 (no perspective), then one point at depth +2.
  const std::vector<V> verts = {{{0, 0.5f, 0}, {0, 0, -1}, 0},
                                {{1, 1.5f, 0}, {0, 0, -1}, 0},
                                {{0, 2.5f, 0}, {0, 0, -1}, 0},
                                {{1, 0.5f, 2}, {0, 0, -1}, 0}};
  ui::PreviewBody b;
  // The scale uses the height of 2 from the file. The lowest vertex, at y = 0.5, lands on the
  // given ground line at 600, so a body need not start at 0.
  ASSERT_TRUE(Read(Ovm(verts, {0, 1, 2, 0, 1, 3}, 2), b));
  ui::FigureScratch s;
  ui::ProjectFigure(b, kColours, 0, 500, 600, 200, s);
  EXPECT_FLOAT_EQ(s.verts[0].x, 500);
  EXPECT_FLOAT_EQ(s.verts[0].y, 600);
  // The figure fills 95% of the free space, which puts its top at 600 - 190 = 410.
  EXPECT_FLOAT_EQ(s.verts[2].y, 600 - 0.95f * 200);  // k = 0.95 x 200 / 2 = 95 per unit
  EXPECT_FLOAT_EQ(s.verts[1].x, 500 + 95);
  // Perspective divides by 1 + depth x 0.12 / height, here 1.12, so 95 pixels shrink to 84.8.
  EXPECT_FLOAT_EQ(s.verts[3].x, 500 + 95 / (1 + 2 * 0.12f / 2));  // slightly smaller farther away
  // A quarter turn moves x into depth.
  ui::ProjectFigure(b, kColours, 1.57079633f, 500, 600, 200, s);
  EXPECT_NEAR(s.verts[1].x, 500, 1e-3);
  // The absolute value leaves open which way a positive yaw turns.
  EXPECT_NEAR(std::fabs(s.verts[1].depth), 1, 1e-5);
  // No free height, no figure.
  for (float free : {0.0f, -30.0f, std::numeric_limits<float>::quiet_NaN()}) {
    // The scratch still holds the previous figure, so both lists must be cleared here. NaN is
    // tried as well because a comparison such as free <= 0 is false for it.
    ui::ProjectFigure(b, kColours, 0, 500, 600, free, s);
    EXPECT_TRUE(s.verts.empty() && s.tris.empty()) << free;
  }
  ui::ProjectFigure(ui::PreviewBody(), kColours, 0, 500, 600, 200, s);
  EXPECT_TRUE(s.tris.empty());
}

// Bare parts take the skin colour: hair 0 recolours part 1 and shoes 0 recolours part 4. Shirt 2
// spreads the shirt colour to the trousers in part 3, while 0 and 1 leave them alone. Parts 0, 2,
// 5 and 6 stay the same in these cases.
TEST(PreviewFigure, PartColoursFollowTheChoices) {
  const struct {
    const char* what;
    int hair, shirt, shoes;
    std::uint32_t hairPart, pantsPart, shoesPart;
  } cases[] = {
      {"dressed", 1, 0, 1, 0x3F2A1E, 0x23262B, 0x1A1A1A},
      {"bald", 0, 0, 1, 0xC98F6B, 0x23262B, 0x1A1A1A},
      {"jumpsuit", 1, 2, 1, 0x3F2A1E, 0x3A5F9E, 0x1A1A1A},
      {"barefoot", 1, 1, 0, 0x3F2A1E, 0x23262B, 0xC98F6B},
      {"bald, barefoot, jumpsuit", 0, 2, 0, 0xC98F6B, 0x3A5F9E, 0xC98F6B},
  };
  for (const auto& c : cases) {
    ui::CharWizard w;
    w.hair = c.hair;
    w.shirt = c.shirt;
    w.shoes = c.shoes;
    // Left uninitialised, so FigureColours has to write all seven entries itself.
    std::uint32_t got[7];
    ui::FigureColours(w, got);
    EXPECT_EQ(got[0], 0xC98F6Bu) << c.what;
    EXPECT_EQ(got[1], c.hairPart) << c.what;
    EXPECT_EQ(got[2], 0x3A5F9Eu) << c.what;
    EXPECT_EQ(got[3], c.pantsPart) << c.what;
    EXPECT_EQ(got[4], c.shoesPart) << c.what;
    EXPECT_EQ(got[5], 0xEBEBE6u);
    EXPECT_EQ(got[6], 0x334D73u);
  }
}

}  // namespace
