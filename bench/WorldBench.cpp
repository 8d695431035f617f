// Per-frame copy-outs of a busy world, and the rate of received messages
// (capture write included).
#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "net/World.h"

namespace {

using Bytes = std::vector<net::u8>;

// Grows the buffer with zeros until four bytes fit at off, so an empty buffer written at 8 becomes
// 12 bytes long. The copy takes the host's byte order and needs no alignment.
void Put(Bytes& b, std::size_t off, net::u32 v) {
  if (b.size() < off + 4) b.resize(off + 4, 0);
  std::memcpy(b.data() + off, &v, 4);
}

// Builds an eight-byte header of kind and id, then a zeroed body; offsets written as 8 + n are n
// bytes into the body. A size under 136 would let the Put at 132 lengthen the record.
Bytes Object(net::u32 kind, net::u32 id, std::size_t size) {
  Bytes p(8 + size, 0);
  Put(p, 0, kind);
  Put(p, 4, id);
  Put(p, 8 + 24, id * 10);
  Put(p, 8 + 32, id * 7);
  Put(p, 8 + 36, id & 1);
  Put(p, 8 + 132, kind == 5 ? 11001 + id % 20 : 18000 + id % 50);
  // Unlike Put, memcpy does not grow the buffer, so only a body long enough for both names gets
  // them. The zero fill ends each string.
  if (size >= 5012) {
    std::string first = "Person" + std::to_string(id), last = "Taanline";
    std::memcpy(p.data() + 8 + 4832, first.data(), first.size());
    std::memcpy(p.data() + 8 + 4872, last.data(), last.size());
    // Fills every third 44-byte slot: s runs 1, 4, ... 40, which makes 14 entries.
    for (net::u32 s = 1; s <= 40; s += 3) Put(p, 8 + 172 + 44 * (s - 1) + 4, 3000 + s);
  }
  return p;
}

// 2,000 objects, 300 of them people with full records, plus chat and contacts.
void Fill(net::World& w) {
  w.SetOwnId(1);
  for (net::u32 id = 1; id <= 2000; ++id) {
    if (id <= 300)
      w.Record(115, Object(5, id, 5012));
    else
      w.Record(115, Object(id % 3 == 0 ? 6 : 1, id, 200));
  }
  for (int i = 0; i < 500; ++i) {
    Bytes c(4, 0);
    std::string t = "[Fleet] Person7 Taanline: message number " + std::to_string(i);
    c.insert(c.end(), t.begin(), t.end());
    w.Record(133, c);
  }
  // Ids 5000 to 5039 are the ones the contact patches in BM_Record aim at.
  for (net::u32 id = 5000; id < 5040; ++id) {
    Bytes k(8 + 1144, 0);
    Put(k, 0, id);
    w.Record(171, k);
  }
  Bytes own(1144 + 3476, 0);
  Put(own, 0, 4999);
  w.Record(111, own);
  // The word at 8 holds the count of bytes after the 12-byte header.
  Bytes block(12 + 1300, 0);
  Put(block, 8, 1300);
  w.Record(120, block);
}

void BM_FrameCopyOuts(benchmark::State& state) {
  net::World w;
  Fill(w);
  std::size_t n = 0;
  for (auto _ : state) {
    auto objs = w.Objects();
    auto chat = w.ChatTail(60);
    auto space = w.Space();
    auto lifts = w.Lifts();
    auto inv = w.Inventory();
    auto sheet = w.Stats();
    auto shop = w.Shop();
    auto trade = w.Trade();
    auto hp = w.Hardpoints();
    auto rounds = w.Rounds(0);
    auto actions = w.NetActions(0);
    auto fac = w.Faction(0);
    net::u32 ride = w.OwnRide();
    // Every result feeds the sum, so the compiler can't drop a copy as unused.
    n += objs.size() + chat.size() + space.contacts.size() + lifts.size() + inv.size() + sheet.valid + shop.open +
         trade.open + hp.size() + rounds.size() + actions.size() + fac.valid + ride;
    benchmark::DoNotOptimize(n);
  }
  state.counters["objects"] = double(w.ObjectCount());
}
BENCHMARK(BM_FrameCopyOuts)->Unit(benchmark::kMicrosecond);

void BM_Record(benchmark::State& state) {
  std::string dir = (std::filesystem::temp_directory_path() / "ovrn_world_bench").string();
  net::World w;
  w.Open(dir);
  Fill(w);
  // A typical mix: walk patches, object updates, chat, combat rows, contact patches.
  std::vector<std::pair<net::u32, Bytes>> mix;
  // Builds all 320 messages, five per round, ahead of the timed loop, so that their allocation
  // isn't measured.
  for (net::u32 i = 0; i < 64; ++i) {
    Bytes patch(16 + 12, 0);
    Put(patch, 0, 17);
    Put(patch, 4, 1 + i % 300);
    Put(patch, 8, 20);
    Put(patch, 12, 12);
    mix.emplace_back(116, patch);
    mix.emplace_back(115, Object(1, 400 + i, 200));
    Bytes chat(4, 0);
    std::string t = "[Civil] Someone: hello " + std::to_string(i);
    chat.insert(chat.end(), t.begin(), t.end());
    mix.emplace_back(133, chat);
    mix.emplace_back(199, Bytes(44, 1));
    Bytes cp(20 + 8, 0);
    Put(cp, 0, 5000 + i % 40);
    Put(cp, 12, 128);
    Put(cp, 16, 8);
    mix.emplace_back(175, cp);
  }
  std::size_t k = 0;
  for (auto _ : state) {
    // Message 320 wraps round to the first.
    const auto& m = mix[k++ % mix.size()];
    w.Record(m.first, m.second);
  }
  w.Clear();
  state.SetItemsProcessed(state.iterations());
  // With an error code, a failed removal doesn't throw.
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}
BENCHMARK(BM_Record);

}  // namespace
