// The shell's callbacks and the deck probe on a session that never starts: console status over a made-up own
// record, the hands, the chat senders, walking to a deck-map point over small walk grids, the crew list.
#include "app/Callbacks.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "app/ConsoleStatus.h"
#include "core/Log.h"
#include "nav/Maps.h"
#include "tests/app/FakePorts.h"
#include "tests/nav/NavFiles.h"

namespace {

// Log lines written since the last call that hold the text.
std::vector<std::string> LogSince(const std::string& text) {
  // Each call ends by logging a numbered mark, and the next call takes just the lines after that
  // mark. A call whose result is ignored therefore serves to skip everything logged so far. If
  // more than 200 lines follow the mark, it has left the tail and nothing is found.
  static int mark = 0;
  const std::string tag = "-- callbacks mark " + std::to_string(mark);
  std::vector<std::string> out;
  // No mark exists before the first call, which therefore searches the whole tail.
  bool after = mark == 0;
  for (const std::string& l : core::LogTail(200)) {
    if (l.find(tag) != std::string::npos) after = true;
    // Lines are cut to start at the searched text, so tests can compare them without whatever the
    // log puts in front. Mark lines are left out even if they match.
    if (after && l.find(text) != std::string::npos && l.find("-- callbacks mark") == std::string::npos)
      out.push_back(l.substr(l.find(text)));
  }
  core::Log("-- callbacks mark %d", ++mark);
  return out;
}

// An own record with the full ship-system table, every slot unfitted.
std::vector<std::uint8_t> Record(std::size_t size = 340 + 64 * 39) { return std::vector<std::uint8_t>(size, 0); }

// Writes one 64-byte entry of the table that starts at byte 340: the fitted flag at +0, the rating
// at +12, the current value at +48. Slot 12 starts at 340 + 768 = 1108, so its current value fills
// bytes 1156 to 1159. There is no bounds check: the slot must be 0 to 38 for a record of the
// default size.
void Entry(std::vector<std::uint8_t>& rec, int slot, std::uint32_t fitted, float rating, float current) {
  const std::size_t at = 340 + 64 * static_cast<std::size_t>(slot);
  std::memcpy(rec.data() + at, &fitted, 4);
  std::memcpy(rec.data() + at + 12, &rating, 4);
  std::memcpy(rec.data() + at + 48, &current, 4);
}

// Types without a slot give -1, among them 384 and 425, the neighbours of the lowest and highest
// types that have one here.
TEST(ConsoleStatus, SlotsOfTheConsoleTypes) {
  const struct {
    unsigned type;
    int slot;
  } cases[] = {{384, -1}, {385, 7},  {390, 12}, {406, 28}, {407, 2},  {409, 6},  {412, 1},
               {413, 4},  {416, 34}, {422, 2},  {423, 3},  {424, 38}, {425, -1}, {0, -1}};
  for (const auto& c : cases) EXPECT_EQ(app::ConsoleSlot(c.type), c.slot) << c.type;
}

// The status follows from the current value as a percentage of the rating: above 60 gives 2, above
// 0.5 gives 1, the rest 0. An unfitted slot gives 3 and a type without a slot -1. With rating 50
// and current 40, type 390 is at 80 percent, so 2; type 412 ignores the 50 and is at 40 percent,
// so 1.
TEST(ConsoleStatus, ClassesFromTheShipSystemTable) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    const char* what;
    unsigned type;
    int slot;  // the entry written (the others stay unfitted)
    std::uint32_t fitted;
    float rating, current;
    int want;
  } cases[] = {
      {"390 reads slot 12 over its rating", 390, 12, 1, 50, 40, 2},
      {"412 is slot 1 and always over 100", 412, 1, 1, 50, 40, 1},
      {"a slot below 6 ignores its rating", 407, 2, 1, 10, 9, 1},
      {"a rating of 0 falls back to 100", 390, 12, 1, 0, 70, 2},
      {"not fitted", 390, 12, 0, 50, 50, 3},
      {"60 is not above 60", 412, 1, 1, 100, 60, 1},
      {"just above 60", 412, 1, 1, 100, 60.01f, 2},
      {"0.5 is not above 0.5", 412, 1, 1, 100, 0.5f, 0},
      {"just above 0.5", 412, 1, 1, 100, 0.51f, 1},
      {"NaN current", 390, 12, 1, 50, nan, 0},
      {"NaN rating over 100", 390, 12, 1, nan, 70, 2},
      {"negative current", 412, 1, 1, 100, -20, 0},
      {"over the rating clamps", 390, 12, 1, 10, 500, 2},
      {"the last slot", 424, 38, 1, 10, 1, 1},
      {"another type", 384, 12, 1, 10, 10, -1},
  };
  // A new record for each row, so no entry of an earlier row is still fitted.
  for (const auto& c : cases) {
    std::vector<std::uint8_t> rec = Record();
    Entry(rec, c.slot, c.fitted, c.rating, c.current);
    EXPECT_EQ(app::ConsoleStatus(rec, c.type), c.want) << c.what;
  }
}

