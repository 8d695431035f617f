// Runs the real program from a fresh program folder under the test display.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/FakeServer.h"
#include "tests/support/Forward.h"

#include "tests/support/Program.h"

namespace fs = std::filesystem;

namespace {

using test::Image;
using test::InOrder;

using test::kStretch;
using test::Launch;
using test::Steps;

class EndToEnd : public testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display (run under Xvfb)";
  }
  void TearDown() override {
    if (!HasFailure()) test::RemoveFolders();
  }
};

TEST_F(EndToEnd, ScreenshotRunFromACleanFolder) {
  std::string dir = test::ProgramFolder("shot");
  ASSERT_EQ(Launch(dir, {"--noupdate", "--size", "1280x800", "--screenshot", "out.png", "--frames", "5"}), 0);
  Image img = test::LoadPng(dir + "out.png");
  ASSERT_EQ(img.w, 1280);
  ASSERT_EQ(img.h, 800);
  // Not blank: the picture holds many colours.
  std::vector<bool> seen(1 << 15);
  int colours = 0;
  for (std::size_t i = 0; i < img.px.size(); i += 4) {
    int key = (img.px[i] >> 3) << 10 | (img.px[i + 1] >> 3) << 5 | (img.px[i + 2] >> 3);
    if (!seen[key]) {
      seen[key] = true;
      ++colours;
    }
  }
  EXPECT_GT(colours, 20);

  std::string log = test::ReadFile(dir + "ovrn.log");
  std::string missing;
  EXPECT_TRUE(InOrder(log,
                      {"The Orvane Wars client 1.0.0 starting", "GPU: ", "Display scale 1.00", "PostFX: max MSAA",
                       "PostFX: 1280x800 HDR", "Screenshot saved: out.png", "Shutting down"},
                      &missing))
      << missing << "\n"
      << log;
}

TEST_F(EndToEnd, ShotFailureAndFrameCounts) {
  std::string dir = test::ProgramFolder("fail");
  // Zero frames still takes the shot, on the first pass.
  ASSERT_EQ(Launch(dir, {"--noupdate", "--hidden", "--size", "320x200", "--screenshot", "zero.png", "--frames", "0"}),
            0);
  EXPECT_EQ(test::LoadPng(dir + "zero.png").w, 320);

  EXPECT_EQ(Launch(dir, {"--noupdate", "--hidden", "--size", "320x200", "--screenshot", "no/such/dir/x.png", "--frames",
                         "2"}),
            1);
  EXPECT_NE(test::ReadFile(dir + "ovrn.log").find("Screenshot failed: no/such/dir/x.png"), std::string::npos);
}

TEST_F(EndToEnd, ScriptedMouseClickAndLabelClick) {
  std::string dir = test::ProgramFolder("keys");
  ASSERT_EQ(Launch(dir, {"--noupdate", "--hidden", "--size", "1280x800", "--keys",
                         "0.2:=mouse L 640 400 1 c,0.2:=mouse R 10 20,0.6:@Quit"}),
            0);
  std::string log = test::ReadFile(dir + "ovrn.log");
  std::string missing;
  EXPECT_TRUE(InOrder(
      log, {"TESTCLICK L 640 400 x1 mods c", "TESTCLICK R 10 20 x1 mods ", "TESTCLICK Quit at ", "Shutting down"},
      &missing))
      << missing << "\n"
      << log;
  EXPECT_EQ(log.find("OFF SCREEN"), std::string::npos);
}

