// The deck mesh builder, kit models and the tile questions of the deck mesher.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "render/decks/DeckBuild.h"
#include "render/world/WorldView.h"
#include "tests/render/LogLines.h"
#include "tests/support/DeckFixtures.h"
#include "tests/support/WorldFixtures.h"

namespace {

using render::WorldView;
using render::deck::DeckMesh;
using render::deck::KitMesh;
using test::DeckPlan;

// Checks deck geometry from the bottom up: single primitives pushed into a bare DeckMesh, kit
// model bytes read into a KitMesh and placed in a mesh, then the Tiles questions and builders.
// Vertices are 11 floats in a flat array: position at 0, normal at 3, colour at 6, material at 9
// and param at 10, and the tests read them by those offsets. The tile questions need a loaded
// deck, so Deck turns a plan into bytes, loads them into its view and hands back a Tiles made from
// that view. The trim, dais and curved wall builders run on an empty view and need just a mesh and
// a position set first.
constexpr float kGrey[3] = {0.5f, 0.5f, 0.5f};

// Vertex i's float k.
float F(const DeckMesh& m, std::size_t i, int k) { return m.verts[i * 11 + k]; }

// Geometric normal of quad q (its first triangle) dotted with its stored normal.
float Facing(const DeckMesh& m, std::size_t q) {
  // Indices are taken six to a quad, so q is meaningful just for meshes made wholly of quads. A
  // mesh that holds kit triangles would be misread.
  const std::uint32_t a = m.indices[q * 6], b = m.indices[q * 6 + 1], c = m.indices[q * 6 + 2];
  float e1[3], e2[3];
  for (int k = 0; k < 3; ++k) {
    e1[k] = F(m, b, k) - F(m, a, k);
    e2[k] = F(m, c, k) - F(m, a, k);
  }
  // The cross product is not normalised, so callers may rely on the sign but not on the size. For
  // the first quad of QuadIndices, a, b, c are vertices 0, 2, 1, the edges are (0, 0, 1) and (1,
  // 0, 0), the product is (0, 1, 0), and its dot with the stored up normal is 1.
  const float n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
  return n[0] * F(m, a, 3) + n[1] * F(m, a, 4) + n[2] * F(m, a, 5);
}

TEST(DeckMesh, QuadIndices) {
  DeckMesh m;
  m.quad({0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}, {0, 1, 0}, kGrey, 7, 1);
  EXPECT_EQ(m.indices, (std::vector<std::uint32_t>{0, 2, 1, 1, 2, 3}));
  // The same quad again must get four vertices of its own: its indices are the first six plus 4,
  // and 8 vertices of 11 floats make the 88 checked below.
  m.quad({0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}, {0, 1, 0}, kGrey, 7, 1);
  EXPECT_EQ(std::vector<std::uint32_t>(m.indices.begin() + 6, m.indices.end()),
            (std::vector<std::uint32_t>{4, 6, 5, 5, 6, 7}));
  ASSERT_EQ(m.verts.size(), 88u);
  EXPECT_EQ(F(m, 3, 9), 7);
  EXPECT_EQ(F(m, 3, 10), 1);
  EXPECT_EQ(F(m, 1, 0), 1);
  EXPECT_GT(Facing(m, 0), 0);
}

TEST(DeckMesh, OboxSpansFacesAndScreens) {
  // The facing is the t axis and s runs across it. Facing (1, 0) from x 10 with t 0..2 gives x
  // 10..12, while s spreads z over 19.5..20.5. Screen face 0 marks the top and 1 the front; -1 and
  // 2 leave no screen.
  struct Case {
    float fx, fz;
    int screenFace;
    float xMin, xMax, zMin, zMax;
    int screens, topScreen, frontScreen;
  };
  // s -0.5..0.5, t 0..2 around (10, 20).
  const std::vector<Case> cases = {
      {0, 1, -1, 9.5f, 10.5f, 20, 22, 0, 0, 0},
      {1, 0, 0, 10, 12, 19.5f, 20.5f, 1, 1, 0},
      {0, -1, 1, 9.5f, 10.5f, 18, 20, 1, 0, 1},
      {-1, 0, 2, 8, 10, 19.5f, 20.5f, 0, 0, 0},
  };
  for (const Case& c : cases) {
    DeckMesh m;
    m.obox(10, 20, c.fx, c.fz, -0.5f, 0.5f, 0.25f, 1.5f, 0, 2, kGrey, 4, 3, c.screenFace);
    // Twenty vertices and thirty indices are five quads, so one side of the box has no face.
    ASSERT_EQ(m.VertexCount(), 20u);
    ASSERT_EQ(m.indices.size(), 30u);
    // The extremes start inverted and far out, so the first vertex replaces both ends of each
    // range.
    float x0 = 1e9f, x1 = -1e9f, z0 = 1e9f, z1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
    int screens = 0;
    for (std::size_t i = 0; i < 20; ++i) {
      x0 = std::min(x0, F(m, i, 0)), x1 = std::max(x1, F(m, i, 0));
      y0 = std::min(y0, F(m, i, 1)), y1 = std::max(y1, F(m, i, 1));
      z0 = std::min(z0, F(m, i, 2)), z1 = std::max(z1, F(m, i, 2));
      screens += F(m, i, 9) == 9;
      // The param reaches all faces, including one whose material was switched to 9.
      EXPECT_EQ(F(m, i, 10), 3);
    }
    EXPECT_FLOAT_EQ(x0, c.xMin);
    EXPECT_FLOAT_EQ(x1, c.xMax);
    EXPECT_FLOAT_EQ(z0, c.zMin);
    EXPECT_FLOAT_EQ(z1, c.zMax);
    EXPECT_FLOAT_EQ(y0, 0.25f);
    EXPECT_FLOAT_EQ(y1, 1.5f);
    // A screen face is one quad, so it shows up as four vertices of material 9.
    EXPECT_EQ(screens, 4 * c.screens) << c.screenFace;
    EXPECT_EQ(F(m, 0, 9) == 9, c.topScreen == 1);    // the top comes first
    EXPECT_EQ(F(m, 4, 9) == 9, c.frontScreen == 1);  // then the front, at t1, facing F
    EXPECT_FLOAT_EQ(F(m, 4, 3), c.fx);
    EXPECT_FLOAT_EQ(F(m, 4, 5), c.fz);
    EXPECT_GT(Facing(m, 0), 0) << "the top looks up";
  }
}

TEST(DeckMesh, SlantAlwaysFacesUp) {
  // One start height lies below the end height 0.8 and one above, so the slope rises once and
  // falls once. A normal taken from a fixed winding could point down in one of the two.
  for (float y0 : {0.2f, 1.4f}) {
    DeckMesh m;
    m.slant(3, 4, 0, 1, -0.5f, 0.5f, -0.2f, y0, 0.3f, 0.8f, kGrey, 4, 0);
    ASSERT_EQ(m.VertexCount(), 4u);
    const float nx = F(m, 0, 3), ny = F(m, 0, 4), nz = F(m, 0, 5);
    EXPECT_GE(ny, 0);
    EXPECT_NEAR(nx * nx + ny * ny + nz * nz, 1, 1e-5);
    // The slope runs along z here, so the normal has no x part. For y0 0.2 the rise is 0.6 over
    // 0.5, which gives about (0, 0.64, -0.77): -0.77 * 0.5 + 0.64 * 0.6 is 0 within rounding. For
    // y0 1.4 the z part changes sign and y stays positive.
    EXPECT_NEAR(nx, 0, 1e-6);
    // Perpendicular to the slope along t (dt 0.5, dy 0.8 - y0).
    EXPECT_NEAR(nz * 0.5f + ny * (0.8f - y0), 0, 1e-5);
    EXPECT_FLOAT_EQ(F(m, 0, 1), 0.8f);  // (s0, t1) first
    EXPECT_FLOAT_EQ(F(m, 2, 1), y0);
  }
}

TEST(DeckMesh, KitPlacementAndDefaultParam) {
  KitMesh k;
  // Two vertices: one of param -1 at local (1, 0.5, 2), one of param 0 at the origin.
  k.verts = {1, 0.5f, 2, 1, 0, 0, 0.1f, 0.2f, 0.3f, 4, -1, 0, 0, 0, 0, 0, 1, 0.1f, 0.2f, 0.3f, 4, 0};
  k.indices = {0, 1, 0};
  DeckMesh m;
  // The quad puts four vertices in first, so the kit's indices 0, 1, 0 have to come out as 4, 5,
  // 4. On an empty mesh a forgotten offset would not show.
  m.quad({0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}, {0, 1, 0}, kGrey, 0, 0);
  m.kit(k, 10, 20, 1, 0, 5);  // facing +x: local z to +x, local x to -z
  ASSERT_EQ(m.VertexCount(), 6u);
  // Local (1, 0.5, 2) lands at x = 10 + 2 and z = 20 - 1, with the height unchanged. The normal
  // (1, 0, 0) turns the same way into (0, 0, -1) but is not moved.
  EXPECT_FLOAT_EQ(F(m, 4, 0), 12);
  EXPECT_FLOAT_EQ(F(m, 4, 1), 0.5f);
  EXPECT_FLOAT_EQ(F(m, 4, 2), 19);
  EXPECT_FLOAT_EQ(F(m, 4, 3), 0);
  EXPECT_FLOAT_EQ(F(m, 4, 5), -1);
  // A param of -1 in the kit is a slot for the caller's value, here 5. The second vertex has a
  // param of 0, which is a real value and stays.
  EXPECT_FLOAT_EQ(F(m, 4, 10), 5);
  EXPECT_FLOAT_EQ(F(m, 5, 10), 0);
  EXPECT_EQ(std::vector<std::uint32_t>(m.indices.begin() + 6, m.indices.end()), (std::vector<std::uint32_t>{4, 5, 4}));
}

TEST(DeckMesh, KitMaterialFromName) {
  struct Case {
    const char* name;
    float material, param;
  };
  // A name is "m" and a number, then optionally "p" and a number, which may have a fraction. "pS"
  // yields -1, the param that kit() replaces. A "p" with nothing after it gives 0, and names that
  // do not fit, a capital M among them, fall back to material 4, param 0.
  const std::vector<Case> cases = {
      {"m7", 7, 0}, {"m4pS", 4, -1}, {"m9p23", 9, 23}, {"m12p2", 12, 2}, {"panel", 4, 0},
      {"", 4, 0},   {"mx", 4, 0},    {"M7", 4, 0},     {"m3p", 3, 0},    {"m6p1.5", 6, 1.5f},
  };
  for (const Case& c : cases) {
    // Starting at -9, a value no case expects, shows that both outputs are written even for names
    // that do not fit.
    float m = -9, p = -9;
    render::deck::KitMaterial(c.name, &m, &p);
    EXPECT_FLOAT_EQ(m, c.material) << c.name;
    EXPECT_FLOAT_EQ(p, c.param) << c.name;
  }
}

test::VlmPart Tri(const std::string& name, std::array<float, 4> rgba) {
  test::VlmPart p;
  p.name = name;
  p.rgba = rgba;
  // The last two of the eight floats are the texture coordinates; the 0.25 and 0.75 of the first
  // vertex are what the themed screen check looks for in the colour.
  p.vertices = {{0, 0, 0, 0, 1, 0, 0.25f, 0.75f}, {1, 0, 0, 0, 1, 0, 0.5f, 0.5f}, {0, 0, 1, 0, 1, 0, 1, 0}};
  p.indices = {0, 1, 2};
  return p;
}

bool Read(const std::string& bytes, KitMesh* out) {
  return render::deck::ReadKit(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), out);
}

