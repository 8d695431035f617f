// The name tables: the four text formats, their order of reading and the lookups; the table of character-sheet
// and inventory-slot places.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/ui/panels/PanelFiles.h"
#include "ui/panels/GamePanels.h"
#include "ui/panels/Names.h"
#include "ui/panels/Sheet.h"

namespace {

using paneltest::Folder;
using paneltest::Write;

// Every file at once, with CR LF ends, comments, duplicates and an over-long line.
std::string Tables() {
  // Folder removes what an earlier run left under this name, so the tables hold just the lines
  // written here.
  std::string dir = Folder("tables");
  // Id 7 comes twice and id 8 has a name of 600 letters. The last two ids lie on both sides of the
  // 32-bit limit: 4294967296 does not fit, 4294967295 is the largest that does.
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
  // Here a leading "#" does mark a comment, unlike in item_names.txt. Id 10 has no name column,
  // and id 9 repeats an id that already has a name.
  Write(dir + "items.txt",
        "# 9\tcomment\tskipped\n"
        "9\tore\tNine from items\r\n"
        "10\tfood\n"
        "11\tcredits\tMoney\n"
        "19001\tore\tCredits\n");
  // The grade column covers plain digits, no digits, digits followed by letters and numbers beyond
  // 32 bits both ways. Id 22 lacks its name column.
  Write(dir + "components.txt",
        "#20\treactor\t3\tcomment\n"
        "20\treactor\t3\tFusion core\r\n"
        "21\tengine\tx\tNo grade\n"
        "22\tshields\t2\n"
        "23\tcomputer\t-4abc\tNegative\n"
        "24\tlaser\t99999999999\tHuge grade\n"
        "25\tlaser\t-99999999999\tTiny grade\n");
  // Id 5 comes twice and both entries must stay. Its second text holds a tab, id 6 has no text
  // column, and the number of id 7 is one too large for 32 bits.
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
  // Item returns the name followed by the id in brackets, or "item (id)" without a name. Id 20
  // gets its name from components.txt, yet its family stays empty: Family does not report
  // component families.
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
  // 4294967296 cut to 32 bits is 0, so a wrapped id would have put "Too big" in place of this
  // name.
  EXPECT_EQ(p.itemNames.at(0), "counts as id 0");

  // Ids 20, 21, 23, 24 and 25. The comment line and the short line of id 22 leave nothing behind.
  ASSERT_EQ(p.comps.size(), 5u);
  EXPECT_EQ(p.comps.at(20).family, "reactor");
  EXPECT_EQ(p.comps.at(20).grade, 3);
  EXPECT_EQ(p.comps.at(20).name, "Fusion core");
  EXPECT_EQ(p.comps.at(21).grade, 0);  // "x" is no number
  // "-4abc" gives -4: the digits at the front count and the rest is ignored.
  EXPECT_EQ(p.comps.at(23).grade, -4);
  EXPECT_EQ(p.comps.at(24).grade, 2147483647);  // clamped, no overflow
  // Written as a subtraction because 2147483648 alone does not fit an int.
  EXPECT_EQ(p.comps.at(25).grade, -2147483647 - 1);
  EXPECT_EQ(p.comps.count(22), 0u);

  ASSERT_EQ(p.missions.size(), 3u);
  // Entries with equal keys keep the order in which they were inserted, so the order of the lines
  // in the file decides which one lo points to first.
  auto [lo, hi] = p.missions.equal_range(5);
  ASSERT_EQ(std::distance(lo, hi), 2);
  EXPECT_EQ(lo->second.title, "First");
  EXPECT_EQ(lo->second.text, "Text one");
  EXPECT_EQ(lo->second.number, 1u);
  ++lo;
  EXPECT_EQ(lo->second.title, "Second");
  // The text is the last column, so later tabs belong to it.
  EXPECT_EQ(lo->second.text, "Text\twith a tab");
  EXPECT_EQ(p.missions.count(3), 1u);
  EXPECT_EQ(p.missions.count(6), 0u);
  // A mission number beyond 32 bits drops the whole line, whereas a component's grade is clamped
  // and its line kept.
  EXPECT_EQ(p.missions.count(7), 0u);
}

TEST(GamePanelsNames, WithoutItemNamesNothingIsRead) {
  std::string dir = Folder("noitemnames");
  // These three files are well formed. That they leave no trace shows that a missing
  // item_names.txt stops the reading before them.
  Write(dir + "items.txt", "7\tore\tStone\n");
  Write(dir + "components.txt", "20\treactor\t3\tCore\n");
  Write(dir + "missions_info.txt", "5\tFirst\t1\tText\n");
  ui::GamePanels p;
  p.LoadNames(dir);
  // The folder is remembered even when no table could be read; other files are looked up below it.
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
  // Both results are held by reference at the same time. Equal addresses show that the second
  // lookup neither inserts an entry nor makes a new string.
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
  // -1 stands for no request; a number of 0 or more forces that tab in the next frame drawn.
  EXPECT_EQ(p.pcdTabRequest, -1);
  EXPECT_EQ(p.pcdTab, 0);
  // 999 goes out as it stands for an axis the player has not set, so it must not become 0, which
  // would be a heading of its own.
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
  // Checked when the test is compiled: adding a copy constructor to the class stops the build
  // here.
  static_assert(!std::is_copy_constructible_v<ui::GamePanels>);
}

TEST(GamePanelsNames, IconTableStopsAtTheFirstIncompleteRecord) {
  struct Case {
    const char* text;
    std::vector<std::pair<std::uint32_t, std::pair<int, int>>> want;
  };
  // A record is id, cell, flag, split by any white space, so "1 17\n1\n2\n5 0" is the two records
  // 1 17 1 and 2 5 0. The flag is stored as 0 or 1, so 7 becomes 1. The picture has 16 columns and
  // 19 rows, hence cells 0 to 303. A complete record with a cell or id out of range does not stop
  // the reading, but text or a missing number does.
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
    // A new table for each case, because ReadIcons fills the one it is given and entries of the
    // case before would be counted.
    ui::IconCells cells;
    ui::ReadIcons(c.text, cells);
    // The size is checked as well as the entries, so a record that should have been dropped shows
    // up even though no id asks for it.
    EXPECT_EQ(cells.size(), c.want.size()) << c.text;
    for (const auto& [id, cell] : c.want) {
      ASSERT_EQ(cells.count(id), 1u) << c.text << " id " << id;
      EXPECT_EQ(cells.at(id), cell) << c.text << " id " << id;
    }
  }
}

