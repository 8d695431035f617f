// The ship-side windows in the headless interface harness with a session that never logs in: the pump's polls and
// comm lines, the shared frame and console output pane, the ship computer's tabs and commands and the navigation
// routes window, read back as the rows the session queued; and every window over hostile records.
#include <gtest/gtest.h>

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
#include "ui/windows/Windows.h"

namespace {

using Draw = test::ImGuiHarness::Draw;
using Rows = std::vector<std::string>;

constexpr std::uint32_t kShip = 4242;
constexpr const char* kComputer = "Ship Computer - DSARS";
constexpr const char* kRoutes = "Navigation Routes";

ImU32 Packed(float r, float g, float b) { return ImGui::ColorConvertFloat4ToU32(ImVec4(r, g, b, 1)); }

// A byte record as the rig's golden rows show it.
std::string Row(std::uint32_t id, const wt::Bytes& b) {
  std::string row = std::to_string(id) + " [";
  for (std::size_t i = 0; i < b.size(); ++i) {
    char hex[4];
    std::snprintf(hex, sizeof hex, "%02x", b[i]);
    row += (i ? " " : "") + std::string(hex);
  }
  return row + "]";
}

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class Ship : public testing::Test {
 public:
  Ship() : rig(1280, 1700) {
    rig.session.world.SetOwnId(kShip + 1);
    computer = [this] {
      Tall(kComputer);
      side.Computer(rig.session, scale, &computerOpen);
    };
    routes = [this] {
      Tall(kRoutes);
      side.Routes(rig.session, scale, &routesOpen);
    };
    pump = [this] { side.Pump(rig.session, pumpComputer, pumpEconomy); };
  }

  // Room for every row of the longest tab.
  void Tall(const char* title) {
    if (tall && ImGui::FindWindowByName(title)) ImGui::SetWindowSize(title, ImVec2(1000, 1600));
  }
  void Aboard() { rig.Record(111, wt::OwnShipRecord(kShip, "Kestrel")); }
  // The active child window whose name holds this id.
  static ImGuiWindow* Pane(const char* id) {
    for (ImGuiWindow* w : GImGui->Windows)
      if (w->Active && w->Name && std::string(w->Name).find(id) != std::string::npos) return w;
    return nullptr;
  }
  static ImGuiWindow* Shown(const char* name) {
    ImGuiWindow* w = ImGui::FindWindowByName(name);
    return w && w->Active ? w : nullptr;
  }
  // Vertices of the last frame in exactly this colour.
  int Coloured(ImU32 col) const {
    int n = 0;
    ImDrawData* d = rig.ui.Data();
    for (int i = 0; d && i < d->CmdListsCount; ++i)
      for (const ImDrawVert& v : d->CmdLists[i]->VtxBuffer) n += v.col == col;
    return n;
  }
  void Click(const std::string& label, const Draw& draw) { ASSERT_TRUE(rig.ui.Click(label, draw)) << label; }
  // Clicks a tab (the harness records no rectangle for tabs: their bar's layout gives it).
  bool ClickTab(const std::string& label, const Draw& draw) {
    const auto found = rig.ui.Find(label);
    if (found.empty()) return false;
    ImGuiContext& g = *ImGui::GetCurrentContext();
    for (int i = 0; i < g.TabBars.GetMapSize(); ++i) {
      ImGuiTabBar* bar = g.TabBars.TryGetMapData(i);
      const ImGuiTabItem* tab = bar ? ImGui::TabBarFindTabByID(bar, found[0].id) : nullptr;
      if (!tab) continue;
      rig.ui.Click(bar->BarRect.Min.x + tab->Offset - bar->ScrollingAnim + tab->Width / 2, bar->BarRect.GetCenter().y,
                   draw);
      rig.ui.Frame(draw);
      return true;
    }
    return false;
  }
  // Shows a tab of the computer; what the clicks queued is dropped.
  void Tab(const char* tab) {
    rig.ui.Frames(2, computer);
    ASSERT_TRUE(ClickTab(tab, computer)) << tab;
    rig.TakeRaw();
  }
  // Types into a field: a click (an int field selects its whole text), the characters, a frame.
  void Type(const std::string& field, const char* text, const Draw& draw) {
    Click(field, draw);
    rig.ui.Chars(text);
    rig.ui.Frame(draw);
  }
  // Types into a text field in place of what it holds.
  void Retype(const std::string& field, const char* text, const Draw& draw) {
    Click(field, draw);
    rig.ui.Key(ImGuiMod_Ctrl, true);
    rig.ui.Key(ImGuiKey_A, true);
    rig.ui.Frame(draw);
    rig.ui.Key(ImGuiKey_A, false);
    rig.ui.Key(ImGuiMod_Ctrl, false);
    rig.ui.Chars(text);
    rig.ui.Frame(draw);
  }

  test::WindowRig rig;
  ui::ShipSide side;
  float scale = 1.0f;
  bool tall = true;
  bool computerOpen = true, routesOpen = true;
  bool pumpComputer = false, pumpEconomy = false;
  Draw computer, routes, pump;
};

// ---- the pump ----

TEST_F(Ship, TheAssignmentIsAskedForOnOpeningThenEveryFiveSecondsWhileOpen) {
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
  side.economyTab = 1;
  std::vector<std::pair<int, std::string>> sent;
  for (int t = 8; t <= 13; ++t) {
    rig.ui.Frame(pump);
    for (const std::string& row : rig.TakeRaw()) sent.emplace_back(t, row);
  }
  EXPECT_EQ(sent, (std::vector<std::pair<int, std::string>>{{12, "250 {0, 0, 0, 0}"}}));
}

TEST_F(Ship, CommLinesArePostedInOrderAsTheirFrequencyOnce) {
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
  } cases[] = {{kComputer, computer, 760, 560}, {kRoutes, routes, 700, 520}};
  rig.ui.Size(1800, 1200);
  for (const auto& c : cases) {
    rig.ui.Frames(2, c.draw);
    ImGuiWindow* w = Shown(c.title);
    ASSERT_NE(w, nullptr) << c.title;
    EXPECT_EQ(w->Size.x, c.w * 1.5f) << c.title;
    EXPECT_EQ(w->Size.y, c.h * 1.5f) << c.title;
    int bg = 0;
    for (const ImDrawVert& v : w->DrawList->VtxBuffer)
      bg += v.col == ImGui::ColorConvertFloat4ToU32(ImVec4(0.012f, 0.024f, 0.047f, 0.97f));
    EXPECT_GT(bg, 0) << c.title << ": the console look's background";
  }
}

