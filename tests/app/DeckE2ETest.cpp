// A ship deck in the real program under the test display: the fake server enters a character on map 1011 (deck 0,
// tile 4.5, 6.5) and the world view loads the deck plan from the program folder's "data/maps/" and builds deck 0;
// aboard, a ship record sent once the deck stands reaches the scripted shield line and the tactical key, and the
// captain's chair of a fake fleet-command service brings up the command station until the seat is left; the
// engineering console draws the own ship's record and sends its mode, the teleporter console's keys reach the
// server as chat lines, as do the stations window's, the helm console sends its throttle and destination, the
// communications and science consoles show the own ship and say their commands, the astrogation console sends a
// destination picked in its systems list and the intelligence console plots the contacts of other systems.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "render/world/WorldView.h"
#include "tests/support/DeckFixtures.h"
#include "tests/support/DeckRun.h"
#include "tests/support/FakeDevice.h"
#include "tests/support/FakeServer.h"
#include "tests/support/FakeSideService.h"
#include "tests/support/Program.h"
#include "tests/support/WorldFixtures.h"
#include "tests/support/WorldPayload.h"
#include "tests/ui/stations/StationFixtures.h"

namespace {

using test::Image;

class EndToEndDecks : public testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display (run under Xvfb)";
  }
  void TearDown() override {
    if (!HasFailure()) test::RemoveFolders();
  }
};

// The summary line of deck 0 of the fixture, from a build of the same plan on the recording device.
std::string Summary() {
  test::FakeDevice dev;
  test::Install in(&dev);
  render::WorldView v;
  const std::string b = test::DeckBytes(test::ShipPlan1011());
  if (!v.LoadDeckBytes(reinterpret_cast<const std::uint8_t*>(b.data()), b.size(), 1011)) return "no plan";
  v.BuildDeck(0);
  return "Deck 0 of map 1011: " + std::to_string(test::kShip1011Floor) + " floor tiles, 0 fixtures, 1 doors, " +
         std::to_string(v.deckLights.size()) + " lights";
}

// The run's "Screenshot saved: " lines: how many there are so far.
int ShotCount(const std::string& dir) {
  const std::string text = test::ReadFile(dir + "ovrn.log");
  int n = 0;
  for (std::size_t p = text.find("Screenshot saved: "); p != std::string::npos;
       p = text.find("Screenshot saved: ", p + 1))
    ++n;
  return n;
}

// The newest picture named after the first log line holding `after` (any line when empty); "" when none is.
std::string NewestShot(const std::string& dir, const std::string& after = "") {
  const std::string text = test::ReadFile(dir + "ovrn.log");
  const std::size_t from = text.find(after);
  if (from == std::string::npos) return "";
  const std::string mark = "Screenshot saved: ";
  const std::size_t at = text.rfind(mark);
  if (at == std::string::npos || at < from) return "";
  return text.substr(at + mark.size(), text.find('\n', at) - at - mark.size());
}

// Waits until that newest picture is `width` wide and passes `want`; its name in `name`.
bool NewestShows(const std::string& dir, const std::string& after, int width, std::string& name,
                 const std::function<bool(const Image&)>& want, std::chrono::milliseconds deadline) {
  return test::WaitUntil(
      [&] {
        const std::string shot = NewestShot(dir, after);
        if (shot.empty()) return false;
        name = shot;
        const Image img = test::LoadPng(dir + name);
        return img.w == width && want(img);
      },
      deadline);
}

int Count(const Image& img, const std::function<bool(const unsigned char*)>& keep) {
  int n = 0;
  for (int y = 0; y < img.h; ++y)
    for (int x = 0; x < img.w; ++x) n += keep(img.At(x, y));
  return n;
}

TEST_F(EndToEndDecks, CharacterOnAShipMapSeesDeckZero) {
  const std::string summary = Summary();
  const test::DeckRun run =
      test::RunOnDeck("decks", "127.0.34.", 1011, 450, 650, test::DeckBytes(test::ShipPlan1011()), "0.6:1.15:24");
  ASSERT_FALSE(run.shot.empty()) << run.log;
  EXPECT_EQ(run.code, 0);
  const std::string& text = run.log;
  const std::string& shot = run.shot;
  std::string missing;
  EXPECT_TRUE(test::InOrder(
      text, {"Session: In the world: Ada Vance", "Deck map 1011: 3 decks of 24x24 tiles", summary}, &missing))
      << missing << "\n"
      << text;
  EXPECT_EQ(text.find("Map 1011: no data/maps/"), std::string::npos);
  EXPECT_EQ(text.find("Shader error"), std::string::npos);
  EXPECT_EQ(text.find("Link error"), std::string::npos);

  const Image img = test::LoadPng(run.dir + shot);
  ASSERT_EQ(img.w, 800);
  ASSERT_EQ(img.h, 500);
  // Seen from above: the lit deck in the middle of black space (nothing stands beyond the hull), bluish-grey floors.
  const int all = img.w * img.h;
  const int black = Count(img, [](const unsigned char* p) { return p[0] + p[1] + p[2] < 24; });
  const int floor = Count(img, [](const unsigned char* p) { return p[2] > p[0] + 6 && p[0] + p[1] + p[2] > 180; });
  RecordProperty("black", black);
  RecordProperty("floor", floor);
  EXPECT_GT(black, all / 10) << shot;
  EXPECT_LT(black, all * 8 / 10) << shot;
  EXPECT_GT(floor, all / 10) << shot;
  // Floors, walls, trims and lamps differ: many distinct colours.
  std::vector<bool> seen(1 << 15);
  int distinct = 0;
  for (int y = 0; y < img.h; ++y)
    for (int x = 0; x < img.w; ++x) {
      const unsigned char* p = img.At(x, y);
      const int key = (p[0] >> 3) << 10 | (p[1] >> 3) << 5 | (p[2] >> 3);
      distinct += !seen[key];
      seen[key] = true;
    }
  RecordProperty("distinct", distinct);
  EXPECT_GT(distinct, 150) << shot;
}

