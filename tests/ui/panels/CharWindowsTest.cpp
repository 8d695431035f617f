// The needs, who-and-factions, crafting, trade-and-drop and systems windows in the headless harness with a real
// session that never logs in (its player stands at (0, 0)): world records fed through World::Record, what the
// windows show and what their controls queue.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "imgui.h"
#include "imgui_internal.h"
#include "tests/support/WindowRig.h"
#include "tests/support/WorldPayload.h"
#include "tests/ui/base/Shown.h"
#include "ui/panels/CharWindows.h"
#include "ui/panels/GamePanels.h"
#include "ui/panels/Sheet.h"

namespace {

using Rows = std::vector<std::string>;

// The id tests hand to SetOwnId for the player. The other map objects use ids from 501 up, so none
// of them is mistaken for the player.
constexpr std::uint32_t kOwn = 100;
// Slots count from 1. The right hand, slot 34, starts at 172 + 44 * 33 = 1624 and the left hand,
// slot 35, at 1668.
constexpr std::size_t kSlotBase = 172, kSlotSize = 44;  // slot s at 172 + 44 (s - 1) of a person record

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The search resumes one character after each hit, so overlapping matches count, and so does a
// part found inside a longer word.
std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t p = text.find(part); p != std::string::npos; p = text.find(part, p + 1)) ++n;
  return n;
}

// Initialisers may stop after the item: {35, 5001} means one piece in slot 35 with a first word of
// 0. The slot must be at least 1, because Person subtracts 1 from it in unsigned arithmetic.
struct Held {
  std::uint32_t slot, item, count = 1;
  std::uint32_t word = 0;  // the slot's first word
};

// A person record at (x, z) with these slots filled; an empty first name leaves the record nameless.
wt::Bytes Person(const std::string& first, const std::string& last, std::int32_t x, std::int32_t z,
                 const std::vector<Held>& slots = {}) {
  // With an empty first name the last name is ignored too. The blank record is long enough for the
  // hand slots, the count of slot 35 being at 1668 + 32 = 1700.
  wt::Bytes r = first.empty() ? wt::Bytes(5012, 0) : wt::PersonRecord(first, last);
  // The cast keeps the bit pattern of a negative coordinate: -610 is stored as 4294966686 and
  // reads back as -610 when taken as signed.
  wt::Put(r, 24, static_cast<std::uint32_t>(x));
  wt::Put(r, 32, static_cast<std::uint32_t>(z));
  for (const Held& h : slots) {
    const std::size_t b = kSlotBase + kSlotSize * (h.slot - 1);
    // The Drop button of the trade window sends this word back as the first value of message 124,
    // so tests that drop things give each hand a different one.
    wt::Put(r, b, h.word);
    wt::Put(r, b + 4, h.item);
    wt::Put(r, b + 32, h.count);
  }
  return r;
}

// A map object of this model at (x, z) in hundredths of a tile.
wt::Bytes Thing(std::int32_t x, std::int32_t z, std::uint32_t model) {
  // The position sits at the same offsets, 24 and 32, as in a person record; the model at 132 is
  // what makes the object a fixture or not.
  wt::Bytes r(200, 0);
  wt::Put(r, 24, static_cast<std::uint32_t>(x));
  wt::Put(r, 32, static_cast<std::uint32_t>(z));
  wt::Put(r, 132, model);
  return r;
}

// Clicks a tab of the last frame by its label (a tab tells its label before its place, so the harness has no
// rectangle for it).
bool ClickTab(test::ImGuiHarness& ui, const char* label, const test::ImGuiHarness::Draw& draw) {
  // Reads the tab bars from Dear ImGui's internal context. A bar enters that pool when it is first
  // drawn, so the window must have been shown before a tab can be found.
  ImGuiContext& g = *GImGui;
  for (int i = 0; i < g.TabBars.GetMapSize(); ++i) {
    ImGuiTabBar* bar = g.TabBars.TryGetMapData(i);
    // The pool can hold free places, for which TryGetMapData returns null.
    if (!bar) continue;
    for (ImGuiTabItem& t : bar->Tabs)
      if (std::string(ImGui::TabBarGetTabName(bar, &t)) == label) {
        // Aims at the middle of the tab: with the bar at x 8, an offset of 100 and a width of 60
        // the click lands at 138. This holds while the bar is not scrolled.
        ui.Click(bar->BarRect.Min.x + t.Offset + t.Width * 0.5f, bar->BarRect.GetCenter().y, draw);
        // Dear ImGui applies a tab selection when it next lays the bar out, so one more frame is
        // needed before the new tab's contents can be read.
        ui.Frame(draw);
        return true;
      }
  }
  return false;
}

// Base of the window fixtures. A derived constructor stores its window call in draw, a test feeds
// records through rig, and the clicks queue messages that TakeRaw and chat lines that TakeSaid
// hand back and remove from the queue.
class CharWindow : public testing::Test {
 protected:
  // The who and systems windows keep state outside GamePanels, so a new panels object alone would
  // not give a test a fresh start.
  CharWindow() {
    ui::ResetWho();
    ui::ResetSystems();
  }
  ~CharWindow() override {
    // Needs::Sheet writes into this global table; clearing it keeps conditions placed by one test
    // from being known in the next.
    ui::g_sheetPlaces = {};
    ui::ResetWho();
    ui::ResetSystems();
  }

  // The own object at (0, 0) holding these slots.
  void Own(const std::vector<Held>& slots) {
    // Feeds a person record under the player's own id, from which the windows read the hands.
    // Calling it again with other slots replaces what they show, which the hands test relies on in
    // its loop. Kind 5 marks a player; the trade list leaves out a kind 4 record.
    rig.session.world.SetOwnId(kOwn);
    rig.Record(115, wt::Obj(5, kOwn, Person("Ada", "Vance", 0, 0, slots)));
  }
  // The second frame works with sizes measured in the first. Tests mostly pass the draw member
  // itself, which makes the assignment a self-assignment, and std::function allows that.
  void Show(const test::ImGuiHarness::Draw& d) {
    draw = d;
    rig.ui.Frames(2, draw);
  }
  // Gives null both when nothing carries the label and when several items do, so a non-null result
  // also proves the label unique. The pointer leads into found and is stale once found is assigned
  // again.
  const test::ImGuiHarness::Item* One(const std::string& label) {
    found = rig.ui.Find(label);
    return found.size() == 1 ? &found[0] : nullptr;
  }
  // The result tells that the item was found, not that it acted: clicking a disabled button also
  // returns true and queues nothing. Where several items share the label the first one is clicked.
  // The added frame lets the window draw the effect.
  bool Click(const std::string& label, int clicks = 1) {
    const bool ok = rig.ui.Click(label, draw, clicks);
    rig.ui.Frame(draw);
    return ok;
  }
  bool Tab(const char* label) { return ClickTab(rig.ui, label, draw); }
  // Ctrl+click on a slider, then type the value and Enter.
  void TypeInto(const std::string& label, const char* text) {
    // Ctrl+click makes a Dear ImGui slider a text field. Ctrl must be up again before the
    // characters arrive, because text input ignores characters while it is held, and Enter then
    // commits the value.
    rig.ui.Key(ImGuiMod_Ctrl, true);
    ASSERT_TRUE(rig.ui.Click(label, draw));
    rig.ui.Key(ImGuiMod_Ctrl, false);
    rig.ui.Frame(draw);
    rig.ui.Chars(text);
    rig.ui.Frame(draw);
    rig.ui.Press(ImGuiKey_Enter, draw);
    rig.ui.Frame(draw);
  }

  // Declared before draw and found, so it is built first and destroyed last among the members of
  // this class.
  test::WindowRig rig;
  ui::GamePanels panels;
  // Passed by address to the window calls; the closed-window test sets it to false before the
  // first frame.
  bool open = true;
  test::ImGuiHarness::Draw draw;
  // Holds the last search result, so a test can call One for the null check and then read found[0]
  // for the disabled flag or the rectangle.
  std::vector<test::ImGuiHarness::Item> found;
};

// ---- helpers ----

