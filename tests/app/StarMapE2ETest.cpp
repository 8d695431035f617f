// The star map and the screen labels in the real program under the test display: the M key in the world opens
// the map on "Sol" of a systems.txt, the landmarks of a fresh planet and the people of a fake server's world get
// their name labels drawn over the scene.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/FakeServer.h"
#include "tests/support/Program.h"
#include "tests/support/WorldFixtures.h"
#include "tests/support/WorldRun.h"

namespace {

using test::kStretch;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr int kTimeout = 360;
#else
constexpr int kTimeout = 280;
#endif

// Pixels of a label's text: the other labels' colour rgba(230, 235, 245, 235) over whatever lies below, or the own
// label's rgba(255, 210, 90, 255). The others' are counted right of the map window (at 640 x 400 its right edge is
// x 259), whose own text must not count for them.
int LabelWhite(const test::Image& im) {
  int n = 0;
  for (int y = 0; y < im.h; ++y)
    for (int x = 262; x < im.w; ++x) {
      const unsigned char* p = im.At(x, y);
      n += p[0] >= 205 && p[0] <= 232 && p[1] >= p[0] + 3 && p[1] <= p[0] + 8 && p[2] >= p[0] + 10 && p[2] <= p[0] + 18;
    }
  return n;
}
int LabelOwn(const test::Image& im) {
  int n = 0;
  for (int y = 0; y < im.h; ++y)
    for (int x = 0; x < im.w; ++x) {
      const unsigned char* p = im.At(x, y);
      n += p[0] >= 200 && p[1] + 25 <= p[0] && p[1] + 70 >= p[0] && p[2] + 70 <= p[1];
    }
  return n;
}
// Text pixels of the labels in the upper half of the picture: a bright pixel (near white for the others' labels,
// orange for the own) with the label's dark shadow one pixel below and right of it.
int Shadowed(const test::Image& im, bool own) {
  int n = 0;
  for (int y = 0; y < im.h / 2; ++y)
    for (int x = 0; x + 1 < im.w; ++x) {
      const unsigned char *p = im.At(x, y), *q = im.At(x + 1, y + 1);
      const bool lit = own ? p[0] >= 200 && p[1] + 25 <= p[0] && p[1] + 70 >= p[0] && p[2] + 70 <= p[1]
                           : p[0] >= 200 && p[1] >= 200 && p[2] >= 200;
      n += lit && q[0] < 100 && q[1] < 100 && q[2] < 100;
    }
  return n;
}
// The star map's dark sky: pixels below (30, 30, 50).
int Dark(const test::Image& im) {
  int n = 0;
  for (int y = 0; y < im.h; ++y)
    for (int x = 0; x < im.w; ++x) {
      const unsigned char* p = im.At(x, y);
      n += p[0] < 30 && p[1] < 30 && p[2] < 50;
    }
  return n;
}

std::vector<std::string> Shots(const std::string& dir, const std::string& prefix,
                               std::filesystem::file_time_type after) {
  std::vector<std::pair<std::filesystem::file_time_type, std::string>> found;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(dir, ec)) {
    const std::string n = e.path().filename().string();
    if (n.rfind(prefix, 0) == 0 && e.path().extension() == ".png" && e.last_write_time(ec) > after)
      found.push_back({e.last_write_time(ec), e.path().string()});
  }
  std::sort(found.begin(), found.end());
  std::vector<std::string> out;
  for (auto& f : found) out.push_back(f.second);
  return out;
}

class EndToEndStarMap : public testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display (run under Xvfb)";
  }
  void TearDown() override {
    unsetenv("OVHOUR");
    if (pid > 0) {
      kill(pid, SIGTERM);
      EXPECT_EQ(test::WaitProgram(pid, static_cast<int>(60 * kStretch)), 0);
    }
    if (!HasFailure()) test::RemoveFolders();
  }
  pid_t pid = -1;
};

