// The personal records device in the headless harness with a real session that never logs in: the frame (tab
// requests, the close box and the sleeve, the older look, the shop watch, the ship name file) and the Stats,
// Inventory, Shop, Space, Bank, Missions, Nearby and Coms tabs and the Skills window on world records fed through
// World::Record.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "imgui.h"
#include "imgui_internal.h"
#include "tests/support/WindowRig.h"
#include "tests/support/WorldPayload.h"
#include "tests/ui/panels/PanelFiles.h"
#include "tests/ui/panels/TypeSlider.h"
#include "ui/panels/GamePanels.h"
#include "ui/panels/Sheet.h"
#include "ui/panels/ShipName.h"
#include "ui/panels/SkillNames.h"

namespace {

using Rows = std::vector<std::string>;

// The id the tests give to the player's own object. World records for this id count as the player
// only after SetOwnId.
constexpr std::uint32_t kOwn = 100;
constexpr std::size_t kSlotBase = 172, kSlotSize = 44;  // slot s at 172 + 44 (s - 1) of the own record

// One filled inventory slot for Own. The colour comes last with a default, so most tests list just
// slot, item and count.
struct Held {
  std::uint32_t slot, item, count;
  std::uint32_t colour = 0;
};

// A plain search: a short part also matches inside a longer word, so the tests search with enough
// text around it.
bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Vertices of the last frame in this colour, and the index of the first (-1: none) in drawing order.
struct Colour {
  int count = 0;
  long first = -1;
};
Colour ColourIn(const test::ImGuiHarness& ui, const ImVec4& c) {
  // Packs the colour the way widgets do, with the current style's alpha, so that it equals the
  // vertex colours. It needs a current Dear ImGui context.
  const ImU32 want = ImGui::GetColorU32(c);
  Colour out;
  // Runs on across the draw lists, so the first index of one colour can be compared with that of
  // another to see which was drawn earlier.
  long at = 0;
  for (const ImDrawList* l : ui.Data()->CmdLists)
    for (const ImDrawVert& v : l->VtxBuffer) {
      if (v.col == want) {
        if (out.first < 0) out.first = at;
        ++out.count;
      }
      ++at;
    }
  return out;
}

std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  // Moves on by one character after a hit, so overlapping matches are counted too.
  for (std::size_t p = text.find(part); p != std::string::npos; p = text.find(part, p + 1)) ++n;
  return n;
}

// Shared by the device's tests and, through Skills, by those of the Skills window. The helpers
// draw through the draw member, so a derived fixture redirects them by replacing it.
class Pcd : public testing::Test {
 protected:
  Pcd() {
    // An empty folder: items appear as "item (id)" until a test adds names, and there is no ship
    // name file to read.
    panels.LoadNames(paneltest::Folder("pcd"));
    draw = [this] { panels.Draw(rig.session, 1.0f); };
  }
  ~Pcd() override {
    // These places are global and would otherwise reach the next test.
    ui::g_sheetPlaces = {};
    ui::g_chargePlace = ui::g_settingsPlace = 0;
  }

  // The own object with these slots filled.
  void Own(const std::vector<Held>& slots) {
    rig.session.world.SetOwnId(kOwn);
    wt::Bytes r = wt::PersonRecord("Ada", "Vance");
    for (const Held& h : slots) {
      // Slots count from 1. Slot 34 starts at 172 + 44 * 33 = 1624, so its item word is at 1628,
      // its colour at 1632 and its count at 1656.
      const std::size_t b = kSlotBase + kSlotSize * (h.slot - 1);
      wt::Put(r, b + 4, h.item);
      wt::Put(r, b + 8, h.colour);
      wt::Put(r, b + 32, h.count);
    }
    // The record is built afresh by each call, so a slot that is not listed is empty in it. Tests
    // use this to change what the player holds between cases.
    rig.Record(115, wt::Obj(5, kOwn, r));
  }
  // A shop of npc with this profession, and its rows {slot, item, stock word, fourth word} when given.
  void OpenShop(std::uint32_t npc, std::uint32_t profession, const std::vector<std::array<std::uint32_t, 4>>* rows) {
    wt::Bytes open;
    wt::Put(open, 0, npc);
    wt::Put(open, 4, profession);
    rig.Record(157, open);
    // Null rows leave the shop open and waiting for its list. An empty vector still sends a list,
    // one without entries, and the device shows a different text for that.
    if (!rows) return;
    // 4 bytes in front and 106 entries of 44 bytes, so a row's slot may be 0 to 105; a larger one
    // would lie beyond the list.
    wt::Bytes list(4 + 44 * 106, 0);
    for (const auto& row : *rows) {
      // Entries are found by slot, not by their order in rows. Slot 40 starts at 4 + 1760 = 1764,
      // so its item is at 1768, its stock word at 1796 and the fourth word at 1800.
      const std::size_t e = 4 + 44 * row[0];
      wt::Put(list, e + 4, row[1]);
      wt::Put(list, e + 32, row[2]);
      wt::Put(list, e + 36, row[3]);
    }
    rig.Record(119, list);
  }
  // Opens the device on tab i and draws two frames.
  void Show(int tab) {
    panels.pcdOpen = true;
    // The request is what moves the tab bar; setting pcdTab alone would be overruled by the tab
    // the bar holds.
    panels.pcdTab = panels.pcdTabRequest = tab;
    // The first frame carries out the request, the second draws with the request spent.
    rig.ui.Frames(2, draw);
  }
  // Null when the label is missing and also when it appears more than once. The pointer goes into
  // found, so the next call makes it invalid; tests read found[0] right after a successful call.
  const test::ImGuiHarness::Item* One(const std::string& label) {
    found = rig.ui.Find(label);
    return found.size() == 1 ? &found[0] : nullptr;
  }
  bool Click(const std::string& label) {
    // The result says that the label was found and clicked, not that anything happened: it is true
    // for a disabled button as well.
    const bool ok = rig.ui.Click(label, draw);
    // One more frame, so that whatever the click changed is on the screen when the test looks.
    rig.ui.Frame(draw);
    return ok;
  }
  // Clicks a tab of the device's bar (the harness records no rectangle for tabs: the bar's layout gives it).
  bool ClickTab(const char* label) {
    // The window and its bar exist only after the device has been drawn, so a call before that
    // returns false.
    ImGuiWindow* w = ImGui::FindWindowByName("Personal Records");
    ImGuiTabBar* bar = w ? GImGui->TabBars.GetByKey(w->GetID("##pcdtabs")) : nullptr;
    if (!bar) return false;
    for (ImGuiTabItem& tab : bar->Tabs) {
      if (std::string(ImGui::TabBarGetTabName(bar, &tab)) != label) continue;
      // Offset counts from the start of the tab row, which may be scrolled, so the bar's scroll
      // position is taken off to get the x on the screen.
      rig.ui.Click(bar->BarRect.Min.x + tab.Offset + tab.Width / 2 - bar->ScrollingAnim, bar->BarRect.GetCenter().y,
                   draw);
      rig.ui.Frame(draw);
      return true;
    }
    return false;
  }

  // Declared first, so it is built before the panels and destroyed after them.
  test::WindowRig rig;
  ui::GamePanels panels;
  test::ImGuiHarness::Draw draw;
  // Holds the items of the latest One call, since the harness returns them by value.
  std::vector<test::ImGuiHarness::Item> found;
};

// ---- the frame ----

TEST_F(Pcd, ARequestForcesItsTabForOneFrame) {
  // Starts on another tab, so the switch to Space can come only from the request.
  Show(0);
  EXPECT_TRUE(Has(rig.ui.Text(draw), "No stats received yet."));
  panels.pcdTabRequest = 3;
  EXPECT_TRUE(Has(rig.ui.Text(draw), "Contacts 0   (added 0, removed 0, patches 0)")) << "drawn in the request's frame";
  EXPECT_EQ(panels.pcdTab, 3);
  EXPECT_EQ(panels.pcdTabRequest, -1);
  rig.ui.Frames(2, draw);
  EXPECT_EQ(panels.pcdTab, 3) << "the bar keeps it";
  ASSERT_TRUE(ClickTab("Inventory"));
  rig.ui.Frame(draw);
  EXPECT_EQ(panels.pcdTab, 1) << "the player's choice holds once the request is spent";
  EXPECT_TRUE(Has(rig.ui.Text(draw), "Inventory empty (or not received yet)."));
  // The labels of the bar are recorded whichever tab is open, so all eight must be there exactly
  // once.
  for (const char* tab : {"Stats", "Inventory", "Shop", "Space", "Bank", "Missions", "Nearby", "Coms"})
    EXPECT_EQ(rig.ui.Find(tab).size(), 1u) << tab;
}

TEST_F(Pcd, TheCloseBoxThenTheSleeveReopensTheSameTab) {
  Show(4);
  ASSERT_EQ(panels.pcdTab, 4);
  // The close box is the small square at the title bar's right end.
  const float w = 520, title = ImGui::GetFontSize() + 2 * ImGui::GetStyle().FramePadding.y;
  // The window stands at (10, 60) and is 520 wide, so its right edge is at 530.
  rig.ui.Click(10 + w - title / 2 - 1, 60 + title / 2, draw);
  rig.ui.Frame(draw);
  ASSERT_FALSE(panels.pcdOpen);
  EXPECT_FALSE(Has(rig.ui.Text(draw), "Account number"));
  // The sleeve is a toggle. This first click opens the device with pcdTab untouched, the one
  // further down closes it.
  ASSERT_TRUE(Click("PCD  (F9)"));
  EXPECT_TRUE(panels.pcdOpen);
  EXPECT_EQ(panels.pcdTab, 4);
  EXPECT_TRUE(Has(rig.ui.Text(draw), "Account number"));
  ASSERT_TRUE(Click("PCD  (F9)"));
  EXPECT_FALSE(panels.pcdOpen) << "the sleeve closes an open device";
}

