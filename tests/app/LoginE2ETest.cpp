// The login front end in the real program under the test display: backdrops, the panel, the connection test, the
// character list and the busy view against the loopback game server.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/FakeServer.h"
#include "tests/support/Forward.h"
#include "tests/support/Program.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

namespace fs = std::filesystem;

namespace {

using test::Image;
using test::InOrder;

using test::Launch;
using test::Steps;

class EndToEndLogin : public testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display (run under Xvfb)";
  }
  void TearDown() override {
    if (!HasFailure()) test::RemoveFolders();
  }
};

// Pixels of img inside (x0, y0)-(x1, y1) that pass keep.
int Count(const Image& img, int x0, int y0, int x1, int y1, const std::function<bool(const unsigned char*)>& keep) {
  int n = 0;
  for (int y = std::max(y0, 0); y < std::min(y1, img.h); ++y)
    for (int x = std::max(x0, 0); x < std::min(x1, img.w); ++x)
      if (keep(img.At(x, y))) ++n;
  return n;
}

// Near an RGB colour, channel by channel.
std::function<bool(const unsigned char*)> Near(int r, int g, int b, int tol = 6) {
  return [=](const unsigned char* p) {
    return std::abs(p[0] - r) <= tol && std::abs(p[1] - g) <= tol && std::abs(p[2] - b) <= tol;
  };
}

// The primary button (LOG IN, ENTER WORLD), the secondary buttons (Test, Cancel) and the spinner's arc.
const auto kPrimary = Near(51, 107, 235);
const auto kSecondary = Near(26, 38, 69);
const auto kSpinner = Near(74, 135, 255, 10);
const auto kBlue = [](const unsigned char* p) { return p[2] > 120 && p[2] > p[0] + 60 && p[2] > p[1] + 40; };
const auto kBright = [](const unsigned char* p) { return p[0] > 200 && p[1] > 200 && p[2] > 200; };

bool WriteJpg(const std::string& path, int w, int h, unsigned char r, unsigned char g, unsigned char b) {
  fs::create_directories(fs::path(path).parent_path());
  std::vector<unsigned char> px(static_cast<std::size_t>(w) * h * 3);
  for (std::size_t i = 0; i < px.size(); i += 3) {
    px[i] = r;
    px[i + 1] = g;
    px[i + 2] = b;
  }
  return stbi_write_jpg(path.c_str(), w, h, 3, px.data(), 95) != 0;
}

TEST_F(EndToEndLogin, CleanFolderShowsStarfieldTitlePanelAndFooter) {
  std::string dir = test::ProgramFolder("clean");
  ASSERT_EQ(Launch(dir, {"--noupdate", "--size", "1280x800", "--screenshot", "s.png", "--frames", "30"}), 0);
  std::string log = test::ReadFile(dir + "ovrn.log");
  EXPECT_NE(log.find("Login screen: data/textures/login_galaxy.jpg missing - plain starfield backdrop"),
            std::string::npos)
      << log;
  Image img = test::LoadPng(dir + "s.png");
  ASSERT_EQ(img.w, 1280);
  ASSERT_EQ(img.h, 800);
  EXPECT_GT(Count(img, 440, 300, 840, 800, kBlue), 12000) << "the LOG IN button of the panel (disabled: no account)";
  EXPECT_GT(Count(img, 440, 300, 840, 800, kSecondary), 2000) << "the Test button";
  EXPECT_GT(Count(img, 0, 0, 1280, 220, kBright), 1500) << "the title";
  EXPECT_GT(Count(img, 0, 740, 420, 800, [](const unsigned char* p) { return p[2] > 110; }), 100)
      << "the footer's version line";
  EXPECT_GT(Count(img, 1000, 740, 1280, 800, Near(11, 16, 32, 4)), 2000) << "the footer buttons";
  // The starfield: many small bright points on the dark gradient left of the panel.
  const int stars = Count(img, 0, 250, 400, 620, [](const unsigned char* p) { return p[2] > 90; });
  EXPECT_GT(stars, 40);
  EXPECT_LT(stars, 4000);
  EXPECT_GT(Count(img, 0, 250, 400, 620, [](const unsigned char* p) { return p[2] < 40; }), 100000) << "dark sky";
}