TEST_F(EndToEnd, KeyChordHidesTheLoginPanel) {
  // How much the login panel's LOG IN button (mean blue of a patch in its middle) stands out from the backdrop
  // below the panel; H hides the panel.
  auto contrast = [](const Image& img) {
    if (img.w != 1280) return -1;
    auto blue = [&](int x0, int y0) {
      int sum = 0;
      for (int y = y0; y < y0 + 10; ++y)
        for (int x = x0; x < x0 + 20; ++x) sum += img.At(x, y)[2];
      return sum / 200;
    };
    return std::abs(blue(630, 687) - blue(630, 765));
  };
  std::string dir = test::ProgramFolder("chord");
  EXPECT_EQ(Launch(dir, {"--noupdate", "--hidden", "--size", "1280x800", "--screenshot", "k.png", "--frames", "12"}),
            0);
  EXPECT_GT(contrast(test::LoadPng(dir + "k.png")), 40) << "the panel is shown";
  // The account field has the keyboard (H would type into it): click outside the fields first, twice in case the
  // first click lands before the field took the focus. Then hide, take the picture, show the panel again and quit.
  EXPECT_EQ(Launch(dir, {"--noupdate", "--hidden", "--size", "1280x800", "--keys",
                         Steps({{2, "=mouse L 1200 60 1"},
                                {3, "=mouse L 1200 60 1"},
                                {5, "C-S-h"},
                                {7, "PrintScreen"},
                                {9, "C-S-h"},
                                {10, "@Quit"}})}),
            0);
  const std::string log = test::ReadFile(dir + "ovrn.log");
  const std::string saved = "Screenshot saved: ";
  const std::size_t at = log.find(saved + dir + "Screenshots/");
  ASSERT_NE(at, std::string::npos) << log;
  const std::string shot = log.substr(at + saved.size(), log.find('\n', at) - at - saved.size());
  EXPECT_LT(contrast(test::LoadPng(shot)), 10) << "Ctrl+Shift+H hid it";
  EXPECT_NE(log.find("TESTCLICK Quit at"), std::string::npos) << "and showed it again\n" << log;
}

TEST_F(EndToEnd, PlayerScreenshotsKeepEachPicture) {
  std::string dir = test::ProgramFolder("player");
  // Presses that fall into one frame make one picture: three presses make at least two pictures even if a slow
  // frame still takes two of them.
  ASSERT_EQ(Launch(dir, {"--noupdate", "--hidden", "--size", "640x400", "--keys",
                         Steps({{1, "PrintScreen"}, {4, "PrintScreen"}, {7, "PrintScreen"}, {10, "@Quit"}})}),
            0);
  int pictures = 0;
  for (const auto& f : fs::directory_iterator(dir + "Screenshots")) {
    EXPECT_EQ(test::LoadPng(f.path().string()).w, 640) << f.path();
    ++pictures;
  }
  const std::string log = test::ReadFile(dir + "ovrn.log");
  const std::string saved = "Screenshot saved: " + dir + "Screenshots/ovw_";
  int lines = 0;
  for (std::size_t at = log.find(saved); at != std::string::npos; at = log.find(saved, at + 1)) ++lines;
  EXPECT_GE(lines, 2) << log;
  EXPECT_EQ(pictures, lines) << "each saved picture is kept\n" << log;
}

TEST_F(EndToEnd, UpdaterSelfTestReportsItsResult) {
  std::string dir = test::ProgramFolder("selftest");
  // The self-test needs no display: run it without one.
  const std::string display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  const std::string waylandName = wayland ? wayland : "";
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  const int code = Launch(dir, {"--updselftest"});
  setenv("DISPLAY", display.c_str(), 1);
  if (wayland) setenv("WAYLAND_DISPLAY", waylandName.c_str(), 1);
  EXPECT_EQ(code, 0);
  std::string log = test::ReadFile(dir + "ovrn.log");
  EXPECT_NE(log.find("UPDATE selftest: OK"), std::string::npos) << log;
  EXPECT_EQ(log.find("UPDATE selftest: FAILED"), std::string::npos) << log;
  EXPECT_EQ(log.find("GPU: "), std::string::npos) << "no window is opened";
}

TEST_F(EndToEnd, MalformedEntryDropsTheScript) {
  std::string dir = test::ProgramFolder("bad");
  ASSERT_EQ(Launch(dir, {"--noupdate", "--hidden", "--size", "640x400", "--screenshot", "b.png", "--frames", "40",
                         "--keys", "0:=mouse L 5 5,oops,0:@Quit"}),
            0);
  std::string log = test::ReadFile(dir + "ovrn.log");
  EXPECT_NE(log.find("TESTCLICK L 5 5"), std::string::npos);
  EXPECT_NE(log.find("Keys script: bad entry"), std::string::npos);
  EXPECT_EQ(log.find("TESTCLICK Quit"), std::string::npos) << "nothing after the bad entry runs";
  EXPECT_NE(log.find("Screenshot saved: b.png"), std::string::npos);
}