// A valid sheet whose every word differs: value k is 1000 + k, trailing word n is n.
net::CharSheet FullSheet() {
  net::CharSheet c;
  c.valid = true;
  // values[0] is value 1, so the array index runs one behind the number in the sheet: index 150
  // holds 1151.
  for (std::size_t i = 0; i < c.values.size(); ++i) c.values[i] = net::u32(1001 + i);
  // The number in each of these names is the byte place of the word in the sheet, and the word
  // gets the same number. A read from the wrong place then shows which place it came from.
  c.w1212 = 1212, c.w1216 = 1216, c.w1240 = 1240, c.w1244 = 1244;
  c.w1260 = 1260, c.w1264 = 1264, c.w1268 = 1268, c.w1272 = 0xFFFFFFF6u;  // -10 as a condition
  c.w1276 = 1276, c.w1280 = 1280;
  return c;
}

// Every field of a read sheet in SheetField order.
std::vector<ui::SheetWord> Fields(const ui::Sheet& s) {
  // The tests index this list with the SheetField constants, so the order matters: skills, then
  // the five single fields, then the conditions.
  std::vector<ui::SheetWord> out(s.skills.begin(), s.skills.end());
  for (const ui::SheetWord& w : {s.experience, s.physicalPool, s.mentalPool, s.prestige, s.prestigeLimit})
    out.push_back(w);
  out.insert(out.end(), s.conditions.begin(), s.conditions.end());
  return out;
}

// Leaves every place unknown again, as the program has them.
class SheetPlaces : public ::testing::Test {
 protected:
  // The places are global, so without this the next test in the same process would start with
  // places it never set. Place 0 means unknown.
  void TearDown() override {
    ui::g_sheetPlaces = {};
    ui::g_chargePlace = 0;
    ui::g_settingsPlace = 0;
  }
};

TEST_F(SheetPlaces, WithoutPlacesEveryFieldIsUnknown) {
  const ui::Sheet s = ui::SheetOf(FullSheet());
  EXPECT_TRUE(s.valid);
  const std::vector<ui::SheetWord> f = Fields(s);
  // Guards the index loops that follow: a field added to the sheet but not to Fields changes the
  // count and fails here.
  ASSERT_EQ(f.size(), std::size_t(ui::kSheetFields));
  for (std::size_t i = 0; i < f.size(); ++i) {
    EXPECT_FALSE(f[i].known) << "field " << i;
    EXPECT_EQ(f[i].word, 0u) << "field " << i;
  }
}