TEST_F(EndToEndDecks, RecordSentAfterEntryReachesTheScriptedKeysAboard) {
  test::FakeSideService side;
  for (unsigned id : {1985u, 1986u, 1995u, 1999u})
    side.On(id, [](const test::SideRequest&) { return test::SideReply(R"({"ok":0})"); });
  ASSERT_TRUE(side.Start());
  test::DeckOptions more;
  more.files = {{"data/no_classic.txt", ""}};
  more.args = {"--keys", test::Steps({{8, "=sh"}, {9, "T"}})};
  more.side = &side;
  bool tactical = false;
  more.afterEntry = [&](test::FakeServer& server, const std::string& dir) {
    // The own ship with its six shields at 75, 50, 100, 25, 12.5 and 87.5 percent (exact in floats).
    wt::Bytes ext = wt::ShipExt();
    const float damage[6] = {32, 64, 0, 96, 112, 16};
    for (int i = 0; i < 6; ++i) wt::PutShipSlot(ext, 23 + i, 400, 128, damage[i], 1);
    EXPECT_TRUE(server.Send(test::FakeServer::kGame, test::Bytes(111, wt::OwnShipRecord(777, "Halcyon", 12, 0, ext))));
    tactical = test::WaitUntil(
        [&] { return test::ReadFile(dir + "ovrn.log").find("UI: Tactical opened") != std::string::npos; },
        test::StepDeadline(9, 120));
    EXPECT_TRUE(test::WaitUntil([&] { return !side.Requests().empty(); }, std::chrono::seconds(30)))
        << "the side links reach their service through the router";
  };
  const test::DeckRun run = test::RunOnDeck("deckkeys", "127.0.120.", 1011, 450, 650,
                                            test::DeckBytes(test::ShipPlan1011()), "0.6:1.15:24", more);
  ASSERT_FALSE(run.shot.empty()) << run.log;
  EXPECT_TRUE(tactical) << run.log;
  EXPECT_EQ(run.code, 0);
  std::string missing;
  EXPECT_TRUE(test::InOrder(run.log,
                            {"Session: In the world: Ada Vance",
                             "Deck 0 of map 1011:", "TESTSHIELDS on 75 50 100 25 12 87", "UI: Tactical opened"},
                            &missing))
      << missing << "\n"
      << run.log;
}

}  // namespace

// Pixels in the box [x0, x1) x [y0, y1) within `tol` of (r, g, b).
int Near(const Image& img, int x0, int y0, int x1, int y1, int r, int g, int b, int tol = 8) {
  int n = 0;
  for (int y = std::max(y0, 0); y < std::min(y1, img.h); ++y)
    for (int x = std::max(x0, 0); x < std::min(x1, img.w); ++x) {
      const unsigned char* p = img.At(x, y);
      n += std::abs(p[0] - r) <= tol && std::abs(p[1] - g) <= tol && std::abs(p[2] - b) <= tol;
    }
  return n;
}

TEST_F(EndToEndDecks, CaptainsChairShowsTheCommandStationUntilTheSeatIsLeft) {
  // The fleet-command service seats the player and answers the station polls until the chair is left.
  const char kState[] = R"({"ok":true,"can":true,"ship":"Pegasus","system":"Sol",
"station":{"ship":"Pegasus","readouts":{"system":"Sol","sensors":"ACTIVE","alert":1},"contacts":[]}})";
  std::atomic<bool> leave{false};
  test::FakeSideService side;
  side.On(1986, [&](const test::SideRequest& r) {
    if (leave) return test::SideReply(R"({"ok":true,"seat":false})");
    if (r.op == "watch") return test::SideReply(R"({"seat":true,"tok":"T1","mode":"captain"})");
    if (r.op == "station") return test::SideReply(kState);
    return test::SideReply(R"({"ok":true})");
  });
  for (unsigned id : {1985u, 1995u, 1999u})
    side.On(id, [](const test::SideRequest&) { return test::SideReply(R"({"ok":0})"); });
  ASSERT_TRUE(side.Start());
  test::DeckOptions more;
  more.files = {{"data/no_classic.txt", ""}};
  more.args = {"--size", "1280x800", "--keys", test::Steps({{12, "@Fleet command"}})};
  more.side = &side;
  // The station window stands at (12, 56), 1194 x 720: its header row runs along y 83 to 103.
  const auto elbow = [](const Image& i) { return Near(i, 14, 70, 60, 120, 243, 154, 43); };
  const auto pillLit = [](const Image& i) { return Near(i, 880, 70, 1060, 120, 255, 138, 61); };
  const auto banner = [](const Image& i) { return Near(i, 1060, 70, 1215, 120, 243, 176, 43); };
  bool polled = false, clicked = false, shown = false, lit = false, gone = false;
  std::string shownShot, litShot, goneShot;
  more.afterEntry = [&](test::FakeServer&, const std::string& dir) {
    polled = side.WaitFor(
        [](const std::vector<test::SideRequest>& got) {
          for (const auto& r : got)
            if (r.id == 1986 && r.op == "station" && r.json["tok"].str() == "T1" && r.json["scope"].type == 2 &&
                r.json["scope"].num == 0 && r.json["scope_p"].type == 2 && r.json["scope_p"].num == 0)
              return true;
          return false;
        },
        static_cast<int>(60000 * test::kStretch));
    // The newest picture of the run, when it differs from `last`.
    std::size_t seen = 0;
    const auto newest = [&](std::string& name) {
      const std::string text = test::ReadFile(dir + "ovrn.log");
      const std::string mark = "Screenshot saved: ";
      const std::size_t at = text.rfind(mark);
      if (at == std::string::npos || at == seen) return false;
      seen = at;
      name = text.substr(at + mark.size(), text.find('\n', at) - at - mark.size());
      return true;
    };
    const auto watch = [&](std::string& name, const std::function<bool(const Image&)>& want, double secs) {
      return test::WaitUntil(
          [&] {
            if (!newest(name)) return false;
            const Image img = test::LoadPng(dir + name);
            return img.w == 1280 && want(img);
          },
          std::chrono::milliseconds(static_cast<int>(secs * 1000 * test::kStretch)));
    };
    shown = watch(
        shownShot, [&](const Image& i) { return elbow(i) > 200 && banner(i) > 300; }, 90);
    clicked = test::WaitUntil(
        [&] { return test::ReadFile(dir + "ovrn.log").find("TESTCLICK Fleet command at") != std::string::npos; },
        test::StepDeadline(12, 120));
    lit = watch(
        litShot, [&](const Image& i) { return pillLit(i) > 300; }, 60);
    leave = true;
    gone = watch(
        goneShot, [&](const Image& i) { return elbow(i) < 20 && banner(i) < 20 && pillLit(i) < 20; }, 60);
  };
  const test::DeckRun run = test::RunOnDeck("cstation", "127.0.131.", 1011, 450, 650,
                                            test::DeckBytes(test::ShipPlan1011()), "0.6:1.15:24", more);
  EXPECT_TRUE(polled) << "station polls with the token and an empty scope\n" << run.log;
  EXPECT_TRUE(shown) << run.dir << shownShot;
  EXPECT_TRUE(clicked) << run.log;
  EXPECT_TRUE(lit) << run.dir << litShot;
  EXPECT_TRUE(gone) << run.dir << goneShot;
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.log.find("no such button"), std::string::npos) << run.log;
  EXPECT_EQ(run.log.find("OFF SCREEN"), std::string::npos) << run.log;
}

