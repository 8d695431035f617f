// The event pump and the held keys in the real program, in the world of a fake server on a loopback address of
// its own and a flat ground map: a scripted right-click on the ground and W held in the regular look both make the
// server receive walk orders (113).
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/FakeServer.h"
#include "tests/support/Forward.h"
#include "tests/support/Program.h"
#include "tests/support/WorldFixtures.h"

namespace {

using test::FakeServer;
using test::kStretch;

std::uint32_t Word(const std::vector<std::uint8_t>& p, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(p[at + i]) << (8 * i);
  return v;
}

class EndToEndInput : public testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display (run under Xvfb)";
    server.chars = {test::Char("Ada", "Vance", 4242)};
    server.spot = {6400, 300, 6400, 1, 100, 0};
    ASSERT_TRUE(server.Start());
    for (int i = 60; i < 250 && ip.empty(); ++i) {
      const std::string a = "127.0.0." + std::to_string(i);
      if (fwd.Start(a.c_str(), server.Port(FakeServer::kContact))) ip = a;
    }
    ASSERT_FALSE(ip.empty());
  }
  void TearDown() override {
    if (pid > 0) {
      kill(pid, SIGTERM);
      EXPECT_EQ(test::WaitProgram(pid, static_cast<int>(60 * kStretch)), 0);
      EXPECT_NE(test::ReadFile(dir + "ovrn.log").find("Shutting down"), std::string::npos);
    }
    if (!HasFailure()) test::RemoveFolders();
  }

  // Starts the program in a folder with a flat 128 x 128 map of height 300 around the spot.
  void Start(const std::string& name, bool regular, std::vector<std::string> extra) {
    dir = test::ProgramFolder(name);
    test::WriteBytes(dir + "data/maps/map100.hmap",
                     test::HmapBytes(128, 128, 0, std::vector<std::uint16_t>(128 * 128, 300),
                                     std::vector<std::uint16_t>(128 * 128, 120)));
    if (regular) test::WriteFile(dir + "data/no_classic.txt", "");
    test::WriteFile(dir + "server_ip.txt", ip + "\n");
    std::vector<std::string> args = {"--noupdate",  "--hidden",     "--size",       "800x500",
                                     "--autologin", "pilot:secret", "--autoselect", "0"};
    args.insert(args.end(), extra.begin(), extra.end());
    pid = test::StartProgram(dir, args);
    ASSERT_GT(pid, 0);
  }
  bool LogHas(const std::vector<std::string>& texts) {
    std::string missing;
    const bool ok = test::WaitUntil([&] { return test::InOrder(test::ReadFile(dir + "ovrn.log"), texts, &missing); },
                                    std::chrono::milliseconds(static_cast<int>(180000 * kStretch)));
    if (!ok) ADD_FAILURE() << "missing in the log: " << missing;
    return ok;
  }
  std::vector<FakeServer::Got> Walks() const {
    std::vector<FakeServer::Got> out;
    for (const FakeServer::Got& g : server.Received(FakeServer::kGame))
      if (g.id == 113 && g.payload.size() >= 16) out.push_back(g);
    return out;
  }

  FakeServer server;
  test::Forward fwd;
  std::string ip, dir;
  pid_t pid = -1;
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
    const double x = static_cast<std::int32_t>(Word(w.payload, 0)), z = static_cast<std::int32_t>(Word(w.payload, 4));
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
    seen += std::to_string(static_cast<std::int32_t>(Word(w.payload, 0))) + "," +
            std::to_string(static_cast<std::int32_t>(Word(w.payload, 4))) + " ";
  ASSERT_TRUE(near) << "walks to: " << seen;
  // The map's height, walking gait.
  EXPECT_EQ(Word(p, 8), 300u);
  EXPECT_EQ(Word(p, 12), 0u);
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
    EXPECT_EQ(Word(walks[i].payload, 8), 300u);
    EXPECT_EQ(Word(walks[i].payload, 12), 0u);
  }
}

}  // namespace
