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

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "tests/support/FakeServer.h"

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

namespace fs = std::filesystem;

namespace {

// A program folder holding a copy of the executable.
// Program folders made by the running test; removed when it passes.
std::vector<fs::path> g_folders;

std::string Folder(const std::string& name) {
  fs::path dir = fs::path(testing::TempDir()) / ("ovrn_e2e_" + name + "_" + std::to_string(getpid())) / "prog";
  fs::remove_all(dir.parent_path());
  fs::create_directories(dir);
  g_folders.push_back(dir.parent_path());
  fs::copy_file(OVRN_EXE, dir / "ovrn");
  return dir.string() + "/";
}

void Write(const std::string& path, const std::string& text, mode_t mode = 0600) {
  std::ofstream(path, std::ios::binary) << text;
  ::chmod(path.c_str(), mode);
}

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs dir + "ovrn" with args; the exit code, or -1 when it had to be killed.
int RunOvrn(const std::string& dir, std::vector<std::string> args, int timeoutSec = 60) {
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir("/") != 0) _exit(126);  // the program must find its folder itself
    std::vector<char*> argv;
    std::string exe = dir + "ovrn";
    argv.push_back(exe.data());
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(exe.c_str(), argv.data());
    _exit(127);
  }
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSec);
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > until) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Offsets of the lines in the log that contain each text, in order; -1 when one is missing.
bool InOrder(const std::string& log, const std::vector<std::string>& texts, std::string* missing) {
  std::size_t at = 0;
  for (const std::string& t : texts) {
    std::size_t p = log.find(t, at);
    if (p == std::string::npos) {
      *missing = t;
      return false;
    }
    at = p + t.size();
  }
  return true;
}

struct Image {
  int w = 0, h = 0;
  std::vector<unsigned char> px;
  const unsigned char* At(int x, int y) const { return &px[(static_cast<std::size_t>(y) * w + x) * 4]; }
};

Image Load(const std::string& path) {
  Image img;
  int n = 0;
  unsigned char* p = stbi_load(path.c_str(), &img.w, &img.h, &n, 4);
  if (p) {
    img.px.assign(p, p + static_cast<std::size_t>(img.w) * img.h * 4);
    stbi_image_free(p);
  }
  return img;
}

class EndToEnd : public testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display (run under Xvfb)";
  }
  void TearDown() override {
    if (!HasFailure())
      for (const fs::path& d : g_folders) fs::remove_all(d);
    g_folders.clear();
  }
};

TEST_F(EndToEnd, ScreenshotRunFromACleanFolder) {
  std::string dir = Folder("shot");
  ASSERT_EQ(RunOvrn(dir, {"--noupdate", "--size", "1280x800", "--screenshot", "out.png", "--frames", "5"}), 0);
  Image img = Load(dir + "out.png");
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

  std::string log = Read(dir + "ovrn.log");
  std::string missing;
  EXPECT_TRUE(InOrder(log,
                      {"The Orvane Wars client 1.0.0 starting", "GPU: ", "Display scale 1.00", "PostFX: max MSAA",
                       "PostFX: 1280x800 HDR", "Screenshot saved: out.png", "Shutting down"},
                      &missing))
      << missing << "\n"
      << log;
}

TEST_F(EndToEnd, ShotFailureAndFrameCounts) {
  std::string dir = Folder("fail");
  // Zero frames still takes the shot, on the first pass.
  ASSERT_EQ(RunOvrn(dir, {"--noupdate", "--hidden", "--size", "320x200", "--screenshot", "zero.png", "--frames", "0"}),
            0);
  EXPECT_EQ(Load(dir + "zero.png").w, 320);

  EXPECT_EQ(RunOvrn(dir, {"--noupdate", "--hidden", "--size", "320x200", "--screenshot", "no/such/dir/x.png",
                          "--frames", "2"}),
            1);
  EXPECT_NE(Read(dir + "ovrn.log").find("Screenshot failed: no/such/dir/x.png"), std::string::npos);
}

