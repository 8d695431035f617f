// The hull lofted around a deck plan: reading and failures, orientation, length and scale, the footprint rules,
// and the attachments (engines, hardpoint fittings and mounts).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "render/space/HullBuild.h"
#include "tests/render/LogLines.h"
#include "tests/support/DeckFixtures.h"
#include "tests/support/WorldFixtures.h"

namespace {

using render::HullMount;
using render::hull::B;
using render::hull::DeckHullOut;
using test::DeckPlan;

struct Hull {
  bool ok = false;
  B b;
  DeckHullOut out;
  std::vector<HullMount> mounts;
};

Hull Gen(const std::string& bytes, std::uint32_t cls = 1) {
  Hull h;
  h.ok = render::hull::GenDeckHullBytes(h.b, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), cls,
                                        &h.out, &h.mounts);
  return h;
}
Hull Gen(const DeckPlan& p, std::uint32_t cls = 1) { return Gen(test::DeckBytes(p), cls); }

Vec3 Pos(const B& b, std::size_t v) { return {b.verts[11 * v], b.verts[11 * v + 1], b.verts[11 * v + 2]}; }
bool SameMesh(const B& a, const B& b) {
  return a.verts.size() == b.verts.size() && a.indices == b.indices &&
         std::memcmp(a.verts.data(), b.verts.data(), a.verts.size() * 4) == 0;
}
// Vertices carrying this material (and, when given, this normal z).
int CountMaterial(const B& b, float material, float nz = 2) {
  int n = 0;
  for (std::size_t v = 0; v < b.VertexCount(); ++v)
    n += b.verts[11 * v + 9] == material && (nz > 1 || b.verts[11 * v + 5] == nz);
  return n;
}

// One deck of side n with the cells x0..x1, y0..y1 of type 460.
DeckPlan Block(int n, int x0, int y0, int x1, int y1, int decks = 1) {
  DeckPlan p = DeckPlan::Make(decks, n, decks);
  for (int d = 0; d < decks; ++d) p.Fill(d, x0, y0, x1, y1, 460);
  return p;
}

TEST(GenDeckHull, ReadingFailuresWriteNothing) {
  const std::vector<std::uint32_t> none;
  DeckPlan fine = Block(8, 0, 0, 5, 4);
  DeckPlan noDecks = fine;
  noDecks.decks = 0;
  std::string shortCells = test::DeckBytes(fine);
  shortCells.resize(shortCells.size() - 1);
  struct Case {
    const char* what;
    std::string bytes;
  };
  const std::vector<Case> cases = {
      {"no decks", test::DeckBytes(noDecks)},
      {"cell block a byte short", shortCells},
      {"wrong magic", test::DeckRaw("DCK2", 1, 8, 8, 8, fine.cells)},
      {"N 0", test::DeckRaw("DCK1", 1, 0, 8, 8, fine.cells)},
      {"N above W", test::DeckRaw("DCK1", 1, 9, 8, 8, fine.cells)},
      {"header cut", std::string("DCK1\1\0\10\0", 8)},
      {"a huge grid asked for by 12 bytes", test::DeckRaw("DCK1", 1, 1000, 65535, 65535, none)},
      {"footprint of 29 columns", test::DeckBytes([] {
         DeckPlan p = Block(8, 0, 0, 5, 4);
         p.At(0, 5, 4) = test::kWall;  // a wall does not count
         return p;
       }())},
  };
  for (const Case& c : cases) {
    const Hull h = Gen(c.bytes);
    EXPECT_FALSE(h.ok) << c.what;
    EXPECT_EQ(h.out.length, 0) << c.what;
    EXPECT_TRUE(h.b.verts.empty() && h.b.indices.empty() && h.mounts.empty()) << c.what;
  }
  // 30 columns are enough, also from a file.
  EXPECT_TRUE(Gen(fine).ok);
  // A deck count far beyond the atlas: only the decks inside it are visited; the count itself sets the floor.
  DeckPlan many = Block(1024, 0, 0, 5, 4);
  many.decks = 65535;
  const Hull h = Gen(many);
  ASSERT_TRUE(h.ok);
  EXPECT_EQ(h.b.VertexCount(), Gen(Block(1024, 0, 0, 5, 4)).b.VertexCount());
  EXPECT_NEAR(h.out.deck0, -1.5f * 65535 * h.out.length / 6, 1e-2);
  const std::string dir = test::FreshFolder("deckhull");
  test::WriteBytes(dir + "map1.deck", test::DeckBytes(fine));
  B b;
  DeckHullOut out;
  std::vector<HullMount> mounts;
  EXPECT_TRUE(render::hull::GenDeckHull(b, dir + "map1.deck", 1, &out, &mounts));
  EXPECT_TRUE(SameMesh(b, Gen(fine).b));
  EXPECT_FALSE(render::hull::GenDeckHull(b, dir + "missing.deck", 1, &out, &mounts));
}

