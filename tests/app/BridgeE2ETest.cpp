// A ship's bridge in the real program under the test display: the fake server enters a character on map 1012,
// whose deck 0 holds the 5 x 12 bridge with its captain's chair, helm and tactical consoles and a door; no kit
// models are installed, so every piece is built from boxes.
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

class EndToEndBridge : public testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display (run under Xvfb)";
  }
  void TearDown() override {
    if (!HasFailure()) test::RemoveFolders();
  }
};

// The summary line of deck 0, from a build of the same plan on the recording device.
std::string Summary() {
  test::FakeDevice dev;
  test::Install in(&dev);
  render::WorldView v;
  v.dataRoot = test::FreshFolder("bridge_summary");
  if (!bridgefix::Load(v, bridgefix::BridgePlan(), 1012)) return "no plan";
  v.BuildDeck(0);
  for (const std::string& line : core::LogTail(20))
    if (line.find("Deck 0 of map 1012:") != std::string::npos) return line.substr(line.find("Deck 0"));
  return "no summary";
}

int Count(const Image& img, int x0, int y0, int x1, int y1, const std::function<bool(const unsigned char*)>& keep) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) n += keep(img.At(x, y));
  return n;
}

int Occurrences(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
  return n;
}

TEST_F(EndToEndBridge, CharacterOnTheBridgeSeesTheDaisTheCurvedWallAndItsScreen) {
  const std::string summary = Summary();
  ASSERT_NE(summary.find(" 3 fixtures, 1 doors"), std::string::npos) << summary;
  // Looking from behind the chair (yaw pi: the eye on the -z side) down onto the bridge toward its front.
  const test::DeckRun run =
      test::RunOnDeck("bridge", "127.0.35.", 1012, 950, 500, test::DeckBytes(bridgefix::BridgePlan()), "3.1416:0.75:9");
  ASSERT_FALSE(run.shot.empty()) << run.log;
  EXPECT_EQ(run.code, 0);
  const std::string& text = run.log;
  const std::string& shot = run.shot;
  const std::string& dir = run.dir;
  std::string missing;
  EXPECT_TRUE(
      test::InOrder(text,
                    {"Session: In the world: Ada Vance", "Deck map 1012: 1 decks of 16x16 tiles",
                     "Bridge curve: a=4.80 b=3.80 centre u=8.00 w=3.00, 60 bridge tiles, curved screen 1", summary},
                    &missing))
      << missing << "\n"
      << text;
  // Each kit the fixtures asked for is missing once, however often the deck was built.
  for (const char* kit : {"kit_st_487_0", "kit_st_488_0", "kit_console_000", "kit_captain"})
    EXPECT_EQ(Occurrences(text, "Kit model missing: " + dir + "data/models/" + kit + ".vlm (procedural fallback)"), 1)
        << kit << "\n"
        << text;
  EXPECT_EQ(Occurrences(text, "Kit model missing"), 4) << text;
  EXPECT_EQ(text.find("Bridge set:"), std::string::npos);
  EXPECT_EQ(text.find("Bridge viewscreen"), std::string::npos);
  EXPECT_EQ(text.find("Shader error"), std::string::npos);
  EXPECT_EQ(text.find("Link error"), std::string::npos);

  const Image img = test::LoadPng(dir + shot);
  ASSERT_EQ(img.w, 800);
  ASSERT_EQ(img.h, 500);
  RecordProperty("shot", shot);
  const int all = img.w * img.h;
  // Violet-blue bridge carpet over much of the picture, with its yellow walk pads and the dais's edge strips.
  const int carpet = Count(img, 0, 0, img.w, img.h,
                           [](const unsigned char* p) { return p[2] > p[0] + 40 && p[2] > p[1] + 40 && p[2] > 90; });
  const int yellow =
      Count(img, 0, 0, img.w, img.h, [](const unsigned char* p) { return p[0] > 150 && p[1] > 120 && p[2] < 80; });
  // The curved screen's purple starfield high in the middle, above the consoles.
  const int starfield = Count(img, img.w / 3, 0, img.w * 19 / 20, img.h / 2, [](const unsigned char* p) {
    return p[0] > 80 && p[2] > 140 && p[2] > p[0] + 30 && p[0] >= p[1];
  });
  // Green read-outs and the light strip under the screen.
  const int green =
      Count(img, 0, 0, img.w, img.h, [](const unsigned char* p) { return p[1] > p[0] + 40 && p[1] > p[2] + 20; });
  RecordProperty("carpet", carpet);
  RecordProperty("yellow", yellow);
  RecordProperty("starfield", starfield);
  RecordProperty("green", green);
  EXPECT_GT(carpet, all / 10) << shot;
  EXPECT_GT(yellow, all / 400) << shot;
  EXPECT_GT(starfield, all / 80) << shot;
  EXPECT_GT(green, all / 1300) << shot;
}

}  // namespace
