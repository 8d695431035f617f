// Deck plans: the "DCK1" header rules, the atlas and outside rules, the cell word, the fixture
// names and the usable set, and what a load changes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/decks/DeckBuild.h"
#include "render/world/WorldView.h"
#include "tests/render/LogLines.h"
#include "tests/support/DeckFixtures.h"
#include "tests/support/WorldFixtures.h"

namespace {

using render::WorldView;
using test::DeckPlan;

// Feeds hand-made plan bytes to a WorldView and reads the outcome back through its public fields,
// DeckType and DeckCell. Most tests come through Load, whose map number matters just where a test
// passes its own; the file test goes through LoadDeck instead. The bytes are often a temporary, so
// the view must have its own cells once the call returns. A good load replaces the earlier state
// and a refused one must leave it whole, so tests set that state by hand before loading.
bool Load(WorldView& v, const std::string& bytes, unsigned map = 7) {
  return v.LoadDeckBytes(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), map);
}

TEST(DeckPlan, HeaderTable) {
  struct Case {
    const char* what;
    std::string bytes;
    bool ok;
  };
  // Four words of 4 bytes follow a 12-byte header, so the whole file is 28 bytes and the case cut
  // to 27 lacks one.
  const std::vector<std::uint32_t> four(4, 460);
  // After the magic, DeckRaw takes the deck count, N, W and H. The huge grid would need 65535 *
  // 65535 * 4 bytes, about 17 GB and more than 32 bits can hold, so the size has to be worked out
  // in a wider type and compared with the data before cells are stored.
  const std::vector<Case> cases = {
      {"2 x 2 atlas, N 2", test::DeckRaw("DCK1", 1, 2, 2, 2, four), true},
      {"H 0 (no cells)", test::DeckRaw("DCK1", 1, 2, 2, 0, {}), true},
      {"N 0", test::DeckRaw("DCK1", 1, 0, 2, 2, four), false},
      {"N above W", test::DeckRaw("DCK1", 1, 3, 2, 2, four), false},
      {"N 1025", test::DeckRaw("DCK1", 1, 1025, 1025, 0, {}), false},
      {"N 1024", test::DeckRaw("DCK1", 1, 1024, 1024, 0, {}), true},
      {"wrong magic", test::DeckRaw("DCK2", 1, 2, 2, 2, four), false},
      {"cell block one word short", test::DeckRaw("DCK1", 1, 2, 2, 2, {1, 2, 3}), false},
      {"cell block one byte short", test::DeckRaw("DCK1", 1, 2, 2, 2, four).substr(0, 27), false},
      {"header cut", std::string("DCK1\1\0\2\0\2", 10), false},
      {"a huge grid asked for by 12 bytes", test::DeckRaw("DCK1", 1, 1000, 65535, 65535, {}), false},
      {"extra bytes after the cells", test::DeckRaw("DCK1", 1, 2, 2, 2, four) + "tail", true},
  };
  for (const Case& c : cases) {
    // A new view for each case starts out of deck mode, so the mode afterwards tells whether this
    // load was taken.
    WorldView v;
    EXPECT_EQ(Load(v, c.bytes), c.ok) << c.what;
    EXPECT_EQ(v.deckMode, c.ok) << c.what;
  }
}

TEST(DeckPlan, RefusedFileChangesNothing) {
  WorldView v;
  DeckPlan p = DeckPlan::Make(2, 4, 2);
  p.Fill(1, 0, 0, 3, 3, 460);
  ASSERT_TRUE(Load(v, test::DeckBytes(p), 1011));
  // A good load sets this to -1, so a 1 that survives shows that the refused load did none of its
  // resets.
  v.builtLevel = 1;
  // The header is valid and differs from the loaded plan; the cells are one word short. The loader
  // must therefore finish its checks before it writes a field, or the view would mix the new sizes
  // with the old cells.
  std::string shorter = test::DeckRaw("DCK1", 1, 2, 2, 2, {1, 2, 3});
  EXPECT_FALSE(Load(v, shorter, 99));
  EXPECT_EQ(v.deckCount, 2);
  EXPECT_EQ(v.deckSide, 4);
  EXPECT_EQ(v.atlasWidth, 8);
  EXPECT_EQ(v.atlasHeight, 4);
  EXPECT_EQ(v.deckCells.size(), 32u);
  EXPECT_EQ(v.mapId, 1011u);
  EXPECT_EQ(v.builtLevel, 1);
  // The last tile of deck 1 sits at atlas column 4 + 3 and row 3, the last of the 32 cells.
  EXPECT_EQ(v.DeckType(1, 3, 3), 460);
}

