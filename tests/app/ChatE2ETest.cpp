// The chat window in the real program under the test display: the demo lines with their tags and coloured speakers
// and scripted clicks on its tabs and send button, and lines of a fake server shown in the world with an unread
// count on a tab not viewed.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/FakeServer.h"
#include "tests/support/Program.h"
#include "tests/support/WorldRun.h"

namespace {

using test::kStretch;

struct Box {
  int x0, y0, x1, y1;
};

// Pixels in the box within `tol` of (r, g, b).
int Near(const test::Image& img, Box b, int r, int g, int bl, int tol = 10) {
  int n = 0;
  for (int y = std::max(b.y0, 0); y < std::min(b.y1, img.h); ++y)
    for (int x = std::max(b.x0, 0); x < std::min(b.x1, img.w); ++x) {
      const unsigned char* p = img.At(x, y);
      n += std::abs(p[0] - r) <= tol && std::abs(p[1] - g) <= tol && std::abs(p[2] - bl) <= tol;
    }
  return n;
}

// Dark red pixels: a tab button with unread lines.
int UnreadRed(const test::Image& img, Box b) {
  int n = 0;
  for (int y = std::max(b.y0, 0); y < std::min(b.y1, img.h); ++y)
    for (int x = std::max(b.x0, 0); x < std::min(b.x1, img.w); ++x) {
      const unsigned char* p = img.At(x, y);
      n += p[0] > 70 && p[0] < 140 && p[1] < 35 && p[2] < 45;
    }
  return n;
}

std::string Latest(const std::string& dir, const std::string& prefix, std::filesystem::file_time_type after,
                   int* count) {
  std::string best;
  std::filesystem::file_time_type bestTime{};
  *count = 0;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(dir, ec)) {
    const std::string n = e.path().filename().string();
    if (n.rfind(prefix, 0) != 0 || e.path().extension() != ".png") continue;
    const auto t = e.last_write_time(ec);
    if (t <= after) continue;
    ++*count;
    if (best.empty() || t > bestTime) {
      best = e.path().string();
      bestTime = t;
    }
  }
  return best;
}

class EndToEndChat : public testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display (run under Xvfb)";
  }
  void TearDown() override {
    if (!HasFailure()) test::RemoveFolders();
  }
};