TEST(GenDeckHull, OrientationWithoutAndWithChair) {
  // The first skin vertex is the bottom of the first footprint column in row order (lowest y, then x).
  struct Case {
    const char* what;
    DeckPlan plan;
    bool lateralPositive;  // of the first column
    bool alongPositive;
  };
  DeckPlan tall = Block(16, 2, 1, 4, 12);  // taller than wide: forward +y
  DeckPlan wide = Block(16, 1, 2, 12, 4);  // wider: forward +x
  DeckPlan chairUp = tall;
  chairUp.At(0, 3, 1) = 486;  // the chair at low y: forward -y
  DeckPlan chairLeft = tall;
  chairLeft.Fill(0, 0, 6, 1, 6, 460);
  chairLeft.At(0, 0, 6) = 486;  // far out in -x, barely off centre in y
  chairLeft.Fill(0, 5, 6, 15, 6, 460);
  const std::vector<Case> cases = {
      {"no chair, tall: +y", tall, false, false},
      {"no chair, wide: +x", wide, true, false},
      {"chair at low y: -y", chairUp, true, true},
      {"chair far out in -x: -x", chairLeft, false, true},
  };
  for (const Case& c : cases) {
    const Hull h = Gen(c.plan);
    ASSERT_TRUE(h.ok) << c.what;
    const Vec3 p = Pos(h.b, 0);
    EXPECT_EQ(p.x > 0, c.lateralPositive) << c.what << " x " << p.x;
    EXPECT_EQ(p.z > 0, c.alongPositive) << c.what << " z " << p.z;
  }
  // The hull's long side runs along z in both chairless cases.
  for (const DeckPlan& p : {tall, wide}) {
    const Hull h = Gen(p);
    float maxX = 0, maxZ = 0;
    for (std::size_t v = 0; v < h.b.VertexCount(); ++v) {
      maxX = std::max(maxX, std::fabs(Pos(h.b, v).x));
      maxZ = std::max(maxZ, std::fabs(Pos(h.b, v).z));
    }
    EXPECT_GT(maxZ, 2 * maxX);
  }
  // No chair, no bridge: nothing of the dome's window band (material 5 with colour (1, 0.86, 0.62)).
  auto band = [](const B& b) {
    int n = 0;
    for (std::size_t v = 0; v < b.VertexCount(); ++v) n += b.verts[11 * v + 9] == 5 && b.verts[11 * v + 7] == 0.86f;
    return n;
  };
  EXPECT_EQ(band(Gen(tall).b), 0);
  EXPECT_EQ(band(Gen(chairUp).b), 48);
}

TEST(GenDeckHull, LengthAndScale) {
  struct Case {
    std::uint32_t cls;
    int span;
    float length;
  };
  const std::vector<Case> cases = {
      {1, 20, 22.3f},  {1, 199, 56.0f}, {1, 9, 20.0f},    {547, 20, 11.584481f}, {590, 20, 52.0f},
      {599, 9, 52.0f}, {591, 20, 110},  {701, 20, 16.0f}, {550, 9, 110},
  };
  for (const Case& c : cases) {
    const int n = c.span + 1;
    const Hull h = Gen(Block(n, 0, 0, c.span, 2, 2), c.cls);
    ASSERT_TRUE(h.ok) << c.cls << " " << c.span;
    EXPECT_NEAR(h.out.length, c.length, 1e-4) << c.cls << " " << c.span;
    const float t = c.length / static_cast<float>(c.span + 1);
    EXPECT_NEAR(h.out.tilesPerUnit, 1 / t, 1e-4) << c.cls;
    EXPECT_NEAR(h.out.levelHeight, 3 * t, 1e-5) << c.cls;
    EXPECT_NEAR(h.out.deck0, -1.5f * 2 * t, 1e-5) << c.cls;
  }
}

