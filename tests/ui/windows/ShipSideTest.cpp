// The ship-side windows in the headless interface harness with a session that never logs in: the pump's polls and
// comm lines, the shared frame and console output pane, the ship computer's tabs and commands and the navigation
// routes window, read back as the rows the session queued; and every window over hostile records.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "imgui.h"
#include "imgui_internal.h"
#include "tests/support/ImGuiHarness.h"
#include "tests/support/WindowRig.h"
#include "tests/support/WorldPayload.h"
#include "tests/ui/base/Shown.h"
#include "ui/windows/Windows.h"

namespace {

using Draw = test::ImGuiHarness::Draw;
using Rows = std::vector<std::string>;

// The expected rows spell this id out as the literal 4242 (10 92 in little-endian hex), so a
// change here must be carried into those strings. The player is kShip + 1, or 4243, which makes a
// row that mixes up the ship and the player visible.
constexpr std::uint32_t kShip = 4242;
// These titles are also the names by which Dear ImGui finds the windows. Tall and Shown look them
// up letter for letter, and Tall does nothing when no window has the name, so a wrong title leaves
// the window at its opening size.
constexpr const char* kComputer = "Ship Computer - DSARS";
constexpr const char* kRoutes = "Navigation Routes";
constexpr const char* kEconomy = "Shipyard / Colony / Market";
constexpr const char* kMachines = "Machines / Labs / Shops / Relations";
constexpr const char* kField = "Landing / Vehicles / Corpses  (Alt+V)";

// Uses the library's own conversion to 8 bits a channel, so the result can be compared for
// equality with the colour stored in a vertex. Alpha is 1, so translucent colours need their own
// conversion.
ImU32 Packed(float r, float g, float b) { return ImGui::ColorConvertFloat4ToU32(ImVec4(r, g, b, 1)); }

// A byte record as the rig's golden rows show it.
std::string Row(std::uint32_t id, const wt::Bytes& b) {
  // Bytes are written as two hex digits with single spaces between them: id 7 with the bytes 0x0a
  // and 0xff gives "7 [0a ff]", and no bytes give "7 []". The four-character buffer holds the two
  // digits and the terminator.
  std::string row = std::to_string(id) + " [";
  for (std::size_t i = 0; i < b.size(); ++i) {
    char hex[4];
    std::snprintf(hex, sizeof hex, "%02x", b[i]);
    row += (i ? " " : "") + std::string(hex);
  }
  return row + "]";
}

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Message 222 as the database search sends it: the page, a zero word and the term.
wt::Bytes SearchRecord(std::uint32_t page, const std::string& term) {
  // The record has a fixed 64 bytes, zeroed first, so what follows the term is zero too. The
  // longest term the tests expect is 48 bytes, which ends at byte 56 of 64.
  wt::Bytes b(64, 0);
  wt::Put(b, 0, page);
  wt::PutS(b, 8, term);
  return b;
}

// The test framework builds a new fixture for each test, so the rig, the window state and the
// flags start afresh. State the program keeps outside ShipSide does not: the routes timer and the
// faction choice outlive a test, and the tests that touch them allow for it.
class Ship : public testing::Test {
 public:
  Ship() : rig(1280, 1700) {
    // The player's id differs from the ship's on purpose. Colony ownership, the player's own chat
    // line and the field list that leaves the player out are judged by this id, while ship
    // commands carry kShip.
    rig.session.world.SetOwnId(kShip + 1);
    // The draw functions capture the fixture and not its values, so a test can change scale, tall
    // or a flag between two frames and the next frame uses it.
    computer = [this] {
      Tall(kComputer);
      side.Computer(rig.session, scale, &computerOpen);
    };
    routes = [this] {
      Tall(kRoutes);
      side.Routes(rig.session, scale, &routesOpen);
    };
    // The pump draws no window of its own here, so the two flags stand in for the computer and the
    // economy window being open. They are separate from the open flags handed to the draw
    // functions.
    pump = [this] { side.Pump(rig.session, pumpComputer, pumpEconomy); };
    economy = [this] {
      Tall(kEconomy);
      side.Economy(rig.session, scale, &economyOpen);
    };
    machines = [this] {
      Tall(kMachines);
      side.Machines(rig.session, scale, &machinesOpen);
    };
    field = [this] {
      Tall(kField);
      side.Field(rig.session, scale, &fieldOpen);
    };
  }

  // Room for every row of the longest tab.
  void Tall(const char* title) {
    // On a window's first frame there is nothing to find, so it opens at its own size and takes
    // the large one from the second frame on. That is one reason why many tests draw two frames
    // before they look for items. The size test clears tall, since this call would override what
    // it measures.
    if (tall && ImGui::FindWindowByName(title)) ImGui::SetWindowSize(title, ImVec2(1000, 1600));
  }
  // From this record on, the rows that name a ship carry 4242. Nothing in the fixture undoes it,
  // so a test has to check its not-aboard cases before calling this.
  void Aboard() { rig.Record(111, wt::OwnShipRecord(kShip, "Kestrel")); }
  // The active child window whose name holds this id.
  static ImGuiWindow* Pane(const char* id) {
    // Dear ImGui builds a child window's name from its parent's name and the child's id, so the id
    // is searched for inside the name. The Active test skips panes that were drawn earlier but not
    // in the last frame.
    for (ImGuiWindow* w : GImGui->Windows)
      if (w->Active && w->Name && std::string(w->Name).find(id) != std::string::npos) return w;
    return nullptr;
  }
  // Dear ImGui keeps a window object after the program stops drawing it, so finding the name is
  // not enough; Active tells whether it was drawn in the last frame.
  static ImGuiWindow* Shown(const char* name) {
    ImGuiWindow* w = ImGui::FindWindowByName(name);
    return w && w->Active ? w : nullptr;
  }
  // Vertices of the last frame in exactly this colour.
  int Coloured(ImU32 col) const {
    // Counts over every draw list of the frame, so a colour that two windows share cannot be told
    // apart here. The draw data may be null, which the loop condition checks, and the count is
    // then 0. Each equal vertex adds 1 through the comparison's bool.
    int n = 0;
    ImDrawData* d = rig.ui.Data();
    for (int i = 0; d && i < d->CmdListsCount; ++i)
      for (const ImDrawVert& v : d->CmdLists[i]->VtxBuffer) n += v.col == col;
    return n;
  }
  // A failed ASSERT returns from this helper only. The test is marked as failed with the label in
  // the message, but it runs on with its next line.
  void Click(const std::string& label, const Draw& draw) { ASSERT_TRUE(rig.ui.Click(label, draw)) << label; }
  // Clicks a tab (the harness records no rectangle for tabs: their bar's layout gives it).
  bool ClickTab(const std::string& label, const Draw& draw) {
    const auto found = rig.ui.Find(label);
    if (found.empty()) return false;
    ImGuiContext& g = *ImGui::GetCurrentContext();
    // The item found by label gives the tab's id, and the bar that holds it is found by trying
    // each one. Slots of the pool can be empty, hence the null check. False comes back when the
    // label was not drawn or belongs to no tab bar.
    for (int i = 0; i < g.TabBars.GetMapSize(); ++i) {
      ImGuiTabBar* bar = g.TabBars.TryGetMapData(i);
      const ImGuiTabItem* tab = bar ? ImGui::TabBarFindTabByID(bar, found[0].id) : nullptr;
      if (!tab) continue;
      // The middle of the tab is the bar's left edge plus the tab's offset, less the scroll, plus
      // half the width. With a bar at 10, an offset of 100, no scroll and a width of 60 the click
      // lands at x = 140.
      rig.ui.Click(bar->BarRect.Min.x + tab->Offset - bar->ScrollingAnim + tab->Width / 2, bar->BarRect.GetCenter().y,
                   draw);
      // A tab bar applies a newly clicked tab on its next layout, so one more frame is needed
      // before the new tab's contents are there to be read.
      rig.ui.Frame(draw);
      return true;
    }
    return false;
  }
  // Shows a tab of the computer (or of another window); what the clicks queued is dropped.
  void Tab(const char* tab) { Tab(tab, computer); }
  // Two frames come first because a tab has to be laid out before its place is known. Only the raw
  // rows are dropped at the end; said lines and byte records queued before stay for the next Take
  // call.
  void Tab(const char* tab, const Draw& draw) {
    rig.ui.Frames(2, draw);
    ASSERT_TRUE(ClickTab(tab, draw)) << tab;
    rig.TakeRaw();
  }
  // Types into a field: a click (an int field selects its whole text), the characters, a frame.
  void Type(const std::string& field, const char* text, const Draw& draw) {
    // In a text field the click only places the cursor, so this suits a text field that is still
    // empty; otherwise the new characters join the old ones. Retype selects the old text first.
    // The closing frame lets the field take in the queued characters.
    Click(field, draw);
    rig.ui.Chars(text);
    rig.ui.Frame(draw);
  }
  // Types into a text field in place of what it holds.
  void Retype(const std::string& field, const char* text, const Draw& draw) {
    Click(field, draw);
    rig.ui.SelectAll(draw);
    rig.ui.Chars(text);
    rig.ui.Frame(draw);
  }