TEST_F(EndToEndDecks, CommandStationPanelsSendTheirOrders) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "its scripted row click is too slow to land under AddressSanitizer; the regular pass runs it";
#endif
  // The chair's station from the full fixture: the scan of the locked target, a ship command, a row click and the
  // selection row's "Target", which carries the clicked contact as the scope.
  test::FakeSideService side;
  side.On(1986, [&](const test::SideRequest& r) {
    if (r.op == "watch") return test::SideReply(R"({"seat":true,"tok":"T1","mode":"captain"})");
    if (r.op == "station") return test::SideReply(test::kFullStation);
    return test::SideReply(R"({"ok":true,"reply":["Aye"]})");
  });
  for (unsigned id : {1985u, 1995u, 1999u})
    side.On(id, [](const test::SideRequest&) { return test::SideReply(R"({"ok":0})"); });
  ASSERT_TRUE(side.Start());
  test::DeckOptions more;
  more.files = {{"data/no_classic.txt", ""}};
  // The window at (12, 56) draws its canvas from (20, 83) at 1178 / 1160: the first row's middle is at y 495, the
  // selection row's "Target" at (54, 692). A selection goes with the requests for 30 s only: "Target" is due with
  // the row click and follows its release, and the interface's clock moves at most 0.25 s a frame, so slow frames
  // cannot run the 30 s out in between.
  more.args = {"--size",
               "1280x800",
               "--ui-step-cap",
               "0.25",
               "--keys",
               test::Steps({{20, "@Scan"}, {30, "@Red alert"}, {40, "=mouse L 200 495 1"}, {40, "=mouse L 54 692 1"}})};
  more.side = &side;
  const auto has = [](const std::vector<test::SideRequest>& got, const char* op, const char* member,
                      const char* value) {
    for (const auto& r : got)
      if (r.id == 1986 && r.op == op && r.json[member].str() == value) return &r;
    return static_cast<const test::SideRequest*>(nullptr);
  };
  bool scan = false, red = false, target = false;
  double scope = -1, scopeP = -1;
  more.afterEntry = [&](test::FakeServer&, const std::string&) {
    target = side.WaitFor(
        [&](const std::vector<test::SideRequest>& got) {
          const test::SideRequest* t = has(got, "station_order", "text", "target Raider Alpha");
          if (!t) return false;
          scope = t->json["scope"].num;
          scopeP = t->json["scope_p"].num;
          return true;
        },
        static_cast<int>(test::StepDeadline(40, 120).count()));
    const auto got = side.Requests();
    const test::SideRequest* s = has(got, "station_order", "text", "scan Ghost Ship");
    scan = s && s->json["dept"].str() == "science";
    red = has(got, "ship_cmd", "code", "red") != nullptr;
  };
  const test::DeckRun run = test::RunOnDeck("cpanels", "127.0.132.", 1011, 450, 650,
                                            test::DeckBytes(test::ShipPlan1011()), "0.6:1.15:24", more);
  EXPECT_TRUE(scan) << run.log;
  EXPECT_TRUE(red) << run.log;
  EXPECT_TRUE(target) << run.log;
  EXPECT_EQ(scope, 7) << "the clicked row's contact";
  EXPECT_EQ(scopeP, 99);
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.log.find("no such button"), std::string::npos) << run.log;
}

TEST_F(EndToEndDecks, TacticalConsoleLocksTheHostileShip) {
  test::DeckOptions more;
  more.files = {{"data/no_classic.txt", ""}};
  more.args = {"--size", "1280x800", "--keys", test::Steps({{10, "T"}, {20, "@LOCK ON"}})};
  // The own ship with raised shields, a launcher, a beam and six shield generators, a hostile and a neutral ship.
  wt::Bytes ext = wt::ShipExt();
  wt::PutShipSlot(ext, 0, 1, 100, 10);
  wt::PutShipSlot(ext, 7, 923, 100, 0, 1);
  wt::Put(ext, 340 + 64 * 7 + 56, 6);
  wt::PutShipSlot(ext, 8, 610, 100, 25, 1);
  for (int s = 23; s <= 28; ++s) wt::PutShipSlot(ext, s, 700, 100, 0, 1);
  const auto ship = [](std::uint32_t id, const std::string& name, std::int32_t standing, float x) {
    wt::Bytes p = wt::OtherShip(id, 12, name, standing);
    wt::PutF(p, 8 + 128, x);
    return p;
  };
  std::vector<std::string> orders;
  int lockShot = 0;
  more.afterEntry = [&](test::FakeServer& server, const std::string& dir) {
    EXPECT_TRUE(server.Send(test::FakeServer::kGame, test::Bytes(111, wt::OwnShipRecord(777, "Halcyon", 12, 0, ext))));
    EXPECT_TRUE(server.Send(test::FakeServer::kGame, test::Bytes(171, ship(901, "Raider", -5000, 0.3f))));
    EXPECT_TRUE(server.Send(test::FakeServer::kGame, test::Bytes(171, ship(902, "Trader", 0, 0.1f))));
    const bool locked =
        server.WaitFor(test::FakeServer::kGame, 316, static_cast<int>(test::StepDeadline(20, 240).count()));
    EXPECT_TRUE(locked) << "no sub-target order";
    for (const auto& got : server.Received(test::FakeServer::kGame)) {
      if (got.id != 288 && got.id != 177 && got.id != 316) continue;
      orders.push_back(std::to_string(got.id) + " {" +
                       (got.payload.size() >= 4 ? std::to_string(wt::Get(got.payload, 0)) : "") + "}");
    }
    // A picture taken well after the lock settled.
    lockShot = ShotCount(dir) + 4;
    const bool settled = locked && test::WaitUntil([&] { return ShotCount(dir) >= lockShot; },
                                                   std::chrono::milliseconds(static_cast<int>(60000 * test::kStretch)));
    EXPECT_TRUE(settled) << "no picture after the lock";
  };
  const test::DeckRun run = test::RunOnDeck("tactical", "127.0.108.", 1011, 450, 650,
                                            test::DeckBytes(test::ShipPlan1011()), "0.6:1.15:24", more);
  ASSERT_FALSE(run.shot.empty()) << run.log;
  EXPECT_EQ(run.code, 0);
  std::string missing;
  EXPECT_TRUE(test::InOrder(
      run.log, {"Session: In the world: Ada Vance", "UI: Tactical opened", "TESTCLICK LOCK ON at"}, &missing))
      << missing << "\n"
      << run.log;
  EXPECT_EQ(run.log.find("no such button"), std::string::npos) << run.log;
  // The lock goes to the hostile ship although the neutral one is nearer; the changed selection locks it again.
  ASSERT_GE(orders.size(), 3u) << run.log;
  EXPECT_EQ(std::vector<std::string>(orders.begin(), orders.begin() + 3),
            (std::vector<std::string>{"288 {901}", "177 {901}", "316 {0}"}));

  const Image img = test::LoadPng(run.dir + run.shot);
  ASSERT_EQ(img.w, 1280);
  RecordProperty("shot", run.shot);
  // The lit GREEN key and the settled red brackets.
  const int green = Near(img, 0, 0, img.w, img.h, 0x3D, 0xDC, 0x84, 6);
  const int brackets = Near(img, 0, 0, img.w, img.h, 255, 64, 51, 6);
  RecordProperty("green", green);
  RecordProperty("brackets", brackets);
  EXPECT_GT(green, 1000) << run.dir << run.shot;
  EXPECT_GT(brackets, 60) << run.dir << run.shot;
}

