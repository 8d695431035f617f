// The offline test scene on the ship deck of map 1011 in the real program, with stored bodies and sheets in
// "data/people/": the own Tokavi and five fallbacks to the Terran body, painted with their sheets.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/DeckFixtures.h"
#include "tests/support/Program.h"
#include "tests/support/SkbFixtures.h"
#include "tests/support/WorldFixtures.h"

namespace {

int Count(const std::string& log, const std::string& text) {
  int n = 0;
  for (std::size_t p = log.find(text); p != std::string::npos; p = log.find(text, p + 1)) ++n;
  return n;
}

TEST(EndToEndClassicPeople, TestSceneOnADeckDrawsStoredBodies) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display (run under Xvfb)";
  const std::string dir = test::ProgramFolder("classic-people");
  test::WriteBytes(dir + "data/maps/map1011.deck", test::DeckBytes(test::ShipPlan1011()));
  const std::string body = test::SkbBytes(test::FigureBody());
  test::WriteBytes(dir + "data/people/terran_m.skb", body);
  test::WriteBytes(dir + "data/people/tokavi_m.skb", body);
  // Base skin sheets of the six bodies, the own avatar's default clothes and the crew uniforms of ids 101..105.
  const struct {
    const char* file;
    unsigned char r, g, b;
  } sheets[] = {{"s24911_m.png", 230, 200, 40},  {"s24912_m.png", 150, 90, 200}, {"s24912_f.png", 150, 90, 200},
                {"s24913_m.png", 90, 170, 80},   {"s24914_m.png", 200, 120, 90}, {"s24914_f.png", 200, 120, 90},
                {"s24010_m.png", 240, 240, 240}, {"s24005_m.png", 220, 170, 30}, {"s24008_f.png", 200, 40, 40},
                {"s24003_m.png", 40, 70, 200},   {"s24013_m.png", 40, 180, 170}, {"s24005_f.png", 220, 170, 30}};
  for (const auto& s : sheets) ASSERT_TRUE(test::WritePng(dir + "data/people/" + s.file, 1, 1, {s.r, s.g, s.b}));
  setenv("OVPDBG", "1", 1);
  const int rc = test::Launch(dir,
                              {"--noupdate", "--size", "640x400", "--scene", "1011:0:450:650", "--cam", "0.6:0.5:9",
                               "--screenshot", "people.png", "--frames", "30"},
                              150);
  unsetenv("OVPDBG");
  EXPECT_EQ(rc, 0);
  const std::string log = test::ReadFile(dir + "ovrn.log");
  EXPECT_EQ(Count(log, "People: tokavi_m, 60 triangles"), 1) << log;
  EXPECT_EQ(Count(log, "People: terran_m, 60 triangles"), 1) << log;
  EXPECT_EQ(Count(log, "People: "), 7) << "two bodies and five missing names\n" << log;
  for (const char* missing : {"vael_m", "vael_f", "zhorun_m", "tikopai_m", "tikopai_f"})
    EXPECT_EQ(Count(log, std::string("People: no body ") + missing + "\n"), 1) << missing << "\n" << log;
  EXPECT_EQ(Count(log, "People: no body "), 5) << log;
  // One pair of debug lines per person.
  EXPECT_EQ(Count(log, "PDBG id "), 6) << log;
  EXPECT_EQ(Count(log, "PDBG   look "), 6) << log;
  EXPECT_NE(log.find("PDBG id 100 type 11013 race tokavi body tokavi_m skin 24911 layers 2 mask 0 face 0"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("PDBG id 104 type 11021 race tikopai body terran_m skin 24914 layers 2 mask 0 face 0"),
            std::string::npos)
      << log;
  std::string missing;
  EXPECT_TRUE(test::InOrder(log, {"Deck map 1011", "People: tokavi_m", "Screenshot saved: people.png"}, &missing))
      << missing << "\n"
      << log;
  EXPECT_EQ(log.find("Shader error"), std::string::npos);
  EXPECT_EQ(log.find("Link error"), std::string::npos);

  // The figures show their top sheets: the red, blue and teal uniforms have no match on the deck.
  const test::Image img = test::LoadPng(dir + "people.png");
  ASSERT_EQ(img.w, 640);
  ASSERT_EQ(img.h, 400);
  int red = 0, blue = 0, teal = 0;
  for (int y = 0; y < img.h; ++y)
    for (int x = 0; x < img.w; ++x) {
      const unsigned char* p = img.At(x, y);
      const int r = p[0], g = p[1], b = p[2];
      red += r > 100 && 2 * g < r && 2 * b < r;
      blue += b > 100 && 2 * r < b && 3 * g < 2 * b;
      teal += g > 100 && 2 * r < g && 2 * b > g && b < g;
    }
  // Without the bodies about 20, 60 and 10 such pixels; with them over a thousand, 700 and 1,600.
  EXPECT_GT(red, 200);
  EXPECT_GT(blue, 200);
  EXPECT_GT(teal, 200);
  if (!HasFailure()) test::RemoveFolders();
}

}  // namespace
