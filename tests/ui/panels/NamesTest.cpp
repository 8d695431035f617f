// The name tables: the four text formats, their order of reading and the lookups.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/ui/panels/PanelFiles.h"
#include "ui/panels/GamePanels.h"
#include "ui/panels/Names.h"

namespace {

using paneltest::Folder;
using paneltest::Write;

// Every file at once, with CR LF ends, comments, duplicates and an over-long line.
std::string Tables() {
  std::string dir = Folder("tables");
  Write(dir + "item_names.txt",
        "7\tFirst name\r\n"
        "no tab here\r\n"
        "#comment\tcounts as id 0\n"
        "  12\tPadded id\tkeeps\ttabs\r\n"
        "9\tNine\n"
        "7\tSecond name\r\n"
        "8\t" +
            std::string(600, 'x') +
            "\n"
            "4294967296\tToo big\n"
            "4294967295\tLargest\n");
  Write(dir + "items.txt",
        "# 9\tcomment\tskipped\n"
        "9\tore\tNine from items\r\n"
        "10\tfood\n"
        "11\tcredits\tMoney\n"
        "19001\tore\tCredits\n");
  Write(dir + "components.txt",
        "#20\treactor\t3\tcomment\n"
        "20\treactor\t3\tFusion core\r\n"
        "21\tengine\tx\tNo grade\n"
        "22\tshields\t2\n"
        "23\tcomputer\t-4abc\tNegative\n"
        "24\tlaser\t99999999999\tHuge grade\n"
        "25\tlaser\t-99999999999\tTiny grade\n");
  Write(dir + "missions_info.txt",
        "5\tFirst\t1\tText one\r\n"
        "3\tOther\t2\tOther text\n"
        "5\tSecond\t2\tText\twith a tab\n"
        "6\tShort\t3\n"
        "7\tBig\t4294967296\tnumber too big\n");
  return dir;
}

TEST(GamePanelsNames, FourTablesAsTheirFormatsSay) {
  ui::GamePanels p;
  std::string dir = Tables();
  p.LoadNames(dir);
  EXPECT_EQ(p.dataDir, dir);

  struct Case {
    std::uint32_t id;
    const char* item;
    const char* family;
  };
  const std::vector<Case> cases = {
      {7, "Second name (7)", ""},     // CR LF removed, a later line replaces the first
      {0, "counts as id 0 (0)", ""},  // "#" is no comment in item_names.txt
      {12, "Padded id\tkeeps\ttabs (12)", ""},
      {9, "Nine from items (9)", "ore"},  // items.txt replaces the name and gives the family
      {10, "item (10)", ""},              // one tab only: ignored
      {11, "Money (11)", "credits"},
      {20, "Fusion core (20)", ""},
      {22, "item (22)", ""},  // two tabs: ignored
      {4294967295u, "Largest (4294967295)", ""},
      {5, "item (5)", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(p.Item(c.id), c.item) << c.id;
    EXPECT_EQ(p.Family(c.id), c.family) << c.id;
  }
  // The over-long line comes in pieces: the first holds the id and 509 bytes of the name.
  EXPECT_EQ(p.itemNames.at(8), std::string(509, 'x'));
  // An id beyond 32 bits skips its line instead of wrapping onto another id.
  EXPECT_EQ(p.itemNames.count(0), 1u);
  EXPECT_EQ(p.itemNames.at(0), "counts as id 0");

  ASSERT_EQ(p.comps.size(), 5u);
  EXPECT_EQ(p.comps.at(20).family, "reactor");
  EXPECT_EQ(p.comps.at(20).grade, 3);
  EXPECT_EQ(p.comps.at(20).name, "Fusion core");
  EXPECT_EQ(p.comps.at(21).grade, 0);  // "x" is no number
  EXPECT_EQ(p.comps.at(23).grade, -4);
  EXPECT_EQ(p.comps.at(24).grade, 2147483647);  // clamped, no overflow
  EXPECT_EQ(p.comps.at(25).grade, -2147483647 - 1);
  EXPECT_EQ(p.comps.count(22), 0u);

  ASSERT_EQ(p.missions.size(), 3u);
  auto [lo, hi] = p.missions.equal_range(5);
  ASSERT_EQ(std::distance(lo, hi), 2);
  EXPECT_EQ(lo->second.title, "First");
  EXPECT_EQ(lo->second.text, "Text one");
  EXPECT_EQ(lo->second.number, 1u);
  ++lo;
  EXPECT_EQ(lo->second.title, "Second");
  EXPECT_EQ(lo->second.text, "Text\twith a tab");
  EXPECT_EQ(p.missions.count(3), 1u);
  EXPECT_EQ(p.missions.count(6), 0u);
  EXPECT_EQ(p.missions.count(7), 0u);
}

TEST(GamePanelsNames, WithoutItemNamesNothingIsRead) {
  std::string dir = Folder("noitemnames");
  Write(dir + "items.txt", "7\tore\tStone\n");
  Write(dir + "components.txt", "20\treactor\t3\tCore\n");
  Write(dir + "missions_info.txt", "5\tFirst\t1\tText\n");
  ui::GamePanels p;
  p.LoadNames(dir);
  EXPECT_EQ(p.dataDir, dir);
  EXPECT_EQ(p.Item(7), "item (7)");
  EXPECT_EQ(p.Family(7), "");
  EXPECT_TRUE(p.itemNames.empty());
  EXPECT_TRUE(p.comps.empty());
  EXPECT_TRUE(p.missions.empty());
}

TEST(GamePanelsNames, UnknownFamilyIsOneSharedEmptyString) {
  ui::GamePanels p;
  p.LoadNames(Folder("empty"));
  const std::string& a = p.Family(1);
  const std::string& b = p.Family(2);
  EXPECT_TRUE(a.empty());
  EXPECT_EQ(&a, &b);
  EXPECT_EQ(p.Item(4294967295u), "item (4294967295)");
}

TEST(GamePanelsNames, InitialValues) {
  ui::GamePanels p;
  EXPECT_FALSE(p.classic);
  EXPECT_STREQ(p.comFreq, "829.7");
  EXPECT_EQ(p.tpTileX, 186);
  EXPECT_EQ(p.tpTileZ, 164);
  EXPECT_FLOAT_EQ(p.nearRadius, 25.0f);
  EXPECT_EQ(p.pcdTabRequest, -1);
  EXPECT_EQ(p.pcdTab, 0);
  EXPECT_EQ(p.helmYaw, 999);
  EXPECT_EQ(p.helmPitch, 999);
  EXPECT_EQ(p.helmRoll, 999);
  EXPECT_DOUBLE_EQ(p.jobsAskedAt, -100.0);
  EXPECT_STREQ(p.marketGood, "foodstuffs");
  EXPECT_EQ(p.marketTons, 20);
  EXPECT_EQ(p.mineAsteroid, 1);
  EXPECT_EQ(p.lockedTarget, 0u);
  for (int v : p.sysSetting) EXPECT_EQ(v, -1);
  EXPECT_EQ(p.bankCurrency, 1);
  EXPECT_EQ(p.bankAmount, 100);
  EXPECT_EQ(ui::GamePanels::Comp().grade, 1);
  ui::GamePanels::DeckProbe probe;
  EXPECT_EQ(probe.decks, 0);
  EXPECT_FALSE(probe.tileType);
  EXPECT_FALSE(probe.cellState);
  EXPECT_FALSE(probe.crew);
  static_assert(!std::is_copy_constructible_v<ui::GamePanels>);
}

TEST(GamePanelsNames, IconTableStopsAtTheFirstIncompleteRecord) {
  struct Case {
    const char* text;
    std::vector<std::pair<std::uint32_t, std::pair<int, int>>> want;
  };
  const std::vector<Case> cases = {
      {"1 17 1\n2 3 0\n1 18 0\n", {{1, {18, 0}}, {2, {3, 0}}}},  // the last record wins
      {"1 17\n1\n2\n5 0", {{1, {17, 1}}, {2, {5, 0}}}},          // records span lines
      {"1 17 1 2 5", {{1, {17, 1}}}},                            // incomplete tail
      {"1 17 1 x 2 5 0", {{1, {17, 1}}}},                        // stops at text
      {"1 304 0 2 303 7 3 -1 0", {{2, {303, 1}}}},               // cells outside the picture: no entry
      {"1 17 1 1 400 0", {}},                                    // ... also over an earlier good one
      {"4294967296 5 0 4294967295 6 0", {{4294967295u, {6, 0}}}},
      {"", {}},
  };
  for (const Case& c : cases) {
    ui::IconCells cells;
    ui::ReadIcons(c.text, cells);
    EXPECT_EQ(cells.size(), c.want.size()) << c.text;
    for (const auto& [id, cell] : c.want) {
      ASSERT_EQ(cells.count(id), 1u) << c.text << " id " << id;
      EXPECT_EQ(cells.at(id), cell) << c.text << " id " << id;
    }
  }
}

}  // namespace