TEST_F(EndToEndDecks, EngineeringConsoleSendsTheModeOfTheShipRecord) {
  // Aboard, the own ship with all its slot blocks comes once the deck stands; "=eng" opens the engineering console,
  // whose window at (60, 60) draws its canvas at 0.873 from (68, 90): MODE's middle is at (104, 506). The record is
  // in automatic mode, so the click asks for manual.
  test::DeckOptions more;
  more.files = {{"data/no_classic.txt", ""}};
  more.args = {"--size", "1400x700", "--keys", test::Steps({{20, "=eng"}, {30, "=mouse L 104 506 1"}})};
  bool opened = false, sent = false;
  std::vector<std::uint32_t> words;
  more.afterEntry = [&](test::FakeServer& server, const std::string& dir) {
    wt::Bytes ext = wt::FullShipExt();
    for (int s = 0; s <= 6; ++s) {
      wt::PutSlotWord(ext, s, 0, 600 + static_cast<std::uint32_t>(s));
      wt::PutSlotFloat(ext, s, 3, 100);
      wt::PutSlotFloat(ext, s, 4, 100);
    }
    EXPECT_TRUE(server.Send(test::FakeServer::kGame, test::Bytes(111, wt::OwnShipRecord(777, "Halcyon", 12, 0, ext))));
    opened = test::WaitUntil(
        [&] { return test::ReadFile(dir + "ovrn.log").find("UI: Engineering opened") != std::string::npos; },
        test::StepDeadline(20, 120));
    sent = server.WaitFor(test::FakeServer::kGame, 186, static_cast<int>(test::StepDeadline(30, 240).count()));
    for (const auto& g : server.Received(test::FakeServer::kGame))
      if (g.id == 186)
        for (std::size_t at = 0; at + 4 <= g.payload.size(); at += 4) words.push_back(wt::Get(g.payload, at));
  };
  const test::DeckRun run = test::RunOnDeck("engineering", "127.0.136.", 1011, 450, 650,
                                            test::DeckBytes(test::ShipPlan1011()), "0.6:1.15:24", more);
  EXPECT_TRUE(opened) << run.log;
  EXPECT_TRUE(sent) << run.log;
  EXPECT_EQ(words, (std::vector<std::uint32_t>{1})) << "one 186 with the next mode";
  EXPECT_EQ(run.code, 0);
  EXPECT_NE(run.log.find("TESTCLICK L 104 506"), std::string::npos) << run.log;
}

TEST_F(EndToEndDecks, EngineeringClassicViewsFromTheStationConsolesPill) {
  // "=eng" opens the station's engineering console (window at (60, 60), canvas at 0.873 from (68, 90)): its pill
  // "CLASSIC VIEW (old console)" has its middle at (1060, 550). The skinned console then stands in its place with
  // the ship view of the deck (its dark area (0, 5, 10)); its AUTO key asks for automatic mode and its CLASSIC VIEW
  // key brings the older-look window, whose AUTO button is lit (38, 128, 153) for the record's mode 0.
  test::DeckOptions more;
  more.files = {{"data/no_classic.txt", ""}};
  more.args = {"--size", "1400x700", "--keys",
               test::Steps({{20, "=eng"}, {30, "=mouse L 1060 550 1"}, {40, "@AUTO"}, {52, "@CLASSIC VIEW"}})};
  const auto area = [](const Image& i) { return Near(i, 0, 0, i.w, i.h, 0, 5, 10, 3); };
  const auto lit = [](const Image& i) { return Near(i, 0, 0, i.w, i.h, 38, 128, 153, 6); };
  bool sent = false, skinned = false, classic = false;
  std::vector<std::uint32_t> words;
  std::string skinnedShot, classicShot;
  more.afterEntry = [&](test::FakeServer& server, const std::string& dir) {
    wt::Bytes ext = wt::SystemRecord(0);
    for (int s = 0; s <= 6; ++s) {
      wt::PutSlotWord(ext, s, 0, 600 + static_cast<std::uint32_t>(s));
      wt::PutSlotFloat(ext, s, 3, 80);
      wt::PutSlotFloat(ext, s, 4, 100);
    }
    wt::PutSlotFloat(ext, 2, 12, 40);
    EXPECT_TRUE(server.Send(test::FakeServer::kGame, test::Bytes(111, wt::OwnShipRecord(777, "Halcyon", 12, 0, ext))));
    sent = server.WaitFor(test::FakeServer::kGame, 186, static_cast<int>(test::StepDeadline(36, 240).count()));
    for (const auto& g : server.Received(test::FakeServer::kGame))
      if (g.id == 186)
        for (std::size_t at = 0; at + 4 <= g.payload.size(); at += 4) words.push_back(wt::Get(g.payload, at));
    // The newest picture after a log line, when it shows what is wanted.
    const auto shot = [&](const char* after, std::string& name, const std::function<bool(const Image&)>& want,
                          double t) { return NewestShows(dir, after, 1400, name, want, test::StepDeadline(t, 240)); };
    skinned = shot(
        "TESTCLICK AUTO at", skinnedShot, [&](const Image& i) { return area(i) > 20000 && lit(i) < 300; }, 40);
    classic = shot(
        "TESTCLICK CLASSIC VIEW at", classicShot, [&](const Image& i) { return area(i) < 2000 && lit(i) > 500; }, 52);
  };
  // Two system tiles in the first room of the own deck: the starboard engine (407) and the sensors (419).
  test::DeckPlan plan = test::ShipPlan1011();
  plan.At(0, 3, 8) = 407;
  plan.At(0, 7, 8) = 419;
  const test::DeckRun run =
      test::RunOnDeck("engclassic", "127.0.110.", 1011, 450, 650, test::DeckBytes(plan), "0.6:1.15:24", more);
  EXPECT_TRUE(sent) << run.log;
  EXPECT_EQ(words, (std::vector<std::uint32_t>{0})) << "one 186 {0} from the skinned console's AUTO";
  EXPECT_TRUE(skinned) << run.dir << skinnedShot;
  EXPECT_TRUE(classic) << run.dir << classicShot;
  EXPECT_EQ(run.code, 0);
  EXPECT_NE(run.log.find("TESTCLICK L 1060 550"), std::string::npos) << run.log;
  EXPECT_EQ(run.log.find("no such button"), std::string::npos) << run.log;
}