TEST(DeckKit, ScreensAndPartColours) {
  KitMesh k;
  // Both parts have material 9, yet the first comes out with texture coordinates in its colour and
  // the second with its own colour. Their indices are both 0, 1, 2 in the file, and the second
  // part's are moved past the first part's three vertices.
  ASSERT_TRUE(Read(test::KitBytes({Tri("m9p23", {1.6f, 0.3f, 0.9f, 1}), Tri("m9p5", {0.1f, 0.2f, 0.3f, 1})}), &k));
  ASSERT_EQ(k.verts.size(), 66u);
  EXPECT_EQ(k.indices, (std::vector<std::uint32_t>{0, 1, 2, 3, 4, 5}));
  // Themed screen: colour (u, v, 31.6).
  EXPECT_FLOAT_EQ(k.verts[6], 0.25f);
  EXPECT_FLOAT_EQ(k.verts[7], 0.75f);
  EXPECT_NEAR(k.verts[8], 31.6f, 1e-5);
  EXPECT_FLOAT_EQ(k.verts[9], 9);
  EXPECT_FLOAT_EQ(k.verts[10], 23);
  // A plain screen keeps the part colour.
  EXPECT_FLOAT_EQ(k.verts[33 + 6], 0.1f);
  // The second part starts at float 33, three vertices of 11 floats in.
  EXPECT_FLOAT_EQ(k.verts[33 + 7], 0.2f);
  EXPECT_FLOAT_EQ(k.verts[33 + 8], 0.3f);
  EXPECT_FLOAT_EQ(k.verts[33 + 10], 5);
}