// The packed colour of the sleeve's button fill, 0 when the frame drew none.
ImU32 SleeveFill(const test::ImGuiHarness& ui, const test::ImGuiHarness::Item& b) {
  const ImDrawData* d = ui.Data();
  // First looks for the vertex on the button's left edge where the corner rounding ends. Without
  // rounding that is the corner itself.
  for (const ImDrawList* l : d->CmdLists)
    for (const ImDrawVert& v : l->VtxBuffer)
      if (v.pos.x == b.min.x && v.pos.y == b.min.y + ImGui::GetStyle().FrameRounding) return v.col;
  // Otherwise takes the first vertex more than 2 pixels inside the button. The fill is drawn
  // before the label, so the first one found belongs to the fill.
  for (const ImDrawList* l : d->CmdLists)
    for (const ImDrawVert& v : l->VtxBuffer)
      if (v.pos.x > b.min.x + 2 && v.pos.x < b.max.x - 2 && v.pos.y > b.min.y + 2 && v.pos.y < b.max.y - 2)
        return v.col;
  return 0;
}

TEST_F(Pcd, TheSleeveStandsBottomLeftInTheRegularLookOnly) {
  rig.ui.Frames(2, draw);
  const auto* b = One("PCD  (F9)");
  ASSERT_NE(b, nullptr);
  const ImVec2 pad = ImGui::GetStyle().WindowPadding;
  // The sleeve's window starts at x = 246 and 52 above the lower edge of a screen 800 high; the
  // button lies inside it by the window padding.
  EXPECT_FLOAT_EQ(b->min.x, 246 + pad.x);
  EXPECT_FLOAT_EQ(b->min.y, 800 - 52 + pad.y);
  EXPECT_EQ(SleeveFill(rig.ui, *b), ImGui::GetColorU32(ImVec4(0.07f, 0.30f, 0.34f, 0.92f))) << "closed";
  Show(0);
  // Looked up again because Show draws new frames and the earlier pointer describes an older one.
  b = One("PCD  (F9)");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(SleeveFill(rig.ui, *b), ImGui::GetColorU32(ImVec4(0.18f, 0.62f, 0.62f, 1.0f))) << "open";
  // The older look drops the sleeve but keeps the device, so the Stats tab must still be there.
  panels.classic = true;
  rig.ui.Frames(2, draw);
  EXPECT_TRUE(rig.ui.Find("PCD  (F9)").empty());
  EXPECT_FALSE(rig.ui.Find("Stats").empty()) << "the device itself still draws";
}

TEST_F(Pcd, AShopOpeningOverMissionsSwitchesOnceAndClearsTheStatus) {
  Show(5);
  // A leftover from an earlier purchase, which a new shop must clear.
  panels.shopStatus = "Bought 1 x item (1)";
  OpenShop(7, 50, nullptr);
  // The shop is noticed while drawing, by comparing its NPC with shopNpc. One frame is therefore
  // needed before the tab and the status change.
  rig.ui.Frame(draw);
  EXPECT_EQ(panels.pcdTab, 2);
  EXPECT_EQ(panels.shopNpc, 7u);
  EXPECT_TRUE(panels.shopStatus.empty());
  EXPECT_TRUE(Has(rig.ui.Text(draw), "NPC 7   profession 50"));
  ASSERT_TRUE(ClickTab("Missions"));
  rig.ui.Frames(2, draw);
  EXPECT_EQ(panels.pcdTab, 5) << "the same shop does not switch again";
  // Closed by the player while the shop stays open: it stays closed.
  panels.pcdOpen = false;
  rig.ui.Frames(2, draw);
  EXPECT_FALSE(panels.pcdOpen);
  // A shop gone and the same NPC's shop again brings the device up again.
  rig.session.world.CloseShop();
  // This frame sets shopNpc back to 0. Without it the same NPC's next shop would look like the one
  // already known, and the device would stay closed.
  rig.ui.Frame(draw);
  EXPECT_EQ(panels.shopNpc, 0u);
  OpenShop(7, 50, nullptr);
  rig.ui.Frame(draw);
  EXPECT_TRUE(panels.pcdOpen);
  EXPECT_EQ(panels.pcdTab, 2);
}

