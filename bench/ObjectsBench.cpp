// A steady object update of the world view (2,000 objects, 300 of them people walking along their
// orders) against the world state's copy-out of the same list, measured in the same run and
// printed as a ratio; and the heap in use after 10,000 updates against after the first 100.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "net/World.h"
#include "render/world/WorldView.h"

namespace {

using Bytes = std::vector<net::u8>;

void Put(Bytes& b, std::size_t off, net::u32 v) {
  if (b.size() < off + 4) b.resize(off + 4, 0);
  std::memcpy(b.data() + off, &v, 4);
}

Bytes Object(net::u32 kind, net::u32 id, std::size_t size) {
  Bytes p(8 + size, 0);
  Put(p, 0, kind);
  Put(p, 4, id);
  Put(p, 8 + 24, id * 10);
  Put(p, 8 + 32, id * 7);
  Put(p, 8 + 132, kind == 5 ? 11001 + id % 20 : 18000 + id % 50);
  if (size >= 5012) {
    const std::string first = "Person" + std::to_string(id);
    std::memcpy(p.data() + 8 + 4832, first.data(), first.size());
  }
  return p;
}

void Fill(net::World& w) {
  w.SetOwnId(1);
  for (net::u32 id = 1; id <= 2000; ++id)
    w.Record(115, Object(id <= 300 ? 5 : (id % 3 == 0 ? 6 : 1), id, id <= 300 ? 5012 : 200));
}

// The list the shell hands over: the world's copy with walk orders on the 300 people, targets 30 tiles away (no
// walk grid for the map: they walk straight and arrive after some seconds, then stand).
std::vector<net::DrawObject> Walkers(const net::World& w) {
  std::vector<net::DrawObject> list = w.Objects();
  for (net::DrawObject& o : list) {
    o.map = 9990;
    if (o.kind != 5) continue;
    o.own = o.id == 1;
    o.hasWalk = !o.own;
    o.walkSerial = 1;
    o.destX = static_cast<net::i32>(o.x) + 3000;
    o.destZ = static_cast<net::i32>(o.z);
  }
  return list;
}

double Seconds(const std::function<void()>& f, int n) {
  const auto a = std::chrono::steady_clock::now();
  for (int i = 0; i < n; ++i) f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - a).count() / n;
}

void BM_SetObjectsAgainstCopyOut(benchmark::State& state) {
  net::World w;
  Fill(w);
  const std::vector<net::DrawObject> list = Walkers(w);
  render::WorldView v;
  double t = 100;
  v.steadyClock = [&t] { return t; };
  std::vector<net::DrawObject> order = list;
  for (net::DrawObject& o : order) o.walkSerial = 0;
  v.SetObjects(order, 1000, 0, 1000);  // first sight
  for (auto _ : state) {
    double copyOut = 0, update = 0;
    copyOut = Seconds(
        [&] {
          std::vector<net::DrawObject> c = w.Objects();
          benchmark::DoNotOptimize(c.data());
        },
        50);
    // The shell moves the world's copy in: the copies are made before the clock runs.
    std::vector<std::vector<net::DrawObject>> copies(50, list);
    std::size_t k = 0;
    update = Seconds(
        [&] {
          t += 0.016;
          v.SetObjects(std::move(copies[k++]), 1000, 0, 1000);
        },
        50);
    state.counters["SetObjects/copy-out"] = update / copyOut;
  }
}
BENCHMARK(BM_SetObjectsAgainstCopyOut)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_SetObjectsMemory(benchmark::State& state) {
  net::World w;
  Fill(w);
  std::vector<net::DrawObject> list = Walkers(w);
  for (auto _ : state) {
    render::WorldView v;
    double t = 100;
    v.steadyClock = [&t] { return t; };
    // Orders change every 200 calls, so routes are planned and walked throughout.
    auto run = [&](int from, int to) {
      for (int i = from; i < to; ++i) {
        t += 0.016;
        if (i % 200 == 0)
          for (net::DrawObject& o : list) o.walkSerial += o.hasWalk ? 1 : 0;
        v.SetObjects(list, 1000, 0, 1000);
      }
    };
    run(0, 100);
    const std::size_t early = mallinfo2().uordblks;
    run(100, 10000);
    const std::size_t late = mallinfo2().uordblks;
    state.counters["heap after 10000 / after 100"] = static_cast<double>(late) / static_cast<double>(early);
    state.counters["heap growth KiB"] = (static_cast<double>(late) - static_cast<double>(early)) / 1024;
  }
}
BENCHMARK(BM_SetObjectsMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
