// The gear file and its window, and the trade, contracts and mining desk over job lines fed as the server's chat
// lines: what is read, written and sent.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "imgui_internal.h"
#include "render/people/Gear.h"
#include "tests/support/WindowRig.h"
#include "tests/support/WorldPayload.h"
#include "tests/ui/panels/PanelFiles.h"
#include "tests/ui/panels/TypeSlider.h"
#include "ui/panels/GamePanels.h"
#include "ui/panels/GearJobs.h"

namespace {

using paneltest::Folder;
using paneltest::Write;

// Returns the whole file as bytes. Binary mode keeps line ends as they were written, and a file
// that cannot be opened gives "(none)", so a missing file fails a text comparison with a readable
// message instead of looking like an empty one.
std::string Read(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return "(none)";
  std::string s;
  char buf[256];
  // fread returns fewer than 256 bytes for the last block, so just the n bytes read are appended;
  // a return of 0 ends the loop.
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) s.append(buf, n);
  std::fclose(f);
  return s;
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Clicks a tab of the last frame by its label (a tab tells its label before its place, so the harness has no
// rectangle for it).
bool ClickTab(test::ImGuiHarness& ui, const char* label, const test::ImGuiHarness::Draw& draw) {
  // The tab bars are looked up in ImGui's own context, which holds the layout of the last frame.
  // The tab must have been drawn before the call, otherwise nothing matches and the result is
  // false.
  ImGuiContext& g = *GImGui;
  for (int i = 0; i < g.TabBars.GetMapSize(); ++i) {
    ImGuiTabBar* bar = g.TabBars.TryGetMapData(i);
    // The pool hands out null for slots that are no longer in use, so its size is not the number
    // of live tab bars.
    if (!bar) continue;
    for (ImGuiTabItem& t : bar->Tabs)
      if (std::string(ImGui::TabBarGetTabName(bar, &t)) == label) {
        // A tab's Offset counts from the left edge of its bar, so the point clicked is the middle
        // of the tab. The click draws frames with these same tab bars, so the function returns at
        // once rather than going on with the loops.
        ui.Click(bar->BarRect.Min.x + t.Offset + t.Width * 0.5f, bar->BarRect.GetCenter().y, draw);
        return true;
      }
  }
  return false;
}

// ---- the gear file ----

TEST(GearFile, TenNumbersLoadClampedAndKeepFromInventory) {
  const std::string dir = Folder("gear10");
  // The order is garb, independent, rank, large, medium, small, belt, backpack, shield, civ. Four
  // values lie outside their ranges: rank 20 becomes 15, large 7 becomes 4, medium -5 becomes -1
  // and civ 9 becomes 2. The eleventh number, fromInventory, is absent, so the true set beforehand
  // has to survive.
  Write(dir + "gear.cfg", "2 1 20 7 -5 0 0 1 1 9");
  render::Loadout l;
  l.fromInventory = true;
  ASSERT_TRUE(ui::GamePanels::LoadGear(dir + "gear.cfg", l));
  EXPECT_EQ(l.garb, 2);
  EXPECT_TRUE(l.independent);
  EXPECT_EQ(l.rank, 15);
  EXPECT_EQ(l.large, 4);
  EXPECT_EQ(l.medium, -1);
  EXPECT_EQ(l.small, 0);
  EXPECT_FALSE(l.belt);
  EXPECT_TRUE(l.backpack);
  EXPECT_TRUE(l.shield);
  EXPECT_EQ(l.civ, 2);
  EXPECT_TRUE(l.fromInventory);
}

TEST(GearFile, TooFewNumbersOrACommentFirstChangeNothing) {
  const std::string dir = Folder("gearbad");
  // Each text must be refused as a whole. The comment case holds eleven good numbers on its second
  // line, which shows that numbers are read from the very start of the file and are not searched
  // for.
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"nine numbers", "1 0 3 2 2 2 1 0 0"},
      {"comment first", std::string(ui::kGearComment) + "\n1 0 3 2 2 2 1 0 0 1 0\n"},
      {"a word after nine", "1 0 3 2 2 2 1 0 0 x 1"},
      {"empty", ""},
  };
  for (const auto& c : cases) {
    Write(dir + "gear.cfg", c.text);
    render::Loadout l;
    // The nine readable numbers of the first case would set rank 3 and small 2. With 9 and 3 in
    // place beforehand, a reader that stored values before it had counted them would change the
    // key.
    l.rank = 9;
    l.small = 3;
    const std::uint64_t key = l.Key();
    EXPECT_FALSE(ui::GamePanels::LoadGear(dir + "gear.cfg", l)) << c.name;
    EXPECT_EQ(l.Key(), key) << c.name;
    EXPECT_FALSE(l.fromInventory) << c.name;
  }
  render::Loadout l;
  EXPECT_FALSE(ui::GamePanels::LoadGear(dir + "missing.cfg", l));
}

TEST(GearFile, NumbersBeyondTheIntRangeClampAndTheRestIsIgnored) {
  render::Loadout l;
  // The numbers must be clamped from their true size and not wrapped to 32 bits first. Wrapped,
  // the rank 2147483648 would turn negative and end at 0 instead of 15, and the medium tier
  // -2147483649 would turn positive and end at 4 instead of -1. The line break counts as a plain
  // separator, "+3" is a valid number, and for the yes/no fields each nonzero value, even a
  // negative one, means true.
  ASSERT_TRUE(
      ui::ReadGear("99999999999999999999 -99999999999999999999 2147483648 99999999999 -2147483649\n"
                   "+3 1 0 5 -3000000000 0 trailing words 7 7",
                   l));
  EXPECT_EQ(l.garb, 2);
  EXPECT_TRUE(l.independent);
  EXPECT_EQ(l.rank, 15);
  EXPECT_EQ(l.large, 4);
  EXPECT_EQ(l.medium, -1);
  EXPECT_EQ(l.small, 3);
  EXPECT_TRUE(l.belt);
  EXPECT_FALSE(l.backpack);
  EXPECT_TRUE(l.shield);
  EXPECT_EQ(l.civ, 0);
  EXPECT_FALSE(l.fromInventory);
}