TEST_F(EndToEndChat, DemoLinesAndScriptedClicks) {
  const std::string dir = test::ProgramFolder("chatdemo");
  test::WriteFile(dir + "data/no_classic.txt", "");
  test::WriteFile(dir + "server_ip.txt", "127.0.18.252\n");
  const pid_t pid = test::StartProgram(
      dir, {"--noupdate", "--hidden", "--chat-demo", "--size", "1280x800", "--keys",
            test::Steps({{1, "@System"}, {4, "@All"}, {7, "@All"}, {10, "@Say"}, {14, "@Say"}, {18, "@Say"}}),
            "--screenshot", "chat", "--shot-every", "0.5"});
  ASSERT_GT(pid, 0);
  // While the program's window has the keyboard, the platform layer may put the real pointer back over a scripted
  // one, and a click can miss; the pictures saved every half second make the frames slower than the measured pace,
  // and a click still pressing when the next comes is lost: "@All" comes twice (a second click on the shown tab
  // changes nothing), "@Say" three times, and once the button reads "Global" the later ones find no "Say" and do
  // nothing.
  std::string missing;
  const std::vector<std::string> clicks = {"TESTCLICK System at", "TESTCLICK All at", "TESTCLICK Say at"};
  EXPECT_TRUE(test::WaitUntil([&] { return test::InOrder(test::ReadFile(dir + "ovrn.log"), clicks, &missing); },
                              std::chrono::milliseconds(static_cast<int>(120000 * kStretch))))
      << missing;
  // The click takes several frames, and a busy machine draws few a second: the pictures are watched until the send
  // button, bottom left in the window, reads "Global" in its gold after the click on "Say".
  std::error_code ec;
  const std::string probe = dir + ".now";
  test::WriteFile(probe, "x");
  const auto after = std::filesystem::last_write_time(probe, ec);
  const Box send{22, 690, 94, 722};
  std::string shot;
  test::Image img;
  EXPECT_TRUE(test::WaitUntil(
      [&] {
        int count = 0;
        shot = Latest(dir, "chat_", after, &count);
        if (shot.empty()) return false;
        img = test::LoadPng(shot);
        return img.w == 1280 && Near(img, send, 240, 200, 100) > 8;
      },
      std::chrono::milliseconds(static_cast<int>(90000 * kStretch))))
      << shot;
  kill(pid, SIGTERM);
  EXPECT_EQ(test::WaitProgram(pid, static_cast<int>(60 * kStretch)), 0);
  const std::string log = test::ReadFile(dir + "ovrn.log");
  EXPECT_EQ(log.find("System: no such button"), std::string::npos) << log;
  EXPECT_EQ(log.find("All: no such button"), std::string::npos) << log;
  EXPECT_EQ(log.find("OFF SCREEN"), std::string::npos) << log;

  ASSERT_EQ(img.w, 1280) << shot;
  EXPECT_LT(Near(img, send, 236, 238, 245, 6), 4) << "no longer the white \"Say\"";
  // The window's box at the lower left: (12, 728) bottom-left corner, 400 x 190.
  const Box window{12, 538, 412, 728};
  const Box right{868, 538, 1268, 728};  // the same box on the right, for comparison
  const struct {
    const char* what;
    int r, g, b;
  } colours[] = {
      {"the Tell tag", 255, 150, 120},
      {"the speaker Sela Dorran", 255, 183, 147},
      {"the own speaker's name", 255, 214, 100},
      {"the tell's text", 255, 205, 190},
  };
  for (const auto& c : colours) {
    EXPECT_GT(Near(img, window, c.r, c.g, c.b), 8) << c.what << " in " << shot;
    EXPECT_LT(Near(img, right, c.r, c.g, c.b), 4) << c.what << " only in the window";
  }
}

class EndToEndChatWorld : public test::WorldRun {};

TEST_F(EndToEndChatWorld, ServerLinesAppearWithAnUnreadCount) {
  Start("chatworld", {}, {{"data/no_classic.txt", ""}}, {"--screenshot", "cw", "--shot-every", "0.5"});
  ASSERT_TRUE(LogHas({"Session: In the world: Ada Vance"}));
  // Let the window's first frame in the world pass: what comes after it is unread.
  const auto entered = Now();
  ASSERT_TRUE(Wait([&] { return ShotsAfter("cw", entered).size() >= 2; }));
  const auto line = [](const std::string& text) {
    std::vector<std::uint8_t> p(4 + text.size() + 1, 0);
    std::memcpy(p.data() + 4, text.data(), text.size());  // speaker id 0: a server line
    return test::Bytes(133, p);
  };
  ASSERT_TRUE(server.Send(test::FakeServer::kGame, line("[Global] Bo Rix: Anyone at the docks?")));
  ASSERT_TRUE(server.Send(test::FakeServer::kGame, line("[News] The fleet has returned.")));
  const auto sent = Now();
  // At 800 x 500 the scale is 0.75: the window's bottom-left corner at (9, 446), 288 x 142. The pictures are watched
  // until the lines show (a busy machine may take a while, and the window may be fading back in).
  const Box window{9, 300, 300, 446};
  int gold = 0, red = 0, unread = 0;
  std::string shot;
  EXPECT_TRUE(Wait([&] {
    const std::vector<std::string> shots = ShotsAfter("cw", sent);
    if (shots.empty()) return false;
    shot = shots.back();
    const test::Image img = test::LoadPng(shot);
    if (img.w != 800) return false;
    gold = Near(img, window, 240, 200, 100);
    red = Near(img, window, 255, 120, 120);
    unread = UnreadRed(img, Box{9, 300, 300, 330});
    return gold > 6 && red > 6 && unread > 40;
  })) << shot
      << ": the gold [Global] tag " << gold << ", the red [News] tag " << red
      << ", an unread count on the Channels tab " << unread;
}

}  // namespace
