#include "nav/Maps.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include <unistd.h>

#include "tests/nav/NavFiles.h"

using namespace navtest;

namespace {

// Every test works in its own data folder, with map numbers no other test uses.
class MapsTest : public testing::Test {
 protected:
  void SetUp() override {
    static int counter = 0;
    dir_ = testing::TempDir() + "navmaps" + std::to_string(getpid()) + "_" + std::to_string(++counter) + "/";
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_ + "maps");
    nav::Maps::SetFolder(dir_);
    base_ = 100000u * uint32_t(counter);
    KnownCache();
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string Path(uint32_t map, const char* ext) { return dir_ + "maps/map" + std::to_string(map) + ext; }
  void Write(uint32_t map, const char* ext, const Bytes& b) { WriteFile(Path(map, ext), b); }
  uint32_t Fresh() { return base_ + 50000 + next_++; }

  // Brings the cache to a known state: exactly two entries, both maps of no test. A held grid
  // comes back as another object once it was evicted.
  void KnownCache() {
    const uint32_t probe = Fresh();
    Write(probe, ".kxw", SurfaceKxw(1, 1, {1}));
    auto held = nav::Maps::Of(probe);
    for (;;) {
      nav::Maps::Of(Fresh());
      if (nav::Maps::Of(probe) != held) break;  // the fresh map emptied the cache
    }
  }

  std::string dir_;
  uint32_t base_ = 0;
  uint32_t next_ = 0;
};

TEST_F(MapsTest, LoadsSurfaceWithOverlayAndDeckWithout) {
  const uint32_t surf = base_ + 1, deck = base_ + 2;
  Write(surf, ".kxw", SurfaceKxw(3, 1, {1, 2, 1}));
  Write(surf, ".kxl", Kxl(3, 1, 3, {3, 1}));
  Write(deck, ".kxw", Kxw(0, 1, 2, 0, 0, 4, {4, 1}));
  Write(deck, ".kxl", Kxl(0, 0, 0, {4, 1}));
  auto s = nav::Maps::Of(surf);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->map, surf);
  EXPECT_EQ(s->cells, (Bytes{8, 2, 8}));
  auto d = nav::Maps::Of(deck);
  ASSERT_TRUE(d);
  EXPECT_TRUE(d->deck);
  EXPECT_TRUE(d->overlay.empty());
  // A broken overlay leaves the grid without one.
  const uint32_t bad = base_ + 3;
  Write(bad, ".kxw", SurfaceKxw(3, 1, {1, 2, 1}));
  Write(bad, ".kxl", Kxl(3, 1, 3, {2, 1}));
  auto b = nav::Maps::Of(bad);
  ASSERT_TRUE(b);
  EXPECT_EQ(b->cells, (Bytes{1, 2, 1}));
  EXPECT_TRUE(b->overlay.empty());
}

TEST_F(MapsTest, MissingOrBrokenGridIsReadOnce) {
  const uint32_t missing = base_ + 1, broken = base_ + 2;
  Write(broken, ".kxw", Kxw(1, 1, 0, 2, 2, 4, {3, 1}));
  EXPECT_FALSE(nav::Maps::Of(missing));
  EXPECT_FALSE(nav::Maps::Of(broken));
  // Good files appear; the cached failures stand.
  Write(missing, ".kxw", SurfaceKxw(1, 1, {1}));
  Write(broken, ".kxw", SurfaceKxw(1, 1, {1}));
  EXPECT_FALSE(nav::Maps::Of(missing));
  EXPECT_FALSE(nav::Maps::Of(broken));
}

TEST_F(MapsTest, EighthMapEmptiesTheCache) {
  // The cache holds two entries; five more fill it to 7.
  std::vector<std::shared_ptr<const nav::Grid>> held;
  for (uint32_t m = 1; m <= 5; ++m) {
    Write(base_ + m, ".kxw", SurfaceKxw(1, 1, {1}));
    held.push_back(nav::Maps::Of(base_ + m));
  }
  for (uint32_t m = 1; m <= 5; ++m) EXPECT_EQ(nav::Maps::Of(base_ + m), held[m - 1]) << "still cached";
  // Map 1 has buildings stored; the emptying forgets them too.
  Write(base_ + 1, ".kxw", SurfaceKxw(5, 5, Bytes(25, 1)));
  Write(0, ".kxo", {});
  std::filesystem::remove(Path(0, ".kxo"));
  Write(base_ + 7, ".kxw", SurfaceKxw(1, 1, {1}));
  auto eighth = nav::Maps::Of(base_ + 7);
  ASSERT_TRUE(eighth);
  EXPECT_EQ(nav::Maps::Of(base_ + 7), eighth) << "the eighth stays cached";
  auto again = nav::Maps::Of(base_ + 1);
  ASSERT_TRUE(again);
  EXPECT_NE(again, held[0]) << "evicted, loaded afresh";
  EXPECT_EQ(again->width, 5);
  EXPECT_EQ(held[0]->width, 1) << "an evicted grid stays valid for its holder";
}