TEST_F(EndToEndDecks, ShipOperationsConsoleShowsTheShipAndSendsItsOrders) {
  // Aboard, the own ship (beam 31 fitted, alert 1) and Kestrel in its star system come once the deck stands;
  // "=ops" opens the console, "Red alert" asks for condition red, and two self-destruct presses send 334 once: two
  // plain clicks on the pill at (1068, 569), due together, so the second follows the first's release within the 5
  // seconds the first press arms it for (a scripted "@" click takes frames enough on a busy machine to pass them).
  // The interface's clock moves at most 0.25 s a frame: the two frames between the presses stay inside the 5 s
  // however slow a busy machine's frames are.
  test::DeckOptions more;
  more.files = {{"data/no_classic.txt", ""}};
  // A picture every 2 seconds rather than every frame of a busy machine: the frames stay short enough for the pair.
  const std::string keys =
      test::Steps({{20, "=ops"}, {32, "@Red alert"}, {44, "=mouse L 1068 569 1"}, {44, "=mouse L 1068 569 1"}});
  more.args = {"--size", "1400x800", "--shot-every", "2", "--ui-step-cap", "0.25", "--keys", keys};
  bool red = false, destruct = false, shown = false;
  int alerts = 0, destructs = 0;
  std::vector<std::uint32_t> redWords;
  std::string shownShot;
  // The amber "CONDITION YELLOW" strip at the console's bottom left, and the "Yellow alert" pill lit in amber.
  const auto strip = [](const Image& i) { return Near(i, 200, 600, 290, 780, 243, 176, 43); };
  more.afterEntry = [&](test::FakeServer& server, const std::string& dir) {
    wt::Bytes ext = wt::FullShipExt();
    wt::Put(ext, 64, 1);
    wt::PutSlotWord(ext, 31, 0, 9001);
    EXPECT_TRUE(server.Send(test::FakeServer::kGame, test::Bytes(111, wt::OwnShipRecord(7, "Wanderer", 12, 0, ext))));
    wt::Bytes kestrel = wt::OtherShip(9, 12, "Kestrel");
    wt::PutF(kestrel, 8 + 128, 300);
    EXPECT_TRUE(server.Send(test::FakeServer::kGame, test::Bytes(171, kestrel)));
    red = server.WaitFor(test::FakeServer::kGame, 190, static_cast<int>(test::StepDeadline(32, 240).count()));
    destruct = server.WaitFor(test::FakeServer::kGame, 334, static_cast<int>(test::StepDeadline(46, 240).count()));
    shown = NewestShows(
        dir, "", 1400, shownShot, [&](const Image& i) { return strip(i) > 300; }, test::StepDeadline(46, 60));
    for (const auto& g : server.Received(test::FakeServer::kGame)) {
      if (g.id == 190) {
        ++alerts;
        for (std::size_t at = 0; at + 4 <= g.payload.size(); at += 4) redWords.push_back(wt::Get(g.payload, at));
      }
      destructs += g.id == 334;
    }
  };
  const test::DeckRun run = test::RunOnDeck("shipops", "127.0.134.", 1011, 450, 650,
                                            test::DeckBytes(test::ShipPlan1011()), "0.6:1.15:24", more);
  EXPECT_TRUE(red) << run.log;
  EXPECT_EQ(alerts, 1);
  EXPECT_EQ(redWords, (std::vector<std::uint32_t>{2}));
  EXPECT_TRUE(destruct) << run.log;
  EXPECT_EQ(destructs, 1);
  EXPECT_TRUE(shown) << run.dir << shownShot;
  RecordProperty("shot", run.dir + shownShot);
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.log.find("no such button"), std::string::npos) << run.log;
}

TEST_F(EndToEndDecks, CommunicationsAndScienceConsolesOneAtATime) {
  // Aboard, the own ship (sensors and comm array fitted and on, alert 1, the COMMNET on channel 1) and Kestrel in
  // its star system come once the deck stands. "=comms" opens the communications console, whose "Contacts" asks the
  // server; "=comms" closes it, "=sci" opens the science console, whose "Scan planet" says "/scan".
  test::DeckOptions more;
  more.files = {{"data/no_classic.txt", ""}};
  more.args = {"--size", "1280x800", "--keys",
               test::Steps({{16, "=comms"}, {26, "@Contacts"}, {36, "=comms"}, {37, "=sci"}, {47, "@Scan planet"}})};
  bool asked = false, contacts = false, scan = false, commsShown = false, sciShown = false;
  std::string commsShot, sciShot;
  const auto said = [](const test::FakeServer& server, const std::string& text) {
    for (const test::FakeServer::Got& g : server.Received(test::FakeServer::kGame)) {
      if (g.id != 133 || g.payload.size() < 5) continue;
      const char* t = reinterpret_cast<const char*>(g.payload.data() + 4);
      if (std::string(t, strnlen(t, g.payload.size() - 4)) == text) return true;
    }
    return false;
  };
  // The amber of "General Quarters" and of the lit "GQ" pill; the floor colour of the internal scan's plan.
  const auto amber = [](const Image& i) { return Near(i, 700, 180, 1000, 320, 243, 176, 43); };
  const auto plan = [](const Image& i) { return Near(i, 640, 300, 1280, 800, 29, 74, 120, 4); };
  more.afterEntry = [&](test::FakeServer& server, const std::string& dir) {
    wt::Bytes ext = wt::FullShipExt();
    wt::Put(ext, 64, 1);
    wt::Put(ext, 304, 1);
    wt::PutShipSlot(ext, 35, 9001, 100, 0, 1);
    wt::PutShipSlot(ext, 36, 9002, 100, 0, 1);
    EXPECT_TRUE(server.Send(test::FakeServer::kGame, test::Bytes(111, wt::OwnShipRecord(7, "Wanderer", 12, 0, ext))));
    wt::Bytes kestrel = wt::OtherShip(9, 12, "Kestrel");
    wt::PutF(kestrel, 8 + 128, 0.004f);
    EXPECT_TRUE(server.Send(test::FakeServer::kGame, test::Bytes(171, kestrel)));
    // The newest picture after a log line, when it shows what is wanted.
    const auto shot = [&](const char* after, std::string& name, const std::function<bool(const Image&)>& want,
                          double t) { return NewestShows(dir, after, 1280, name, want, test::StepDeadline(t, 240)); };
    asked = server.WaitFor(test::FakeServer::kGame, 238, static_cast<int>(test::StepDeadline(16, 240).count()));
    contacts = test::WaitUntil([&] { return said(server, "/comms contacts"); }, test::StepDeadline(26, 240));
    commsShown = shot(
        "TESTCLICK Contacts at", commsShot, [&](const Image& i) { return amber(i) > 150; }, 26);
    scan = test::WaitUntil([&] { return said(server, "/scan"); }, test::StepDeadline(47, 240));
    sciShown = shot(
        "TESTCLICK Scan planet at", sciShot, [&](const Image& i) { return plan(i) > 2000; }, 47);
  };
  const test::DeckRun run = test::RunOnDeck("commsci", "127.0.135.", 1011, 450, 650,
                                            test::DeckBytes(test::ShipPlan1011()), "0.6:1.15:24", more);
  EXPECT_TRUE(asked) << "238 once the console shows\n" << run.log;
  EXPECT_TRUE(contacts) << run.log;
  EXPECT_TRUE(scan) << run.log;
  EXPECT_TRUE(commsShown) << run.dir << commsShot;
  EXPECT_TRUE(sciShown) << run.dir << sciShot;
  RecordProperty("comms", run.dir + commsShot);
  RecordProperty("science", run.dir + sciShot);
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.log.find("no such button"), std::string::npos) << run.log;
  EXPECT_EQ(run.log.find("OFF SCREEN"), std::string::npos) << run.log;
}