TEST_F(Pcd, TheShipNameIsTheFirstLineCutAtAWholeCharacter) {
  const std::string hundred(100, 'a');
  const std::string cut = std::string(62, 'b') + "\xc3\xa9" + "tail";  // the two-byte letter spans bytes 62 and 63
  // The name has room for 63 bytes. A letter of several bytes that does not fit whole is left out:
  // 62 + 2 bytes is one too many and leaves 62, while 61 + 2 fits exactly. The line ends at CR or
  // LF, so "\r\n" gives an empty name.
  const struct {
    const char* what;
    std::string file;
    std::string name;
  } cases[] = {
      {"100 characters", hundred + "\nsecond\n", std::string(63, 'a')},
      {"CR LF", "Star Runner\r\nsecond\r\n", "Star Runner"},
      {"a letter across byte 63", cut, std::string(62, 'b')},
      {"a letter ending at byte 63", std::string(61, 'c') + "\xc3\xa9" + "x", std::string(61, 'c') + "\xc3\xa9"},
      {"empty", "", ""},
      {"only a line feed", "\r\n", ""},
      {"a three-byte letter cut after one", std::string(62, 'd') + "\xe2\x82\xac", std::string(62, 'd')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string dir = paneltest::Folder("ship");
    paneltest::Write(dir + "pcd_ship.txt", c.file);
    // A new object for each case, since a name is read once per object. Setting dataDir is enough;
    // the name tables play no part.
    ui::GamePanels p;
    p.dataDir = dir;
    rig.ui.Frame([&] { p.Draw(rig.session, 1.0f); });
    EXPECT_TRUE(p.shipNameLoaded);
    EXPECT_EQ(std::string(p.shipName), c.name);
    EXPECT_LE(std::string(p.shipName).size(), 63u);
    // Read once: a later file is not looked at.
    paneltest::Write(dir + "pcd_ship.txt", "Other\n");
    rig.ui.Frame([&] { p.Draw(rig.session, 1.0f); });
    EXPECT_EQ(std::string(p.shipName), c.name);
  }
  ui::GamePanels none;
  none.dataDir = paneltest::Folder("noship");
  rig.ui.Frame([&] { none.Draw(rig.session, 1.0f); });
  // A missing file also counts as read, so the folder is not searched again in each frame.
  EXPECT_TRUE(none.shipNameLoaded);
  EXPECT_STREQ(none.shipName, "");
  // The length is given because the text holds a zero byte in the middle; the name ends there.
  EXPECT_EQ(ui::ShipNameOf(std::string("ab\0cd\n", 6)), "ab");
}

TEST(PcdSkills, TheTwoTablesDifferInTheFourLanguageRowsOnly) {
  int differ = 0;
  // Compared as strings, since two tables may hold equal texts at different addresses.
  for (int i = 0; i < ui::kSheetSkills; ++i)
    if (std::string(ui::kSkills[i]) != ui::SkillName(i)) ++differ;
  EXPECT_EQ(differ, 4);
  EXPECT_STREQ(ui::kSkills[0], "Cooking");
  EXPECT_STREQ(ui::kSkills[19], "Language: Kreshan");
  EXPECT_STREQ(ui::kSkills[37], "Starship Weaponry Technology");
  EXPECT_STREQ(ui::SkillName(16), "Language: Zizir");
  EXPECT_STREQ(ui::SkillName(17), "Language: Ryl'Atti");
  EXPECT_STREQ(ui::SkillName(18), "Language: Therataan");
  EXPECT_STREQ(ui::SkillName(19), "Language: Klinshayan");
  EXPECT_STREQ(ui::SkillName(15), "Language: Standard");
  // Numbers outside the table, on either side, give an empty string and not null, so callers can
  // print the result without a check.
  EXPECT_STREQ(ui::SkillName(38), "");
  EXPECT_STREQ(ui::SkillName(-1), "");
}

// ---- Stats and Inventory ----

TEST_F(Pcd, StatsShowOnlyPlacedNumbers) {
  Show(0);
  EXPECT_TRUE(Has(rig.ui.Text(draw), "No stats received yet."));
  // A character block with value 4 (at byte 32) = 1234 and value 5 (at 40) = 5000.
  wt::Bytes block(12 + 1304, 0);
  wt::Put(block, 4, 0);
  wt::Put(block, 8, 1304);
  wt::Put(block, 12 + 32, 1234);
  wt::Put(block, 12 + 40, 5000);
  rig.Record(120, block);
  std::string text = rig.ui.Text(draw);
  EXPECT_TRUE(Has(text, "XP --   Physical --   Mental --")) << text;
  EXPECT_TRUE(Has(text, "Prestige -- / --"));
  // The value 1234 has arrived but no place names it, so it must not be shown as any skill.
  EXPECT_FALSE(Has(text, "12.3"));
  EXPECT_FALSE(Has(text, "0.0")) << "an unknown skill is never shown as 0";
  // Skill 3 now reads place 32. The word counts hundredths: 1234 is 12.34 and appears as 12.3.
  // Places are looked up while drawing, so no new record has to be sent.
  ui::g_sheetPlaces[ui::kSheetSkill0 + 3] = 32;
  ui::g_sheetPlaces[ui::kSheetExperience] = 40;
  text = rig.ui.Text(draw);
  EXPECT_TRUE(Has(text, "XP 5000   Physical --   Mental --")) << text;
  EXPECT_TRUE(Has(text, "| Marksmanship | 12.3 |")) << text;
  EXPECT_TRUE(Has(text, "| Cooking | -- |"));
  EXPECT_TRUE(Has(text, "| Starship Weaponry Technology | -- |"));
}

TEST_F(Pcd, InventoryGroupsHandsFirstAndLeavesOtherSlotsOut) {
  Show(1);
  EXPECT_TRUE(Has(rig.ui.Text(draw), "Inventory empty (or not received yet)."));
  // A name made of printf conversions must appear unchanged. It would not if a name were ever used
  // as a format string.
  panels.itemNames[5000] = "%s%s%n";
  // Given out of order, with 35 before 34 and the hands before the worn slot, so that the sorted
  // output cannot simply be the input order.
  std::vector<Held> slots = {{35, 19001, 1, 0xff0000ffu}, {34, 5000, 1}, {2, 6000, 1}, {40, 6001, 3}, {104, 6002, 2}};
  // Slots that belong to none of the groups. Each gets the item 7000 + slot, so the loop at the
  // end can tell which one slipped through.
  for (std::uint32_t s : {16u, 20u, 33u, 36u, 37u, 70u, 74u, 82u, 90u, 93u, 98u, 101u})
    slots.push_back({s, 7000 + s, 5});
  Own(slots);
  const std::string text = rig.ui.Text(draw);
  // Credits, item 19001, show their count even when it is 1; other items show it only from 2 on.
  const Rows order = {"Hands",
                      "[34] %s%s%n (5000)",
                      "[35] item (19001)  x 1",
                      "Worn",
                      "[2] item (6000)",
                      "Backpack",
                      "[40] item (6001)  x 3",
                      "Jacket",
                      "[104] item (6002)  x 2"};
  // The search goes on after the previous hit, so the parts must appear in this order and not
  // merely somewhere.
  std::size_t at = 0;
  for (const std::string& part : order) {
    const std::size_t next = text.find(part, at);
    ASSERT_NE(next, std::string::npos) << part << " after " << at << " in\n" << text;
    at = next + part.size();
  }
  EXPECT_FALSE(Has(text, "[34] %s%s%n (5000)  x")) << "a count of 1 has no count";
  EXPECT_FALSE(Has(text, "[2] item (6000)  x"));
  // Groups without an item have no heading.
  for (const char* g : {"Slung left", "Slung right", "Shirt pocket", "Pants pocket", "Shoes"})
    EXPECT_FALSE(Has(text, g)) << g;
  for (std::uint32_t s : {16u, 20u, 33u, 36u, 37u, 70u, 74u, 82u, 90u, 93u, 98u, 101u})
    EXPECT_FALSE(Has(text, "(" + std::to_string(7000 + s) + ")")) << s;
}

// ---- Shop ----

TEST_F(Pcd, WithoutAShopTheTabNamesTheWayToOne) {
  Show(2);
  EXPECT_TRUE(Has(rig.ui.Text(draw), "Talk to a vendor (say \"buy\" near one) to open a shop."));
  OpenShop(9, 40, nullptr);
  const std::string text = rig.ui.Text(draw);
  EXPECT_TRUE(Has(text, "Waiting for the item list..."));
  EXPECT_TRUE(Has(text, "Credits: 0 (hands, backpack and pockets)"));
  EXPECT_TRUE(rig.ui.Find("Sell item in left hand").empty()) << "no rows yet: no table and no sell buttons";
  // Profession 1006 switches the tab from the vendor's table to the assignments, which have their
  // own texts for waiting and for an empty list.
  OpenShop(9, 1006, nullptr);
  EXPECT_TRUE(Has(rig.ui.Text(draw), "Waiting for the list..."));
  // A list without entries is not the same as no list: it ends the waiting.
  const std::vector<std::array<std::uint32_t, 4>> none;
  OpenShop(9, 1006, &none);
  EXPECT_TRUE(Has(rig.ui.Text(draw), "No assignments on offer right now."));
}

TEST_F(Pcd, VendorStockPriceAndThePayingHand) {
  // Slot, item, stock word and price. The stock word is one above the number for sale, so 5 shows
  // 4 and 1 shows 0; 0 shows 0 as well and not -1. The prices 50 and 51 lie on both sides of the
  // 50 credits the player has.
  const std::vector<std::array<std::uint32_t, 4>> rows = {
      {40, 6001, 1, 10}, {41, 6002, 0, 10}, {42, 6003, 5, 50}, {43, 6004, 5, 51}};
  // The credits always add up to 50, spread over different slots. In these cases hand 35 is sent
  // when 35 is the lowest slot with credits, and 34 in the others.
  const struct {
    const char* what;
    std::vector<Held> held;
    std::uint32_t hand;
  } cases[] = {
      {"50 in 35 only", {{35, 19001, 50}}, 35},
      {"in 34 and 35", {{34, 19001, 20}, {35, 19001, 30}}, 34},
      {"in 35 and the backpack", {{35, 19001, 10}, {50, 19001, 40}}, 35},
      {"in a pocket and 35", {{35, 19001, 10}, {20, 19001, 40}}, 34},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Own(c.held);
    OpenShop(9, 40, &rows);
    Show(2);
    const std::string text = rig.ui.Text(draw);
    EXPECT_TRUE(Has(text, "Credits: 50 (hands, backpack and pockets)")) << text;
    // The four buttons share one label, so they are told apart by their order, which follows the
    // rows.
    const std::vector<test::ImGuiHarness::Item> buy = rig.ui.Find("Buy");
    ASSERT_EQ(buy.size(), 4u);
    EXPECT_TRUE(buy[0].disabled) << "stock word 1: none in stock";
    EXPECT_TRUE(buy[1].disabled) << "stock word 0";
    EXPECT_FALSE(buy[2].disabled);
    EXPECT_TRUE(buy[3].disabled) << "51 above the 50 credits";
    EXPECT_TRUE(Has(text, "| item (6001) | 0 | 10 | [ Buy ] |")) << text;
    EXPECT_TRUE(Has(text, "| item (6002) | 0 | 10 | [ Buy ] |"));
    EXPECT_TRUE(Has(text, "| item (6003) | 4 | 50 | [ Buy ] |"));
    // Clicked by id because the label "Buy" is not unique here.
    rig.ui.ClickId(buy[2].id, draw);
    rig.ui.Frame(draw);
    // The fields are 0, the row's slot, the paying hand and the amount 1. Nothing else may have
    // been sent.
    EXPECT_EQ(rig.TakeRaw(), Rows{"158 {0, 42, " + std::to_string(c.hand) + ", 1}"});
    EXPECT_EQ(panels.shopStatus, "Bought 1 x item (6003)");
    EXPECT_TRUE(Has(rig.ui.Text(draw), "Bought 1 x item (6003)"));
  }
  // Selling names only the hand, 34 for left and 35 for right. The vendor's shop from the last
  // case is still open.
  ASSERT_TRUE(Click("Sell item in left hand"));
  EXPECT_EQ(panels.shopStatus, "Sell request sent (left hand)");
  ASSERT_TRUE(Click("Sell item in right hand"));
  EXPECT_EQ(panels.shopStatus, "Sell request sent (right hand)");
  EXPECT_EQ(rig.TakeRaw(), (Rows{"160 {0, 34, 0, 0}", "160 {0, 35, 0, 0}"}));
}

TEST_F(Pcd, CreditsAreSummedWithoutWrapping) {
  // Two counts whose 32-bit sum wraps to 2: the price 4294967295 is within the true total.
  Own({{35, 19001, 0xffffffffu}, {40, 19001, 3}});
  // The price is the largest 32-bit number. With the wrapped total of 2 the button would be
  // disabled.
  const std::vector<std::array<std::uint32_t, 4>> rows = {{50, 6001, 9, 0xffffffffu}};
  OpenShop(9, 40, &rows);
  Show(2);
  EXPECT_TRUE(Has(rig.ui.Text(draw), "Credits: 4294967298 (hands, backpack and pockets)"));
  ASSERT_NE(One("Buy"), nullptr);
  EXPECT_FALSE(found[0].disabled);
}

TEST_F(Pcd, CloseShopSendsNothingAndEndsTheTab) {
  Own({{35, 19001, 50}});
  const std::vector<std::array<std::uint32_t, 4>> rows = {{40, 6001, 3, 10}};
  OpenShop(9, 40, &rows);
  Show(2);
  // Uses the harness's click directly. The fixture's Click draws a further frame, which would hide
  // what the click's own frame shows.
  ASSERT_TRUE(rig.ui.Click("Close shop", draw));
  EXPECT_TRUE(rig.ui.Find("Buy").empty()) << "the click's frame draws no table";
  EXPECT_FALSE(rig.session.world.Shop().open);
  // Closing is a local matter: the shop state ends and no message goes out.
  EXPECT_TRUE(rig.TakeRaw().empty());
  EXPECT_TRUE(Has(rig.ui.Text(draw), "Talk to a vendor"));
  EXPECT_EQ(panels.shopNpc, 0u);
}

TEST_F(Pcd, AcceptTakesAFreeHand) {
  // An assignment in slot 60 whose fourth word is the reward, 250. No mission has this number, so
  // the heading is the general text with the reward in it.
  const std::vector<std::array<std::uint32_t, 4>> rows = {{60, 8000, 1, 250}};
  // Hand 34 is used when it is free, otherwise 35. With both taken there is nothing to send.
  const struct {
    const char* what;
    std::vector<Held> held;
    const char* sent;  // null: disabled
  } cases[] = {
      {"34 taken", {{34, 5000, 1}}, "161 {0, 60, 35, 0}"},
      {"both free", {}, "161 {0, 60, 34, 0}"},
      {"35 taken", {{35, 5000, 1}}, "161 {0, 60, 34, 0}"},
      {"both taken", {{34, 5000, 1}, {35, 5001, 1}}, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Own(c.held);
    OpenShop(9, 1006, &rows);
    Show(2);
    // Clears the status of the case before, so the text checked later comes from this click.
    panels.shopStatus.clear();
    const std::string text = rig.ui.Text(draw);
    EXPECT_TRUE(Has(text, "Assignment (reward 250 XP)"));
    // The hint and the disabled button must go together: a player who cannot accept is told why.
    EXPECT_EQ(Has(text, "(free a hand first)"), c.sent == nullptr);
    ASSERT_NE(One("Accept"), nullptr);
    EXPECT_EQ(found[0].disabled, c.sent == nullptr);
    if (!c.sent) continue;
    ASSERT_TRUE(Click("Accept"));
    EXPECT_EQ(rig.TakeRaw(), Rows{c.sent});
    EXPECT_EQ(panels.shopStatus, "Accepted: Assignment (reward 250 XP)");
    EXPECT_TRUE(Has(rig.ui.Text(draw), "Accepted: Assignment (reward 250 XP)"));
  }
}

TEST_F(Pcd, AssignmentHeadingsComeFromTheMissionTable) {
  // Missions are found by the row's fourth word. Both titles stored under 7 are joined with " / ",
  // and a number above 0 is shown as credits.
  panels.missions.insert({7, {"Scout the ridge", "", 0}});
  panels.missions.insert({7, {"%s%s%n", "Walk there and back", 30}});
  panels.missions.insert({8, {"Haul ore", "Carry it", 0}});
  const std::vector<std::array<std::uint32_t, 4>> rows = {{60, 8000, 1, 7}, {61, 8001, 1, 8}};
  OpenShop(9, 1006, &rows);
  Show(2);
  const std::string text = rig.ui.Text(draw);
  EXPECT_TRUE(Has(text, "Scout the ridge / %s%s%n")) << text;
  EXPECT_TRUE(Has(text, "Walk there and back  -  7 XP, 30 credits"));
  // Mission 8 has the number 0, so nothing may follow "XP". Either a line end or a blank counts as
  // the end.
  EXPECT_TRUE(Has(text, "Carry it  -  8 XP\n") || Has(text, "Carry it  -  8 XP ")) << text;
  ASSERT_EQ(rig.ui.Find("Accept").size(), 2u);
  // The second button belongs to slot 61. No own object was sent, so both hands count as free and
  // 34 is used.
  rig.ui.ClickId(rig.ui.Find("Accept")[1].id, draw);
  rig.ui.Frame(draw);
  EXPECT_EQ(rig.TakeRaw(), Rows{"161 {0, 61, 34, 0}"});
  EXPECT_EQ(panels.shopStatus, "Accepted: Haul ore");
  ASSERT_TRUE(Click("Close"));
  EXPECT_FALSE(rig.session.world.Shop().open);
  EXPECT_TRUE(rig.TakeRaw().empty());
}

// ---- Space ----

TEST_F(Pcd, HelmCommandsSendTheirFields) {
  Show(3);
  // The values are the initial ones: 999 for the three axes, 0 for throttle and destination. Each
  // button sends one message, so the order of the clicks is the order of the messages.
  for (const char* b : {"Set course", "Set", "Set destination", "Hyperdrive ON", "Hyperdrive OFF"})
    ASSERT_TRUE(Click(b)) << b;
  EXPECT_EQ(rig.TakeRaw(), (Rows{"179 {999, 999, 999}", "180 {0}", "183 {0, 0}", "181 {1}", "181 {0}"}));
  panels.helmThrottle = -40;
  panels.helmYaw = 1571;
  panels.helmDest = 12;
  panels.helmDestParam = 3;
  for (const char* b : {"Set", "Set course", "Set destination"}) ASSERT_TRUE(Click(b)) << b;
  // The throttle goes out as an unsigned word: -40 is 2^32 - 40 = 4294967256. The axes left alone
  // still send 999.
  EXPECT_EQ(rig.TakeRaw(), (Rows{"180 {4294967256}", "179 {1571, 999, 999}", "183 {12, 3}"}));
}

TEST_F(Pcd, ContactsShowDistancesFromTheOwnShipOnly) {
  // Takes the payload by value and returns the changed copy. rec is where the ship record starts:
  // byte 8 in message 171, byte 0 in message 111.
  auto at = [](wt::Bytes p, std::size_t rec, float x, float speed, std::uint32_t cls) {
    wt::PutF(p, rec + 128, x);
    wt::PutF(p, rec + 184, speed);
    wt::Put(p, rec + 4, cls);
    return p;
  };
  // The last argument of OtherShip runs through -2000, 2000 and 0, for which the words HOSTILE,
  // friendly and neutral are expected.
  rig.Record(171, at(wt::OtherShip(600, 1, "", -2000), 8, 1.5f, 0, 12));
  rig.Record(171, at(wt::OtherShip(601, 1, "%s%s%n", 2000), 8, 0.5f, 80, 13));
  rig.Record(171, at(wt::OtherShip(602, 1, "Drifter", 0), 8, 0.5f, 0, 14));
  Show(3);
  std::string text = rig.ui.Text(draw);
  EXPECT_TRUE(Has(text, "Contacts 3   (added 3, removed 0, patches 0)")) << text;
  EXPECT_TRUE(Has(text, "Press V aboard a ship for the outside view."));
  EXPECT_FALSE(Has(text, " km")) << "no own ship: no distances";
  EXPECT_FALSE(Has(text, "(ours)"));
  for (const char* w : {"HOSTILE", "friendly", "neutral", "%s%s%n", "?", "Drifter", "80"})
    EXPECT_TRUE(Has(text, w)) << w;
  // Every distance cell a dash: one per row.
  std::size_t dashes = 0;
  for (std::size_t p = text.find("| - |"); p != std::string::npos; p = text.find("| - |", p + 1)) ++dashes;
  EXPECT_EQ(dashes, 3u) << text;

  // The own ship stands at x = 0.5, where two of the others are, so these are 0 km away. The one
  // at 1.5 is one unit off, 149600000 km. The own ship counts as a contact too, which makes four.
  rig.Record(111, at(wt::OwnShipRecord(500, "Kestrel", 1), 0, 0.5f, 25, 11));
  text = rig.ui.Text(draw);
  EXPECT_TRUE(Has(text, "Kestrel (ours)")) << text;
  EXPECT_TRUE(Has(text, "149600000 km")) << "one AU from the own ship";
  EXPECT_TRUE(Has(text, "0 km")) << "the ship beside it";
  EXPECT_TRUE(Has(text, "Contacts 4   ("));
}

// ---- Bank ----

TEST_F(Pcd, TheAccountNumberAndOneBalanceRequestPerRun) {
  Show(4);
  // Without an own id there is no account and no request is sent.
  EXPECT_TRUE(Has(rig.ui.Text(draw), "Account number: 0"));
  rig.session.world.SetOwnId(100);
  std::string text = rig.ui.Text(draw);
  // The number is 82970967 minus the own id, here 82970967 - 100. The id at the end of the test is
  // one larger than that constant, so the difference wraps to 4294967295.
  EXPECT_TRUE(Has(text, "Account number: 82970867")) << text;
  // The message counts currencies from 1 while bankCurrency counts from 0, so the initial 1 goes
  // out as 2, and 3 later goes out as 4.
  EXPECT_EQ(rig.TakeRaw(), Rows{"146 {2, 0, 0}"}) << "Talons first, once";
  panels.bankCurrency = 3;
  rig.ui.Frames(3, draw);
  EXPECT_TRUE(rig.TakeRaw().empty()) << "a new currency does not ask";
  ASSERT_TRUE(Click("Refresh"));
  EXPECT_EQ(rig.TakeRaw(), Rows{"146 {4, 0, 0}"});
  // Closes and reopens the device, since the one automatic request must not depend on how often
  // the tab is shown.
  panels.pcdOpen = false;
  rig.ui.Frames(2, draw);
  Show(4);
  EXPECT_TRUE(rig.TakeRaw().empty()) << "not again on reopening";
  rig.Record(146, wt::One(0xffffffffu));
  // The balance word is read as signed, so 0xffffffff is -1.
  EXPECT_TRUE(Has(rig.ui.Text(draw), "Balance: -1"));
  rig.session.world.SetOwnId(82970968u);
  EXPECT_TRUE(Has(rig.ui.Text(draw), "Account number: 4294967295")) << "unsigned arithmetic";
}

TEST_F(Pcd, BankHandsByTheCurrencyItem) {
  // Talons are item 19002. A deposit takes them from 35 if they are there, else from 34. A
  // withdrawal of the initial 100 goes to 34 if it is free or holds Talons, else to 35 under the
  // same condition.
  const struct {
    const char* what;
    std::vector<Held> held;
    const char* deposit;   // null: disabled
    const char* withdraw;  // null: disabled
  } cases[] = {
      {"weapon in 34, Talons in 35", {{34, 3001, 1}, {35, 19002, 40}}, "147 {2, 35, 0}", "148 {2, 100, 35}"},
      {"Talons in both", {{34, 19002, 1}, {35, 19002, 40}}, "147 {2, 35, 0}", "148 {2, 100, 34}"},
      {"Talons in 34", {{34, 19002, 1}}, "147 {2, 34, 0}", "148 {2, 100, 34}"},
      {"credits in 35, 34 free", {{35, 19001, 5}}, nullptr, "148 {2, 100, 34}"},
      {"both hands other things", {{34, 3001, 1}, {35, 19001, 5}}, nullptr, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Own(c.held);
    Show(4);
    // Drops the balance request that the first showing of the tab sends, so the comparisons below
    // see the buttons' messages alone.
    rig.TakeRaw();
    panels.bankStatus.clear();
    const std::string text = rig.ui.Text(draw);
    // Each hint appears exactly when its button is disabled.
    EXPECT_EQ(Has(text, "No Talons in a hand."), c.deposit == nullptr);
    EXPECT_EQ(Has(text, "Both hands are full."), c.withdraw == nullptr);
    ASSERT_NE(One("Deposit the stack in my hand"), nullptr);
    EXPECT_EQ(found[0].disabled, c.deposit == nullptr);
    ASSERT_NE(One("Withdraw"), nullptr);
    EXPECT_EQ(found[0].disabled, c.withdraw == nullptr);
    if (c.deposit) {
      ASSERT_TRUE(Click("Deposit the stack in my hand"));
      EXPECT_EQ(rig.TakeRaw(), Rows{c.deposit});
      EXPECT_EQ(panels.bankStatus, "Deposit sent");
    }
    if (c.withdraw) {
      ASSERT_TRUE(Click("Withdraw"));
      EXPECT_EQ(rig.TakeRaw(), Rows{c.withdraw});
      EXPECT_EQ(panels.bankStatus, "Withdraw sent");
    }
  }
}

TEST_F(Pcd, BankAmountsBelowOneDisableTheirButtons) {
  Show(4);
  rig.TakeRaw();
  // Put in directly, past the input field. Drawing the tab has to bring it back to 0.
  panels.bankAmount = -5;
  rig.ui.Frame(draw);
  EXPECT_EQ(panels.bankAmount, 0) << "never negative";
  ASSERT_NE(One("Withdraw"), nullptr);
  EXPECT_TRUE(found[0].disabled);
  ASSERT_NE(One("Transfer"), nullptr);
  EXPECT_TRUE(found[0].disabled);
  // A receiver alone is not enough; the amount is still 0.
  panels.bankTo = 5;
  rig.ui.Frame(draw);
  EXPECT_TRUE(One("Transfer")->disabled) << "no amount";
  panels.bankTransfer = 7;
  panels.bankCurrency = 0;
  rig.ui.Frame(draw);
  ASSERT_TRUE(Click("Transfer"));
  // Currency, receiver and amount; currency 0 goes out as 1.
  EXPECT_EQ(rig.TakeRaw(), Rows{"319 {1, 5, 7}"});
  EXPECT_EQ(panels.bankStatus, "Transfer sent");
  EXPECT_TRUE(Has(rig.ui.Text(draw), "Transfer sent"));
}

}  // namespace

// ---- Missions, Nearby and Coms ----

namespace {

// A mission list message 168 with these rows {kind, done, text}.
struct MissionRow {
  std::uint32_t kind;
  bool done;
  std::string text;
};
wt::Bytes MissionList(const std::vector<MissionRow>& rows) {
  // Rows of 156 bytes: twelve of them take 1872 of the 1884 bytes, so a test may pass at most
  // twelve.
  wt::Bytes p(1884, 0);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // Kind at 0, done flag at 24 and text at 28 of a row, which leaves 128 bytes of the row for
    // the text.
    wt::Put(p, 156 * i, rows[i].kind);
    wt::Put(p, 156 * i + 24, rows[i].done ? 1 : 0);
    wt::PutS(p, 156 * i + 28, rows[i].text);
  }
  return p;
}

// An object record at (x, z) hundredths of a tile with this model.
wt::Bytes Thing(std::int32_t x, std::int32_t z, std::uint32_t model = 0, std::int32_t height = 0) {
  wt::Bytes r(200, 0);
  // The cast keeps the bits of a negative coordinate, so the reader gets the same number back as
  // signed.
  wt::Put(r, 24, static_cast<std::uint32_t>(x));
  wt::Put(r, 28, static_cast<std::uint32_t>(height));
  wt::Put(r, 32, static_cast<std::uint32_t>(z));
  wt::Put(r, 132, model);
  return r;
}

}  // namespace

TEST_F(Pcd, TheMissionListIsAskedForEveryFiveSecondsUntilItArrives) {
  // The time of the last request outlives the panels object, so a test that counts requests has to
  // reset it first.
  ui::ResetMissionAsk();
  // From here on each frame lasts half a second. Halves are exact in floating point, so the times
  // below can be compared exactly.
  rig.ui.Step(0.5f);
  Show(5);
  std::vector<double> asked;
  auto run = [&](int frames) {
    for (int i = 0; i < frames; ++i) {
      rig.ui.Frame(draw);
      for (const std::string& r : rig.TakeRaw()) {
        EXPECT_EQ(r, "168 {}");
        asked.push_back(ImGui::GetTime());
      }
    }
  };
  // Show has drawn two frames, so the clock goes from 1 s to 20 s. The fourth request would come
  // at 20.5 s, just after that.
  run(38);  // to 20 s
  ASSERT_EQ(asked.size(), 3u);
  EXPECT_DOUBLE_EQ(asked[0], 5.5) << "the first once the clock passes 5 s";
  EXPECT_DOUBLE_EQ(asked[1], 10.5);
  EXPECT_DOUBLE_EQ(asked[2], 15.5);
  // A message of zeros: received, but with no mission on it.
  rig.Record(168, MissionList({}));
  asked.clear();
  run(40);
  EXPECT_TRUE(asked.empty()) << "a received list, even an empty one, stops the requests";
  EXPECT_TRUE(Has(rig.ui.Text(draw), "No mission on the list."));
  ASSERT_TRUE(Click("REFRESH"));
  ASSERT_TRUE(Click("/mission"));
  // REFRESH asks once even though a list is there. The other button sends no message and says a
  // chat line instead.
  EXPECT_EQ(rig.TakeRaw(), Rows{"168 {}"});
  EXPECT_EQ(rig.TakeSaid(), Rows{"-1 /mission"});
}

TEST_F(Pcd, MissionEntriesByKindAndDoneFlag) {
  ui::ResetMissionAsk();
  // One row for each colour: kinds 304 and 999 have their own, and 7 stands for the rest. The
  // first is also marked as done.
  rig.Record(168, MissionList({{304, true, "Scout the ridge"}, {999, false, "%s%s%n"}, {7, false, "Haul"}}));
  Show(5);
  const std::string text = rig.ui.Text(draw);
  EXPECT_TRUE(Has(text, "[done]  Scout the ridge")) << text;  // the log puts a blank between the two parts
  EXPECT_TRUE(Has(text, "  %s%s%n"));
  EXPECT_TRUE(Has(text, "  Haul"));
  EXPECT_FALSE(Has(text, "No mission on the list."));
  EXPECT_FALSE(Has(text, "from the server messages"));
  // A visible glyph is four vertices and a blank is none, so the counts are four times the
  // letters: "Scout the ridge" has 13. A finished mission keeps the colour of its kind; only the
  // prefix has the colour for done.
  const Colour done = ColourIn(rig.ui, ImVec4(0.5f, 0.7f, 0.5f, 1.0f));
  const Colour amber = ColourIn(rig.ui, ImVec4(0.9f, 0.8f, 0.3f, 1.0f));
  const Colour green = ColourIn(rig.ui, ImVec4(0.4f, 1.0f, 0.4f, 1.0f));
  const Colour pale = ColourIn(rig.ui, ImVec4(0.85f, 0.9f, 1.0f, 1.0f));
  EXPECT_EQ(done.count, 4 * 6) << "the six glyphs of [done]";
  EXPECT_EQ(amber.count, 4 * 13) << "Scout the ridge";
  EXPECT_LT(done.first, amber.first) << "the prefix first";
  EXPECT_EQ(green.count, 4 * 6);
  EXPECT_EQ(pale.count, 4 * 4);
  EXPECT_TRUE(rig.TakeRaw().empty()) << "a received list is not asked for";
}

TEST_F(Pcd, WithoutAListTheNewestMissionLinesOfTheChatShow) {
  ui::ResetMissionAsk();
  // "Permission" contains "mission", so this line counts as a mission line. Only the six newer
  // ones keep it off the list.
  rig.session.world.PostSystem("Server", "Permission granted");
  rig.session.world.PostSystem("Server", "Objective: reach the Bank");
  rig.session.world.PostSystem("Server", "the weather is fine");
  for (int i = 0; i < 6; ++i) rig.session.world.PostSystem("Server", "mission step " + std::to_string(i));
  Show(5);
  std::string text = rig.ui.Text(draw);
  EXPECT_TRUE(Has(text, "Mission list not received yet; from the server messages:")) << text;
  for (int i = 0; i < 6; ++i) EXPECT_TRUE(Has(text, "mission step " + std::to_string(i))) << i;
  EXPECT_FALSE(Has(text, "Objective")) << "six newer lines fill the six places";
  // With the newest lines about something else, the older ones show, newest first.
  for (int i = 0; i < 300; ++i) rig.session.world.PostSystem("Server", "chatter");
  text = rig.ui.Text(draw);
  EXPECT_FALSE(Has(text, "mission step")) << "older than the newest 300 lines";
  for (int i = 0; i < 294; ++i) rig.session.world.PostSystem("Server", "x");
  rig.session.world.PostSystem("Server", "Permission %s%s%n");
  rig.session.world.PostSystem("Server", "Objective: reach the Bank");
  text = rig.ui.Text(draw);
  // Both positions are taken from the same text. The line posted last has to come first.
  const std::size_t objective = text.find("Objective: reach the Bank"), permission = text.find("Permission %s%s%n");
  ASSERT_NE(objective, std::string::npos) << text;
  ASSERT_NE(permission, std::string::npos);
  EXPECT_LT(objective, permission) << "newest first";
  EXPECT_FALSE(Has(text, "weather"));
  rig.Record(168, MissionList({}));
  text = rig.ui.Text(draw);
  EXPECT_TRUE(Has(text, "No mission on the list."));
  EXPECT_TRUE(Has(text, "Objective: reach the Bank")) << "an empty list keeps the fallback";
}

TEST_F(Pcd, NearbyListsNearestFirstWithinTheRadius) {
  panels.itemNames[6001] = "Crate";
  // Coordinates are hundredths of a tile and the player stands at the origin. The objects are sent
  // in the order 8.0, 2.5, 5.0 and 1.0, so the list has to be sorted. (300, 400) is 500 away,
  // which is exactly 5.0 tiles.
  rig.Record(115, wt::Obj(3, 501, Thing(800, 0, 7777)));    // 8.0 tiles, no item name
  rig.Record(115, wt::Obj(3, 502, Thing(0, -250, 6001)));   // 2.5
  rig.Record(115, wt::Obj(3, 503, Thing(300, 400, 6001)));  // 5.0
  rig.Record(115, wt::Obj(5, 504, Thing(100, 0)));          // a nameless person at 1.0
  rig.Record(115, wt::Obj(5, kOwn, wt::PersonRecord("Ada", "Vance")));
  // The player's own object would be nearest of all at distance 0, but with the own id set it is
  // left out.
  rig.session.world.SetOwnId(kOwn);
  Show(6);
  std::string text = rig.ui.Text(draw);
  const Rows order = {"Person   (1.0 tiles)", "Crate (6001)   (2.5 tiles)", "Crate (6001)   (5.0 tiles)",
                      "Object type 7777, kind 3   (8.0 tiles)"};
  std::size_t at = 0;
  for (const std::string& part : order) {
    const std::size_t next = text.find(part, at);
    ASSERT_NE(next, std::string::npos) << part << " in\n" << text;
    at = next + part.size();
  }
  EXPECT_FALSE(Has(text, "Ada Vance")) << "the own object is left out";
  // Set to the distance of one of the crates to test the edge of the radius.
  panels.nearRadius = 5;
  text = rig.ui.Text(draw);
  EXPECT_TRUE(Has(text, "(2.5 tiles)"));
  EXPECT_TRUE(Has(text, "(5.0 tiles)")) << "the radius is inclusive";
  EXPECT_FALSE(Has(text, "8.0 tiles"));
  // Drops the objects and keeps the person, who is within the radius as well.
  panels.nearPeopleOnly = true;
  text = rig.ui.Text(draw);
  EXPECT_TRUE(Has(text, "Person   (1.0 tiles)"));
  EXPECT_FALSE(Has(text, "Crate"));
  panels.nearRadius = 0.5f;
  EXPECT_TRUE(Has(rig.ui.Text(draw), "Nothing within that radius."));
}

TEST_F(Pcd, ARadiusTypedIntoTheNearbySliderStaysWithinItsRange) {
  panels.itemNames[6001] = "Crate";
  rig.Record(115, wt::Obj(3, 501, Thing(200, 0, 6001)));   // 2.0 tiles
  // One object inside the smallest radius and one beyond the largest, so the first must show and
  // the second must not, whatever is typed.
  rig.Record(115, wt::Obj(3, 502, Thing(9000, 0, 6001)));  // 90.0
  rig.Record(115, wt::Obj(5, kOwn, wt::PersonRecord("Ada", "Vance")));
  rig.session.world.SetOwnId(kOwn);
  Show(6);
  // Whatever is typed, the list keeps to the 5 to 80 tiles the slider shows.
  const struct {
    const char* typed;
    float radius;
  } cases[] = {{"500", 80}, {"1", 5}, {"-20", 5}, {"40", 40}};
  for (const auto& c : cases) {
    // Dear ImGui lets a number typed into a slider pass its limits unless told to clamp it, so
    // dragging alone would not test this.
    ASSERT_TRUE(paneltest::TypeIntoSlider(rig.ui, "Radius (tiles)", c.typed, draw)) << c.typed;
    EXPECT_FLOAT_EQ(panels.nearRadius, c.radius) << c.typed;
    const std::string text = rig.ui.Text(draw);
    EXPECT_TRUE(Has(text, "(2.0 tiles)")) << c.typed << "\n" << text;
    EXPECT_FALSE(Has(text, "(90.0 tiles)")) << c.typed << "\n" << text;
  }
}

TEST_F(Pcd, NearbyObjectButtonsAndTheReceivingHand) {
  const struct {
    const char* what;
    std::vector<Held> held;
    const char* pick;  // null: no Pick up
  } cases[] = {
      {"both free", {}, "124 {502, 34, 0}"},
      {"34 taken", {{34, 5000, 1}}, "124 {502, 35, 0}"},
      {"35 taken", {{35, 5000, 1}}, "124 {502, 34, 0}"},
      {"both taken", {{34, 5000, 1}, {35, 5001, 1}}, nullptr},
  };
  // Sent once for all cases: Own replaces only the player's object. The height of 120 is needed
  // for the walk at the end.
  rig.Record(115, wt::Obj(3, 502, Thing(0, 250, 6001, 120)));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Own(c.held);
    Show(6);
    // With both hands taken the button is missing, not merely disabled.
    EXPECT_EQ(rig.ui.Find("Pick up").empty(), c.pick == nullptr);
    if (!c.pick) continue;
    ASSERT_TRUE(Click("Pick up"));
    EXPECT_EQ(rig.TakeRaw(), Rows{c.pick});
  }
  // The last case left both hands full, which must not hinder these three buttons.
  for (const char* b : {"Use", "Examine", "Read/Write"}) ASSERT_TRUE(Click(b)) << b;
  EXPECT_EQ(rig.TakeRaw(), (Rows{"118 {502}", "129 {502}", "351 {502}"}));
  EXPECT_TRUE(rig.ui.Find("Door").empty()) << "not a door";
  ASSERT_TRUE(Click("Go"));
  // Go sends nothing here; it stores the object's place in the session as a pending walk, in the
  // same hundredths, with path finding switched on.
  EXPECT_TRUE(rig.session.walkPending);
  EXPECT_EQ(rig.session.walkX, 0);
  EXPECT_EQ(rig.session.walkY, 120);
  EXPECT_EQ(rig.session.walkZ, 250);
  EXPECT_TRUE(rig.session.walkPathFind);
  EXPECT_EQ(rig.session.walkMode, 0);
  EXPECT_TRUE(rig.TakeSaid().empty());
}

