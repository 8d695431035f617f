// The event pump and the held keys in the real program, in the world of a fake server on a loopback address of
// its own and a flat ground map: a scripted right-click on the ground and W held in the regular look both make the
// server receive walk orders (113).
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/FakeServer.h"
#include "tests/support/Program.h"
#include "tests/support/WorldFixtures.h"
#include "tests/support/WorldRun.h"

namespace {

using test::FakeServer;
using test::kStretch;

class EndToEndInput : public test::WorldRun {
 protected:
  // Starts the program with a flat map, in the regular look or the classic one.
  void Start(const std::string& name, bool regular, const std::vector<std::string>& extra) {
    std::vector<std::pair<std::string, std::string>> files;
    if (regular) files.push_back({"data/no_classic.txt", ""});
    WorldRun::Start(name, {}, files, extra);
  }
  bool LogHas(const std::vector<std::string>& texts) { return WorldRun::LogHas(texts, 180); }
  std::vector<FakeServer::Got> Walks() const { return Received(113, 16); }
};

TEST_F(EndToEndInput, RightClickOnTheGroundSendsAWalk) {
  // Right-clicks in the middle of the picture every two seconds: some fall into the world, however long the way
  // there takes.
  std::string keys;
  for (int t = 2; t <= 120; t += 2) keys += (keys.empty() ? "" : ",") + std::to_string(t) + ":=mouse R 400 250 1";
  Start("rightclick", false, {"--keys", keys});
  ASSERT_TRUE(LogHas({"Session: In the world: Ada Vance", "STAT: pos 6400,6400", "TESTCLICK R 400 250", "WALK to "}));
  // To the ground under the pointer: near the avatar the camera looks at. A click in the first frames in the world,
  // before the camera has come to the avatar, picks another point; the clicks after it pick near the avatar.
  auto nearAvatar = [](const FakeServer::Got& w) {
    const double x = static_cast<std::int32_t>(test::WordAt(w.payload, 0)),
                 z = static_cast<std::int32_t>(test::WordAt(w.payload, 4));
    return std::abs(x - 6400) <= 800 && std::abs(z - 6400) <= 800;
  };
  std::vector<std::uint8_t> p;
  const bool near = test::WaitUntil(
      [&] {
        for (const FakeServer::Got& w : Walks())
          if (nearAvatar(w)) p = w.payload;
        return !p.empty();
      },
      std::chrono::milliseconds(static_cast<int>(60000 * kStretch)));
  std::string seen;
  for (const FakeServer::Got& w : Walks())
    seen += std::to_string(static_cast<std::int32_t>(test::WordAt(w.payload, 0))) + "," +
            std::to_string(static_cast<std::int32_t>(test::WordAt(w.payload, 4))) + " ";
  ASSERT_TRUE(near) << "walks to: " << seen;
  // The map's height, walking gait.
  EXPECT_EQ(test::WordAt(p, 8), 300u);
  EXPECT_EQ(test::WordAt(p, 12), 0u);
}

TEST_F(EndToEndInput, HeldWalkKeyInTheRegularLookWalksAtMostEvery351ms) {
  Start("holdw", true, {"--hold", "1-600:W"});
  ASSERT_TRUE(LogHas({"Session: In the world: Ada Vance", "WALK to "}));
  const std::size_t before = Walks().size();
  const auto start = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(std::chrono::milliseconds(static_cast<int>(4000 * kStretch)));
  const double held = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const std::vector<FakeServer::Got> walks = Walks();
  const std::size_t n = walks.size() - before;
  EXPECT_GE(n, 2u) << "W keeps walking";
  EXPECT_LE(static_cast<double>(n), held / 0.351 + 1) << "one order per 351 ms at most";
  // Each order aims 7 tiles ahead of where the avatar was, at the map's height, walking.
  for (std::size_t i = before; i < walks.size(); ++i) {
    EXPECT_EQ(test::WordAt(walks[i].payload, 8), 300u);
    EXPECT_EQ(test::WordAt(walks[i].payload, 12), 0u);
  }
}

// Scripted clicks in a shown window at 1280 x 800, where the display's pointer rests inside the window and the
// platform backend feeds its position every frame the window has the keyboard focus: the escape menu's log-out
// path lands on "Log out" and "Yes" (not on "No" under the middle) and the character list comes again; then, after
// a key press, a click far from the middle lands on the developer window's "Quit". The steps lie far apart: a
// request that comes while the one before is still pressing replaces it.
TEST_F(EndToEndInput, EscapeMenuLogOutAndAFarClickLandInAShownWindow) {
  dir = test::ProgramFolder("escmenu");
  test::WriteBytes(dir + "data/maps/map100.hmap",
                   test::HmapBytes(128, 128, 0, std::vector<std::uint16_t>(128 * 128, 300),
                                   std::vector<std::uint16_t>(128 * 128, 120)));
  test::WriteFile(dir + "server_ip.txt", ip + "\n");
  pid = test::StartProgram(
      dir, {"--noupdate", "--size", "1280x800", "--autologin", "pilot:secret", "--autoselect", "0", "--keys",
            test::Steps({{10 * kStretch, "Escape"},
                         {18 * kStretch, "@Log out"},
                         {26 * kStretch, "@Yes"},
                         {40 * kStretch, "F2"},
                         {48 * kStretch, "@Quit"}})});
  ASSERT_GT(pid, 0);
  std::string missing;
  const bool ok = test::WaitUntil(
      [&] {
        return test::InOrder(test::ReadFile(dir + "ovrn.log"),
                             {"Session: In the world: Ada Vance", "TESTCLICK Log out at", "TESTCLICK Yes at",
                              "ESCMENU: log out", "ESCMENU: back to character select",
                              "Session: Choose your character.", "TESTCLICK Quit at", "Shutting down"},
                             &missing);
      },
      test::StepDeadline(48 * kStretch, 180));
  const std::string log = test::ReadFile(dir + "ovrn.log");
  EXPECT_TRUE(ok) << "missing in the log: " << missing << "\n" << log;
  EXPECT_EQ(test::WaitProgram(pid, static_cast<int>(60 * kStretch)), 0);
  pid = -1;
  const std::size_t at = log.find("TESTCLICK Quit at ");
  ASSERT_NE(at, std::string::npos);
  int x = 0, y = 0;
  ASSERT_EQ(std::sscanf(log.c_str() + at, "TESTCLICK Quit at %d,%d", &x, &y), 2);
  EXPECT_GT(std::abs(x - 640) + std::abs(y - 400), 250) << "the click is far from the middle";
}

}  // namespace