TEST_F(EndToEndDecks, CommandStationMapArmrestAndSystemDetails) {
  // The chair's station with the sensors map: the armrest opens, a radius button asks for the sensors, a click on
  // Procyon asks for its details, which the details box then shows, and the armrest gathers the fleet.
  test::FakeSideService side;
  side.On(1986, [&](const test::SideRequest& r) {
    if (r.op == "watch") return test::SideReply(R"({"seat":true,"tok":"T1","mode":"captain"})");
    if (r.op == "station") return test::SideReply(test::kArmrestState);
    if (r.op == "sensors") return test::SideReply(test::kSensorsMap);
    if (r.op == "sysinfo") return test::SideReply(R"({"ok":true,"name":"Aster","spectral":"G2","dist":4.2})");
    return test::SideReply(R"({"ok":true,"reply":["Aye"]})");
  });
  for (unsigned id : {1985u, 1995u, 1999u})
    side.On(id, [](const test::SideRequest&) { return test::SideReply(R"({"ok":0})"); });
  ASSERT_TRUE(side.Start());
  test::DeckOptions more;
  more.files = {{"data/no_classic.txt", ""}};
  // The station's canvas starts near (20, 85) at 1178 / 1160: at 20 ly Procyon (3.1 ly east of the ship) stands at
  // canvas (1019.6, 209), on the screen near (1055, 297), 24 pixels from the ship's own star. The armrest goes
  // first: a click on the station brings the station to the front, over the armrest.
  more.args = {"--size", "1280x800", "--keys",
               test::Steps({{12, "@Fleet command"}, {22, "@All here"}, {32, "@20 ly"}, {42, "=mouse L 1055 297 1"}})};
  more.side = &side;
  // The details title in amber where the box says "click a star for details" before.
  const auto title = [](const Image& i) { return Near(i, 865, 660, 1060, 692, 255, 179, 71, 40); };
  bool asked = false, shown = false;
  std::vector<test::SideRequest> got;
  std::string shownShot;
  more.afterEntry = [&](test::FakeServer&, const std::string& dir) {
    asked = side.WaitFor(
        [](const std::vector<test::SideRequest>& r) {
          for (const auto& q : r)
            if (q.id == 1986 && q.op == "sysinfo") return true;
          return false;
        },
        static_cast<int>(test::StepDeadline(42, 240).count()));
    got = side.Requests();
    shown = NewestShows(
        dir, "", 1280, shownShot, [&](const Image& i) { return title(i) > 30; }, test::StepDeadline(42, 60));
  };
  const test::DeckRun run =
      test::RunOnDeck("cmap", "127.0.133.", 1011, 450, 650, test::DeckBytes(test::ShipPlan1011()), "0.6:1.15:24", more);
  EXPECT_TRUE(asked) << run.log;
  bool all = false, sensors20 = false, sysinfo = false;
  for (const auto& r : got) {
    if (r.id != 1986) continue;
    all |= r.op == "all";
    sensors20 |= r.op == "sensors" && r.json["range"].num == 20 && r.json["names"].num == 1;
    sysinfo |= r.op == "sysinfo" && r.json["sys"].type == 2 && r.json["sys"].num == 103;
  }
  EXPECT_TRUE(all) << "All here";
  EXPECT_TRUE(sensors20) << "sensors at 20 ly";
  EXPECT_TRUE(sysinfo) << "sysinfo for Procyon";
  EXPECT_TRUE(shown) << run.dir << shownShot;
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.log.find("no such button"), std::string::npos) << run.log;
  EXPECT_EQ(run.log.find("OFF SCREEN"), std::string::npos) << run.log;
}

