// The hull generators. The procedural hull of every class 0-999 against lofting its main hull's 31 x 20 rings alone
// (goal at most 6x per class), with the slowest class in ms (a new class is built inside the frame that first shows
// it); the deck-plan hull of a 128-tile plan against the same pattern on 64 tiles (its passes are linear in N x N,
// so the goal is at most 4.5x).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "render/space/HullBuild.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point a) { return std::chrono::duration<double, std::milli>(Clock::now() - a).count(); }

std::vector<render::hull::Ring> MainRings() {
  std::vector<render::hull::Ring> rings(31);
  for (int i = 0; i <= 30; ++i)
    for (int j = 0; j < 20; ++j) {
      const float th = render::hull::kTurn * static_cast<float>(j) / 20;
      rings[i].push_back({std::cos(th), std::sin(th), static_cast<float>(i)});
    }
  return rings;
}

void BM_GenShipAgainstMainHull(benchmark::State& state) {
  const std::vector<render::hull::Ring> rings = MainRings();
  // Each class's cost is its best time over the iterations (the rest is other work on the machine).
  double bestLoft = 1e9, bestAll = 1e9;
  std::vector<double> best(1000, 1e9);
  for (auto _ : state) {
    Clock::time_point a = Clock::now();
    for (int k = 0; k < 100; ++k) {
      render::hull::B b;
      b.Loft(rings, {0.64f, 0.66f, 0.70f}, 0, true, false, 2);
      benchmark::DoNotOptimize(b.verts.data());
    }
    bestLoft = std::min(bestLoft, Ms(a) / 100);
    const Clock::time_point all = Clock::now();
    for (std::uint32_t cls = 0; cls < 1000; ++cls) {
      a = Clock::now();
      render::hull::B b;
      float length;
      std::vector<render::HullMount> mounts;
      render::hull::GenShip(b, cls, &length, &mounts);
      benchmark::DoNotOptimize(b.verts.data());
      best[cls] = std::min(best[cls], Ms(a));
    }
    bestAll = std::min(bestAll, Ms(all));
  }
  const auto worst = std::max_element(best.begin(), best.end());
  const double slowest = *worst;
  const auto slowestClass = static_cast<unsigned>(worst - best.begin());
  const double ratio = bestAll / 1000 / bestLoft;
  state.counters["ratio_per_class"] = ratio;
  state.counters["slowest_ms"] = slowest;
  std::printf(
      "GenShip per class / main hull loft: %.2fx (goal at most 6x); classes 0-999 in %.1f ms; slowest class %u "
      "%.3f ms = %.3f of a 16.7 ms frame\n",
      ratio, bestAll, slowestClass, slowest, slowest / 16.7);
}
BENCHMARK(BM_GenShipAgainstMainHull)->Unit(benchmark::kMillisecond)->Iterations(5);

// Three decks of blocks of 16 tiles: a room, a smaller room of another type behind walls, corridors, one weapon
// hardpoint and one blocked tile against the space outside per block.
std::string Plan(int n) {
  const int decks = 3;
  std::vector<std::uint32_t> cells(static_cast<std::size_t>(n) * n * decks, 0);
  auto set = [&](int d, int x, int z, std::uint32_t w) {
    cells[static_cast<std::size_t>(z) * n * decks + static_cast<std::size_t>(d) * n + x] = w;
  };
  for (int d = 0; d < decks; ++d)
    for (int bz = 0; bz < n; bz += 16)
      for (int bx = 0; bx < n; bx += 16) {
        for (int z = 0; z < 16; ++z)
          for (int x = 0; x < 16; ++x) set(d, bx + x, bz + z, 384);
        for (int z = 1; z <= 7; ++z)
          for (int x = 1; x <= 7; ++x) set(d, bx + x, bz + z, 460);
        for (int z = 2; z <= 6; ++z)
          for (int x = 10; x <= 14; ++x) set(d, bx + x, bz + z, 462);
        for (int x = 8; x <= 9; ++x) set(d, bx + x, bz + 4, 480);
        for (int z = 8; z <= 15; ++z)
          for (int x = 3; x <= 4; ++x) set(d, bx + x, bz + z, 480);
        set(d, bx + 4, bz + 4, 385 + static_cast<std::uint32_t>(d));
      }
  std::string s = "DCK1";
  for (int v : {decks, n, n * decks, n}) {
    s.push_back(static_cast<char>(v & 0xFF));
    s.push_back(static_cast<char>(v >> 8));
  }
  for (std::uint32_t c : cells)
    for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>(c >> (8 * i) & 0xFF));
  return s;
}

double DeckHullMs(const std::string& plan) {
  const Clock::time_point a = Clock::now();
  render::hull::B b;
  render::hull::DeckHullOut out;
  std::vector<render::HullMount> mounts;
  render::hull::GenDeckHullBytes(b, reinterpret_cast<const std::uint8_t*>(plan.data()), plan.size(), 1, &out, &mounts);
  benchmark::DoNotOptimize(b.verts.data());
  return Ms(a);
}

void BM_DeckHull128Against64(benchmark::State& state) {
  const std::string a = Plan(64), b = Plan(128);
  double best64 = 1e9, best128 = 1e9;
  for (auto _ : state) {
    best64 = std::min(best64, DeckHullMs(a));
    best128 = std::min(best128, DeckHullMs(b));
  }
  const double ratio = best128 / best64;
  state.counters["ratio_to_64"] = ratio;
  state.counters["ms_64"] = best64;
  std::printf("GenDeckHull 128 tiles / 64 tiles: %.2fx (goal at most 4.5x); 64 tiles %.2f ms, 128 tiles %.2f ms\n",
              ratio, best64, best128);
}
BENCHMARK(BM_DeckHull128Against64)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