TEST(DeckKit, BadFilesAreMissing) {
  const std::string good = test::KitBytes({Tri("m4", {1, 1, 1, 1})});
  test::VlmPart far = Tri("m4", {1, 1, 1, 1});
  // A part of three vertices allows indices 0 to 2, so 3 is the smallest one that must be refused.
  far.indices = {0, 1, 3};
  struct Case {
    const char* what;
    std::string bytes;
    bool ok;
  };
  // The cuts walk through the layout: 32 bytes of file header, 100 of part header, then the
  // vertices and last the indices. A header with no parts is a valid, empty kit, whereas one byte
  // less than a whole file is refused.
  const std::vector<Case> cases = {
      {"whole", good, true},
      {"31 bytes", good.substr(0, 31), false},
      {"32-byte header of no parts", test::KitBytes({}), true},
      {"last index cut short", good.substr(0, good.size() - 1), false},
      {"vertices cut", good.substr(0, 32 + 100 + 40), false},
      {"part header cut", good.substr(0, 32 + 99), false},
      {"version 1", test::VlmBytes('1', {0, 0, 0}, {1, 1, 1}, {Tri("m4", {1, 1, 1, 1})}), false},
      {"index past its part", test::KitBytes({far}), false},
      {"second part's index into the first part", test::KitBytes({Tri("a", {1, 1, 1, 1}), far}), false},
  };
  for (const Case& c : cases) {
    KitMesh k;
    EXPECT_EQ(Read(c.bytes, &k), c.ok) << c.what;
  }
  // A part count far beyond the file stops at the end of the data.
  std::string many = good;
  // Bytes 4 to 7 hold the part count. With all bits set, the one real part reads well and the next
  // has no data, so the whole read must fail and not settle for what it has.
  many[4] = '\xff', many[5] = '\xff', many[6] = '\xff', many[7] = '\xff';
  KitMesh k;
  EXPECT_FALSE(Read(many, &k));
}