TEST_F(EndToEndLogin, DataFolderPictureIsTheBackdrop) {
  std::string dir = test::ProgramFolder("picture");
  ASSERT_TRUE(WriteJpg(dir + "data/textures/login_galaxy.jpg", 192, 108, 30, 170, 60));
  std::string font = test::ReadFile("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf");
  ASSERT_FALSE(font.empty());
  fs::create_directories(dir + "data/fonts");
  for (const char* f : {"Antonio-Bold.ttf", "Rajdhani-SemiBold.ttf"}) test::WriteFile(dir + "data/fonts/" + f, font);
  test::WriteFile(dir + "data/fonts/Rajdhani-Bold.ttf", font.substr(0, font.size() / 3));  // cut: left out
  ASSERT_EQ(Launch(dir, {"--noupdate", "--size", "1280x800", "--screenshot", "p.png", "--frames", "30"}), 0);
  std::string log = test::ReadFile(dir + "ovrn.log");
  EXPECT_EQ(log.find("plain starfield backdrop"), std::string::npos) << log;
  Image img = test::LoadPng(dir + "p.png");
  ASSERT_EQ(img.w, 1280);
  // The middle band (no shading there) left of the panel is the green picture.
  const int green =
      Count(img, 20, 360, 400, 620, [](const unsigned char* p) { return p[1] > 140 && p[0] < 70 && p[2] < 100; });
  EXPECT_GT(green, 380 * 260 * 9 / 10);
  EXPECT_GT(Count(img, 440, 300, 840, 800, kBlue), 12000) << "the panel over it";
  EXPECT_GT(Count(img, 0, 0, 1280, 220, kBright), 1500) << "the title";
}

TEST_F(EndToEndLogin, CutInterfaceFontFallsBackToTheSystemFont) {
  // The shell's interface font is the data folder's Rajdhani-SemiBold.ttf: a cut copy is passed over, not read.
  std::string dir = test::ProgramFolder("cutfont");
  std::string font = test::ReadFile("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf");
  ASSERT_FALSE(font.empty());
  fs::create_directories(dir + "data/fonts");
  test::WriteFile(dir + "data/fonts/Rajdhani-SemiBold.ttf", font.substr(0, font.size() / 3));
  ASSERT_EQ(Launch(dir, {"--noupdate", "--hidden", "--size", "640x400", "--screenshot", "c.png", "--frames", "3"}), 0);
  EXPECT_EQ(test::LoadPng(dir + "c.png").w, 640);
}

TEST_F(EndToEndLogin, TestLogInChooseTheSecondCharacter) {
  test::FakeServer server;
  server.password = "";  // scripted input cannot type, so the account logs in with an empty password
  server.chars = {test::Char("Ada", "Vance", 4242), test::Char("Bo", "Rix", 4243)};
  ASSERT_TRUE(server.Start());
  test::Forward fwd;
  const std::string ip = fwd.Start("127.0.19.", 1, server.Port(test::FakeServer::kContact));
  ASSERT_FALSE(ip.empty());

  std::string dir = test::ProgramFolder("choose");
  test::WriteFile(dir + "server_ip.txt", ip + "\n");
  test::WriteFile(dir + "last_account.txt", "pilot\n");
  // Scripted input runs by the clock and a scripted click takes several frames (a new one replaces it): clicks are
  // many seconds apart, for machines so busy that a frame takes a second. Down is pressed more than once (it stops on
  // the last row), and Return again is harmless once the world is being entered. In the world the program is closed as
  // the window system would close it.
  int code = -2;
  std::thread run([&] {
    code = Launch(dir, {"--noupdate", "--hidden", "--size", "1280x800", "--keys",
                        Steps({{0.5, "@Test"},
                               {9, "PrintScreen"},
                               {10, "@LOG IN"},
                               {18, "PrintScreen"},
                               {19, "Down"},
                               {20, "Down"},
                               {21, "Down"},
                               {23, "Return"},
                               {24, "Return"}})});
  });
  const bool world = test::WaitUntil(
      [&] { return test::ReadFile(dir + "ovrn.log").find("Session: In the world: ") != std::string::npos; },
      std::chrono::milliseconds(static_cast<int>(200000 * test::kStretch)));
  if (pid_t pid = test::ProgramPid(dir)) kill(pid, SIGTERM);
  run.join();
  EXPECT_TRUE(world);
  EXPECT_EQ(code, 0);
  std::string log = test::ReadFile(dir + "ovrn.log");
  std::string missing;
  EXPECT_TRUE(InOrder(log,
                      {"TESTCLICK Test at", "Connection test: Server OK: login redirect to 127.0.0.1:",
                       "Screenshot saved: ", "TESTCLICK LOG IN at", "Login screen: logging in to " + ip + " as pilot",
                       "Screenshot saved: ", "Session: In the world: Bo Rix", "Shutting down"},
                      &missing))
      << missing << "\n"
      << log;
  EXPECT_EQ(log.find("In the world: Ada Vance"), std::string::npos) << log;
  EXPECT_EQ(log.find("OFF SCREEN"), std::string::npos) << log;

  std::vector<std::string> shots = test::PlayerShots(dir, log);
  ASSERT_EQ(shots.size(), 2u) << log;
  // The sign-in form with the connection test's text in the good colour.
  Image form = test::LoadPng(shots[0]);
  ASSERT_EQ(form.w, 1280);
  EXPECT_GT(Count(form, 440, 300, 840, 800, Near(128, 242, 178, 12)), 60) << "the redirect text";
  EXPECT_GT(Count(form, 440, 300, 840, 800, kPrimary), 12000) << "LOG IN, enabled";
  // The list of two with ENTER WORLD.
  Image list = test::LoadPng(shots[1]);
  ASSERT_EQ(list.w, 1280);
  EXPECT_GT(Count(list, 440, 300, 840, 800, kPrimary), 12000) << "ENTER WORLD";
  EXPECT_GT(Count(list, 440, 300, 840, 800, Near(18, 34, 72, 4)), 800) << "the two initials discs";
  EXPECT_LT(Count(list, 440, 300, 840, 800, Near(128, 242, 178, 12)), 10) << "no connection test text";
}