  // Declared first, so it is built before the window state and the draw functions and destroyed
  // after them.
  test::WindowRig rig;
  ui::ShipSide side;
  float scale = 1.0f;
  bool tall = true;
  bool computerOpen = true, routesOpen = true, economyOpen = true, machinesOpen = true, fieldOpen = true;
  bool pumpComputer = false, pumpEconomy = false;
  Draw computer, routes, pump, economy, machines, field;
};

// ---- the pump ----

TEST_F(Ship, TheAssignmentIsAskedForOnOpeningThenEveryFiveSecondsWhileOpen) {
  // The clock moves half a second a frame, which a double holds exactly, so the times can be
  // compared for equality. The limit is strict: after the poll at 6 s the frame at 11 s is exactly
  // 5 s later and sends nothing, and 11.5 s does.
  rig.ui.Step(0.5f);
  // The computer opens at 6 s, closes at 13 s, opens again at 14 s until 20 s and at 28 s.
  std::vector<double> asked;
  for (int f = 1; f <= 70; ++f) {
    const double t = 0.5 * f;
    pumpComputer = (t >= 6 && t < 13) || (t >= 14 && t < 20) || t >= 28;
    rig.ui.Frame(pump);
    for (const std::string& row : rig.TakeRaw()) {
      EXPECT_EQ(row, "231 {}") << t;
      asked.push_back(t);
    }
  }
  // At once, then past 5 s; not at once at 14 s (11.5 was within 5 s) but past 5 s after it; at once at 28 s.
  EXPECT_EQ(asked, (std::vector<double>{6, 11.5, 17, 28, 33.5}));
}

TEST_F(Ship, TheEconomyPollsFollowItsTabAndTheMarketTabSendsNeither) {
  const struct {
    int tab;
    Rows rows;  // over 12 s from the first frame at 6 s
  } cases[] = {
      {0, {"322 {1, 77, 0}", "322 {1, 77, 0}", "322 {1, 77, 0}"}},
      {1, {"250 {0, 0, 0, 0}", "250 {0, 0, 0, 0}", "250 {0, 0, 0, 0}"}},
      {2, {}},
  };
  // Each case has a fresh ShipSide, but the clock runs on from the case before. The 6 s step puts
  // the first frame more than 5 s past the fresh state's starting times, and that frame's time is
  // read inside it, because only the first case starts at 6 s.
  for (const auto& c : cases) {
    ui::ShipSide s;
    s.economyTab = c.tab;
    s.yardTarget = 77;
    double first = 0;
    rig.ui.Step(6);
    rig.ui.Frame([&] {
      first = ImGui::GetTime();
      s.Pump(rig.session, false, true);
    });
    rig.ui.Step(0.5f);
    // Twenty-four frames of 0.5 s make 12 s. Polls fall at the first frame, 5.5 s later and 11 s
    // later, so a polled tab sends three rows and both stored times end at first + 11, even for
    // the tab that sends nothing.
    rig.ui.Frames(24, [&] { s.Pump(rig.session, false, true); });
    EXPECT_EQ(rig.TakeRaw(), c.rows) << "tab " << c.tab;
    EXPECT_EQ(s.colonyPoll, first + 11) << "the time moves on whatever the tab";
    EXPECT_EQ(s.shipyardPoll, first + 11);
  }
}

TEST_F(Ship, AChangedTabIsAskedForAtTheNextPollNotAtOnce) {
  side.economyTab = 2;
  pumpEconomy = true;
  rig.ui.Step(6);
  rig.ui.Frame(pump);  // 6 s: both times noted, nothing sent
  rig.ui.Step(1);
  rig.ui.Frame(pump);  // 7 s
  // The frame at 6 s noted the time for both polls although the market tab sent nothing. Switching
  // the tab does not reset that, so the colony request waits until more than 5 s have gone by: 11
  // s is exactly 5, and 12 s is the first frame past it.
  side.economyTab = 1;
  std::vector<std::pair<int, std::string>> sent;
  for (int t = 8; t <= 13; ++t) {
    rig.ui.Frame(pump);
    for (const std::string& row : rig.TakeRaw()) sent.emplace_back(t, row);
  }
  EXPECT_EQ(sent, (std::vector<std::pair<int, std::string>>{{12, "250 {0, 0, 0, 0}"}}));
}

TEST_F(Ship, CommLinesArePostedInOrderAsTheirFrequencyOnce) {
  // The frequency word counts tenths: 1234 is shown as 123.4 and 5 as 0.5. The second pump frame
  // has nothing new to post, so two lines in the chat prove that each was taken once. The percent
  // signs must arrive as plain text.
  rig.Record(170, wt::CommLineMsg(1234, "Mayday, %s%n hull breach"));
  rig.Record(170, wt::CommLineMsg(5, "second"));
  rig.ui.Frame(pump);
  rig.ui.Frame(pump);
  const std::vector<net::ChatLine> chat = rig.session.world.ChatTail(10);
  ASSERT_EQ(chat.size(), 2u);
  EXPECT_EQ(chat[0].speaker, "Comm 123.4");
  EXPECT_EQ(chat[0].text, "Mayday, %s%n hull breach");
  EXPECT_EQ(chat[1].speaker, "Comm 0.5");
  EXPECT_EQ(chat[1].text, "second");
  EXPECT_EQ(chat[1].kind, 2);
  EXPECT_LT(chat[0].number, chat[1].number);
  // The largest word is 4294967295, or 429496729.5 as a frequency. It comes out right only with
  // unsigned whole-number arithmetic; a signed word would give a negative number and a float would
  // lose digits.
  rig.Record(170, wt::CommLineMsg(0xFFFFFFFFu, "third"));
  rig.ui.Frame(pump);
  const std::vector<net::ChatLine> more = rig.session.world.ChatTail(10);
  ASSERT_EQ(more.size(), 3u);
  EXPECT_EQ(more[2].speaker, "Comm 429496729.5");
}

// ---- the frame and the output pane ----

TEST_F(Ship, WindowsOpenAtTheirSizeTimesTheScaleInTheConsoleLook) {
  Aboard();
  scale = 1.5f;
  tall = false;
  const struct {
    const char* title;
    Draw draw;
    float w, h;
  } cases[] = {{kComputer, computer, 760, 560},
               {kRoutes, routes, 700, 520},
               {kEconomy, economy, 800, 560},
               {kMachines, machines, 760, 520},
               {kField, field, 560, 430}};
  // The widest window is 800 and the highest 560 before scaling, so 1200 by 840 at 1.5. The
  // display is made larger than that so that it does not limit the sizes compared below.
  rig.ui.Size(1800, 1200);
  for (const auto& c : cases) {
    rig.ui.Frames(2, c.draw);
    ImGuiWindow* w = Shown(c.title);
    ASSERT_NE(w, nullptr) << c.title;
    EXPECT_EQ(w->Size.x, c.w * 1.5f) << c.title;
    EXPECT_EQ(w->Size.y, c.h * 1.5f) << c.title;
    int bg = 0;
    // Only the window's own draw list is counted, so the background must come from this window and
    // not from a child pane or another window.
    for (const ImDrawVert& v : w->DrawList->VtxBuffer)
      bg += v.col == ImGui::ColorConvertFloat4ToU32(ImVec4(0.012f, 0.024f, 0.047f, 0.97f));
    EXPECT_GT(bg, 0) << c.title << ": the console look's background";
  }
}

TEST_F(Ship, ACollapsedWindowSendsNothingAndLeavesNoStyleOnTheStacks) {
  Aboard();
  // The roster tab sends its request on every frame it is drawn. With it chosen, a single frame
  // that wrongly drew the collapsed computer's body would leave a row.
  Tab("Crew roster");
  rig.ui.Step(5);
  rig.ui.Frame(routes);  // past the routes timer: the next shown frame would poll
  rig.TakeRaw();
  const struct {
    const char* title;
    Draw draw;
    const char* shownRow;  // what the body sends when shown
  } cases[] = {{kComputer, computer, "223 {19, 4242, 0, 0}"},
               {kRoutes, routes, "354 {}"},
               {kEconomy, economy, nullptr},
               {kMachines, machines, nullptr},
               {kField, field, nullptr}};
  for (const auto& c : cases) {
    // The counts start at -1, so a draw function that did not run fails the checks for 0. They are
    // read straight after the window returns: whatever colour or style variable it pushed has to
    // be popped on the collapsed path too.
    int colours = -1, vars = -1;
    const Draw collapsed = [&] {
      ImGui::SetNextWindowCollapsed(true);
      c.draw();
      colours = GImGui->ColorStack.Size;
      vars = GImGui->StyleVarStack.Size;
    };
    rig.ui.Frames(3, collapsed);
    EXPECT_EQ(rig.TakeRaw(), Rows{}) << c.title;
    EXPECT_EQ(colours, 0) << c.title;
    EXPECT_EQ(vars, 0) << c.title;
    rig.ui.Frame([&] {
      ImGui::SetNextWindowCollapsed(false);
      c.draw();
    });
    EXPECT_EQ(rig.TakeRaw(), c.shownRow ? Rows{c.shownRow} : Rows{}) << c.title << " shown again";
    EXPECT_NE(Shown(c.title), nullptr) << c.title;
  }
}

TEST_F(Ship, TheOutputPaneShowsTheLastEightPlainServerLines) {
  Aboard();
  scale = 2;  // a pane tall enough for all eight
  rig.ui.Size(2200, 1700);
  auto line = [&](std::uint32_t speaker, const std::string& text) {
    wt::Bytes p(4, 0);
    wt::Put(p, 0, speaker);
    wt::PutS(p, 4, text + std::string(1, '\0'));
    rig.Record(133, p);
  };
  // Eleven lines below come from speaker 0. The bracketed one names its speaker and does not count
  // as plain, which leaves ten, and the last eight are answers 2 to 8 and the format text. The
  // lines from the player, from speaker 77 and from the comm channel must neither show nor use up
  // a place.
  line(0, "answer 0");
  line(0, "answer 1");
  line(0, "[Fleet] Bo Rix: a named speaker");
  line(kShip + 1, "my own line");
  line(77, "someone speaking");
  for (int i = 2; i < 9; ++i) line(0, "answer " + std::to_string(i));
  line(0, "%s%s%n");
  rig.session.world.PostSystem("Comm 123.4", "a comm line");
  const struct {
    const char* pane;
    Draw draw;
    const char* tab;
    float height;
  } cases[] = {
      {"##rtout", routes, nullptr, 90}, {"##exout", computer, "Executive", 90}, {"##ecout", economy, nullptr, 80}};
  for (const auto& c : cases) {
    if (c.tab) Tab(c.tab);
    rig.ui.Frames(2, c.draw);
    const std::string text = rig.ui.Text(c.draw);
    EXPECT_FALSE(Has(text, "answer 0")) << c.pane;
    EXPECT_FALSE(Has(text, "answer 1")) << c.pane << ": the ninth plain line from the end";
    for (int i = 2; i < 9; ++i) EXPECT_TRUE(Has(text, "answer " + std::to_string(i))) << c.pane << " " << i;
    EXPECT_TRUE(Has(text, "%s%s%n")) << c.pane << ": drawn as it stands";
    for (const char* left : {"a named speaker", "my own line", "someone speaking", "a comm line"})
      EXPECT_FALSE(Has(text, left)) << c.pane << ": " << left;
    ASSERT_NE(Pane(c.pane), nullptr) << c.pane;
    EXPECT_EQ(Pane(c.pane)->Size.y, c.height * scale) << c.pane;
  }
  // At scale 1 the eight lines overflow the pane, which shows the newest.
  scale = 1;
  // Scrolling to the end takes effect on a later frame, so several are drawn before the pane is
  // read. ScrollMax must be above 0 first, since otherwise the two scroll values would be equal at
  // 0 without any scrolling.
  rig.ui.Frames(3, routes);
  ImGuiWindow* pane = Pane("##rtout");
  ASSERT_NE(pane, nullptr);
  EXPECT_GT(pane->ScrollMax.y, 0);
  EXPECT_EQ(pane->Scroll.y, pane->ScrollMax.y);
}

// ---- the ship computer ----

TEST_F(Ship, TheHeadingShowsTheAccessLevelAndWhetherAboard) {
  const struct {
    const char* what;
    bool aboard;
    std::uint32_t level;
    const char* heading;
    bool notAboard;
  } cases[] = {
      {"nothing yet", false, 0, "Access level: 0  (ACCESS DENIED)", true},
      {"aboard, level 3", true, 3, "Access level: 3", false},
      {"level 0 aboard", true, 0, "Access level: 0  (ACCESS DENIED)", false},
  };
  // The cases share one session, and being aboard stays once recorded. The not-aboard case
  // therefore has to come first, and a new one cannot be added after it. The last case shows that
  // the denied text depends on the level and not on being aboard.
  for (const auto& c : cases) {
    if (c.aboard) Aboard();
    rig.Record(279, wt::AccessMsg(c.level));
    const std::string text = rig.ui.Text(computer);
    EXPECT_TRUE(Has(text, std::string("DSARS v 11.7 Initialized....   ") + c.heading)) << c.what << "\n" << text;
    EXPECT_EQ(Has(text, "(ACCESS DENIED)"), c.level == 0) << c.what;
    EXPECT_EQ(Has(text, "Not aboard a ship: only the database and the fleet list answer."), c.notAboard) << c.what;
    EXPECT_GT(Coloured(Packed(0.6f, 0.85f, 1)), 0) << c.what << ": the heading's blue";
    for (const char* tab : {"Assignment", "Crew roster", "Executive", "Ship's log", "Fleet DataBank", "Database"})
      EXPECT_EQ(rig.ui.Find(tab).size(), 1u) << tab;
  }
  Click("Refresh access", computer);
  EXPECT_EQ(rig.TakeRaw(), Rows{"279 {0}"});
}

TEST_F(Ship, AnAssignmentShowsItsTextsAndObjectivesInTheStatesColours) {
  rig.ui.Frame(computer);
  EXPECT_TRUE(Has(rig.ui.Text(computer), "waiting for the ship computer..."));
  Click("Ask", computer);
  EXPECT_EQ(rig.TakeRaw(), Rows{"231 {}"});
  const ImU32 green = Packed(0.3f, 0.9f, 0.5f), red = Packed(1.0f, 0.4f, 0.3f), neutral = Packed(0.7f, 0.8f, 0.9f);
  const struct {
    std::int32_t state;
    const char* line;
    ImU32 col;
  } cases[] = {
      {0, "INCOMPLETE: Reach %s%n Vega", neutral}, {1, "COMPLETE: Reach %s%n Vega", green},
      {2, "FAILED: Reach %s%n Vega", red},         {7, "FAILED: Reach %s%n Vega", neutral},
      {-1, "FAILED: Reach %s%n Vega", neutral},
  };
  for (const auto& c : cases) {
    // The percent sequences in the texts would change or break the output if a text were used as a
    // printf format, so finding them unchanged shows that they are passed as data. The second text
    // is empty on purpose.
    rig.Record(231, wt::AssignmentMsg({"Patrol %s%n", "", "Sector 7"}, {{c.state, "Reach %s%n Vega"}}));
    const std::string text = rig.ui.Text(computer);
    EXPECT_FALSE(Has(text, "waiting for")) << c.state;
    EXPECT_TRUE(Has(text, "Patrol %s%n")) << c.state;
    EXPECT_TRUE(Has(text, "Sector 7")) << c.state;
    EXPECT_TRUE(Has(text, c.line)) << c.state << "\n" << text;
    // Exactly one of the three colours may appear in each case. This also separates the first two
    // states, because the text "COMPLETE: Reach" is contained in "INCOMPLETE: Reach". States
    // outside 0 to 2 read FAILED but keep the neutral colour.
    for (ImU32 col : {green, red, neutral}) EXPECT_EQ(Coloured(col) > 0, col == c.col) << c.state;
  }
  EXPECT_TRUE(rig.ui.Find("Ask").empty());
  Click("1) Request assignment / next step", computer);
  EXPECT_EQ(rig.TakeRaw(), Rows{"230 {}"});
}

TEST_F(Ship, TheRosterIsAskedForEveryFrameItShowsAndNamesPositionsAndStatus) {
  Tab("Crew roster");
  rig.ui.Frames(5, computer);
  // Rows(5, text) makes five equal rows, one for each of the five frames. There is no timer on
  // this request, so the number of rows has to match the number of frames exactly.
  EXPECT_EQ(rig.TakeRaw(), Rows(5, "223 {19, 0, 0, 0}")) << "not aboard: ship 0";
  Aboard();
  rig.ui.Frames(3, computer);
  EXPECT_EQ(rig.TakeRaw(), Rows(3, "223 {19, 4242, 0, 0}"));
  const struct {
    std::int32_t position;
    const char* name;
  } positions[] = {{0, "Helm"},    {1, "Tactical"},    {2, "Engineering"}, {3, "Science"}, {4, "Communications"},
                   {5, "Medical"}, {6, "Astrogation"}, {7, "Security"},    {8, "-"},       {-1, "-"}};
  const ImU32 green = Packed(0.3f, 0.9f, 0.5f), red = Packed(0.9f, 0.3f, 0.3f);
  for (const auto& p : positions)
    for (std::uint32_t aboard : {0u, 1u, 0xFFFFFFFFu}) {
      rig.Record(223, wt::RosterMsg(kShip, {{31, 951, "Ada %s", "Vance%n", p.position, aboard}}));
      const std::string text = rig.ui.Text(computer);
      const std::string row =
          std::string("| Ada %s Vance%n | 951 | ") + p.name + " | " + (aboard ? "ONBOARD" : "ABSENT") + " |";
      EXPECT_TRUE(Has(text, row)) << row << "\n" << text;
      EXPECT_EQ(Has(text, "ONBOARD"), aboard != 0) << p.name;
      EXPECT_EQ(Has(text, "ABSENT"), aboard == 0) << p.name;
      EXPECT_EQ(Coloured(green) > 0, aboard != 0) << p.name;
      EXPECT_EQ(Coloured(red) > 0, aboard == 0) << p.name;
    }
  EXPECT_TRUE(Has(rig.ui.Text(computer), "Assign / dismiss: Crew window (Ctrl+R)."));
}

TEST_F(Ship, ExecutiveCommandsGoOutAsTheirRows) {
  Aboard();
  Tab("Executive");
  // The name field takes up bytes 4 to 23 of the 24-byte record. Nineteen bytes of text leave the
  // last one zero as the terminator.
  const std::string fill19 = "ABCDEFGHIJKLMNOPQRS";
  wt::Bytes name(24, 0);
  wt::Put(name, 0, kShip);
  wt::PutS(name, 4, fill19);
  // Eighteen letters and the two-byte "é" come to 20 bytes, one over the cap. Cutting at 19 would
  // leave half a character, so the whole letter is dropped and 18 bytes go out.
  wt::Bytes cutName(24, 0);  // the 19-byte cap splits the "é": it stays out whole
  wt::Put(cutName, 0, kShip);
  wt::PutS(cutName, 4, fill19.substr(0, 18));
  const struct {
    const char* what;
    std::vector<std::pair<std::string, const char*>> typed;  // field, text
    const char* button;
    Rows raw, said, bytes;
  } cases[] = {
      {"override code", {{"##ovr", "1234567"}}, "Change override code (4-7 digits)", {"232 {1234567}"}, {}, {}},
      {"negative code", {{"##ovr", "-5"}}, "Change override code (4-7 digits)", {"232 {0}"}, {}, {}},
      {"level 4", {}, "TACTICAL", {"241 {4}"}, {"-1 /access"}, {}},
      {"level 10", {}, "DESTRUCT", {"241 {10}"}, {"-1 /access"}, {}},
      {"towing", {}, "Toggle: allow ship towing", {"256 {}"}, {}, {}},
      {"show levels", {}, "Show levels", {}, {"-1 /access"}, {}},
      {"a 30-character name",
       {{"##nm", "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234"}},
       "Change ship's name",
       {},
       {},
       {Row(239, name)}},
      {"a name cut at a whole character",
       {{"##nm", "ABCDEFGHIJKLMNOPQR\xC3\xA9xyz"}},
       "Change ship's name",
       {},
       {},
       {Row(239, cutName)}},
      {"transfer",
       {{"##tr", "4294967295"}},
       "Transfer ownership to avatar id",
       {"249 {0, 4242, 4294967295, 0}"},
       {},
       {}},
      {"only digits are typed",
       {{"##tr", "12ab-3"}},
       "Transfer ownership to avatar id",
       {"249 {0, 4242, 123, 0}"},
       {},
       {}},
      {"an id beyond 32 bits", {{"##tr", "4294967296"}}, "Transfer ownership to avatar id", {}, {}, {}},
      {"deposit", {}, "Deposit (credits / ingots / trycene / electronics in hands)", {"252 {}"}, {}, {}},
      {"withdraw", {{"##wd", "500"}}, "Withdraw credits", {"253 {500, 19001}"}, {}, {}},
      {"withdraw nothing", {{"##wd", "0"}}, "Withdraw credits", {}, {}, {}},
      {"withdraw less", {{"##wd", "-20"}}, "Withdraw credits", {}, {}, {}},
      {"the first cuts", {}, "Enter cut", {"297 {4242, 10005}"}, {}, {}},
      {"cuts clamped", {{"captain %", "-5"}, {"crew %", "250"}}, "Enter cut", {"297 {4242, 100}"}, {}, {}},
      {"full cuts", {{"captain %", "100"}, {"crew %", "100"}}, "Enter cut", {"297 {4242, 100100}"}, {}, {}},
  };
  // The cases share one window, so typed values stay for the ones after them, and their order
  // matters. Cuts go out as captain times 1000 plus crew: the first 10 and 5 give 10005, -5 and
  // 250 are held to 0 and 100 and give 100, and 100 with 100 gives 100100.
  for (const auto& c : cases) {
    for (const auto& [field, text] : c.typed) {
      // The name and the avatar id are text fields that still hold what the case before typed, so
      // the old text must be selected first. The other fields are number fields, where the click
      // does that.
      if (field == "##nm" || field == "##tr")
        Retype(field, text, computer);
      else
        Type(field, text, computer);  // an int field selects its text
    }
    Click(c.button, computer);
    rig.ui.Frame(computer);
    EXPECT_EQ(rig.TakeRaw(), c.raw) << c.what;
    EXPECT_EQ(rig.TakeSaid(), c.said) << c.what;
    EXPECT_EQ(rig.TakeBytes(), c.bytes) << c.what;
  }
}

TEST_F(Ship, TheLevelButtonsStandFourToARow) {
  Tab("Executive");
  const char* names[] = {"CONN",     "DOOR",           "ENGINEERING", "HELM",       "TACTICAL", "SENSOR",
                         "COMPUTER", "COMMUNICATIONS", "OPERATIONS",  "TELEPORTER", "DESTRUCT"};
  std::vector<test::ImGuiHarness::Item> at;
  for (const char* n : names) {
    const auto found = rig.ui.Find(n);
    ASSERT_EQ(found.size(), 1u) << n;
    at.push_back(found[0]);
  }
  // Eleven buttons make rows of four, four and three. Button 6 must share its x with button 2 (6 %
  // 4) and its y with button 4 (6 - 6 % 4).
  for (std::size_t i = 0; i < at.size(); ++i) {
    EXPECT_EQ(at[i].max.x - at[i].min.x, 150) << names[i];
    EXPECT_EQ(at[i].min.x, at[i % 4].min.x) << names[i] << ": column " << i % 4;
    EXPECT_EQ(at[i].min.y, at[i - i % 4].min.y) << names[i] << ": row " << i / 4;
  }
  // Equal heights within a row would also hold if the rows lay on one line, so the last button of
  // a row must stand above the first of the next.
  EXPECT_LT(at[3].min.y, at[4].min.y);
  EXPECT_LT(at[7].min.y, at[8].min.y);
}

TEST_F(Ship, NotAboardTheShipBoundCommandsSendNothing) {
  Tab("Executive");
  // Both fields are filled in before the clicks, so the missing ship is the only reason left for
  // sending nothing. The typed text is still there after boarding, and the same buttons then send
  // it.
  Type("##nm", "Kestrel", computer);
  Type("##tr", "31", computer);
  for (const char* button : {"Change ship's name", "Transfer ownership to avatar id", "Enter cut"})
    Click(button, computer);
  rig.ui.Frame(computer);
  EXPECT_EQ(rig.TakeRaw(), Rows{});
  EXPECT_EQ(rig.TakeBytes(), Rows{});
  // The same buttons aboard.
  Aboard();
  rig.ui.Frame(computer);
  for (const char* button : {"Change ship's name", "Transfer ownership to avatar id", "Enter cut"})
    Click(button, computer);
  EXPECT_EQ(rig.TakeRaw(), (Rows{"249 {0, 4242, 31, 0}", "297 {4242, 10005}"}));
  EXPECT_EQ(rig.TakeBytes().size(), 1u);
}

TEST_F(Ship, TheLogAndTheFleetDataBank) {
  Tab("Ship's log");
  EXPECT_TRUE(Has(rig.ui.Text(computer), "No log entries (press Refresh)."));
  Click("Refresh", computer);
  EXPECT_EQ(rig.TakeRaw(), Rows{"255 {}"});
  rig.Record(255, wt::ShipLogMsg({"Stardate %s%n: docked", "Left Vega"}));
  std::string text = rig.ui.Text(computer);
  EXPECT_FALSE(Has(text, "No log entries"));
  EXPECT_LT(text.find("Stardate %s%n: docked"), text.find("Left Vega"));

  Tab("Fleet DataBank");
  EXPECT_FALSE(Has(rig.ui.Text(computer), "Game date")) << "no databank yet";
  for (const auto& [button, row] :
       std::vector<std::pair<const char*, const char*>>{{"Civilian flight plans", "224 {1001, 0, 0}"},
                                                        {"Fleet disposition", "224 {0, 0, 0}"},
                                                        {"Schedule", "219 {}"}}) {
    // Each button has to queue its own row and nothing else. Taking the rows after every click
    // keeps them apart.
    Click(button, computer);
    EXPECT_EQ(rig.TakeRaw(), Rows{row}) << button;
  }
  // The date word holds the month times 100 plus the day: 1231 is 12/31, and 101 below is 01/01
  // with its leading zeros. The numbers -1 and 4294967295 in the first ship's row show that one
  // column is signed and the other unsigned.
  rig.Record(219,
             wt::FleetMsg(1231, 2291, 7, 5,
                          {{1, "Kestrel %s", "Vega%n", "Sol", -1, 0xFFFFFFFFu}, {2, "Lark", "Sol", "Kesh", 42, 3}}));
  text = rig.ui.Text(computer);
  EXPECT_TRUE(Has(text, "Game date 12/31/2291 07:05")) << text;
  for (const char* part : {"Kestrel %s", "Vega%n", "-1", "4294967295", "Lark", "Kesh", "42"})
    EXPECT_TRUE(Has(text, part)) << part << "\n" << text;
  rig.Record(219, wt::FleetMsg(101, 2291, 0, 0, {}));
  EXPECT_TRUE(Has(rig.ui.Text(computer), "Game date 01/01/2291 00:00"));
}

TEST_F(Ship, TheDatabaseSearchesTheTermCutAtFortyEightBytesAndPagesOn) {
  Tab("Database");
  EXPECT_TRUE(Has(rig.ui.Text(computer), "United Systems Alliance Stellar Exploration Database"));
  Click("Search", computer);
  EXPECT_EQ(rig.TakeBytes(), Rows{}) << "an empty term sends nothing";
  // Sixty bytes in all: 47 letters, a three-byte character and 10 more letters. A cut at 48 would
  // keep one byte of the euro sign, so the term must end at 47. The later term of plain letters
  // shows that the full 48 are used when no character is split.
  const std::string term60 = std::string(47, 'v') + "\xE2\x82\xAC" + std::string(10, 'w');  // the euro sign at 47
  Type("##term", "Vega", computer);
  // Typing leaves the cursor in the field, so Enter reaches it. The key is pressed for one frame
  // and released for the next; a key left down would carry over into the searches that follow.
  rig.ui.Key(ImGuiKey_Enter, true);
  rig.ui.Frame(computer);
  rig.ui.Key(ImGuiKey_Enter, false);
  rig.ui.Frame(computer);
  EXPECT_EQ(rig.TakeBytes(), Rows{Row(222, SearchRecord(0, "Vega"))}) << "Enter in the field";
  Retype("##term", term60.c_str(), computer);
  Click("Search", computer);
  EXPECT_EQ(rig.TakeBytes(), Rows{Row(222, SearchRecord(0, std::string(47, 'v')))}) << "cut before the euro sign";
  Retype("##term", std::string(60, 'x').c_str(), computer);
  Click("Search", computer);
  EXPECT_EQ(rig.TakeBytes(), Rows{Row(222, SearchRecord(0, std::string(48, 'x')))}) << "60 characters go as 48";

  EXPECT_TRUE(rig.ui.Find("More ...").empty()) << "no entry yet";
  // Dear ImGui hides whatever follows "##" in a label, so a title drawn as a label would lose its
  // end. The record says page 3, and "More ..." therefore asks for page 4.
  rig.Record(222, wt::DatabaseMsg(true, 3, "Vega ##III %s", "A blue %n star."));
  const std::string text = rig.ui.Text(computer);
  EXPECT_TRUE(Has(text, "Vega ##III %s")) << "the title whole\n" << text;
  EXPECT_TRUE(Has(text, "A blue %n star."));
  Click("More ...", computer);
  EXPECT_EQ(rig.TakeBytes(), Rows{Row(222, SearchRecord(4, std::string(48, 'x')))});
  // A record with its first flag false is not an entry, so its texts must not be drawn even though
  // they are filled in.
  rig.Record(222, wt::DatabaseMsg(false, 0, "gone", "gone"));
  EXPECT_FALSE(Has(rig.ui.Text(computer), "gone"));
}

TEST_F(Ship, MoreAsksTheNextPageOfTheSearchedTermWhateverTheFieldHoldsNow) {
  Tab("Database");
  Type("##term", "Vega", computer);
  Click("Search", computer);
  EXPECT_EQ(rig.TakeBytes(), Rows{Row(222, SearchRecord(0, "Vega"))});
  rig.Record(222, wt::DatabaseMsg(true, 3, "Vega", "A blue star."));
  rig.ui.Frame(computer);
  const struct {
    const char* what;
    const char* typed;  // null: the field emptied
  } cases[] = {{"another term typed", "Sirius"}, {"the field emptied", nullptr}};
  // No new answer arrives inside the loop, so the page on record stays 3 and both clicks ask for
  // page 4. Only the contents of the field change, and the request must still carry the term that
  // was last searched.
  for (const auto& c : cases) {
    Click("##term", computer);
    rig.ui.SelectAll(computer);
    if (c.typed)
      rig.ui.Chars(c.typed);
    else
      rig.ui.Press(ImGuiKey_Backspace, computer);
    rig.ui.Frame(computer);
    Click("More ...", computer);
    EXPECT_EQ(rig.TakeBytes(), Rows{Row(222, SearchRecord(4, "Vega"))}) << c.what;
  }
  // A new search is the one that pages on.
  Retype("##term", "Sirius", computer);
  Click("Search", computer);
  EXPECT_EQ(rig.TakeBytes(), Rows{Row(222, SearchRecord(0, "Sirius"))});
  // The new search has not been answered yet, so the page still comes from the old record (3,
  // hence 4), while the term is already the new one.
  Click("More ...", computer);
  EXPECT_EQ(rig.TakeBytes(), Rows{Row(222, SearchRecord(4, "Sirius"))});
}

// ---- the routes window ----

TEST_F(Ship, NotAboardTheRoutesWindowSaysSoAndPollsNothing) {
  // Five seconds a frame is past the four-second timer, so a poll would be due on these frames and
  // only the missing ship holds it back.
  rig.ui.Step(5);
  const std::string text = rig.ui.Text(routes);
  EXPECT_TRUE(Has(text, "Not aboard a ship.")) << text;
  EXPECT_FALSE(Has(text, "WAYPOINT ROUTE"));
  rig.ui.Frames(3, routes);
  EXPECT_EQ(rig.TakeRaw(), Rows{});
}

TEST_F(Ship, TheRoutePollGoesAboardEveryFourSeconds) {
  Aboard();
  // The timer is the program's: a first frame far past any earlier test's polls starts it at 10000 s.
  rig.ui.Step(10000);
  rig.ui.Frame(routes);
  EXPECT_EQ(rig.TakeRaw(), Rows{"354 {}"});
  rig.ui.Step(1);
  // With steps of 1 s, the first whole second past 4 is 5, so the polls come five seconds apart.
  // The frame at 21 s draws no window but still moves the clock, and the poll at 25 s is counted
  // from 20 s and not from the reopening.
  std::vector<int> polled;
  for (int t = 1; t <= 30; ++t) {
    // Drawn from 3 s to 20 s and from 22 s on.
    if ((t >= 3 && t <= 20) || t >= 22)
      rig.ui.Frame(routes);
    else
      rig.ui.Frame();
    for (const std::string& row : rig.TakeRaw()) {
      EXPECT_EQ(row, "354 {}");
      polled.push_back(t);
    }
  }
  // Past 4 s (not at 4 s), only while drawn: not at once when drawn again at 22 s, 2 s after the last.
  EXPECT_EQ(polled, (std::vector<int>{5, 10, 15, 20, 25, 30}));
}

TEST_F(Ship, TheRouteTableShowsUsedWaypointsAndEngagesThem) {
  Aboard();
  std::string text = rig.ui.Text(routes);
  EXPECT_TRUE(Has(text, "WAYPOINT ROUTE (autopilot follows it system to system)   current: 1")) << text;
  EXPECT_TRUE(rig.ui.Find("ENGAGE").empty()) << "the table has only its header";
  // Slots and the current waypoint are counted from 0 in the record and from 1 on screen, so
  // current 3 shows as 4. Slot 0 lies before it and is done, slot 3 is current, and slots 4 and 7
  // are pending. System words 0 and 1 both read "in-system", and larger ones are shown as a
  // number.
  rig.Record(354, wt::RouteMsg(3, {{0, 10, 20, 30, 1}, {3, -5, 0, 7, 2}, {4, 1, 2, 3, 0}, {7, 9, 9, 9, 4000000000u}}));
  text = rig.ui.Text(routes);
  EXPECT_TRUE(Has(text, "current: 4"));
  const char* rows[][4] = {{"1", "in-system", "10 20 30", "done"},
                           {"4", "system 2", "-5 0 7", "current"},
                           {"5", "in-system", "1 2 3", "pending"},
                           {"8", "system 4000000000", "9 9 9", "pending"}};
  // Each cell is searched for after the start of the one before it, so the cells have to appear in
  // the order of the table. Searching from the beginning would accept short cells such as "1"
  // almost anywhere.
  std::size_t at = 0;
  for (const auto& r : rows)
    for (const char* cell : r) {
      const std::size_t found = text.find(cell, at);
      ASSERT_NE(found, std::string::npos) << cell << "\n" << text;
      at = found + 1;
    }
  const auto engage = rig.ui.Find("ENGAGE");
  ASSERT_EQ(engage.size(), 4u);
  rig.TakeRaw();
  // The four buttons share one label, so the click goes by position. The third row holds slot 4,
  // and the command must carry that slot and not the row's index 2. The next record, with no gaps
  // between its slots, is the case where the two are equal.
  rig.ui.Click(engage[2].Centre().x, engage[2].Centre().y, routes);
  EXPECT_EQ(rig.TakeRaw(), Rows{"191 {4, 4, 0, 0}"}) << "the third row is waypoint 5";
  rig.Record(354, wt::RouteMsg(0, {{0, 1, 1, 1, 0}, {1, 2, 2, 2, 0}, {2, 3, 3, 3, 0}}));
  rig.ui.Frame(routes);
  const auto three = rig.ui.Find("ENGAGE");
  ASSERT_EQ(three.size(), 3u);
  rig.ui.Click(three[2].Centre().x, three[2].Centre().y, routes);
  EXPECT_EQ(rig.TakeRaw(), Rows{"191 {4, 2, 0, 0}"});
  // Adding 1 to the largest signed value would overflow a signed int. The expected 2147483648
  // needs a wider or unsigned type for the sum.
  rig.Record(354, wt::RouteMsg(0x7FFFFFFF, {}));
  EXPECT_TRUE(Has(rig.ui.Text(routes), "current: 2147483648")) << "counted past the int range";
}

TEST_F(Ship, WaypointEditsGoOutWithTheSlotKeptWithinOneToTwenty) {
  Aboard();
  rig.ui.Frames(2, routes);
  rig.TakeRaw();
  const struct {
    const char* what;
    std::vector<std::pair<const char*, const char*>> typed;
    const char* button;
    Rows rows;
  } cases[] = {
      {"untouched: slot 1", {}, "SET WAYPOINT", {"355 {4242, 0, 0, 0, 0, 0, 1}"}},
      {"slot 25",
       {{"slot", "25"}, {"system id", "12"}, {"x", "-100"}, {"y", "200"}, {"z", "300"}},
       "SET WAYPOINT",
       {"355 {4242, 19, 4294967196, 200, 300, 12, 1}"}},
      {"slot -3", {{"slot", "-3"}}, "SET WAYPOINT", {"355 {4242, 0, 4294967196, 200, 300, 12, 1}"}},
      {"slot 7", {{"slot", "7"}}, "SET WAYPOINT", {"355 {4242, 6, 4294967196, 200, 300, 12, 1}"}},
      {"clear", {}, "CLEAR ROUTE", {"355 {4242, 4294967295, 0, 0, 0, 0, 1}"}},
      {"engage from 1", {}, "ENGAGE FROM 1", {"191 {4, 0, 0, 0}"}},
      {"refresh", {}, "Refresh", {"354 {}"}},
  };
  // Typed values stay from case to case, which is why the later rows repeat system 12 and the same
  // coordinates. The slot is held within 1 to 20 and sent less one: 25 becomes 19, -3 becomes 0
  // and 7 becomes 6. An x of -100 goes out as the unsigned word 4294967196, and clearing the route
  // sends -1 as the slot with zeros.
  for (const auto& c : cases) {
    for (const auto& [field, text] : c.typed) Type(field, text, routes);
    Click(c.button, routes);
    rig.ui.Frame(routes);
    EXPECT_EQ(rig.TakeRaw(), c.rows) << c.what;
  }
  EXPECT_EQ(side.wpSlot, 7);
  Type("slot", "25", routes);
  Click("Refresh", routes);
  EXPECT_EQ(side.wpSlot, 20) << "shown as 20";
}

// ---- the economy window ----

// The line of the text log that starts with `start`, whole; empty when there is none.
std::string LineOf(const std::string& text, const std::string& start) {
  // The last line may have no newline, so the end is limited to the text's size and the step past
  // it ends the loop. Because the whole line is returned, comparing it with the text searched for
  // also fails when anything extra follows on that line.
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    if (text.compare(at, start.size(), start) == 0) return text.substr(at, end - at);
    at = end + 1;
  }
  return "";
}

