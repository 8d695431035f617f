// The in-world loop against the fake server: answers and acknowledgements, location changes,
// placements, position reports, the capture save and the end of the session.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "net/Session.h"
#include "tests/net/InWorld.h"

namespace {

using namespace std::chrono_literals;
using net::u32;
using net::u8;
using test::FakeServer;
using test::Words;
using Steady = std::chrono::steady_clock;
using W = std::vector<u32>;

// The floor table is read once per process, at the first report on a deck map; every test of
// this file finds it in place.
void WriteFloors() {
  std::filesystem::create_directories("data/maps");
  std::ofstream("data/maps/floors.txt") << "450 2 900\n450 3 1300\n460 2 900\n";
}

using Frames = std::vector<std::pair<u32, W>>;

class SessionWorld : public test::InWorld {
 protected:
  void SetUp() override {
    test::InWorld::SetUp();
    static bool written = (WriteFloors(), true);
    (void)written;
  }

  // The frames sent since the mark, as {id, words} pairs.
  Frames Out() {
    Frames out;
    for (const auto& g : Sent()) out.push_back({g.id, test::WordsOf(g.payload)});
    return out;
  }
};

TEST_F(SessionWorld, AnswersAndAcknowledgements) {
  struct Case {
    const char* name;
    std::vector<u8> in;
    Frames out;
  };
  std::vector<u8> short115 = test::Bytes(115, {6, 0, 0, 0, 77, 0, 0});
  const Case cases[] = {
      {"115 kind 6", Words(115, {6, 77}), {{204, {77}}}},
      {"115 kind 5", Words(115, {5, 77}), {{200, {77}}}},
      {"115 under 8 bytes", short115, {}},
      {"157", Words(157, {12, 0}), {{4, {0, 157, 0}}, {119, {12}}}},
      {"157 too short", test::Bytes(157, {12, 0}), {{4, {0, 157, 0}}}},
      {"287", Words(287, {5}), {{4, {0, 287, 0}}, {287, {}}}},
      {"318 too short", Words(318, {1, 2, 3}), {{4, {0, 318, 0}}}},
      {"other", Words(296, {1, 2}), {{4, {0, 296, 0}}}},
  };
  Enter({1000, 0, 2000, 7, 77});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Mark();
    Send(c.in);
    Sync();
    EXPECT_EQ(Out(), c.out);
  }
  // A 287 is echoed without a payload.
  Mark();
  Send(Words(287, {}));
  Sync();
  ASSERT_EQ(Sent().size(), 2u);
  EXPECT_EQ(Sent()[1].bytes, net::BuildFrame(287, nullptr, 0));
  EXPECT_EQ(Info().lastId, test::kMarker);
}

