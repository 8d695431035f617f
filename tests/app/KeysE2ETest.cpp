// The key maps in the real program under the test display: Ctrl+Shift+G and F2 on the login screen, and in the
// world of a fake server Ctrl+K, Escape and a classic keypad key.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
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
using test::InOrder;
using test::kStretch;
using test::Launch;
using test::Steps;

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class EndToEndKeys : public testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display (run under Xvfb)";
  }
  void TearDown() override {
    if (pid > 0) {
      kill(pid, SIGTERM);
      EXPECT_EQ(test::WaitProgram(pid, static_cast<int>(60 * kStretch)), 0);
    }
    if (!HasFailure()) test::RemoveFolders();
  }
  pid_t pid = -1;
};

TEST_F(EndToEndKeys, CtrlShiftGOpensTheSettingsWindowOnTheLoginScreen) {
  const std::string dir = test::ProgramFolder("keysettings");
  test::WriteFile(dir + "server_ip.txt", "127.0.18.252\n");
  // A click that falls on a busy stretch may miss: the steps that may run twice come twice.
  ASSERT_EQ(Launch(dir, {"--noupdate", "--hidden", "--size", "1280x800", "--keys",
                         Steps({{0.5, "C-S-g"}, {2, "@Close"}, {6, "@Quit"}, {9, "@Quit"}, {12, "@Quit"}})}),
            0);
  const std::string log = test::ReadFile(dir + "ovrn.log");
  std::string missing;
  EXPECT_TRUE(InOrder(log, {"TESTCLICK Close at", "TESTCLICK Quit at", "Shutting down"}, &missing)) << missing << "\n"
                                                                                                    << log;
  EXPECT_FALSE(Has(log, "Close: no such button")) << log;
}

TEST_F(EndToEndKeys, F2ShowsTheDeveloperWindowOutsideTheWorld) {
  const std::string dir = test::ProgramFolder("keysdev");
  test::WriteFile(dir + "server_ip.txt", "127.0.18.252\n");
  // The program is ended with SIGTERM (a quit request) once the click was made: a scripted click that comes while
  // another is still held on a slow frame is lost, and a lost Quit left the program running.
  pid = test::StartProgram(
      dir, {"--noupdate", "--hidden", "--size", "1280x800", "--keys", Steps({{0.5, "F2"}, {2, "@Show log"}})});
  ASSERT_GT(pid, 0);
  const bool clicked = test::WaitUntil([&] { return Has(test::ReadFile(dir + "ovrn.log"), "TESTCLICK Show log at"); },
                                       std::chrono::milliseconds(static_cast<int>(120000 * kStretch)));
  // The press lasts some frames.
  std::this_thread::sleep_for(std::chrono::milliseconds(static_cast<int>(1000 + 20000 * test::MeasuredPace().frame)));
  kill(pid, SIGTERM);
  EXPECT_EQ(test::WaitProgram(pid, static_cast<int>(60 * kStretch)), 0);
  pid = -1;
  const std::string log = test::ReadFile(dir + "ovrn.log");
  EXPECT_TRUE(clicked) << log;
  std::string missing;
  EXPECT_TRUE(InOrder(log, {"TESTCLICK Show log at", "Shutting down"}, &missing)) << missing << "\n" << log;
  EXPECT_FALSE(Has(log, "no such button")) << log;
}

TEST_F(EndToEndKeys, InTheWorldCtrlKEscapeAndAKeypadKey) {
  FakeServer server;
  server.chars = {test::Char("Ada", "Vance", 4242)};
  server.spot = {2000, 300, 6400, 1, 100, 0};
  ASSERT_TRUE(server.Start());
  test::Forward fwd;
  std::string ip;
  for (int i = 60; i < 250 && ip.empty(); ++i) {
    const std::string a = "127.0.0." + std::to_string(i);
    if (fwd.Start(a.c_str(), server.Port(FakeServer::kContact))) ip = a;
  }
  ASSERT_FALSE(ip.empty());
  const std::string dir = test::ProgramFolder("keysworld");
  test::WriteBytes(dir + "data/maps/map100.hmap",
                   test::HmapBytes(128, 128, 0, std::vector<std::uint16_t>(128 * 128, 300),
                                   std::vector<std::uint16_t>(128 * 128, 120)));
  test::WriteFile(dir + "server_ip.txt", ip + "\n");
  // The way into the world may take long: the steps repeat, each pair far enough apart to fall into two frames.
  std::string keys;
  for (int t = 2; t <= 150; t += 6)
    keys += (keys.empty() ? "" : ",") + std::to_string(t) + ":C-k," + std::to_string(t + 3) + ":=esc," +
            std::to_string(t + 4) + ":Keypad 5";
  pid = test::StartProgram(dir, {"--noupdate", "--hidden", "--size", "800x500", "--autologin", "pilot:secret",
                                 "--autoselect", "0", "--keys", keys});
  ASSERT_GT(pid, 0);
  std::string missing;
  const bool ok = test::WaitUntil(
      [&] {
        return InOrder(test::ReadFile(dir + "ovrn.log"),
                       {"Session: In the world: Ada Vance", "UI: Skills opened", "UI: Skills closed",
                        "KEY Keypad 5 mods 0: follow 0 freefly 0 spin 0 lens 1.00 fp 0 cam "},
                       &missing);
      },
      std::chrono::milliseconds(static_cast<int>(180000 * kStretch)));
  EXPECT_TRUE(ok) << "missing in the log: " << missing;
}

}  // namespace