// Message 251 as the session queues a colony operation: the operation, the value and the text at 16.
std::string ColonyRow(std::uint32_t op, std::uint32_t value, const std::string& text = "") {
  // The record is always 692 bytes and zero wherever nothing is put, so operations without a text
  // or a value are compared on those zeros as well.
  wt::Bytes b(692, 0);
  wt::Put(b, 0, op);
  wt::Put(b, 4, value);
  wt::PutS(b, 16, text);
  return Row(251, b);
}

TEST_F(Ship, TheShipyardRecordLandsInItsFields) {
  const std::string waiting = "No answer: stand on the Starship Construction Console of a shipyard / SpaceDock.";
  EXPECT_TRUE(Has(rig.ui.Text(economy), waiting));
  const struct {
    const char* what;
    wt::YardRec yard;
    Rows lines;  // whole lines of the tab
  } cases[] = {
      {"distinct words",
       {31, 4, 7, 250, 750, 1000, {11, 12, 13}, {21, 22, 23}},
       {"STATUS: SCANNING   SCANNING TEMPLATE", "Template class: 31", "Scan 25%", "Build 75%", "Metal  21 / 11",
        "Electronics  22 / 12", "Trycene  23 / 13"}},
      {"status 20 and message 0", {1, 20, 0, 0, 0, 8, {}, {}}, {"STATUS: SENDING COMMAND   ", "Scan 0%"}},
      {"the last names and past them",
       {0, 13, 11, 0, 0, 0, {}, {}},
       {"STATUS: SENDING COMMAND   TEMPLATE ERROR", "Template class: 0"}},
      {"message 99", {0, 0, 99, 0, 0, 0, {}, {}}, {"STATUS: IDLE   TEMPLATE ERROR"}},
      {"a total of 0 is 1000",
       {0, 12, 2, 500, 1000, 0, {}, {}},
       {"STATUS: ABORT   ERROR TARGET", "Scan 50%", "Build 100%"}},
      {"past the total and at the word's top",
       {0xFFFFFFFFu, 9, 4, 0xFFFFFFFFu, 3, 2, {0xFFFFFFFFu, 0, 0}, {0, 0, 0xFFFFFFFFu}},
       {"STATUS: WAIT MATERIALS   INSUFFICIENT METAL", "Template class: 4294967295", "Scan 100%", "Build 100%",
        "Metal  0 / 4294967295", "Trycene  4294967295 / 0"}},
  };
  // Progress is a share of the total: 250 of 1000 is 25%, a total of 0 counts as 1000, and 3 of 2
  // stops at 100%. Status and message numbers past their tables take the last name, so message 99
  // reads like 11. Materials show the second list before the first, as in "21 / 11".
  for (const auto& c : cases) {
    rig.Record(322, wt::YardMsg(c.yard));
    const std::string text = rig.ui.Text(economy);
    EXPECT_FALSE(Has(text, waiting)) << c.what;
    for (const std::string& line : c.lines) EXPECT_EQ(LineOf(text, line), line) << c.what << "\n" << text;
  }
  EXPECT_GT(Coloured(Packed(0.6f, 0.85f, 1)), 0) << "the status line's blue";
}