TEST(DeckKit, CacheLogsOncePerPath) {
  const std::string dir = test::FreshFolder("deck_kits");
  test::WriteBytes(dir + "console.vlm", test::KitBytes({Tri("m4", {1, 1, 1, 1}), Tri("m9p20", {1, 1, 1, 1})}));
  test::WriteBytes(dir + "empty.vlm", test::KitBytes({}));
  test::WriteBytes(dir + "short.vlm", test::KitBytes({Tri("m4", {1, 1, 1, 1})}).substr(0, 31));
  const render::deck::KitMesh* a = render::deck::LoadKit(dir + "console.vlm");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->verts.size(), 66u);
  // The same pointer comes back, so the second call was answered from the cache, and the log line
  // below still counts one after two loads.
  EXPECT_EQ(render::deck::LoadKit(dir + "console.vlm"), a);
  EXPECT_EQ(logcheck::LogCount("Kit " + dir + "console.vlm: 6 verts, 2 tris"), 1);

  const render::deck::KitMesh* e = render::deck::LoadKit(dir + "empty.vlm");
  // An empty kit is a valid pointer to no vertices, unlike the null of a missing one, so callers
  // that fall back on null draw nothing here.
  ASSERT_NE(e, nullptr);
  EXPECT_TRUE(e->verts.empty());
  EXPECT_EQ(logcheck::LogCount("Kit " + dir + "empty.vlm: 0 verts, 0 tris"), 1);

  for (const char* name : {"short.vlm", "none.vlm"}) {
    const std::string path = dir + name;
    EXPECT_EQ(render::deck::LoadKit(path), nullptr);
    // A failure is remembered too: the second call gives null again without a second log line.
    EXPECT_EQ(render::deck::LoadKit(path), nullptr);
    EXPECT_EQ(logcheck::LogCount("Kit model missing: " + path + " (procedural fallback)"), 1) << name;
  }
  // A file that appears later stays missing for the run.
  test::WriteBytes(dir + "none.vlm", test::KitBytes({}));
  EXPECT_EQ(render::deck::LoadKit(dir + "none.vlm"), nullptr);
}

