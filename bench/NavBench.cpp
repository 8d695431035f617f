// Right-click route planning on the largest surface grid a walk grid file can describe
// (65535 x 65535 cells), with a detailed region of terrain around the player.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "nav/Grid.h"
#include "nav/Route.h"

namespace {

constexpr int kSide = 65535;
constexpr int kCentre = 32768;
constexpr int kRegion = 2048;  // detailed terrain around the centre
constexpr int kNodes = 20000;

uint32_t Mix(uint32_t v) {
  v ^= v >> 16;
  v *= 0x7feb352d;
  v ^= v >> 15;
  v *= 0x846ca68b;
  v ^= v >> 16;
  return v;
}

struct World {
  nav::Grid grid;
  std::vector<std::pair<nav::Spot, nav::Spot>> clicks;
  std::vector<std::pair<nav::Spot, nav::Spot>> riverClicks;

  void Set(int x, int z, uint8_t c) {
    if (x >= 0 && z >= 0 && x < kSide && z < kSide) grid.cells[size_t(z) * kSide + x] = c;
  }
  uint8_t Get(int x, int z) const { return grid.cells[size_t(z) * kSide + x]; }
  void Rect(int x0, int z0, int x1, int z1, uint8_t c) {
    for (int z = z0; z <= z1; ++z)
      for (int x = x0; x <= x1; ++x) Set(x, z, c);
  }

