// The in-world layout in the real program under the test display: the frame-rate overlay on the login screen,
// and the four side links reaching their services after world entry and closing after a log-out.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "tests/support/Demux.h"
#include "tests/support/FakeServer.h"
#include "tests/support/FakeSideService.h"
#include "tests/support/Program.h"
#include "tests/support/WorldFixtures.h"

namespace {

using test::kStretch;

class EndToEndLayout : public testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display (run under Xvfb)";
  }
  void TearDown() override {
    if (!HasFailure()) test::RemoveFolders();
  }
};

// Green pixels of the frame-rate text (0x50dc6e) in the top right corner.
int FpsGreen(const test::Image& img) {
  int n = 0;
  for (int y = 0; y < 30 && y < img.h; ++y)
    for (int x = img.w - 110; x < img.w; ++x) {
      const unsigned char* p = img.At(x, y);
      n += p[1] > 150 && p[1] > p[0] + 60 && p[1] > p[2] + 40;
    }
  return n;
}

test::Image LoginShot(const std::string& name, const std::string& settings) {
  const std::string dir = test::ProgramFolder(name);
  if (!settings.empty()) test::WriteFile(dir + "ovrn_settings.txt", settings);
  const int rc =
      test::Launch(dir, {"--noupdate", "--hidden", "--size", "640x400", "--screenshot", "f.png", "--frames", "40"});
  EXPECT_EQ(rc, 0);
  return test::LoadPng(dir + "f.png");
}

TEST_F(EndToEndLayout, ShowFpsDrawsTheFrameRateAtTheTopRightOfTheLoginScreen) {
  const test::Image on = LoginShot("fps_on", "show_fps 1\n");
  const test::Image off = LoginShot("fps_off", "show_fps 0\n");
  ASSERT_EQ(on.w, 640);
  ASSERT_EQ(off.w, 640);
  EXPECT_GT(FpsGreen(on), 25) << "green digits and \"fps\" at the top right";
  EXPECT_LT(FpsGreen(off), 5) << "nothing green there without the setting";
}

TEST_F(EndToEndLayout, SideLinksReachTheirServicesInTheWorldAndCloseAfterLogOut) {
  test::FakeServer server;
  server.chars = {test::Char("Ada", "Vance", 4242)};
  server.spot = {2000, 300, 6400, 1, 100, 0};
  ASSERT_TRUE(server.Start());
  test::FakeSideService side;
  for (unsigned id : {1986u, 1985u, 1999u, 1995u})
    side.On(id, [](const test::SideRequest&) { return test::SideReply(R"({"ok":0})"); });
  ASSERT_TRUE(side.Start());
  test::Demux demux;
  const std::string ip = demux.Start("127.0.23.", 2, server.Port(test::FakeServer::kContact), side.Port());
  ASSERT_FALSE(ip.empty());

  const std::string dir = test::ProgramFolder("sidelinks");
  test::WriteBytes(dir + "data/maps/map100.hmap",
                   test::HmapBytes(128, 128, 0, std::vector<std::uint16_t>(128 * 128, 300),
                                   std::vector<std::uint16_t>(128 * 128, 120)));
  test::WriteFile(dir + "server_ip.txt", ip + "\n");
  const pid_t pid = test::StartProgram(
      dir, {"--noupdate", "--hidden", "--size", "640x400", "--autologin", "pilot:secret", "--autoselect", "0", "--keys",
            test::Steps({{14, "=logout"}, {34, "=logout"}, {54, "=logout"}})});
  ASSERT_GT(pid, 0);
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
  const auto deadline = std::chrono::milliseconds(static_cast<int>(120000 * kStretch));

  ASSERT_TRUE(
      test::WaitUntil([&] { return log().find("Session: In the world: Ada Vance") != std::string::npos; }, deadline))
      << log();
  const auto askedAll = [&] {
    std::set<unsigned> ids;
    for (const test::SideRequest& r : side.Requests()) ids.insert(r.id);
    return ids == std::set<unsigned>{1985, 1986, 1995, 1999};
  };
  EXPECT_TRUE(test::WaitUntil(askedAll, deadline)) << "the side services saw requests of every link\n" << log();
  EXPECT_GE(demux.SideSeen(), 4);
  // The first scripted log-out in the world takes the session back to the character list, a later one only to the
  // list again (the steps are spaced for a world entry that comes late): every link lets go of its connection.
  EXPECT_TRUE(test::WaitUntil([&] { return demux.SideSeen() >= 4 && demux.SideOpen() == 0; }, deadline))
      << demux.SideOpen() << " side connections still open\n"
      << log();
  EXPECT_EQ(quit(), 0);
}

}  // namespace
