/*
 * Builds grid, overlay and stamp files as bytes in memory and checks what the nav readers accept,
 * refuse and store. Most tests walk a table of cases, each case naming itself in the failure
 * message. Cell data is run-length coded as pairs of count and value, behind a header that gives
 * the cell count separately, so the tests can make the two disagree. An overlay is applied to a
 * grid that is already loaded, so the base grid has to be parsed first. The later tests read
 * single cells through At and turn positions into cell numbers.
 */
#include "nav/Grid.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "tests/nav/NavFiles.h"

using namespace navtest;

namespace {

bool Parse(const Bytes& b, nav::Grid& g) { return nav::ParseKxw(b.data(), b.size(), g); }

TEST(GridTest, RunLengthDecoding) {
  struct Case {
    const char* name;
    Bytes rle;
    // Count written in the header, which the expanded runs must fill exactly. Pairs 3,1 0,9 2,0
    // give three 1s, no 9 and two 0s, which makes 5.
    uint32_t count;
    bool ok;
    Bytes cells;
  };
  const Case cases[] = {
      {"pairs with a zero count", {3, 1, 0, 9, 2, 0}, 5, true, {1, 1, 1, 0, 0}},
      {"trailing odd byte ignored", {5, 2, 7}, 5, true, {2, 2, 2, 2, 2}},
      {"data after the last cell ignored", {2, 1, 3, 6, 4, 4, 9}, 5, true, {1, 1, 6, 6, 6}},
      {"last run overshoots", {3, 1, 5, 1}, 5, false, {}},
      {"runs end short", {3, 1, 1, 1}, 5, false, {}},
      {"only zero counts", {0, 1, 0, 1}, 5, false, {}},
  };
  for (const Case& c : cases) {
    nav::Grid g;
    // A surface of 5 x 1 agrees with the count of 5 in every case, so only the runs can decide the
    // result.
    bool ok = Parse(Kxw(1, 1, 0, 5, 1, c.count, c.rle), g);
    EXPECT_EQ(ok, c.ok) << c.name;
    if (ok) { EXPECT_EQ(g.cells, c.cells) << c.name; }
  }
}

// Kind 0 is a deck, whose count must be levels x side x side; the other kinds used here, 1 and 7,
// are surfaces counted as width x height. The deck of 2 levels with side 2 therefore needs 8
// cells, and the deck with levels 0 needs 1 x 4 x 4 = 16.
TEST(GridTest, HeaderRules) {
  struct Case {
    const char* name;
    Bytes file;
    bool ok;
  };
  const Bytes rle16 = {16, 1};
  Bytes badMagic = Kxw(1, 1, 0, 4, 4, 16, rle16);
  badMagic[3] = '2';
  const Case cases[] = {
      {"surface", Kxw(1, 1, 0, 4, 4, 16, rle16), true},
      {"surface with kind 7", Kxw(7, 3, 9, 4, 4, 16, rle16), true},
      {"deck, levels 0 read as 1", Kxw(0, 0, 4, 0, 0, 16, rle16), true},
      {"deck of 2 levels", Kxw(0, 2, 2, 0, 0, 8, {8, 1}), true},
      {"wrong magic", badMagic, false},
      {"header only", Kxw(1, 1, 0, 4, 4, 16, {}), false},
      {"short header", Bytes(badMagic.begin(), badMagic.begin() + 17), false},
      {"empty file", {}, false},
      {"surface with zero width", Kxw(1, 1, 4, 0, 4, 0, rle16), false},
      {"surface count not width x height", Kxw(1, 1, 0, 4, 4, 15, rle16), false},
      {"deck with side 0", Kxw(0, 1, 0, 4, 4, 0, rle16), false},
      {"deck count not levels x N x N", Kxw(0, 2, 4, 0, 0, 16, rle16), false},
  };
  for (const Case& c : cases) {
    nav::Grid g;
    EXPECT_EQ(Parse(c.file, g), c.ok) << c.name;
  }
}

// Sizes whose products overflow 32 bits must be refused, not wrap to a small count, and a tiny
// file must not make the reader size its cells from the header.
TEST(GridTest, RefusesCountsThatWrapOrAreNotBackedByData) {
  struct Case {
    const char* name;
    Bytes file;
  };
  const Case cases[] = {
      // 65536 levels is not storable; 256 levels x 4096 x 4096 = 2^32 wraps to 0 in 32 bits.
      {"deck count wraps to 0", Kxw(0, 256, 4096, 0, 0, 0, {1, 1})},
      // 2 x 65535 x 65535 wraps to 4294574082 - 2^32 ... the 64-bit product never equals a u32.
      {"deck count wraps to a small number", Kxw(0, 2, 65535, 0, 0, uint32_t(2ull * 65535 * 65535), {255, 1})},
      // A 19-byte file asking for 65535 x 65535 cells.
      {"huge surface backed by one run", Kxw(1, 1, 0, 65535, 65535, 65535u * 65535u, {255})},
      {"huge surface with one pair", Kxw(1, 1, 0, 65535, 65535, 65535u * 65535u, {255, 1})},
  };
  for (const Case& c : cases) {
    nav::Grid g;
    EXPECT_FALSE(Parse(c.file, g)) << c.name;
    // The grid starts empty, so this shows that a refused file left no partly decoded cells
    // behind.
    EXPECT_TRUE(g.cells.empty()) << c.name;
  }
}

TEST(GridTest, FailedLoadLeavesTheGridAlone) {
  nav::Grid g;
  ASSERT_TRUE(Parse(SurfaceKxw(2, 1, {1, 6}), g));
  // The header is consistent (3 x 1, count 3) and only the run of 5 overshoots, so the failure
  // comes after the sizes were accepted. Width must still be 2, not 3.
  EXPECT_FALSE(Parse(Kxw(1, 1, 0, 3, 1, 3, {5, 1}), g));
  EXPECT_EQ(g.width, 2);
  EXPECT_EQ(g.cells, (Bytes{1, 6}));
}

// Cells lie row by row, level after level. In the deck, level 1, x 1, z 1 is index 1 * 4 + 1 * 2 +
// 1 = 7, which holds 8. Outside the grid the code is 0.
TEST(GridTest, AtOfDeckAndSurfaceGrids) {
  nav::Grid deck;
  // Two levels of 2 x 2: level 0 = 1 2 / 3 4, level 1 = 5 6 / 7 8.
  ASSERT_TRUE(Parse(Kxw(0, 2, 2, 9, 9, 8, {1, 1, 1, 2, 1, 3, 1, 4, 1, 5, 1, 6, 1, 7, 1, 8}), deck));
  EXPECT_TRUE(deck.deck);
  EXPECT_EQ(deck.levels, 2);
  EXPECT_EQ(deck.side, 2);
  EXPECT_EQ(deck.width, 9);  // stored whatever the kind
  nav::Grid surf;
  ASSERT_TRUE(Parse(Kxw(1, 0, 5, 3, 2, 6, {1, 1, 1, 2, 1, 3, 1, 4, 1, 5, 1, 6}), surf));
  EXPECT_FALSE(surf.deck);
  EXPECT_EQ(surf.levels, 1);
  EXPECT_EQ(surf.side, 5);
  // Overrides are keyed by z * width + x, here 5, the cell whose stored code is 6.
  surf.overrides[1 * 3 + 2] = 9;
  struct Case {
    const nav::Grid* g;
    int level, x, z;
    int code;
  };
  const Case cases[] = {
      {&deck, 0, 1, 0, 2},  {&deck, 0, 0, 1, 3},  {&deck, 1, 1, 1, 8},  {&deck, 2, 0, 0, 0},  // level = levels
      {&deck, -1, 0, 0, 0}, {&deck, 0, 2, 0, 0},  {&deck, 0, 0, -1, 0}, {&surf, 0, 2, 0, 3},
      {&surf, 7, 2, 0, 3},  {&surf, -4, 0, 1, 4},  // level ignored
      {&surf, 0, 2, 1, 9},                         // override first
      {&surf, 0, 3, 0, 0},  {&surf, 0, 0, 2, 0},  {&surf, 0, -1, 0, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(c.g->At(c.level, c.x, c.z), c.code) << c.level << " " << c.x << " " << c.z;
}

// The block index only skips lookups; every cell still reads its override first, also after the
// overrides were changed without indexing them again.
TEST(GridTest, IndexedOverridesReadLikeOverrides) {
  nav::Grid g;
  g.width = 70;
  g.height = 50;
  g.cells.assign(70 * 50, 1);
  // Override values run from 2 to 8 and never equal the fill of 1, so a lookup skipped by mistake
  // shows up. The cells include the first one and the last one, x 69, z 49.
  for (uint32_t i : {0u, 17u, 15u * 70 + 16, 33u * 70 + 47, 49u * 70 + 69, 20u * 70 + 64})
    g.overrides[i] = uint8_t(2 + i % 7);
  // A failed ASSERT leaves only this lambda, so the later passes still run.
  auto expectAll = [&](const char* what) {
    for (int z = 0; z < 50; ++z)
      for (int x = 0; x < 70; ++x) {
        auto it = g.overrides.find(uint32_t(z * 70 + x));
        ASSERT_EQ(g.At(0, x, z), it == g.overrides.end() ? 1 : it->second) << what << " " << x << "," << z;
      }
  };
  expectAll("without index");
  g.IndexOverrides();
  expectAll("indexed");
  // Written straight into the map, so the index has not seen it. The value 0 also shows that an
  // override of 0 counts as present and does not fall back to the cell's 1.
  g.overrides[40u * 70 + 3] = 0;
  expectAll("override added afterwards");
}

// Only a cell of code 1 under a nonzero overlay byte becomes 8. Bytes 1, 3, 0, 1 over cells 1, 2,
// 1, 0 change just the first cell.
TEST(GridTest, OverlayTurnsWalkableCellsIntoOverlayCells) {
  nav::Grid base;
  ASSERT_TRUE(Parse(SurfaceKxw(4, 1, {1, 2, 1, 0}), base));
  struct Case {
    const char* name;
    Bytes file;
    bool ok;
    Bytes cells;
  };
  const Case cases[] = {
      {"overlay over 1, 2, 1, 0", Kxl(4, 1, 4, {1, 1, 1, 3, 1, 0, 1, 1}), true, {8, 2, 1, 0}},
      {"no overlay bytes set", Kxl(4, 1, 4, {4, 0}), true, {1, 2, 1, 0}},
      {"width differs", Kxl(2, 2, 4, {4, 1}), false, {1, 2, 1, 0}},
      {"count differs", Kxl(4, 1, 3, {3, 1}), false, {1, 2, 1, 0}},
      {"runs short", Kxl(4, 1, 4, {3, 1}), false, {1, 2, 1, 0}},
      {"last run overshoots", Kxl(4, 1, 4, {2, 1, 3, 1}), false, {1, 2, 1, 0}},
      {"header only", Kxl(4, 1, 4, {}), false, {1, 2, 1, 0}},
      {"huge count with one pair", Kxl(65535, 65535, 65535u * 65535u, {255, 1}), false, {1, 2, 1, 0}},
  };
  for (const Case& c : cases) {
    nav::Grid g = base;
    EXPECT_EQ(nav::ParseKxl(c.file.data(), c.file.size(), g), c.ok) << c.name;
    EXPECT_EQ(g.cells, c.cells) << c.name;
    // An accepted overlay keeps one byte per cell even when all are zero; a refused one stores
    // none.
    EXPECT_EQ(g.overlay.size(), c.ok ? 4u : 0u) << c.name;
  }
  nav::Grid deck;
  // Width 4, height 1 and 4 cells match the overlay below, so being a deck is the only reason left
  // to refuse it.
  ASSERT_TRUE(Parse(Kxw(0, 1, 2, 4, 1, 4, {4, 1}), deck));
  Bytes kxl = Kxl(4, 1, 4, {4, 1});
  EXPECT_FALSE(nav::ParseKxl(kxl.data(), kxl.size(), deck)) << "deck grids take no overlay";
}

TEST(GridTest, InteriorStamps) {
  struct Case {
    const char* name;
    Bytes file;
    bool ok;
    int side;
  };
  Bytes nine(9, 1), many(100 * 100, 1);
  const Case cases[] = {
      {"3 x 3", Kxo(3, nine), true, 3},
      {"S = 2", Kxo(2, {1, 1, 1, 1}), false, 2},
      {"S = 100", Kxo(100, many), false, 100},
      {"S = 99 short by one byte", Kxo(99, Bytes(99 * 99 - 1, 1)), false, 99},
      {"wrong magic", Bytes{'K', 'X', 'W', '1', 3, 0}, false, 0},
      {"no side", Bytes{'K', 'X', 'O', '1', 3}, false, 0},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes;
    // Starts at -1 so that the expected 0 proves the reader wrote it. A side that could be read is
    // reported even when the stamp is refused, as with 2 and 100.
    int side = -1;
    EXPECT_EQ(nav::ParseKxo(c.file.data(), c.file.size(), bytes, side), c.ok) << c.name;
    EXPECT_EQ(side, c.side) << c.name;
    if (c.ok) { EXPECT_EQ(bytes.size(), size_t(c.side * c.side)) << c.name; }
  }
}

TEST(GridTest, LoadsFromFiles) {
  const std::string dir = testing::TempDir();
  WriteFile(dir + "grid_ok.kxw", SurfaceKxw(3, 1, {1, 1, 0}));
  WriteFile(dir + "grid_ok.kxl", Kxl(3, 1, 3, {1, 0, 2, 1}));
  nav::Grid g;
  EXPECT_FALSE(nav::LoadKxw(dir + "grid_missing.kxw", g));
  ASSERT_TRUE(nav::LoadKxw(dir + "grid_ok.kxw", g));
  EXPECT_FALSE(nav::LoadKxl(dir + "grid_missing.kxl", g));
  ASSERT_TRUE(nav::LoadKxl(dir + "grid_ok.kxl", g));
  // The overlay runs expand to 0, 1, 1 over cells 1, 1, 0, so only the middle cell turns into 8.
  EXPECT_EQ(g.cells, (Bytes{1, 8, 0}));
  EXPECT_FALSE(nav::LoadKxw(dir, g)) << "a folder is no file";
}

// Cells are 100 wide and centred on multiples of 100, with the lower edge included: the cell is
// floor((v + 50) / 100). For -50.5 that is floor(-0.005) = -1, where cutting towards zero would
// give 0.
TEST(GridTest, CellOfPositions) {
  struct Case {
    float v;
    int cell;
  };
  const Case cases[] = {{0, 0}, {49.9f, 0}, {50, 1}, {-50, 0}, {-50.5f, -1}, {149, 1}, {-151, -2}};
  for (const Case& c : cases) EXPECT_EQ(nav::CellOf(c.v), c.cell) << c.v;
  // Positions no grid covers stay outside every grid instead of wrapping.
  EXPECT_LT(nav::CellOf(-1e30f), 0);
  // Converting a float outside the int range, or NaN, to int is undefined in C++, so such values
  // need handling before the conversion. NaN has to come out negative, which At reads as outside.
  EXPECT_GT(nav::CellOf(1e30f), 65535);
  EXPECT_LT(nav::CellOf(std::numeric_limits<float>::quiet_NaN()), 0);
}

}  // namespace
