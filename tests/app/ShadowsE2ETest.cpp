// Shadows and foot combat in the real program at noon, in the world of a fake server on a loopback address of its
// own: the cascades are made at the default size and darken the picture near people and hills, and combat rounds
// the server sends show bolts and impacts.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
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

void Put(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}
std::uint32_t Word(const std::vector<std::uint8_t>& p, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(p[at + i]) << (8 * i);
  return v;
}

// An object record message (115) on map 100 at (x, z), height 300.
std::vector<std::uint8_t> ObjectMsg(std::uint32_t kind, std::uint32_t id, std::uint32_t model, int x, int z,
                                    const std::string& first = "", const std::string& last = "") {
  std::vector<std::uint8_t> p(8 + (kind == 5 ? 5016 : 200), 0);
  Put(p, 0, kind);
  Put(p, 4, id);
  std::uint8_t* r = p.data() + 8;
  auto word = [&](std::size_t at, std::uint32_t v) { Put(p, 8 + at, v); };
  word(16, 100);
  word(24, static_cast<std::uint32_t>(x));
  word(28, 300);
  word(32, static_cast<std::uint32_t>(z));
  word(132, model);
  std::memcpy(r + 4832, first.data(), std::min<std::size_t>(first.size(), 39));
  if (kind == 5) std::memcpy(r + 4872, last.data(), std::min<std::size_t>(last.size(), 39));
  return test::Bytes(115, p);
}

// Heights of a 128 x 128 map: a plain at 3 tiles with a ridge north of the middle.
std::vector<std::uint16_t> Hills() {
  std::vector<std::uint16_t> h(128 * 128, 300);
  for (int z = 0; z < 128; ++z)
    for (int x = 0; x < 128; ++x)
      if (z >= 56 && z <= 60) h[z * 128 + x] = 700;
  return h;
}

// A combat round (135): shooter, target, weapon, code, the offsets 0 (a hit).
std::vector<std::uint8_t> RoundMsg(std::uint32_t shooter, std::uint32_t target, std::uint32_t weapon) {
  std::vector<std::uint8_t> p(40, 0);
  Put(p, 0, shooter);
  Put(p, 4, target);
  Put(p, 8, weapon);
  Put(p, 12, 2002);
  return test::Bytes(135, p);
}

class EndToEndShadows : public testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display (run under Xvfb)";
    server.chars = {test::Char("Ada", "Vance", 4242)};
    server.spot = {6400, 300, 6400, 1, 100, 0};
    ASSERT_TRUE(server.Start());
    for (int i = 150; i < 250 && ip.empty(); ++i) {
      const std::string a = "127.0.0." + std::to_string(i);
      if (fwd.Start(a.c_str(), server.Port(FakeServer::kContact))) ip = a;
    }
    ASSERT_FALSE(ip.empty());
  }
  void TearDown() override {
    if (pid > 0) {
      kill(pid, SIGTERM);
      EXPECT_EQ(test::WaitProgram(pid, static_cast<int>(60 * kStretch)), 0);
    }
    if (!HasFailure()) test::RemoveFolders();
  }
  void Start(std::vector<std::string> extra) {
    dir = test::ProgramFolder("shadows");
    test::WriteBytes(dir + "data/maps/map100.hmap",
                     test::HmapBytes(128, 128, 0, Hills(), std::vector<std::uint16_t>(128 * 128, 120)));
    test::WriteFile(dir + "data/no_classic.txt", "");
    test::WriteFile(dir + "server_ip.txt", ip + "\n");
    std::vector<std::string> args = {"--noupdate",  "--hidden",     "--size",       "800x500",
                                     "--autologin", "pilot:secret", "--autoselect", "0"};
    args.insert(args.end(), extra.begin(), extra.end());
    pid = test::StartProgram(dir, args);
    ASSERT_GT(pid, 0);
  }
  static bool Wait(const std::function<bool()>& done) {
    return test::WaitUntil(done, std::chrono::milliseconds(static_cast<int>(60000 * kStretch)));
  }
  bool LogHas(const std::vector<std::string>& texts, double seconds = 180) {
    std::string missing;
    const bool ok = test::WaitUntil([&] { return test::InOrder(test::ReadFile(dir + "ovrn.log"), texts, &missing); },
                                    std::chrono::milliseconds(static_cast<int>(seconds * 1000 * kStretch)));
    if (!ok) ADD_FAILURE() << "missing in the log: " << missing;
    return ok;
  }
  // The periodic screenshots written after time point `after` (file times), oldest first.
  std::vector<std::string> ShotsAfter(std::filesystem::file_time_type after) const {
    std::vector<std::pair<std::filesystem::file_time_type, std::string>> found;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
      const std::string n = e.path().filename().string();
      if (n.rfind("shd_", 0) == 0 && e.path().extension() == ".png" && e.last_write_time() > after)
        found.push_back({e.last_write_time(), e.path().string()});
    }
    std::sort(found.begin(), found.end());
    std::vector<std::string> out;
    for (auto& f : found) out.push_back(f.second);
    return out;
  }
  static std::filesystem::file_time_type Now() {
    const std::string probe = std::filesystem::temp_directory_path() / "ovrn_shadows_probe";
    test::WriteFile(probe, "x");
    const auto t = std::filesystem::last_write_time(probe);
    std::filesystem::remove(probe);
    return t;
  }
  // Nearly white pixels: the hot cores of bolts, flashes and impacts (the lit sand stays well below).
  static int Glowing(const test::Image& im) {
    int n = 0;
    for (int y = 0; y < im.h; ++y)
      for (int x = 0; x < im.w; ++x) {
        const unsigned char* p = im.At(x, y);
        n += p[0] + p[1] + p[2] > 735;
      }
    return n;
  }
  static int Dark(const test::Image& im) {
    int n = 0;
    for (int y = 0; y < im.h; ++y)
      for (int x = 0; x < im.w; ++x) {
        const unsigned char* p = im.At(x, y);
        n += p[0] + p[1] + p[2] < 150;
      }
    return n;
  }

  FakeServer server;
  test::Forward fwd;
  std::string ip, dir;
  pid_t pid = -1;
};