TEST_F(EndToEnd, ScriptedMouseClickAndLabelClick) {
  std::string dir = Folder("keys");
  ASSERT_EQ(RunOvrn(dir, {"--noupdate", "--hidden", "--size", "1280x800", "--keys",
                          "0.2:=mouse L 640 400 1 c,0.2:=mouse R 10 20,0.6:@Quit"}),
            0);
  std::string log = Read(dir + "ovrn.log");
  std::string missing;
  EXPECT_TRUE(InOrder(
      log, {"TESTCLICK L 640 400 x1 mods c", "TESTCLICK R 10 20 x1 mods ", "TESTCLICK Quit at ", "Shutting down"},
      &missing))
      << missing << "\n"
      << log;
  EXPECT_EQ(log.find("OFF SCREEN"), std::string::npos);
}

TEST_F(EndToEnd, KeyChordHidesTheLoginPanel) {
  // How much the login panel's title bar (centre, 90 pixels up) stands out
  // from the backdrop 60 pixels above it; H hides the panel.
  auto contrast = [](const std::string& dir, const char* keys) {
    std::vector<std::string> args = {"--noupdate",   "--hidden", "--size",   "1280x800",
                                     "--screenshot", "k.png",    "--frames", "12"};
    if (keys) {
      args.push_back("--keys");
      args.push_back(keys);
    }
    EXPECT_EQ(RunOvrn(dir, args), 0);
    Image img = Load(dir + "k.png");
    if (img.w != 1280) return -1;
    return std::abs(img.At(640, 310)[2] - img.At(640, 250)[2]);
  };
  std::string dir = Folder("chord");
  EXPECT_GT(contrast(dir, nullptr), 40) << "the panel is shown";
  EXPECT_LT(contrast(dir, "0:C-S-h"), 10) << "Ctrl+Shift+H hid it";
}

TEST_F(EndToEnd, PlayerScreenshotsKeepEachPicture) {
  std::string dir = Folder("player");
  ASSERT_EQ(RunOvrn(dir, {"--noupdate", "--hidden", "--size", "640x400", "--keys",
                          "0.3:PrintScreen,0.9:PrintScreen,2.0:@Quit"}),
            0);
  int pictures = 0;
  for (const auto& f : fs::directory_iterator(dir + "Screenshots")) {
    EXPECT_EQ(Load(f.path().string()).w, 640) << f.path();
    ++pictures;
  }
  EXPECT_EQ(pictures, 2) << Read(dir + "ovrn.log");
  EXPECT_NE(Read(dir + "ovrn.log").find("Screenshot saved: " + dir + "Screenshots/ovw_"), std::string::npos);
}

TEST_F(EndToEnd, UpdaterSelfTestReportsItsResult) {
  std::string dir = Folder("selftest");
  // No signature verifier is built yet, so the self-test cannot pass.
  EXPECT_EQ(RunOvrn(dir, {"--updselftest"}), 1);
  std::string log = Read(dir + "ovrn.log");
  EXPECT_NE(log.find("UPDATE selftest: FAILED"), std::string::npos) << log;
  EXPECT_EQ(log.find("GPU: "), std::string::npos) << "no window is opened";
}

TEST_F(EndToEnd, MalformedEntryDropsTheScript) {
  std::string dir = Folder("bad");
  ASSERT_EQ(RunOvrn(dir, {"--noupdate", "--hidden", "--size", "640x400", "--screenshot", "b.png", "--frames", "40",
                          "--keys", "0:=mouse L 5 5,oops,0:@Quit"}),
            0);
  std::string log = Read(dir + "ovrn.log");
  EXPECT_NE(log.find("TESTCLICK L 5 5"), std::string::npos);
  EXPECT_NE(log.find("Keys script: bad entry"), std::string::npos);
  EXPECT_EQ(log.find("TESTCLICK Quit"), std::string::npos) << "nothing after the bad entry runs";
  EXPECT_NE(log.find("Screenshot saved: b.png"), std::string::npos);
}

