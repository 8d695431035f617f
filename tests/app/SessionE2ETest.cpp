// The session screens in the real program under the test display: the reconnect after the game link drops, the
// settings window's presets and the developer window of the demo mode.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/FakeServer.h"
#include "tests/support/Forward.h"
#include "tests/support/Program.h"

namespace {

using test::InOrder;

using test::kStretch;
using test::Launch;
using test::Steps;

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class EndToEndSession : public testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display (run under Xvfb)";
  }
  void TearDown() override {
    if (!HasFailure()) test::RemoveFolders();
  }
};

net::u32 Word0(const std::vector<net::u8>& payload) {
  if (payload.size() < 4) return 0;
  return static_cast<net::u32>(payload[0]) | static_cast<net::u32>(payload[1]) << 8 |
         static_cast<net::u32>(payload[2]) << 16 | static_cast<net::u32>(payload[3]) << 24;
}

TEST_F(EndToEndSession, LostGameLinkLogsInAgainAndEntersTheSameCharacter) {
  test::FakeServer server;
  server.chars = {test::Char("Ada", "Vance", 4242), test::Char("Bo", "Rix", 4243)};
  ASSERT_TRUE(server.Start());
  test::Forward fwd;
  const std::string ip = fwd.Start("127.0.18.", 1, server.Port(test::FakeServer::kContact));
  ASSERT_FALSE(ip.empty());

  const std::string dir = test::ProgramFolder("reconnect");
  test::WriteFile(dir + "server_ip.txt", ip + "\n");
  // The shots mark the passes: the reconnect counts only a loss that a pass saw in the world.
  const pid_t pid =
      test::StartProgram(dir, {"--noupdate", "--hidden", "--size", "800x500", "--autologin", "pilot:secret",
                               "--autoselect", "0", "--screenshot", "w", "--shot-every", "0.3"});
  ASSERT_GT(pid, 0);
  // Ends the program with its quit request (SIGTERM) however the test goes on; its exit code.
  int code = -2;
  auto quit = [&] {
    if (code != -2) return code;
    kill(pid, SIGTERM);
    return code = test::WaitProgram(pid, static_cast<int>(60 * kStretch));
  };
  struct AtEnd {
    std::function<int()> f;
    ~AtEnd() { f(); }
  } atEnd{quit};
  const auto log = [&] { return test::ReadFile(dir + "ovrn.log"); };
  const auto deadline = std::chrono::milliseconds(static_cast<int>(180000 * kStretch));
  const auto passesInWorld = [&] {
    const std::string text = log();
    const std::size_t at = text.find("Session: In the world: Ada Vance");
    if (at == std::string::npos) return 0;
    int n = 0;
    for (std::size_t p = text.find("Screenshot saved: ", at); p != std::string::npos;
         p = text.find("Screenshot saved: ", p + 1))
      ++n;
    return n;
  };
  ASSERT_TRUE(test::WaitUntil([&] { return passesInWorld() >= 2; }, deadline)) << log();
  ASSERT_EQ(server.Count(test::FakeServer::kGame, 18), 1u);
  server.Drop(test::FakeServer::kGame);

  ASSERT_TRUE(test::WaitUntil(
      [&] { return Has(log(), "RECONNECT: back into the game") && server.Count(test::FakeServer::kGame, 18) >= 2; },
      deadline))
      << log();
  EXPECT_TRUE(
      test::WaitUntil([&] { return Has(log().substr(log().find("RECONNECT: back")), "In the world: Ada"); }, deadline))
      << log();
  EXPECT_EQ(quit(), 0);

  const std::string text = log();
  std::string missing;
  EXPECT_TRUE(InOrder(text,
                      {"Session: In the world: Ada Vance", "RECONNECT: ", " - trying again in 3 s",
                       "RECONNECT: logging in again (try 1)", "RECONNECT: back into the game",
                       "Session: In the world: Ada Vance", "Shutting down"},
                      &missing))
      << missing << "\n"
      << text;
  EXPECT_FALSE(Has(text, "(try 2)")) << text;
  EXPECT_FALSE(Has(text, "secret")) << "the password is never logged";
  int entries = 0;
  for (const test::FakeServer::Got& g : server.Received(test::FakeServer::kGame)) {
    if (g.id != 18) continue;
    ++entries;
    EXPECT_EQ(Word0(g.payload), 4242u) << "the same character each time";
  }
  EXPECT_EQ(entries, 2);
}

