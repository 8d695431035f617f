// The shell's own windows in the world, headless: the turbolift keys, ride requests, ride sounds and deck map, the
// medical window's nearby list and sickbay lines, the combat window's rows and commands, and the bridge window's
// state, crew replies, hire line and station grid. The session never starts: its queues are read back.
#include "app/ShellWindows.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "app/TestHooks.h"
#include "core/Log.h"
#include "tests/app/FakePorts.h"
#include "tests/support/ImGuiHarness.h"

namespace {

using test::ImGuiHarness;

// Tests put people and cars into the session's world as records, set flags in the shell, run
// frames through the ImGui harness and then read the visible text, vertex colours, queued commands
// and recorded sounds. Members are initialised in the order they are declared, so `w` must stay
// ahead of `s`, which refers into it.
struct Windows : ::testing::Test {
  ImGuiHarness ui{1280, 960};
  test::WorldShell w;
  app::Shell& s = *w.s;

  void SetUp() override {
    s.scale = 1;
    s.world.deckMode = true;
    s.world.deckCount = 5;
    s.world.deckLevel = 2;
    s.world.deckSide = 8;
    ui.beforeFrame = [] { ui::TestFrame(); };
    ui.Frame();  // builds the fonts
  }
  // A person at (x, z) hundredths with health values.
  void Person(std::uint32_t id, int x, int z, const std::string& first, std::uint32_t max = 0, std::uint32_t dmg = 0,
              std::uint32_t stun = 0) {
    // Positions and health go into the raw record at fixed byte offsets: 24 and 32 for x and z, 80
    // for maximum health, 92 for damage and 96 for stun. Recording an id again updates that
    // person, which is how a test heals someone.
    wt::Bytes r = wt::PersonRecord(first, "");
    wt::Put(r, 24, static_cast<std::uint32_t>(x));
    wt::Put(r, 32, static_cast<std::uint32_t>(z));
    wt::Put(r, 80, max);
    wt::Put(r, 92, dmg);
    wt::Put(r, 96, stun);
    s.session.world.Record(115, wt::Obj(5, id, r));
  }
  // A lift car standing at its target height.
  void Car(std::uint32_t id, int x, int z, int target) {
    // Offsets 28 and 64 hold the current and the target height. Giving both the same value makes
    // the car stand still at its level.
    wt::Bytes r = wt::Zeros(140);
    wt::Put(r, 24, static_cast<std::uint32_t>(x));
    wt::Put(r, 28, static_cast<std::uint32_t>(target));
    wt::Put(r, 32, static_cast<std::uint32_t>(z));
    wt::Put(r, 64, static_cast<std::uint32_t>(target));
    wt::Put(r, 132, 9001);
    s.session.world.Record(115, wt::Obj(5, id, r));
  }
  // The bridge and combat windows large enough for every item, once they exist.
  static void Fit() {
    // ImGui ignores a position or size set by name while no such window exists, so this takes
    // effect from the second frame on. The names must equal the window titles exactly.
    for (const char* name : {"Bridge (B)", "Combat (X)"}) {
      ImGui::SetWindowPos(name, ImVec2(0, 0));
      ImGui::SetWindowSize(name, ImVec2(1270, 950));
    }
  }
  void Draw() {
    Fit();
    app::ShellWindows(s);
  }
  void Pass() {
    ui.Frame([&] { Draw(); });
  }
  std::string Text() {
    return ui.Text([&] { Draw(); });
  }
  // Clicks the widget with this visible label through the shell's scripted clicks; false when there is none.
  // `at` gets the point clicked.
  bool Click(const std::string& label, const ImGuiHarness::Draw& draw, ImVec2* at = nullptr) {
    // The counter is static so that marks stay unique across all tests in the process, which share
    // one log.
    static int marks = 0;
    const std::string mark = "---- windows mark " + std::to_string(++marks);
    core::Log("%s", mark.c_str());
    ui.Frame(draw);
    ui::TestClick(label);
    ui.Frames(12, draw);
    // If more than 400 lines follow the mark, it drops out of the tail and the click counts as not
    // found.
    const std::vector<std::string> tail = core::LogTail(400);
    bool after = false;
    for (const std::string& l : tail) {
      // Hits before the mark belong to earlier clicks on the same label and are skipped.
      if (l.find(mark) != std::string::npos) after = true;
      const std::size_t k = l.find("TESTCLICK " + label + " at ");
      if (!after || k == std::string::npos) continue;
      float x = 0, y = 0;
      // The 14 is the length of "TESTCLICK " (10) plus " at " (4). For the label "Set" the numbers
      // therefore start 17 characters after the match.
      if (std::sscanf(l.c_str() + k + 14 + label.size(), "%f,%f", &x, &y) != 2) return false;
      if (at) *at = ImVec2(x, y);
      return true;
    }
    return false;
  }
  bool Click(const std::string& label, ImVec2* at = nullptr) {
    return Click(
        label, [&] { Draw(); }, at);
  }
  std::vector<std::string> Said() const {
    std::vector<std::string> out;
    // Each entry reads as code, space, text, for example "-1 /crew muster".
    for (const net::Session::ChatCmd& c : s.session.chatQueue) out.push_back(std::to_string(c.code) + " " + c.text);
    return out;
  }
  int Count(const std::string& text, const std::string& part) {
    int n = 0;
    // The search resumes one character after each hit, so overlapping matches would count as well.
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
  }
  // Vertices of the last frame in this colour.
  int Coloured(ImU32 col) const {
    // The whole colour including alpha has to match, so a faded version of the same colour is not
    // counted.
    int n = 0;
    ImDrawData* d = ui.Data();
    for (int i = 0; d && i < d->CmdListsCount; ++i)
      for (const ImDrawVert& v : d->CmdLists[i]->VtxBuffer) n += v.col == col;
    return n;
  }
};

// ---- turbolift ----

TEST(LiftGroups, LevelsRoundAtTheHalfAndCarsGoByZThenX) {
  auto car = [](std::uint32_t id, int x, int z, int target) {
    net::World::LiftCar c;
    c.id = id;
    c.x = x;
    c.z = z;
    c.target = target;
    return c;
  };
  // Targets are in hundredths and go to the nearest level: 51, 100 and 149 give level 1, 150 gives
  // level 2 and 49 gives level 0. In level 1, cars 2 and 1 share z = 100 and are ordered by x
  // (300, 500), then car 3 follows with z = 200.
  const auto groups = app::LiftGroups(
      {car(1, 500, 100, 149), car(2, 300, 100, 100), car(3, 100, 200, 51), car(4, 900, 50, 150), car(5, 0, 0, 49)});
  ASSERT_EQ(groups.size(), 3u);
  std::vector<std::uint32_t> one;
  for (const auto& c : groups.at(1)) one.push_back(c.id);
  EXPECT_EQ(one, (std::vector<std::uint32_t>{2, 1, 3})) << "same z by x, then the larger z";
  ASSERT_EQ(groups.at(2).size(), 1u);
  EXPECT_EQ(groups.at(2)[0].id, 4u) << "150 belongs to level 2";
  EXPECT_EQ(groups.at(0)[0].id, 5u);
}

TEST_F(Windows, TurboliftRowsRunFromTheHighestLevelWithDeckNumbers) {
  // The deck number in a key's label is the deck count minus the level: with 5 decks, level 1 is
  // deck 4 and level 3 is deck 2. Car 12 is recorded before car 13 although it lies further right,
  // so the order on screen must come from sorting.
  Car(11, 100, 100, 100);  // level 1, deck 4
  Car(12, 300, 100, 300);  // level 3, deck 2
  Car(13, 200, 100, 300);
  s.session.ownCar = 12;
  s.open.lift = true;
  // The previous car equals the current one, so the pass sees a ride under way and not a new one
  // starting.
  s.ctl.rideWas = 12;
  s.session.liftTarget = 9;  // a request pending: the clicks only find the keys
  ImVec2 low, high, left;
  ASSERT_TRUE(Click("##lcd_11_4", &low));
  ASSERT_TRUE(Click("##lcd_12_2", &high));
  ASSERT_TRUE(Click("##lcd_13_2", &left));
  EXPECT_LT(high.y, low.y) << "the highest level is the first row";
  EXPECT_LT(left.x, high.x) << "x = 200 before x = 300";
  EXPECT_FLOAT_EQ(left.y, high.y);
  EXPECT_EQ(s.session.liftTarget.load(), 9);
}

TEST_F(Windows, ARideRequestOnlyWhenFreeWritesTheCarAndLevel) {
  struct Case {
    const char* what;
    std::uint32_t key;
    bool moving;
    int pending;
    bool sent;
  } cases[] = {
      {"another car", 21, false, -1, true},
      {"the ridden car", 22, false, -1, false},
      {"while the car moves", 21, true, -1, false},
      {"with a request pending", 21, false, 3, false},
  };
  Car(21, 400, 700, 300);
  Car(22, 100, 200, 100);
  // Both cars stay in the world for all cases. Everything a click or the case before may have
  // changed is set again, since a request left pending would block the next one.
  for (const Case& c : cases) {
    s.session.ownCar = 22;
    s.ctl.rideWas = 22;
    s.open.lift = true;
    s.session.carMoving = c.moving;
    // A target of -1 means no request is waiting; any level from 0 up would be a real one.
    s.session.liftTarget = c.pending;
    // Zero is neither car's x or z, so a position still at 0 shows that no request was written.
    s.session.liftX = s.session.liftZ = 0;
    Pass();
    char label[32];
    // Car 21 stands at 300, level 3, which is deck 5 - 3 = 2; car 22 stands at 100, level 1, deck
    // 4.
    std::snprintf(label, sizeof label, "##lcd_%u_%d", c.key, c.key == 21 ? 2 : 4);
    ASSERT_TRUE(Click(label)) << c.what;
    if (c.sent) {
      // The request carries the car's position in hundredths, 400 and 700, but its target as a
      // level, 300 / 100 = 3.
      EXPECT_EQ(s.session.liftX.load(), 400) << c.what;
      EXPECT_EQ(s.session.liftZ.load(), 700) << c.what;
      EXPECT_EQ(s.session.liftTarget.load(), 3) << c.what;
    } else {
      EXPECT_EQ(s.session.liftTarget.load(), c.pending) << c.what;
      EXPECT_EQ(s.session.liftX.load(), 0) << c.what;
    }
    // A ride request lives in the session's lift fields alone; nothing may go into the raw command
    // queue.
    EXPECT_TRUE(w.Queued().empty()) << c.what;
  }
}

TEST_F(Windows, RideSoundsAndTheWindowFollowTheRide) {
  struct Case {
    bool wav;
    // The lists say what must be heard in the two halves of a ride. With `wav` false the wave is
    // still asked for, and sound 1 is added in its place at the start and at the stop.
    std::vector<std::pair<int, float>> startSounds, startWavs, stopSounds, stopWavs;
  } cases[] = {
      {true, {}, {{3046, 0.8f}}, {{8, 0.9f}}, {{16058, 0.9f}}},
      {false, {{1, 0.7f}}, {{3046, 0.8f}}, {{1, 0.7f}, {8, 0.9f}, {1, 0.7f}}, {{16058, 0.9f}}},
  };
  for (const Case& c : cases) {
    w.p->wavOk = c.wav;
    w.p->sounds.clear();
    w.p->wavs.clear();
    w.p->loops.clear();
    s.open.lift = false;
    s.session.ownCar = 5;
    Pass();
    EXPECT_TRUE(s.open.lift) << "a ride start opens the window";
    EXPECT_EQ(w.p->sounds, c.startSounds);
    EXPECT_EQ(w.p->wavs, c.startWavs);
    s.open.lift = false;  // closed by the player: stays closed during the ride
    Pass();
    EXPECT_FALSE(s.open.lift);
    // Only the waves are cleared here. The sounds keep the start's entry, so without waves the
    // stop list reads 1 from the start, then 8, then 1 from the stop.
    w.p->wavs.clear();
    s.session.carMoving = true;
    Pass();
    s.session.carMoving = false;
    Pass();
    EXPECT_EQ(w.p->sounds, c.stopSounds) << "start fallback, moving, stop fallback";
    EXPECT_EQ(w.p->wavs, c.stopWavs);
    // The loop is addressed when movement begins and when it ends, not on each pass; volume 0 is
    // what stops it.
    EXPECT_EQ(w.p->loops, (std::vector<std::pair<int, float>>{{16057, 0.8f}, {16057, 0.0f}}));
    s.open.lift = true;
    // Car id 0 means no ride, so this is the ride's end.
    s.session.ownCar = 0;
    Pass();
    EXPECT_FALSE(s.open.lift) << "the ride end closes the window";
  }
  // Stopping without a ride only stops the loop.
  w.p->wavs.clear();
  w.p->loops.clear();
  s.session.carMoving = true;
  Pass();
  s.session.carMoving = false;
  Pass();
  EXPECT_TRUE(w.p->wavs.empty());
  EXPECT_EQ(w.p->loops.back(), (std::pair<int, float>{16057, 0.0f}));
}

TEST_F(Windows, DeckMapShowsTheOwnLevelAndOnlyFrameTitleAndCarsWithoutTiles) {
  const ImU32 walk = IM_COL32(20, 40, 150, 255), door = IM_COL32(230, 120, 30, 255);
  const ImU32 ridden = IM_COL32(60, 255, 60, 255), frame = IM_COL32(200, 200, 200, 255);
  Car(31, 300, 300, 200);  // level 2, the own level
  s.session.ownCar = 31;
  s.ctl.rideWas = 31;
  s.open.lift = true;
  std::set<int> asked;
  // This map answers 0, no tile, for every cell and notes which levels were asked for. A request
  // for any other level would show up in the set.
  w.p->deckCell = [&](int level, int, int) {
    asked.insert(level);
    return 0;
  };
  ui.Mouse(5, 5);  // over no key
  Pass();
  Pass();
  EXPECT_EQ(asked, std::set<int>{2}) << "no hovered key: the own deck level";
  // Neither count can be negative, so a sum of 0 proves that both colours are absent.
  EXPECT_EQ(Coloured(walk) + Coloured(door), 0);
  EXPECT_GT(Coloured(ridden), 0) << "the car is still drawn";
  EXPECT_GT(Coloured(frame), 0);

  // One row now has tiles: at z = 3, cells with x above 1 return 1, except x = 4, which returns 2.
  // Both the floor and the door colour must then appear.
  w.p->deckCell = [](int, int x, int z) { return z == 3 ? (x == 4 ? 2 : x > 1 ? 1 : 0) : 0; };
  Pass();
  EXPECT_GT(Coloured(walk), 0);
  EXPECT_GT(Coloured(door), 0);
}

// ---- medical ----

TEST_F(Windows, MedicalListsHurtPeopleWithinTwelveTiles) {
  // Remaining health is maximum minus damage: 100 - 10 gives "90 / 100" here, and 50 - 20 gives
  // "30/50" for person 2. That person is (2200 - 1000) / 100 = 12 tiles away, and the limit itself
  // still counts as near.
  Person(1, 1000, 1000, "Own", 100, 10, 5);
  Person(2, 2200, 1000, "Atwelve", 50, 20, 0);  // exactly 12 tiles
  Person(3, 1000, 2210, "Beyond", 50, 20, 0);   // 12.1 tiles
  Person(4, 1100, 1000, "Unhurt", 50, 0, 0);    // neither damage nor stun
  Person(5, 1100, 1100, "", 40, 0, 3);          // stunned, no name
  s.open.medical = true;
  const std::string t = Text();
  EXPECT_NE(t.find("Health 90 / 100"), std::string::npos);
  EXPECT_NE(t.find("Stun 5"), std::string::npos);
  EXPECT_NE(t.find("Atwelve  30/50"), std::string::npos);
  EXPECT_EQ(t.find("Beyond"), std::string::npos);
  EXPECT_EQ(t.find("Unhurt"), std::string::npos);
  EXPECT_NE(t.find("someone  40/40"), std::string::npos);
  EXPECT_EQ(t.find("Nobody nearby is hurt."), std::string::npos);

  Person(5, 1100, 1100, "", 40, 0, 0);  // healed: one row left for the buttons
  // With a single row left, each button label exists once, so the scripted click cannot reach
  // another patient.
  ASSERT_TRUE(Click("Surgery"));
  ASSERT_TRUE(Click("Treat"));
  // The second number is the patient's id, and the third tells surgery (1) from plain treatment
  // (0).
  EXPECT_EQ(w.Queued(), (std::vector<std::string>{"214 2 1 0 0", "214 2 0 0 0"}));
  EXPECT_EQ(w.p->sounds, (std::vector<std::pair<int, float>>{{1, 0.6f}, {1, 0.6f}}));
  ASSERT_TRUE(Click("Treat me (biobed / first aid)"));
  ASSERT_TRUE(Click("Stop"));
  // Care for the player's own character goes out as chat commands, not through the raw queue used
  // for other patients.
  EXPECT_EQ(Said(), (std::vector<std::string>{"-1 /sickbay treat", "-1 /sickbay stop"}));
}

TEST_F(Windows, MedicalWithoutHurtPeopleSaysSo) {
  s.open.medical = true;
  EXPECT_NE(Text().find("Nobody nearby is hurt."), std::string::npos) << "no objects at all";
  Person(1, 0, 0, "Own", 100);
  // This person is hurt and one tile from person 1, so the list would show them if an own object
  // were found to measure from.
  Person(2, 100, 0, "Far", 50, 10);
  s.session.world.SetOwnId(9);  // no own object: nobody can be near
  EXPECT_NE(Text().find("Nobody nearby is hurt."), std::string::npos);
}

TEST_F(Windows, SickbayShowsTheNewestThreeTaggedLinesOfTheLastSixty) {
  net::World& wd = s.session.world;
  wd.PostSystem("", "[VL] Old biobed line");  // pushed out of the last 60 below
  wd.PostSystem("", "[VL] One first aid");
  wd.PostSystem("", "The Medical bay is open");  // untagged
  wd.PostSystem("", "[VL] Two Treatment done");
  wd.PostSystem("", "[VL] Three Medical alert");
  wd.PostSystem("", "[VL] Four biobed ready");
  s.open.medical = true;
  // Four lines carry both the tag and a matching word within reach. The newest three are shown,
  // and "One first aid" is the one left over.
  std::string t = Text();
  EXPECT_NE(t.find("Four biobed ready"), std::string::npos);
  EXPECT_EQ(t.find("[VL]"), std::string::npos) << "shown without the tag";
  EXPECT_NE(t.find("Three Medical alert"), std::string::npos);
  EXPECT_NE(t.find("Two Treatment done"), std::string::npos) << "\"reatment\" in Treatment";
  EXPECT_EQ(t.find("One first aid"), std::string::npos) << "a fourth line";
  EXPECT_EQ(t.find("Medical bay"), std::string::npos) << "untagged";

  // Six lines plus 59 fillers make 65, so the last 60 begin with "Four". The older matches must
  // stay hidden even though two of the three places are now empty, because the reach of 60 lines
  // applies first.
  for (int i = 0; i < 59; ++i) wd.PostSystem("", "filler " + std::to_string(i));
  // The last 60 now hold "Four" and the fillers; "Three" and older lie beyond them.
  t = Text();
  EXPECT_NE(t.find("Four biobed ready"), std::string::npos);
  EXPECT_EQ(t.find("Three Medical alert"), std::string::npos);
  EXPECT_EQ(t.find("Old biobed line"), std::string::npos);
}

// ---- combat ----

TEST_F(Windows, CombatRowsIncludeTheRangeEdgeAndShowThirty) {
  Person(1, 0, 0, "Own", 100);
  Person(2, 3000, 0, "Edge");  // exactly 30 tiles
  Person(3, 0, 3010, "Past");  // 30.1 tiles
  // Thirty people stand at 1.0 to 3.9 tiles: N0 at 100 hundredths, N29 at 100 + 290 = 390. With
  // the edge person at 30 tiles, that makes 31 rows in range.
  for (std::uint32_t i = 0; i < 30; ++i) Person(100 + i, 100 + 10 * static_cast<int>(i), 0, "N" + std::to_string(i));
  const std::vector<net::DrawObject> objs = s.session.world.Objects();
  const net::DrawObject* own = nullptr;
  // The pointer refers into `objs`, which therefore must stay alive and unchanged while it is in
  // use.
  for (const auto& o : objs)
    if (o.own) own = &o;
  ASSERT_NE(own, nullptr);
  const auto rows = app::CombatRows(objs, *own, 30);
  ASSERT_EQ(rows.size(), 31u);
  EXPECT_EQ(rows.back().o->id, 2u) << "the edge is listed, last";
  for (std::size_t i = 1; i < rows.size(); ++i) EXPECT_LE(rows[i - 1].d, rows[i].d);

  s.open.combat = true;
  const std::string t = Text();
  EXPECT_NE(t.find("N29  (3.9 tiles)"), std::string::npos);
  EXPECT_EQ(t.find("Edge"), std::string::npos) << "the 31st nearest is not shown";
  EXPECT_EQ(Count(t, " tiles)"), 30);
}

TEST_F(Windows, CombatModeAndTargetCommands) {
  Person(1, 0, 0, "Own", 100);
  Person(2, 500, 0, "Foe", 0);
  s.open.combat = true;
  Pass();
  ASSERT_TRUE(Click("Peace"));
  // Choosing peace first clears the target (117 with id 0) and then sends the mode (134 with 1),
  // even if peace is already the mode.
  EXPECT_EQ(w.Queued(), (std::vector<std::string>{"117 0 0 0", "134 1 0 0"})) << "again while at peace";
  s.session.rawQueue.clear();
  ASSERT_TRUE(Click("Target"));
  // Picking a target sends its id and then switches to mode 2; the shell's own copies of both
  // change at once, without waiting for a reply.
  EXPECT_EQ(w.Queued(), (std::vector<std::string>{"117 2 0 0", "134 2 0 0"}));
  EXPECT_EQ(s.ctl.cMode, 2);
  EXPECT_EQ(s.ctl.cTarget, 2u);
  std::string t = Text();
  EXPECT_NE(t.find("Foe  (5.0 tiles)  <- target"), std::string::npos);
  EXPECT_EQ(t.find("0/0"), std::string::npos) << "maximum health 0: no bar";

  s.session.rawQueue.clear();
  ASSERT_TRUE(Click("Blade (right hand)"));
  ASSERT_TRUE(Click("Blade (left hand)"));
  // The right hand gets 5 and the left hand 1. In the commands below, 35 stands for the right hand
  // and 34 for the left.
  s.ctl.cSet = {5, 1};
  // The scripted click takes one of the two "Set" buttons; the other lies a line below or above, shifted by the
  // difference of the hand labels' widths.
  ImVec2 first;
  ASSERT_TRUE(Click("Set", &first));
  ASSERT_EQ(w.Queued().size(), 3u);
  const float dx = ImGui::CalcTextSize("Left hand").x - ImGui::CalcTextSize("Right hand").x;
  const float dy = ImGui::GetFrameHeightWithSpacing();
  ui.Click(first.x + dx, first.y + dy, [&] { Draw(); });
  // Two blade commands and the first Set make three entries. A fourth means the point one line
  // lower hit a button, so the first click was on the upper one; otherwise the point one line
  // higher is tried.
  const bool upperFirst = w.Queued().size() == 4;
  if (!upperFirst) ui.Click(first.x - dx, first.y - dy, [&] { Draw(); });
  ASSERT_EQ(w.Queued().size(), 4u) << "the other Set button";
  // Entries 0 and 1 are the blade commands, so the two Set commands are at 2 and 3. Swapping them
  // gives one fixed order to compare, whichever button was hit first.
  if (!upperFirst) std::swap(s.session.rawQueue[2], s.session.rawQueue[3]);  // the right hand's line first
  ASSERT_TRUE(Click("Combat + music"));
  ASSERT_TRUE(Click("Bind to this Razevaror"));
  EXPECT_EQ(w.Queued(),
            (std::vector<std::string>{"226 35 2", "226 34 2", "153 35 5", "153 34 1", "134 3 0 0", "347 0"}));
  ASSERT_TRUE(Click("Medical window (U)"));
  EXPECT_TRUE(s.open.medical);
  // Closed again so that its window cannot lie over the button clicked next.
  s.open.medical = false;

  s.session.rawQueue.clear();
  ASSERT_TRUE(Click("Clear target"));
  EXPECT_EQ(w.Queued(), std::vector<std::string>{"117 0 0 0"});
  EXPECT_EQ(s.ctl.cTarget, 0u);
}

TEST_F(Windows, ATargetThatLeavesIsDroppedAndOneWithHealthHasABar) {
  // Damage equal to the maximum leaves 0 health, which brings up the death message.
  Person(1, 0, 0, "Own", 100, 100);
  Person(2, 500, 0, "Hurt", 80, 30);
  s.open.combat = true;
  s.ctl.cTarget = 2;
  std::string t = Text();
  EXPECT_NE(t.find("YOU HAVE DIED - wait for the respawn"), std::string::npos);
  EXPECT_EQ(Count(t, "50/80"), 2) << "the bar's overlay and the row";
  s.session.world.Record(116, wt::Op116(11, 2));  // the object leaves
  s.ctl.cTarget = 77;                             // and one never seen
  t = Text();
  // The target is dropped while the window is drawn: an id with no matching object in the world
  // becomes 0, and the hint takes its place.
  EXPECT_EQ(s.ctl.cTarget, 0u);
  EXPECT_NE(t.find("No target. Pick one below."), std::string::npos);
}

// ---- bridge ----

// The space picture of a world that decoded the own ship (id 7, system 12, "Wanderer", speed, alert level) and
// two contacts, one of them in the own system.
net::SpaceInfo Ship(float speed, std::uint32_t alert) {
  net::World w;
  w.Record(111, wt::OwnShipRecord(7, "Wanderer", 12, speed, wt::ShipExt(alert)));
  // Contact 8 is put into system 12 with the own ship and contact 9 into system 13, so a count for
  // the own system must be 1.
  for (std::uint32_t id : {8u, 9u}) w.Record(171, wt::OtherShip(id, id == 8 ? 12 : 13));
  return w.Space();
}

TEST(Bridge, PulsePeriodIsTwoPiTimes180Ms) {
  // About 1131 ms. The expected values fit 120 + 120 * sin(t / 180) cut to an integer: 120 at 0,
  // 239 a quarter period later, at 283 ms, and nearly 0 at three quarters.
  const double period = 2 * M_PI * 180;
  for (std::uint64_t t : {0ull, 100ull, 777ull, 5000ull}) {
    const int a = app::PulseAlpha(t);
    EXPECT_GE(a, 0);
    EXPECT_LE(a, 240);
    // Ten whole periods are rounded to full milliseconds, so the two phases differ slightly; the
    // tolerance of 3 absorbs that.
    EXPECT_NEAR(app::PulseAlpha(t + static_cast<std::uint64_t>(std::llround(period * 10))), a, 3) << t;
  }
  EXPECT_EQ(app::PulseAlpha(0), 120);
  EXPECT_EQ(app::PulseAlpha(static_cast<std::uint64_t>(std::llround(period / 4))), 239);
  EXPECT_LE(app::PulseAlpha(static_cast<std::uint64_t>(std::llround(period * 3 / 4))), 1);
}

TEST(Bridge, ViewscreenCaption) {
  net::SpaceContact named, unnamed;
  named.name = "Wanderer";
  EXPECT_EQ(app::ViewCaption(&named), "VIEWSCREEN - Wanderer");
  EXPECT_EQ(app::ViewCaption(&unnamed), "VIEWSCREEN - our ship");
  EXPECT_EQ(app::ViewCaption(nullptr), "VIEWSCREEN - no ship data yet");
}

TEST_F(Windows, BridgeShowsTheShipStateAndSendsTheAlert) {
  s.bridgeOpen = true;
  const net::SpaceInfo sp = Ship(50, 2);
  // The bridge window is drawn directly, with the space picture built above in place of one from
  // the session's own world.
  const auto draw = [&] {
    Fit();
    app::BridgeWindow(s, sp);
  };
  const std::string t = ui.Text(draw);
  EXPECT_NE(t.find("Throttle 50%"), std::string::npos);
  EXPECT_NE(t.find("Sublight"), std::string::npos);
  EXPECT_NE(t.find("Destination -"), std::string::npos);
  EXPECT_NE(t.find("Contacts in system: 1"), std::string::npos);
  EXPECT_NE(t.find("SHIELDS down"), std::string::npos);
  // The search uses the pulse's alpha at time 0, which is 120, because the colour count also
  // compares alpha.
  EXPECT_GT(Coloured(IM_COL32(255, 40, 30, app::PulseAlpha(0))), 0) << "red alert: the pulsing frame";
  ASSERT_TRUE(Click("Yellow", draw));
  ASSERT_TRUE(Click("Autopilot", draw));
  // The alert command carries the level asked for, 1 for yellow, while the ship's picture still
  // says 2, red.
  EXPECT_EQ(w.Queued(), (std::vector<std::string>{"190 1", "192 0"}));
  ASSERT_TRUE(Click("Outside view  V", draw));
  EXPECT_TRUE(s.outsideView);

  const std::string none = ui.Text([&] {
    Fit();
    app::BridgeWindow(s, net::SpaceInfo{});
  });
  EXPECT_EQ(none.find("Throttle"), std::string::npos) << "no own ship: no state columns";
  EXPECT_EQ(Coloured(IM_COL32(255, 40, 30, app::PulseAlpha(0))), 0);
  EXPECT_GT(Coloured(IM_COL32(60, 140, 200, 255)), 0) << "the viewscreen frame stays";
}

TEST_F(Windows, EachStationButtonTogglesItsOwnFlag) {
  s.bridgeOpen = true;
  // Only the bridge window is drawn, so windows whose flags earlier clicks have set never appear
  // and cannot cover the remaining buttons.
  const auto draw = [&] {
    Fit();
    app::BridgeWindow(s, net::SpaceInfo{});
  };
  // This frame creates the window, so that `Fit` can enlarge it from the next one and bring all
  // buttons into view.
  ui.Frame(draw);
  const char* captions[] = {
      "Helm  N",         "Tactical  T",     "Engineering  J",  "Stations  O",      "Trade  C",
      "Star map  M",     "Intel  F10",      "Fleet Cmd  ^F10", "Astrogation  F12", "Teleporter  R",
      "Combat  X",       "Medical  U",      "Skills  Ctrl+K",  "Crafting  F",      "Who / Factions  Z",
      "Systems  I",      "Food / needs  Y", "Trade / drop  L", "Bug report  F1",   "Gear  Ctrl+G",
      "Actions  ;",      "Emotes  ^E",      "Mail  ^M",        "Contacts  ^N",     "Crew  ^R",
      "House  ^H",       "Messages  ^D",    "Computer  Alt+L", "Comms  Alt+C",     "Science",
      "Ship Ops  Alt+O", "Routes  Alt+R",   "Economy  Alt+E",  "Machines  Alt+M",  "Landing/Vehicles  Alt+V"};
  // The flags as bytes: the open flags and the star map's.
  auto flags = [&] {
    // Reading the struct as an array of bools works as long as it holds nothing but bools. A
    // member of another type would make the count and the values meaningless.
    std::vector<bool> f(sizeof(app::OpenFlags) / sizeof(bool));
    const bool* b = reinterpret_cast<const bool*>(&s.open);
    for (std::size_t i = 0; i < f.size(); ++i) f[i] = b[i];
    // The star map's flag lives outside that struct and is appended as the last element, so its
    // button can be checked like the others.
    f.push_back(s.starMapOpen);
    return f;
  };
  std::set<std::size_t> used;
  for (const char* c : captions) {
    const std::vector<bool> before = flags();
    ASSERT_TRUE(Click(c, draw)) << c;
    const std::vector<bool> after = flags();
    std::vector<std::size_t> changed;
    for (std::size_t i = 0; i < before.size(); ++i)
      if (before[i] != after[i]) changed.push_back(i);
    // Stops the test unless exactly one flag changed, since the next line reads the first entry of
    // the list.
    ASSERT_EQ(changed.size(), 1u) << c;
    EXPECT_TRUE(after[changed[0]]) << c;
    // Inserting an index already in the set reports false, which exposes two buttons sharing a
    // flag.
    EXPECT_TRUE(used.insert(changed[0]).second) << c << ": a flag another button toggles";
  }
  EXPECT_TRUE(s.starMapOpen);
  EXPECT_TRUE(s.open.station) << "Fleet Cmd";
  EXPECT_TRUE(s.open.field) << "Landing/Vehicles";
  ASSERT_TRUE(Click("Helm  N", draw));
  EXPECT_FALSE(s.open.helm) << "a second press closes";
}

TEST_F(Windows, CrewRepliesAndTheHireLine) {
  s.bridgeOpen = true;
  const auto draw = [&] {
    Fit();
    app::BridgeWindow(s, net::SpaceInfo{});
  };
  net::World& wd = s.session.world;
  // Five of the seven lines qualify by having the tag and no "#OVJ". The newest four are shown, so
  // the skipped lines must not use up a place.
  wd.PostSystem("", "[VL] first reply");
  wd.PostSystem("", "[VL] second reply");
  wd.PostSystem("", "[VL] third reply");
  wd.PostSystem("", "[VL] hidden #OVJ reply");
  wd.PostSystem("", "untagged reply");
  wd.PostSystem("", "[VL] fourth reply");
  wd.PostSystem("", "[VL] fifth reply");
  ui.Frame(draw);
  // The crew section has to be opened first; its replies and buttons are looked for after this
  // click.
  ASSERT_TRUE(Click("Crew (hire officers, send them to their stations)", draw));
  const std::string t = ui.Text(draw);
  for (const char* shown : {"second reply", "third reply", "fourth reply", "fifth reply"})
    EXPECT_NE(t.find(shown), std::string::npos) << shown;
  EXPECT_EQ(t.find("first reply"), std::string::npos) << "a fifth qualifying line";
  EXPECT_EQ(t.find("#OVJ"), std::string::npos);
  EXPECT_EQ(t.find("untagged"), std::string::npos);

  s.ctl.hirePos = 2;
  // A count below 1 is raised to 1, so typing 0 or -3 both send "hire 1". Position 2 is
  // engineering.
  for (int typed : {0, -3}) {
    s.ctl.hireN = typed;
    ASSERT_TRUE(Click("Hire", draw));
  }
  ASSERT_TRUE(Click("Muster to stations", draw));
  EXPECT_EQ(Said(), (std::vector<std::string>{"-1 /crew hire 1 engineering", "-1 /crew hire 1 engineering",
                                              "-1 /crew muster"}));
  EXPECT_EQ(w.p->sounds, (std::vector<std::pair<int, float>>{{1, 0.7f}}));
}

TEST_F(Windows, BridgeOnlyAboard) {
  s.bridgeOpen = true;
  s.world.deckMode = false;
  Pass();
  // Off the deck the button is not drawn, so the click is expected to find nothing.
  EXPECT_FALSE(Click("Autopilot"));
  EXPECT_TRUE(s.bridgeOpen) << "the flag stays for the next boarding";
  s.world.deckMode = true;
  Pass();
  // Back on the deck the window returns without a new key press, because its flag was never
  // cleared.
  EXPECT_TRUE(Click("Autopilot"));
}

}  // namespace
