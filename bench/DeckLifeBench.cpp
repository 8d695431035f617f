// The per-frame door pass and the once-a-second ship-state check against one deck build of the same plan,
// on a device that does nothing: BuildDoors with 64 doors, 2,000 objects and 40 damaged hardpoints (goal at
// most 5 % of a build) and RefreshShipState with an unchanged status hash (goal at most 1 %).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench/Figures.h"
#include "bench/NullDevice.h"
#include "render/world/WorldView.h"
#include "rhi/Device.h"

namespace {

using bench::NullDevice;

// 64 tiles in 16 blocks: a 12 x 12 room with four hardpoints (in the first ten blocks) and four flagged door
// tiles in its east wall, each to a one-tile alcove.
std::string Plan() {
  const int n = 64;
  std::vector<std::uint32_t> cells(static_cast<std::size_t>(n) * n, 384);
  auto set = [&](int x, int z, std::uint32_t w) { cells[static_cast<std::size_t>(z) * n + x] = w; };
  int block = 0;
  for (int bz = 0; bz < n; bz += 16)
    for (int bx = 0; bx < n; bx += 16, ++block) {
      for (int z = 1; z <= 12; ++z)
        for (int x = 1; x <= 12; ++x) set(bx + x, bz + z, 462);
      for (int z : {3, 6, 9, 12}) {
        set(bx + 13, bz + z, 480 | 0x10000);
        set(bx + 14, bz + z, 480);
      }
      if (block < 10)
        for (int k = 0; k < 4; ++k) set(bx + 3 + 6 * (k & 1), bz + 3 + 6 * (k >> 1), 385 + 4 * k + block % 4);
    }
  std::string s = "DCK1";
  for (int v : {1, n, n, n}) {
    s.push_back(static_cast<char>(v & 0xFF));
    s.push_back(static_cast<char>(v >> 8));
  }
  for (std::uint32_t c : cells)
    for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>(c >> (8 * i) & 0xFF));
  return s;
}

template <class F>
double Ms(F f) {
  const auto a = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - a).count();
}

struct Deck {
  NullDevice dev;
  rhi::Device* prev = rhi::g;
  render::WorldView v;
  Deck() {
    rhi::g = &dev;
    const std::string p = Plan();
    v.LoadDeckBytes(reinterpret_cast<const std::uint8_t*>(p.data()), p.size(), 1);
    v.consoleStatusFn = [](std::uint32_t) { return 1; };
    v.BuildDeck(0);
    // 2,000 objects on the shown deck, spread over its rooms.
    for (int i = 0; i < 2000; ++i) {
      net::DrawObject o;
      o.id = static_cast<std::uint32_t>(i + 1);
      o.kind = 5;
      o.x = 150 + static_cast<float>(i * 7 % 61) * 100 + static_cast<float>(i % 10) * 7;
      o.z = 150 + static_cast<float>(i * 13 % 61) * 100 + static_cast<float>(i % 7) * 9;
      v.objects.push_back(o);
    }
    v.ownPos = {32, 0, 32};
  }
  ~Deck() { rhi::g = prev; }
};

// Each step's own cost is its best time over the iterations (the rest is other work on the machine).
void BM_DoorsAgainstBuild(benchmark::State& state) {
  Deck d;
  double build = 1e9, doors = 1e9, t = 1;
  for (auto _ : state) {
    build = std::min(build, Ms([&] { d.v.BuildDeck(0); }));
    for (int i = 0; i < 20; ++i) {
      t += 1.0 / 60;
      doors = std::min(doors, Ms([&] { d.v.BuildDoors(t); }));
      d.v.doorSounds.clear();
    }
  }
  state.counters["doors_share"] = doors / build;
  std::printf(
      "BuildDoors (%zu doors, %zu objects, %zu damaged hardpoints): %.4f ms = %.2f %% of a build (%.3f ms; goal "
      "at most 5 %%)\n",
      d.v.deckDoors.size(), d.v.objects.size(), d.v.systemFixtures.size(), doors, 100 * doors / build, build);
}
BENCHMARK(BM_DoorsAgainstBuild)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_RefreshAgainstBuild(benchmark::State& state) {
  Deck d;
  double build = 1e9, refresh = 1e9;
  for (auto _ : state) {
    build = std::min(build, Ms([&] { d.v.BuildDeck(0); }));
    for (int i = 0; i < 20; ++i) refresh = std::min(refresh, Ms([&] { d.v.RefreshShipState(); }));
  }
  state.counters["refresh_share"] = refresh / build;
  std::printf("RefreshShipState, hash unchanged: %.5f ms = %.3f %% of a build (%.3f ms; goal at most 1 %%)\n", refresh,
              100 * refresh / build, build);
}
BENCHMARK(BM_RefreshAgainstBuild)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

int main(int argc, char** argv) {
  std::map<std::string, double> figures;
  if (!bench::RunFigures(argc, argv, figures)) return 1;
  benchmark::Shutdown();
  return 0;
}