TEST(CharWindowHelpers, NeedFirstWordAndClock) {
  // The expected need is the distance from the ideal divided by the range, at most 1: for 28 with
  // ideal 16 and range 25 it is 12 / 25 = 0.48. The INT_MIN and INT_MAX rows ask for differences
  // that do not fit in 32 bits.
  const struct {
    std::int32_t value;
    int ideal, range;
    double need;
  } needs[] = {
      {11, 11, 20, 0.0},      {21, 11, 20, 0.5},      {31, 11, 20, 1.0},      {-9, 11, 20, 1.0},  {500, 11, 20, 1.0},
      {INT_MIN, 11, 20, 1.0}, {INT_MAX, 11, 20, 1.0}, {INT_MIN, 22, 20, 1.0}, {28, 16, 25, 0.48},
  };
  for (const auto& c : needs) EXPECT_DOUBLE_EQ(ui::NeedOf(c.value, c.ideal, c.range), c.need) << c.value;

  // A word ends at the first blank or control character, so a name that starts with one gives an
  // empty word. In the literal with \x01 the escape ends at the J only because J is no hex digit;
  // a name starting with A to F there would be swallowed into it.
  const struct {
    const char* name;
    const char* word;
  } words[] = {
      {"Ann Smith", "Ann"}, {"Solo", "Solo"}, {"Bob\x01Jones", "Bob"}, {"Eve\n/kick all", "Eve"}, {" Lead", ""},
      {"\tTab", ""},        {"", ""},
  };
  for (const auto& c : words) EXPECT_EQ(ui::FirstWord(c.name), c.word) << c.name;

  EXPECT_EQ(ui::ClockOf(INT64_MAX), "--:--") << "a time the C library cannot convert";
  EXPECT_EQ(ui::ClockOf(INT64_MIN), "--:--");
  // Only the shape is checked, five characters with a colon in the middle, so the test does not
  // depend on the digits the clock shows.
  const std::string t = ui::ClockOf(1700000000);
  ASSERT_EQ(t.size(), 5u) << t;
  EXPECT_EQ(t[2], ':');
}

// ---- needs ----

class Needs : public CharWindow {
 protected:
  Needs() {
    // The lambda is stored, not run, so each later frame sees whatever records and names the test
    // has supplied by then.
    draw = [this] { panels.Needs(rig.session, 1.0f, &open); };
  }
  // A character block with these conditions {index in the table's order, value} placed; the others unknown.
  void Sheet(const std::vector<std::pair<int, std::int32_t>>& values, bool placed = true) {
    // Twelve leading bytes, with the data length 1304 at offset 8, come before the data itself.
    wt::Bytes block(12 + 1304, 0);
    wt::Put(block, 8, 1304);
    for (const auto& [i, v] : values) {
      // Places are relative to the data, hence the extra 12 when writing. Temperature, index 3,
      // has place 8 * 103 = 824 and lies at byte 836 of the message.
      const int at = 8 * (100 + i);
      // Without a registered place the window cannot know where the value is, although the value
      // is still written below. That is how a test gets a sheet with unknown conditions.
      if (placed) ui::g_sheetPlaces[static_cast<std::size_t>(ui::kSheetHunger + i)] = at;
      wt::Put(block, 12 + static_cast<std::size_t>(at), static_cast<std::uint32_t>(v));
    }
    rig.Record(120, block);
  }
  // The width of the last frame's vertices in the bar fill colour of this need, 0 when none is drawn.
  float FillWidth(float need) {
    // Repeats the bar's colour formula, which runs from (0.3, 0.8, 0.25) at need 0 to (1.0, 0.2,
    // 0.25) at need 1. If the window's formula changes, this must change with it, or the widths
    // come out as 0.
    const ImU32 want = ImGui::ColorConvertFloat4ToU32(ImVec4(0.3f + 0.7f * need, 0.8f - 0.6f * need, 0.25f, 1.0f));
    // Starting with lo above hi marks that no vertex has been found, and the return then gives 0.
    // Bars of one colour are not told apart; the span covers them together.
    float lo = 1e9f, hi = -1e9f;
    for (const ImDrawList* l : rig.ui.Data()->CmdLists)
      for (const ImDrawVert& v : l->VtxBuffer)
        if (v.col == want) {
          lo = std::min(lo, v.pos.x);
          hi = std::max(hi, v.pos.x);
        }
    return hi > lo ? hi - lo : 0;
  }
};

TEST_F(Needs, BarsFillToTheConditionAndTemperatureShowsItsValue) {
  // Hunger and temperature placed, the other four unknown. A bar is 220 wide; both start at the same x, so the
  // fill colour of a need spans the wider of the two bars in it.
  const struct {
    // Hunger has ideal 11 and temperature 22, both with range 20, and a fill is 220 * (1 - need)
    // wide. Hunger 21 gives need 0.5 and 110 pixels; temperature 52 gives 1.5, capped to 1, and no
    // fill. The hunger label is the need in percent, the temperature label the raw value.
    std::int32_t hunger, temperature;
    const char* hungerLabel;
    const char* temperatureLabel;
    float hungerNeed, temperatureNeed;
    float greenWidth, halfWidth;  // fills in the colours of need 0 and need 0.5
  } cases[] = {
      {11, 22, "0%", "22 C", 0.0f, 0.0f, 220, 0},        {21, 52, "50%", "52 C", 0.5f, 1.0f, 0, 110},
      {31, 12, "100%", "12 C", 1.0f, 0.5f, 0, 110},      {-9, INT_MIN, "100%", "-2147483648 C", 1.0f, 1.0f, 0, 0},
      {INT_MIN, 32, "100%", "32 C", 1.0f, 0.5f, 0, 110}, {INT_MAX, 22, "100%", "22 C", 1.0f, 0.0f, 220, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hunger);
    Sheet({{0, c.hunger}, {3, c.temperature}});
    Show(draw);
    // Text draws a frame of its own, so a record fed just before is already visible in it, and
    // FillWidth then measures that same frame.
    const std::string text = rig.ui.Text(draw);
    EXPECT_TRUE(Has(text, std::string(c.hungerLabel) + " Hunger")) << text;
    EXPECT_TRUE(Has(text, std::string(c.temperatureLabel) + " Temperature")) << text;
    for (const char* name : {"Thirst", "Sleep", "Hygiene", "Bathroom"})
      EXPECT_TRUE(Has(text, std::string("-- ") + name)) << name;
    EXPECT_NEAR(FillWidth(0.0f), c.greenWidth, 1.5f);
    EXPECT_NEAR(FillWidth(0.5f), c.halfWidth, 1.5f);
    EXPECT_EQ(FillWidth(1.0f), 0) << "a full need leaves the bar empty";
  }
}

TEST_F(Needs, UnknownConditionsAndNoSheet) {
  Show(draw);
  std::string text = rig.ui.Text(draw);
  EXPECT_FALSE(Has(text, "Condition")) << "no character block yet";
  EXPECT_TRUE(Has(text, "In your hands"));
  EXPECT_TRUE(Has(text, "Food dispenser"));
  // The values are present but unplaced. Hunger 11 and temperature 22 are ideal, so a window that
  // used them anyway would draw full bars in the need 0 colour and fail the width check below.
  Sheet({{0, 11}, {1, 16}, {2, 16}, {3, 22}, {4, 16}, {5, 16}}, false);
  text = rig.ui.Text(draw);
  EXPECT_TRUE(Has(text, "Condition"));
  for (const char* name : {"Hunger", "Thirst", "Sleep", "Temperature", "Hygiene", "Bathroom"})
    EXPECT_TRUE(Has(text, std::string("-- ") + name)) << name << " in\n" << text;
  EXPECT_FALSE(Has(text, "%")) << "no number for an unknown value";
  EXPECT_FALSE(Has(text, " C ")) << text;
  EXPECT_EQ(FillWidth(0), 0) << "the bars are empty";
  EXPECT_EQ(FillWidth(1), 0);
}

