// Shadows and foot combat in the real program at noon, in the world of a fake server on a loopback address of its
// own: the cascades are made at the default size, a cliff and a person cast their shadows on sunlit sand, and combat
// rounds the server sends show bolts and impacts.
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

// Heights of a 128 x 128 map: a plain at 3 tiles with a cliff block 10 tiles above it, x 66..81, z 70..72.
std::vector<std::uint16_t> Cliff() {
  std::vector<std::uint16_t> h(128 * 128, 300);
  for (int z = 70; z <= 72; ++z)
    for (int x = 66; x <= 81; ++x) h[z * 128 + x] = 1300;
  return h;
}

// Where a point (tiles) falls in a picture of the orbit camera: yaw, tilt and distance around the focus
// (fx, fy, fz), the regular look's 0.9 rad field of view. False when behind the camera.
struct Camera {
  float fx, fy, fz, yaw, tilt, dist;
  bool Project(float x, float y, float z, int w, int h, int* px, int* py) const {
    const float ex = fx + std::sin(yaw) * std::cos(tilt) * dist, ey = fy + std::sin(tilt) * dist + 1.2f,
                ez = fz + std::cos(yaw) * std::cos(tilt) * dist;
    float f[3] = {fx - ex, fy + 1.2f - ey, fz - ez};
    const float fl = std::sqrt(f[0] * f[0] + f[1] * f[1] + f[2] * f[2]);
    for (float& v : f) v /= fl;
    float r[3] = {-f[2], 0, f[0]};  // f x up
    const float rl = std::sqrt(r[0] * r[0] + r[2] * r[2]);
    r[0] /= rl, r[2] /= rl;
    const float u[3] = {r[1] * f[2] - r[2] * f[1], r[2] * f[0] - r[0] * f[2], r[0] * f[1] - r[1] * f[0]};
    const float d[3] = {x - ex, y - ey, z - ez};
    const float cz = d[0] * f[0] + d[1] * f[1] + d[2] * f[2];
    if (cz <= 0.1f) return false;
    const float k = 1 / std::tan(0.45f), aspect = static_cast<float>(w) / static_cast<float>(h);
    const float nx = (d[0] * r[0] + d[1] * r[1] + d[2] * r[2]) * k / aspect / cz,
                ny = (d[0] * u[0] + d[1] * u[1] + d[2] * u[2]) * k / cz;
    *px = static_cast<int>(std::lround((nx * 0.5f + 0.5f) * static_cast<float>(w)));
    *py = static_cast<int>(std::lround((0.5f - ny * 0.5f) * static_cast<float>(h)));
    return true;
  }
};

// The mean brightness (r + g + b) of a 7 x 7 patch around a ground point; -1 outside the picture.
double Patch(const test::Image& im, const Camera& cam, float x, float z) {
  int px = 0, py = 0;
  if (!cam.Project(x, 3, z, im.w, im.h, &px, &py) || px < 3 || py < 3 || px >= im.w - 3 || py >= im.h - 3) return -1;
  double sum = 0;
  for (int y = py - 3; y <= py + 3; ++y)
    for (int x2 = px - 3; x2 <= px + 3; ++x2) {
      const unsigned char* p = im.At(x2, y);
      sum += p[0] + p[1] + p[2];
    }
  return sum / 49;
}

TEST_F(EndToEndShadows, NoonPictureShowsTheCliffsAndPeoplesShadowsOnTheGround) {
  // Ada stands at (64, 64); the camera looks from behind her toward +z, into the noon sun's shadows (the sun
  // stands high toward +z, so shadows fall back toward the camera). Bo stands on open ground to her right in the
  // picture.
  const Camera cam{64, 3, 64, 3.14159265f, 0.6f, 14};
  setenv("OVHOUR", "12", 1);
  WorldRun::Start("cliff", Cliff(), {{"data/no_classic.txt", ""}},
                  {"--cam", "3.14159265:0.6:14", "--screenshot", "cliff", "--shot-every", "0.4"});
  unsetenv("OVHOUR");
  ASSERT_TRUE(LogHas({"Session: In the world: Ada Vance", "Shadows: 2 cascades, 2048x2048"}));
  ASSERT_TRUE(server.Send(FakeServer::kGame, test::ObjectMsg(5, 7001, 11003, 5900, 6600, "Bo", "Rix")));
  // The cliff's shadow reaches about 3.5 tiles out from its face (z 66.5..70) over x 66..82; the same depth beside
  // it (x 50..66) is in the sun. Both are flat sand of one type. Bo's shadow lies on the sand just toward the camera
  // from his feet (z 65.4..66); a tile and a half to his side the sand is lit. The shots are looked at oldest first
  // until one shows them all (a busy machine may take Bo in late, and his beam-in sparks glow for 2.5 s); the newest
  // may still be being written and waits for the next pass.
  const auto shown = Now();
  double cliffShade = -1, cliffOpen = -1, nearOpen = -1, boShade = -1, boOpen = -1;
  auto shows = [&] {
    return cliffShade > 0 && cliffShade < 0.7 * cliffOpen && nearOpen > 0.85 * cliffOpen && boShade > 0 &&
           boShade < 0.7 * boOpen;
  };
  std::size_t looked = 0;
  Wait([&] {
    const std::vector<std::string> shots = WorldRun::ShotsAfter("cliff_", shown);
    for (; looked + 1 < shots.size() && !shows(); ++looked) {
      const test::Image im = test::LoadPng(shots[looked]);
      if (im.w <= 0) continue;
      cliffShade = Patch(im, cam, 71, 68), cliffOpen = Patch(im, cam, 60, 68), nearOpen = Patch(im, cam, 71, 64.5f);
      boShade = Patch(im, cam, 59, 65.55f), boOpen = Patch(im, cam, 57.5f, 65.55f);
    }
    return shows();
  });
  ASSERT_GT(looked, 0u) << "no picture";
  EXPECT_LT(cliffShade, 0.7 * cliffOpen) << "cliff's shadow " << cliffShade << " vs open ground " << cliffOpen;
  // Sunlit ground nearer the camera, in front of the shadow, is as bright as the open ground beside it.
  EXPECT_GT(nearOpen, 0.85 * cliffOpen) << nearOpen << " vs " << cliffOpen;
  // With the cascades off only his contact disc darkens the sand there (to about 0.85).
  EXPECT_LT(boShade, 0.7 * boOpen) << "Bo's shadow " << boShade << " vs open ground " << boOpen;
}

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