TEST_F(SheetPlaces, APlacedFieldReadsItsWordAndNoOther) {
  struct Case {
    int field, offset;
    bool known;
    net::u32 word;
  };
  // Up to 1208 a place must be a multiple of 8, and place p holds value p / 8: 80 gives value 10,
  // which is 1010, and 1208 gives value 151. Beyond that only the named trailing words can be
  // read, so 1216 works but 1220 and 1248 do not. Negative places and 1304, the end of the sheet,
  // stay unknown.
  const std::vector<Case> cases = {
      {ui::kSheetSkill0, 8, true, 1001},
      {ui::kSheetSkill0 + 37, 1208, true, 1151},
      {ui::kSheetExperience, 1212, true, 1212},
      {ui::kSheetPhysicalPool, 1216, true, 1216},
      {ui::kSheetMentalPool, 1240, true, 1240},
      {ui::kSheetPrestige, 1244, true, 1244},
      {ui::kSheetPrestigeLimit, 80, true, 1010},
      {ui::kSheetHunger, 1260, true, 1260},
      {ui::kSheetTemperature, 1272, true, 0xFFFFFFF6u},
      {ui::kSheetBathroom, 1280, true, 1280},
      {ui::kSheetSleep, 12, false, 0},
      {ui::kSheetSleep, 1216 + 4, false, 0},
      {ui::kSheetHygiene, 1216, true, 1216},
      {ui::kSheetThirst, 1288, false, 0},
      {ui::kSheetThirst, 1248, false, 0},
      {ui::kSheetThirst, -8, false, 0},
      {ui::kSheetThirst, 1304, false, 0},
  };
  for (const Case& c : cases) {
    // Clears the field of the case before, so exactly one field has a place in each round.
    ui::g_sheetPlaces = {};
    ui::g_sheetPlaces[std::size_t(c.field)] = c.offset;
    const std::vector<ui::SheetWord> f = Fields(ui::SheetOf(FullSheet()));
    for (int i = 0; i < ui::kSheetFields; ++i) {
      const ui::SheetWord& w = f[std::size_t(i)];
      const bool placed = i == c.field;
      // Fields without a place must stay unknown with the word 0, even while another field is
      // being read.
      EXPECT_EQ(w.known, placed && c.known) << "field " << c.field << " at " << c.offset << ", read " << i;
      EXPECT_EQ(w.word, placed ? c.word : 0u) << "field " << c.field << " at " << c.offset << ", read " << i;
    }
  }
  ui::g_sheetPlaces = {};
  ui::g_sheetPlaces[ui::kSheetTemperature] = 1272;
  // The word 0xFFFFFFF6 is 2^32 - 10, so it comes out as -10 when read as signed.
  EXPECT_EQ(ui::SheetOf(FullSheet()).conditions[3].Signed(), -10);
}

TEST_F(SheetPlaces, ASheetNotYetArrivedIsUnknownEverywhere) {
  // Gives each field a place of its own that can be read, so an unknown field further down is due
  // to the sheet and not to its place.
  for (int i = 0; i < ui::kSheetFields; ++i) ui::g_sheetPlaces[std::size_t(i)] = 8 * (i + 1);
  net::CharSheet c = FullSheet();
  EXPECT_TRUE(ui::SheetOf(c).skills[5].known);
  // The words stay in the sheet and only the flag changes, which shows that the flag alone makes
  // the fields unknown.
  c.valid = false;
  const ui::Sheet s = ui::SheetOf(c);
  EXPECT_FALSE(s.valid);
  for (const ui::SheetWord& w : Fields(s)) EXPECT_FALSE(w.known);
}

TEST_F(SheetPlaces, SlotCountAndColourKnownWeaponWordsOnlyWhenPlaced) {
  net::InvSlot slot;
  slot.w8 = 0x11223344u, slot.w12 = 12005, slot.w32 = 7, slot.w36 = 31;
  // Count and colour come from fixed words of the slot, w32 and w8, and need no place.
  ui::SlotWords w = ui::SlotOf(slot);
  EXPECT_EQ(w.count, 7u);
  EXPECT_EQ(w.colour, 0x11223344u);
  EXPECT_FALSE(w.charge.known);
  EXPECT_FALSE(w.settings.known);
  EXPECT_EQ(w.charge.word, 0u);

  // The two places are byte places in the slot: 36 selects w36 with 31, and 12 selects w12 with
  // 12005.
  ui::g_chargePlace = 36, ui::g_settingsPlace = 12;
  w = ui::SlotOf(slot);
  EXPECT_TRUE(w.charge.known);
  EXPECT_EQ(w.charge.word, 31u);
  EXPECT_TRUE(w.settings.known);
  EXPECT_EQ(w.settings.word, 12005u);

  ui::g_chargePlace = 4, ui::g_settingsPlace = 40;  // not a word the slot keeps
  w = ui::SlotOf(slot);
  EXPECT_FALSE(w.charge.known);
  EXPECT_FALSE(w.settings.known);
}

}  // namespace