TEST_F(Ship, ShipyardCommandsGoToTheOwnShipAboardAndToTheLastTargetOtherwise) {
  // Not aboard, the commands fall back on yardTarget, set by hand here. Once aboard they use the
  // ship, and the field must change with them, since the pump sends its shipyard poll to that same
  // field.
  side.yardTarget = 555;
  rig.ui.Frame(economy);
  const char* buttons[] = {"INITIALIZE", "ABORT", "Poll"};
  for (const char* b : buttons) Click(b, economy);
  EXPECT_EQ(rig.TakeRaw(), (Rows{"322 {3, 555, 0}", "322 {4, 555, 0}", "322 {1, 555, 0}"})) << "not aboard";
  Aboard();
  rig.ui.Frame(economy);
  for (const char* b : buttons) Click(b, economy);
  EXPECT_EQ(rig.TakeRaw(), (Rows{"322 {3, 4242, 0}", "322 {4, 4242, 0}", "322 {1, 4242, 0}"}));
  EXPECT_EQ(side.yardTarget, kShip) << "what the pump polls";
  for (const char* b : {"Yards", "Deliver materials", "Buy materials", "Launch"}) Click(b, economy);
  EXPECT_EQ(rig.TakeSaid(),
            (Rows{"-1 /shipbuild yards", "-1 /shipbuild deliver", "-1 /shipbuild buy", "-1 /shipbuild launch"}));
  EXPECT_TRUE(Has(rig.ui.Text(economy),
                  "Choose a programme: say \"build <class>\" at the console, or /shipbuild program <class>."));
}