TEST_F(MapsTest, EmptyingForgetsBuildingLists) {
  const uint32_t map = base_ + 1;
  Write(map, ".kxw", SurfaceKxw(5, 5, Bytes(25, 1)));
  const int id = 413 + int(base_ + 1);
  WriteFile(dir_ + "maps/map" + std::to_string(id - 413) + ".kxo", Kxo(3, Bytes(9, 6)));
  nav::Maps::SetBuildings(map, {{id, 2, 2, 0}});
  ASSERT_EQ(nav::Maps::Of(map)->At(0, 2, 2), 6);
  // Fill the cache (it holds the two of KnownCache and this map) and push it over.
  for (uint32_t m = 2; m <= 6; ++m) nav::Maps::Of(base_ + m);
  // Now the cache holds 7; the next map empties it, and the list of map 1 goes with it.
  nav::Maps::Of(base_ + 7);
  nav::Maps::SetBuildings(map, {{id, 2, 2, 0}});
  auto g = nav::Maps::Of(map);
  ASSERT_TRUE(g);
  EXPECT_EQ(g->At(0, 2, 2), 6) << "the same list stamps the fresh grid";
}

struct StampCase {
  const char* name;
  int rotation;
  // Cells expected around the centre (2,2) of a 5 x 5 grid of code 1, rows z = 0..4.
  const char* rows[5];
};

TEST_F(MapsTest, StampsRotateInQuarterTurns) {
  // Stamp 3 x 3, rows i (z offset -1..1), columns j (x offset -1..1):
  //   2 3 255
  //   4 5 6
  //   7 0 9
  const Bytes stamp = {2, 3, 255, 4, 5, 6, 7, 0, 9};
  const StampCase cases[] = {
      {"0", 0, {"11111", "12311", "14561", "17091", "11111"}},
      {"45 counts as 0", 45, {"11111", "12311", "14561", "17091", "11111"}},
      {"90", 90, {"11111", "17421", "10531", "19611", "11111"}},
      {"180", 180, {"11111", "19071", "16541", "11321", "11111"}},
      {"-90 counts as 270", -90, {"11111", "11691", "13501", "12471", "11111"}},
      {"359 counts as 270", 359, {"11111", "11691", "13501", "12471", "11111"}},
      {"450 counts as 90", 450, {"11111", "17421", "10531", "19611", "11111"}},
  };
  uint32_t map = base_;
  for (const StampCase& c : cases) {
    ++map;
    Write(map, ".kxw", SurfaceKxw(5, 5, Bytes(25, 1)));
    const int interior = int(map);
    WriteFile(dir_ + "maps/map" + std::to_string(interior) + ".kxo", Kxo(3, stamp));
    auto before = nav::Maps::Of(map);
    nav::Maps::SetBuildings(map, {{interior + 413, 2, 2, c.rotation}});
    auto g = nav::Maps::Of(map);
    ASSERT_TRUE(g) << c.name;
    for (int z = 0; z < 5; ++z)
      for (int x = 0; x < 5; ++x) EXPECT_EQ(g->At(0, x, z), c.rows[z][x] - '0') << c.name << " at " << x << "," << z;
    EXPECT_TRUE(before->overrides.empty()) << "the published grid before stays as it was";
  }
}

TEST_F(MapsTest, StampEdgeCases) {
  const uint32_t map = base_ + 1;
  // Row 0 carries the overlay; the grid is 6 x 4 of code 1 (overlay cells become 8).
  Write(map, ".kxw", SurfaceKxw(6, 4, Bytes(24, 1)));
  Write(map, ".kxl", Kxl(6, 4, 24, {6, 1, 18, 0}));
  auto interior = [&](int n, const Bytes& file) { WriteFile(dir_ + "maps/map" + std::to_string(n) + ".kxo", file); };
  const int ones = int(base_ + 10), sixes = int(base_ + 11), small = int(base_ + 12), big = int(base_ + 13);
  interior(ones, Kxo(3, Bytes(9, 1)));
  interior(sixes, Kxo(3, Bytes(9, 6)));
  interior(small, Kxo(2, Bytes(4, 3)));
  interior(big, Kxo(100, Bytes(10000, 3)));
  struct Case {
    const char* name;
    std::vector<nav::Maps::Building> list;
    const char* rows[4];
  };
  const Case cases[] = {
      {"centre on the overlay: 1 becomes 8", {{ones + 413, 1, 0, 0}}, {"888888", "888111", "111111", "111111"}},
      {"centre off the overlay", {{ones + 413, 1, 2, 0}}, {"888888", "111111", "111111", "111111"}},
      {"clipped at the edges", {{sixes + 413, 5, 3, 0}}, {"888888", "111111", "111166", "111166"}},
      // Sorted first: the building of the higher model id comes later and wins.
      {"later building wins",
       {{sixes + 413, 2, 2, 0}, {ones + 413, 3, 2, 0}},
       {"888888", "166611", "166611", "166611"}},
      {"S = 2 refused", {{small + 413, 2, 2, 0}}, {"888888", "111111", "111111", "111111"}},
      {"S = 100 refused", {{big + 413, 2, 2, 0}}, {"888888", "111111", "111111", "111111"}},
      {"no interior file", {{int(base_ + 99) + 413, 2, 2, 0}}, {"888888", "111111", "111111", "111111"}},
      {"centre outside the grid", {{sixes + 413, -1, 1, 0}}, {"688888", "611111", "611111", "111111"}},
  };
  for (const Case& c : cases) {
    nav::Maps::SetBuildings(map, c.list);
    auto g = nav::Maps::Of(map);
    ASSERT_TRUE(g);
    for (int z = 0; z < 4; ++z)
      for (int x = 0; x < 6; ++x) EXPECT_EQ(g->At(0, x, z), c.rows[z][x] - '0') << c.name << " at " << x << "," << z;
  }
}

