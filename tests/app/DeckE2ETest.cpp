// A ship deck in the real program under the test display: the fake server enters a character on map 1011 (deck 0,
// tile 4.5, 6.5) and the world view loads the deck plan from the program folder's "data/maps/" and builds deck 0;
// aboard, a ship record sent once the deck stands reaches the scripted shield line and the tactical key.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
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