TEST_F(Ship, TheColonyShowsItsRecordAndItsOwnerTheActions) {
  Tab("Colonial administration", economy);
  EXPECT_TRUE(Has(rig.ui.Text(economy), "NO COLONY DATA (stand on a Colonial Administration tile or use /colony)."));
  EXPECT_TRUE(rig.ui.Find("Set tax").empty());
  wt::ColonyRec c;
  // The owner is the player's own id, which brings up the owner actions. Near the end the same
  // record is sent with another owner and the actions must go away again.
  c.owner = kShip + 1;
  c.texts[0] = "Vega %s%n";
  c.texts[1] = "Dominion";
  c.texts[2] = "Governor";
  c.texts[3] = "Ada %n";
  c.government = 1;
  c.immigration = 1;
  c.values[0] = 12345.2f;  // population
  c.values[4] = 1500.4f;   // treasury
  c.values[5] = 12.5f;     // tax
  c.values[6] = 150;       // import rate
  // Indicators are held within 0 to 100: 130 shows as 100 and -10 as 0. NaN fails every
  // comparison, so a plain pair of limits could let it through; it has to show as 0.
  const float indicators[6] = {130, -10, 55, std::nanf(""), 100, 0};
  for (int i = 0; i < 6; ++i) c.values[7 + i] = indicators[i];
  // Stock, monthly change and the gain flag lie in three runs nine apart, from 13, 22 and 31, with
  // the same order of goods in each. The sign shown comes from the flag and not from the value, so
  // 1 without the flag reads -1.0 and an empty good reads -0.0. Imports and exports are bit masks
  // in the same order.
  c.values[13] = 500;  // Trycene: stock, per month, a gain
  c.values[22] = 2.5f;
  c.values[31] = 1;
  c.values[14] = 7;  // Antitritium: a loss
  c.values[22 + 1] = 1;
  c.imports = 1;  // Trycene
  c.exports = 2;  // Antitritium
  rig.Record(250, wt::ColonyMsg(c));
  std::string text = rig.ui.Text(economy);
  for (const char* line : {"Vega %s%n   (Dominion)   governed by Governor Ada %n",
                           "Government Democracy   Immigration OPEN   Population 12345   Treasury 1500   Tax 12.5%   "
                           "Import rate 150%",
                           "Contentment  100%", "Economy      0%", "Health       55%", "Culture      0%",
                           "Security     100%", "Technology   0%", "    | Good | Stock | Per month | Import | Export |",
                           "    | Trycene | 500 | +2.5 | yes | - |", "    | Antitritium | 7 | -1.0 | - | yes |",
                           "    | Manufactured | 0 | -0.0 | - | - |"})
    EXPECT_EQ(LineOf(text, line), line) << "\n" << text;
  EXPECT_GT(Coloured(Packed(0.3f, 0.9f, 0.5f)), 0) << "the gain's green";
  EXPECT_GT(Coloured(Packed(1.0f, 0.5f, 0.4f)), 0) << "the losses' salmon";
  EXPECT_TRUE(Has(text, "--- Owner actions (0xfb)"));
  EXPECT_EQ(rig.ui.Find("Set tax").size(), 1u);

  const struct {
    const char* what;
    std::uint32_t government, immigration;
    const char* shown;
  } governments[] = {{"anarchy", 0, 0, "Government Anarchy   Immigration CLOSED"},
                     {"past the names", 7, 2, "Government Dictatorship   Immigration OPEN"},
                     {"the word's top", 0xFFFFFFFFu, 0, "Government Dictatorship   Immigration CLOSED"}};
  for (const auto& g : governments) {
    c.government = g.government;
    c.immigration = g.immigration;
    rig.Record(250, wt::ColonyMsg(c));
    EXPECT_TRUE(Has(rig.ui.Text(economy), g.shown)) << g.what;
  }
  c.owner = kShip;
  rig.Record(250, wt::ColonyMsg(c));
  text = rig.ui.Text(economy);
  EXPECT_FALSE(Has(text, "Owner actions")) << "another character's colony";
  EXPECT_TRUE(rig.ui.Find("Set tax").empty());
  for (const char* b : {"/colony info", "Facilities", "List"}) Click(b, economy);
  EXPECT_EQ(rig.TakeSaid(), (Rows{"-1 /colony info", "-1 /colony facilities", "-1 /colony list"}));
}

TEST_F(Ship, ColonyOperationsGoOutWithTheirValues) {
  wt::ColonyRec c;
  c.owner = kShip + 1;
  rig.Record(250, wt::ColonyMsg(c));
  Tab("Colonial administration", economy);
  const struct {
    const char* what;
    std::vector<std::pair<std::string, const char*>> typed;  // field, text
    const char* button;
    std::string row;
  } cases[] = {
      {"the name", {{"##ct", "New Vega"}}, "Name", ColonyRow(1, 0, "New Vega")},
      {"the leader's title", {}, "Leader title", ColonyRow(2, 0, "New Vega")},
      {"the first tax", {}, "Set tax", ColonyRow(4, 100)},
      {"tax 12.34", {{"tax %", "12.34"}}, "Set tax", ColonyRow(4, 123)},
      {"tax 12.36 rounds up", {{"tax %", "12.36"}}, "Set tax", ColonyRow(4, 124)},
      {"a negative tax", {{"tax %", "-5"}}, "Set tax", ColonyRow(4, 4294967246u)},
      {"a tax past the int range", {{"tax %", "1e20"}}, "Set tax", ColonyRow(4, 2147483647u)},
      {"a tax below it", {{"tax %", "-1e20"}}, "Set tax", ColonyRow(4, 2147483648u)},
      {"the first import rate", {}, "Set import rate", ColonyRow(5, 1500)},
      {"import 37.5", {{"import %", "37.5"}}, "Set import rate", ColonyRow(5, 375)},
      {"withdraw 700", {{"credits", "700"}}, "Withdraw", ColonyRow(10, 700)},
      {"withdraw -50", {{"credits", "-50"}}, "Withdraw", ColonyRow(10, 0)},
      {"withdraw 0", {{"credits", "0"}}, "Withdraw", ColonyRow(10, 0)},
      {"deposit", {}, "Deposit (hands)", ColonyRow(9, 0)},
  };
  // Rates go out in tenths of a percent, rounded to the nearest: 12.34 becomes 123, 12.36 becomes
  // 124, and -5 becomes -50, or 4294967246 as an unsigned word. Values outside the int range stop
  // at its limits. A withdrawal below 0 is sent as 0, unlike the computer's, which sends nothing.
  for (const auto& k : cases) {
    for (const auto& [field, text] : k.typed) {
      if (field == "##ct")
        Retype(field, text, economy);
      else
        Type(field, text, economy);
    }
    Click(k.button, economy);
    rig.ui.Frame(economy);
    EXPECT_EQ(rig.TakeBytes(), Rows{k.row}) << k.what;
    EXPECT_EQ(rig.TakeRaw(), Rows{}) << k.what;
  }
  // Set in the state directly and not typed. Converting NaN to an integer is undefined in C++, so
  // it needs a case of its own, and the expected value is 0.
  side.tax = std::nanf("");
  rig.ui.Frame(economy);
  Click("Set tax", economy);
  EXPECT_EQ(rig.TakeBytes(), Rows{ColonyRow(4, 0)}) << "NaN";
}