TEST_F(EndToEndDecks, TeleporterConsoleSaysItsCommandsToTheServer) {
  // The own ship and the ship Drifter in system 12, whose planet Vesta lies 2 AU away; the deck has no transporter
  // room. R opens the console, then two of its keys are clicked.
  test::DeckOptions more;
  more.files = {{"data/no_classic.txt", ""}, {"data/planets.bin", test::PlanetsBin({{12, 5, 2, 0, 0, "Vesta"}})}};
  more.args = {"--size", "1280x1000", "--keys", test::Steps({{10, "R"}, {20, "@STATUS"}, {30, "@LOCK STARBASE"}})};
  const auto said = [](const test::FakeServer& server, const std::string& text) {
    for (const test::FakeServer::Got& g : server.Received(test::FakeServer::kGame)) {
      if (g.id != 133 || g.payload.size() < 5) continue;
      const char* t = reinterpret_cast<const char*>(g.payload.data() + 4);
      if (std::string(t, strnlen(t, g.payload.size() - 4)) == text) return true;
    }
    return false;
  };
  bool status = false, starbase = false;
  more.afterEntry = [&](test::FakeServer& server, const std::string&) {
    EXPECT_TRUE(server.Send(test::FakeServer::kGame, test::Bytes(111, wt::OwnShipRecord(777, "Halcyon", 12))));
    wt::Bytes other = wt::OtherShip(778, 12, "Drifter");
    wt::PutF(other, 8 + 128, 0.5f);
    EXPECT_TRUE(server.Send(test::FakeServer::kGame, test::Bytes(171, other)));
    starbase = test::WaitUntil([&] { return said(server, "/tr lock starbase"); }, test::StepDeadline(30, 240));
    status = said(server, "/tr status");
  };
  const test::DeckRun run = test::RunOnDeck("teleporter", "127.0.112.", 1011, 450, 650,
                                            test::DeckBytes(test::ShipPlan1011()), "0.6:1.15:24", more);
  ASSERT_FALSE(run.shot.empty()) << run.log;
  EXPECT_TRUE(status) << run.log;
  EXPECT_TRUE(starbase) << run.log;
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.log.find("no such button"), std::string::npos) << run.log;
  EXPECT_EQ(run.log.find("OFF SCREEN"), std::string::npos) << run.log;
}

TEST_F(EndToEndDecks, StationsWindowSendsItsCommandsAndShowsServerLines) {
  // Aboard with the own ship and a contact in its system, O opens the stations window on its operations tab;
  // "Status" reaches the server as a chat line, and the server's system lines show in its output.
  test::DeckOptions more;
  more.files = {{"data/no_classic.txt", ""}, {"data/systems.txt", "7 1000000 2000000 -3000000 G2V Home Star\r\n"}};
  // The window opens at (60, 60) on its operations tab, whose rows leave the crew buttons below the window's edge
  // (a scripted click cannot scroll it): the crew buttons are covered headless.
  more.args = {"--size", "1280x800", "--keys", test::Steps({{14, "O"}, {26, "@Status"}})};
  bool opened = false, ops = false;
  more.afterEntry = [&](test::FakeServer& server, const std::string& dir) {
    EXPECT_TRUE(server.Send(test::FakeServer::kGame, test::Bytes(111, wt::OwnShipRecord(777, "Halcyon", 12))));
    EXPECT_TRUE(server.Send(test::FakeServer::kGame, test::Bytes(171, wt::OtherShip(778, 12, "Drifter", -2000))));
    for (const char* line : {"OPERATIONS: cargo bay sealed", "OPERATIONS: tractor beam idle"}) {
      wt::Bytes p = wt::One(0);
      wt::PutS(p, 4, line);
      p.push_back(0);
      EXPECT_TRUE(server.Send(test::FakeServer::kGame, test::Bytes(133, p)));
    }
    const auto said = [&](const std::string& text) {
      for (const auto& g : server.Received(test::FakeServer::kGame))
        if (g.id == 133 && g.payload.size() > 4) {
          const char* t = reinterpret_cast<const char*>(g.payload.data() + 4);
          if (std::string(t, strnlen(t, g.payload.size() - 4)) == text) return true;
        }
      return false;
    };
    opened = test::WaitUntil(
        [&] { return test::ReadFile(dir + "ovrn.log").find("UI: Stations opened") != std::string::npos; },
        test::StepDeadline(14, 240));
    ops = test::WaitUntil([&] { return said("/ops"); }, test::StepDeadline(26, 240));
  };
  const test::DeckRun run = test::RunOnDeck("stations", "127.0.113.", 1011, 450, 650,
                                            test::DeckBytes(test::ShipPlan1011()), "0.6:1.15:24", more);
  EXPECT_TRUE(opened) << run.log;
  EXPECT_TRUE(ops) << "/ops\n" << run.log;
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.log.find("no such button"), std::string::npos) << run.log;
  EXPECT_EQ(run.log.find("OFF SCREEN"), std::string::npos) << run.log;
}

TEST_F(EndToEndDecks, HelmConsoleSetsTheThrottleAndSendsTheNearestStar) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "its three scripted clicks take minutes to land under AddressSanitizer; the regular pass runs it";
#endif
  // Aboard with the own ship 1 ly from Kestrel, N opens the helm console; Full, the keypad's 1 (the nearest star)
  // and NAV reach the server as the throttle and the destination.
  test::DeckOptions more;
  more.files = {{"data/no_classic.txt", ""},
                {"data/systems.txt",
                 "41 0 0 -5000000 G2V Far Reach\r\n42 0 0 -1000000 K1 Kestrel\r\n43 0 3000000 0 M3 Third Light\r\n"}};
  more.args = {"--size", "1280x800", "--keys", test::Steps({{10, "N"}, {16, "@Full"}, {26, "@1"}, {36, "@NAV"}})};
  std::vector<std::string> orders;
  bool pictured = false;
  more.afterEntry = [&](test::FakeServer& server, const std::string& dir) {
    EXPECT_TRUE(server.Send(test::FakeServer::kGame, test::Bytes(111, wt::OwnShipRecord(777, "Halcyon", 12))));
    const bool sent =
        server.WaitFor(test::FakeServer::kGame, 183, static_cast<int>(test::StepDeadline(36, 240).count()));
    EXPECT_TRUE(sent) << "no destination order";
    for (const auto& got : server.Received(test::FakeServer::kGame)) {
      if (got.id != 180 && got.id != 183) continue;
      std::string row = std::to_string(got.id) + " {";
      for (std::size_t at = 0; at + 4 <= got.payload.size(); at += 4)
        row += (at ? ", " : "") + std::to_string(wt::Get(got.payload, at));
      orders.push_back(row + "}");
    }
    const int after = ShotCount(dir) + 2;
    pictured = sent && test::WaitUntil([&] { return ShotCount(dir) >= after; },
                                       std::chrono::milliseconds(static_cast<int>(60000 * test::kStretch)));
  };
  const test::DeckRun run =
      test::RunOnDeck("helm", "127.0.109.", 1011, 450, 650, test::DeckBytes(test::ShipPlan1011()), "0.6:1.15:24", more);
  ASSERT_FALSE(run.shot.empty()) << run.log;
  EXPECT_TRUE(pictured) << run.log;
  EXPECT_EQ(run.code, 0);
  std::string missing;
  EXPECT_TRUE(test::InOrder(run.log,
                            {"Session: In the world: Ada Vance", "UI: Helm opened", "TESTCLICK Full at",
                             "TESTCLICK 1 at", "TESTCLICK NAV at"},
                            &missing))
      << missing << "\n"
      << run.log;
  EXPECT_EQ(run.log.find("no such button"), std::string::npos) << run.log;
  EXPECT_EQ(orders, (std::vector<std::string>{"180 {100}", "183 {42, 0}"})) << run.log;

  const Image img = test::LoadPng(run.dir + run.shot);
  ASSERT_EQ(img.w, 1280);
  RecordProperty("shot", run.shot);
  // The throttle meter is full: its top segments are red.
  const int red = Near(img, 0, 0, img.w, img.h, 0xFF, 0x4D, 0x4D, 6);
  RecordProperty("red", red);
  EXPECT_GT(red, 200) << run.dir << run.shot;
}