TEST_F(EndToEndLogin, SilentServerShowsTheBusyViewUntilCancel) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "its pictures of the busy view are too slow under AddressSanitizer; the regular pass runs it";
#endif
  test::FakeServer server;
  server.password = "";
  server.On(test::FakeServer::kLogin, 105, nullptr);  // no answer to the login record
  ASSERT_TRUE(server.Start());
  test::Forward fwd;
  const std::string ip = fwd.Start("127.0.19.", 101, server.Port(test::FakeServer::kContact));
  ASSERT_FALSE(ip.empty());

  std::string dir = test::ProgramFolder("busy");
  test::WriteFile(dir + "server_ip.txt", ip + "\n");
  test::WriteFile(dir + "last_account.txt", "pilot\n");
  // The session gives up on a silent server after 15 s of real time, so the steps follow the measured frame time
  // (with a quarter to spare) rather than a fixed spread: a click presses on its 4th frame, releases on its 7th and
  // is done after its 11th, and a later click replaces one still pressing. Cancel comes once LOG IN has surely been
  // released, the pictures between the two; on frames up to about a second Cancel still lands within the wait.
  // Quit waits until Cancel has surely landed.
  const double f = std::max(0.15, 1.25 * test::MeasuredPace().frame);
  const double cancel = std::max(6.0, 1 + 10 * f), quit = cancel + 12 * f + 1, gap = std::max(3.0, 14 * f);
  const double shot = 0.5 + 8 * f, shotGap = (cancel - 0.5 - shot) / 2;
  const std::pair<double, const char*> steps[] = {
      {0.5, "@LOG IN"},    {shot, "PrintScreen"}, {shot + shotGap, "PrintScreen"}, {shot + 2 * shotGap, "PrintScreen"},
      {cancel, "@Cancel"}, {quit, "@Quit"},       {quit + gap, "@Quit"},           {quit + 2 * gap, "@Quit"}};
  std::string script;
  for (const auto& [t, cmd] : steps) {
    char at[32];
    std::snprintf(at, sizeof at, "%.2f:", test::MeasuredPace().start + t);
    script += (script.empty() ? "" : ",") + std::string(at) + cmd;
  }
  ASSERT_EQ(Launch(dir, {"--noupdate", "--hidden", "--size", "1280x800", "--keys", script}), 0);
  std::string log = test::ReadFile(dir + "ovrn.log");
  std::string missing;
  EXPECT_TRUE(InOrder(log,
                      {"TESTCLICK LOG IN at", "Login screen: logging in to " + ip + " as pilot",
                       "Session: Logging in as pilot", "TESTCLICK Cancel at", "TESTCLICK Quit at", "Shutting down"},
                      &missing))
      << missing << "\n"
      << log;
  EXPECT_TRUE(server.WaitFor(test::FakeServer::kLogin, 105, 1000)) << "the login record arrived";

  // The pictures saved after the session logged that it is logging in.
  const std::size_t busyFrom = log.find("Session: Logging in as pilot");
  ASSERT_NE(busyFrom, std::string::npos) << log;
  std::vector<std::string> shots = test::PlayerShots(dir, log.substr(busyFrom));
  ASSERT_FALSE(shots.empty()) << log;
  bool shown = false;
  for (const std::string& shot : shots) {
    Image busy = test::LoadPng(shot);
    ASSERT_EQ(busy.w, 1280);
    if (Count(busy, 440, 300, 840, 800, kBlue) < 3000 && Count(busy, 440, 300, 840, 800, kSecondary) > 8000 &&
        Count(busy, 440, 300, 840, 800, kSpinner) > 60)
      shown = true;
  }
  EXPECT_TRUE(shown) << "no picture shows the busy view (no LOG IN button, the Cancel button, the spinner)\n" << log;
}

}  // namespace
