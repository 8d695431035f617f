#pragma once
// A session logged in to the fake server and standing in the world, with its clock stopped so
// that the test moves time itself; and builders of the world messages the tests send.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/Log.h"
#include "net/Session.h"
#include "tests/support/FakeServer.h"

namespace test {

using namespace std::chrono_literals;
using net::u32;
using net::u8;

constexpr u32 kMarker = 999;  // an id nobody decodes: its acknowledgement paces the tests

inline void PutWord(std::vector<u8>& p, std::size_t off, u32 v) {
  if (p.size() < off + 4) p.resize(off + 4, 0);
  for (int i = 0; i < 4; ++i) p[off + i] = static_cast<u8>(v >> (8 * i));
}

inline u32 WordAt(const std::vector<u8>& p, std::size_t off) {
  if (p.size() < off + 4) return 0;
  return u32(p[off]) | u32(p[off + 1]) << 8 | u32(p[off + 2]) << 16 | u32(p[off + 3]) << 24;
}

inline std::vector<u32> WordsOf(const std::vector<u8>& p) {
  std::vector<u32> w;
  for (std::size_t i = 0; i + 4 <= p.size(); i += 4) w.push_back(WordAt(p, i));
  return w;
}

// 116 writing `words` into the record of object `id` from byte `off` on.
inline std::vector<u8> Patch(u32 id, u32 off, const std::vector<u32>& words, u32 op = 12) {
  std::vector<u32> w = {op, id, off, static_cast<u32>(4 * words.size())};
  w.insert(w.end(), words.begin(), words.end());
  return Words(116, w);
}

// 115 bringing in a turbolift car standing at (x, z) at `height` and headed for `target`.
inline std::vector<u8> Car(u32 id, int x, int z, int height, int target) {
  std::vector<u8> p;
  PutWord(p, 0, 5);
  PutWord(p, 4, id);
  std::vector<u8> r(200, 0);
  PutWord(r, 24, static_cast<u32>(x));
  PutWord(r, 28, static_cast<u32>(height));
  PutWord(r, 32, static_cast<u32>(z));
  PutWord(r, 56, static_cast<u32>(x));
  PutWord(r, 60, static_cast<u32>(z));
  PutWord(r, 64, static_cast<u32>(target));
  PutWord(r, 132, 9001);
  p.insert(p.end(), r.begin(), r.end());
  return Bytes(115, p);
}

// Writes a walk grid "data/maps/map<map>.kxw" below the working folder: a surface grid of
// width x height cells, or (levels > 0) a deck grid of `levels` levels of width x width.
inline void WriteGrid(u32 map, int width, int height, const std::vector<u8>& cells, int levels = 0) {
  std::filesystem::create_directories("data/maps");
  std::vector<u8> f = {'K', 'X', 'W', '1'};
  auto u16 = [&f](int v) {
    f.push_back(static_cast<u8>(v & 255));
    f.push_back(static_cast<u8>(v >> 8));
  };
  u16(levels > 0 ? 0 : 1);
  u16(levels > 0 ? levels : 1);
  u16(levels > 0 ? width : 0);
  u16(levels > 0 ? 0 : width);
  u16(levels > 0 ? 0 : height);
  u32 n = static_cast<u32>(cells.size());
  for (int i = 0; i < 4; ++i) f.push_back(static_cast<u8>(n >> (8 * i)));
  for (std::size_t i = 0; i < cells.size();) {
    std::size_t j = i;
    while (j < cells.size() && cells[j] == cells[i] && j - i < 255) ++j;
    f.push_back(static_cast<u8>(j - i));
    f.push_back(cells[i]);
    i = j;
  }
  std::ofstream("data/maps/map" + std::to_string(map) + ".kxw", std::ios::binary)
      .write(reinterpret_cast<const char*>(f.data()), static_cast<std::streamsize>(f.size()));
}

class InWorld : public ::testing::Test {
 public:
  void SetUp() override {
    ASSERT_TRUE(UseScratchDir());
    core::Log("---- %s", testing::UnitTest::GetInstance()->current_test_info()->name());
    // Each test its own character, so each has its own capture folder.
    static std::atomic<u32> next{5000};
    ownId = next++;
    server.chars = {Char("Ada", "Vance", ownId)};
  }