TEST_F(Needs, HandsEatAndTheEmptyHandsText) {
  // The name consists of printf conversions and has to appear letter for letter, which fails if
  // the window uses it as a format string.
  panels.itemNames[5000] = "%s%s%n";
  panels.itemNames[5001] = "Water cup";
  // The sent column is what the first Eat / drink button queues: message 162 with the slot, not
  // the item. The last case also fills slot 2, which is no hand and must not change the result.
  const struct {
    std::vector<Held> held;
    Rows shown, hidden, sent;
  } cases[] = {
      {{}, {"Nothing in your hands."}, {"Right hand", "Left hand", "Eat / drink"}, {}},
      {{{35, 5001}}, {"Left hand: Water cup"}, {"Right hand", "Nothing in your hands."}, {"162 {35}"}},
      {{{34, 5000}, {35, 5001}, {2, 5001}},
       {"Right hand: %s%s%n", "Left hand: Water cup"},
       {"Nothing in your hands."},
       {"162 {34}"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown.front());
    Own(c.held);
    Show(draw);
    const std::string text = rig.ui.Text(draw);
    for (const std::string& s : c.shown) EXPECT_TRUE(Has(text, s)) << s << " in\n" << text;
    for (const std::string& s : c.hidden) EXPECT_FALSE(Has(text, s)) << s;
    EXPECT_TRUE(Has(text, "Raw meat must be cooked first."));
    if (c.sent.empty()) continue;
    ASSERT_TRUE(Click("Eat / drink"));
    EXPECT_EQ(rig.TakeRaw(), c.sent);
  }
  // The right hand's button is the first; the left one sends its own slot.
  found = rig.ui.Find("Eat / drink");
  // The window still shows the last case with both hands full, so there are two buttons. The left
  // one is clicked by its position, because a click by label would take the first.
  ASSERT_EQ(found.size(), 2u);
  rig.ui.Click(found[1].Centre().x, found[1].Centre().y, draw);
  EXPECT_EQ(rig.TakeRaw(), Rows{"162 {35}"});
}

TEST_F(Needs, FixturesWithinThreeTilesOneButtonPerModel) {
  // Distances come from hundredths of a tile: (180, 240) is exactly 300 away and still counts, 320
  // does not. Two objects of model 516 share a button, while models 496 and 574 get one each under
  // the same label. The message carries the model, not the object's id.
  const struct {
    const char* what;
    std::vector<std::pair<std::uint32_t, wt::Bytes>> things;
    Rows buttons;  // labels in order; empty: the no-fixture text
    const char* first;
  } cases[] = {
      {"two fountains", {{501, Thing(100, 0, 516)}, {502, Thing(0, -200, 516)}}, {"Drinking fountain"}, "236 {516}"},
      {"two vanities", {{501, Thing(100, 0, 496)}, {502, Thing(0, 250, 574)}}, {"Vanity", "Vanity"}, "236 {496}"},
      {"at 3.2 tiles", {{501, Thing(320, 0, 516)}}, {}, nullptr},
      {"at 3.0 tiles", {{501, Thing(180, 240, 18011)}}, {"Kitchen unit (cook the item in hand)"}, "236 {18011}"},
      {"not a fixture", {{501, Thing(100, 0, 6001)}}, {}, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    rig.Record(317, wt::One(0));  // the objects of the case before leave
    for (const auto& [id, rec] : c.things) rig.Record(115, wt::Obj(3, id, rec));
    Show(draw);
    const std::string text = rig.ui.Text(draw);
    const Rows labels = {"Drinking fountain", "Sink / wash basin", "Vanity", "Kitchen unit (cook the item in hand)"};
    // Adding up the hits for the four labels also catches a button the case does not expect, which
    // looking for the expected ones would miss.
    std::size_t total = 0;
    for (const std::string& l : labels) total += rig.ui.Find(l).size();
    EXPECT_EQ(total, c.buttons.size()) << text;
    for (const std::string& b : c.buttons) EXPECT_FALSE(rig.ui.Find(b).empty()) << b;
    EXPECT_EQ(Has(text, "No fountain, sink or kitchen nearby."), c.buttons.empty()) << text;
    if (!c.first) continue;
    ASSERT_TRUE(Click(c.buttons.front()));
    EXPECT_EQ(rig.TakeRaw(), Rows{c.first});
  }
}

TEST_F(Needs, TheOwnObjectIsNoFixture) {
  rig.session.world.SetOwnId(kOwn);
  // The object has a fountain's model and lies at distance 0, so only its id can keep it off the
  // list.
  rig.Record(115, wt::Obj(3, kOwn, Thing(0, 0, 516)));
  Show(draw);
  EXPECT_TRUE(rig.ui.Find("Drinking fountain").empty());
  EXPECT_TRUE(Has(rig.ui.Text(draw), "No fountain, sink or kitchen nearby."));
}

TEST_F(Needs, DispenserListsFoodThenContainers) {
  // One item is named and the others are not, which shows both forms: the name where there is one,
  // otherwise the word item with the id in brackets.
  panels.itemNames[17027] = "Ration bar";
  Show(draw);
  const std::string text = rig.ui.Text(draw);
  const std::size_t first = text.find("item (17001)"), second = text.find("Ration bar"),
                    cont = text.find("item (17044)");
  ASSERT_NE(first, std::string::npos) << text;
  ASSERT_NE(second, std::string::npos);
  ASSERT_NE(cont, std::string::npos);
  EXPECT_LT(first, second);
  EXPECT_LT(second, cont);
  EXPECT_GT(text.find("item (17095)"), cont) << "containers follow the food";
  // One button per row, 26 in all. The count is of the letters, so no other text in the window may
  // contain Get.
  EXPECT_EQ(Count(text, "Get"), 26u) << text;
  ASSERT_FALSE(rig.ui.Find("Get").empty());
  ASSERT_TRUE(Click("Get"));
  EXPECT_EQ(rig.TakeRaw(), Rows{"163 {128, 17001}"});
}

// ---- who and factions ----

// The online page (message 337) starting at `first` with `online` players, today 90, these rows {id, name, where,
// since}.
struct OnlineRow {
  std::uint32_t id;
  std::string name, where;
  std::uint32_t since;
};
wt::Bytes OnlinePage(std::uint32_t first, std::uint32_t online, const std::vector<OnlineRow>& rows) {
  // The page has room for 30 rows, kept as parallel arrays: ids from 4, names of 80 bytes from
  // 124, places of 30 bytes from 2524 and times from 3424. 3424 + 4 * 30 = 3544 is where the two
  // totals begin.
  wt::Bytes p(3552, 0);
  wt::Put(p, 0, first);
  wt::Put(p, 3544, online);
  wt::Put(p, 3548, 90);
  for (std::size_t r = 0; r < rows.size(); ++r) {
    wt::Put(p, 4 + 4 * r, rows[r].id);
    wt::PutS(p, 124 + 80 * r, rows[r].name);
    wt::PutS(p, 2524 + 30 * r, rows[r].where);
    wt::Put(p, 3424 + 4 * r, rows[r].since);
  }
  return p;
}

// A faction record (278, kind 2) for slot 0 or 3: id, name, leader, five officers {id, name} and rank titles.
struct Officer {
  std::uint32_t id;
  std::string name;
};
wt::Bytes FactionRec(std::uint32_t slot, std::uint32_t fid, const std::string& name, const Officer& leader,
                     const std::vector<Officer>& officers, const std::vector<std::pair<int, std::string>>& titles) {
  // Slot 0 is the player's own faction and slot 3 an invitation. At most five officers fit: their
  // ids run from 420 to 440, where the 120-byte names start.
  wt::Bytes p(2576, 0);
  wt::Put(p, 0, 2);
  wt::Put(p, 4, slot);
  wt::Put(p, 8, fid);
  wt::PutS(p, 12, name);
  wt::Put(p, 296, leader.id);
  wt::PutS(p, 300, leader.name);
  for (std::size_t i = 0; i < officers.size(); ++i) {
    wt::Put(p, 420 + 4 * i, officers[i].id);
    wt::PutS(p, 440 + 120 * i, officers[i].name);
  }
  // Title 15 belongs to the leader and title 14 - i to officer i, so the third officer uses title
  // 12. An absent title leaves the plain word Leader or Officer on show.
  for (const auto& [i, t] : titles) wt::PutS(p, 1880 + 40 * static_cast<std::size_t>(i), t);
  return p;
}

// A member page (278, kind 4) of n rows, ids 1234, 1235 ...; row 0 an officer "Ann Smith" ranked "Captain".
wt::Bytes MemberPage(int n, std::uint32_t firstId = 1234) {
  // Room for exactly 20 rows, since 16 + 152 * 20 = 3056, so n must not exceed 20.
  wt::Bytes p(3056, 0);
  wt::Put(p, 0, 4);
  for (int r = 0; r < n; ++r) {
    const std::size_t b = 16 + 152 * static_cast<std::size_t>(r);
    wt::Put(p, b, firstId + static_cast<std::uint32_t>(r));
    // The officer flag is what puts the star in front of the name in the member list.
    wt::Put(p, b + 4, r == 0 ? 1 : 0);
    wt::PutS(p, b + 32, r == 0 ? "Captain" : "Crew");
    wt::PutS(p, b + 72, r == 0 ? "Ann" : "Member");
    wt::PutS(p, b + 112, r == 0 ? "Smith" : std::to_string(r));
  }
  return p;
}

class Who : public CharWindow {
 protected:
  // Taller than at first, so the Officers tab fits without scrolling.
  Who() {
    draw = [this] {
      panels.Who(rig.session, 1.0f, &open);
      // The name must match the window's title exactly, because Dear ImGui ignores a size set for
      // a window it cannot find.
      ImGui::SetWindowSize("Who is online / Factions (Z)", ImVec2(460, 720));
    };
  }
  // The Officers tab over a faction 7 record.
  void Officers() {
    // The record is fed before the window is shown, and the requests queued by opening the tab are
    // thrown away at the end, so a test sees only the messages its own actions cause.
    rig.Record(278, FactionRec(0, 7, "Blue Fleet", {0, ""}, {}, {}));
    Show(draw);
    ASSERT_TRUE(Tab("Officers"));
    rig.TakeRaw();
  }
};

TEST_F(Who, OnlinePagesOfThirtyAndTheFifteenSecondRefresh) {
  Show(draw);
  EXPECT_EQ(rig.TakeRaw(), Rows{"337 {0}"}) << "asked at once";
  rig.Record(337, OnlinePage(0, 75, {{501, "Ann Smith", "Earth", 0}}));
  EXPECT_TRUE(Has(rig.ui.Text(draw), "Online now: 75    Today: 90"));
  ASSERT_NE(One("< Prev"), nullptr);
  EXPECT_TRUE(found[0].disabled);
  // Each click moves on by 30 rows and asks for the new first row at once, without waiting for a
  // page to arrive.
  ASSERT_TRUE(Click("Next >"));
  ASSERT_TRUE(Click("Next >"));
  EXPECT_EQ(rig.TakeRaw(), (Rows{"337 {30}", "337 {60}"}));
  ASSERT_NE(One("Next >"), nullptr);
  EXPECT_TRUE(found[0].disabled) << "60 + 30 reaches 75";
  ASSERT_TRUE(Click("Next >"));
  EXPECT_TRUE(rig.TakeRaw().empty());
  ASSERT_TRUE(Click("< Prev"));
  EXPECT_EQ(rig.TakeRaw(), Rows{"337 {30}"});
  // 15 s after the last request, on any tab, the page is asked for again.
  ASSERT_TRUE(Tab("Faction"));
  // Each frame now counts as one second, so 14 frames stay under the 15-second limit and the next
  // two pass it.
  rig.ui.Step(1.0f);
  rig.ui.Frames(14, draw);
  EXPECT_TRUE(rig.TakeRaw().empty());
  rig.ui.Frames(2, draw);
  EXPECT_EQ(rig.TakeRaw(), Rows{"337 {30}"});
  // Back to short frames, or the clicks that follow would use up whole seconds and could set off
  // another timed request.
  rig.ui.Step(1.0f / 60);
  ASSERT_TRUE(Tab("Online"));
  ASSERT_TRUE(Click("Refresh"));
  EXPECT_EQ(rig.TakeRaw(), Rows{"337 {30}"});
}

TEST_F(Who, ShortcutsTakeTheFirstWordOfTheSelectedName) {
  rig.Record(337, OnlinePage(0, 3,
                             {{501, "Ann Smith", "Earth", 0},
                              {502, "Bob\x01Jones", "%s%s%n", 1700000000},
                              {503, " Lead", "Mars", 0}}));
  Show(draw);
  // Drops the request made on opening, so the later check for an empty queue covers only the
  // shortcuts.
  rig.TakeRaw();
  std::string text = rig.ui.Text(draw);
  EXPECT_TRUE(Has(text, "click a name"));
  EXPECT_TRUE(Has(text, "| Ann Smith | Earth | - |")) << text;
  EXPECT_TRUE(Has(text, "| %s%s%n | " + ui::ClockOf(1700000000) + " |")) << text;
  for (const char* b : {"Add friend", "Add enemy", "Tell"}) {
    ASSERT_NE(One(b), nullptr) << b;
    EXPECT_TRUE(found[0].disabled) << b;
  }
  // The shortcuts go out as chat commands, built from the first word of the name and not from the
  // whole of it.
  const struct {
    const char* row;
    const char* word;
  } cases[] = {{"Ann Smith", "Ann"}, {"Bob\x01Jones", "Bob"}};
  for (const auto& c : cases) {
    ASSERT_TRUE(Click(c.row)) << c.row;
    for (const char* b : {"Add friend", "Add enemy", "Tell"}) ASSERT_TRUE(Click(b)) << b;
    const std::string w = c.word;
    EXPECT_EQ(rig.TakeSaid(), (Rows{"-1 /friend " + w, "-1 /enemy " + w, "-1 /tell " + w + " hello"}));
  }
  EXPECT_TRUE(rig.TakeRaw().empty());
  // A name that begins with a blank has no first word.
  ASSERT_TRUE(Click(" Lead"));
  ASSERT_NE(One("Tell"), nullptr);
  EXPECT_TRUE(found[0].disabled);
  // A selection off the page shown.
  ASSERT_TRUE(Click("Ann Smith"));
  // The new page starts at row 30 and does not list Ann Smith, so the selection made on the old
  // page must stop counting.
  rig.Record(337, OnlinePage(30, 40, {{601, "Cai Wu", "Vega", 0}}));
  text = rig.ui.Text(draw);
  EXPECT_TRUE(Has(text, "click a name")) << text;
  for (const char* b : {"Add friend", "Add enemy", "Tell"}) {
    ASSERT_NE(One(b), nullptr) << b;
    EXPECT_TRUE(found[0].disabled) << b;
  }
  ASSERT_TRUE(Click("Tell"));
  EXPECT_TRUE(rig.TakeSaid().empty());
}

TEST_F(Who, FactionTabChatCommands) {
  Show(draw);
  ASSERT_TRUE(Tab("Faction"));
  ASSERT_TRUE(Click("My faction, rank and pay (/faction)"));
  ASSERT_TRUE(Click("Join (/join)"));
  EXPECT_EQ(rig.TakeSaid(), (Rows{"-1 /faction", "-1 /join alliance"}));
  // The field starts out holding alliance. Selecting its contents and pressing Delete empties it,
  // and the command is then sent with just the blank after /join.
  ASSERT_TRUE(Click("##jf"));
  rig.ui.Key(ImGuiMod_Ctrl, true);
  rig.ui.Press(ImGuiKey_A, draw);
  rig.ui.Key(ImGuiMod_Ctrl, false);
  rig.ui.Press(ImGuiKey_Delete, draw);
  ASSERT_TRUE(Click("Join (/join)"));
  EXPECT_EQ(rig.TakeSaid(), Rows{"-1 /join "}) << "sent even when empty";
}

TEST_F(Who, OfficersAskForTheRecordAndItsFirstMemberPage) {
  Show(draw);
  rig.TakeRaw();
  ASSERT_TRUE(Tab("Officers"));
  EXPECT_EQ(rig.TakeRaw(), Rows{"278 {1}"});
  EXPECT_TRUE(Has(rig.ui.Text(draw), "Waiting for the faction record..."));
  EXPECT_TRUE(rig.ui.Find("Make leader").empty());
  ASSERT_NE(One("Invite to my faction"), nullptr);
  EXPECT_TRUE(found[0].disabled) << "no own record";
  // An officer entry with id 0 is vacant even if it carries a name, as Ghost does. The third
  // officer has no name either, but its title 12 still replaces the word Officer.
  rig.Record(278, FactionRec(0, 7, "%s%s%n", {0, ""}, {{88, "Kim Lee"}, {0, "Ghost"}, {0, ""}, {90, "Rae"}, {91, "Jo"}},
                             {{14, "Commodore"}, {12, "Captain"}}));
  rig.ui.Frame(draw);
  EXPECT_EQ(rig.TakeRaw(), Rows{"278 {4, 7, 0, 0}"}) << "once per faction id";
  const std::string text = rig.ui.Text(draw);
  EXPECT_FALSE(Has(rig.ui.Text(draw), "Ghost")) << "a holder id 0 is vacant";
  const Rows lines = {
      "%s%s%n",       "Leader: (vacant)", "Commodore: Kim Lee", "Officer: (vacant)", "Captain: (vacant)",
      "Officer: Rae", "Officer: Jo"};
  // Each search starts where the last hit ended, so the lines must appear in this order, and the
  // repeated Officer lines each need a place of their own.
  std::size_t at = 0;
  for (const std::string& l : lines) {
    const std::size_t next = text.find(l, at);
    ASSERT_NE(next, std::string::npos) << l << " in\n" << text;
    at = next + l.size();
  }
  rig.ui.Frames(3, draw);
  EXPECT_TRUE(rig.TakeRaw().empty());
  // Every 10 s the record again; a new faction id asks for its first page.
  rig.ui.Step(10.5f);
  rig.ui.Frame(draw);
  rig.ui.Step(1.0f / 60);
  EXPECT_EQ(rig.TakeRaw(), Rows{"278 {1}"});
  // The member request depends on the faction id, so a record that only repeats id 7 queues
  // nothing, while id 8 asks for its page 0.
  rig.Record(278, FactionRec(0, 8, "Red Hand", {5, "Ana"}, {}, {{15, "Warlord"}}));
  rig.ui.Frame(draw);
  EXPECT_EQ(rig.TakeRaw(), Rows{"278 {4, 8, 0, 0}"});
  EXPECT_TRUE(Has(rig.ui.Text(draw), "Warlord: Ana"));
  ASSERT_TRUE(Click("Refresh"));
  EXPECT_EQ(rig.TakeRaw(), (Rows{"278 {1}", "278 {4, 8, 0, 0}"}));
}

TEST_F(Who, InvitationAnswersAskForTheRecordAgain) {
  Show(draw);
  ASSERT_TRUE(Tab("Officers"));
  // Slot 3 makes this an invitation from faction 9, not the player's own faction.
  rig.Record(278, FactionRec(3, 9, "Red Hand", {5, "Ana"}, {}, {}));
  rig.ui.Frame(draw);
  rig.TakeRaw();
  EXPECT_TRUE(Has(rig.ui.Text(draw), "Invitation: Red Hand"));
  ASSERT_TRUE(Click("ACCEPT"));
  // The answer carries the inviting faction's id and is followed by a request for the record. The
  // invitation stays on show until a record changes it, so the test can press DECLINE afterwards.
  EXPECT_EQ(rig.TakeRaw(), (Rows{"278 {12, 9}", "278 {1}"}));
  ASSERT_TRUE(Click("DECLINE"));
  EXPECT_EQ(rig.TakeRaw(), (Rows{"278 {13, 9}", "278 {1}"}));
}

TEST_F(Who, MemberPagesOnlyPastAFullPage) {
  Officers();
  // A page with 20 rows counts as full and lets Next go on; 19 rows mean the list ends here. The
  // request counts pages from 0 and the window from 1, so Page 2 goes with a last value of 1.
  const struct {
    int rows;
    Rows next;
    const char* page;
  } cases[] = {{19, {}, "Page 1"}, {20, {"278 {4, 7, 0, 1}"}, "Page 2"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rows);
    rig.Record(278, MemberPage(c.rows));
    rig.ui.Frame(draw);
    ASSERT_TRUE(Click("Next >"));
    EXPECT_EQ(rig.TakeRaw(), c.next);
    EXPECT_TRUE(Has(rig.ui.Text(draw), c.page));
  }
  // Another faction: its first page is asked for, and the page number shown stays.
  rig.Record(278, FactionRec(0, 8, "Red Hand", {0, ""}, {}, {}));
  rig.ui.Frame(draw);
  EXPECT_EQ(rig.TakeRaw(), Rows{"278 {4, 8, 0, 0}"});
  EXPECT_TRUE(Has(rig.ui.Text(draw), "Page 2"));
  ASSERT_TRUE(Click("< Prev"));
  // Going back from Page 2 asks for page 0, now with the id of the new faction.
  EXPECT_EQ(rig.TakeRaw(), Rows{"278 {4, 8, 0, 0}"});
  ASSERT_TRUE(Click("< Prev"));
  EXPECT_TRUE(rig.TakeRaw().empty()) << "already on the first page";
  EXPECT_TRUE(Has(rig.ui.Text(draw), "Page 1"));
}

TEST_F(Who, DoubleClickAsksForTheDossierOnce) {
  Officers();
  rig.Record(278, MemberPage(3));
  rig.ui.Frame(draw);
  // The label is made of the officer star or two blanks, the name, the rank and the id, so it
  // changes if any of these fields is read from a wrong offset.
  const std::string label = "* Ann Smith  [Captain]  (1234)";
  ASSERT_NE(One(label), nullptr) << rig.ui.Text(draw);
  ASSERT_TRUE(Click("  Member 1  [Crew]  (1235)"));
  EXPECT_TRUE(rig.TakeRaw().empty()) << "a click only selects";
  ASSERT_TRUE(Click(label, 2));
  EXPECT_EQ(rig.TakeRaw(), Rows{"278 {29, 1234}"});
  EXPECT_FALSE(Has(rig.ui.Text(draw), "Dossier of"));
  // Eight texts of 128 bytes follow offset 1544, which gives 1544 + 1024 = 2568 bytes. Texts 0 and
  // 2 show as recommendations, 5 as a reprimand and 7 as a demotion; the ones left empty must not
  // produce a line.
  wt::Bytes d(2568, 0);
  wt::Put(d, 0, 29);
  wt::Put(d, 4, 1234);
  wt::PutS(d, 1544, "Adm. Kay");
  wt::PutS(d, 1544 + 128 * 2, "%s%s%n");
  wt::PutS(d, 1544 + 128 * 5, "Cdr. Rho");
  wt::PutS(d, 1544 + 128 * 7, "Gen. Vo");
  rig.Record(278, d);
  const std::string text = rig.ui.Text(draw);
  const Rows lines = {"Dossier of 1234", "Recommended by: Adm. Kay", "Recommended by: %s%s%n", "Reprimand: Cdr. Rho",
                      "Demoted by: Gen. Vo"};
  std::size_t at = 0;
  for (const std::string& l : lines) {
    const std::size_t next = text.find(l, at);
    ASSERT_NE(next, std::string::npos) << l << " in\n" << text;
    at = next + l.size();
  }
  EXPECT_EQ(Count(text, "Recommended by:"), 2u) << "empty texts are left out";
  EXPECT_EQ(Count(text, "Reprimand:"), 1u);
}

TEST_F(Who, MemberActionsOnTheSelectedMember) {
  Officers();
  rig.Record(278, MemberPage(2));
  rig.ui.Frame(draw);
  const Rows actions = {"Make leader", "Appoint to position", "Remove officer",      "Remove member",     "Dossier",
                        "Demote",      "Reprimand",           "Recommend / promote", "Decorate (medal #)"};
  for (const std::string& a : actions) {
    ASSERT_NE(One(a), nullptr) << a;
    EXPECT_TRUE(found[0].disabled) << a;
  }
  ASSERT_TRUE(Click("* Ann Smith  [Captain]  (1234)"));
  // The medal value 7 is sent as typed. The 9 typed for the position comes out as 5 in the message
  // that Appoint sends.
  TypeInto("##medal", "7");
  TypeInto("##pos", "9");
  // Entry i belongs to action i above, so both lists must keep the same order. The value
  // 4294967295 is -1 stored as an unsigned 32-bit number.
  const Rows sent = {
      "278 {14, 7, 1234, 0}", "278 {16, 7, 1234, 5}", "278 {17, 7, 1234, 0}", "278 {22, 7, 1234, 4294967295}",
      "278 {29, 1234}",       "289 {1234, 3}",        "289 {1234, 0}",        "285 {1234, 0}",
      "284 {1234, 7}"};
  for (std::size_t i = 0; i < actions.size(); ++i) {
    ASSERT_TRUE(Click(actions[i])) << actions[i];
    EXPECT_EQ(rig.TakeRaw(), Rows{sent[i]}) << actions[i];
  }
  // A new page whose row 0 is someone else: the selection no longer holds.
  rig.Record(278, MemberPage(2, 4000));
  rig.ui.Frame(draw);
  ASSERT_TRUE(Click("Make leader"));
  EXPECT_TRUE(rig.TakeRaw().empty());
}

TEST_F(Who, InvitePickedFromTheOnlineList) {
  rig.Record(337, OnlinePage(0, 2, {{501, "Ann Smith", "Earth", 0}, {502, "Cai Wu", "Vega", 0}}));
  Officers();
  ASSERT_TRUE(Click("Invite to my faction"));
  EXPECT_TRUE(rig.TakeRaw().empty()) << "nobody picked";
  ASSERT_TRUE(Click("Cai Wu  (502)"));
  ASSERT_TRUE(Click("Invite to my faction"));
  EXPECT_EQ(rig.TakeRaw(), Rows{"278 {18, 7, 502, 4294967295}"});
  // The pick outside a shorter list.
  rig.Record(337, OnlinePage(0, 1, {{501, "Ann Smith", "Earth", 0}}));
  rig.ui.Frame(draw);
  ASSERT_NE(One("Invite to my faction"), nullptr);
  EXPECT_TRUE(found[0].disabled);
}

TEST_F(Who, NamesWithHashMarksShowWholeOneRowEach) {
  // Dear ImGui hides what follows ## in a label and takes the id from ### on, so such names test
  // that the text is shown whole and that rows with equal names keep separate ids. A length of 79
  // leaves one byte for the end mark.
  const std::string longest(79, 'n');  // the whole 80-byte field
  const std::vector<OnlineRow> rows = {{501, "Ann##Smith", "Earth", 0},
                                       {502, "###x", "Vega", 0},
                                       {503, "###x", "Mars", 0},
                                       {504, longest, "Sol", 0},
                                       {505, "Bo#", "Luna", 0}};
  rig.Record(337, OnlinePage(0, 5, rows));
  Show(draw);
  std::string text = test::Plain(rig.ui.Text(draw));
  for (const OnlineRow& r : rows) EXPECT_TRUE(Has(text, "| " + r.name + " | " + r.where + " |")) << r.name << text;
  std::vector<unsigned> ids;
  for (const auto& it : rig.ui.Items())
    if (Has(it.label, "###who")) ids.push_back(it.id);
  ASSERT_EQ(ids.size(), rows.size());
  EXPECT_EQ(std::set<unsigned>(ids.begin(), ids.end()).size(), rows.size());
  // The rows are clicked by id because two of them have the same name. A null text stands for the
  // long name, which is put together in the loop.
  const struct {
    std::size_t row;
    const char* said;
  } cases[] = {{0, "-1 /tell Ann##Smith hello"}, {2, "-1 /tell ###x hello"}, {3, nullptr}, {4, "-1 /tell Bo# hello"}};
  for (const auto& c : cases) {
    ASSERT_TRUE(rig.ui.ClickId(ids[c.row], draw));
    ASSERT_TRUE(Click("Tell"));
    EXPECT_EQ(rig.TakeSaid(), Rows{c.said ? c.said : "-1 /tell " + longest + " hello"}) << c.row;
  }
  // The invitation list shows them whole too.
  Officers();
  text = test::Plain(rig.ui.Text(draw));
  for (const OnlineRow& r : rows) EXPECT_TRUE(Has(text, r.name + "  (" + std::to_string(r.id) + ")")) << r.name << text;
}

// ---- crafting ----

struct SchRow {
  // States 2, 3 and 5 count as done in these tests, 1 is a step under way and 0 still needs its
  // item. A row with item 0 is shown by its step number instead of a count and a name.
  std::uint32_t item, state, count, step;
};
// A schematic in a hand (message 125): id, its item, product and rows (row r has row id r + 2).
wt::Bytes SchematicMsg(std::uint32_t hand, std::uint32_t id, std::uint32_t item, std::uint32_t product,
                       const std::vector<SchRow>& rows) {
  // Leaves room for 30 rows of 44 bytes after the first 220.
  wt::Bytes p(220 + 44 * 30, 0);
  wt::Put(p, 0, hand);
  wt::Put(p, 132, id);
  wt::Put(p, 136, item);
  wt::Put(p, 180, product);
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const std::size_t e = 220 + 44 * r;
    wt::Put(p, e + 4, rows[r].item);
    wt::Put(p, e + 24, rows[r].state);
    wt::Put(p, e + 32, rows[r].count);
    wt::Put(p, e + 36, rows[r].step);
  }
  return p;
}

class Craft : public CharWindow {
 protected:
  Craft() {
    draw = [this] { panels.Craft(rig.session, 1.0f, &open); };
    panels.itemNames[9100] = "Schematic";
    panels.itemNames[9200] = "Phaser";
    panels.itemNames[9300] = "Power cell";
  }
};

TEST_F(Craft, RowsApplyWithTheOtherHandAndCreateWhenAllAreDone) {
  Show(draw);
  EXPECT_TRUE(Has(rig.ui.Text(draw), "No schematic in a hand."));
  // The rows cover an item that is done, a step that is done and an item still needed, so exactly
  // one Apply button may appear.
  rig.Record(125, SchematicMsg(34, 77, 9100, 9200, {{9300, 2, 2, 0}, {0, 3, 0, 1}, {9300, 0, 4, 0}}));
  std::string text = rig.ui.Text(draw);
  const Rows lines = {"Right hand: Schematic", "Makes: Phaser", "in your left hand, then press Apply",
                      "[done] 2 x Power cell", "[done] step 1", "[needs] 4 x Power cell",
                      "all rows must be done"};
  std::size_t at = 0;
  for (const std::string& l : lines) {
    const std::size_t next = text.find(l, at);
    ASSERT_NE(next, std::string::npos) << l << " in\n" << text;
    at = next + l.size();
  }
  EXPECT_FALSE(Has(text, "No schematic in a hand."));
  ASSERT_NE(One("CREATE"), nullptr);
  EXPECT_TRUE(found[0].disabled);
  ASSERT_NE(One("Apply"), nullptr) << "only the row still needed";
  ASSERT_TRUE(Click("Apply"));
  // Message 128 carries the schematic's id, the row id and the hand that holds the part: row 2 has
  // row id 4, and with the schematic in hand 34 the part comes from hand 35.
  EXPECT_EQ(rig.TakeRaw(), Rows{"128 {77, 0, 4, 35}"});
  // The left hand's schematic: a step under way, applied with the right hand; every row done creates.
  rig.Record(125, SchematicMsg(35, 78, 9100, 9200, {{0, 1, 0, 3}}));
  rig.Record(125, SchematicMsg(34, 77, 9100, 9200, {{9300, 2, 2, 0}, {9300, 5, 1, 0}}));
  text = rig.ui.Text(draw);
  EXPECT_TRUE(Has(text, "Left hand: Schematic")) << text;
  EXPECT_TRUE(Has(text, "[step] step 3"));
  EXPECT_TRUE(Has(text, "in your right hand, then press Apply"));
  EXPECT_EQ(Count(text, "all rows must be done"), 1u) << "the left one only";
  ASSERT_TRUE(Click("Apply"));
  EXPECT_EQ(rig.TakeRaw(), Rows{"128 {78, 0, 2, 34}"});
  found = rig.ui.Find("CREATE");
  ASSERT_EQ(found.size(), 2u);
  EXPECT_FALSE(found[0].disabled);
  EXPECT_TRUE(found[1].disabled);
  ASSERT_TRUE(Click("CREATE"));
  // Creating uses the same message as Apply, with the row and the hand both 0.
  EXPECT_EQ(rig.TakeRaw(), Rows{"128 {77, 0, 0, 0}"});
}

TEST_F(Craft, ABlankSchematicWithoutRows) {
  rig.Record(125, SchematicMsg(35, 80, 9100, 0, {}));
  Show(draw);
  const std::string text = rig.ui.Text(draw);
  EXPECT_TRUE(Has(text, "Left hand: Schematic")) << text;
  EXPECT_TRUE(Has(text, "Blank schematic (no product set)."));
  EXPECT_FALSE(Has(text, "all rows must be done"));
  ASSERT_NE(One("CREATE"), nullptr);
  // A list without rows does not count as all done, so an empty schematic cannot be created.
  EXPECT_TRUE(found[0].disabled);
  ASSERT_TRUE(Click("CREATE"));
  EXPECT_TRUE(rig.TakeRaw().empty());
  // A message naming no schematic item empties the hand.
  rig.Record(125, SchematicMsg(35, 0, 0, 0, {}));
  EXPECT_TRUE(Has(rig.ui.Text(draw), "No schematic in a hand."));
}

TEST_F(Craft, SkillAndLanguageButtons) {
  Show(draw);
  // An empty pair of braces is a message without a body. The five buttons from Cook to Tracking
  // share message 216 and differ only in its first value.
  const struct {
    const char* label;
    const char* sent;
  } cases[] = {
      {"Fabrication", "341 {}"},
      {"Reverse engineer", "127 {}"},
      {"Hand smelter", "218 {}"},
      {"Cook", "216 {0, 0, 0}"},
      {"Harvest (sonic pick)", "216 {21, 0, 0}"},
      {"Survival", "216 {22, 0, 0}"},
      {"Science", "216 {11, 0, 0}"},
      {"Tracking", "216 {25, 0, 0}"},
      {"Standard", "164 {15}"},
      {"Language 16", "164 {16}"},
      {"Language 17", "164 {17}"},
      {"Language 18", "164 {18}"},
      {"Language 19", "164 {19}"},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(Click(c.label)) << c.label;
    EXPECT_EQ(rig.TakeRaw(), Rows{c.sent}) << c.label;
  }
}

// ---- trade and drop ----

class TradeDrop : public CharWindow {
 protected:
  TradeDrop() {
    draw = [this] { panels.TradeDrop(rig.session, 1.0f, &open); };
    panels.itemNames[5000] = "Ration";
    panels.itemNames[5001] = "Knife";
  }
};

TEST_F(TradeDrop, ClosedItDrawsNothing) {
  open = false;
  // The hand is filled so that an empty text cannot be put down to there being nothing to show.
  // The window must not even exist, which means no Begin with its name has run.
  Own({{34, 5000, 5}});
  Show(draw);
  EXPECT_EQ(rig.ui.Text(draw), "");
  EXPECT_EQ(ImGui::FindWindowByName("Trade and drop (L)"), nullptr);
}

TEST_F(TradeDrop, HandsWithCountsAndDrop) {
  Show(draw);
  EXPECT_TRUE(Has(rig.ui.Text(draw), "Hands empty."));
  // The right hand holds five pieces and the left one a single piece, because a count is written
  // only when it is above 1.
  Own({{34, 5000, 5, 9001}, {35, 5001, 1, 9002}});
  const std::string text = rig.ui.Text(draw);
  EXPECT_TRUE(Has(text, "Right hand: Ration (5000) x5")) << text;
  EXPECT_TRUE(Has(text, "Left hand: Knife (5001) [ Drop ]")) << text;
  EXPECT_FALSE(Has(text, "Knife x")) << text;
  EXPECT_FALSE(Has(text, "Hands empty."));
  found = rig.ui.Find("Drop");
  ASSERT_EQ(found.size(), 2u);
  // The left button is pressed first on purpose: the queue must then hold slot 35 before slot 34,
  // each with the first word of its own slot.
  rig.ui.Click(found[1].Centre().x, found[1].Centre().y, draw);
  ASSERT_TRUE(Click("Drop"));
  EXPECT_EQ(rig.TakeRaw(), (Rows{"124 {9002, 35, 0}", "124 {9001, 34, 0}"}));
}

TEST_F(TradeDrop, NamedPeopleWithinSixTiles) {
  Own({});
  // The limit is inclusive: 600 hundredths are 6.0 tiles and listed, 610 are not. The nameless
  // record and the kind 4 record both stand one tile away, so distance cannot be what leaves them
  // out.
  rig.Record(115, wt::Obj(5, 601, Person("Ann", "Smith", 600, 0)));
  rig.Record(115, wt::Obj(5, 602, Person("Bob", "Stone", 0, -610)));
  rig.Record(115, wt::Obj(5, 603, Person("", "", 100, 0)));
  rig.Record(115, wt::Obj(4, 604, Person("Vendor", "Pike", 100, 0)));
  Show(draw);
  const std::string text = rig.ui.Text(draw);
  EXPECT_TRUE(Has(text, "Ann Smith (6.0 tiles)")) << text;
  EXPECT_FALSE(Has(text, "Bob")) << "6.1 tiles";
  EXPECT_FALSE(Has(text, "Ada")) << "the own object";
  EXPECT_FALSE(Has(text, "Vendor")) << "only players";
  ASSERT_NE(One("Trade"), nullptr) << "the nameless person is never listed";
  ASSERT_TRUE(Click("Trade"));
  EXPECT_EQ(rig.TakeRaw(), Rows{"150 {601}"});
  // One hundredth past the limit. The label would still round this to 6.0 tiles, so the comparison
  // has to use the unrounded distance.
  rig.Record(115, wt::Obj(5, 601, Person("Ann", "Smith", 601, 0)));
  EXPECT_TRUE(Has(rig.ui.Text(draw), "Nobody close enough."));
}

TEST_F(TradeDrop, ATradeUnderWayAndItsResult) {
  Own({{34, 5000, 1}});
  rig.Record(115, wt::Obj(5, 601, Person("Ann", "Smith", 100, 0, {{2, 5001}})));
  rig.Record(115, wt::Obj(5, 602, Person("Bob", "Stone", 100, 0, {{35, 5001, 3}})));
  // Partners 999 and 0 have no record in the world. Partner 601 holds something only in slot 2,
  // which is no hand, and 602 has three knives in the left hand.
  const struct {
    std::uint32_t partner;
    const char* shown;
  } cases[] = {
      {999, "Partner's items are not visible to this client."},
      {0, "Partner's items are not visible to this client."},
      {601, "Partner's hands are empty."},
      {602, "Left hand: Knife (5001) x3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.partner);
    rig.Record(150, wt::One(c.partner));
    Show(draw);
    const std::string text = rig.ui.Text(draw);
    EXPECT_TRUE(Has(text, "Trading with " + std::to_string(c.partner) + ". Put what you offer")) << text;
    EXPECT_TRUE(Has(text, c.shown)) << text;
    EXPECT_TRUE(Has(text, "Right hand: Ration")) << "the own offer";
    EXPECT_EQ(Count(text, "Right hand: Ration"), 1u) << "the own hands are not the partner's";
    EXPECT_TRUE(rig.ui.Find("Drop").empty()) << "no drop during a trade";
    EXPECT_TRUE(rig.ui.Find("Trade").empty());
  }
  // Neither button ends the trade by itself; Cancel is still there after OK. The trade closes when
  // message 151 or 152 comes in, and that also picks the result text.
  ASSERT_TRUE(Click("OK (swap hands)"));
  ASSERT_TRUE(Click("Cancel"));
  EXPECT_EQ(rig.TakeRaw(), (Rows{"151 {602}", "152 {602}"}));
  rig.Record(151, {});
  std::string text = rig.ui.Text(draw);
  EXPECT_TRUE(Has(text, "Last trade completed.")) << text;
  EXPECT_TRUE(Has(text, "Walk within about 3 tiles of a player, then press Trade."));
  // Ann and Bob both stand one tile away, so each gets a Trade button again.
  EXPECT_EQ(rig.ui.Find("Trade").size(), 2u);
  rig.Record(152, {});
  text = rig.ui.Text(draw);
  EXPECT_TRUE(Has(text, "Last trade cancelled."));
  EXPECT_FALSE(Has(text, "completed"));
}

// ---- systems ----

class Systems : public CharWindow {
 protected:
  Systems() {
    draw = [this] { panels.Systems(rig.session, 1.0f, &open); };
  }
  // Clicks into a field, selects what it holds and types over it.
  void Type(const char* field, const char* text) {
    // For text fields, where TypeInto is for sliders. The old contents go first, because otherwise
    // the text of one case would be left in the field for the next.
    ASSERT_TRUE(Click(field));
    rig.ui.Key(ImGuiMod_Ctrl, true);
    rig.ui.Press(ImGuiKey_A, draw);
    rig.ui.Key(ImGuiMod_Ctrl, false);
    rig.ui.Press(ImGuiKey_Delete, draw);
    rig.ui.Chars(text);
    rig.ui.Frame(draw);
  }
};

TEST_F(Systems, CrimeLinesByFlag) {
  Show(draw);
  ASSERT_TRUE(Tab("Crime"));
  // Three bits matter: 0x200000 murder, 0x100000 attempted murder and 0x80000 assault. The last
  // case sets the other 29 bits and must still read as clean.
  const struct {
    std::uint32_t flags;
    Rows shown;
  } cases[] = {
      {0, {"Clean record."}},
      {0x200000 | 0x80000, {"WANTED: MURDER", "WANTED: ASSAULT"}},
      {0x100000 | 0x1, {"WANTED: ATTEMPTED MURDER"}},
      {0xFFFFFFFFu & ~0x380000u, {"Clean record."}},
  };
  const Rows all = {"WANTED: MURDER", "WANTED: ATTEMPTED MURDER", "WANTED: ASSAULT", "Clean record."};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.flags);
    wt::Bytes p(8, 0);
    wt::Put(p, 4, c.flags);
    rig.Record(296, p);
    const std::string text = rig.ui.Text(draw);
    std::size_t at = 0;
    for (const std::string& s : c.shown) {
      const std::size_t next = text.find(s, at);
      ASSERT_NE(next, std::string::npos) << s << " in\n" << text;
      at = next + s.size();
    }
    // Lines not expected must be absent. The plain search is enough, since no line of the four is
    // part of another.
    for (const std::string& s : all) {
      bool want = false;
      for (const std::string& w : c.shown) want = want || w == s;
      if (!want) { EXPECT_FALSE(Has(text, s)) << s << " in\n" << text; }
    }
  }
}