TEST(GenDeckHull, WallsNeverWidenAndDecksWithoutGap) {
  DeckPlan bare = Block(12, 2, 2, 8, 9);
  DeckPlan walled = DeckPlan::Make(1, 12, 1);
  walled.Room(0, 1, 1, 9, 10, 460);  // the same floor inside its walls
  EXPECT_TRUE(SameMesh(Gen(bare).b, Gen(walled).b));

  // A column on decks 0 and 2 but not 1 reaches from deck 0's floor to deck 2's top, as if all three held it.
  DeckPlan gap = DeckPlan::Make(3, 12, 3), full = DeckPlan::Make(3, 12, 3), low = DeckPlan::Make(3, 12, 3);
  for (int d = 0; d < 3; ++d) full.Fill(d, 2, 2, 8, 9, 460);
  gap.Fill(0, 2, 2, 8, 9, 460);
  gap.Fill(2, 2, 2, 8, 9, 460);
  low.Fill(0, 2, 2, 8, 9, 460);
  EXPECT_TRUE(SameMesh(Gen(gap).b, Gen(full).b));
  EXPECT_FALSE(SameMesh(Gen(low).b, Gen(full).b));
}

// Three decks of side 32 over x, y 2..29 (L 24.4, tile 0.871, S 2.79): a chair, weapons, shields, systems and a
// window wall.
DeckPlan Armed() {
  DeckPlan p = DeckPlan::Make(3, 32, 3);
  for (int d = 0; d < 3; ++d) p.Fill(d, 2, 2, 29, 29, 460);
  p.At(2, 15, 28) = 486;
  p.At(0, 5, 5) = 385;    // underside (deck 0 of 0..2)
  p.At(2, 5, 5) = 386;    // same place, upper side: both count
  p.At(2, 6, 5) = 387;    // next to 386 on the same side: skipped
  p.At(1, 20, 5) = 401;   // midway deck: faces up
  p.At(1, 10, 11) = 409;  // hyperdrive: a fitting, no mount
  p.At(0, 25, 12) = 390;
  p.At(0, 10, 20) = 389;
  p.At(0, 20, 20) = 388;
  p.At(0, 15, 28) = 391;  // beyond 72 % of the length: launcher
  p.At(0, 25, 28) = 402;  // a shield keeps its own fitting there
  p.At(0, 15, 2) = 465;   // blocked tile with the deck beyond it and space behind: hull window
  return p;
}

TEST(GenDeckHull, HardpointMounts) {
  const Hull h = Gen(Armed());
  ASSERT_TRUE(h.ok);
  EXPECT_EQ(logcheck::LogCount("Ship class 1 hardpoint mounts: 6 weapon, 3 system"), 1);
  struct Want {
    int slot, kind;
    float facing;
  };
  // By deck, then row, then column.
  const std::vector<Want> want = {{7, 0, -1},  {12, 1, -1}, {11, 0, -1}, {10, 1, -1},
                                  {13, 2, -1}, {24, 3, -1}, {23, 3, 1},  {8, 1, 1}};
  ASSERT_EQ(h.mounts.size(), want.size());
  const float t = h.out.length / 28, S = 3.2f * t;
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(h.mounts[i].slot, want[i].slot) << i;
    EXPECT_EQ(h.mounts[i].kind, want[i].kind) << i;
    EXPECT_EQ(h.mounts[i].facing, want[i].facing) << i;
    EXPECT_NEAR(h.mounts[i].size, S, 1e-5) << i;
    EXPECT_EQ(h.mounts[i].pos.y > 0, want[i].facing > 0) << i;
  }
  // 385 and 386 share their place; the mount sits half a size unit out from the skin.
  EXPECT_NEAR(h.mounts[0].pos.x, h.mounts[7].pos.x, 1e-5);
  EXPECT_NEAR(h.mounts[0].pos.z, h.mounts[7].pos.z, 1e-5);
  EXPECT_NEAR(h.mounts[0].pos.x, (5 - 15.5f) * t, 1e-4);
  EXPECT_NEAR(h.mounts[0].pos.z, (5 - 15.5f) * t, 1e-4);
  // Hull window: the blocked tile's column marks its skin vertices and its two wall quads' (2 + 4).
  int windows = 0;
  for (std::size_t v = 0; v < h.b.VertexCount(); ++v) windows += h.b.verts[11 * v + 10] == 2;
  EXPECT_EQ(windows, 6);
}