TEST_F(EndToEndShadows, NoonCascadesAndCombatRoundsShowBoltsAndImpacts) {
  setenv("OVHOUR", "12", 1);
  Start({"--screenshot", "shd", "--shot-every", "0.4"});
  unsetenv("OVHOUR");
  ASSERT_TRUE(LogHas({"Session: In the world: Ada Vance", "Shadows: 2 cascades, 2048x2048"}));
  ASSERT_TRUE(server.Send(FakeServer::kGame, ObjectMsg(5, 7001, 11003, 6250, 6300, "Bo", "Rix")));
  ASSERT_TRUE(server.Send(FakeServer::kGame, ObjectMsg(5, 7002, 11006, 6550, 6300, "Cy", "Dune")));
  std::this_thread::sleep_for(std::chrono::milliseconds(static_cast<int>(3500 * kStretch)));
  const auto shown = Now();
  ASSERT_TRUE(Wait([&] { return ShotsAfter(shown).size() >= 1; }));
  const test::Image calm = test::LoadPng(ShotsAfter(shown).front());
  ASSERT_GT(calm.w, 0);
  // Shadows of the people and the ridge: a good part of the picture is dark.
  EXPECT_GT(Dark(calm), 500);
  // Rounds every 0.25 s until a shot of that time shows bolts or impacts (a slow machine's frames may fall
  // between them for a while). The newest shot may still be being written: it is looked at on the next pass.
#if defined(__SANITIZE_THREAD__)
  // Under ThreadSanitizer a frame takes longer than a bolt lives (0.7 s), so few pictures catch one: the rounds
  // still cross the threads, and the regular and ASan builds look at the pictures.
  for (int i = 0; i < 20; ++i) {
    ASSERT_TRUE(server.Send(FakeServer::kGame, RoundMsg(7001, 7002, 5)));
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
  }
  return;  // the program must still end cleanly (TearDown)
#endif
  const int calmGlow = Glowing(calm);
  const auto fight = Now();
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(static_cast<int>(60000 * kStretch));
  int glow = 0, rounds = 0;
  std::size_t looked = 0;
  while (glow <= calmGlow + 40 && std::chrono::steady_clock::now() < until) {
    ASSERT_TRUE(server.Send(FakeServer::kGame, RoundMsg(7001, 7002, 5)));
    ++rounds;
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    const std::vector<std::string> shots = ShotsAfter(fight);
    for (; looked + 1 < shots.size(); ++looked) glow = std::max(glow, Glowing(test::LoadPng(shots[looked])));
  }
  EXPECT_GT(glow, calmGlow + 40) << calmGlow << " -> " << glow << " after " << rounds << " rounds";
}

}  // namespace