TEST_F(Systems, FixedCommandButtons) {
  Show(draw);
  const struct {
    const char* tab;
    std::vector<std::pair<const char*, const char*>> buttons;
  } tabs[] = {
      {"Housing",
       {{"Help", "/housing"},
        {"My residence", "/residence"},
        {"Pay rent now", "/paynow"},
        {"Rent (click the apartment door first)", "/rent"},
        {"Move out", "/vacate"},
        {"Lock", "/lockdoor"},
        {"Unlock", "/unlockdoor"},
        {"Read board", "/board"}}},
      {"Crime", {{"My crimes", "/crimes"}, {"Wanted list", "/wanted"}, {"Pay bail", "/bail"}}},
      {"Genetics",
       {{"Genome library", "/genome"},
        {"My disease", "/disease"},
        {"Medical scan", "/medscan"},
        {"Use medkit in hand", "/medkit"}}},
      {"Psionics", {{"Status (/psi)", "/psi"}, {"All off", "/psi off"}}},
      {"Mining",
       {{"Status", "/mine status"},
        {"Belts", "/mine belts"},
        {"Scan", "/mine scan"},
        {"Survey (planet)", "/mine survey"},
        {"Release", "/mine release"},
        {"Refine", "/mine refine"}}},
      {"Wormholes",
       {{"Here / nearest", "/wormhole"},
        {"List nearest", "/wormhole list"},
        {"Approach", "/wormhole approach"},
        {"Enter", "/wormhole enter"},
        {"Tow service (starbase tug)", "/towservice"},
        {"Release tow", "/tow release"}}},
  };
  std::size_t total = 0;
  for (const auto& t : tabs) {
    ASSERT_TRUE(Tab(t.tab)) << t.tab;
    for (const auto& [label, command] : t.buttons) {
      // The label must be unique in the frame, so that the click by label cannot land on another
      // button.
      ASSERT_NE(One(label), nullptr) << t.tab << ": " << label;
      ASSERT_TRUE(Click(label)) << label;
      EXPECT_EQ(rig.TakeSaid(), Rows{std::string("-1 ") + command}) << label;
      ++total;
    }
  }
  // The sum is 8 + 3 + 4 + 2 + 6 + 6 = 29, which keeps a row from dropping out of the table
  // unnoticed.
  EXPECT_EQ(total, 29u);
  EXPECT_TRUE(rig.TakeRaw().empty());
}