TEST(DeckPlan, LoadEntersDeckModeWithGroundResets) {
  WorldView v;
  // Everything a ground map might leave behind is filled with values that differ from the reset
  // ones, so a reset that was skipped would show.
  v.props.resize(3);
  v.mapObjects.resize(2);
  v.terrainCentre = {5, 5};
  v.farCentre = {1, 1};
  v.propsCentre = {2, 2};
  v.grassCentre = {3, 3};
  v.builtLevel = 4;
  DeckPlan p = test::ShipPlan1011();
  ASSERT_TRUE(Load(v, test::DeckBytes(p), 1011));
  EXPECT_TRUE(v.deckMode);
  EXPECT_EQ(v.builtLevel, -1);
  EXPECT_EQ(v.mapId, 1011u);
  EXPECT_EQ(v.deckCount, 3);
  EXPECT_EQ(v.deckSide, 24);
  // Three decks of 24 lie side by side in one row of the atlas.
  EXPECT_EQ(v.atlasWidth, 72);
  EXPECT_EQ(v.atlasHeight, 24);
  EXPECT_TRUE(v.props.empty());
  EXPECT_TRUE(v.mapObjects.empty());
  for (const WorldView::Centre& c : {v.terrainCentre, v.farCentre, v.propsCentre, v.grassCentre}) {
    EXPECT_EQ(c.x, -9999);
    EXPECT_EQ(c.z, -9999);
  }
  EXPECT_EQ(logcheck::LogCount("Deck map 1011: 3 decks of 24x24 tiles"), 1);

  // A ground map ends deck mode.
  const std::string dir = test::FreshFolder("deckplan_ground");
  test::WriteBytes(dir + "maps/map5.hmap", test::HmapBytes(4, 4, 0, std::vector<std::uint16_t>(16, 300)));
  ASSERT_TRUE(v.LoadMap(dir + "maps/map5.hmap"));
  EXPECT_FALSE(v.deckMode);
  // In deck mode this tile of the ship plan reads 460, so the 0 comes from having left the mode.
  EXPECT_EQ(v.DeckType(0, 4, 6), 0) << "no cells read out of deck mode";
}

TEST(DeckPlan, LoadsFromFileAndMissingFileLogsNothing) {
  const std::string dir = test::FreshFolder("deckplan_file");
  test::WriteBytes(dir + "maps/map1011.deck", test::DeckBytes(test::ShipPlan1011()));
  // The file for map 12 exists but its cells are cut short, while map 9 has no file at all. Both
  // must fail without a log line.
  test::WriteBytes(dir + "maps/map12.deck", test::DeckRaw("DCK1", 1, 2, 2, 2, {1, 2, 3}));
  WorldView v;
  EXPECT_FALSE(v.LoadDeck(dir + "maps/map9.deck", 9));
  EXPECT_FALSE(v.LoadDeck(dir + "maps/map12.deck", 12));
  // This count has to come before the good load, which logs a "Deck map" line of its own.
  EXPECT_EQ(logcheck::LogCount("Deck"), 0);
  EXPECT_FALSE(v.deckMode);
  ASSERT_TRUE(v.LoadDeck(dir + "maps/map1011.deck", 1011));
  EXPECT_EQ(v.DeckType(0, 4, 6), 460);
  EXPECT_EQ(v.DeckCell(0, 9, 6), 2);
}

TEST(DeckPlan, AtlasPlacement) {
  // W = 2N, H = N with three decks: deck 1 beside deck 0, deck 2 beyond H.
  {
    WorldView v;
    DeckPlan p = DeckPlan::Make(2, 3, 2);
    // The atlas has cells for two decks, but the header now claims three. The file must load all
    // the same, with the third deck reading as outside.
    p.decks = 3;
    // The type spells out its atlas position: 100 + 10 * column + row. Deck 1 starts at column 3,
    // so its tile (0, 0) reads 130 and its tile (2, 2), at column 5 and row 2, reads 152.
    for (int ax = 0; ax < 6; ++ax)
      for (int az = 0; az < 3; ++az) p.cells[az * 6 + ax] = 100 + ax * 10 + az;
    ASSERT_TRUE(Load(v, test::DeckBytes(p)));
    EXPECT_EQ(v.DeckType(0, 2, 1), 121);
    EXPECT_EQ(v.DeckType(1, 0, 0), 130);
    EXPECT_EQ(v.DeckType(1, 2, 2), 152);
    for (int x = -1; x <= 3; ++x)
      for (int z = -1; z <= 3; ++z) EXPECT_EQ(v.DeckType(2, x, z), 0) << x << "," << z;
  }
  // N = W: one deck a row, deck d from row N d.
  {
    WorldView v;
    // The atlas is 2 wide and 6 high. Deck 2 starts at row 4, so its tile (1, 1) is at row 5,
    // column 1 and reads 251.
    DeckPlan p = DeckPlan::Make(3, 2, 1);
    for (int az = 0; az < 6; ++az)
      for (int ax = 0; ax < 2; ++ax) p.cells[az * 2 + ax] = 200 + az * 10 + ax;
    ASSERT_TRUE(Load(v, test::DeckBytes(p)));
    EXPECT_EQ(v.DeckType(0, 1, 1), 211);
    EXPECT_EQ(v.DeckType(2, 0, 0), 240);
    EXPECT_EQ(v.DeckType(2, 1, 1), 251);
    EXPECT_EQ(v.DeckType(3, 0, 0), 0);
  }
  // H = 0: loads, and every tile reads as outside.
  {
    WorldView v;
    ASSERT_TRUE(Load(v, test::DeckRaw("DCK1", 2, 4, 8, 0, {})));
    for (int level : {0, 1})
      for (int x = 0; x < 4; ++x) EXPECT_EQ(v.DeckType(level, x, x), 0);
  }
}