TEST_F(EndToEndSession, LowPresetIsSavedFromTheGraphicsTab) {
  const std::string dir = test::ProgramFolder("preset");
  test::WriteFile(dir + "server_ip.txt", "127.0.18.251\n");
  ASSERT_EQ(Launch(dir, {"--noupdate", "--hidden", "--size", "1280x800", "--keys",
                         // A click that falls on a busy stretch may miss: the steps that may run twice come twice.
                         Steps({{1, "=settings1"},
                                {2, "@Low"},
                                {5, "=settings1"},
                                {6, "@Low"},
                                {9, "PrintScreen"},
                                {10, "@Close"},
                                {13, "@Close"},
                                {16, "@Quit"},
                                {19, "@Quit"},
                                {22, "@Quit"}})}),
            0);
  const std::string log = test::ReadFile(dir + "ovrn.log");
  std::string missing;
  EXPECT_TRUE(
      // Saving the picture can take a sanitizer build seconds, and the steps due by then run in one frame where only
      // the last click counts: Close may give way to Quit.
      InOrder(log, {"TESTCLICK Low at", "Screenshot saved: ", "TESTCLICK Quit at"}, &missing))
      << missing << "\n"
      << log;
  EXPECT_FALSE(Has(log, "OFF SCREEN")) << log;
  const std::string file = test::ReadFile(dir + "ovrn_settings.txt");
  for (const char* line : {"msaa 0\n", "aniso 2\n", "shadows 0\n", "shadow_size 1024\n", "tree_dist 60\n", "ssao 0\n",
                           "shafts 0\n", "grass 0\n", "sea 0\n", "mips 1\n"})
    EXPECT_TRUE(Has(file, line)) << line << "\n" << file;

  // The window over the login screen: its navy background, and the skin's black behind its scrolling table, fill
  // a large part of the middle.
  const std::size_t at = log.find("Screenshot saved: ");
  ASSERT_NE(at, std::string::npos);
  const test::Image shot = test::LoadPng(log.substr(at + 18, log.find('\n', at) - at - 18));
  ASSERT_EQ(shot.w, 1280);
  int navy = 0;
  for (int y = 200; y < 600; ++y)
    for (int x = 300; x < 980; ++x) {
      const unsigned char* p = shot.At(x, y);
      if (std::abs(p[0] - 11) <= 4 && std::abs(p[1] - 20) <= 4 && std::abs(p[2] - 38) <= 5) ++navy;
      if (p[0] <= 2 && p[1] <= 2 && p[2] <= 2) ++navy;
    }
  EXPECT_GT(navy, 50000) << "the settings window";
}

TEST_F(EndToEndSession, DemoDeveloperWindowTestsTheServerAndQuits) {
  const std::string dir = test::ProgramFolder("devwin");
  test::WriteFile(dir + "server_ip.txt", "127.0.18.250   \r\nsecond line\n");
  ASSERT_EQ(Launch(dir, {"--noupdate", "--hidden", "--size", "1280x800", "--chat-demo", "--keys",
                         // A slow frame (saving the picture under a sanitizer takes seconds) runs every step due by
                         // then at once, and only the last click of a frame counts: the picture comes after the
                         // clicks it must not swallow, and only repeated Quits follow it.
                         Steps({{1, "h"},
                                {2, "@Show log"},
                                {5, "@Test connection"},
                                {9, "@Test connection"},
                                {12, "PrintScreen"},
                                {15, "@Quit"},
                                {18, "@Quit"},
                                {21, "@Quit"}})}),
            0);
  const std::string log = test::ReadFile(dir + "ovrn.log");
  std::string missing;
  EXPECT_TRUE(InOrder(log,
                      {"TESTCLICK Show log at", "TESTCLICK Test connection at",
                       "Connection test: ", "TESTCLICK Quit at", "Shutting down"},
                      &missing))
      << missing << "\n"
      << log;
  EXPECT_TRUE(InOrder(log, {"TESTCLICK Show log at", "Screenshot saved: ", "Shutting down"}, &missing))
      << missing << "\n"
      << log;
  EXPECT_FALSE(Has(log, "OFF SCREEN")) << log;
  EXPECT_EQ(test::ReadFile(dir + "server_ip.txt"), "127.0.18.250\n") << "rewritten by the connection test";
}

}  // namespace