TEST_F(Ship, TheMarketTreeFlipsTheGroupBitTheServerReported) {
  Tab("Galactic marketplace", economy);
  EXPECT_TRUE(Has(rig.ui.Text(economy), "Press Refresh (needs the Commodities terminal in range on the server)."));
  for (const char* b : {"Refresh", "Expand all", "Refresh", "Collapse"}) Click(b, economy);
  EXPECT_EQ(rig.TakeRaw(), (Rows{"338 {0, 0, 0}", "338 {0, 65535, 0}", "338 {0, 65535, 0}", "338 {0, 0, 0}"}));
  EXPECT_EQ(side.marketOpen, 0u);
  constexpr std::uint32_t kMask = 0x80000005u;  // groups 0, 2 and 31 expanded
  // Bits 0, 2 and 31 are set, so those groups show "[-]" and group 1 shows "[+]". Groups 32 and
  // 0xFFFFFFFF have no bit in a 32-bit mask, and shifting that far is undefined in C++; they show
  // as closed, and a click on them sends the mask unchanged.
  rig.Record(338, wt::MarketMsg(kMask, {{1, 0, 3, 0, 0, 0, "Fuels", ""},
                                        {2, 1, 2, 1, 0, 0, "Ores %s%n", ""},
                                        {5, 0, 0, 2, 9001, 250, "Trycene %n", "per unit %s"},
                                        {3, 2, 0, 2, 0, 0, "Gas", ""},
                                        {4, 31, 1, 0, 0, 0, "Top", ""},
                                        {4, 32, 1, 0, 0, 0, "Past", ""},
                                        {4, 0xFFFFFFFFu, 1, 0, 0, 0, "Far", ""}}));
  const std::string text = rig.ui.Text(economy);
  EXPECT_FALSE(Has(text, "Press Refresh"));
  for (const char* row : {"[-] Fuels (3)", "[+] Ores %s%n (2)", "9001 Trycene %n | 250 cr | per unit %s", "[-] Gas (0)",
                          "[-] Top (1)", "[+] Past (1)", "[+] Far (1)"})
    EXPECT_TRUE(Has(text, row)) << row << "\n" << text;
  const struct {
    const char* row;
    std::uint32_t mask;
  } clicks[] = {{"[+] Ores %s%n (2)", kMask ^ 2},
                {"[-] Fuels (3)", kMask ^ 1},
                {"[-] Top (1)", 5},
                {"[+] Past (1)", kMask},
                {"[+] Far (1)", kMask}};
  // No new record arrives between the clicks, so each one flips its bit in the mask the record
  // reported and not in the result of the click before. Clicking group 31 clears the top bit of
  // 0x80000005 and leaves 5.
  for (const auto& k : clicks) {
    Click(k.row, economy);
    EXPECT_EQ(rig.TakeRaw(), Rows{"338 {0, " + std::to_string(k.mask) + ", 0}"}) << k.row;
    EXPECT_EQ(side.marketOpen, k.mask) << k.row;
  }
  side.marketOpen = 6;
  rig.ui.Frame(economy);
  Click("Refresh", economy);
  EXPECT_EQ(rig.TakeRaw(), Rows{"338 {0, 6, 0}"}) << "the stored mask";
}

TEST_F(Ship, MarketRowsAreIndentedByTheirDepth) {
  scale = 1.5f;
  rig.Record(338, wt::MarketMsg(0, {{1, 0, 0, 0, 0, 0, "Depth0", ""},
                                    {1, 1, 0, 1, 0, 0, "Depth1", ""},
                                    {1, 2, 0, 2, 0, 0, "Depth2", ""},
                                    {1, 4, 0, 0xFFFFFFFFu, 0, 0, "Deep", ""},
                                    {1, 3, 0, 0, 0, 0, "Back0", ""}}));
  Tab("Galactic marketplace", economy);
  rig.ui.Frame(economy);
  // Returns -1 for a row that was not found, which no real position equals here, so a missing row
  // fails the comparison with the base.
  const auto at = [&](const char* name) {
    const auto found = rig.ui.Find(std::string("[+] ") + name + " (0)");
    return found.empty() ? -1.0f : found[0].min.x;
  };
  const float base = at("Depth0");
  ASSERT_GT(base, 0);
  // A level of depth is 14 units times the scale, so 21 and 42 at 1.5. The row of depth 0xFFFFFFFF
  // comes just before "Back0", so an indent not taken back after it would show in that row's
  // position.
  EXPECT_EQ(at("Depth1"), base + 14 * 1.5f);
  EXPECT_EQ(at("Depth2"), base + 28 * 1.5f);
  EXPECT_EQ(at("Back0"), base) << "unindented after each row";
}

// ---- the machines window ----

// Data words of a gambling machine as bytes, cut to `size` bytes (0: all of them).
wt::Bytes DataOf(const std::vector<std::uint32_t>& words, std::size_t size = 0) {
  // The cut may fall inside a word: seven words are 28 bytes, and a size of 27 leaves the seventh
  // incomplete. The panel must then treat that word as absent.
  wt::Bytes b = wt::WordsMsg(words);
  if (size) b.resize(size, 0);
  return b;
}

// A 275 row of 17 words, those given set.
std::string Gamble(const std::vector<std::pair<std::size_t, std::uint32_t>>& set) {
  // Naming only the words that are not zero keeps the cases short: {0, 27} and {6, 10} give 27,
  // five zeros, 10 and ten more zeros.
  std::vector<std::uint32_t> words(17, 0);
  for (const auto& [i, v] : set) words[i] = v;
  std::string row = "275 {";
  for (std::size_t i = 0; i < words.size(); ++i) row += (i ? ", " : "") + std::to_string(words[i]);
  return row + "}";
}

TEST_F(Ship, TheGamblingPanelFollowsTheMachineAndItsData) {
  const std::string waiting = "Use a gambling machine (G near it), then INSERT CREDITS.";
  const struct {
    const char* what;
    const char* game;    // the radio button chosen
    std::uint32_t kind;  // 0: no record
    wt::Bytes data;
    Rows lines;
    Rows cards;          // checkbox labels as shown
    const char* button;  // the poker button, or SPIN
  } cases[] = {
      {"nothing yet", "Video poker", 0, {}, {}, {}, nullptr},
      {"slots chosen, poker reported", "Slots", 26, DataOf({1, 2, 3, 4, 5, 6, 1}), {}, {}, nullptr},
      {"poker chosen, slots reported", "Video poker", 27, DataOf({1, 2, 3}), {}, {}, nullptr},
      {"8 bytes of slots",
       "Slots",
       27,
       DataOf({12, 5}),
       {"Reels: ORANGE | BAR | CHERRY", "Credits 0   Bet 0   Win 0"},
       {},
       "SPIN"},
      {"slots in full",
       "Slots",
       27,
       DataOf({3, 16, 0xFFFFFFFFu, 0, 500, 10, 0xFFFFFFFFu}),
       {"Reels: PLUM | SEVEN | BAR", "Credits 500   Bet 10   Win -1"},
       {},
       "SPIN"},
      {"poker below 28 bytes",
       "Video poker",
       26,
       DataOf({51, 0, 12, 13, 103, 0, 1}, 27),
       {"Credits 0   Bet 0   Phase 0 (0 deal, 1 draw)"},
       {"AC", "2S", "AS", "2H", "AC"},
       "DEAL"},
      {"40 bytes of poker at the draw",
       "Video poker",
       26,
       DataOf({51, 0, 12, 13, 103, 7, 1, 0, 0, 0}),
       {"Credits 0   Bet 0   Phase 1 (0 deal, 1 draw)"},
       {"AC", "2S", "AS", "2H", "AC"},
       "DRAW (checked cards are replaced)"},
      {"40 bytes of poker at phase 2",
       "Video poker",
       26,
       DataOf({0, 1, 2, 3, 4, 5, 2, 0, 0, 0}),
       {"Credits 0   Bet 0   Phase 2 (0 deal, 1 draw)"},
       {"2S", "3S", "4S", "5S", "6S"},
       "DEAL"},
      {"poker in full",
       "Video poker",
       26,
       DataOf({25, 38, 50, 39, 26, 0, 0, 0, 0, 0, 0, 0, 0, 900, 0xFFFFFFF6u}),
       {"Credits 900   Bet -10   Phase 0 (0 deal, 1 draw)"},
       {"AH", "AD", "KC", "2C", "2D"},
       "DEAL"},
  };
  // A card is its number modulo 52, in four suits of 13 from the two up to the ace: 12 is AS, 13
  // is 2H, 25 is AH, and 103 becomes 51, which is AC. In the poker data word 6 is the phase and
  // words 13 and 14 are credits and bet, so 27 bytes miss the phase and 40 bytes still miss the
  // credits.
  for (const auto& c : cases) {
    // A fresh state clears the chosen game and the holds, but the session keeps its last machine
    // record. The case with no record at all must therefore stay first.
    ui::ShipSide fresh;
    side = fresh;
    if (c.kind) rig.Record(277, wt::GambleMsg(c.kind, c.data));
    rig.ui.Frame(machines);
    Click(c.game, machines);
    const std::string text = rig.ui.Text(machines);
    EXPECT_EQ(Has(text, waiting), c.button == nullptr) << c.what << "\n" << text;
    for (const std::string& line : c.lines) EXPECT_EQ(LineOf(text, line), line) << c.what << "\n" << text;
    for (std::size_t i = 0; i < c.cards.size(); ++i) {
      const auto box = rig.ui.Find(c.cards[i]);
      // Two cards can show the same face, as cards 0 and 4 both do with AC, so the full label with
      // the card's place in its hidden part is compared. That part is also what keeps the boxes'
      // ids apart.
      EXPECT_TRUE(std::any_of(box.begin(), box.end(),
                              [&](const auto& b) { return b.label == c.cards[i] + "##pk" + std::to_string(i); }))
          << c.what << ": card " << i << " " << c.cards[i];
    }
    for (const char* b : {"SPIN", "DEAL", "DRAW (checked cards are replaced)"})
      EXPECT_EQ(rig.ui.Find(b).size(), c.button && std::string(b) == c.button ? 1u : 0u) << c.what << ": " << b;
    rig.TakeRaw();
  }
}

TEST_F(Ship, SpinDealAndDrawSendTheirSeventeenWords) {
  rig.Record(277, wt::GambleMsg(27, DataOf({1, 2, 3})));
  rig.ui.Frame(machines);
  Click("Slots", machines);
  Click("SPIN", machines);
  // For the slots the bet travels in word 6, while a poker deal below carries it in word 15. Word
  // 0 is the machine's kind in both.
  EXPECT_EQ(rig.TakeRaw(), Rows{Gamble({{0, 27}, {6, 10}})});
  Type("bet", "-3", machines);
  Click("SPIN", machines);
  EXPECT_EQ(rig.TakeRaw(), Rows{Gamble({{0, 27}})}) << "a bet below 1 goes as 0";

  Type("bet", "25", machines);
  rig.Record(277, wt::GambleMsg(26, DataOf({51, 0, 12, 13, 103, 7, 1, 0, 0, 0})));
  Click("Video poker", machines);
  Click("AS", machines);  // cards 3 and 4 held
  Click("2H", machines);
  EXPECT_TRUE(side.hold[2] && side.hold[3]);
  Click("DRAW (checked cards are replaced)", machines);
  // Words 1 to 5 return the cards as they were received, so 103 is not reduced to 51. The holds
  // start at word 9: the third and fourth card set words 11 and 12.
  EXPECT_EQ(rig.TakeRaw(),
            Rows{Gamble({{0, 26}, {1, 51}, {2, 0}, {3, 12}, {4, 13}, {5, 103}, {11, 1}, {12, 1}, {15, 25}})});
  for (bool h : side.hold) EXPECT_FALSE(h) << "the holds are cleared after the deal";
  // Eight bytes hold two cards and no phase, so the missing cards go out as zeros and the button
  // is DEAL again. The absence of words 11 and 12 from the expected row shows that the cleared
  // holds are not sent.
  rig.Record(277, wt::GambleMsg(26, DataOf({4, 5}, 8)));
  rig.ui.Frame(machines);
  Click("DEAL", machines);
  EXPECT_EQ(rig.TakeRaw(), Rows{Gamble({{0, 26}, {1, 4}, {2, 5}, {15, 25}})}) << "the no-data state deals";
}