// A view holding one deck of side n, every tile 0 but those set by fill.
struct Deck {
  WorldView v;
  // Set tiles here before calling Load. The view gets its cells from bytes made at that moment, so
  // later edits of the plan do not reach it.
  DeckPlan p;
  explicit Deck(int n, std::uint32_t word = 0) : p(DeckPlan::Make(1, n, 1)) { p.Fill(0, 0, 0, n - 1, n - 1, word); }
  render::deck::Tiles Load() {
    const std::string b = test::DeckBytes(p);
    // EXPECT and not ASSERT, as gtest's ASSERT macros return without a value and this function
    // must return a Tiles. A failed load is therefore reported while the test goes on.
    EXPECT_TRUE(v.LoadDeckBytes(reinterpret_cast<const std::uint8_t*>(b.data()), b.size(), 1));
    render::deck::Tiles t{v};
    // The span questions take no level argument and use this one; with -1 they find nothing open
    // around the tile.
    t.level = 0;
    return t;
  }
};

TEST(DeckTiles, DoorTest) {
  struct Case {
    const char* what;
    std::uint32_t type;
    bool walls;  // walls left and right, floor above and below
    bool rotated;
    bool door, alongZ;
  };
  const std::vector<Case> cases = {
      {"between walls left and right", 480, true, false, true, true},
      {"between walls above and below", 480, true, true, true, false},
      {"490 in an open room", 490, false, false, true, true},
      {"499 in an open room", 499, false, false, true, true},
      {"another type in an open room", 480, false, false, false, false},
  };
  for (const Case& c : cases) {
    Deck d(5, 460);
    if (c.walls) {
      // Rotated walls stand at z 1 and z 3, so the way through the tile runs along x and alongZ
      // must be false.
      if (c.rotated) {
        d.p.At(0, 2, 1) = test::kWall;
        d.p.At(0, 2, 3) = test::kWall;
      } else {
        d.p.At(0, 1, 2) = test::kWall;
        d.p.At(0, 3, 2) = test::kWall;
      }
    }
    d.p.At(0, 2, 2) = c.type | test::kDoor;
    render::deck::Tiles t = d.Load();
    // Starts as the opposite of the expected answer, so a DoorAt that left it unwritten would
    // fail.
    bool alongZ = !c.alongZ;
    EXPECT_EQ(t.DoorAt(0, 2, 2, &alongZ), c.door) << c.what;
    if (c.door) { EXPECT_EQ(alongZ, c.alongZ) << c.what; }
  }
  // Unflagged, unwalkable and closed-in tiles are no doors.
  Deck d(3, test::kWall);
  d.p.At(0, 1, 1) = 480 | test::kDoor;
  d.p.At(0, 0, 0) = 465 | test::kDoor;
  d.p.At(0, 2, 2) = 490;
  render::deck::Tiles t = d.Load();
  bool z = false;
  EXPECT_FALSE(t.DoorAt(0, 1, 1, &z)) << "closed on all four sides";
  EXPECT_FALSE(t.DoorAt(0, 0, 0, &z));
  EXPECT_FALSE(t.DoorAt(0, 2, 2, &z));
}