TEST_F(Ship, ACollapsedWindowSendsNothingAndLeavesNoStyleOnTheStacks) {
  Aboard();
  Tab("Crew roster");
  rig.ui.Step(5);
  rig.ui.Frame(routes);  // past the routes timer: the next shown frame would poll
  rig.TakeRaw();
  const struct {
    const char* title;
    Draw draw;
    const char* shownRow;  // what the body sends when shown
  } cases[] = {{kComputer, computer, "223 {19, 4242, 0, 0}"}, {kRoutes, routes, "354 {}"}};
  for (const auto& c : cases) {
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
    EXPECT_EQ(rig.TakeRaw(), Rows{c.shownRow}) << c.title << " shown again";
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
  } cases[] = {{"##rtout", routes, nullptr}, {"##exout", computer, "Executive"}};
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
    EXPECT_EQ(Pane(c.pane)->Size.y, 90 * scale) << c.pane;
  }
  // At scale 1 the eight lines overflow the pane, which shows the newest.
  scale = 1;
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
    rig.Record(231, wt::AssignmentMsg({"Patrol %s%n", "", "Sector 7"}, {{c.state, "Reach %s%n Vega"}}));
    const std::string text = rig.ui.Text(computer);
    EXPECT_FALSE(Has(text, "waiting for")) << c.state;
    EXPECT_TRUE(Has(text, "Patrol %s%n")) << c.state;
    EXPECT_TRUE(Has(text, "Sector 7")) << c.state;
    EXPECT_TRUE(Has(text, c.line)) << c.state << "\n" << text;
    for (ImU32 col : {green, red, neutral}) EXPECT_EQ(Coloured(col) > 0, col == c.col) << c.state;
  }
  EXPECT_TRUE(rig.ui.Find("Ask").empty());
  Click("1) Request assignment / next step", computer);
  EXPECT_EQ(rig.TakeRaw(), Rows{"230 {}"});
}