  World() {
    grid.width = grid.height = grid.side = kSide;
    grid.cells.assign(size_t(kSide) * kSide, 1);
    const int lo = kCentre - kRegion / 2, hi = kCentre + kRegion / 2;
    uint32_t seed = 12345;
    auto rnd = [&](int n) { return int((seed = Mix(seed + 0x9e3779b9)) % uint32_t(n)); };
    // Rough ground, roads and rocks.
    for (int z = lo; z < hi; ++z)
      for (int x = lo; x < hi; ++x) {
        uint32_t h = Mix(uint32_t(x) * 73856093u ^ uint32_t(z) * 19349663u) % 1000;
        if (h < 60)
          Set(x, z, 0);
        else if (h < 110)
          Set(x, z, 2);
        else if (h < 130)
          Set(x, z, 3);
      }
    for (int i = 0; i < 40; ++i) Rect(lo + rnd(kRegion), lo, lo + rnd(kRegion) % 3 + 0, hi, 8);
    // Lakes.
    for (int i = 0; i < 60; ++i) {
      int cx = lo + rnd(kRegion), cz = lo + rnd(kRegion), r = 5 + rnd(30);
      for (int z = -r; z <= r; ++z)
        for (int x = -r; x <= r; ++x)
          if (x * x + z * z <= r * r) Set(cx + x, cz + z, 0);
    }
    // Long fences with a few gaps.
    for (int i = 0; i < 30; ++i) {
      int c = lo + rnd(kRegion), a = lo + rnd(kRegion / 2), len = 100 + rnd(600);
      bool alongX = rnd(2);
      for (int t = 0; t < len; ++t) {
        if (rnd(150) == 0) continue;
        if (alongX)
          Set(a + t, c, 0);
        else
          Set(c, a + t, 0);
      }
    }
    // Buildings: walls with a door, some locked (no door), floors of code 1 and 6.
    std::vector<std::array<int, 4>> houses;
    for (int i = 0; i < 400; ++i) {
      int w = 6 + rnd(40), d = 6 + rnd(40), x0 = lo + rnd(kRegion - 50), z0 = lo + rnd(kRegion - 50);
      Rect(x0, z0, x0 + w, z0 + d, 0);
      Rect(x0 + 1, z0 + 1, x0 + w - 1, z0 + d - 1, rnd(4) == 0 ? 6 : 1);
      if (rnd(3) != 0) Set(x0 + w / 2, z0, 4 + rnd(2) * 2 - 2 * (rnd(2)));  // door of code 2 or 4
      houses.push_back({x0, z0, w, d});
    }
    // Building interiors stamped over the terrain, as the registry does for the world view.
    for (size_t i = 0; i < houses.size(); i += 3) {
      const auto& hs = houses[i];
      for (int z = 0; z <= hs[3]; z += 1)
        for (int x = 0; x <= hs[2]; ++x)
          if ((x + z) % 7 == 0) grid.overrides[uint32_t((hs[1] + z) * kSide + hs[0] + x)] = (x == 0 || z == 0) ? 0 : 6;
    }
    grid.IndexOverrides();
    // Away from the player's area: a river of 3000 cells with one bridge 1400 cells from the
    // walker who stands on its east bank, on open ground.
    const int rx = kCentre + 8000;
    for (int z = kCentre - 1500; z < kCentre + 1500; ++z) Set(rx, z, 0);
    Set(rx, kCentre - 1400, 1);
    for (int z = kCentre - 30; z <= kCentre + 30; z += 6) {
      nav::Spot walker{100.0f * (rx + 6), 100.0f * kCentre};
      riverClicks.push_back({walker, {100.0f * rx, 100.0f * z + 20}});        // onto the water
      riverClicks.push_back({walker, {100.0f * (rx - 3), 100.0f * z + 20}});  // onto the far bank
      Set(rx - 10, z, 0);
      riverClicks.push_back({walker, {100.0f * (rx - 10), 100.0f * z + 20}});  // onto a rock there
    }
    // The player stands in the open near the centre.
    const int sx = kCentre, sz = kCentre;
    Rect(sx - 2, sz - 2, sx + 2, sz + 2, 1);
    nav::Spot from{100.0f * sx, 100.0f * sz};
    auto add = [&](int x, int z) {
      clicks.push_back({from, {100.0f * x + float(rnd(100) - 50), 100.0f * z + float(rnd(100) - 50)}});
    };
    // Clicks anywhere within view of the player: open ground, rocks, water, walls.
    for (int i = 0; i < 400; ++i) add(sx - 150 + rnd(301), sz - 150 + rnd(301));
    // Clicks on and inside buildings in view, locked ones included.
    for (const auto& h : houses) {
      if (std::abs(h[0] - sx) > 200 || std::abs(h[1] - sz) > 200) continue;
      add(h[0] + h[2] / 2, h[1] + h[3] / 2);
      add(h[0], h[1] + h[3] / 2);
      add(h[0] + h[2] / 2, h[1] + 1);
    }
    // Far clicks that run into the node limit.
    for (int i = 0; i < 20; ++i) add(sx - 600 + rnd(1201), sz - 600 + rnd(1201));
  }
};

World& TheWorld() {
  static World w;
  return w;
}

// Each iteration plans every click once. A click's own cost is its best time over the
// iterations (the rest is other work on the machine); reported are the worst and the median of
// those over the clicks, and the worst single time seen.
void RunClicks(benchmark::State& state, const std::vector<std::pair<nav::Spot, nav::Spot>>& clicks, const char* what) {
  World& w = TheWorld();
  std::vector<double> best(clicks.size(), 1e300);
  double seen = 0;
  size_t found = 0, runs = 0;
  for (auto _ : state) {
    for (size_t i = 0; i < clicks.size(); ++i) {
      nav::Pt reached;
      auto t0 = std::chrono::steady_clock::now();
      auto path = nav::RouteTo(w.grid, 0, clicks[i].first, clicks[i].second, kNodes, &reached, false);
      auto t1 = std::chrono::steady_clock::now();
      benchmark::DoNotOptimize(path.data());
      found += !path.empty();
      ++runs;
      double us = std::chrono::duration<double, std::micro>(t1 - t0).count();
      best[i] = std::min(best[i], us);
      seen = std::max(seen, us);
    }
  }
  std::vector<double> sorted = best;
  std::sort(sorted.begin(), sorted.end());
  const double worst = sorted.back(), median = sorted[sorted.size() / 2];
  state.counters["worst_us"] = worst;
  state.counters["median_us"] = median;
  state.counters["worst_seen_us"] = seen;
  state.counters["found"] = double(found) / double(runs);
  std::printf("RouteTo %s on %dx%d, %zu clicks, %d nodes: worst %.1f us, median %.1f us (worst single run %.1f us)\n",
              what, kSide, kSide, clicks.size(), kNodes, worst, median, seen);
}

void BM_RouteTo(benchmark::State& state) { RunClicks(state, TheWorld().clicks, "right-clicks in view"); }
BENCHMARK(BM_RouteTo)->Iterations(8)->Unit(benchmark::kMillisecond);

// Clicks on and across a river whose far bank lies beyond the node limit: each fallback cell over
// there costs a search to the limit, 24 of them for a rock on the far bank.
void BM_RouteToAcrossRiver(benchmark::State& state) { RunClicks(state, TheWorld().riverClicks, "onto a river"); }
BENCHMARK(BM_RouteToAcrossRiver)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