TEST_F(EndToEnd, AutologinReachesTheWorld) {
  test::FakeServer server;
  server.chars = {test::Char("Ada", "Vance", 4242), test::Char("Bo", "Rix", 4243)};
  ASSERT_TRUE(server.Start());
  // The program always calls port 10000: each run of the test takes a loopback address of its own.
  test::Forward fwd;
  std::string ip;
  for (int i = 10; i < 250 && ip.empty(); ++i) {
    std::string a = "127.0.0." + std::to_string(i);
    if (fwd.Start(a.c_str(), server.Port(test::FakeServer::kContact))) ip = a;
  }
  ASSERT_FALSE(ip.empty());

  std::string dir = test::ProgramFolder("world");
  test::WriteFile(dir + "server_ip.txt", ip + "\n");
  // The test waits on the log for the world and a picture taken in it, then ends the program with SIGTERM (its
  // quit request): no scripted time has to guess how long a busy machine takes to get there.
  const pid_t pid =
      test::StartProgram(dir, {"--noupdate", "--hidden", "--size", "800x500", "--autologin", "pilot:secret",
                               "--autoselect", "0", "--screenshot", "w", "--shot-every", "2"});
  ASSERT_GT(pid, 0);
  const std::vector<std::string> inWorld = {"visible to other local users", "Session: In the world: Ada Vance",
                                            "Screenshot saved: w_"};
  std::string missing;
  EXPECT_TRUE(test::WaitUntil([&] { return InOrder(test::ReadFile(dir + "ovrn.log"), inWorld, &missing); },
                              std::chrono::milliseconds(static_cast<int>(180000 * kStretch))))
      << missing;
  kill(pid, SIGTERM);
  EXPECT_EQ(test::WaitProgram(pid, static_cast<int>(60 * kStretch)), 0);

  const std::string log = test::ReadFile(dir + "ovrn.log");
  EXPECT_NE(log.find("Shutting down"), std::string::npos) << log;
  EXPECT_EQ(log.find("secret"), std::string::npos) << "the password is never logged";
  // The picture taken in the world.
  const std::string saved = "Screenshot saved: ";
  const std::size_t at = log.find(saved + "w_", log.find("Session: In the world"));
  ASSERT_NE(at, std::string::npos) << log;
  const std::size_t name = at + saved.size();
  EXPECT_EQ(test::LoadPng(dir + log.substr(name, log.find('\n', name) - name)).w, 800);
}

TEST_F(EndToEnd, AutologinFileWithTheServerAbsent) {
  std::string dir = test::ProgramFolder("absent");
  test::WriteFile(dir + "server_ip.txt", "127.0.0.3\n");
  test::WriteFile(dir + "autologin.txt", "pilot:secret\n0\n2\n");
  ASSERT_EQ(Launch(dir, {"--noupdate", "--hidden", "--size", "800x500", "--screenshot", "a", "--shot-every", "1.5"}),
            0);
  std::string log = test::ReadFile(dir + "ovrn.log");
  std::string missing;
  // Connecting, then the failure text, then the timed quit (2 s after SDL started).
  EXPECT_TRUE(
      InOrder(log, {"Session: Connecting", "Session: ", "autologin time is up, leaving", "Shutting down"}, &missing))
      << missing << "\n"
      << log;
  EXPECT_EQ(log.find("secret"), std::string::npos);
  EXPECT_EQ(log.find("visible to other local users"), std::string::npos);
  EXPECT_EQ(test::LoadPng(dir + "a_000.png").w, 800);

  // Readable by others: refused, no login at all.
  std::string open = test::ProgramFolder("open");
  test::WriteFile(open + "server_ip.txt", "127.0.0.3\n");
  test::WriteFile(open + "autologin.txt", "pilot:secret\n0\n1\n", 0644);
  ASSERT_EQ(Launch(open, {"--noupdate", "--hidden", "--size", "800x500", "--keys", "0.5:@Quit"}), 0);
  log = test::ReadFile(open + "ovrn.log");
  EXPECT_NE(log.find("readable by other users"), std::string::npos) << log;
  EXPECT_EQ(log.find("Session: "), std::string::npos) << log;
}

}  // namespace
