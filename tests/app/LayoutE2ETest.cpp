// The in-world layout in the real program under the test display: the frame-rate overlay on the login screen,
// and the four side links reaching their services after world entry and closing after a log-out.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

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

// Listens on ip:10000 and hands each connection by the message id of its first frame to the side services
// (1985 to 1999) or to the game server's first contact; counts the side connections still open.
class Demux {
 public:
  ~Demux() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    for (std::thread& t : pipes_) t.join();
    if (fd_ >= 0) close(fd_);
  }
  bool Start(const std::string& ip, int contact, int side) {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(10000);
    inet_pton(AF_INET, ip.c_str(), &a.sin_addr);
    if (bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(fd_, 8) != 0) {
      close(fd_);
      fd_ = -1;
      return false;
    }
    thread_ = std::thread([this, contact, side] { Accept(contact, side); });
    return true;
  }
  int SideOpen() const { return sideOpen_; }
  int SideSeen() const { return sideSeen_; }

 private:
  void Accept(int contact, int side) {
    while (!stop_) {
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, 50) <= 0) continue;
      const int c = accept(fd_, nullptr, nullptr);
      if (c >= 0) pipes_.emplace_back([this, c, contact, side] { Serve(c, contact, side); });
    }
  }
  void Serve(int c, int contact, int side) {
    unsigned char head[32];
    std::size_t got = 0;
    while (got < sizeof head && !stop_) {
      pollfd p{c, POLLIN, 0};
      if (poll(&p, 1, 50) <= 0) continue;
      const ssize_t n = recv(c, head + got, sizeof head - got, 0);
      if (n <= 0) break;
      got += static_cast<std::size_t>(n);
    }
    if (got < sizeof head) {
      close(c);
      return;
    }
    const unsigned id = head[28] | head[29] << 8 | head[30] << 16 | static_cast<unsigned>(head[31]) << 24;
    const bool toSide = id >= 1985 && id <= 1999;
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(toSide ? side : contact));
    a.sin_addr.s_addr = htonl(0x7F000001);
    if (connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        send(s, head, sizeof head, MSG_NOSIGNAL) != static_cast<ssize_t>(sizeof head)) {
      close(c);
      close(s);
      return;
    }
    if (toSide) {
      ++sideOpen_;
      ++sideSeen_;
    }
    char buf[4096];
    for (bool done = false; !done && !stop_;) {
      pollfd p[2] = {{c, POLLIN, 0}, {s, POLLIN, 0}};
      if (poll(p, 2, 50) <= 0) continue;
      for (int i = 0; i < 2 && !done; ++i) {
        if (!(p[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
        const ssize_t n = recv(p[i].fd, buf, sizeof buf, 0);
        if (n <= 0 || send(p[1 - i].fd, buf, static_cast<std::size_t>(n), MSG_NOSIGNAL) != n) done = true;
      }
    }
    if (toSide) --sideOpen_;
    close(c);
    close(s);
  }

  int fd_ = -1;
  std::atomic<bool> stop_{false};
  std::atomic<int> sideOpen_{0}, sideSeen_{0};
  std::thread thread_;
  std::vector<std::thread> pipes_;  // only the accept thread adds to it
};

TEST_F(EndToEndLayout, SideLinksReachTheirServicesInTheWorldAndCloseAfterLogOut) {
  test::FakeServer server;
  server.chars = {test::Char("Ada", "Vance", 4242)};
  server.spot = {2000, 300, 6400, 1, 100, 0};
  ASSERT_TRUE(server.Start());
  test::FakeSideService side;
  for (unsigned id : {1986u, 1985u, 1999u, 1995u})
    side.On(id, [](const test::SideRequest&) { return test::SideReply(R"({"ok":0})"); });
  ASSERT_TRUE(side.Start());
  Demux demux;
  std::string ip;
  for (int i = 2; i < 250 && ip.empty(); ++i) {
    const std::string a = "127.0.23." + std::to_string(i);
    if (demux.Start(a, server.Port(test::FakeServer::kContact), side.Port())) ip = a;
  }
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