TEST_F(Systems, PsionicPowersSendTheirBit) {
  Show(draw);
  ASSERT_TRUE(Tab("Psionics"));
  const char* powers[] = {"Meditation",       "Sight", "Telekinesis", "Heal", "Shroud", "Shield",
                          "Detect Potential", "Focus", "Psi Wave"};
  // Holds the top of the first button of each line. Button i belongs to line i / 3, so 0 to 2
  // share the first line, and the checks after the loop put the lines one below the other.
  float rowY[3] = {};
  for (int i = 0; i < 9; ++i) {
    ASSERT_NE(One(powers[i]), nullptr) << powers[i];
    EXPECT_FLOAT_EQ(found[0].max.x - found[0].min.x, 150) << powers[i];
    if (i % 3 == 0) rowY[i / 3] = found[0].min.y;
    EXPECT_FLOAT_EQ(found[0].min.y, rowY[i / 3]) << "three a line: " << powers[i];
    ASSERT_TRUE(Click(powers[i]));
    // Power i sends 1 << i, from 1 for Meditation to 256 for Psi Wave, so the order of the names
    // is part of the check.
    EXPECT_EQ(rig.TakeRaw(), Rows{"281 {" + std::to_string(1u << i) + "}"}) << powers[i];
  }
  EXPECT_LT(rowY[0], rowY[1]);
  EXPECT_LT(rowY[1], rowY[2]);
  EXPECT_TRUE(rig.TakeSaid().empty());
}