TEST_F(EndToEndDecks, AstrogationSendsThePickedDestinationAndIntelligencePlotsTheShips) {
  // The own ship in system 12 at the galactic origin, two ships in other systems within 25 ly, and a star list
  // round it. F12 opens the astrogation console, a systems row and SET DESTINATION send the destination; F10 opens
  // the intelligence console well after that click ended (its window would take the click's release on a slow
  // machine).
  const std::uint32_t kIds[] = {12, 31, 32, 33, 34};
  test::DeckOptions more;
  more.files = {{"data/no_classic.txt", ""},
                {"data/systems.txt",
                 "# id, z y -x in millionths of a light year, class, name\n"
                 "12 0 0 0 G2V Home Star\n"
                 "31 4000000 1000000 -6000000 K1V Vega Prime\n"
                 "32 -9000000 -2000000 3000000 M4.5Ve Gl 581\n"
                 "33 7000000 3000000 8000000 F5IV Far Harbour\n"
                 "34 -3000000 500000 -2000000 M2V GJ 1002\n"}};
  more.args = {"--size", "1280x900", "--keys",
               test::Steps({{8, "F12"}, {12, "@s"}, {22, "@SET DESTINATION"}, {32, "F10"}})};
  const auto ship = [](std::uint32_t id, const std::string& name, std::int32_t standing, std::uint32_t system,
                       std::int32_t x, std::int32_t y, std::int32_t z) {
    wt::Bytes p = wt::OtherShip(id, system, name, standing);
    wt::Put(p, 8 + 76, static_cast<std::uint32_t>(x));
    wt::Put(p, 8 + 80, static_cast<std::uint32_t>(y));
    wt::Put(p, 8 + 84, static_cast<std::uint32_t>(z));
    return p;
  };
  // The chart's disc (0, 5, 13), the plot's disc (0, 5, 15) and the plot's neutral and hostile squares.
  const auto chart = [](const Image& i) { return Near(i, 0, 0, i.w, i.h, 0, 5, 13, 1); };
  const auto plot = [](const Image& i) { return Near(i, 0, 0, i.w, i.h, 0, 5, 15, 1); };
  const auto neutral = [](const Image& i) { return Near(i, 0, 0, i.w, i.h, 255, 204, 102, 6); };
  const auto hostile = [](const Image& i) { return Near(i, 0, 0, i.w, i.h, 255, 77, 64, 6); };
  // Waits for a picture that shows what `shows` looks for, and names it.
  const auto pictureOf = [&](const std::string& dir, const std::function<bool(const Image&)>& shows, double step,
                             std::string* name) {
    return test::WaitUntil(
        [&] {
          const std::string n = NewestShot(dir);
          if (n.empty()) return false;
          const Image img = test::LoadPng(dir + n);
          if (img.w == 0 || !shows(img)) return false;
          *name = n;
          return true;
        },
        test::StepDeadline(step, 240));
  };
  bool sent = false;
  std::vector<std::uint32_t> words;
  std::string astroShot, intelShot;
  more.afterEntry = [&](test::FakeServer& server, const std::string& dir) {
    EXPECT_TRUE(server.Send(test::FakeServer::kGame, test::Bytes(111, wt::OwnShipRecord(777, "Halcyon", 12))));
    EXPECT_TRUE(
        server.Send(test::FakeServer::kGame, test::Bytes(171, ship(778, "Drifter", 0, 13, 5000000, 0, 3000000))));
    EXPECT_TRUE(server.Send(test::FakeServer::kGame,
                            test::Bytes(171, ship(779, "Raider", -5000, 14, -8000000, 1000000, -6000000))));
    sent = server.WaitFor(test::FakeServer::kGame, 183, static_cast<int>(test::StepDeadline(22, 240).count()));
    for (const auto& g : server.Received(test::FakeServer::kGame))
      if (g.id == 183)
        for (std::size_t i = 0; i + 4 <= g.payload.size(); i += 4) words.push_back(wt::Get(g.payload, i));
    pictureOf(
        dir, [&](const Image& i) { return chart(i) > 50000; }, 22, &astroShot);
    pictureOf(
        dir, [&](const Image& i) { return plot(i) > 50000 && neutral(i) > 20 && hostile(i) > 20; }, 32, &intelShot);
  };
  const test::DeckRun run = test::RunOnDeck("starconsoles", "127.0.111.", 1011, 450, 650,
                                            test::DeckBytes(test::ShipPlan1011()), "0.6:1.15:24", more);
  ASSERT_FALSE(run.shot.empty()) << run.log;
  EXPECT_EQ(run.code, 0);
  EXPECT_TRUE(sent) << run.log;
  ASSERT_EQ(words.size(), 2u) << "183 {id, 0}";
  EXPECT_NE(std::find(std::begin(kIds), std::end(kIds), words[0]), std::end(kIds)) << words[0];
  EXPECT_EQ(words[1], 0u);
  std::string missing;
  EXPECT_TRUE(test::InOrder(run.log, {"TESTCLICK s at", "TESTCLICK SET DESTINATION at"}, &missing)) << missing << "\n"
                                                                                                    << run.log;
  EXPECT_EQ(run.log.find("no such button"), std::string::npos) << run.log;
  EXPECT_EQ(run.log.find("OFF SCREEN"), std::string::npos) << run.log;
  EXPECT_FALSE(astroShot.empty()) << "no picture of the astrogation chart in " << run.dir;
  EXPECT_FALSE(intelShot.empty()) << "no picture of the intelligence plot with both ships in " << run.dir;
  RecordProperty("astroShot", astroShot);
  RecordProperty("intelShot", intelShot);
  if (!astroShot.empty()) RecordProperty("chart", chart(test::LoadPng(run.dir + astroShot)));
  if (!intelShot.empty()) {
    const Image img = test::LoadPng(run.dir + intelShot);
    RecordProperty("plot", plot(img));
    RecordProperty("neutral", neutral(img));
    RecordProperty("hostile", hostile(img));
  }
}