TEST_F(Ship, MachineCommandsGoOutAsTheirRows) {
  // Gives the lab's four slots contents before the cases run; the put and take rows below carry
  // the lab, the slot counted from 0 and the hand.
  rig.Record(327, wt::LabMsg({5, 7, 0, 0xFFFFFFFFu}, {9, 0, 3, 0}));
  const struct {
    const char* what;
    const char* tab;                                         // shown first
    std::vector<std::pair<std::string, const char*>> typed;  // field (and "#n": its n-th of that label), text
    std::vector<std::string> clicks;
    Rows raw, said;
  } cases[] = {
      {"credits, right hand, the first game", "Gambling", {}, {"INSERT CREDITS"}, {"273 {26, 35}"}, {}},
      {"credits, left hand", "Gambling", {}, {"left hand", "INSERT CREDITS"}, {"273 {26, 34}"}, {}},
      {"slots", "Gambling", {}, {"Slots", "INSERT CREDITS"}, {"273 {27, 34}"}, {}},
      {"the first bet", "Gambling", {}, {"SET BET"}, {"274 {27, 10}"}, {}},
      {"a bet below 1", "Gambling", {{"bet", "-5"}}, {"SET BET"}, {"274 {27, 0}"}, {}},
      {"cash out and done", "Gambling", {}, {"CASH OUT", "DONE"}, {"276 {27}", "277 {27}"}, {}},
      {"the first lab", "Genetics lab", {}, {"OPEN"}, {"327 {0, 832}"}, {}},
      {"lab 900", "Genetics lab", {{"lab id", "900"}}, {"OPEN"}, {"327 {0, 900}"}, {}},
      {"put on slot 3, take from slot 1",
       "Genetics lab",
       {},
       {"PUT (R hand)#2", "TAKE (R hand)#0", "TAKE (R hand)#3"},
       {"328 {900, 2, 35}", "329 {900, 0, 35}", "329 {900, 3, 35}"},
       {}},
      {"the lab's steps",
       "Genetics lab",
       {},
       {"SYNTHESIZE", "HEAT", "IRRADIATE", "ANALYZE", "CLEAR"},
       {"330 {0, 2}", "330 {0, 3}", "330 {0, 4}", "330 {0, 5}", "330 {0, 6}"},
       {}},
      {"probe and hypo",
       "Genetics lab",
       {{"target id", "77"}},
       {"SAMPLE (probe in hand)", "right hand", "INJECT (hypo in hand)", "/genome"},
       {"349 {0, 34, 77}", "235 {0, 35, 77}"},
       {"-1 /genome"}},
      {"row 3 at 250",
       "Shop owner",
       {{"shop npc id", "61"}, {"row", "3"}, {"price", "250"}},
       {"SET PRICE"},
       {"321 {61, 41, 250, 0}"},
       {}},
      {"row -2", "Shop owner", {{"row", "-2"}}, {"SET PRICE"}, {"321 {61, 38, 250, 0}"}, {}},
      {"price 0", "Shop owner", {{"price", "0"}}, {"SET PRICE"}, {"321 {61, 38, 0, 0}"}, {}},
      {"the top row", "Shop owner", {{"row", "2147483647"}}, {"SET PRICE"}, {"321 {61, 2147483685, 0, 0}"}, {}},
      {"cancel and pay",
       "Shop owner",
       {},
       {"OWNER CANCEL (take stock back)", "What does it pay (R hand)?"},
       {"320 {61}", "159 {61, 35}"},
       {}},
      {"the broker",
       "Shop owner",
       {{"broker npc", "70"}, {"row#1", "4"}},
       {"TAKE ASSIGNMENT (R hand)", "/bounty"},
       {"262 {70, 4, 35, 0}"},
       {"-1 /bounty"}},
      {"a negative broker row",
       "Shop owner",
       {{"row#1", "-1"}},
       {"TAKE ASSIGNMENT (R hand)"},
       {"262 {70, 4294967295, 35, 0}"},
       {}},
  };
  // The n-th item of a label ("label#n"), the first without "#".
  const auto item = [&](const std::string& wanted) {
    // Only a "#" with a digit after it is an index, so "row#1" means the second item labelled
    // "row", and a hidden label such as "##ct" is looked up as it stands. The length is checked
    // before the next character is read. A missing item gives (-1, -1), which the callers assert
    // against.
    const std::size_t hash = wanted.rfind('#');
    const bool nth = hash != std::string::npos && hash + 1 < wanted.size() && std::isdigit(wanted[hash + 1]);
    const auto found = rig.ui.Find(nth ? wanted.substr(0, hash) : wanted);
    const std::size_t n = nth ? std::stoul(wanted.substr(hash + 1)) : 0;
    return n < found.size() ? found[n].Centre() : ImVec2(-1, -1);
  };
  const char* shown = nullptr;
  // The choices last from case to case: the left hand picked in the second one is why the slots
  // row carries 34 and not 35. Shop rows are sent from 38 up, so row 3 is 41, -2 is held to 0 and
  // gives 38, and the largest int gives 2147483685 without overflow.
  for (const auto& c : cases) {
    if (!shown || std::string(shown) != c.tab) Tab(c.tab, machines);
    shown = c.tab;
    for (const auto& [field, text] : c.typed) {
      const ImVec2 at = item(field);
      ASSERT_GE(at.x, 0) << c.what << ": " << field;
      rig.ui.Click(at.x, at.y, machines);
      rig.ui.Chars(text);
      rig.ui.Frame(machines);
    }
    for (const std::string& click : c.clicks) {
      const ImVec2 at = item(click);
      ASSERT_GE(at.x, 0) << c.what << ": " << click;
      rig.ui.Click(at.x, at.y, machines);
    }
    rig.ui.Frame(machines);
    EXPECT_EQ(rig.TakeRaw(), c.raw) << c.what;
    EXPECT_EQ(rig.TakeSaid(), c.said) << c.what;
  }
  EXPECT_TRUE(rig.ui.Find("+").empty() && rig.ui.Find("-").empty()) << "no step buttons";
}

TEST_F(Ship, TheLabSlotsAndTheRelationsShowTheirRecords) {
  Tab("Genetics lab", machines);
  EXPECT_TRUE(Has(rig.ui.Text(machines), "Input 1: (empty)")) << "no record yet";
  // The first list holds the items and the second their codes. A code of 0 is left out, so the
  // slot's buttons follow straight after item 7, and a slot with item 0 is empty even though its
  // code is 3.
  rig.Record(327, wt::LabMsg({5, 7, 0, 0xFFFFFFFFu}, {9, 0, 3, 0}));
  std::string text = rig.ui.Text(machines);
  for (const char* line :
       {"Input 1: item 5 code 9", "Input 2: item 7 [", "Input 3: (empty)", "Output 4: item 4294967295 ["})
    EXPECT_TRUE(Has(text, line)) << line << "\n" << text;
  EXPECT_EQ(rig.ui.Find("PUT (R hand)").size(), 4u);

  Tab("Relations", machines);
  rig.Record(310, wt::RelationsMsg({{3, "Star League %s%n", -20}, {0, "unused", 5}, {9, "Traders", 2147483647}}));
  text = rig.ui.Text(machines);
  char line[64];
  // Names are padded to 28 characters with the standing after them, which the test builds with the
  // same pattern. The longest line is 28 characters, a space and at most 11 for the number, well
  // within 64.
  std::snprintf(line, sizeof line, "%-28s %d", "Star League %s%n", -20);
  EXPECT_EQ(LineOf(text, line), line) << text;
  std::snprintf(line, sizeof line, "%-28s %d", "Traders", 2147483647);
  EXPECT_EQ(LineOf(text, line), line) << text;
  EXPECT_FALSE(Has(text, "unused"));
}

TEST_F(Ship, TheFactionChoiceOutlivesTheWindowAndItsState) {
  Tab("Relations", machines);
  Type("faction id", "12", machines);
  Click("enemies", machines);
  Click("REQUEST", machines);
  EXPECT_EQ(rig.TakeRaw(), Rows{"310 {12, 0, 1, 0}"});
  rig.ui.Frames(3);  // closed
  // A second ShipSide has none of the first one's fields, so the values can only come from state
  // kept outside it. Undrawn frames in between show that closing the window does not reset them.
  ui::ShipSide other;
  const Draw reopened = [&] { other.Machines(rig.session, scale, &machinesOpen); };
  rig.ui.Frames(2, reopened);
  Click("REQUEST", reopened);
  EXPECT_EQ(rig.TakeRaw(), Rows{"310 {12, 0, 1, 0}"}) << "another window state, the same choice";
  // Since the choice lasts for the whole program run, this also puts it back to faction 0 and
  // allies for whatever draws the window next.
  Type("faction id", "0", reopened);
  Click("allies", reopened);
  Click("REQUEST", reopened);
  EXPECT_EQ(rig.TakeRaw(), Rows{"310 {0, 0, 0, 0}"});
}

// ---- the field window ----

// An object at (x, z) hundredths of a tile with a model number (people: a name).
wt::Bytes Thing(std::uint32_t kind, std::uint32_t id, std::int32_t x, std::int32_t z, std::uint32_t model = 0,
                const std::string& first = "", const std::string& last = "") {
  // Kind 5 is a person and is recognised by name, so no model is written for it. For the other
  // kinds the model goes in 132 bytes after the object's start at byte 8.
  wt::Bytes p = wt::ObjectAt(kind, id, x, z, first, last);
  if (kind != 5) wt::Put(p, 8 + 132, model);
  return p;
}

// The field's rows as drawn, in order.
Rows FieldRows(const test::ImGuiHarness& ui) {
  Rows rows;
  // The rows are picked out by the hidden "###near" part of their label, and Shows gives back what
  // the player reads. Renaming that id in the window would make this list empty.
  for (const auto& i : ui.Items())
    if (i.label.find("###near") != std::string::npos) rows.push_back(test::Shows(i.label));
  return rows;
}