TEST(DeckTiles, FacingAndLampsAndSpans) {
  {
    Deck d(7, test::kWall);
    d.p.Fill(0, 3, 3, 6, 3, 460);  // open only toward x + 1
    render::deck::Tiles t = d.Load();
    float dx = 9, dz = 9;
    t.FacingAt(0, 3, 3, &dx, &dz);
    EXPECT_EQ(dx, 1);
    EXPECT_EQ(dz, 0);
  }
  {
    Deck d(7, test::kWall);
    // From (3, 3) there are three open tiles each way. The flagged ones at z 4 and z 1 drop out,
    // which leaves two each way, a tie that goes to +z.
    d.p.Fill(0, 3, 0, 3, 6, 460);         // open both ways along z: the first direction wins
    d.p.At(0, 3, 4) = 460 | test::kDoor;  // a flagged tile does not count, the ones past it do
    d.p.At(0, 3, 1) = 460 | test::kDoor;
    render::deck::Tiles t = d.Load();
    float dx = 9, dz = 9;
    t.FacingAt(0, 3, 3, &dx, &dz);
    EXPECT_EQ(dx, 0);
    EXPECT_EQ(dz, 1);
    WorldView off;
    render::deck::Tiles none{off};
    none.FacingAt(0, 3, 3, &dx, &dz);
    EXPECT_EQ(dx, 0);
    EXPECT_EQ(dz, 1);
  }
  {
    Deck d(9, 460);
    render::deck::Tiles room = d.Load();
    EXPECT_TRUE(room.LampAt(0, 2, 2));
    EXPECT_TRUE(room.LampAt(0, 6, 6));
    EXPECT_FALSE(room.LampAt(0, 1, 2));
    // A side of 9 ends at tile 8, so z 9 is already outside the deck.
    EXPECT_FALSE(room.LampAt(0, 2, 9));
  }
  {
    // A one-tile corridor along z at x = 5.
    Deck d(9, test::kWall);
    d.p.Fill(0, 5, 0, 5, 8, 480);
    render::deck::Tiles t = d.Load();
    std::vector<int> lamps;
    for (int z = 0; z <= 8; ++z)
      if (t.LampAt(0, 5, z)) lamps.push_back(z);
    // The lamps in the corridor stand three tiles apart from z 1, so z 2, the row of a lamp in the
    // open room above, has none here.
    EXPECT_EQ(lamps, (std::vector<int>{1, 4, 7}));
  }
  {
    // A corridor seven tiles long along x, with a door tile.
    Deck d(9, test::kWall);
    d.p.Fill(0, 1, 4, 7, 4, 480);
    d.p.At(0, 3, 4) = 480 | test::kDoor;
    render::deck::Tiles t = d.Load();
    t.x = 4, t.z = 4;
    // The span counts the tile itself and both directions, x 1 to 7, and runs through the door
    // tile at 3. ClearSpan from the same tile stops there and counts 4 to 7.
    EXPECT_EQ(t.OpenSpan(1, 0), 7);
    EXPECT_EQ(t.OpenSpan(0, 1), 1);
    EXPECT_EQ(t.ClearSpan(4, 4, 1, 0), 4) << "stops at the door tile";
    EXPECT_FALSE(t.LampAt(0, 3, 4)) << "no lamp on a door tile";
    t.x = 1;
    // Tiles 1 to 7 are open, but the answer is 4: the tile itself and 2, 3, 4. A direction adds at
    // most three tiles, which is also why 7 was the full answer from x 4.
    EXPECT_EQ(t.OpenSpan(1, 0), 4);
    t.level = -1;
    EXPECT_EQ(t.OpenSpan(1, 0), 1);
    // SolidAt is given its level, so the -1 just set does not matter. Tile 0 is a wall, while -1
    // and 9 lie outside and count as solid too.
    EXPECT_TRUE(t.SolidAt(0, 0, 4));
    EXPECT_TRUE(t.SolidAt(0, -1, 4));
    EXPECT_TRUE(t.SolidAt(0, 9, 4));
    EXPECT_FALSE(t.SolidAt(0, 3, 4));
  }
}

TEST(DeckTiles, WallTrimPieces) {
  struct Case {
    int x, z, dx, dz;
    bool solidBeyond;
    std::size_t quads;
    float pilasterS;  // the pilaster's side: +1 at s 0.35..0.5, -1 at -0.5..-0.35, 0 none
  };
  // A box is five quads, so 20, 15 and 10 stand for four, three and two boxes. With a solid tile
  // beyond, the pilaster is there at 2 along the wall and absent at 3.
  const std::vector<Case> cases = {
      {2, 2, 0, 1, false, 20, 0}, {2, 2, 0, 1, true, 15, -1}, {3, 2, 0, 1, true, 10, 0},   {2, 2, 0, -1, true, 15, 1},
      {2, 2, 1, 0, true, 15, 1},  {2, 3, 1, 0, true, 10, 0},  {2, 2, -1, 0, true, 15, -1},
  };
  for (const Case& c : cases) {
    WorldView v;
    DeckMesh m;
    render::deck::Tiles t{v};
    t.mesh = &m;
    t.x = c.x, t.z = c.z;
    t.WallTrim(c.dx, c.dz, c.solidBeyond);
    ASSERT_EQ(m.indices.size(), c.quads * 6) << c.x << "," << c.z << " " << c.dx << "," << c.dz;
    // Everything stands on the shared edge, reaching at most 0.11 into the neighbour.
    const float edge = c.dx ? c.x + 0.5f + 0.5f * c.dx : c.z + 0.5f + 0.5f * c.dz;
    for (std::size_t i = 0; i < m.VertexCount(); ++i) {
      // The sign turns the distance so that positive means into the neighbour for all four
      // directions.
      const float a = c.dx ? F(m, i, 0) : F(m, i, 2), sign = static_cast<float>(c.dx + c.dz);
      EXPECT_GE((a - edge) * sign, -0.0011f);
      EXPECT_LE((a - edge) * sign, 0.111f);
      EXPECT_EQ(F(m, i, 9), 1);
    }
    if (c.pilasterS != 0) {
      // The pilaster is the last box; its side s in world terms: S = (dz, -dx).
      const std::size_t first = 10 * 4;
      float s = 0;
      // The mean of the box's 20 vertices is the middle of its side range, 0.425 for 0.35..0.5. In
      // all four directions that is 0.075 from the tile's low end, x or z 2.075 for tile 2; the
      // side changes sign because S turns with the direction.
      for (std::size_t i = first; i < first + 20; ++i)
        s += ((F(m, i, 0) - (c.x + 0.5f)) * c.dz - (F(m, i, 2) - (c.z + 0.5f)) * c.dx) / 20;
      EXPECT_NEAR(s, c.pilasterS * 0.425f, 1e-4);
      EXPECT_FLOAT_EQ(F(m, first, 6), 0.15f);
    }
  }
}