TEST(ConsoleStatus, AShortRecordGivesNoStatus) {
  EXPECT_EQ(app::ConsoleStatus({}, 390), -1);
  std::vector<std::uint8_t> rec = Record();
  Entry(rec, 12, 1, 50, 40);
  // Slot 12's current value ends at byte 1159, and a record of 768 + 391 = 1159 bytes ends one
  // byte before that.
  rec.resize(64 * 12 + 391);  // the current value's last byte is missing
  EXPECT_EQ(app::ConsoleStatus(rec, 390), -1);
  // Growing the vector fills the new byte with 0. That was the top byte of the float 40, so what
  // remains is a tiny number far below 0.5 percent, hence status 0 and not the 2 of the uncut
  // entry.
  rec.resize(64 * 12 + 392);
  EXPECT_EQ(app::ConsoleStatus(rec, 390), 0) << "the entry is whole again (its cut bytes read back as 0)";
}

TEST(Callbacks, HeldItemsOfEmptyHandsAreZero) {
  net::World world;
  world.SetOwnId(1);
  // Values other than 0, so the zeros expected below must have been written by the call.
  std::uint32_t a = 7, b = 9;
  EXPECT_TRUE(app::HeldItems(world, 0, true, &a, &b));
  EXPECT_EQ(a, 0u);
  EXPECT_EQ(b, 0u);
  a = b = 5;
  EXPECT_TRUE(app::HeldItems(world, 42, false, &a, &b));  // nobody known by that id
  EXPECT_EQ(a, 0u);
  EXPECT_EQ(b, 0u);
}

TEST(Callbacks, WorldViewGetsItsFourCallbacksReadingTheOwnRecord) {
  test::WorldShell w;
  app::HandWorldCallbacks(*w.s);
  render::WorldView& v = w.s->world;
  // An assertion, because calling an empty std::function further down would throw.
  ASSERT_TRUE(v.heldFn && v.personFn && v.lookFn && v.consoleStatusFn);
  EXPECT_EQ(v.consoleStatusFn(390), -1) << "no own record yet";
  // The record is replaced after the callbacks were handed out, so a callback holding a copy from
  // that time would still answer -1.
  w.s->shipRec = Record();
  Entry(w.s->shipRec, 12, 1, 50, 40);
  EXPECT_EQ(v.consoleStatusFn(390), 2) << "the callback reads the shell's record as it is now";
}

// Gives each queued chat command as its channel code, a space and the text, in queue order.
std::vector<std::string> Said(net::Session& s) {
  std::vector<std::string> out;
  for (const net::Session::ChatCmd& c : s.chatQueue) out.push_back(std::to_string(c.code) + " " + c.text);
  return out;
}

TEST(Callbacks, ChatSenderLogsOnlyACorrectedCommand) {
  net::Session ses;
  // Called for its mark alone: corrections logged by earlier tests must not count below.
  LogSince("CMDFIX");
  app::ChatSender(ses)("/hme", 2);
  std::vector<std::string> lines = LogSince("CMDFIX");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "CMDFIX: '/hme' -> '/home'");
  app::ChatSender(ses)("/home now", 0);
  EXPECT_TRUE(LogSince("CMDFIX").empty());
  app::SaySender(ses)("/hme", 3);
  EXPECT_TRUE(LogSince("CMDFIX").empty()) << "the classic senders correct without a line";
  // All three lines are queued in their corrected form with the channel they were sent to; the
  // senders differ just in logging.
  EXPECT_EQ(Said(ses), (std::vector<std::string>{"2 /home", "0 /home now", "3 /home"}));
}

// The kind is 1 for channels above 0 and 0 for the rest. Channel 4 shows that the name is looked
// up separately: it has kind 1 but no name.
TEST(Callbacks, DemoSenderNumbersItsLinesAndNamesTheChannels) {
  std::vector<net::ChatLine> lines;
  ui::ChatSend send = app::DemoSender(lines);
  const struct {
    int channel;
    const char* name;
    int kind;
  } cases[] = {{1, "Global", 1}, {2, "Fleet", 1}, {3, "Faction", 1}, {0, "", 0}, {4, "", 1}, {-1, "", 0}};
  const std::int64_t before = static_cast<std::int64_t>(std::time(nullptr));
  for (const auto& c : cases) send("hello " + std::to_string(c.channel), c.channel);
  ASSERT_EQ(lines.size(), std::size(cases));
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const net::ChatLine& l = lines[i];
    EXPECT_EQ(l.number, i + 1);
    EXPECT_EQ(l.channel, cases[i].name) << cases[i].channel;
    EXPECT_EQ(l.kind, cases[i].kind) << cases[i].channel;
    EXPECT_TRUE(l.own);
    EXPECT_FALSE(l.speaker.empty());
    EXPECT_EQ(l.text, "hello " + std::to_string(cases[i].channel));
    EXPECT_GE(l.time, before);
  }
  lines = {net::ChatLine{}};
  lines[0].number = 41;
  send("next", 1);
  EXPECT_EQ(lines.back().number, 42u) << "numbering goes on from the last line";
}