TEST_F(Pcd, TheDoorButtonOnlyUnderThreeTiles) {
  // 299 hundredths is 2.99 tiles and near enough; 300 is exactly 3.0 and already too far. The same
  // object is sent again with a new x for each case.
  const struct {
    std::int32_t x;
    bool door;
  } cases[] = {{300, false}, {299, true}, {0, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.x);
    rig.Record(115, wt::Obj(1, 700, Thing(c.x, 0)));
    Show(6);
    EXPECT_EQ(rig.ui.Find("Door").size(), c.door ? 1u : 0u);
    if (!c.door) continue;
    ASSERT_TRUE(Click("Door"));
    EXPECT_EQ(rig.TakeRaw(), Rows{"140 {1, 700, 0, 0, 0}"});
  }
}

TEST_F(Pcd, NearbyPeopleTalkSelectAndTeach) {
  // The second name is empty, so no extra blank may appear after the first.
  rig.Record(115, wt::Obj(5, 600, wt::PersonRecord("%s%s%n", "")));
  Show(6);
  std::string text = rig.ui.Text(draw);
  EXPECT_TRUE(Has(text, "%s%s%n   (0.0 tiles)")) << text;
  EXPECT_TRUE(rig.ui.Find("Pick up").empty()) << "people have no object buttons";
  for (const char* b : {"Talk", "Buy", "Assignment", "Select"}) ASSERT_TRUE(Click(b)) << b;
  // Three of the buttons speak a chat line for the person to hear. Select is the one that sends a
  // message with the person's id.
  EXPECT_EQ(rig.TakeSaid(), (Rows{"-1 hello", "-1 buy", "-1 assignment"}));
  EXPECT_EQ(rig.TakeRaw(), Rows{"117 {600, 0, 0}"});
  // Teach opens a list with a button for each skill, headed by the person's name.
  ASSERT_TRUE(Click("Teach"));
  text = rig.ui.Text(draw);
  EXPECT_TRUE(Has(text, "Teach %s%s%n:")) << text;
  for (const char* s : ui::kSkills) EXPECT_EQ(rig.ui.Find(s).size(), 1u) << s;
  ASSERT_TRUE(Click(ui::kSkills[24]));
  // The message carries the skill's index, not its name: 24 for kSkills[24].
  EXPECT_EQ(rig.TakeRaw(), Rows{"269 {600, 24, 0}"});
}

