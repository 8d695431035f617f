// The regular look's health strip in the real program, on a fake server's world whose record of the own avatar
// gives its health: the strip's bar shows in the bottom left corner of the ground scene, as long as the health
// left, and the own avatar's screen label stands above it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/FakeServer.h"
#include "tests/support/Program.h"
#include "tests/support/WorldRun.h"

namespace {

using test::FakeServer;

class EndToEndHud : public test::WorldRun {
 protected:
  // Pixels close to (r, g, b) in the rectangle [x0, x1) x [y0, y1), and the rightmost column holding one.
  static int Near(const test::Image& im, int x0, int y0, int x1, int y1, int r, int g, int b, int tol,
                  int* right = nullptr) {
    int n = 0, last = -1;
    for (int y = std::max(y0, 0); y < std::min(y1, im.h); ++y)
      for (int x = std::max(x0, 0); x < std::min(x1, im.w); ++x) {
        const unsigned char* p = im.At(x, y);
        if (std::abs(p[0] - r) <= tol && std::abs(p[1] - g) <= tol && std::abs(p[2] - b) <= tol) {
          ++n;
          last = std::max(last, x);
        }
      }
    if (right) *right = last;
    return n;
  }
};

TEST_F(EndToEndHud, GroundSceneShowsTheHealthStripOfTheOwnAvatar) {
  Start("hud", {}, {{"data/no_classic.txt", ""}}, {"--screenshot", "hud", "--shot-every", "0.5"});
  ASSERT_TRUE(LogHas({"Session: In the world: Ada Vance", "STAT: pos 6400,6400"}));
  // Ada's own record with maximum health 50 and damage 10: 40 of 50 left, a green bar 0.8 x 220 points long.
  std::vector<std::uint8_t> own = test::ObjectMsg(5, 4242, 11001, 6400, 6400, "Ada", "Vance");
  const std::size_t rec = own.size() - 5016;  // the record follows the frame header and the kind and id words
  test::PutWord(own, rec + 80, 50);
  test::PutWord(own, rec + 92, 10);
  ASSERT_TRUE(server.Send(FakeServer::kGame, own));
  // At scale S (logged at start, 0.75 under a small virtual screen) the bar is 9 S high from x 16 S, 176 S long.
  const std::string log = test::ReadFile(dir + "ovrn.log");
  const std::size_t at = log.find("Display scale ");
  ASSERT_NE(at, std::string::npos);
  const double scale = std::atof(log.c_str() + at + 14);
  ASSERT_GT(scale, 0.2);
  const int enough = static_cast<int>(0.6 * 176 * scale * 9 * scale);
  // The pictures after the record until one shows the bar (a busy program takes the record in late); the newest
  // picture may still be being written and is left out.
  const auto sent = Now();
  test::Image best;
  int green = -1, right = -1;
  std::size_t seen = 0;
  const bool shown = Wait([&] {
    const std::vector<std::string> shots = ShotsAfter("hud_", sent);
    for (; seen + 1 < shots.size(); ++seen) {
      const test::Image im = test::LoadPng(shots[seen]);
      if (im.w != 800 || im.h != 500) continue;
      int r = -1;
      const int n = Near(im, 0, 300, 400, 500, 70, 210, 110, 12, &r);
      if (n > green) {
        green = n;
        right = r;
        best = im;
      }
    }
    return green > enough;
  });
  ASSERT_TRUE(shown) << "no green health bar in the bottom left: " << green << " pixels";
  EXPECT_NEAR(right - 16 * scale, 176 * scale, 3) << "bar ends at " << right;
  // Nothing of the amber or red steps: 40 of 50 is above 0.6.
  EXPECT_LT(Near(best, 0, 300, 400, 500, 230, 190, 60, 12), 20);
  EXPECT_LT(Near(best, 0, 300, 400, 500, 230, 60, 50, 12), 20);
  // The own avatar's screen label above it in the middle of the picture, in the own label's gold.
  const int gold = Near(best, 250, 100, 550, 300, 255, 210, 90, 30);
  EXPECT_GT(gold, 40) << "no own label above the avatar";
  EXPECT_LT(Near(best, 0, 0, 800, 500, 255, 210, 90, 30), gold + 200) << "gold elsewhere in the picture";
}

}  // namespace
