/*
 * Runs the real program as a child process against a fake server in the test process, and judges
 * it from outside. SetUp starts the server and leaves a working loopback address in `ip`. Start
 * must come after it, because it writes that address into the program's folder before launching.
 * The tests then poll the log, list pictures by file time or read the messages the server got.
 * TearDown uses the `pid` and `dir` that Start left.
 */
#include "tests/support/WorldRun.h"

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstring>

#include "tests/support/Program.h"
#include "tests/support/WorldFixtures.h"

namespace test {

void PutWord(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
  // The lowest byte goes first, so 300 is stored as 2C 01 00 00. The buffer must already reach at
  // + 4, as nothing here grows it.
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::uint32_t WordAt(const std::vector<std::uint8_t>& p, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(p[at + i]) << (8 * i);
  return v;
}

std::vector<std::uint8_t> ObjectMsg(std::uint32_t kind, std::uint32_t id, std::uint32_t model, int x, int z,
                                    const std::string& first, const std::string& last) {
  std::vector<std::uint8_t> p(8 + (kind == 5 ? 5016 : 200), 0);
  PutWord(p, 0, kind);
  PutWord(p, 4, id);
  PutWord(p, 8 + 16, 100);
  // A negative coordinate wraps to its two's complement word, so -1 travels as FF FF FF FF.
  PutWord(p, 8 + 24, static_cast<std::uint32_t>(x));
  PutWord(p, 8 + 28, 300);
  PutWord(p, 8 + 32, static_cast<std::uint32_t>(z));
  PutWord(p, 8 + 132, model);
  std::uint8_t* r = p.data() + 8;
  std::memcpy(r + 4832, first.data(), std::min<std::size_t>(first.size(), 39));
  if (kind == 5) std::memcpy(r + 4872, last.data(), std::min<std::size_t>(last.size(), 39));
  return Bytes(115, p);
}

void WorldRun::SetUp() {
  // A skip here also skips the test body, but TearDown still runs, with pid at -1 and so nothing
  // to stop.
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display (run under Xvfb)";
  server.chars = {Char("Ada", "Vance", 4242)};
  server.spot = enterAt;
  ASSERT_TRUE(server.Start());
  const int contact = server.Port(FakeServer::kContact);
  if (sideRouter) {
    ASSERT_TRUE(side.Start());
    // The fourth argument differs with the prefix: 60 with the default 127.0.0. range, 1 with a
    // prefix of the fixture's own.
    ip = demux.Start(addressPrefix.empty() ? "127.0.0." : addressPrefix, addressPrefix.empty() ? 60 : 1, contact,
                     side.Port());
  } else if (!addressPrefix.empty()) {
    ip = fwd.Start(addressPrefix, 1, contact);
  } else {
    for (int i = 60; i < 250 && ip.empty(); ++i) {
      const std::string a = "127.0.0." + std::to_string(i);
      if (fwd.Start(a.c_str(), contact)) ip = a;
    }
  }
  ASSERT_FALSE(ip.empty());
}

void WorldRun::TearDown() {
  if (pid > 0) {
    // SIGTERM must lead to an orderly end: exit status 0 and the closing line in the log, both
    // checked before the folder may go.
    kill(pid, SIGTERM);
    EXPECT_EQ(WaitProgram(pid, static_cast<int>(60 * kStretch)), 0);
    EXPECT_NE(ReadFile(dir + "ovrn.log").find("Shutting down"), std::string::npos);
  }
  // After a failure the folders stay, so that the log and pictures can be looked at.
  if (!HasFailure()) RemoveFolders();
}

void WorldRun::Start(const std::string& name, const std::vector<std::uint16_t>& heights,
                     const std::vector<std::pair<std::string, std::string>>& files,
                     const std::vector<std::string>& extra) {
  dir = ProgramFolder(name);
  WriteBytes(dir + "data/maps/map100.hmap",
             HmapBytes(128, 128, 0, heights.empty() ? std::vector<std::uint16_t>(128 * 128, 300) : heights,
                       std::vector<std::uint16_t>(128 * 128, 120)));
  for (const auto& [path, text] : files) WriteFile(dir + path, text);
  WriteFile(dir + "server_ip.txt", ip + "\n");
  std::vector<std::string> args = {"--noupdate",   "--size",       "800x500", "--autologin",
                                   "pilot:secret", "--autoselect", "0"};
  // begin() + 1 puts the flag right after "--noupdate", ahead of the options that take values, so
  // no option is parted from its value.
  if (hidden) args.insert(args.begin() + 1, "--hidden");
  args.insert(args.end(), extra.begin(), extra.end());
  pid = StartProgram(dir, args);
  ASSERT_GT(pid, 0);
}

bool WorldRun::Wait(const std::function<bool()>& done) {
  return WaitUntil(done, std::chrono::milliseconds(static_cast<int>(60000 * kStretch)));
}

bool WorldRun::LogHas(const std::vector<std::string>& texts, double seconds) {
  std::string missing;
  // The log is read afresh on each poll, so `missing` ends up describing the last try.
  const bool ok = WaitUntil([&] { return InOrder(ReadFile(dir + "ovrn.log"), texts, &missing); },
                            std::chrono::milliseconds(static_cast<int>(seconds * 1000 * kStretch)));
  if (!ok) ADD_FAILURE() << "missing in the log: " << missing;
  return ok;
}

std::vector<std::string> WorldRun::ShotsAfter(const std::string& prefix, std::filesystem::file_time_type after) const {
  std::vector<std::pair<std::filesystem::file_time_type, std::string>> found;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(dir, ec)) {
    const std::string n = e.path().filename().string();
    // rfind with position 0 matches only at the start of the name. The time must be strictly later
    // than `after`.
    if (n.rfind(prefix, 0) == 0 && e.path().extension() == ".png" && e.last_write_time(ec) > after)
      found.push_back({e.last_write_time(ec), e.path().string()});
  }
  // Pairs sort by time first, and by path where two files share a time.
  std::sort(found.begin(), found.end());
  std::vector<std::string> out;
  for (auto& f : found) out.push_back(f.second);
  return out;
}

std::filesystem::file_time_type WorldRun::Now() const {
  // Taking the time from a freshly written file keeps it on the same clock as the pictures it is
  // compared with.
  const std::string probe = dir + ".now";
  WriteFile(probe, "x");
  std::error_code ec;
  const auto t = std::filesystem::last_write_time(probe, ec);
  std::filesystem::remove(probe, ec);
  return t;
}

std::vector<FakeServer::Got> WorldRun::Received(std::uint32_t id, std::size_t minBytes) const {
  std::vector<FakeServer::Got> out;
  for (const FakeServer::Got& g : server.Received(FakeServer::kGame))
    if (g.id == id && g.payload.size() >= minBytes) out.push_back(g);
  return out;
}

std::vector<std::string> WorldRun::Said() const {
  std::vector<std::string> out;
  // Five bytes are the least that hold the leading four and one byte of text. strnlen stops at the
  // payload's end if no zero byte comes first.
  for (const FakeServer::Got& g : Received(133, 5)) {
    const char* t = reinterpret_cast<const char*>(g.payload.data() + 4);
    out.emplace_back(t, strnlen(t, g.payload.size() - 4));
  }
  return out;
}

}  // namespace test