TEST(GearFile, WrittenThroughATemporaryFileAndReadBack) {
  const std::string dir = Folder("gearwrite");
  render::Loadout l;
  l.garb = 0;
  l.rank = 11;
  l.large = 2;
  l.small = 0;
  l.belt = true;
  l.civ = 1;
  l.fromInventory = false;
  // With text already in place, the exact comparison below would show remains of it if the new
  // text were appended or written over just the beginning.
  Write(dir + "gear.cfg", "old file, long enough to show that it is replaced whole\n");
  ASSERT_TRUE(ui::WriteGear(dir + "gear.cfg", l));
  // The medium tier was not set and is stored as -1, the value for no weapon. The comment has to
  // follow the numbers, because a file that begins with it does not load.
  EXPECT_EQ(Read(dir + "gear.cfg"), "0 0 11 2 -1 0 1 0 0 1 0\n" + std::string(ui::kGearComment) + "\n");
  EXPECT_FALSE(std::filesystem::exists(dir + "gear.cfg.tmp"));
  render::Loadout back;
  // Starts as the opposite of what was saved, so the false checked at the end can come from
  // nothing but the eleventh number in the file. Key() covers the look alone and would not show a
  // difference here.
  back.fromInventory = true;
  ASSERT_TRUE(ui::GamePanels::LoadGear(dir + "gear.cfg", back));
  EXPECT_EQ(back.Key(), l.Key());
  EXPECT_FALSE(back.fromInventory);
  // A folder that is not there: nothing written, no failure beyond the result.
  EXPECT_FALSE(ui::WriteGear(dir + "no/such/gear.cfg", l));
}

TEST(GearFile, CarriedGearFollowsTheInventory) {
  // Two rifles: the first fills the large slot; a weapon in a hand is drawn there, not carried.
  render::ItemWeapon rifle, pistol;
  ASSERT_TRUE(render::WeaponForItem(14003, &rifle));
  // Asserts that item 14002 is a known weapon. Otherwise its absence from the carried slots would
  // prove nothing about the rule for hands.
  ASSERT_TRUE(render::WeaponForItem(14002, &pistol));
  std::vector<net::InvSlot> inv(5);
  inv[0].slot = 34, inv[0].item = 14002;  // hand
  inv[1].slot = 40, inv[1].item = 14003;
  // A second rifle behind the first one: the expected tier and maker are those of item 14003, so a
  // later weapon must not replace an earlier one of the same class.
  inv[2].slot = 41, inv[2].item = 14007;
  inv[3].slot = 5, inv[3].item = 14035;               // shield generator
  inv[4].slot = 42, inv[4].item = 0, inv[4].w12 = 1;  // an empty slot counts for nothing
  render::Loadout l;
  l.fromInventory = true;
  // Left over from an earlier inventory: the small weapon, its maker and the backpack have no item
  // behind them now, so the call has to clear them and not merely add what it finds.
  l.small = 2, l.makerSmall = 3, l.backpack = true;
  ui::GearFromInventory(inv, l);
  const std::int32_t* tier[3] = {&l.small, &l.medium, &l.large};
  const std::int32_t* maker[3] = {&l.makerSmall, &l.makerMedium, &l.makerLarge};
  // Turns the weapon's class into an index of the two arrays above, which run small, medium,
  // large. Just the rifle's class may be filled; the other two must hold -1 for both tier and
  // maker.
  const int rc = rifle.cls == 2 ? 2 : rifle.cls == 1 ? 1 : 0;
  for (int c = 0; c < 3; ++c) {
    EXPECT_EQ(*tier[c], c == rc ? rifle.tier : -1) << c;
    EXPECT_EQ(*maker[c], c == rc ? rifle.maker : -1) << c;
  }
  EXPECT_TRUE(l.shield);
  EXPECT_FALSE(l.backpack);
  // The slot that was empty now holds an item, and the same loadout is filled again, so the
  // backpack flag follows the inventory in both directions.
  inv[4].item = 17005;
  ui::GearFromInventory(inv, l);
  EXPECT_TRUE(l.backpack);
}

// ---- the gear window ----

class GearWindow : public testing::Test {
 protected:
  // The lambda reads the members anew in each frame, so a test can change the loadout, race, open
  // flag or path between frames and the next frame sees it. The path is built from dir, so dir
  // must be declared before it.
  GearWindow() : dir(Folder("gearwin")), path(dir + "gear.cfg") {
    draw = [this] { panels.GearWindow(rig.session, 1.0f, &open, loadout, race, path); };
  }
  // The existence of the file is the sign of a write. That is why the tests remove it before a
  // step that should, or should not, write again.
  bool Written() const { return std::filesystem::exists(path); }
  // Clicks weapon picker i (0 large, 1 medium, 2 small), in the rows below the shield's check box (a combo box
  // tells the harness no label).
  bool ClickPicker(int i) {
    // The check box of the last frame gives the left edge, the row height and the starting point.
    // With a box ending at y 100, a height of 20 and a gap of 4, picker 1 is clicked at 100 + 4 +
    // 24 + 10 = 138. A change in the order or height of the rows below the box moves the clicks
    // off their pickers.
    const auto box = rig.ui.Find("Personal shield generator");
    if (box.empty()) return false;
    const float h = box[0].max.y - box[0].min.y, gap = ImGui::GetStyle().ItemSpacing.y;
    rig.ui.Click(box[0].min.x + 60, box[0].max.y + gap + static_cast<float>(i) * (h + gap) + h / 2, draw);
    return true;
  }