TEST_F(SessionWorld, LocationChangeLoadsThenMapUp) {
  Enter({1000, 0, 2000, 7, 77});
  test::Spot at{1000, 0, 2000, 7, 77};
  struct Case {
    const char* name;
    test::Spot now;  // sent as a new entry record
    int deckWord;    // the record's word 48
    bool changes;
    int height;  // the height taken over
  };
  const Case cases[] = {
      {"same place", at, 0, false, 0},
      {"new map", {300, 40, 500, 7, 78}, 0, true, 40},
      {"new planet", {300, 40, 500, 8, 78}, 0, true, 40},
      {"deck map, height from word 48", {300, 2500, 500, 8, 450}, 1200, true, 1200},
      {"deck map, word 48 high too", {300, 2500, 500, 8, 451}, 2100, true, 0},
      {"surface map keeps a high height", {300, 2500, 500, 8, 79}, 1200, true, 2500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<u8> rec = test::EntryRecord(server.chars[0], c.now);
    test::PutWord(rec, 4 + 48, static_cast<u32>(c.deckWord));
    Mark();
    Send(test::Bytes(18, rec));
    Sync();
    Frames want = {{4, {0, 18, 0}}};
    if (c.changes) want.push_back({100, {0, 0, 0}});
    EXPECT_EQ(Out(), want);
    if (!c.changes) continue;
    EXPECT_EQ(Info().x, c.now.x);
    EXPECT_EQ(Info().height, c.height);
    EXPECT_EQ(Info().z, c.now.z);
    // Map up after 400 ms, without any traffic of the server's.
    std::size_t hundreds = server.Count(FakeServer::kGame, 100);
    s.clock.Advance(390ms);
    std::this_thread::sleep_for(60ms);
    EXPECT_EQ(server.Count(FakeServer::kGame, 100), hundreds);
    s.clock.Advance(20ms);
    ASSERT_TRUE(server.WaitFor(FakeServer::kGame, 100, 2000, hundreds + 1));
    Sync();
    want.push_back({100, {1, 0, 0}});
    EXPECT_EQ(Out(), want);
  }
  EXPECT_EQ(Log("Location change: ").back(), "Location change: planet 8 map 79 -> 0x64 loading / map up");

  // A patch of the own record is checked as well.
  Mark();
  Send(test::Patch(ownId, 16, {80}));
  Sync();
  EXPECT_EQ(Out(), (Frames{{4, {0, 116, 0}}, {100, {0, 0, 0}}}));

  // After a 317 the same place counts as new.
  Mark();
  Send(Words(317, {99}));
  Send(test::Patch(ownId, 0, {0}));
  Sync();
  EXPECT_EQ(Out(), (Frames{{4, {0, 317, 0}}, {4, {0, 116, 0}}, {100, {0, 0, 0}}}));
  Mark();
  Send(test::Patch(ownId, 0, {0}));
  Sync();
  EXPECT_EQ(Out(), (Frames{{4, {0, 116, 0}}}));

  // A location change ends a walk where the new record puts the character.
  s.WalkTo(5000, 0, 500, true, 0);
  Advance(500ms);
  ASSERT_GT(Info().x, 300);
  Send(test::Bytes(18, test::EntryRecord(server.chars[0], {100, 0, 200, 8, 81})));
  Advance(1000ms);
  EXPECT_EQ(Info().x, 100);
  EXPECT_EQ(Info().z, 200);
}

TEST_F(SessionWorld, MapUpOnTheRealClock) {
  Enter({1000, 0, 2000, 7, 77}, 1);
  auto sent = Steady::now();
  Send(test::Bytes(18, test::EntryRecord(server.chars[0], {0, 0, 0, 7, 90})));
  ASSERT_TRUE(server.WaitFor(FakeServer::kGame, 100, 2000, 3));
  auto up = Steady::now() - sent;
  EXPECT_GE(up, 400ms);
  EXPECT_LT(up, 800ms);
  std::vector<W> hundreds;
  for (const auto& g : server.Received(FakeServer::kGame))
    if (g.id == 100) hundreds.push_back(test::WordsOf(g.payload));
  EXPECT_EQ(hundreds, (std::vector<W>{{1, 0, 0}, {0, 0, 0}, {1, 0, 0}}));
}

TEST_F(SessionWorld, PlacementMovesTheCharacterAndMayResumeTheWalk) {
  struct Case {
    const char* name;
    int dx;  // the placement's distance from the walker, along z
    bool resumes;
  };
  const Case cases[] = {{"near", 200, true}, {"at the limit", 300, true}, {"far", 400, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::Visit w;
    w.Enter({1000, 0, 1000, 7, 77});
    w.s.WalkTo(3000, 0, 1000, true, 2);
    w.Advance(0ms);
    w.Advance(1000ms);  // 180 units along
    ASSERT_EQ(w.Info().x, 1180);
    w.Mark();
    w.Send(Words(318, {1180, 0, static_cast<u32>(1000 + c.dx), 0}));
    w.Sync();
    EXPECT_EQ(w.Info().x, 1180);
    EXPECT_EQ(w.Info().z, 1000 + c.dx);
    EXPECT_EQ(w.Log("Placed by the server at ").back(),
              "Placed by the server at 1180," + std::to_string(1000 + c.dx) + " (was 1180,1000, walking)");
    auto walks = w.SentWords(113);
    if (c.resumes) {
      // The same target and mode, the next sequence number, from the new spot.
      ASSERT_EQ(walks.size(), 1u);
      EXPECT_EQ(walks[0], (W{3000, 1000, 0, 2, 7, 2}));
    } else {
      EXPECT_TRUE(walks.empty());
    }
    w.Advance(1000ms);
    if (c.resumes) {
      EXPECT_GT(w.Info().x, 1180 + 170);  // 180 units along a slight diagonal
      EXPECT_LT(w.Info().z, 1000 + c.dx);
    } else {
      EXPECT_EQ(w.Info().x, 1180);
      EXPECT_EQ(w.Info().z, 1000 + c.dx);
    }
  }
}

TEST_F(SessionWorld, PlacementOnADeckMapTakesItsDeckWordForHighHeights) {
  Enter({1000, 300, 1000, 7, 410});
  struct Case {
    u32 height, word12;
    int shown;
  };
  for (Case c : {Case{250, 700, 250}, Case{1999, 700, 1999}, Case{2000, 700, 700}, Case{2600, 400, 400}}) {
    SCOPED_TRACE(c.height);
    Send(Words(318, {500, c.height, 600, c.word12}));
    Sync();
    EXPECT_EQ(Info().x, 500);
    EXPECT_EQ(Info().height, c.shown);
    EXPECT_EQ(Info().z, 600);
  }
  EXPECT_EQ(Log("Placed by the server at ").back(), "Placed by the server at 500,600 (was 500,600)");
}

TEST(SessionFloors, ReadStopsAtTheFirstBadLine) {
  ASSERT_TRUE(test::UseScratchDir());
  struct Case {
    const char* name;
    const char* text;  // null: no file
    net::Floors want;
  };
  const Case cases[] = {
      {"missing file", nullptr, {}},
      {"third line bad", "450 2 900\n450 3 1300\n450 4\n450 5 1700\n", {{{450, 2}, 900}, {{450, 3}, 1300}}},
      {"blank line ends it", "1 2 3\n\n4 5 6\n", {{{1, 2}, 3}}},
      {"later line wins", "450 2 900\n450 2 950\n", {{{450, 2}, 950}}},
      {"spacing and signs", "  410\t-1   -40 trailing\n", {{{410, -1}, -40}}},
      {"number too big", "410 1 99999999999\n", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = std::string("floors_") + std::to_string(&c - cases) + ".txt";
    if (c.text) std::ofstream(path) << c.text;
    EXPECT_EQ(net::ReadFloors(path), c.want);
  }
}

TEST(SessionFloors, ReportHeightFollowsTheFloors) {
  const net::Floors floors = {{{450, 2}, 900}, {{450, 3}, 1300}, {{460, 2}, 900}, {{470, 0}, 100}, {{470, 1}, 200}};
  struct Case {
    u32 map;
    int height, want;
  };
  const Case cases[] = {
      {450, 250, 1100},  // 900 + 50 * 400 / 100
      {450, 200, 900},
      {450, 299, 1296},
      {460, 250, 900},                // no upper floor
      {450, 150, 150},                // no floor for deck 1
      {480, 250, 250},                // a map without floors
      {470, -30, 70},                 // below deck 0
      {470, 2147483647, 2147483647},  // deck 21474836 has no floor
  };
  for (const Case& c : cases) EXPECT_EQ(net::ReportHeight(floors, c.map, c.height), c.want) << c.map << " " << c.height;
}

TEST_F(SessionWorld, PositionReports) {
  struct Case {
    const char* name;
    test::Spot at;
    int deckType;
    W want;
  };
  const Case cases[] = {
      {"deck map between two floors", {700, 250, 800, 7, 450}, 3, {700, 1100, 800, 250, 26, 7, 3, 0, 0}},
      {"deck map without the upper floor", {700, 250, 800, 7, 460}, 3, {700, 900, 800, 250, 26, 7, 3, 0, 0}},
      {"surface map", {-700, 250, 800, 9, 77}, 3, {static_cast<u32>(-700), 250, 800, 0, 26, 9, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::Visit w;
    w.s.deckType = c.deckType;
    w.Enter(c.at);
    // The deck type differs from the one last sent: a report at once.
    auto reports = w.SentWords(110, 0);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], c.want);
    // Then one more than 5 s after it.
    w.Advance(5000ms);
    EXPECT_EQ(w.SentWords(110, 0).size(), 1u);
    w.Advance(1ms);
    EXPECT_EQ(w.SentWords(110, 0).size(), 2u);
    // A new deck type is reported in the next pass.
    w.s.deckType = c.deckType + 1;
    w.Sync();
    reports = w.SentWords(110, 0);
    ASSERT_EQ(reports.size(), 3u);
    EXPECT_EQ(reports[2][6], c.at.map >= 400 ? static_cast<u32>(c.deckType + 1) : 0u);
  }
}

TEST_F(SessionWorld, ServerWalkOrders) {
  struct Case {
    const char* name;
    u32 op, id, off, top;
    bool walks;
  };
  const Case cases[] = {
      {"walk order", 17, 0, 20, 0x2D, true},      {"another object", 17, 1, 20, 0x2D, false},
      {"another offset", 17, 0, 24, 0x2D, false}, {"another tag", 17, 0, 20, 0x2C, false},
      {"another op", 16, 0, 20, 0x2D, false},
  };
  Enter({1000, 0, 1000, 7, 77});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Record bytes 20 to 67: the tag word, then the destination at 56, 60 and 64.
    W data(12, 0);
    data[0] = c.top << 24;
    data[9] = 1500;
    data[10] = 1200;
    data[11] = 0;
    Mark();
    Send(test::Patch(ownId + c.id, c.off, data, c.op));
    Sync();
    auto walks = SentWords(113);
    if (!c.walks) {
      EXPECT_TRUE(walks.empty());
      continue;
    }
    ASSERT_EQ(walks.size(), 1u);
    EXPECT_EQ(walks[0], (W{1500, 1200, 0, 0, 7, 1}));
    EXPECT_EQ(Log("Walk order from the server: ").back(), "Walk order from the server: 1500,1200 (y 0)");
    EXPECT_FALSE(s.walkToCar);
  }
}

TEST_F(SessionWorld, SavesTheCaptureEveryTenSeconds) {
  Enter({1000, 0, 1000, 7, 77});
  std::string folder;
  for (const auto& e : std::filesystem::directory_iterator("world_data"))
    if (e.path().string().ends_with("_" + std::to_string(ownId))) folder = e.path().string();
  ASSERT_FALSE(folder.empty());
  Advance(10000ms);
  EXPECT_FALSE(std::filesystem::exists(folder + "/stats.json"));
  Advance(1ms);
  EXPECT_TRUE(std::filesystem::exists(folder + "/stats.json"));
  // Every message of the world is in the capture: the entry and the markers so far.
  std::ifstream in(folder + "/capture.bin", std::ios::binary);
  std::vector<u8> bytes((std::istreambuf_iterator<char>(in)), {});
  std::size_t records = 0;
  for (std::size_t at = 0; at + 12 <= bytes.size(); ++records) at += 12 + test::WordAt(bytes, at + 8);
  EXPECT_EQ(records, 1 + markers);
}

TEST_F(SessionWorld, DropSavesAndFails) {
  Enter({1000, 0, 1000, 7, 77});
  s.drop = true;
  ASSERT_TRUE(test::WaitUntil([&] { return s.Get().state == net::kSessFailed; }, 2000));
  EXPECT_EQ(s.Get().status, "Lost connection to the game server (world data saved).");
  EXPECT_FALSE(s.drop);
  bool saved = false;
  for (const auto& e : std::filesystem::directory_iterator("world_data"))
    if (e.path().string().ends_with("_" + std::to_string(ownId)))
      saved = std::filesystem::exists(e.path() / "stats.json");
  EXPECT_TRUE(saved);
}

TEST_F(SessionWorld, LoginClearsADropLeftFromBefore) {
  s.drop = true;  // asked for after the last session had ended
  Enter({1000, 0, 1000, 7, 77});
  Advance(100ms);
  EXPECT_EQ(s.Get().state, net::kSessInWorld) << s.Get().status;
}

}  // namespace