TEST_F(Ship, TheFieldListsOthersWithinTheRadiusNearestFirst) {
  rig.Record(115, Thing(5, kShip + 1, 0, 0, 0, "Ada", "Vance"));  // the player
  EXPECT_TRUE(Has(rig.ui.Text(field), "Nothing within that radius."));
  // The radius is inclusive: 1000 hundredths are exactly 10 tiles and are listed, 1001 are not.
  // The object at (-707, 707) is about 999.85 away, so it reads 10.0 too but sorts ahead of the
  // exact one.
  rig.Record(115, Thing(3, 10, 1000, 0));   // exactly 10 tiles
  rig.Record(115, Thing(3, 11, 0, -1001));  // 10.01
  rig.Record(115, Thing(5, 12, 300, -400, 0, "Bo %s", "Rix"));
  rig.Record(115, Thing(1, 13, -600, 0, 512));
  rig.Record(115, Thing(7, 14, -707, 707, 9002));
  // Coordinates at both ends of the int range. Their differences and squares overflow 32-bit
  // arithmetic, and a wrapped distance could look small enough to be listed; the object must stay
  // out at each radius tested.
  rig.Record(115, Thing(2, 15, 2147483647, -2147483647 - 1));
  const struct {
    const char* what;
    float radius;
    bool people;
    Rows rows;
  } cases[] = {
      {"the first radius",
       10,
       false,
       {"object type 512   kind 1   6.0 tiles", "object type 9002   kind 7   10.0 tiles",
        "object type 0   kind 3   10.0 tiles"}},
      {"with people",
       10,
       true,
       {"Bo %s Rix   kind 5   5.0 tiles", "object type 512   kind 1   6.0 tiles",
        "object type 9002   kind 7   10.0 tiles", "object type 0   kind 3   10.0 tiles"}},
      {"the radius past 10.01",
       10.02f,
       false,
       {"object type 512   kind 1   6.0 tiles", "object type 9002   kind 7   10.0 tiles",
        "object type 0   kind 3   10.0 tiles", "object type 0   kind 3   10.0 tiles"}},
      {"5 tiles", 5, true, {"Bo %s Rix   kind 5   5.0 tiles"}},
      {"within nothing", 4.9f, true, {}},
  };
  for (const auto& c : cases) {
    side.nearbyRadius = c.radius;
    side.showPeople = c.people;
    const std::string text = rig.ui.Text(field);
    Rows rows = FieldRows(rig.ui);
    if (c.rows.size() == 4 && !c.people) std::sort(rows.end() - 2, rows.end());  // 10.0 and 10.01: no order kept
    EXPECT_EQ(rows, c.rows) << c.what;
    EXPECT_EQ(Has(text, "Nothing within that radius."), c.rows.empty()) << c.what;
    EXPECT_FALSE(Has(text, "Ada Vance")) << c.what << ": never the player";
  }
  side.nearbyRadius = 10;
  side.showPeople = false;
  rig.ui.Frame(field);
  Click("people", field);
  EXPECT_TRUE(side.showPeople);
  EXPECT_TRUE(Has(rig.ui.Text(field), "{ 10.000 } radius (tiles) [x] people"));
}

TEST_F(Ship, TheFieldCommandsGoToThePickedObjectWhileItIsListed) {
  rig.Record(115, Thing(1, 13, -600, 250, 512));
  rig.ui.Frame(field);
  Click("REQUEST APPROACH", field);
  Click("LAND / TAKE OFF", field);
  EXPECT_EQ(rig.TakeRaw(), (Rows{"206 {0}", "144 {0, 0}"}));
  const char* buttons[] = {"BOARD", "LEAVE", "SEARCH / BUTCHER", "USE", "EXAMINE", "GO TO"};
  for (const char* b : buttons) {
    ASSERT_EQ(rig.ui.Find(b).size(), 1u) << b;
    // The buttons are drawn even when nothing is picked, only disabled. Clicking them as well
    // proves that they send nothing and start no walk.
    EXPECT_TRUE(rig.ui.Find(b)[0].disabled) << b << ": nothing picked";
    Click(b, field);
  }
  EXPECT_EQ(rig.TakeRaw(), Rows{});
  EXPECT_FALSE(rig.session.walkPending);

  // The label is the row as shown: 600 and 250 hundredths give a distance of 650, so 6.5 tiles.
  // Picking the row stores the object's id, which the commands below carry.
  Click("object type 512   kind 1   6.5 tiles", field);
  EXPECT_EQ(side.nearbySel, 13u);
  for (const char* b : buttons) {
    EXPECT_FALSE(rig.ui.Find(b)[0].disabled) << b;
    Click(b, field);
  }
  EXPECT_EQ(rig.TakeRaw(), (Rows{"132 {13, 1, 0}", "132 {13, 0, 0}", "221 {13}", "118 {13}", "129 {13}"}));
  // GO TO queues no row of its own, as the five rows above show. It leaves a walk request in the
  // session with the object's x and z, height 0 and path finding on.
  EXPECT_TRUE(rig.session.walkPending);
  EXPECT_EQ(rig.session.walkX, -600);
  EXPECT_EQ(rig.session.walkY, 0);
  EXPECT_EQ(rig.session.walkZ, 250);
  EXPECT_TRUE(rig.session.walkPathFind);
  EXPECT_EQ(rig.session.walkMode, 0);

  // The same id is recorded again farther away, at about 1128 hundredths against a radius of 10
  // tiles. The pick has to be dropped before the buttons are drawn, or they would stay usable for
  // one more frame.
  rig.Record(115, Thing(1, 13, -1100, 250, 512));  // 11.3 tiles
  rig.ui.Frame(field);
  EXPECT_EQ(side.nearbySel, 0u) << "out of the radius";
  for (const char* b : buttons) EXPECT_TRUE(rig.ui.Find(b)[0].disabled) << b << ": in the same frame";
}

TEST_F(Ship, NamesWithHashMarksShowWholeOneRowEach) {
  // In a Dear ImGui label "##" hides the rest and "###" replaces the id. Names used as labels
  // unchanged would be cut short, and two people with the same "###x" would share one id, so a
  // click could not tell them apart.
  rig.Record(115, Thing(5, 12, 300, -400, 0, "Bo##Rix", "###x"));
  rig.Record(115, Thing(5, 13, -600, 0, 0, "Bo##Rix", "###x"));
  rig.Record(338, wt::MarketMsg(0, {{1, 0, 0, 0, 0, 0, "Ores##1", ""}, {1, 1, 0, 0, 0, 0, "Ores##2", ""}}));
  const struct {
    const char* what;
    const Draw& draw;
    const char* id;
    Rows rows;
  } cases[] = {
      {"two people of one name",
       field,
       "###near",
       {"Bo##Rix ###x   kind 5   5.0 tiles", "Bo##Rix ###x   kind 5   6.0 tiles"}},
      {"market groups", economy, "###group", {"[+] Ores##1 (0)", "[+] Ores##2 (0)"}},
  };
  side.showPeople = true;
  Tab("Galactic marketplace", economy);
  for (const auto& c : cases) {
    rig.ui.Frame(c.draw);
    const std::string text = test::Plain(rig.ui.Text(c.draw));
    Rows shown;
    std::vector<unsigned> ids;
    for (const auto& it : rig.ui.Items())
      if (it.label.find(c.id) != std::string::npos) {
        shown.push_back(test::Shows(it.label));
        ids.push_back(it.id);
      }
    EXPECT_EQ(shown, c.rows) << c.what;
    for (const std::string& r : c.rows) EXPECT_TRUE(Has(text, r)) << c.what << ": " << r << " in\n" << text;
    ASSERT_EQ(ids.size(), 2u) << c.what;
    EXPECT_NE(ids[0], ids[1]) << c.what;
    // The second row is clicked by id because both people have the same name. The picked object 13
    // and market mask 2 (the bit of group 1) then show that the click reached the second row and
    // not the first.
    ASSERT_TRUE(rig.ui.ClickId(ids[1], c.draw));
    rig.ui.Frame(c.draw);
  }
  EXPECT_EQ(side.nearbySel, 13u) << "the second person";
  EXPECT_EQ(side.marketOpen, 2u) << "the second group's bit";
}

TEST_F(Ship, OfSeventyFiveObjectsInRangeTheNearestSixtyAreListed) {
  // 37 and 75 have no common factor, so i * 37 % 75 takes each value from 0 to 74 once in a
  // shuffled order. The objects arrive unsorted at 0.1 to 7.5 tiles, all within the radius, and
  // the list has to do the sorting before it cuts at sixty.
  for (std::uint32_t i = 0; i < 75; ++i)
    rig.Record(115, Thing(3, 100 + (i * 37) % 75, static_cast<std::int32_t>(10 * ((i * 37) % 75) + 10), 0));
  rig.ui.Frame(field);
  // Object 170 lies 7.1 tiles away, inside the radius but beyond the sixtieth row at 6.0. Being in
  // range is therefore not enough to stay picked; the row has to be listed.
  side.nearbySel = 170;  // among the farther fifteen
  rig.ui.Frame(field);
  const Rows rows = FieldRows(rig.ui);
  ASSERT_EQ(rows.size(), 60u);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    char tiles[32];  // object 100 + i lies (i + 1) tenths of a tile away
    std::snprintf(tiles, sizeof tiles, "   %.1f tiles", (10.0 * static_cast<double>(i) + 10) / 100);
    EXPECT_TRUE(Has(rows[i], tiles)) << rows[i];
  }
  EXPECT_EQ(side.nearbySel, 0u) << "a row not drawn cannot stay picked";
  EXPECT_TRUE(rig.ui.Find("GO TO")[0].disabled);
}

// ---- hostile records ----

TEST_F(Ship, HostileRecordsDrawInEveryWindowAndTab) {
  Aboard();
  rig.ui.Step(0.5f);
  struct Shape {
    const char* what;
    std::function<wt::Bytes(std::size_t full)> make;
  };
  const std::string pattern = "%s%n%x%";
  // Each shape is made from a message's full size. The cut in the middle adds 3 bytes so that the
  // end does not fall on a word boundary. The 0xFF shapes give the largest counts and lengths, and
  // as neither they nor the format texts hold a zero byte, reading a text must stop at the field's
  // end.
  const Shape shapes[] = {
      {"empty", [](std::size_t) { return wt::Bytes(); }},
      {"one byte", [](std::size_t) { return wt::Bytes(1, 0xFF); }},
      {"cut in the middle", [](std::size_t full) { return wt::Bytes(full / 2 + 3, 0xFF); }},
      {"cut one short", [](std::size_t full) { return wt::Bytes(full - 1, 0xFF); }},
      {"all 0xFF", [](std::size_t full) { return wt::Bytes(full, 0xFF); }},
      {"all 0xFF and longer", [](std::size_t full) { return wt::Bytes(full + 999, 0xFF); }},
      {"format texts",
       [&](std::size_t full) {
         wt::Bytes b(full, 0);
         // The seven-character pattern fills the whole record, numbers and lengths included, so
         // the counts are arbitrary large values and the texts are format sequences at the same
         // time.
         for (std::size_t i = 0; i < full; ++i) b[i] = static_cast<std::uint8_t>(pattern[i % pattern.size()]);
         return b;
       }},
  };
  const struct {
    std::uint32_t id;
    std::size_t full;
  } ids[] = {{279, 4},    {231, 3632}, {255, 1540}, {219, 2716}, {222, 2156}, {354, 404},
             {170, 320},  {223, 7180}, {111, 3340}, {133, 64},   {322, 76},   {250, 692},
             {338, 7016}, {277, 72},   {327, 400},  {310, 1120}, {115, 208}};
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(shape.what);
    for (const auto& id : ids) rig.Record(id.id, shape.make(id.full));
    pumpComputer = pumpEconomy = true;
    // Draws all five windows and the pump in one frame, so each damaged record is read by
    // everything that uses it, and the tab names below are found whichever window they belong to.
    const Draw all = [&] {
      pump();
      routes();
      computer();
      economy();
      machines();
      field();
    };
    side.showPeople = true;
    side.nearbyRadius = 30;
    // Twelve frames of half a second cover 6 s, longer than the five-second polls and the
    // four-second route poll, so the timed requests come due with the damaged records in place
    // too.
    rig.ui.Frames(12, all);
    // Gambling comes last on purpose: the loop after it switches the game in the state, and that
    // panel is only drawn while its tab is the one shown.
    for (const char* tab : {"Assignment", "Crew roster", "Executive", "Ship's log", "Fleet DataBank", "Database",
                            "Colonial administration", "Galactic marketplace", "Starship construction", "Genetics lab",
                            "Shop owner", "Relations", "Gambling"}) {
      ASSERT_TRUE(ClickTab(tab, all)) << tab;
      rig.ui.Frames(2, all);
    }
    for (int game : {26, 27}) {
      side.game = game;
      rig.ui.Frames(2, all);
    }
    // The queued output is dropped unread, because its contents depend on the damaged values. What
    // the test asks is that drawing gets through each shape and that every tab can still be found
    // and clicked.
    rig.TakeRaw();
    rig.TakeBytes();
    rig.TakeSaid();
  }
}

}  // namespace