TEST_F(Systems, DoorCodeDigitsOnly) {
  Show(draw);
  ASSERT_NE(One("Set door code"), nullptr);
  EXPECT_TRUE(found[0].disabled) << "empty";
  ASSERT_TRUE(Click("Set door code"));
  EXPECT_TRUE(rig.TakeSaid().empty());
  // Characters are dropped one by one, so 4.7 becomes 47 and the text is not refused as a whole.
  // If no digit is left the button stays disabled, and of twenty digits the first 15 remain.
  const struct {
    const char* typed;
    const char* said;  // null: nothing
  } cases[] = {
      {"4711", "-1 /doorcode 4711"},
      {"4.7", "-1 /doorcode 47"},
      {"+-*/. e", nullptr},
      {"12345678901234567890", "-1 /doorcode 123456789012345"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    Type("##code", c.typed);
    ASSERT_TRUE(Click("Set door code"));
    EXPECT_EQ(rig.TakeSaid(), c.said ? Rows{c.said} : Rows{});
  }
}

TEST_F(Systems, MiningArgumentEvenWhenEmpty) {
  Show(draw);
  ASSERT_TRUE(Tab("Mining"));
  ASSERT_TRUE(Click("Approach"));
  ASSERT_TRUE(Click("Lock"));
  // Unlike the door code, an empty argument does not disable these buttons; the command goes out
  // ending in a blank.
  EXPECT_EQ(rig.TakeSaid(), (Rows{"-1 /mine approach ", "-1 /mine lock "}));
  // The text before the digits has 12 characters, so 19 digits fit before the limit of 31 and the
  // rest are cut off. Both buttons read the same field.
  Type("##ma", "Belt 7 rock 1234567890123456789012345");
  ASSERT_TRUE(Click("Approach"));
  ASSERT_TRUE(Click("Lock"));
  EXPECT_EQ(rig.TakeSaid(), (Rows{"-1 /mine approach Belt 7 rock 1234567890123456789",
                                  "-1 /mine lock Belt 7 rock 1234567890123456789"}))
      << "at most 31 characters";
}

}  // namespace
