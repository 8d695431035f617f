// Deck life in the real program under the test display: the fake server enters a character on map 1013 beside
// a door, on a deck with a transporter room, ship-system machines in a mid-size room and a hall of lockers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "core/Log.h"
#include "render/world/WorldView.h"
#include "tests/render/decks/BridgeFixtures.h"
#include "tests/support/DeckFixtures.h"
#include "tests/support/DeckRun.h"
#include "tests/support/FakeDevice.h"
#include "tests/support/Program.h"
#include "tests/support/WorldFixtures.h"

namespace {

using test::Image;

class EndToEndDeckLife : public testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display (run under Xvfb)";
  }
  void TearDown() override {
    if (!HasFailure()) test::RemoveFolders();
  }
};

// Deck 0 of 24 tiles inside a hull: the transporter room x 2..10, z 2..8 (a teleporter at (5, 4) ringed by 468,
// its console at (5, 7)); a corridor at z 5 (x 11..13, the door at x 11) to room B x 14..21, z 2..10 with a
// weapon, a shield, an engine and a reactor; a hall x 2..21, z 13..21 below, reached through a door at (8, 12).
test::DeckPlan Plan() {
  test::DeckPlan p = test::DeckPlan::Make(1, 24, 1);
  p.Fill(0, 1, 1, 22, 22, test::kWall);
  p.Fill(0, 2, 2, 10, 8, 460);
  p.Fill(0, 4, 3, 6, 5, 468);
  p.At(0, 5, 4) = 410;
  p.At(0, 5, 7) = 456;
  p.Fill(0, 11, 5, 13, 5, 480);
  p.At(0, 11, 5) = 480 | test::kDoor;
  p.Fill(0, 14, 2, 21, 10, 462);
  p.At(0, 15, 3) = 390;
  p.At(0, 20, 3) = 402;
  p.At(0, 15, 9) = 407;
  p.At(0, 20, 9) = 412;
  p.Fill(0, 2, 13, 21, 21, 464);
  p.Fill(0, 8, 9, 8, 12, 480);
  p.At(0, 8, 11) = 480 | test::kDoor;
  return p;
}

// The deck's own log lines, from a build of the same plan on the recording device.
std::vector<std::string> Lines() {
  test::FakeDevice dev;
  test::Install in(&dev);
  render::WorldView v;
  v.dataRoot = test::FreshFolder("decklife_lines");
  if (!bridgefix::Load(v, Plan(), 1013)) return {"no plan"};
  v.BuildDeck(0);
  std::vector<std::string> out;
  for (const std::string& line : core::LogTail(20))
    for (const char* key : {"Deck 0: transporter room", "Deck 0: room dressing", "Deck 0 of map 1013:"})
      if (line.find(key) != std::string::npos) out.push_back(line.substr(line.find(key)));
  return out;
}

int Count(const Image& img, const std::function<bool(const unsigned char*)>& keep) {
  int n = 0;
  for (int y = 0; y < img.h; ++y)
    for (int x = 0; x < img.w; ++x) n += keep(img.At(x, y));
  return n;
}

TEST_F(EndToEndDeckLife, TransporterMachinesFurnishedRoomsAndAnOpenDoor) {
  const std::vector<std::string> lines = Lines();
  ASSERT_EQ(lines.size(), 3u);
  ASSERT_EQ(lines[0], "Deck 0: transporter room, 6 discs, 1 consoles");
  ASSERT_NE(lines[1].find("props over"), std::string::npos);
  // Ada stands in the corridor one tile east of the door; seen from above, south-east.
  const test::DeckRun run =
      test::RunOnDeck("decklife", "127.0.36.", 1013, 1250, 550, test::DeckBytes(Plan()), "0.6:1.1:22");
  ASSERT_FALSE(run.shot.empty()) << run.log;
  EXPECT_EQ(run.code, 0);
  std::string missing;
  EXPECT_TRUE(test::InOrder(
      run.log,
      {"Session: In the world: Ada Vance", "Deck map 1013: 1 decks of 24x24 tiles", lines[0], lines[1], lines[2]},
      &missing))
      << missing << "\n"
      << run.log;
  EXPECT_EQ(run.log.find("Shader error"), std::string::npos);
  EXPECT_EQ(run.log.find("Link error"), std::string::npos);

  const Image img = test::LoadPng(run.dir + run.shot);
  ASSERT_EQ(img.w, 800);
  ASSERT_EQ(img.h, 500);
  RecordProperty("shot", run.shot);
  // The platform's cyan discs, edges and strips (the lit discs nearly white-cyan), and nothing else as cyan.
  const int cyan =
      Count(img, [](const unsigned char* p) { return p[2] > p[0] + 40 && p[1] > p[0] + 30 && p[2] > 150; });
  const int pale = Count(img, [](const unsigned char* p) { return p[2] > 200 && p[1] > 200 && p[0] + 15 < p[2]; });
  RecordProperty("cyan", cyan);
  RecordProperty("pale", pale);
  EXPECT_GT(cyan, img.w * img.h / 2000) << run.shot;
  EXPECT_GT(pale, 40) << run.shot;
}

}  // namespace