// Walk grids in a folder of this process's own (ctest runs the tests side by side); every test uses map numbers of
// its own (the grid cache keeps them).
struct Walk : ::testing::Test {
  // Ends in a slash because file names are appended to it directly.
  std::string dir =
      (std::filesystem::temp_directory_path() / ("ovrn_callbacks_walk_" + std::to_string(getpid()) + "/")).string();
  net::Session ses;
  render::WorldView view;
  void SetUp() override {
    std::filesystem::create_directories(dir + "maps");
    // The folder is a static setting of nav::Maps that outlives the test, so TearDown has to put
    // the usual one back.
    nav::Maps::SetFolder(dir);
  }
  void TearDown() override {
    nav::Maps::SetFolder("data/");
    // With an error code the removal reports a failure there instead of throwing out of TearDown.
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  void Grid(std::uint32_t map, const navtest::Bytes& bytes) {
    navtest::WriteFile(dir + "maps/map" + std::to_string(map) + ".kxw", bytes);
  }
  // A 10 x 10 ground grid split by a wall at x = 5.
  void Split(std::uint32_t map) {
    // Cells are stored row by row, z * 10 + x, with 1 for walkable and 0 for blocked. Column 5 is
    // blocked in all ten rows, so no path joins the two halves.
    navtest::Bytes cells(100, 1);
    for (int z = 0; z < 10; ++z) cells[z * 10 + 5] = 0;
    Grid(map, navtest::SurfaceKxw(10, 10, cells));
  }
  // The flag stays set until something clears it, so a test that sends twice must reset it in
  // between.
  bool Sent() const { return ses.walkPending.load(); }
};

// Session positions are hundredths of a tile: the walker at (100, 100) stands on tile (1, 1), on
// the same side of the wall as the target, and the target (3.0, 4.5) is sent as 300 and 450.
TEST_F(Walk, AReachablePointSendsOneWalkOrder) {
  Split(9101);
  view.mapId = 9101;
  ses.TestScene(9101, 0, 100, 100);
  EXPECT_TRUE(app::WalkTo(ses, view, 3.0f, 4.5f));
  ASSERT_TRUE(Sent());
  EXPECT_EQ(ses.walkX.load(), 300);
  EXPECT_EQ(ses.walkZ.load(), 450);
  EXPECT_EQ(ses.walkY.load(), 0) << "no ground map: height 0";
  EXPECT_TRUE(ses.walkPathFind.load());
  EXPECT_EQ(ses.walkMode.load(), 0);
}

// The target at x = 8 lies beyond the wall, so the search from x = 1 cannot reach it.
TEST_F(Walk, NoRouteWithin20000NodesSendsNothing) {
  Split(9102);
  view.mapId = 9102;
  ses.TestScene(9102, 0, 100, 100);
  EXPECT_FALSE(app::WalkTo(ses, view, 8.0f, 8.0f));
  EXPECT_FALSE(Sent());
}

TEST_F(Walk, AMapWithoutAGridIsWalkedUnchecked) {
  view.mapId = 9103;  // no file
  ses.TestScene(9103, 0, 100, 100);
  EXPECT_TRUE(app::WalkTo(ses, view, 8.0f, 8.0f));
  EXPECT_TRUE(Sent());
  EXPECT_EQ(ses.walkX.load(), 800);
}

// The map has no grid file, so a route check cannot be what refuses these points. The value 3e7 is
// finite, but in hundredths of a tile it is 3e9, more than a signed 32-bit integer holds.
TEST_F(Walk, PointsThatAreNotFiniteOrTooFarSendNothing) {
  view.mapId = 9104;
  ses.TestScene(9104, 0, 100, 100);
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  const float bad[][2] = {{nan, 1}, {1, nan}, {inf, 1}, {1, -inf}, {3e7f, 1}, {1, -3e7f}};
  for (const auto& p : bad) {
    EXPECT_FALSE(app::WalkTo(ses, view, p[0], p[1])) << p[0] << "," << p[1];
    EXPECT_FALSE(Sent());
  }
}

TEST_F(Walk, OnADeckTheRouteUsesTheOwnLevelAndTheOrderTheDeckHeight) {
  // Three levels of 6 x 6: level 0 and 1 walled off, level 2 open.
  navtest::Bytes cells(3 * 36, 0);
  // Each level takes 36 cells, so 72 to 107 are level 2.
  for (int i = 72; i < 108; ++i) cells[i] = 1;
  Grid(9105, navtest::Kxw(0, 3, 6, 0, 0, 3 * 36, navtest::Rle(cells)));
  view.mapId = 9105;
  view.deckMode = true;
  view.deckLevel = 2;
  ses.TestScene(9105, 2, 100, 100);  // height 200: level 2
  EXPECT_TRUE(app::WalkTo(ses, view, 4.0f, 4.0f));
  ASSERT_TRUE(Sent());
  EXPECT_EQ(ses.walkY.load(), 200);
  // Otherwise the order sent above would still be pending and the last check would fail.
  ses.walkPending = false;
  // The view stays on level 2, which is open; the refusal shows that the route starts from the
  // session's level.
  ses.TestScene(9105, 0, 100, 100);  // level 0: no way
  EXPECT_FALSE(app::WalkTo(ses, view, 4.0f, 4.0f));
  EXPECT_FALSE(Sent());
}

// The function is made once and reads the shell at each call, so the same one is tried in three
// states: no faced fixture, a faced fixture off a deck, and both conditions met.
TEST(Callbacks, UseFacedNeedsAFixtureAndADeck) {
  test::WorldShell w;
  std::function<bool()> use = app::UseFaced(*w.s);
  w.s->world.deckMode = true;
  EXPECT_FALSE(use()) << "no faced fixture";
  w.s->ctl.facedType = 456;
  w.s->world.deckMode = false;
  EXPECT_FALSE(use()) << "off a deck plan";
  w.s->world.deckMode = true;
  // The fake port gets the same type as the faced fixture, so the use action has one to act on.
  w.p->fixture.type = 456;
  EXPECT_TRUE(use());
  EXPECT_FALSE(w.p->sounds.empty()) << "the use action ran";
}

// An id missing from the table gives the general word "item" and not an empty name.
TEST(Callbacks, ItemNameComesFromTheDeviceTable) {
  ui::GamePanels panels;
  panels.itemNames[3001] = "Phase pistol";
  EXPECT_EQ(app::ItemName(panels, 3001), "Phase pistol");
  EXPECT_EQ(app::ItemName(panels, 3002), "item");
}

TEST(DeckProbe, OffADeckItIsEmpty) {
  net::Session ses;
  render::WorldView view;
  // Deck mode is off, so this leftover count must not show up in the probe.
  view.deckCount = 4;  // left from an earlier plan
  ui::GamePanels::DeckProbe p = app::DeckProbeOf(ses, view);
  EXPECT_EQ(p.decks, 0);
  EXPECT_EQ(p.size, 0);
  EXPECT_FALSE(p.tileType);
  EXPECT_FALSE(p.cellState);
  EXPECT_FALSE(p.crew);
}

TEST(DeckProbe, AboardItDescribesTheDeckAndTheCrew) {
  test::WorldShell w;
  render::WorldView& v = w.s->world;
  v.deckMode = true;
  v.deckCount = 3;
  v.deckSide = 40;
  v.deckLevel = 1;
  // The numbers are copied when the probe is made, while its crew function looks at the session at
  // each call: the same probe gives an empty list first and two people after they are added.
  ui::GamePanels::DeckProbe p = app::DeckProbeOf(w.s->session, v);
  EXPECT_EQ(p.decks, 3);
  EXPECT_EQ(p.size, 40);
  EXPECT_EQ(p.ownDeck, 1);
  ASSERT_TRUE(p.tileType && p.cellState && p.crew);
  EXPECT_EQ(p.tileType(0, 0, 0), 0u);
  EXPECT_TRUE(p.crew().empty());
  w.Add(5, 1, 250, 350, 11001, "Ann", "Lee");  // the own avatar
  w.Add(5, 2, 1000, 1200, 11003, "Bob", "Ray");
  w.Add(1, 3, 500, 500, 200);                                    // a thing without a name
  std::vector<ui::GamePanels::DeckProbe::Crew> crew = p.crew();  // asked again: a fresh copy
  // Three were added, but the one without a name is left out. The own avatar is marked 0 and the
  // other person 1, and positions come in tiles: 250 becomes 2.5.
  ASSERT_EQ(crew.size(), 2u);
  EXPECT_EQ(crew[0].who, 0);
  EXPECT_FLOAT_EQ(crew[0].x, 2.5f);
  EXPECT_FLOAT_EQ(crew[0].z, 3.5f);
  EXPECT_NE(crew[0].name.find("Ann"), std::string::npos);
  EXPECT_EQ(crew[1].who, 1);
  EXPECT_FLOAT_EQ(crew[1].x, 10.0f);
}

}  // namespace