TEST_F(MapsTest, SameListInAnotherOrderChangesNothing) {
  const uint32_t map = base_ + 1;
  Write(map, ".kxw", SurfaceKxw(5, 5, Bytes(25, 1)));
  const int a = int(base_ + 10), b = int(base_ + 11);
  WriteFile(dir_ + "maps/map" + std::to_string(a) + ".kxo", Kxo(3, Bytes(9, 6)));
  WriteFile(dir_ + "maps/map" + std::to_string(b) + ".kxo", Kxo(3, Bytes(9, 2)));
  nav::Maps::SetBuildings(map, {{a + 413, 1, 1, 0}, {b + 413, 3, 3, 0}});
  nav::Maps::SetBuildings(map, {{a + 413, 1, 1, 0}, {b + 413, 3, 3, 0}});  // stored now
  auto g = nav::Maps::Of(map);
  EXPECT_EQ(g->At(0, 2, 2), 2) << "sorted: the building at (3,3) comes last";
  // A changed stamp file is not read again for the same list, in whatever order.
  WriteFile(dir_ + "maps/map" + std::to_string(a) + ".kxo", Kxo(3, Bytes(9, 0)));
  nav::Maps::SetBuildings(map, {{b + 413, 3, 3, 0}, {a + 413, 1, 1, 0}});
  EXPECT_EQ(nav::Maps::Of(map), g);
  // A different list stamps again, from the unstamped cells.
  nav::Maps::SetBuildings(map, {{b + 413, 3, 3, 0}});
  auto h = nav::Maps::Of(map);
  EXPECT_NE(h, g);
  EXPECT_EQ(h->At(0, 0, 0), 1);
  EXPECT_EQ(h->At(0, 3, 3), 2);
}

TEST_F(MapsTest, DeckAndMissingMapsTakeNoBuildings) {
  const uint32_t deck = base_ + 1, missing = base_ + 2;
  Write(deck, ".kxw", Kxw(0, 1, 4, 0, 0, 16, {16, 1}));
  const int n = int(base_ + 10);
  WriteFile(dir_ + "maps/map" + std::to_string(n) + ".kxo", Kxo(3, Bytes(9, 6)));
  auto before = nav::Maps::Of(deck);
  nav::Maps::SetBuildings(deck, {{n + 413, 1, 1, 0}});
  EXPECT_EQ(nav::Maps::Of(deck), before);
  EXPECT_EQ(nav::Maps::Of(deck)->At(0, 1, 1), 1);
  nav::Maps::SetBuildings(missing, {{n + 413, 1, 1, 0}});
  EXPECT_FALSE(nav::Maps::Of(missing));
}

TEST_F(MapsTest, InteriorReadsTheSideItFinds) {
  struct Case {
    const char* name;
    Bytes file;
    bool ok;
    int side;
  };
  const Case cases[] = {
      {"valid", Kxo(3, Bytes(9, 1)), true, 3},
      {"side out of range is reported", Kxo(100, Bytes(10000, 1)), false, 100},
      {"short", Kxo(4, Bytes(15, 1)), false, 4},
      {"wrong magic gives 0", Bytes{'X', 'X', 'O', '1', 3, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1}, false, 0},
  };
  int n = int(base_);
  for (const Case& c : cases) {
    WriteFile(dir_ + "maps/map" + std::to_string(++n) + ".kxo", c.file);
    std::vector<uint8_t> bytes;
    int side = -1;
    EXPECT_EQ(nav::Maps::Interior(n, bytes, side), c.ok) << c.name;
    EXPECT_EQ(side, c.side) << c.name;
  }
  std::vector<uint8_t> bytes;
  int side = -1;
  EXPECT_FALSE(nav::Maps::Interior(int(base_) + 99, bytes, side));
  EXPECT_EQ(side, -1) << "a missing file leaves the side alone";
}

}  // namespace