TEST_F(EndToEndStarMap, MKeyInTheWorldOpensTheMapOnSol) {
  const std::string dir = test::ProgramFolder("starmap_m");
  test::WriteBytes(dir + "data/maps/map100.hmap", test::HmapBytes(64, 64, 0, std::vector<std::uint16_t>(64 * 64, 400)));
  test::WriteFile(dir + "data/no_classic.txt", "");
  // Sol at the origin with neighbours a few light years away, and a comment and a bad line.
  test::WriteFile(dir + "data/systems.txt",
                  "# id a b c class name\n"
                  "1 0 0 0 G2V Sol\n"
                  "2 -1340000 -1100000 3780000 M5.5Ve Proxima Centauri\r\n"
                  "3 2500000 -1600000 -7500000 A1V Sirius\n"
                  "4 -3000000 900000 1000000 K2V Epsilon Eridani\n"
                  "5 1 2 3\n"
                  "6 4000000 2000000 -2000000 B8 Rigel\n");
  // The M key well after the first frames (the first world frame makes the views); a picture every half second.
  pid = test::StartProgram(dir, {"--noupdate", "--size", "640x400", "--scene", "100:0:3200:3200", "--keys",
                                 test::Steps({{6.0, "M"}}), "--screenshot", "sm", "--shot-every", "0.5"});
  ASSERT_GT(pid, 0);
  std::string missing;
  ASSERT_TRUE(test::WaitUntil(
      [&] {
        return test::InOrder(test::ReadFile(dir + "ovrn.log"), {"Star map: 5 systems", "Screenshot saved"}, &missing);
      },
      std::chrono::milliseconds(static_cast<int>(120000 * kStretch))))
      << missing << "\n"
      << test::ReadFile(dir + "ovrn.log");
  const std::vector<std::string> first = Shots(dir, "sm_", std::filesystem::file_time_type::min());
  ASSERT_FALSE(first.empty());
  const test::Image ground = test::LoadPng(first.front());
  ASSERT_EQ(ground.w, 640);
  // The first picture whose sky is the map's: most of it dark (the ground scene has little dark).
  test::Image map;
  ASSERT_TRUE(test::WaitUntil(
      [&] {
        const std::vector<std::string> shots = Shots(dir, "sm_", std::filesystem::file_time_type::min());
        for (std::size_t i = 0; i + 1 < shots.size(); ++i) {  // the newest may be being written
          test::Image im = test::LoadPng(shots[i]);
          if (im.w == 640 && Dark(im) > im.w * im.h * 3 / 4) {
            map = std::move(im);
            return true;
          }
        }
        return false;
      },
      std::chrono::milliseconds(static_cast<int>(120000 * kStretch))));
  EXPECT_LT(Dark(ground), ground.w * ground.h / 4);
  // The window "Star map (M)" and the labels sit on it: "> Sol" (the selection, in the own colour) and the
  // neighbours' names.
  EXPECT_GT(LabelOwn(map), LabelOwn(ground) + 10) << "the selection's label";
  EXPECT_GT(LabelWhite(map), LabelWhite(ground) + 8) << "the neighbours' labels";
  kill(pid, SIGTERM);
  EXPECT_EQ(test::WaitProgram(pid, static_cast<int>(60 * kStretch)), 0);
  pid = -1;
  const std::string log = test::ReadFile(dir + "ovrn.log");
  EXPECT_EQ(log.find("Shader error"), std::string::npos);
}

TEST_F(EndToEndStarMap, LandmarksOfAFreshPlanetGetTheirLabels) {
#if defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the fresh planet is too slow under ThreadSanitizer";
#endif
  const std::string dir = test::ProgramFolder("labels_planet");
  std::vector<std::uint16_t> h(220 * 200);
  for (int z = 0; z < 200; ++z)
    for (int x = 0; x < 220; ++x) h[z * 220 + x] = static_cast<std::uint16_t>(300 + (x * 7 + z * 5) % 40);
  test::WriteBytes(dir + "data/maps/map100.hmap", test::HmapBytes(220, 200, 0, h));
  test::WriteFile(dir + "data/planetgen.txt", "1 0.45 0 -40");
  test::WriteFile(dir + "data/fresh_planet.txt", "");
  test::WriteFile(dir + "data/no_classic.txt", "");
  setenv("OVHOUR", "12", 1);
  const int rc = test::RunProgram(dir,
                                  {"--noupdate", "--size", "480x300", "--scene", "100:0:18600:17000", "--cam",
                                   "0.2:0.45:34", "--screenshot", "p.png", "--frames", "6"},
                                  kTimeout);
  EXPECT_EQ(rc, 0);
  const test::Image img = test::LoadPng(dir + "p.png");
  ASSERT_EQ(img.w, 480);
  // "GalxMaret" over the market hall: the upper half of the picture holds no window, and nothing of the scene is
  // a bright pixel with a dark one below and right of it.
  EXPECT_GT(Shadowed(img, false), 20);
}

class EndToEndWorldLabels : public test::WorldRun {};

TEST_F(EndToEndWorldLabels, PeopleGetTheirNamesOverTheGround) {
  Start("labels_world", {}, {{"data/no_classic.txt", ""}, {"data/graphics.txt", "shadows 0\n"}},
        {"--screenshot", "lab_", "--shot-every", "0.4"});
  ASSERT_TRUE(LogHas({"Session: In the world: Ada Vance", "STAT: pos 6400,6400"}));
  std::this_thread::sleep_for(std::chrono::milliseconds(static_cast<int>(1500 * kStretch)));
  const auto before = Now();
  ASSERT_TRUE(Wait([&] { return ShotsAfter("lab_", before).size() >= 2; }));
  const test::Image alone = test::LoadPng(ShotsAfter("lab_", before)[0]);
  ASSERT_GT(alone.w, 0);
  EXPECT_GT(Shadowed(alone, true), 10) << "the own name";
  EXPECT_LT(Shadowed(alone, false), 5) << "nobody else yet";

  ASSERT_TRUE(server.Send(test::FakeServer::kGame, test::ObjectMsg(5, 7001, 11003, 6250, 6300, "Bo", "Rix")));
  std::this_thread::sleep_for(std::chrono::milliseconds(static_cast<int>(4000 * kStretch)));
  const auto shown = Now();
  ASSERT_TRUE(Wait([&] { return ShotsAfter("lab_", shown).size() >= 3; }));
  int most = 0;
  for (std::size_t i = 0; i < 2; ++i)
    most = std::max(most, Shadowed(test::LoadPng(ShotsAfter("lab_", shown)[i]), false));
  EXPECT_GT(most, 20) << "the other person's name";
}

}  // namespace