TEST(GenDeckHull, SystemFittingsAddNoMounts) {
  DeckPlan plain = Block(32, 2, 2, 29, 29, 2);
  DeckPlan systems = plain;
  const int types[5] = {409, 417, 418, 419, 420};
  for (int i = 0; i < 5; ++i) systems.At(1, 3 + 6 * i, 10 + 3 * i) = static_cast<std::uint32_t>(types[i]);
  const Hull a = Gen(plain), b = Gen(systems);
  ASSERT_TRUE(a.ok && b.ok);
  EXPECT_TRUE(b.mounts.empty());
  EXPECT_EQ(logcheck::LogCount("Ship class 1 hardpoint mounts: 0 weapon, 5 system"), 1);
  // Each a loft of 3 rings of 16 with both caps.
  EXPECT_EQ(b.b.VertexCount() - a.b.VertexCount(), 5u * (3 * 16 + 2 * 17));
  EXPECT_EQ(b.b.indices.size() - a.b.indices.size(), 5u * 3 * (2 * 16 * 2 + 2 * 16));
}

TEST(GenDeckHull, NinetyHardpointsEndAfterTheirDeck) {
  // 100 places 6 tiles apart (more than 1.6 S); deck 0 faces down, decks 1 and 2 up.
  auto plan = [](int onDeck0) {
    DeckPlan p = DeckPlan::Make(3, 64, 3);
    for (int d = 0; d < 3; ++d) p.Fill(d, 1, 1, 62, 62, 460);
    auto place = [&](int d, int g) { p.At(d, 4 + 6 * (g % 10), 4 + 6 * (g / 10)) = 385; };
    for (int g = 0; g < onDeck0; ++g) place(0, g);
    for (int g = 0; g < 30; ++g) place(1, g);
    for (int g = 30; g < 40; ++g) place(2, g);
    return p;
  };
  struct Case {
    int onDeck0;
    std::size_t mounts;
  };
  for (const Case& c : {Case{50, 90}, Case{80, 110}, Case{100, 100}}) {
    const Hull h = Gen(plan(c.onDeck0));
    ASSERT_TRUE(h.ok);
    EXPECT_EQ(h.mounts.size(), c.mounts) << c.onDeck0;
  }
}

TEST(GenDeckHull, SternColumnsSetTheEngines) {
  // A body with k one-column teeth reaching aft (2 apart): the teeth's tips form the stern list. The body is centred
  // on a whole column, so that the teeth's lateral keys stay whole numbers.
  auto plan = [](int k) {
    DeckPlan p = DeckPlan::Make(3, 40, 3);
    for (int d = 0; d < 3; ++d) {
      p.Fill(d, 2, 10, 38, 30, 460);
      for (int i = 0; i < k; ++i) p.Fill(d, 4 + 2 * i, 3, 4 + 2 * i, 9, 460);
    }
    p.At(2, 20, 29) = 486;  // forward +y
    return p;
  };
  struct Case {
    int teeth, engines;
  };
  for (const Case& c : {Case{1, 1}, Case{2, 1}, Case{4, 1}, Case{5, 2}, Case{9, 2}, Case{10, 3}}) {
    const Hull h = Gen(plan(c.teeth));
    ASSERT_TRUE(h.ok);
    // Each engine's glow disc: 17 vertices of material 2 facing -z.
    EXPECT_EQ(CountMaterial(h.b, 2, -1), 17 * c.engines) << c.teeth;
  }
}

TEST(GenDeckHull, ShapedClassesAndPlanOfMap1011) {
  const DeckPlan ship = test::ShipPlan1011();
  for (std::uint32_t cls : {548u, 503u, 500u, 423u, 557u, 650u, 701u}) {
    const Hull h = Gen(ship, cls);
    ASSERT_TRUE(h.ok) << cls;
    for (std::uint32_t i : h.b.indices) ASSERT_LT(i, h.b.VertexCount()) << cls;
    for (float f : h.b.verts) ASSERT_TRUE(std::isfinite(f)) << cls;
  }
  // Taper classes add nacelles and neck classes a fairing with nacelles: more than the plain class.
  EXPECT_GT(Gen(ship, 650).b.VertexCount(), Gen(ship, 548).b.VertexCount());
  EXPECT_GT(Gen(ship, 423).b.VertexCount(), Gen(ship, 548).b.VertexCount());
}

}  // namespace