TEST(DeckPlan, CellWordTable) {
  struct Case {
    std::uint32_t word;
    int cell, type;
  };
  // The low 15 bits are the type and bit 16 raises a walkable cell from 1 to 2; the other high
  // bits are ignored. 460 | 0x10000 is 0x101CC, which gives type 0x1CC, or 460, and cell 2. A type
  // that cannot be walked on stays 0 even with bit 16 set.
  const std::vector<Case> cases = {
      {0, 0, 0},
      {460, 1, 460},
      {460 | 0x10000, 2, 460},
      {460 | 0x8000, 1, 460},  // bit 15 is not part of the type
      {460 | 0xFFFE0000u, 1, 460},
      {465, 0, 465},
      {467 | 0x10000, 0, 467},
      {384 | 0x10000, 0, 384},
      {500, 0, 500},
      {503 | 0x10000, 0, 503},
      {466, 1, 466},
      {501, 1, 501},
      {490 | 0x10000, 2, 490},
      {0x10000, 0, 0},
  };
  for (const Case& c : cases) {
    WorldView v;
    ASSERT_TRUE(Load(v, test::DeckRaw("DCK1", 1, 1, 1, 1, {c.word})));
    EXPECT_EQ(v.DeckCell(0, 0, 0), c.cell) << std::hex << c.word;
    EXPECT_EQ(v.DeckType(0, 0, 0), c.type) << std::hex << c.word;
    // The deck is a single tile, so one step in x or in level, either way, is outside and reads 0.
    EXPECT_EQ(v.DeckCell(0, 1, 0), 0);
    EXPECT_EQ(v.DeckCell(0, -1, 0), 0);
    EXPECT_EQ(v.DeckCell(-1, 0, 0), 0);
    EXPECT_EQ(v.DeckCell(1, 0, 0), 0);
  }
  WorldView none;
  EXPECT_EQ(none.DeckCell(0, 0, 0), 0);
  EXPECT_EQ(none.DeckType(0, 0, 0), 0);
}

TEST(DeckPlan, FixtureNamesAndUsableSet) {
  struct Case {
    int type;
    const char* name;
  };
  // Types inside the named range can still have the default name, such as 482 and 490. The -1 and
  // 100000 at the end require that a type far out of range gets the default too.
  const std::vector<Case> cases = {
      {455, "Equipment"},
      {456, "Transporter console"},
      {457, "Transporter console"},
      {458, "Ship computer"},
      {459, "Ship Operations console"},
      {460, "Equipment"},
      {482, "Equipment"},
      {483, "Engineering console"},
      {484, "Command Intelligence console"},
      {485, "Communications console"},
      {486, "Captain's chair"},
      {487, "Helm console"},
      {488, "Tactical console"},
      {489, "Astrogation console"},
      {490, "Equipment"},
      {491, "Bunk"},
      {492, "Washroom"},
      {493, "Turbolift"},
      {494, "Table"},
      {495, "Couch"},
      {496, "Vanity"},
      {497, "Desk"},
      {498, "Table"},
      {499, "Equipment"},
      {500, "Equipment"},
      {501, "Transporter pad"},
      {502, "Equipment"},
      {0, "Equipment"},
      {-1, "Equipment"},
      {100000, "Equipment"},
  };
  for (const Case& c : cases) EXPECT_STREQ(WorldView::FixtureName(c.type), c.name) << c.type;

  std::vector<int> usable;
  for (int t = 400; t < 600; ++t)
    if (render::deck::Usable(t)) usable.push_back(t);
  // The full list is compared, so an extra usable type fails as well as a lost one. A name of its
  // own does not make a fixture usable: 491, 492 and 494 to 498 have one and are not here.
  EXPECT_EQ(usable, (std::vector<int>{456, 457, 458, 459, 483, 484, 485, 486, 487, 488, 489, 493, 501}));
}

}  // namespace