  // Logs in, enters the world at `at` and waits until the entry is done. `scale` 0 stops the
  // session's clock: time then moves only through Advance.
  void Enter(const Spot& at, double scale = 0) {
    server.spot = at;
    s.clock.SetScale(scale);
    ASSERT_TRUE(server.Start());
    s.Login("127.0.0.1", server.Port(FakeServer::kContact), "pilot", "secret");
    s.Select(0);
    ASSERT_TRUE(WaitUntil([&] { return s.Get().state == net::kSessInWorld; }, 3000)) << s.Get().status;
    ASSERT_TRUE(server.WaitFor(FakeServer::kGame, 100, 2000));
    Sync();
    mark = server.Received(FakeServer::kGame).size();
  }

  void Send(const std::vector<u8>& frame) { ASSERT_TRUE(server.Send(FakeServer::kGame, frame)); }

  // Returns once every pass that began before the call has run to its end: two markers in
  // turn, each acknowledged in a later pass than the one before.
  void Sync() {
    for (int i = 0; i < 2; ++i) {
      std::size_t want = ++markers;
      Send(Words(kMarker, {}));
      ASSERT_TRUE(WaitUntil([&] { return MarkerAcks() >= want; }, 3000));
    }
  }

  // Moves the stopped clock forward and lets the session run a pass at the new time.
  void Advance(std::chrono::milliseconds d) {
    s.clock.Advance(d);
    Sync();
  }

  // What the client sent the game server since `from` (default: the last Mark), without the
  // markers and their acknowledgements.
  std::vector<FakeServer::Got> Sent(std::size_t from = SIZE_MAX) {
    if (from == SIZE_MAX) from = mark;
    std::vector<FakeServer::Got> all = server.Received(FakeServer::kGame), out;
    for (std::size_t i = from; i < all.size(); ++i)
      if (!IsMarkerAck(all[i])) out.push_back(all[i]);
    return out;
  }
  // Only the frames with `id`, as words.
  std::vector<std::vector<u32>> SentWords(u32 id, std::size_t from = SIZE_MAX) {
    std::vector<std::vector<u32>> out;
    for (const FakeServer::Got& g : Sent(from))
      if (g.id == id) out.push_back(WordsOf(g.payload));
    return out;
  }
  void Mark() { mark = server.Received(FakeServer::kGame).size(); }

  // Log lines of this test that begin with `prefix`.
  std::vector<std::string> Log(const std::string& prefix) {
    std::vector<std::string> out;
    std::string marker = std::string("---- ") + testing::UnitTest::GetInstance()->current_test_info()->name();
    for (const std::string& l : core::LogTail(200)) {
      if (l.size() <= 10) continue;
      std::string text = l.substr(10);
      if (text == marker) out.clear();
      if (text.compare(0, prefix.size(), prefix) == 0) out.push_back(text);
    }
    return out;
  }

  net::WorldInfo Info() { return s.Get().info; }

  FakeServer server;
  net::Session s;
  u32 ownId = 0;
  std::size_t mark = 0;
  std::size_t markers = 0;

 private:
  static bool IsMarkerAck(const FakeServer::Got& g) { return g.id == 4 && WordAt(g.payload, 4) == kMarker; }
  std::size_t MarkerAcks() {
    std::size_t n = 0;
    for (const FakeServer::Got& g : server.Received(FakeServer::kGame)) n += IsMarkerAck(g);
    return n;
  }
};

// A further session inside one test, beside the fixture's own (which starts only once).
struct Visit : InWorld {
  Visit() { SetUp(); }
  void TestBody() override {}
};

}  // namespace test