// Forwards connections from ip:10000 to the fake server's first-contact port.
class Forward {
 public:
  bool Start(const char* ip, int to) {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(10000);
    inet_pton(AF_INET, ip, &a.sin_addr);
    if (bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(fd_, 4) != 0) return false;
    thread_ = std::thread([this, to] { Serve(to); });
    return true;
  }
  ~Forward() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (fd_ >= 0) close(fd_);
  }

 private:
  void Serve(int to) {
    std::vector<std::thread> pipes;
    while (!stop_) {
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, 50) <= 0) continue;
      int c = accept(fd_, nullptr, nullptr);
      if (c < 0) continue;
      int s = socket(AF_INET, SOCK_STREAM, 0);
      sockaddr_in a{};
      a.sin_family = AF_INET;
      a.sin_port = htons(static_cast<uint16_t>(to));
      a.sin_addr.s_addr = htonl(0x7F000001);
      if (connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        close(c);
        close(s);
        continue;
      }
      pipes.emplace_back([this, c, s] { Pump(c, s); });
    }
    for (std::thread& t : pipes) t.join();
  }
  void Pump(int a, int b) {
    char buf[4096];
    while (!stop_) {
      pollfd p[2] = {{a, POLLIN, 0}, {b, POLLIN, 0}};
      if (poll(p, 2, 50) <= 0) continue;
      bool done = false;
      for (int i = 0; i < 2 && !done; ++i) {
        if (!(p[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
        ssize_t n = recv(p[i].fd, buf, sizeof buf, 0);
        if (n <= 0 || send(p[1 - i].fd, buf, static_cast<size_t>(n), MSG_NOSIGNAL) != n) done = true;
      }
      if (done) break;
    }
    close(a);
    close(b);
  }
  int fd_ = -1;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

TEST_F(EndToEnd, AutologinReachesTheWorld) {
  test::FakeServer server;
  server.chars = {test::Char("Ada", "Vance", 4242), test::Char("Bo", "Rix", 4243)};
  ASSERT_TRUE(server.Start());
  Forward fwd;
  ASSERT_TRUE(fwd.Start("127.0.0.2", server.Port(test::FakeServer::kContact)));

  std::string dir = Folder("world");
  Write(dir + "server_ip.txt", "127.0.0.2\n");
  ASSERT_EQ(RunOvrn(dir, {"--noupdate", "--hidden", "--size", "800x500", "--autologin", "pilot:secret", "--autoselect",
                          "0", "--screenshot", "w", "--shot-every", "2", "--keys", "2.6:@Leave game,10:@Quit"}),
            0);
  std::string log = Read(dir + "ovrn.log");
  std::string missing;
  EXPECT_TRUE(InOrder(log,
                      {"visible to other local users", "Session: In the world: Ada Vance",
                       "Screenshot saved: w_001.png", "TESTCLICK Leave game at", "TESTCLICK Quit at", "Shutting down"},
                      &missing))
      << missing << "\n"
      << log;
  EXPECT_EQ(log.find("secret"), std::string::npos) << "the password is never logged";
  EXPECT_EQ(Load(dir + "w_001.png").w, 800);
}

TEST_F(EndToEnd, AutologinFileWithTheServerAbsent) {
  std::string dir = Folder("absent");
  Write(dir + "server_ip.txt", "127.0.0.3\n");
  Write(dir + "autologin.txt", "pilot:secret\n0\n2\n");
  ASSERT_EQ(RunOvrn(dir, {"--noupdate", "--hidden", "--size", "800x500", "--screenshot", "a", "--shot-every", "1.5"}),
            0);
  std::string log = Read(dir + "ovrn.log");
  std::string missing;
  // Connecting, then the failure text, then the timed quit (2 s after SDL started).
  EXPECT_TRUE(
      InOrder(log, {"Session: Connecting", "Session: ", "autologin time is up, leaving", "Shutting down"}, &missing))
      << missing << "\n"
      << log;
  EXPECT_EQ(log.find("secret"), std::string::npos);
  EXPECT_EQ(log.find("visible to other local users"), std::string::npos);
  EXPECT_EQ(Load(dir + "a_000.png").w, 800);

  // Readable by others: refused, no login at all.
  std::string open = Folder("open");
  Write(open + "server_ip.txt", "127.0.0.3\n");
  Write(open + "autologin.txt", "pilot:secret\n0\n1\n", 0644);
  ASSERT_EQ(RunOvrn(open, {"--noupdate", "--hidden", "--size", "800x500", "--keys", "0.5:@Quit"}), 0);
  log = Read(open + "ovrn.log");
  EXPECT_NE(log.find("readable by other users"), std::string::npos) << log;
  EXPECT_EQ(log.find("Session: "), std::string::npos) << log;
}

}  // namespace