  test::WindowRig rig;
  ui::GamePanels panels;
  render::Loadout loadout;
  bool open = true;
  int race = 0;
  std::string dir, path;
  test::ImGuiHarness::Draw draw;
};

// One test at a time: the window's statics ("Rank from my faction record", the armory's maker) live for the run.
TEST_F(GearWindow, ChangesInItsFrameRewriteTheFileOthersDoNot) {
  rig.ui.Frames(3, draw);
  EXPECT_FALSE(Written()) << "nothing changed";
  // Changed by the shell between frames: no write.
  loadout.rank = 5;
  // These two values were set outside the window's frame, so they reach the file only later,
  // together with the first change made inside it.
  loadout.small = 1;
  rig.ui.Frames(2, draw);
  EXPECT_FALSE(Written());
  // A new tier picked in the window.
  ASSERT_TRUE(ClickPicker(1));
  rig.ui.Frame(draw);  // the list's first frame only measures it
  // The entry is the medium class (1) at tier 3 from maker 0, so the tier stored must be 3. The
  // comparison with GearText also covers the rank and the small weapon set earlier, since the
  // whole loadout is written and not just the changed field.
  ASSERT_TRUE(rig.ui.Click(render::WeaponName(0, 1, 3), draw));
  EXPECT_EQ(loadout.medium, 3);
  EXPECT_EQ(Read(path), ui::GearText(loadout));
  EXPECT_TRUE(Contains(Read(path), std::string("\n") + ui::kGearComment + "\n"));
  // "Shield on" is not stored, yet it is part of the look: the file is written again.
  std::filesystem::remove(path);
  // Set from outside and followed by two frames without a write, so that the file found after the
  // click can come from the click alone.
  loadout.shield = true;
  rig.ui.Frames(2, draw);
  EXPECT_FALSE(Written());
  ASSERT_TRUE(rig.ui.Click("Shield on", draw));
  EXPECT_TRUE(loadout.shieldOn);
  EXPECT_TRUE(Written());
  // The carry toggle: not part of the look, but stored.
  std::filesystem::remove(path);
  ASSERT_TRUE(rig.ui.Click("Carry what is really in my inventory", draw));
  EXPECT_TRUE(loadout.fromInventory);
  EXPECT_EQ(Read(path), ui::GearText(loadout));
  // While it is set the shell decides weapons, shield and backpack: those controls are off.
  rig.ui.Frame(draw);
  // These labels are looked up in the frame drawn after the toggle, because the harness reports
  // the controls as they were last drawn. The uniform is not decided by the inventory and stays
  // usable.
  for (const char* label : {"Utility belt", "Backpack", "Personal shield generator", "Shield on"}) {
    const auto found = rig.ui.Find(label);
    ASSERT_FALSE(found.empty()) << label;
    EXPECT_TRUE(found[0].disabled) << label;
  }
  EXPECT_FALSE(rig.ui.Find("Uniform")[0].disabled);
  // A closed window draws nothing and writes nothing.
  std::filesystem::remove(path);
  open = false;
  // A changed loadout while the window is closed: even this must not lead to a write.
  loadout.garb = 0;
  rig.ui.Frame(draw);
  EXPECT_TRUE(rig.ui.Find("Uniform").empty());
  EXPECT_FALSE(Written());
  // An unwritable path is silent.
  open = true;
  path = dir + "no/such/gear.cfg";
  rig.ui.Frame(draw);
  // The click still takes effect in the loadout, from garb 0 to 1, although the file cannot be
  // written. A failed save does not undo the choice.
  ASSERT_TRUE(rig.ui.Click("Uniform", draw));
  EXPECT_EQ(loadout.garb, 1);
}

TEST_F(GearWindow, RankFromTheFactionRecord) {
  loadout.rank = 7;
  rig.ui.Frames(3, draw);
  EXPECT_EQ(loadout.rank, 7) << "no faction record: the rank stays";
  EXPECT_FALSE(Written());
  const std::string text = rig.ui.Text(draw);
  EXPECT_TRUE(Contains(text, std::string("Insignia: ") + render::RankTitle(false, 7))) << text;
  EXPECT_TRUE(Contains(text, "Enlisted: sleeve chevrons.")) << text;

  // The record's rank names hold "Lieutenant" twice; the own member row carries it: the last one wins.
  rig.session.world.SetOwnId(4242);
  // The rank names lie from byte 1880 on, 40 bytes apart, and the place of a name is the rank:
  // offset 1880 + 40 * 9 is rank 9. The first word tells the two uses of record 278 apart, 2 for
  // this one and 4 for the member list below.
  wt::Bytes fac(2576, 0);
  wt::Put(fac, 0, 2);
  wt::PutS(fac, 12, "Independent Traders Guild");
  wt::PutS(fac, 1880 + 40 * 3, "Lieutenant");
  wt::PutS(fac, 1880 + 40 * 4, "Captain");
  wt::PutS(fac, 1880 + 40 * 9, "Lieutenant");
  rig.Record(278, fac);
  // Member rows begin at byte 16 and take 152 bytes each, with the id first and the rank name 32
  // bytes in. The first row belongs to another id and says "Captain", so taking it instead of
  // searching for id 4242 would give rank 4.
  wt::Bytes members(3056, 0);
  wt::Put(members, 0, 4);
  wt::Put(members, 16, 77);  // someone else first
  wt::PutS(members, 16 + 32, "Captain");
  wt::Put(members, 16 + 152, 4242);
  wt::PutS(members, 16 + 152 + 32, "Lieutenant");
  rig.Record(278, members);
  rig.ui.Frame(draw);
  // The name "Lieutenant" stands at places 3 and 9, and the later one counts. The new rank comes
  // from the record within the window's frame, so unlike a change made between frames it is
  // written to the file.
  EXPECT_EQ(loadout.rank, 9);
  EXPECT_TRUE(loadout.independent) << "the faction's name holds \"ndependent\"";
  EXPECT_EQ(Read(path), ui::GearText(loadout));
  const std::string now = rig.ui.Text(draw);
  EXPECT_TRUE(Contains(now, std::string("Insignia: ") + render::RankTitle(true, 9))) << now;
  EXPECT_TRUE(Contains(now, "Standard issue: ship coverall and patch.")) << now;
  const auto slider = rig.ui.Find("Rank");
  ASSERT_FALSE(slider.empty());
  EXPECT_TRUE(slider[0].disabled);
  // Unticked, the slider is free and the record no longer sets the rank.
  ASSERT_TRUE(rig.ui.Click("Rank from my faction record", draw));
  // The record still says 9. If it were applied with the box unticked, the next two frames would
  // put the 9 back.
  loadout.rank = 2;
  rig.ui.Frames(2, draw);
  EXPECT_EQ(loadout.rank, 2);
  EXPECT_FALSE(rig.ui.Find("Rank")[0].disabled);
}

