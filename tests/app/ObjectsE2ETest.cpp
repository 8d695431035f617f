// World objects in the real program, in the world of a fake server on a loopback address of its own: people and
// things the server sends show up in the picture, people the server adds later beam in,
// and a scripted right-click on the floor makes the server receive a walk order to the picked tile.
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

class EndToEndObjects : public test::WorldRun {
 protected:
  void Start(const std::vector<std::string>& extra) {
    // People get their dark contact discs only while the shadow cascades are off.
    WorldRun::Start("objects", {}, {{"data/no_classic.txt", ""}, {"data/graphics.txt", "shadows 0\n"}}, extra);
  }
  std::vector<std::string> ShotsAfter(std::filesystem::file_time_type after) const {
    return WorldRun::ShotsAfter("obj_", after);
  }
  // Pixels of the middle of the picture close to colour (r, g, b).
  static int Near(const test::Image& im, int r, int g, int b, int tol) {
    int n = 0;
    for (int y = im.h / 6; y < im.h * 5 / 6; ++y)
      for (int x = im.w / 6; x < im.w * 5 / 6; ++x) {
        const unsigned char* p = im.At(x, y);
        n += std::abs(p[0] - r) <= tol && std::abs(p[1] - g) <= tol && std::abs(p[2] - b) <= tol;
      }
    return n;
  }
  // Bright, bluish pixels (beam sparks and columns); bluer than the window style's title strips and borders, whose
  // share of the picture changes with the focus.
  static int Beamish(const test::Image& im) {
    int n = 0;
    for (int y = 0; y < im.h; ++y)
      for (int x = 0; x < im.w; ++x) {
        const unsigned char* p = im.At(x, y);
        n += p[2] > 200 && p[2] > p[0] + 65 && p[1] > 150;
      }
    return n;
  }
};

TEST_F(EndToEndObjects, PeopleAndThingsShowBeamInAndARightClickWalksToThePickedTile) {
  // Right-clicks in the middle of the picture from 40 s on, every 2 s (the way into the world may take long).
  std::string keys;
  for (int t = 40; t <= 160; t += 2) keys += (keys.empty() ? "" : ",") + std::to_string(t) + ":=mouse R 400 250 1";
  Start({"--screenshot", "obj", "--shot-every", "0.4", "--keys", keys});
  ASSERT_TRUE(LogHas({"Session: In the world: Ada Vance", "STAT: pos 6400,6400"}));
  std::this_thread::sleep_for(std::chrono::milliseconds(static_cast<int>(1500 * kStretch)));
  const auto before = Now();
  ASSERT_TRUE(Wait([&] { return ShotsAfter(before).size() >= 1; }));
  const test::Image empty = test::LoadPng(ShotsAfter(before).front());
  ASSERT_GT(empty.w, 0);

  // Two people with names and two things around the avatar.
  ASSERT_TRUE(server.Send(FakeServer::kGame, test::ObjectMsg(5, 7001, 11003, 6250, 6300, "Bo", "Rix")));
  ASSERT_TRUE(server.Send(FakeServer::kGame, test::ObjectMsg(5, 7002, 11006, 6550, 6300, "Cy", "Dune")));
  ASSERT_TRUE(server.Send(FakeServer::kGame, test::ObjectMsg(1, 7003, 18000, 6320, 6250)));
  ASSERT_TRUE(server.Send(FakeServer::kGame, test::ObjectMsg(1, 7004, 18001, 6480, 6250)));
  std::this_thread::sleep_for(std::chrono::milliseconds(static_cast<int>(3500 * kStretch)));
  const auto shown = Now();
  // The fullest of four shots: on a busy machine the program may take the people in late, and they may still be
  // beaming in on the first (the newest shot may still be being written: it is left out).
  ASSERT_TRUE(Wait([&] { return ShotsAfter(shown).size() >= 5; }));
  const std::vector<std::string> later = ShotsAfter(shown);
  test::Image with;
  int darkAfter = -1;
  for (std::size_t i = 0; i < 4; ++i) {
    test::Image im = test::LoadPng(later[i]);
    ASSERT_EQ(im.w, empty.w);
    if (Near(im, 30, 35, 55, 30) > darkAfter) {
      darkAfter = Near(im, 30, 35, 55, 30);
      with = im;
    }
  }
  // The item boxes (0.85, 0.55, 0.25 lit) and the people's dark contact shadows appear (the name labels are
  // checked by EndToEndWorldLabels).
  const int boxesBefore = Near(empty, 200, 130, 60, 60), boxesAfter = Near(with, 200, 130, 60, 60);
  EXPECT_GT(boxesAfter, boxesBefore + 20) << boxesBefore << " -> " << boxesAfter;
  const int darkBefore = Near(empty, 30, 35, 55, 30);
  EXPECT_GT(darkAfter, darkBefore + 1000) << darkBefore << " -> " << darkAfter;

  // A person the server adds later beams in: bright blue sparks in the shots of the next seconds.
  const auto added = Now();
  ASSERT_TRUE(server.Send(FakeServer::kGame, test::ObjectMsg(5, 7005, 11003, 6400, 6200, "Di", "Orr")));
  ASSERT_TRUE(Wait([&] { return ShotsAfter(added).size() >= 4; }));
  int beam = 0;
  for (const std::string& f : ShotsAfter(added)) beam = std::max(beam, Beamish(test::LoadPng(f)));
  EXPECT_GT(beam, Beamish(with) + 20) << beam << " against " << Beamish(with);

  // The scripted right-clicks in the middle of the picture send walk orders to the floor point there.
  ASSERT_TRUE(LogHas({"TESTCLICK R 400 250", "WALK to "}, 240));
  ASSERT_TRUE(server.WaitFor(FakeServer::kGame, 113, static_cast<int>(30000 * kStretch)));
  std::vector<std::uint8_t> walk;
  for (const FakeServer::Got& g : server.Received(FakeServer::kGame))
    if (g.id == 113 && g.payload.size() >= 16 && walk.empty()) walk = g.payload;
  ASSERT_FALSE(walk.empty());
  // The orbit camera looks at the point 1.2 above the avatar from 7.2 away at 0.785 up: the ray through the middle
  // meets the floor 1.2 tiles past the avatar, away from the eye.
  const double yaw = 0.5, ax = 6400 - 120 * std::sin(yaw), az = 6400 - 120 * std::cos(yaw);
  EXPECT_NEAR(static_cast<std::int32_t>(test::WordAt(walk, 0)), ax, 150);
  EXPECT_NEAR(static_cast<std::int32_t>(test::WordAt(walk, 4)), az, 150);
  EXPECT_EQ(test::WordAt(walk, 8), 300u);
}

}  // namespace