TEST_F(Ship, TheRosterIsAskedForEveryFrameItShowsAndNamesPositionsAndStatus) {
  Tab("Crew roster");
  rig.ui.Frames(5, computer);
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
  const std::string fill19 = "ABCDEFGHIJKLMNOPQRS";
  wt::Bytes name(24, 0);
  wt::Put(name, 0, kShip);
  wt::PutS(name, 4, fill19);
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
  for (const auto& c : cases) {
    for (const auto& [field, text] : c.typed) {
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
  for (std::size_t i = 0; i < at.size(); ++i) {
    EXPECT_EQ(at[i].max.x - at[i].min.x, 150) << names[i];
    EXPECT_EQ(at[i].min.x, at[i % 4].min.x) << names[i] << ": column " << i % 4;
    EXPECT_EQ(at[i].min.y, at[i - i % 4].min.y) << names[i] << ": row " << i / 4;
  }
  EXPECT_LT(at[3].min.y, at[4].min.y);
  EXPECT_LT(at[7].min.y, at[8].min.y);
}

TEST_F(Ship, NotAboardTheShipBoundCommandsSendNothing) {
  Tab("Executive");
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
    Click(button, computer);
    EXPECT_EQ(rig.TakeRaw(), Rows{row}) << button;
  }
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
  const std::string term60 = std::string(47, 'v') + "\xE2\x82\xAC" + std::string(10, 'w');  // the euro sign at 47
  auto record = [](std::uint32_t page, const std::string& term) {
    wt::Bytes b(64, 0);
    wt::Put(b, 0, page);
    wt::PutS(b, 8, term);
    return b;
  };
  Type("##term", "Vega", computer);
  rig.ui.Key(ImGuiKey_Enter, true);
  rig.ui.Frame(computer);
  rig.ui.Key(ImGuiKey_Enter, false);
  rig.ui.Frame(computer);
  EXPECT_EQ(rig.TakeBytes(), Rows{Row(222, record(0, "Vega"))}) << "Enter in the field";
  Retype("##term", term60.c_str(), computer);
  Click("Search", computer);
  EXPECT_EQ(rig.TakeBytes(), Rows{Row(222, record(0, std::string(47, 'v')))}) << "cut before the euro sign";
  Retype("##term", std::string(60, 'x').c_str(), computer);
  Click("Search", computer);
  EXPECT_EQ(rig.TakeBytes(), Rows{Row(222, record(0, std::string(48, 'x')))}) << "60 characters go as 48";

  EXPECT_TRUE(rig.ui.Find("More ...").empty()) << "no entry yet";
  rig.Record(222, wt::DatabaseMsg(true, 3, "Vega ##III %s", "A blue %n star."));
  const std::string text = rig.ui.Text(computer);
  EXPECT_TRUE(Has(text, "Vega ##III %s")) << "the title whole\n" << text;
  EXPECT_TRUE(Has(text, "A blue %n star."));
  Click("More ...", computer);
  EXPECT_EQ(rig.TakeBytes(), Rows{Row(222, record(4, std::string(48, 'x')))});
  rig.Record(222, wt::DatabaseMsg(false, 0, "gone", "gone"));
  EXPECT_FALSE(Has(rig.ui.Text(computer), "gone"));
}

// ---- the routes window ----

TEST_F(Ship, NotAboardTheRoutesWindowSaysSoAndPollsNothing) {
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
  rig.Record(354, wt::RouteMsg(3, {{0, 10, 20, 30, 1}, {3, -5, 0, 7, 2}, {4, 1, 2, 3, 0}, {7, 9, 9, 9, 4000000000u}}));
  text = rig.ui.Text(routes);
  EXPECT_TRUE(Has(text, "current: 4"));
  const char* rows[][4] = {{"1", "in-system", "10 20 30", "done"},
                           {"4", "system 2", "-5 0 7", "current"},
                           {"5", "in-system", "1 2 3", "pending"},
                           {"8", "system 4000000000", "9 9 9", "pending"}};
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
  rig.ui.Click(engage[2].Centre().x, engage[2].Centre().y, routes);
  EXPECT_EQ(rig.TakeRaw(), Rows{"191 {4, 4, 0, 0}"}) << "the third row is waypoint 5";
  rig.Record(354, wt::RouteMsg(0, {{0, 1, 1, 1, 0}, {1, 2, 2, 2, 0}, {2, 3, 3, 3, 0}}));
  rig.ui.Frame(routes);
  const auto three = rig.ui.Find("ENGAGE");
  ASSERT_EQ(three.size(), 3u);
  rig.ui.Click(three[2].Centre().x, three[2].Centre().y, routes);
  EXPECT_EQ(rig.TakeRaw(), Rows{"191 {4, 2, 0, 0}"});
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

// ---- hostile records ----

TEST_F(Ship, HostileRecordsDrawInEveryWindowAndTab) {
  Aboard();
  rig.ui.Step(0.5f);
  struct Shape {
    const char* what;
    std::function<wt::Bytes(std::size_t full)> make;
  };
  const std::string pattern = "%s%n%x%";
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
         for (std::size_t i = 0; i < full; ++i) b[i] = static_cast<std::uint8_t>(pattern[i % pattern.size()]);
         return b;
       }},
  };
  const struct {
    std::uint32_t id;
    std::size_t full;
  } ids[] = {{279, 4},   {231, 3632}, {255, 1540}, {219, 2716}, {222, 2156},
             {354, 404}, {170, 320},  {223, 7180}, {111, 3340}, {133, 64}};
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(shape.what);
    for (const auto& id : ids) rig.Record(id.id, shape.make(id.full));
    pumpComputer = pumpEconomy = true;
    rig.ui.Frames(12, [&] {
      pump();
      routes();
      computer();
    });
    for (const char* tab : {"Assignment", "Crew roster", "Executive", "Ship's log", "Fleet DataBank", "Database"}) {
      ASSERT_TRUE(ClickTab(tab, computer)) << tab;
      rig.ui.Frames(2, [&] {
        pump();
        routes();
        computer();
      });
    }
    rig.TakeRaw();
    rig.TakeBytes();
    rig.TakeSaid();
  }
}

}  // namespace