TEST_F(GearWindow, ValuesTypedIntoTheSlidersClampAndTheFileHoldsWhatIsShown) {
  loadout.garb = 1;
  rig.ui.Frames(2, draw);
  // The faction's rank is taken at first (the check box lives for the run): off, so that the rank slider is free.
  ASSERT_FALSE(rig.ui.Find("Rank").empty());
  // The state of this check box depends on which tests ran before in the same process, so it is
  // clicked only when the slider is found disabled. An unconditional click could switch it on
  // again.
  if (rig.ui.Find("Rank")[0].disabled) { ASSERT_TRUE(rig.ui.Click("Rank from my faction record", draw)); }
  // Typed text can lie outside a slider's range, which dragging cannot reach. Within each slider
  // the wanted values differ from one case to the next (2, 0, 1 and 15, 0, 6), so a file left by
  // the case before would not match.
  const struct {
    std::uint8_t garb;
    const char* slider;
    const char* typed;
    int want;
  } cases[] = {
      {0, "Clothing style", "7", 2}, {0, "Clothing style", "-3", 0}, {0, "Clothing style", "1", 1},
      {1, "Rank", "99", 15},         {1, "Rank", "-4", 0},           {1, "Rank", "6", 6},
  };
  for (const auto& c : cases) {
    // The garb decides which slider is on screen: 0 shows the clothing style and 1 the rank. The
    // extra frames draw that slider before it is looked up.
    loadout.garb = c.garb;
    rig.ui.Frames(2, draw);
    ASSERT_TRUE(paneltest::TypeIntoSlider(rig.ui, c.slider, c.typed, draw)) << c.slider;
    const int got = c.garb == 0 ? loadout.civ : loadout.rank;
    EXPECT_EQ(got, c.want) << c.slider << " " << c.typed;
    EXPECT_EQ(Read(path), ui::GearText(loadout)) << c.slider << " " << c.typed;
    if (c.garb == 1) {
      const std::string text = rig.ui.Text(draw);
      EXPECT_TRUE(Contains(text, std::string("Insignia: ") + render::RankTitle(loadout.independent, c.want))) << text;
    }
  }
}

TEST_F(GearWindow, TabsShowTheArmoryAndTheItemStats) {
  loadout.garb = 0;
  loadout.small = 0;
  loadout.large = 4;
  race = 42;  // clamped to 9
  rig.ui.Frames(2, draw);
  std::string text = rig.ui.Text(draw);
  EXPECT_TRUE(Contains(text, std::string("Cut follows your culture (") + render::Style(9).service + ").")) << text;
  // The small weapon at tier 0 and the large one at tier 4 are carried, while the medium slot is
  // left empty. The line therefore adds two weights but shows the higher of the two damages, not
  // their sum.
  const render::WeaponStats &a = render::DesignStats(0, 0), &b = render::DesignStats(2, 4);
  char line[96];
  std::snprintf(line, sizeof line, "Carried weapons: %.1f kg, best damage %d", a.kg + b.kg,
                std::max(a.damage, b.damage));
  EXPECT_TRUE(Contains(text, line)) << text;
  EXPECT_FALSE(Contains(text, "Personal shield: absorbs")) << text;

  ASSERT_TRUE(ClickTab(rig.ui, "Armory", draw));
  text = rig.ui.Text(draw);
  EXPECT_TRUE(Contains(text, render::Style(9).maker)) << "the maker starts at the service's";
  for (const char* heading : {"Large (two-handed, across the back)", "Medium (thigh / hip)", "Small arms (belt)"})
    EXPECT_TRUE(Contains(text, heading)) << heading;
  EXPECT_TRUE(Contains(text, render::WeaponName(9, 2, 4))) << text;
  EXPECT_TRUE(Contains(text, "Hit chance: 70% base, +0.5% per Marksmanship")) << text;
  EXPECT_LT(text.find("Large (two-handed"), text.find("Small arms (belt)"));

  ASSERT_TRUE(ClickTab(rig.ui, "Item stats", draw));
  text = rig.ui.Text(draw);
  // Kinds in the window's order: pistols before rifles before melee weapons.
  const std::size_t pistol = text.find(panels.Item(14001)), rifle = text.find(panels.Item(14003)),
                    melee = text.find(panels.Item(14034));
  // A name that is not found gives npos, the largest possible value, and would pass as "later" in
  // the comparisons below. All three must be found before their order means anything.
  ASSERT_NE(pistol, std::string::npos) << text;
  ASSERT_NE(rifle, std::string::npos) << text;
  ASSERT_NE(melee, std::string::npos) << text;
  EXPECT_LT(pistol, rifle);
  EXPECT_LT(rifle, melee);
  EXPECT_FALSE(Written()) << "looking changes nothing";
}

