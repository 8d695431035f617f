// The side-window bridge against a stand-in program (SideStandIn.cpp) run as the interpreter of a fixture
// "data/windows". While the stand-in idles the tests write slots and picture objects into the control block
// themselves (it is named after this process). Last, the real program with the stand-in in its data folder.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <SDL3/SDL.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "core/Log.h"
#include "platform/Process.h"
#include "platform/Shm.h"
#include "tests/support/CountingNew.h"
#include "tests/support/Program.h"
#include "tests/support/WindowRig.h"
#include "tests/support/WorldFixtures.h"
#include "tests/support/WorldRun.h"
#include "ui/hud/SideWindows.h"

namespace {

namespace fs = std::filesystem;
namespace side = ui::side;

const std::string kPid = std::to_string(::getpid());
const std::string kBlock = "/OVW_UI_" + kPid;

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

std::size_t g_logMark = 0;  // log lines before the test

// The "[windows]" lines the test logged, from the tag on.
std::vector<std::string> WindowLines() {
  std::vector<std::string> out;
  const std::vector<std::string> tail = core::LogTail(200);
  for (std::size_t i = std::min(g_logMark, tail.size()); i < tail.size(); ++i) {
    const std::string& l = tail[i];
    const std::size_t at = l.find("[windows]");
    if (at != std::string::npos) out.push_back(l.substr(at));
  }
  return out;
}

bool Gone(int pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

// A data folder whose "windows" holds the stand-in as its interpreter and a script beside it.
void MakeData(const std::string& data) {
  fs::create_directories(data + "/windows/python/bin");
  const std::string interp = data + "/windows/python/bin/python3";
  fs::copy_file(OVRN_SIDE_STANDIN, interp, fs::copy_options::overwrite_existing);
  ::chmod(interp.c_str(), 0700);
  test::WriteFile(data + "/windows/ovrn_windows.py", "# the side windows\n", 0600);
}

SDL_Event Key(SDL_Keycode k, bool down, SDL_Keymod mod = SDL_KMOD_NONE) {
  SDL_Event e{};
  e.type = down ? SDL_EVENT_KEY_DOWN : SDL_EVENT_KEY_UP;
  e.key.key = k;
  e.key.mod = mod;
  e.key.down = down;
  return e;
}

SDL_Event Text(const char* utf8) {
  SDL_Event e{};
  e.type = SDL_EVENT_TEXT_INPUT;
  e.text.text = utf8;
  return e;
}

class Bridge : public testing::Test {
 protected:
  void SetUp() override {
    root = (fs::path(testing::TempDir()) / ("side_" + kPid)).string();
    fs::remove_all(root);
    data = root + "/data";
    MakeData(data);
    ::unsetenv("OVWIN");
    g_logMark = core::LogTail(200).size();
  }
  void TearDown() override {
    sw.reset();
    if (block) ::munmap(block, side::kBlockBytes);
    if (blockFd >= 0) ::close(blockFd);
    for (const std::string& n : made) plat::ShmUnlink(n);
    fs::remove_all(root);
  }

  bool Start(const std::string& account = "pilot", const std::string& host = "127.0.0.1") {
    if (!sw) sw.emplace();
    return sw->Start(data, host, 10000, account);
  }
  // Starts the program and waits for its own window, so it cannot turn up in the middle of what a test counts.
  bool Ready() {
    return Start() && Until([&] { return sw->pics[0].tex != 0; });
  }
  // One interface frame drawing the bridge; the test's own slots get a fresh heartbeat first.
  void Draw(int frames = 1) {
    for (int f = 0; f < frames; ++f) {
      for (int i = 0; i < side::kSlots; ++i)
        if (mine[i]) side::Store32(Slot(i) + side::kBeat, plat::Tick());
      rig.ui.Frame([&] { sw->Draw(nullptr); });
    }
  }
  const test::ImGuiHarness::Draw& Drawer() {
    drawer = [&] {
      for (int i = 0; i < side::kSlots; ++i)
        if (mine[i]) side::Store32(Slot(i) + side::kBeat, plat::Tick());
      sw->Draw(nullptr);
    };
    return drawer;
  }
  // Polls with frames until done() holds (a generous deadline for a busy machine).
  bool Until(const std::function<bool()>& done) {
    return test::WaitUntil(
        [&] {
          Draw();
          return done();
        },
        std::chrono::seconds(static_cast<int>(60 * test::kStretch)));
  }

  // The control block as the program sees it: opened by its name, read-write.
  unsigned char* Block() {
    if (!block) {
      blockFd = ::shm_open(kBlock.c_str(), O_RDWR, 0);
      if (blockFd < 0) return nullptr;
      void* at = ::mmap(nullptr, side::kBlockBytes, PROT_READ | PROT_WRITE, MAP_SHARED, blockFd, 0);
      block = at == MAP_FAILED ? nullptr : static_cast<unsigned char*>(at);
    }
    return block;
  }
  unsigned char* Slot(int i) { return side::SlotAt(Block(), i); }
  std::uint32_t Field(int i, std::size_t at) { return side::Load32(Slot(i) + at); }
  std::int32_t Pos(int i, std::size_t at) { return static_cast<std::int32_t>(Field(i, at)); }

  // A window of the test in slot i (the stand-in keeps slot 0).
  void Window(int i, std::uint32_t seq, std::uint32_t w, std::uint32_t h, std::int32_t x, std::int32_t y,
              std::int32_t title = 10, std::uint32_t keys = 0, std::uint32_t frame = 1) {
    unsigned char* s = Slot(i);
    side::Store32(s + side::kSeq, seq);
    side::Store32(s + side::kWidth, w);
    side::Store32(s + side::kHeight, h);
    side::Store32(s + side::kFrame, frame);
    side::Store32(s + side::kX, static_cast<std::uint32_t>(x));
    side::Store32(s + side::kY, static_cast<std::uint32_t>(y));
    side::Store32(s + side::kTitle, static_cast<std::uint32_t>(title));
    side::Store32(s + side::kKeys, keys);
    side::Store32(s + side::kBeat, plat::Tick());
    side::Store32(s + side::kVisible, 1);
    side::Store32(s + side::kOpen, 1);
    mine[i] = true;
  }
  // The picture object of slot i and sequence seq: `bytes` long (0: w x h x 4), pixel n = (n, n >> 8, tint, 7).
  void Picture(int i, std::uint32_t seq, std::uint32_t w, std::uint32_t h, std::size_t bytes = 0,
               unsigned char tint = 0) {
    const std::string name = kBlock + "_" + std::to_string(i) + "_" + std::to_string(seq);
    const int fd = ::shm_open(name.c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    made.push_back(name);
    if (!bytes) bytes = static_cast<std::size_t>(w) * h * 4;
    std::vector<unsigned char> px(bytes);
    for (std::size_t n = 0; n < bytes / 4; ++n) {
      px[n * 4] = static_cast<unsigned char>(n);
      px[n * 4 + 1] = static_cast<unsigned char>(n >> 8);
      px[n * 4 + 2] = tint;
      px[n * 4 + 3] = 7;
    }
    ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(bytes)), 0);
    ASSERT_EQ(::pwrite(fd, px.data(), bytes, 0), static_cast<ssize_t>(bytes));
    ::close(fd);
  }
  // The events written and not yet read in slot i as "type x y code"; marks them read as the program would.
  std::vector<std::string> Take(int i) {
    std::vector<std::string> out;
    const std::uint32_t w = Field(i, side::kWritten);
    for (std::uint32_t n = Field(i, side::kRead); n != w; ++n) {
      const unsigned char* e = Slot(i) + side::kRing + n % side::kRingEvents * side::kEventBytes;
      out.push_back(std::to_string(side::Load32(e)) + " " +
                    std::to_string(static_cast<std::int32_t>(side::Load32(e + 4))) + " " +
                    std::to_string(static_cast<std::int32_t>(side::Load32(e + 8))) + " " +
                    std::to_string(static_cast<std::int32_t>(side::Load32(e + 12))));
    }
    side::Store32(Slot(i) + side::kRead, w);
    return out;
  }
  // The invisible buttons "m" of the last frame drawn with their top left at (x, y).
  int ButtonsAt(float x, float y) {
    int n = 0;
    for (const auto& it : rig.ui.Find("m"))
      if (it.min.x == x && it.min.y == y) ++n;
    return n;
  }
  // Left-clicks (x, y) so the window there gets the keyboard, and forgets the events it made.
  void Focus(float x, float y, int slot) {
    rig.ui.Click(x, y, Drawer());
    Take(slot);
  }

  test::WindowRig rig;
  std::optional<ui::SideWindows> sw;
  std::string root, data;
  unsigned char* block = nullptr;
  int blockFd = -1;
  bool mine[side::kSlots] = {};
  std::vector<std::string> made;
  test::ImGuiHarness::Draw drawer;
};

TEST_F(Bridge, StartChecksTheProgramAndItsArguments) {
  const std::string windows = data + "/windows", interp = windows + "/python/bin/python3";
  const std::string notStarted = "[windows] not started (no data/windows)";
  struct Case {
    const char* what;
    std::function<void()> spoil;
    std::string account, host;
    const char* env;
    std::string line;  // "" silent, "started" the started line with the pid
  } cases[] = {
      {"OVWIN=0", [] {}, "pilot", "127.0.0.1", "0", ""},
      {"OVWIN=1", [] {}, "pilot", "127.0.0.1", "1", "started"},
      {"no windows folder", [&] { fs::remove_all(windows); }, "pilot", "127.0.0.1", nullptr, notStarted},
      {"no interpreter", [&] { fs::remove(interp); }, "pilot", "127.0.0.1", nullptr, notStarted},
      {"no script", [&] { fs::remove(windows + "/ovrn_windows.py"); }, "pilot", "127.0.0.1", nullptr, notStarted},
      {"account with a quote", [] {}, "pi'lot", "127.0.0.1", nullptr, notStarted},
      {"account of 65", [] {}, std::string(65, 'a'), "127.0.0.1", nullptr, notStarted},
      {"account of 64", [] {}, std::string(64, 'a'), "127.0.0.1", nullptr, "started"},
      {"host not plain", [] {}, "pilot", "127.0.0.1;x", nullptr, notStarted},
      {"empty host", [] {}, "pilot", "", nullptr, notStarted},
      {"group-writable interpreter", [&] { ::chmod(interp.c_str(), 0720); }, "pilot", "127.0.0.1", nullptr, notStarted},
      {"script others may write", [&] { ::chmod((windows + "/ovrn_windows.py").c_str(), 0602); }, "pilot", "127.0.0.1",
       nullptr, notStarted},
      {"link leaving the folder",
       [&] {
         fs::create_directories(root + "/outside");
         fs::rename(interp, root + "/outside/python3");
         fs::create_symlink(root + "/outside/python3", interp);
       },
       "pilot", "127.0.0.1", nullptr, notStarted},
      {"link inside the folder",
       [&] {
         fs::rename(interp, windows + "/real3");
         fs::create_symlink("../../real3", interp);
       },
       "pilot", "127.0.0.1", nullptr, "started"},
      {"plain-text interpreter", [&] { test::WriteFile(interp, "print('hello')\n", 0700); }, "pilot", "127.0.0.1",
       nullptr, "[windows] could not start (8)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(root);
    MakeData(data);
    c.spoil();
    if (c.env)
      ::setenv("OVWIN", c.env, 1);
    else
      ::unsetenv("OVWIN");
    const std::size_t before = WindowLines().size();
    sw.emplace();
    const bool started = Start(c.account, c.host);
    std::vector<std::string> lines = WindowLines();
    lines.erase(lines.begin(), lines.begin() + static_cast<long>(before));
    const std::string want =
        c.line == "started" ? "[windows] side windows started (pid " + std::to_string(sw->process) + ")" : c.line;
    EXPECT_EQ(started, c.line == "started");
    EXPECT_EQ(lines, want.empty() ? std::vector<std::string>{} : std::vector<std::string>{want});
    EXPECT_EQ(sw->disabled, !started);
    // Once given up it stays so; a running program is not started twice.
    EXPECT_EQ(Start(c.account, c.host), started);
    EXPECT_EQ(WindowLines().size(), before + lines.size());
    sw.reset();
  }
  ::unsetenv("OVWIN");
}

TEST_F(Bridge, TheProgramGetsItsArgumentsFolderAndCommands) {
  ASSERT_TRUE(Start());
  const std::string windows = fs::canonical(data + "/windows").string();
  ASSERT_TRUE(test::WaitUntil([&] { return Slurp(windows + "/argv.txt").find("--state") != std::string::npos; }));
  const std::string state = fs::path(plat::SelfExe()).parent_path().string() + "/window_state";
  EXPECT_EQ(Lines(Slurp(windows + "/argv.txt")),
            (std::vector<std::string>{windows + "/python/bin/python3", windows + "/ovrn_windows.py", "--pid", kPid,
                                      "--server", "127.0.0.1:10000", "--user", "pilot", "--state", state}));
  EXPECT_TRUE(fs::is_directory(state));
  EXPECT_TRUE(sw->Command("backpack"));
  EXPECT_TRUE(sw->Command("helm1"));
  EXPECT_TRUE(test::WaitUntil([&] { return Slurp(windows + "/input.txt") == "backpack\nhelm1\n"; }));
  EXPECT_EQ(Slurp(windows + "/input.txt"), "backpack\nhelm1\n");
  EXPECT_EQ(::getpgid(sw->process), sw->process);
  EXPECT_TRUE(sw->Running());
}

TEST_F(Bridge, TheClientFillsTheHeaderOfAPrivateBlock) {
  ASSERT_TRUE(Ready());
  Draw();
  unsigned char* b = Block();
  ASSERT_NE(b, nullptr);
  struct stat st {};
  ASSERT_EQ(::fstat(blockFd, &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(st.st_size, 16448);
  EXPECT_EQ(std::memcmp(b, "OVUI", 4), 0);
  EXPECT_EQ(side::Load32(b + 4), 1u);
  EXPECT_EQ(side::Load32(b + 8), 1280u);
  EXPECT_EQ(side::Load32(b + 12), 800u);
  EXPECT_LT(plat::Tick() - side::Load32(b + 16), 2000u);
  EXPECT_EQ(side::Load32(b + 20), 0u);
  for (int at = 24; at < 64; ++at) EXPECT_EQ(b[at], 0) << at;
  rig.ui.Size(640, 360);
  Draw();
  EXPECT_EQ(side::Load32(b + 8), 640u);
  EXPECT_EQ(side::Load32(b + 12), 360u);
}

TEST_F(Bridge, LiveRule) {
  // The fields and the heartbeat's age, also across the wrap of the tick.
  const struct {
    std::uint32_t open, visible, width, height, beat, now;
    bool live;
  } cases[] = {
      {1, 1, 64, 32, 1000, 1000, true},
      {1, 1, 16, 16, 1000, 4999, true},
      {1, 1, 4096, 4096, 1000, 4999, true},
      {1, 1, 4097, 32, 1000, 1000, false},
      {1, 1, 64, 4097, 1000, 1000, false},
      {1, 1, 15, 32, 1000, 1000, false},
      {1, 1, 64, 15, 1000, 1000, false},
      {0, 1, 64, 32, 1000, 1000, false},
      {1, 0, 64, 32, 1000, 1000, false},
      {1, 1, 64, 32, 1000, 5000, false},
      {1, 1, 64, 32, 0xfffff000u, 0xfffff000u + 3999u, true},
      {1, 1, 64, 32, 0xfffff000u, 0xfffff000u + 4000u, false},
      {1, 1, 64, 32, 1001, 1000, false},  // a heartbeat ahead of the clock is no heartbeat
  };
  for (const auto& c : cases) {
    side::Slot s;
    s.open = c.open;
    s.visible = c.visible;
    s.width = c.width;
    s.height = c.height;
    s.beat = c.beat;
    EXPECT_EQ(side::Live(s, c.now), c.live) << c.width << "x" << c.height << " beat " << c.beat << " now " << c.now;
  }
  // The same rule on the block.
  ASSERT_TRUE(Ready());
  Window(3, 1, 4096, 4096, 0, 0);
  EXPECT_TRUE(sw->Live(3));
  Window(3, 1, 4097, 4096, 0, 0);
  EXPECT_FALSE(sw->Live(3));
  Window(3, 1, 64, 32, 0, 0);
  side::Store32(Slot(3) + side::kBeat, plat::Tick() - 10000);
  EXPECT_FALSE(sw->Live(3));
  EXPECT_FALSE(sw->Live(-1));
  EXPECT_FALSE(sw->Live(16));
}

TEST(SideRing, DropsWhenFullMergesMovesAndCountsLast) {
  alignas(4) unsigned char slot[1024] = {};
  auto rows = [&] {
    std::vector<std::string> out;
    for (std::uint32_t n = side::Load32(slot + side::kRead); n != side::Load32(slot + side::kWritten); ++n) {
      const unsigned char* e = slot + side::kRing + n % 60 * 16;
      out.push_back(std::to_string(side::Load32(e)) + " " + std::to_string(side::Load32(e + 4)) + " " +
                    std::to_string(side::Load32(e + 8)) + " " + std::to_string(side::Load32(e + 12)));
    }
    return out;
  };
  // 60 unread events fill the ring; the next is dropped until the program reads one.
  for (int i = 0; i < 60; ++i) EXPECT_TRUE(side::PushEvent(slot, side::kLeftDown, i, 0, 1));
  EXPECT_FALSE(side::PushEvent(slot, side::kLeftDown, 60, 0, 1));
  EXPECT_FALSE(side::PushEvent(slot, side::kMove, 60, 0, 1));
  EXPECT_EQ(side::Load32(slot + side::kWritten), 60u);
  side::Store32(slot + side::kRead, 1);
  EXPECT_TRUE(side::PushEvent(slot, side::kKeyDown, 0, 0, 27));
  EXPECT_EQ(side::Load32(slot + side::kRing), 7u);  // event 60 sits at ring position 0
  EXPECT_EQ(side::Load32(slot + side::kRing + 12), 27u);
  EXPECT_EQ(side::Load32(slot + side::kWritten), 61u);

  // Moves merge into the newest move only once five or more events wait.
  std::memset(slot, 0, sizeof slot);
  for (int i = 1; i <= 5; ++i) side::PushEvent(slot, side::kMove, i, i, i == 1 ? 1 : 0);
  EXPECT_EQ(side::Load32(slot + side::kWritten), 5u);
  side::PushEvent(slot, side::kMove, 9, 8, 0);  // five wait, the newest is a move: it moves
  side::PushEvent(slot, side::kLeftUp, 9, 8, 0);
  for (int i = 0; i < 4; ++i) side::PushEvent(slot, side::kMove, 20 + i, 0, 1);  // the newest is a move again
  EXPECT_EQ(rows(),
            (std::vector<std::string>{"1 1 1 1", "1 2 2 0", "1 3 3 0", "1 4 4 0", "1 9 8 0", "3 9 8 0", "1 23 0 1"}));
  // With fewer than five waiting a move is its own event.
  side::Store32(slot + side::kRead, 4);
  side::PushEvent(slot, side::kMove, 30, 31, 0);
  EXPECT_EQ(rows(), (std::vector<std::string>{"1 9 8 0", "3 9 8 0", "1 23 0 1", "1 30 31 0"}));

  // The running counts wrap: event 2^32 - 1 sits at 4294967295 mod 60 = 15, the count after it is 0.
  std::memset(slot, 0, sizeof slot);
  side::Store32(slot + side::kWritten, 0xffffffffu);
  side::Store32(slot + side::kRead, 0xfffffffdu);
  EXPECT_TRUE(side::PushEvent(slot, side::kChar, 0, 0, 97));
  EXPECT_EQ(side::Load32(slot + side::kRing + 15 * 16), 8u);
  EXPECT_EQ(side::Load32(slot + side::kWritten), 0u);
  // A read count ahead of the written one (a confused program) takes nothing.
  side::Store32(slot + side::kRead, 5);
  EXPECT_FALSE(side::PushEvent(slot, side::kChar, 0, 0, 98));
}

TEST(SideClamp, KeepsSixtyPixelsReachable) {
  const struct {
    std::int32_t x, y;
    std::uint32_t width, dw, dh;
    std::int32_t wantX, wantY;
  } cases[] = {
      {100, 100, 200, 1280, 800, 100, 100},
      {-5000, -50, 200, 1280, 800, -140, 0},
      {5000, 5000, 200, 1280, 800, 1220, 776},
      {-2147483647 - 1, 2147483647, 4096, 1280, 800, -4036, 776},
      {10, 10, 200, 60, 24, 0, 0},  // a tiny display: the upper bounds are 0 and win
      {10, 10, 16, 100, 100, 40, 10},
  };
  for (const auto& c : cases) {
    std::int32_t x = c.x, y = c.y;
    side::Clamp(&x, &y, c.width, c.dw, c.dh);
    EXPECT_EQ(x, c.wantX) << c.x;
    EXPECT_EQ(y, c.wantY) << c.y;
  }
}

TEST(SidePlain, TakesOnlyPlainNames) {
  for (const char* ok : {"pilot", "Ada Vance", "a-b.c@d_e", "127.0.0.1", "x"}) EXPECT_TRUE(side::Plain(ok)) << ok;
  for (const char* bad : {"", "pi'lot", "a\"b", "a;b", "a/b", "a\nb", "caf\xc3\xa9", "a\\b", "$x"})
    EXPECT_FALSE(side::Plain(bad)) << bad;
  EXPECT_TRUE(side::Plain(std::string(64, 'a')));
  EXPECT_FALSE(side::Plain(std::string(65, 'a')));
}

TEST(SideOpaque, SwapsRedAndBlueAndFillsAlphaOfEveryPixel) {
  for (std::size_t n : {0, 1, 7, 8, 9, 17, 64}) {
    std::vector<unsigned char> in(n * 4), out(n * 4 + 4, 0xee);
    for (std::size_t i = 0; i < in.size(); ++i) in[i] = static_cast<unsigned char>(i * 37 + 5);
    side::Opaque(in.data(), out.data(), n);
    for (std::size_t p = 0; p < n; ++p) {
      EXPECT_EQ(out[p * 4], in[p * 4 + 2]) << n << " " << p;
      EXPECT_EQ(out[p * 4 + 1], in[p * 4 + 1]);
      EXPECT_EQ(out[p * 4 + 2], in[p * 4]);
      EXPECT_EQ(out[p * 4 + 3], 255);
    }
    EXPECT_EQ(out[n * 4], 0xee) << "wrote past the end at " << n;
    std::vector<unsigned char> same = in;
    side::Opaque(same.data(), same.data(), n);
    EXPECT_TRUE(std::equal(same.begin(), same.end(), out.begin())) << n;
  }
}

TEST_F(Bridge, PicturesUploadOpaqueOnlyWhenTheyChange) {
  ASSERT_TRUE(Ready());
  Window(4, 7, 16, 16, 300, 200);
  Picture(4, 7, 16, 16);
  rig.device.ResetCalls();
  Draw();
  const ui::SideWindows::Pic& pic = sw->pics[4];
  ASSERT_NE(pic.tex, 0u);
  EXPECT_EQ(pic.view, nullptr);
  EXPECT_GE(pic.mapping, 0);
  const test::FakeDevice::Texture* t = rig.device.TextureOf(pic.tex);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->desc.width, 16);
  EXPECT_EQ(t->desc.height, 16);
  EXPECT_EQ(t->desc.minLinear, 1);
  EXPECT_EQ(t->desc.magLinear, 1);
  EXPECT_EQ(t->desc.mip, 0);
  EXPECT_EQ(t->desc.wrap, 1);
  ASSERT_EQ(t->levels.at(0).size(), 16u * 16 * 4);
  for (int n : {0, 1, 17, 255}) {
    const unsigned char* p = &t->levels.at(0)[static_cast<std::size_t>(n) * 4];
    EXPECT_EQ(p[0], 0);       // red from the third byte
    EXPECT_EQ(p[1], n >> 8);  // green
    EXPECT_EQ(p[2], n);       // blue from the first
    EXPECT_EQ(p[3], 255);     // opaque
  }
  const auto* up = rig.device.Last("UpdateTexture");
  ASSERT_NE(up, nullptr);
  EXPECT_EQ(up->Str(), "UpdateTexture(" + std::to_string(pic.tex) + ",0,16,16,1,4)");
  EXPECT_EQ(ButtonsAt(300, 200), 1);

  // The same frame counter: nothing is read or uploaded; the same sequence and size: nothing reopened.
  const int mapping = pic.mapping;
  const std::uint32_t tex = pic.tex;
  Draw(3);
  EXPECT_EQ(rig.device.Count("CreateTexture"), 1);
  EXPECT_EQ(rig.device.Count("UpdateTexture"), 1);
  EXPECT_EQ(pic.mapping, mapping);
  // A new frame counter: one more upload of the new pixels into the same texture.
  Picture(4, 7, 16, 16, 0, 99);
  side::Store32(Slot(4) + side::kFrame, 2);
  Draw(2);
  EXPECT_EQ(rig.device.Count("UpdateTexture"), 2);
  EXPECT_EQ(rig.device.Count("CreateTexture"), 1);
  EXPECT_EQ(rig.device.TextureOf(tex)->levels.at(0)[0], 99);
  // A new sequence: a new object and texture, the old one deleted.
  Picture(4, 8, 16, 16);
  side::Store32(Slot(4) + side::kSeq, 8);
  Draw();
  EXPECT_NE(pic.tex, tex);
  EXPECT_FALSE(rig.device.TextureOf(tex)->alive);
  EXPECT_EQ(rig.device.Count("CreateTexture"), 2);
  EXPECT_EQ(pic.seq, 8u);
  // A first frame counter of 0xffffffff (-1 as the cache's "none") is uploaded all the same.
  Window(8, 1, 16, 16, 600, 400, 10, 0, 0xffffffffu);
  Picture(8, 1, 16, 16);
  Draw();
  ASSERT_NE(sw->pics[8].tex, 0u);
  ASSERT_NE(rig.device.Last("UpdateTexture"), nullptr);
  EXPECT_EQ(rig.device.Last("UpdateTexture")->args[0], sw->pics[8].tex);
  EXPECT_TRUE(rig.device.errors.empty()) << rig.device.errors.front();
}

TEST_F(Bridge, AMissingOrTooSmallPictureHidesTheWindow) {
  ASSERT_TRUE(Ready());
  Window(5, 1, 32, 16, 400, 300);
  Draw();  // no object yet
  EXPECT_EQ(sw->pics[5].tex, 0u);
  EXPECT_EQ(ButtonsAt(400, 300), 0);
  Picture(5, 1, 32, 16, 32 * 16 * 4 - 1);  // one byte short
  Draw();
  EXPECT_EQ(sw->pics[5].tex, 0u);
  EXPECT_EQ(sw->pics[5].mapping, -1);
  EXPECT_EQ(ButtonsAt(400, 300), 0);
  EXPECT_TRUE(sw->Live(5));
  Picture(5, 1, 32, 16);
  Draw();
  EXPECT_NE(sw->pics[5].tex, 0u);
  EXPECT_EQ(ButtonsAt(400, 300), 1);
  // A bigger size than the object holds: dropped and hidden until the object fits.
  side::Store32(Slot(5) + side::kHeight, 17);
  Draw();
  EXPECT_EQ(sw->pics[5].tex, 0u);
  EXPECT_EQ(ButtonsAt(400, 300), 0);
  // Shrunk under the open object after it was mapped: the positioned read comes short and the window is left out.
  side::Store32(Slot(5) + side::kHeight, 16);
  Draw();
  ASSERT_NE(sw->pics[5].tex, 0u);
  const int fd = ::shm_open((kBlock + "_5_1").c_str(), O_RDWR, 0);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::ftruncate(fd, 100), 0);
  ::close(fd);
  side::Store32(Slot(5) + side::kFrame, 2);
  Draw();
  EXPECT_EQ(sw->pics[5].tex, 0u);
  EXPECT_EQ(ButtonsAt(400, 300), 0);
  // Not live: gone, its picture dropped.
  Picture(5, 1, 32, 16);
  Draw();
  ASSERT_NE(sw->pics[5].tex, 0u);
  side::Store32(Slot(5) + side::kVisible, 0);
  Draw();
  EXPECT_EQ(sw->pics[5].tex, 0u);
  EXPECT_EQ(ButtonsAt(400, 300), 0);
}

TEST_F(Bridge, WindowsAreClampedInTheBlock) {
  ASSERT_TRUE(Ready());
  Window(6, 1, 100, 40, -5000, -50);
  Picture(6, 1, 100, 40);
  Window(7, 1, 100, 40, 5000, 5000);
  Picture(7, 1, 100, 40);
  Draw(2);
  EXPECT_EQ(Pos(6, side::kX), -40);
  EXPECT_EQ(Pos(6, side::kY), 0);
  EXPECT_EQ(Pos(7, side::kX), 1220);
  EXPECT_EQ(Pos(7, side::kY), 776);
  EXPECT_EQ(ButtonsAt(-40, 0), 1);
  EXPECT_EQ(ButtonsAt(1220, 776), 1);
}

TEST_F(Bridge, MouseEventsOfAWindow) {
  ASSERT_TRUE(Ready());
  Window(1, 1, 100, 60, 200, 200, 10);
  Picture(1, 1, 100, 60);
  Draw(2);
  const auto& d = Drawer();
  rig.ui.Click(250, 240, d);  // the body
  EXPECT_EQ(Take(1), (std::vector<std::string>{"1 50 40 0", "2 50 40 1", "3 50 40 0"}));
  EXPECT_EQ(side::Load32(Block() + side::kFocus), 2u);
  rig.ui.Click(260, 240, d, 2);  // a double click
  EXPECT_EQ(Take(1), (std::vector<std::string>{"1 60 40 0", "2 60 40 1", "3 60 40 0", "2 60 40 2", "3 60 40 0"}));
  rig.ui.Click(260, 240, d, 1, 1);  // the right button
  EXPECT_EQ(Take(1), (std::vector<std::string>{"4 60 40 0", "5 60 40 0"}));
  rig.ui.Wheel(-2);
  Draw();
  EXPECT_EQ(Take(1), (std::vector<std::string>{"6 60 40 -240"}));
  // Pressed inside and dragged out: moves carry code 1 until the release.
  rig.ui.Mouse(210, 250);
  rig.ui.Button(true);
  Draw();
  rig.ui.Mouse(400, 500);
  Draw();
  rig.ui.Button(false);
  Draw();
  Draw();
  EXPECT_EQ(Take(1), (std::vector<std::string>{"2 10 50 1", "1 10 50 1", "1 200 300 1", "3 200 300 0", "12 0 0 0"}));
}

TEST_F(Bridge, TheTitleBarDragsAndItsCloseBoxCloses) {
  ASSERT_TRUE(Ready());
  Window(1, 1, 100, 60, 200, 200, 10);
  Picture(1, 1, 100, 60);
  Draw(2);
  // The close box: as wide as the title bar is high, at its right end.
  rig.ui.Click(295, 205, Drawer());
  EXPECT_EQ(Take(1), (std::vector<std::string>{"1 95 5 0", "9 0 0 0"}));
  // Left of it the title bar drags the window: the block's position follows the mouse.
  rig.ui.Mouse(220, 205);
  Draw();
  rig.ui.Button(true);
  Draw();
  EXPECT_EQ(sw->drag, 1);
  rig.ui.Mouse(320, 305);
  Draw();
  EXPECT_EQ(Pos(1, side::kX), 300);
  EXPECT_EQ(Pos(1, side::kY), 300);
  rig.ui.Button(false);
  Draw(2);
  EXPECT_EQ(sw->drag, -1);
  EXPECT_EQ(ButtonsAt(300, 300), 1);
  for (const std::string& row : Take(1)) EXPECT_NE(row.rfind("2 ", 0), 0u) << "no left-button event: " << row;
}

// Clicking into window 3 while window 1 has the keyboard tells window 1 first; a click outside every window takes
// the keyboard from the focused one.
TEST_F(Bridge, FocusMovesWithClicks) {
  ASSERT_TRUE(Ready());
  Window(1, 1, 100, 60, 200, 200);
  Picture(1, 1, 100, 60);
  Window(3, 1, 100, 60, 500, 200);
  Picture(3, 1, 100, 60);
  Draw(2);
  rig.ui.Click(250, 240, Drawer());
  EXPECT_EQ(sw->focus, 1);
  EXPECT_EQ(side::Load32(Block() + side::kFocus), 2u);
  Take(1);
  rig.ui.Click(550, 240, Drawer());
  EXPECT_EQ(Take(1), (std::vector<std::string>{"12 0 0 0", "11 0 0 0"}));
  EXPECT_EQ(Take(3), (std::vector<std::string>{"1 50 40 0", "2 50 40 1", "3 50 40 0"}));
  EXPECT_EQ(sw->focus, 3);
  EXPECT_EQ(side::Load32(Block() + side::kFocus), 4u);
  rig.ui.Click(1000, 700, Drawer());
  EXPECT_EQ(Take(3), (std::vector<std::string>{"12 0 0 0", "11 0 0 0"}));
  EXPECT_EQ(sw->focus, -1);
  EXPECT_EQ(side::Load32(Block() + side::kFocus), 0u);
  EXPECT_TRUE(Take(1).empty());
}

TEST_F(Bridge, KeysAndTextGoToTheFocusedWindow) {
  ASSERT_TRUE(Ready());
  Window(2, 1, 100, 60, 200, 200, 10, 1);
  Picture(2, 1, 100, 60);
  Window(4, 1, 100, 60, 500, 200, 10, 0);  // takes no keyboard input
  Picture(4, 1, 100, 60);
  Draw(2);
  // Without focus nothing is taken.
  EXPECT_FALSE(sw->Event(Key(SDLK_A, true)));
  Focus(250, 240, 2);
  EXPECT_TRUE(sw->wantsText);
  const struct {
    SDL_Event e;
    bool consumed;
    std::vector<std::string> rows;
  } cases[] = {
      {Key(SDLK_A, true, SDL_KMOD_LSHIFT), true, {"7 0 0 65601"}},  // 65 | 0x10000
      {Key(SDLK_A, false, SDL_KMOD_LSHIFT), true, {"10 0 0 65601"}},
      {Key(SDLK_Z, true), true, {"7 0 0 90"}},
      {Key(SDLK_LEFT, true, SDL_KMOD_RCTRL), true, {"7 0 0 131109"}},  // 37 | 0x20000
      {Key(SDLK_RETURN, true), true, {"7 0 0 13"}},
      {Key(SDLK_KP_ENTER, true), true, {"7 0 0 13"}},
      {Key(SDLK_BACKSPACE, true), true, {"7 0 0 8"}},
      {Key(SDLK_TAB, true), true, {"7 0 0 9"}},
      {Key(SDLK_PAGEUP, true), true, {"7 0 0 33"}},
      {Key(SDLK_PAGEDOWN, true), true, {"7 0 0 34"}},
      {Key(SDLK_END, true), true, {"7 0 0 35"}},
      {Key(SDLK_HOME, true), true, {"7 0 0 36"}},
      {Key(SDLK_UP, true), true, {"7 0 0 38"}},
      {Key(SDLK_RIGHT, true), true, {"7 0 0 39"}},
      {Key(SDLK_DOWN, true), true, {"7 0 0 40"}},
      {Key(SDLK_DELETE, true), true, {"7 0 0 46"}},
      {Key(SDLK_1, true), true, {}},  // a digit comes as a character
      {Key(SDLK_F5, true), false, {}},
      {Key(SDLK_F1, true), false, {}},
      {Key(SDLK_F12, false), false, {}},
      {Text("a \xc3\xa9\xe2\x82\xac\t"), true, {"8 0 0 97", "8 0 0 32", "8 0 0 233", "8 0 0 8364"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(sw->Event(c.e), c.consumed) << c.e.type << " " << c.e.key.key;
    EXPECT_EQ(Take(2), c.rows) << c.e.type << " " << c.e.key.key;
  }
  SDL_Event motion{};
  motion.type = SDL_EVENT_MOUSE_MOTION;
  EXPECT_FALSE(sw->Event(motion));
  // A focused window that takes no keyboard input takes no keys.
  Focus(550, 240, 4);
  EXPECT_FALSE(sw->wantsText);
  EXPECT_FALSE(sw->Event(Key(SDLK_A, true)));
  EXPECT_TRUE(Take(4).empty());
}

TEST_F(Bridge, EscapeSendsTheKeyThenFocusLostAndFreesTheNextKey) {
  ASSERT_TRUE(Ready());
  Window(2, 1, 100, 60, 200, 200, 10, 1);
  Picture(2, 1, 100, 60);
  Draw(2);
  Focus(250, 240, 2);
  ASSERT_EQ(sw->focus, 2);
  EXPECT_TRUE(sw->Event(Key(SDLK_ESCAPE, true)));
  EXPECT_EQ(Take(2), (std::vector<std::string>{"7 0 0 27", "11 0 0 0"}));
  EXPECT_EQ(sw->focus, -1);
  EXPECT_FALSE(sw->Event(Key(SDLK_ESCAPE, false)));
  EXPECT_FALSE(sw->Event(Key(SDLK_A, true)));
  EXPECT_TRUE(Take(2).empty());
  Draw();
  EXPECT_EQ(side::Load32(Block() + side::kFocus), 0u);
}

// The stand-in's own window: a 64 x 32 picture, a darker strip of 8 rows over solid orange. Asked to exit, the
// program's end is logged once, its window vanishes, commands fail and nothing starts it again.
TEST_F(Bridge, TheProgramsWindowShowsAndItsEndIsFinal) {
  ASSERT_TRUE(Ready());
  const test::FakeDevice::Texture* t = rig.device.TextureOf(sw->pics[0].tex);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->desc.width, 64);
  EXPECT_EQ(t->desc.height, 32);
  const std::vector<unsigned char>& px = t->levels.at(0);
  auto at = [&](int x, int y) {
    const unsigned char* p = &px[static_cast<std::size_t>(y * 64 + x) * 4];
    return std::vector<int>{p[0], p[1], p[2], p[3]};
  };
  EXPECT_EQ(at(10, 3), (std::vector<int>{110, 80, 20, 255}));
  EXPECT_EQ(at(40, 20), (std::vector<int>{220, 160, 40, 255}));
  EXPECT_EQ(ButtonsAt(120, 90), 1);
  const std::uint32_t tex = sw->pics[0].tex;
  const int pid = sw->process;

  ASSERT_TRUE(sw->Command("exit"));
  ASSERT_TRUE(Until([&] { return !sw->Running(); }));
  const std::vector<std::string> lines = WindowLines();
  EXPECT_EQ(lines, (std::vector<std::string>{"[windows] side windows started (pid " + std::to_string(pid) + ")",
                                             "[windows] the window program ended"}));
  EXPECT_TRUE(Gone(pid));
  EXPECT_TRUE(sw->disabled);
  EXPECT_FALSE(sw->Command("backpack"));
  EXPECT_FALSE(rig.device.TextureOf(tex)->alive);
  EXPECT_EQ(sw->pics[0].tex, 0u);
  Draw();
  EXPECT_EQ(ButtonsAt(120, 90), 0);
  EXPECT_EQ(Field(0, side::kOpen), 0u);
  EXPECT_FALSE(Start());
  EXPECT_EQ(WindowLines(), lines);
}

// The shell's Stop alone ends the program but not the bridge: the next Start runs a new one on the same block.
TEST_F(Bridge, StopThenStartRelaunchesOnTheSameBlock) {
  ASSERT_TRUE(Ready());
  Window(3, 1, 100, 60, 500, 200);
  Picture(3, 1, 100, 60);
  Draw();
  ASSERT_NE(sw->pics[3].tex, 0u);
  const int first = sw->process;
  const unsigned char* control = sw->control;
  sw->Stop();
  EXPECT_TRUE(Gone(first));  // killed and collected
  EXPECT_EQ(sw->process, 0);
  EXPECT_EQ(sw->pipe, -1);
  EXPECT_FALSE(sw->disabled);
  EXPECT_FALSE(sw->Running());
  EXPECT_FALSE(sw->Command("backpack"));
  for (int i : {0, 3}) {
    EXPECT_EQ(sw->pics[i].tex, 0u);
    for (std::size_t b = 0; b < side::kSlotBytes; ++b) ASSERT_EQ(Slot(i)[b], 0) << i << " " << b;
  }
  mine[3] = false;
  EXPECT_EQ(std::memcmp(Block(), "OVUI", 4), 0);  // the block stays
  ASSERT_TRUE(Start());
  EXPECT_NE(sw->process, first);
  EXPECT_EQ(sw->control, control);
  ASSERT_TRUE(Until([&] { return sw->pics[0].tex != 0; }));  // the new program found the same block
  const std::vector<std::string> lines = WindowLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1], "[windows] side windows started (pid " + std::to_string(sw->process) + ")");
  const int second = sw->process;
  sw->Stop();
  EXPECT_TRUE(Gone(second));
}

TEST_F(Bridge, DestructionEndsTheProgramAndRemovesTheObjectsOfThisProcess) {
  ASSERT_TRUE(Ready());  // the stand-in made its picture object
  Window(2, 5, 16, 16, 500, 200);
  Picture(2, 5, 16, 16);
  Draw();
  const int pid = sw->process;
  auto ours = [] {
    std::vector<std::string> out;
    for (const std::string& n : plat::ShmNames(kBlock))
      if (n == kBlock || n.rfind(kBlock + "_", 0) == 0) out.push_back(n);
    return out;
  };
  EXPECT_EQ(ours().size(), 3u);
  sw.reset();
  EXPECT_TRUE(Gone(pid));
  EXPECT_EQ(ours(), std::vector<std::string>{});
}

// An ended program's block name left by an earlier process of this id is taken over.
TEST_F(Bridge, ALeftoverBlockIsReplaced) {
  const int fd = ::shm_open(kBlock.c_str(), O_RDWR | O_CREAT | O_EXCL, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::ftruncate(fd, 10), 0);
  ::close(fd);
  ASSERT_TRUE(Start());
  struct stat st {};
  ASSERT_NE(Block(), nullptr);
  ASSERT_EQ(::fstat(blockFd, &st), 0);
  EXPECT_EQ(st.st_size, 16448);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// Frames with steady windows allocate nothing, also when a picture is copied again.
TEST_F(Bridge, SteadyFramesAllocateNothing) {
  struct Quiet : test::FakeDevice {
    std::uint32_t NativeTexture(std::uint32_t t) override { return t; }
    void UpdateTexture(std::uint32_t, int, int, int, const void*, int) override { ++uploads; }
    int uploads = 0;
  } quiet;
  ASSERT_TRUE(Ready());
  Window(1, 1, 100, 60, 200, 200, 10, 1);
  Picture(1, 1, 100, 60);
  Window(3, 1, 64, 64, 500, 200);
  Picture(3, 1, 64, 64);
  Draw(3);
  Focus(250, 240, 1);
  rig.ui.Mouse(260, 250);
  rig.ui.Record(false);
  Draw(3);
  test::Install use(&quiet);
  test::g_newCount = 0;
  test::g_countNew = true;
  for (int f = 0; f < 6; ++f) {
    side::Store32(Slot(3) + side::kFrame, 10 + static_cast<std::uint32_t>(f));
    rig.ui.Mouse(260 + static_cast<float>(f), 250);
    Draw();
    sw->Event(Key(SDLK_B, true));
    side::Store32(Slot(1) + side::kRead, Field(1, side::kWritten));  // read as the program would
  }
  test::g_countNew = false;
  rig.ui.Record(true);
  EXPECT_EQ(test::g_newCount.load(), 0);
  EXPECT_EQ(quiet.uploads, 6);
}

// The real program in the world of a fake server, older look, with the stand-in in its data folder. Its folder is
// made here, not by WorldRun::Start: the stand-in must be an executable below "data/windows" before the program
// starts.
class SideWindowsRun : public test::WorldRun {
 protected:
  SideWindowsRun() { addressPrefix = "127.0.119."; }
};

TEST_F(SideWindowsRun, TheProgramShowsItsWindowTakesF2AndEndsForGood) {
  dir = test::ProgramFolder("sidewin");
  test::WriteBytes(dir + "data/maps/map100.hmap",
                   test::HmapBytes(128, 128, 0, std::vector<std::uint16_t>(128 * 128, 300),
                                   std::vector<std::uint16_t>(128 * 128, 120)));
  MakeData(dir + "data");
  test::WriteFile(dir + "server_ip.txt", ip + "\n");
  // F2 and a keypad key (logged) every few seconds for as long as the run may take.
  std::string keys;
  for (int t = 3; t <= 300; t += 3)
    keys += (keys.empty() ? "" : ",") + std::to_string(t) + ":F2," + std::to_string(t) + ".5:Keypad 5";
  pid = test::StartProgram(dir, {"--noupdate", "--hidden", "--size", "800x500", "--autologin", "pilot:secret",
                                 "--autoselect", "0", "--screenshot", "side", "--shot-every", "0.5", "--keys", keys});
  ASSERT_GT(pid, 0);
  const std::string started = "[windows] side windows started (pid ";
  ASSERT_TRUE(LogHas({"Session: In the world: Ada Vance", started}));
  std::string log = test::ReadFile(dir + "ovrn.log");
  const int program = std::atoi(log.c_str() + log.find(started) + started.size());
  ASSERT_GT(program, 0);
  const std::string windows = fs::canonical(dir + "data/windows").string();
  EXPECT_TRUE(Wait([&] { return Slurp(windows + "/input.txt").find("backpack\n") != std::string::npos; }))
      << "F2 sent nothing to the program";
  const std::vector<std::string> argv = Lines(Slurp(windows + "/argv.txt"));
  ASSERT_EQ(argv.size(), 10u);
  EXPECT_EQ(argv[5], ip + ":10000");
  EXPECT_EQ(argv[7], "pilot");
  EXPECT_EQ(argv[9], dir + "window_state");

  // Its window over the world: orange under a darker strip at (120, 90), 64 x 32.
  auto near = [](const test::Image& im, int x, int y, int r, int g, int b) {
    const unsigned char* p = im.At(x, y);
    return std::abs(p[0] - r) <= 12 && std::abs(p[1] - g) <= 12 && std::abs(p[2] - b) <= 12;
  };
  auto shown = [&](const test::Image& im) {
    return near(im, 124, 92, 110, 80, 20) && near(im, 180, 95, 110, 80, 20) && near(im, 124, 110, 220, 160, 40) &&
           near(im, 180, 118, 220, 160, 40);
  };
  const auto t0 = Now();
  std::size_t seen = 0;
  std::string with;
  EXPECT_TRUE(Wait([&] {
    const std::vector<std::string> shots = ShotsAfter("side_", t0);
    for (; seen + 1 < shots.size() && with.empty(); ++seen) {
      const test::Image im = test::LoadPng(shots[seen]);
      if (im.w == 800 && im.h == 500 && shown(im)) with = shots[seen];
    }
    return !with.empty();
  })) << "no picture shows the window";
  if (!with.empty()) {
    const test::Image im = test::LoadPng(with);
    // Its edges: the world left of it and below it.
    EXPECT_FALSE(near(im, 116, 110, 220, 160, 40));
    EXPECT_FALSE(near(im, 150, 124, 220, 160, 40));
  }

  // The program exits: logged once, never started again through the later F2 presses.
  ::kill(program, SIGTERM);
  ASSERT_TRUE(LogHas({started, "[windows] the window program ended"}));
  log = test::ReadFile(dir + "ovrn.log");
  const std::size_t ended = log.find("[windows] the window program ended");
  auto keysAfter = [&] {
    const std::string now = test::ReadFile(dir + "ovrn.log");
    int n = 0;
    for (std::size_t at = now.find("KEY Keypad 5", ended); at != std::string::npos;
         at = now.find("KEY Keypad 5", at + 1))
      ++n;
    return n;
  };
  EXPECT_TRUE(Wait([&] { return keysAfter() >= 3; }));  // so F2 came at least twice after the end
  const auto t1 = Now();
  std::string without;
  seen = 0;
  EXPECT_TRUE(Wait([&] {
    const std::vector<std::string> shots = ShotsAfter("side_", t1);
    for (; seen + 1 < shots.size() && without.empty(); ++seen) {
      const test::Image im = test::LoadPng(shots[seen]);
      if (im.w == 800 && im.h == 500 && !shown(im)) without = shots[seen];
    }
    return !without.empty();
  })) << "the window stayed";
  log = test::ReadFile(dir + "ovrn.log");
  std::size_t count = 0;
  for (std::size_t at = log.find(started); at != std::string::npos; at = log.find(started, at + 1)) ++count;
  EXPECT_EQ(count, 1u);
  EXPECT_EQ(log.find("[windows] could not start"), std::string::npos);
  EXPECT_EQ(log.find("[windows] not started"), std::string::npos);

  // At its end the program leaves no shared memory of its own behind.
  const int client = pid;
  ::kill(pid, SIGTERM);
  EXPECT_EQ(test::WaitProgram(pid, static_cast<int>(60 * test::kStretch)), 0);
  pid = -1;
  EXPECT_NE(test::ReadFile(dir + "ovrn.log").find("Shutting down"), std::string::npos);
  for (const std::string& n : plat::ShmNames("/OVW_UI_" + std::to_string(client)))
    EXPECT_TRUE(n != "/OVW_UI_" + std::to_string(client) && n.rfind("/OVW_UI_" + std::to_string(client) + "_", 0) != 0)
        << n;
}

}  // namespace