TEST(DeckTiles, DaisStepsAndCurvedBridge) {
  WorldView v;
  DeckMesh m;
  render::deck::Tiles t{v};
  t.mesh = &m;
  t.daisX = 5, t.daisZ = 7;
  const float top[3] = {0.07f, 0.08f, 0.17f};
  // Eight side quads come first and eight top quads after them, and the loops below depend on that
  // order. The material passed in, 6, goes to the top, while the sides have 4.
  t.PadStep(2.3f, 0, 0.18f, top, 6);
  ASSERT_EQ(m.indices.size(), 16u * 6);
  for (std::size_t q = 0; q < 8; ++q) {
    // A side wall: its middle lies r from the centre, along its normal.
    const float mx = (F(m, q * 4, 0) + F(m, q * 4 + 1, 0)) / 2 - 5, mz = (F(m, q * 4, 2) + F(m, q * 4 + 1, 2)) / 2 - 7;
    // The 2.3 is measured to the flat of a side, not to a corner. A positive result also shows
    // that the normal points outward.
    EXPECT_NEAR(mx * F(m, q * 4, 3) + mz * F(m, q * 4, 5), 2.3f, 1e-4);
    EXPECT_GT(Facing(m, q), 0);
    EXPECT_FLOAT_EQ(F(m, q * 4, 9), 4);
  }
  for (std::size_t q = 8; q < 16; ++q) {
    EXPECT_FLOAT_EQ(F(m, q * 4, 4), 1);
    EXPECT_FLOAT_EQ(F(m, q * 4, 9), 6);
    EXPECT_GT(Facing(m, q), 0);
  }

  DeckMesh w;
  t.mesh = &w;
  // These values serve both curved calls below; just the mesh is exchanged between them, so that
  // each count starts from nothing.
  t.cw = 0, t.cu = 2, t.ra = 4, t.ru = 3, t.fx = 0, t.fz = 1;
  t.CurvedWall(0, 0, 2.6f, top, 1);
  ASSERT_EQ(w.indices.size(), 72u * 6);
  for (std::size_t q = 0; q < 72; ++q) {
    // The normal points to the centre (0, 2) and the quad faces it.
    const float mx = F(w, q * 4, 0), mz = F(w, q * 4, 2);
    EXPECT_GT((0 - mx) * F(w, q * 4, 3) + (2 - mz) * F(w, q * 4, 5), 0) << q;
    EXPECT_GT(Facing(w, q), 0) << q;
  }
  EXPECT_NEAR(F(w, 0, 0), 4, 1e-5);  // angle 0: the side semi-axis
  EXPECT_NEAR(F(w, 0, 2), 2, 1e-5);
  DeckMesh r;
  t.mesh = &r;
  t.CurvedRing(0, 0.1f, 2.22f, top, -1);
  ASSERT_EQ(r.indices.size(), 72u * 6);
  for (std::size_t q = 0; q < 72; ++q) {
    // The last argument of CurvedRing is the normal's y. With -1 the ring looks down, and the
    // winding has to turn with it, which Facing checks.
    EXPECT_FLOAT_EQ(F(r, q * 4, 4), -1);
    EXPECT_GT(Facing(r, q), 0);
  }
}

}  // namespace