// ---- the job board's text ----

TEST(JobText, DurationsFamiliesAndNumbers) {
  // Below one hour the text has minutes and two-digit seconds; from one hour on the seconds are
  // dropped, so 86399 (23 h 59 min 59 s) gives "23h 59m". Time that has run out shows its size
  // behind "LATE". The smallest 64-bit value has no positive counterpart in the same type, so
  // plain negation would overflow; its size must still come out as 2562047788015215 hours and 30
  // minutes.
  const struct {
    std::int64_t s;
    const char* text;
  } durs[] = {
      {59, "0m 59s"},
      {3600, "1h 00m"},
      {-90, "LATE 1m 30s"},
      {0, "0m 00s"},
      {3599, "59m 59s"},
      {86399, "23h 59m"},
      {std::numeric_limits<std::int64_t>::min(), "LATE 2562047788015215h 30m"},
      {std::numeric_limits<std::int64_t>::max(), "2562047788015215h 30m"},
  };
  for (const auto& d : durs) EXPECT_EQ(ui::Dur(d.s), d.text) << d.s;

  // Names are matched by parts and without regard to case, and the order of the checks matters:
  // "Antitritium" contains "tritium" yet must be antimatter, not fuel. A name that matches
  // nothing, such as the empty one, falls back to cargo.
  const struct {
    const char* name;
    const char* family;
  } goods[] = {
      {"pharmaceuticals", "medicine"},
      {"tritium", "fuel"},
      {"manufactured", "cargo"},
      {"stores", "ore"},
      {"Antitritium", "antimatter"},
      {"TRYCENE crystals", "crystal"},
      {"Scrap Metals", "material"},
      {"stim packs", "medicine"},
      {"", "cargo"},
  };
  for (const auto& g : goods) EXPECT_EQ(ui::GoodFamily(g.name), g.family) << g.name;

  // Text that does not start with a number counts as 0, and a number too large for 64 bits stops
  // at the nearest limit instead of wrapping.
  EXPECT_EQ(ui::FieldInt("100"), 100);
  EXPECT_EQ(ui::FieldInt("x5"), 0);
  EXPECT_EQ(ui::FieldInt("99999999999999999999999"), std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(ui::FieldInt("-99999999999999999999999"), std::numeric_limits<std::int64_t>::min());
  // The number at the front is used and the unit behind it ignored. Infinity, not-a-number and
  // values beyond the range of a double become 0, so no later sum or display has to deal with
  // them.
  EXPECT_EQ(ui::FieldNumber("12.5t"), 12.5);
  EXPECT_EQ(ui::FieldNumber("inf"), 0);
  EXPECT_EQ(ui::FieldNumber("nan"), 0);
  EXPECT_EQ(ui::FieldNumber("1e999"), 0);
  // Subtracting 30 from the smallest value would overflow, which is undefined for signed numbers,
  // so the result stays at the limit.
  EXPECT_EQ(ui::SubClamped(std::numeric_limits<std::int64_t>::min(), 30), std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(ui::SubClamped(100, 30), 70);
  // The line break and byte 1 each become one blank, so the length stays 6; byte 0x7f passes
  // unchanged.
  EXPECT_EQ(ui::CommandSafe(std::string("17\n\x01x\x7f", 6)), "17  x\x7f");
}

TEST(JobText, BoardRecords) {
  // The first letter of a line decides its kind, so "Abc" counts as an "A" row and "X" is dropped.
  // Rows and contracts collect, while a later "H" or "E" replaces the one before, even when the
  // later one is empty. Field 0 is the letter itself, which makes the blank between "Mars" and
  // "10" field 6.
  const ui::JobBoardView v =
      ui::ParseBoard({"H|Sol Exchange|Earth orbit", "E|first notice", "Abc|1|M|5",
                      "B|2|N|3|ore|Mars||10|100|haul|Kestrel", "E", "X|ignored", "Z|1|2|3", "H|Last header"});
  EXPECT_EQ(v.header, "Last header");
  EXPECT_EQ(v.notice, "") << "the last E has no field 1";
  ASSERT_EQ(v.rows.size(), 1u);
  EXPECT_EQ(v.rows[0], (ui::JobFields{"Abc", "1", "M", "5"}));
  ASSERT_EQ(v.contracts.size(), 1u);
  EXPECT_EQ(v.contracts[0][6], "") << "empty fields are kept";
  EXPECT_EQ(v.record, (ui::JobFields{"Z", "1", "2", "3"}));
  EXPECT_EQ(ui::ParseBoard({"H|Board|Detail"}).header, "Board (Detail)");
  EXPECT_EQ(ui::ParseBoard({"H"}).header, "");
  // Unknown and empty letters need a label too, because the letter comes from the server and the
  // window shows the label as it is. "Mx" is judged by its first letter.
  for (const char* letter : {"M", "N", "O", "P", "Q", "R", "S", "", "Z", "Mx"})
    EXPECT_STRNE(ui::TypeOf(letter).label, "") << letter;
  EXPECT_STREQ(ui::TypeOf("Mx").label, "MINING");
  EXPECT_STREQ(ui::TypeOf("").label, "TRADE");
  EXPECT_STREQ(ui::TypeOf("Q").label, "TRADE");
  EXPECT_STREQ(ui::TypeOf("N").label, "NPC COLONY");
  EXPECT_STREQ(ui::TypeOf("P").label, "COLONY");
  EXPECT_STREQ(ui::TypeOf("S").label, "STATION");
}

// ---- the trade window ----

class TradeWindow : public testing::Test {
 protected:
  TradeWindow() {
    draw = [this] { panels.Trade(rig.session, 1.0f, &open); };
  }
  // A server chat line (speaker 0) or a line of this speaker.
  void Line(const std::string& text, std::uint32_t speaker = 0) {
    // The record's payload is a four-byte speaker id, the text and a closing zero byte, hence the
    // length plus 5.
    wt::Bytes p(4 + text.size() + 1, 0);
    wt::Put(p, 0, speaker);
    wt::PutS(p, 4, text);
    rig.Record(133, p);
  }
  void Job(const std::string& body) { Line("#OVJ " + body); }
  // Draws a frame and keeps its text in last, so several checks can follow on the same frame with
  // Contains and a failure can print what was shown. Because a frame passes, each call also moves
  // the window's clock.
  bool Has(const std::string& part) {
    last = rig.ui.Text(draw);
    return Contains(last, part);
  }

  test::WindowRig rig;
  ui::GamePanels panels;
  bool open = true;
  std::string last;
  test::ImGuiHarness::Draw draw;
};

TEST_F(TradeWindow, BoardRowsAcceptAndTheBoardKeptUntilItsEnd) {
  rig.ui.Frame(draw);
  // TakeSaid empties the list of sent commands as it returns it, so each later check sees just
  // what was sent since the one before.
  EXPECT_EQ(rig.TakeSaid(), (std::vector<std::string>{"-1 /ovjobs"})) << "asked on the first frame";
  rig.ui.Frames(3, draw);
  EXPECT_TRUE(rig.TakeSaid().empty());
  EXPECT_TRUE(Has("asking...")) << last;
  EXPECT_TRUE(Has("No contracts listed.")) << last;

  Job("H|Sol Exchange|Earth orbit");
  Job("A|17|M|40|pharmaceuticals|Vega|Vega III|8.6|12000|0|3600");
  Job("A|18|P|5|tritium|Rigel|Station 4|2.5|900|00|59|P");
  Job("A|short|S|1|ore|x");
  // The literal is split because a hex escape takes in all hex digits that follow: "\x1f99" would
  // be read as one number, not as byte 0x1f and two characters. The id sent is thus 9, 0x1f, 9.
  Job("A|9\x1f"
      "9|S|1|ore|Deneb||1|1|1|90");
  Job("Z|4|1|52000");
  rig.ui.Frames(2, draw);
  EXPECT_TRUE(Has("Board: Sol Exchange (Earth orbit)")) << last;
  EXPECT_TRUE(Has("  |  delivered 4, failed 1, freight earned 52000 cr")) << last;
  for (const char* part :
       {"MINING", "40t pharmaceuticals", "Vega III", "12000 cr", "1h 00m", "COLONY !", "00 cr", "0m 59s", "1m 30s"})
    EXPECT_TRUE(Contains(last, part)) << part << " in " << last;
  EXPECT_FALSE(Contains(last, "No contracts listed.")) << last;
  EXPECT_FALSE(Contains(last, "short")) << "a row of fewer than eleven fields";
  // The collateral "0" shows as "-" in its own column, "00" as itself.
  EXPECT_TRUE(Contains(last, "| 12000 cr | - |")) << last;
  EXPECT_TRUE(Contains(last, "| 900 cr | 00 cr |")) << last;
  const auto accept = rig.ui.Find("Accept");
  // Four rows were sent but the short one is dropped, which leaves three buttons. They share one
  // label, so they are clicked by id and not by name.
  ASSERT_EQ(accept.size(), 3u);
  ASSERT_TRUE(rig.ui.ClickId(accept[0].id, draw));
  // Accepting changes the board on the server, so the window asks for a fresh one directly after
  // the command, in this order.
  EXPECT_EQ(rig.TakeSaid(), (std::vector<std::string>{"-1 /contracts accept 17", "-1 /ovjobs"}));
  // A control byte of a server id becomes a blank in the command.
  ASSERT_TRUE(rig.ui.ClickId(rig.ui.Find("Accept")[2].id, draw));
  EXPECT_EQ(rig.TakeSaid(), (std::vector<std::string>{"-1 /contracts accept 9 9", "-1 /ovjobs"}));

  // A new board begins: the old one stays on screen until its "Z".
  Job("H|Vega Exchange");
  Job("A|30|S|2|food|Sol||1|1|0|60");
  EXPECT_TRUE(Has("40t pharmaceuticals")) << last;
  EXPECT_FALSE(Contains(last, "Vega Exchange")) << last;
  Job("Z|5|1|53000");
  rig.ui.Frame(draw);
  EXPECT_TRUE(Has("Board: Vega Exchange")) << last;
  EXPECT_FALSE(Contains(last, "40t pharmaceuticals")) << last;
  EXPECT_TRUE(Contains(last, "2t food")) << last;
  // An error line starts a board of its own with its notice.
  Job("E|Too far from an agent");
  Job("Z|5|1|53000");
  EXPECT_TRUE(Has("Too far from an agent")) << last;
  EXPECT_TRUE(Contains(last, "Stand near a Commodities Agent for the board")) << last;
}

TEST_F(TradeWindow, AContractIdSentTwiceGivesTwoButtonsOfTheirOwn) {
  rig.ui.Frame(draw);
  Job("H|Desk");
  Job("A|17|M|40|ore|Vega|Vega III|8.6|12000|0|3600");
  Job("A|17|S|2|food|Sol||1|900|0|60");
  Job("B|21|M|50|ore|Sol|Earth|7000|100|load|Kestrel");
  Job("B|21|O|3|food|Mars||100|9|load|Kestrel");
  Job("Z|0|0|0");
  rig.ui.Frames(2, draw);
  // Discards the request sent on the first frame, so that the checks below see the clicks'
  // commands alone.
  rig.TakeSaid();
  const struct {
    const char* tab;
    const char* button;
    const char* said;
  } cases[] = {{"Contract board", "Accept", "-1 /contracts accept 17"},
               {"My contracts", "Abandon", "-1 /contracts abandon 21"}};
  for (const auto& c : cases) {
    ASSERT_TRUE(ClickTab(rig.ui, c.tab, draw)) << c.tab;
    rig.ui.Frame(draw);
    const auto buttons = rig.ui.Find(c.button);
    ASSERT_EQ(buttons.size(), 2u) << c.button;
    // ImGui tells controls apart by id alone. Ids made from the contract number would be equal for
    // both rows here, and the two buttons could not be told apart when clicked; the commands they
    // send are the same on purpose.
    EXPECT_NE(buttons[0].id, buttons[1].id) << c.button << ": a row's id comes from its place";
    for (const auto& b : buttons) {
      ASSERT_TRUE(rig.ui.ClickId(b.id, draw));
      EXPECT_EQ(rig.TakeSaid(), (std::vector<std::string>{c.said, "-1 /ovjobs"})) << c.button;
    }
  }
}

TEST_F(TradeWindow, ContractTimeCountsDownFromTheBoardsArrival) {
  rig.ui.Frame(draw);
  // The twelfth field of the first contract is the tons mined so far. The tenth is the time left
  // when the board was sent: 100 seconds for the first contract and 9 for the second.
  Job("H|Desk");
  Job("B|21|M|50|ore|Sol|Earth|7000|100|mine|Kestrel|12.5");
  Job("B|22|O|3|food|Mars||100|9|load|Kestrel");
  Job("Z|0|0|0");
  rig.ui.Frame(draw);  // the board arrives
  ASSERT_TRUE(ClickTab(rig.ui, "My contracts", draw));
  // The board came two frames in, the click took three: the next frame falls 30.5 s after its arrival.
  rig.ui.Step(30.45f);
  // Whole seconds passed are subtracted from the time sent: 100 - 30 = 70 gives "1m 10s", and 9 -
  // 30 = -21 gives "LATE 0m 21s" for the second contract.
  EXPECT_TRUE(Has("   mining, aboard Kestrel  |  pays 7000 cr  |  1m 10s")) << last;
  EXPECT_TRUE(Contains(last, "#21 MINING")) << last;
  EXPECT_TRUE(Contains(last, "50t ore -> Sol (Earth)")) << last;
  EXPECT_TRUE(Contains(last, "12.5 / 50 t mined")) << last;
  EXPECT_TRUE(Contains(last, "LOAD by docking here, aboard Kestrel")) << last;
  EXPECT_TRUE(Contains(last, "LATE 0m 21s")) << last;
  // One frame of 100 seconds brings the time passed to 130.5, so the first contract stands at 100
  // - 130 = -30.
  rig.ui.Step(100);
  EXPECT_TRUE(Has("LATE 0m 30s")) << last;
  // The step applies to each following frame, so it goes back to normal before the clicks, which
  // take several frames. The long steps also set off timed requests, and those are taken out
  // first.
  rig.ui.Step(1.0f / 60);
  rig.TakeSaid();
  ASSERT_TRUE(rig.ui.Click("Abandon", draw));
  // Both contracts have an "Abandon" button; the click by label reaches the first row, number 21.
  // The delivery below names no contract at all.
  EXPECT_EQ(rig.TakeSaid(), (std::vector<std::string>{"-1 /contracts abandon 21", "-1 /ovjobs"}));
  ASSERT_TRUE(rig.ui.Click("Deliver (docked in the destination system)", draw));
  EXPECT_EQ(rig.TakeSaid(), (std::vector<std::string>{"-1 /contracts deliver", "-1 /ovjobs"}));

  ASSERT_TRUE(ClickTab(rig.ui, "Mining", draw));
  // Just the contract of type M counts as a mining order, so two open contracts give the number 1.
  EXPECT_TRUE(Has("1 mining order open - see My contracts.")) << last;
}

TEST_F(TradeWindow, MarketAndMiningCommands) {
  rig.ui.Frames(2, draw);  // a window's first frame only measures it
  rig.TakeSaid();
  ASSERT_TRUE(ClickTab(rig.ui, "Market", draw));
  const std::vector<std::pair<const char*, const char*>> market = {{"Prices here", "-1 /market"},
                                                                   {"Best routes", "-1 /market routes"},
                                                                   {"My hold", "-1 /cargo"},
                                                                   {"Sell all", "-1 /market sell all"},
                                                                   {"Buy", "-1 /market buy foodstuffs 20"}};
  // Each button sends exactly one command and, unlike accepting a contract, no new board request.
  // "Buy" shows the values at the start: foodstuffs and 20 tons.
  for (const auto& [button, said] : market) {
    ASSERT_TRUE(rig.ui.Click(button, draw)) << button;
    EXPECT_EQ(rig.TakeSaid(), (std::vector<std::string>{said})) << button;
  }
  // The twelve tiles, six a row; the ninth is tritium.
  const auto tiles = rig.ui.Find("##g");
  ASSERT_EQ(tiles.size(), 12u);
  // Tiles 6 and 7 share a row while tile 5 lies above them, which puts the line break after the
  // sixth.
  EXPECT_EQ(tiles[6].min.y, tiles[7].min.y);
  EXPECT_GT(tiles[6].min.y, tiles[5].min.y);
  ASSERT_TRUE(rig.ui.ClickId(tiles[8].id, draw));
  EXPECT_STREQ(panels.marketGood, "tritium");
  EXPECT_FALSE(rig.ui.FindText("tritium").empty()) << "the tile's name";
  // Typed tons are kept between 1 and 5000; a number beyond 32 bits reads as 0 (not wrapped: 2^32 + 21 is no 21).
  for (const auto& [typed, tons] : std::vector<std::pair<const char*, int>>{
           {"9000", 5000}, {"0", 1}, {"-7", 1}, {"3000000000", 1}, {"4294967317", 1}}) {
    ASSERT_TRUE(rig.ui.Click("tons", draw));
    // The old number is selected first so that the typed one replaces it rather than being added
    // to it; Enter then ends the input.
    rig.ui.SelectAll(draw);
    rig.ui.Chars(typed);
    rig.ui.Frame(draw);
    rig.ui.Press(ImGuiKey_Enter, draw);
    EXPECT_EQ(panels.marketTons, tons) << typed;
  }
  panels.marketTons = 250;
  rig.ui.Frame(draw);
  for (const auto& [button, said] : std::vector<std::pair<const char*, const char*>>{
           {"Sell", "-1 /market sell tritium 250"}, {"Routes for it", "-1 /market routes tritium"}}) {
    ASSERT_TRUE(rig.ui.Click(button, draw)) << button;
    EXPECT_EQ(rig.TakeSaid(), (std::vector<std::string>{said})) << button;
  }

  ASSERT_TRUE(ClickTab(rig.ui, "Mining", draw));
  EXPECT_FALSE(Has("mining order")) << last;
  // Set from outside the window, so the limits 1 to 64 have to be applied when the frame is drawn
  // and not just when a number is typed. The commands below use this value.
  panels.mineAsteroid = 99;
  rig.ui.Frame(draw);
  EXPECT_EQ(panels.mineAsteroid, 64);
  panels.mineAsteroid = -3;
  rig.ui.Frame(draw);
  EXPECT_EQ(panels.mineAsteroid, 1);
  panels.mineAsteroid = 12;
  rig.ui.Frame(draw);
  // Only scan, approach and lock name the asteroid, here 12; the other commands must go out
  // without a number.
  const std::vector<std::pair<const char*, const char*>> mining = {
      {"Status", "-1 /mine status"},   {"Belts nearby", "-1 /mine belts"},   {"Survey planet", "-1 /mine survey"},
      {"Scan", "-1 /mine scan 12"},    {"Approach", "-1 /mine approach 12"}, {"Lock beam", "-1 /mine lock 12"},
      {"Release", "-1 /mine release"}, {"Refine ore", "-1 /mine refine"},    {"Sell ore here", "-1 /market sell ore"}};
  for (const auto& [button, said] : mining) {
    ASSERT_TRUE(rig.ui.Click(button, draw)) << button;
    EXPECT_EQ(rig.TakeSaid(), (std::vector<std::string>{said})) << button;
  }
}

TEST_F(TradeWindow, ServerPaneAndTheTimedRequests) {
  // With the own id known, the line of speaker 4242 can be told from that of speaker 99, who is
  // another player.
  rig.session.world.SetOwnId(4242);
  Line("Docked at Sol.");
  Line("[VL] Vega-7 hails you", 99);
  Line("someone else talking", 99);
  Line("my own line", 4242);
  // A line with the board's mark is kept out of the pane even when the mark is not at its start.
  Line("Relay station says #OVJ in the middle");
  // Text with percent signs has to appear literally; used as a format string it would make the
  // print function read arguments that do not exist.
  Line("%s%s%n");
  rig.ui.Frame(draw);
  EXPECT_TRUE(Has("Vega-7 hails you")) << last;
  EXPECT_FALSE(Contains(last, "[VL]")) << last;
  EXPECT_TRUE(Contains(last, "Docked at Sol.")) << last;
  EXPECT_TRUE(Contains(last, "my own line")) << last;
  EXPECT_TRUE(Contains(last, "%s%s%n")) << last;
  EXPECT_FALSE(Contains(last, "someone else talking")) << last;
  EXPECT_FALSE(Contains(last, "#OVJ")) << last;
  EXPECT_LT(last.find("Docked at Sol."), last.find("my own line")) << "oldest first";
  // Six lines on the board's tab: the oldest of seven drops out.
  for (const char* more : {"one", "two", "three"}) Line(more);
  EXPECT_FALSE(Has("Docked at Sol.")) << last;

  // Asked on the first frame, by "Refresh", and again once 30 seconds passed.
  rig.TakeSaid();
  ASSERT_TRUE(rig.ui.Click("Refresh", draw));
  EXPECT_EQ(rig.TakeSaid(), (std::vector<std::string>{"-1 /ovjobs"}));
  // The wait counts from the last request, so the click on "Refresh" started it anew: after 29
  // seconds nothing is due, and 2 more pass the 30.
  rig.ui.Step(29);
  rig.ui.Frame(draw);
  EXPECT_TRUE(rig.TakeSaid().empty());
  rig.ui.Step(2);
  rig.ui.Frame(draw);
  EXPECT_EQ(rig.TakeSaid(), (std::vector<std::string>{"-1 /ovjobs"}));
  // Closed, it asks nothing; reopened within 30 seconds it does not ask again.
  rig.ui.Step(1.0f / 60);
  open = false;
  rig.ui.Frames(3, draw);
  open = true;
  rig.ui.Frames(3, draw);
  EXPECT_TRUE(rig.TakeSaid().empty());
}

}  // namespace