TEST_F(Pcd, ComsWithoutAHandcommIsDisabledButTheTeleportHeader) {
  const struct {
    const char* what;
    std::vector<Held> held;
    bool has;
  } cases[] = {
      {"nothing", {}, false},
      {"another item", {{40, 14023, 1}}, false},
      {"14020 carried", {{40, 14020, 1}}, true},
      {"14022 worn", {{3, 14022, 1}}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Own(c.held);
    Show(7);
    const std::string text = rig.ui.Text(draw);
    EXPECT_EQ(Has(text, "No PCD sleeve equipped."), !c.has);
    EXPECT_EQ(ColourIn(rig.ui, ImVec4(1.0f, 0.75f, 0.3f, 1.0f)).count > 0, !c.has);
    // The button that helps to get a sleeve is there exactly while none is carried.
    EXPECT_EQ(rig.ui.Find("Get a PCD sleeve (GM: /give 14020)").size(), c.has ? 0u : 1u);
    for (const char* b : {"Status", "Save", "Talk to ship", "Tune", "Distress call", "status report"}) {
      ASSERT_NE(One(b), nullptr) << b;
      EXPECT_EQ(found[0].disabled, !c.has) << b;
    }
    // The teleport header must stay usable without a sleeve.
    ASSERT_NE(One("Planet teleport (GM only)"), nullptr);
    EXPECT_FALSE(found[0].disabled);
  }
  Own({});
  Show(7);
  ASSERT_TRUE(Click("Get a PCD sleeve (GM: /give 14020)"));
  // The click is made but the button is disabled, so the line for the status must not appear
  // below.
  ASSERT_TRUE(Click("Status"));
  EXPECT_EQ(rig.TakeSaid(), Rows{"-1 /give 14020"}) << "a disabled button says nothing";
}

TEST_F(Pcd, ComsCommands) {
  Own({{40, 14021, 1}});
  Show(7);
  ImGui::SetWindowSize("Personal Records", ImVec2(1200, 700));  // the quick orders' line is wide
  rig.ui.Frames(2, draw);
  for (const char* b : {"Status", "On", "Off", "List my ships", "Transport (ship that answers)", "Distress call"})
    ASSERT_TRUE(Click(b)) << b;
  EXPECT_EQ(rig.TakeSaid(),
            (Rows{"-1 /hc status", "-1 /hc on", "-1 /hc off", "-1 /myships", "-1 /hc beam", "-1 /hc distress"}));
  // Incomplete texts send nothing.
  for (const char* b :
       {"Request transport aboard", "Talk to ship", "Call (uses message above)", "Locate", "Say on frequency"})
    ASSERT_TRUE(Click(b)) << b;
  EXPECT_TRUE(rig.TakeSaid().empty());

  std::snprintf(panels.comText, sizeof panels.comText, "status");
  ASSERT_TRUE(Click("Talk to ship"));
  // Without a ship name the order goes out with nothing in its place; once the name is filled in,
  // it stands before the order.
  ASSERT_TRUE(Click("red alert"));
  std::snprintf(panels.shipName, sizeof panels.shipName, "Endeavour");
  ASSERT_TRUE(Click("Talk to ship"));
  ASSERT_TRUE(Click("land"));
  ASSERT_TRUE(Click("Request transport aboard"));
  ASSERT_TRUE(Click("Call (uses message above)"));
  std::snprintf(panels.comWho, sizeof panels.comWho, "Ada");
  // The same button sent nothing two clicks earlier, when a message was there but no person.
  ASSERT_TRUE(Click("Call (uses message above)"));
  ASSERT_TRUE(Click("Locate"));
  ASSERT_TRUE(Click("Say on frequency"));
  EXPECT_EQ(rig.TakeSaid(), (Rows{"-1 /hc ship status", "-1 /hc ship red alert", "-1 /hc ship Endeavour status",
                                  "-1 /hc ship Endeavour land", "-1 /hc ship Endeavour beam me up",
                                  "-1 /hc call Ada status", "-1 /hc locate Ada", "-1 /hc say status"}));
  // A ship name from the file with control bytes splices them as blanks.
  std::snprintf(panels.shipName, sizeof panels.shipName, "Star\tRunner\x1b");
  ASSERT_TRUE(Click("Request transport aboard"));
  EXPECT_EQ(rig.TakeSaid(), Rows{"-1 /hc ship Star Runner  beam me up"});

  // A preset fills the field and tunes at once, so the Tune after it sends 911.0 a second time.
  ASSERT_TRUE(Click("Distress 911.0"));
  EXPECT_STREQ(panels.comFreq, "911.0");
  ASSERT_TRUE(Click("Tune"));
  ASSERT_TRUE(Click("Hailing 1000.0"));
  EXPECT_STREQ(panels.comFreq, "1000.0");
  // An empty frequency is still sent, as a command ending in a blank.
  panels.comFreq[0] = '\0';
  ASSERT_TRUE(Click("Tune"));
  EXPECT_EQ(rig.TakeSaid(), (Rows{"-1 /hc freq 911.0", "-1 /hc freq 911.0", "-1 /hc freq 1000.0", "-1 /hc freq "}));
}

TEST_F(Pcd, TeleportDestinationsAndTypedTiles) {
  Show(7);
  EXPECT_TRUE(rig.ui.Find("Plaza").empty()) << "the header starts closed";
  ASSERT_TRUE(Click("Planet teleport (GM only)"));
  // The initial tiles 186 and 164 are multiplied by 100 for the command. Plaza stands at the same
  // place, hence the two equal lines.
  ASSERT_TRUE(Click("Go"));
  ASSERT_TRUE(Click("Plaza"));
  ASSERT_TRUE(Click("GalxMaret"));
  // The largest and smallest int. Times 100 they need 64 bits: 2147483647 becomes 214748364700.
  panels.tpTileX = 2147483647;
  panels.tpTileZ = -2147483647 - 1;
  rig.ui.Frame(draw);
  ASSERT_TRUE(Click("Go"));
  EXPECT_EQ(rig.TakeSaid(), (Rows{"-1 /tp 18600 16400", "-1 /tp 18600 16400", "-1 /tp 18600 17400",
                                  "-1 /tp 214748364700 -214748364800"}));
}

TEST_F(Pcd, SaveReplacesTheShipNameFile) {
  const std::string dir = paneltest::Folder("comsave");
  // Longer than the new name, so old bytes would remain at the end if the file were overwritten
  // without being cut.
  paneltest::Write(dir + "pcd_ship.txt", "Old name that is longer\n");
  // Set before the first frame, because the first drawing reads the name and does so only once.
  panels.dataDir = dir;
  Own({{40, 14020, 1}});
  Show(7);
  EXPECT_STREQ(panels.shipName, "Old name that is longer");
  std::snprintf(panels.shipName, sizeof panels.shipName, "Endeavour");
  ASSERT_TRUE(Click("Save"));
  std::ifstream in(dir + "pcd_ship.txt", std::ios::binary);
  std::stringstream got;
  got << in.rdbuf();
  // The name is stored with a line feed, so it can be read back as the file's first line.
  EXPECT_EQ(got.str(), "Endeavour\n");
  // The file is written under a temporary name first, and that one must be gone after saving.
  EXPECT_FALSE(std::filesystem::exists(dir + "pcd_ship.txt.tmp"));
  EXPECT_TRUE(rig.TakeSaid().empty());
  // A folder that cannot take the file: nothing happens.
  panels.dataDir = dir + "missing/";
  ASSERT_TRUE(Click("Save"));
  // Saving must not create the missing folder.
  EXPECT_FALSE(std::filesystem::exists(dir + "missing"));
}

// ---- Skills window ----

namespace {

// Sheet values 40, 41 and 42. The 38 skills take the values 1 to 38, places 8 to 304, so nothing
// overlaps.
constexpr int kPhysicalAt = 8 * 40, kMentalAt = 8 * 41, kTotalAt = 8 * 42;

class Skills : public Pcd {
 protected:
  // A text frame (Text) lists every row; a plain frame records the buttons of the rows in view only.
  Skills() {
    // Replaces the device's drawing, so the inherited Click and One work on the Skills window.
    draw = [this] { panels.Skills(rig.session, 1.0f, &open); };
  }
  // Places every sheet field and sends a block with these skill values (hundredths) and pools.
  void Sheet(const std::array<std::uint32_t, ui::kSheetSkills>& skills, std::uint32_t physical, std::uint32_t mental,
             std::uint32_t total) {
    wt::Bytes block(12 + 1304, 0);
    wt::Put(block, 8, 1304);
    for (int i = 0; i < ui::kSheetSkills; ++i) {
      // The place and the word are written together from the same index, so skill i reads back
      // skills[i].
      ui::g_sheetPlaces[ui::kSheetSkill0 + i] = 8 * (i + 1);
      wt::Put(block, 12 + 8 * (i + 1), skills[static_cast<std::size_t>(i)]);
    }
    ui::g_sheetPlaces[ui::kSheetPhysicalPool] = kPhysicalAt;
    ui::g_sheetPlaces[ui::kSheetMentalPool] = kMentalAt;
    ui::g_sheetPlaces[ui::kSheetExperience] = kTotalAt;
    wt::Put(block, 12 + kPhysicalAt, physical);
    wt::Put(block, 12 + kMentalAt, mental);
    wt::Put(block, 12 + kTotalAt, total);
    rig.Record(120, block);
  }
  // Handed to the window by pointer, as its open state.
  bool open = true;
};

}  // namespace

TEST(SkillEffect, TextsByIndex) {
  const struct {
    int skill;
    double value;
    const char* text;
  } cases[] = {
      {29, 200, "enemy hit chance x0.50"},
      {29, 100, "enemy hit chance x0.70"},
      {1, 60, "hit bonus +6%"},
      {3, 125, "hit bonus +12%"},
      {30, 50, "shield recharge x1.50"},
      {32, 200, "emergency repair time x0.40"},
      {36, 50, "beam / torpedo damage x1.20"},
      {37, 25, "hit chance x1.10"},
      {4, 80, ""},
      {0, 80, ""},
      {31, 80, ""},
      {38, 80, ""},
      {-1, 80, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ui::SkillEffect(c.skill, c.value), c.text) << c.skill << " " << c.value;
  EXPECT_EQ(ui::SubSkills().size(), 15u);
  EXPECT_STREQ(ui::SkillLinkOf(16).trains, "speaking Zizir");
  // An index past the end gives an entry with empty texts, so the pointer can be used without a
  // check.
  EXPECT_STREQ(ui::SkillLinkOf(38).trains, "");
}

TEST_F(Skills, UnreceivedAndUnplacedSheets) {
  rig.ui.Frame(draw);
  EXPECT_TRUE(Has(rig.ui.Text(draw), "Skills not received yet."));
  EXPECT_TRUE(rig.ui.Find("Train").empty());
  // A sheet of zeros that has arrived while no field has a place: the rows are drawn, but with
  // "--" and not with 0.
  wt::Bytes block(12 + 1304, 0);
  wt::Put(block, 8, 1304);
  rig.Record(120, block);
  const std::string text = rig.ui.Text(draw);
  EXPECT_TRUE(Has(text, "Experience: physical --   mental --   (total --)")) << text;
  EXPECT_TRUE(Has(text, "Skill Cap:  -- / 550.0"));
  // Each of the 38 skills draws on either the mental or the physical pool, so the two counts have
  // to add up.
  EXPECT_EQ(Count(text, "| -- | M |") + Count(text, "| -- | P |"), 38u) << text;
  EXPECT_EQ(Count(text, "| -- | | |"), 15u) << "the sub-skill rows";
  // The frame before was a text frame, which lists the rows out of view as well.
  const auto train = rig.ui.Find("Train");
  ASSERT_EQ(train.size(), 38u);
  for (const auto& t : train) EXPECT_TRUE(t.disabled);
  EXPECT_FALSE(Has(text, "  |  ")) << "no effect over an unknown value";
  EXPECT_TRUE(Has(text, "firing hand weapons  >  Combat (X), Gear (Ctrl+G)"));
}

TEST_F(Skills, TheCapSumAndItsColour) {
  const ImVec4 blue(0.5f, 0.8f, 1.0f, 1.0f), red(1.0f, 0.3f, 0.25f, 1.0f);
  // The sums fit counting the points above 50 once and those above 100 twice: 60, 110 and 40 give
  // 10 + 70 + 0 = 80. Three times 150 and one 125 give 3 * 150 + 100 = 550, which is still within
  // the cap. 125.05 adds 0.1 and is over it.
  const struct {
    std::vector<std::uint32_t> values;
    const char* shown;
    bool over;
  } cases[] = {
      {{6000, 11000, 4000}, "Skill Cap:  80.0 / 550.0", false},
      {{15000, 15000, 15000, 12500}, "Skill Cap:  550.0 / 550.0", false},
      {{15000, 15000, 15000, 12505}, "Skill Cap:  550.1 / 550.0", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    std::array<std::uint32_t, ui::kSheetSkills> v{};
    for (std::size_t i = 0; i < c.values.size(); ++i) v[i] = c.values[i];
    // Three different small numbers, so pools printed in the wrong places would be noticed.
    Sheet(v, 7, 8, 9);
    const std::string text = rig.ui.Text(draw);
    EXPECT_TRUE(Has(text, c.shown)) << text;
    EXPECT_TRUE(Has(text, "Experience: physical 7   mental 8   (total 9)"));
    // Exactly one of the two colours may appear: red over the cap, blue up to and including it.
    EXPECT_EQ(ColourIn(rig.ui, red).count > 0, c.over);
    EXPECT_EQ(ColourIn(rig.ui, blue).count > 0, !c.over);
  }
}

TEST_F(Skills, TrainNeedsAValueInRangeAndAFullPool) {
  std::array<std::uint32_t, ui::kSheetSkills> v{};
  v[0] = 5000;   // mental, pool 100
  v[1] = 5000;   // physical, pool 99
  v[4] = 12000;  // at the top
  v[5] = 11999;
  // The physical pool is one short of the 100 that a training costs, the mental pool has just
  // enough.
  Sheet(v, 99, 100, 0);
  // Plain frames, which record only the rows in view. These start at the top, so train[i] is the
  // button of skill i.
  rig.ui.Frames(3, draw);
  const auto train = rig.ui.Find("Train");
  ASSERT_GE(train.size(), 7u) << "the rows in view";
  EXPECT_FALSE(train[0].disabled) << "mental at 50 with 100";
  EXPECT_TRUE(train[1].disabled) << "physical at 50 with 99";
  EXPECT_TRUE(train[4].disabled) << "120";
  EXPECT_FALSE(train[5].disabled) << "119.99";
  // A skill at 0 cannot be trained, and neither can one at 120 or above.
  EXPECT_TRUE(train[6].disabled) << "0";
  rig.ui.ClickId(train[5].id, draw);
  rig.ui.Frame(draw);
  EXPECT_EQ(rig.TakeRaw(), Rows{"217 {5}"});
  const std::string text = rig.ui.Text(draw);
  EXPECT_TRUE(Has(text, "| Cooking | 50.0 | M |")) << text;
  EXPECT_TRUE(Has(text, "| Hand to Hand Unarmed | 50.0 | P |"));
  EXPECT_TRUE(Has(text, "fighting unarmed  >  Combat (X)  |  hit bonus +5%"));
  EXPECT_TRUE(Has(text, "comms station work, repairing comm systems  >  Stations > Communications (O) |"))
      << "no effect text, no separator";
}

TEST_F(Skills, SubSkillRowsFollowTheirSkill) {
  std::array<std::uint32_t, ui::kSheetSkills> v{};
  v[29] = 4250;
  Sheet(v, 0, 0, 0);
  const std::string text = rig.ui.Text(draw);
  // Cuts out the text between a skill's row and the next skill's row and counts the sub-skill
  // marks in it. It needs a following skill, so 36 is the highest index that works.
  auto subRows = [&](int j) {
    const std::size_t from = text.find(std::string("| ") + ui::kSkills[j] + " |");
    const std::size_t to = text.find(std::string("| ") + ui::kSkills[j + 1] + " |");
    EXPECT_NE(from, std::string::npos) << j;
    EXPECT_NE(to, std::string::npos) << j;
    return Count(text.substr(from, to - from), "   - ");
  };
  EXPECT_EQ(subRows(29), 3u);
  EXPECT_EQ(subRows(36), 3u);
  EXPECT_EQ(subRows(3), 2u);
  EXPECT_EQ(subRows(4), 0u);
  // Sub-skills have no value of their own: they show that of their skill, here 4250 hundredths.
  EXPECT_TRUE(Has(text, "|    - Pursuit | 42.5 |")) << text;
  EXPECT_TRUE(Has(text, "attack runs close in tighter and faster (closing distance -0.3%/pt)"));
}

TEST_F(Skills, TrainingAnswersInTheirColours) {
  Sheet({}, 0, 0, 0);
  const ImVec4 green(0.4f, 1.0f, 0.5f, 1.0f), orange(1.0f, 0.7f, 0.3f, 1.0f);
  rig.ui.Frame(draw);
  // No answer has arrived yet, so neither colour may be on the screen.
  EXPECT_EQ(ColourIn(rig.ui, green).count + ColourIn(rig.ui, orange).count, 0);
  // Answer 48 is a refusal and 47 a success. They are sent in this order to show that a new answer
  // replaces the old one along with its colour.
  rig.Record(225, wt::One(48));
  EXPECT_TRUE(Has(rig.ui.Text(draw), "You need more experience to train that skill (100 XP)."));
  EXPECT_GT(ColourIn(rig.ui, orange).count, 0);
  EXPECT_EQ(ColourIn(rig.ui, green).count, 0);
  rig.Record(225, wt::One(47));
  EXPECT_TRUE(Has(rig.ui.Text(draw), "Skill increased."));
  // 15 visible glyphs in "Skill increased." at four vertices each; the blank has none.
  EXPECT_EQ(ColourIn(rig.ui, green).count, 4 * 15);
  EXPECT_EQ(ColourIn(rig.ui, orange).count, 0);
}

TEST_F(Skills, AttributesNeedTheWholeRecord) {
  rig.session.world.SetOwnId(kOwn);
  // One byte short: the last word that is read starts at 4964 and ends with byte 4967, so 4968
  // bytes are needed.
  wt::Bytes r(4967, 0);
  rig.Record(115, wt::Obj(5, kOwn, r));
  EXPECT_FALSE(Has(rig.ui.Text(draw), "STR")) << "4967 bytes";
  r.resize(4968, 0);
  // An attribute is the sum of two neighbouring words in thousandths: -2000 + 500 is -1.5. INT
  // adds 2147483647 twice, 4294967294, which appears as 4294967.3 and not as a wrapped negative
  // number.
  wt::Put(r, 4912, static_cast<std::uint32_t>(-2000));  // STR -2.0 + 0.5
  wt::Put(r, 4916, 500);
  wt::Put(r, 4920, 0x7fffffffu);  // INT, a sum beyond 32 bits
  wt::Put(r, 4924, 0x7fffffffu);
  wt::Put(r, 4936, 3000);                               // WIL
  wt::Put(r, 4948, 6000);                               // CON
  wt::Put(r, 4964, static_cast<std::uint32_t>(-1000));  // PSI
  rig.Record(115, wt::Obj(5, kOwn, r));
  const std::string text = rig.ui.Text(draw);
  EXPECT_TRUE(Has(text, "| STR | INT | AGI | WIL | CON | CHA | PSI | HP |")) << text;
  EXPECT_TRUE(Has(text, "| -1.5 | 4294967.3 | 0.0 | 3.0 | 6.0 | 0.0 | -1.0 | 2.5 |")) << text;
  EXPECT_TRUE(Has(text, "Skills not received yet.")) << "the rest draws without a sheet";
}
