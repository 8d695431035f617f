// Shadows and foot combat in the real program at noon, in the world of a fake server on a loopback address of its
// own: the cascades are made at the default size and darken the picture near people and hills, and combat rounds
// the server sends show bolts and impacts.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/FakeServer.h"
#include "tests/support/Program.h"
#include "tests/support/WorldRun.h"

namespace {

using test::FakeServer;
using test::kStretch;

// Heights of a 128 x 128 map: a plain at 3 tiles with a ridge north of the middle.
std::vector<std::uint16_t> Hills() {
  std::vector<std::uint16_t> h(128 * 128, 300);
  for (int z = 0; z < 128; ++z)
    for (int x = 0; x < 128; ++x)
      if (z >= 56 && z <= 60) h[z * 128 + x] = 700;
  return h;
}

// A combat round (135): shooter, target, weapon, code, the offsets 0 (a hit).
std::vector<std::uint8_t> RoundMsg(std::uint32_t shooter, std::uint32_t target, std::uint32_t weapon) {
  std::vector<std::uint8_t> p(40, 0);
  test::PutWord(p, 0, shooter);
  test::PutWord(p, 4, target);
  test::PutWord(p, 8, weapon);
  test::PutWord(p, 12, 2002);
  return test::Bytes(135, p);
}

class EndToEndShadows : public test::WorldRun {
 protected:
  void Start(const std::vector<std::string>& extra) {
    WorldRun::Start("shadows", Hills(), {{"data/no_classic.txt", ""}}, extra);
  }
  std::vector<std::string> ShotsAfter(std::filesystem::file_time_type after) const {
    return WorldRun::ShotsAfter("shd_", after);
  }
  // Nearly white pixels: the hot cores of bolts, flashes and impacts (the lit sand stays well below).
  static int Glowing(const test::Image& im) {
    int n = 0;
    for (int y = 0; y < im.h; ++y)
      for (int x = 0; x < im.w; ++x) {
        const unsigned char* p = im.At(x, y);
        n += p[0] + p[1] + p[2] > 735;
      }
    return n;
  }
  static int Dark(const test::Image& im) {
    int n = 0;
    for (int y = 0; y < im.h; ++y)
      for (int x = 0; x < im.w; ++x) {
        const unsigned char* p = im.At(x, y);
        n += p[0] + p[1] + p[2] < 150;
      }
    return n;
  }
};

TEST_F(EndToEndShadows, NoonCascadesAndCombatRoundsShowBoltsAndImpacts) {
  setenv("OVHOUR", "12", 1);
  Start({"--screenshot", "shd", "--shot-every", "0.4"});
  unsetenv("OVHOUR");
  ASSERT_TRUE(LogHas({"Session: In the world: Ada Vance", "Shadows: 2 cascades, 2048x2048"}));
  ASSERT_TRUE(server.Send(FakeServer::kGame, test::ObjectMsg(5, 7001, 11003, 6250, 6300, "Bo", "Rix")));
  ASSERT_TRUE(server.Send(FakeServer::kGame, test::ObjectMsg(5, 7002, 11006, 6550, 6300, "Cy", "Dune")));
  std::this_thread::sleep_for(std::chrono::milliseconds(static_cast<int>(3500 * kStretch)));
  const auto shown = Now();
  // The calmest of four shots: on a busy machine the program may take the people in late, and their beam-in
  // sparks (2.5 s) may still glow in the first (the newest shot may still be being written: it is left out).
  ASSERT_TRUE(Wait([&] { return ShotsAfter(shown).size() >= 5; }));
  const std::vector<std::string> first = ShotsAfter(shown);
  test::Image calm;
  int calmGlow = 1 << 30;
  for (std::size_t i = 0; i < 4; ++i) {
    test::Image im = test::LoadPng(first[i]);
    ASSERT_GT(im.w, 0);
    if (Glowing(im) < calmGlow) {
      calmGlow = Glowing(im);
      calm = im;
    }
  }
  // Shadows of the people and the ridge: a good part of the picture is dark.
  EXPECT_GT(Dark(calm), 500);
  // Rounds every 0.25 s until a shot of that time shows bolts or impacts (a slow machine's frames may fall
  // between them for a while). The newest shot may still be being written: it is looked at on the next pass.
#if defined(__SANITIZE_THREAD__)
  // Under ThreadSanitizer a frame takes longer than a bolt lives (0.7 s), so few pictures catch one: the rounds
  // still cross the threads, and the regular and ASan builds look at the pictures.
  for (int i = 0; i < 20; ++i) {
    ASSERT_TRUE(server.Send(FakeServer::kGame, RoundMsg(7001, 7002, 5)));
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
  }
  return;  // the program must still end cleanly (TearDown)
#endif
  const auto fight = Now();
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(static_cast<int>(60000 * kStretch));
  int glow = 0, rounds = 0;
  std::size_t looked = 0;
  while (glow <= calmGlow + 40 && std::chrono::steady_clock::now() < until) {
    ASSERT_TRUE(server.Send(FakeServer::kGame, RoundMsg(7001, 7002, 5)));
    ++rounds;
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    const std::vector<std::string> shots = ShotsAfter(fight);
    for (; looked + 1 < shots.size(); ++looked) glow = std::max(glow, Glowing(test::LoadPng(shots[looked])));
  }
  EXPECT_GT(glow, calmGlow + 40) << calmGlow << " -> " << glow << " after " << rounds << " rounds";
}

}  // namespace
