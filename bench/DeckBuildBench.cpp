// The deck mesher on a device that does nothing: a 128-tile deck of repeated bridges, rooms and corridors
// against the same pattern on 64 tiles (the build walks the level a fixed number of times, so the
// goal is at most 4.5x), and the 64-tile build in ms against a 16.7 ms frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/NullDevice.h"
#include "render/world/WorldView.h"
#include "rhi/Device.h"

namespace {

using bench::NullDevice;

// Blocks of 16 tiles: a 7 x 7 bridge (a captain's chair with helm and tactical consoles before it) and a
// 5 x 5 room of other types with a row of three consoles against its wall, behind one-tile walls, a
// one-wide corridor along x between them with a flagged door tile, and a two-wide corridor along z.
std::string Plan(int n) {
  std::vector<std::uint32_t> cells(static_cast<std::size_t>(n) * n, 384);
  auto set = [&](int x, int z, std::uint32_t w) { cells[static_cast<std::size_t>(z) * n + x] = w; };
  for (int bz = 0; bz < n; bz += 16)
    for (int bx = 0; bx < n; bx += 16) {
      for (int z = 1; z <= 7; ++z)
        for (int x = 1; x <= 7; ++x) set(bx + x, bz + z, 460);
      for (int z = 2; z <= 6; ++z)
        for (int x = 10; x <= 14; ++x) set(bx + x, bz + z, 462 + 2 * ((bx + bz) / 16 % 3));
      for (int x = 8; x <= 9; ++x) set(bx + x, bz + 4, 480);
      set(bx + 8, bz + 4, 480 | 0x10000);
      for (int z = 8; z <= 15; ++z)
        for (int x = 3; x <= 4; ++x) set(bx + x, bz + z, 480);
      set(bx + 4, bz + 3, 486);
      set(bx + 3, bz + 5, 487);
      set(bx + 5, bz + 5, 488);
      for (int x = 11; x <= 13; ++x) set(bx + x, bz + 2, 483);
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

double BuildMs(render::WorldView& v) {
  const auto a = std::chrono::steady_clock::now();
  v.BuildDeck(0);
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - a).count();
}

void BM_Deck128Against64(benchmark::State& state) {
  NullDevice dev;
  rhi::Device* prev = rhi::g;
  rhi::g = &dev;
  render::WorldView small, large;
  const std::string a = Plan(64), b = Plan(128);
  small.LoadDeckBytes(reinterpret_cast<const std::uint8_t*>(a.data()), a.size(), 1);
  large.LoadDeckBytes(reinterpret_cast<const std::uint8_t*>(b.data()), b.size(), 1);
  BuildMs(small);
  BuildMs(large);
  // Each build's own cost is its best time over the iterations (the rest is other work on the machine).
  double best64 = 1e9, best128 = 1e9;
  for (auto _ : state) {
    best64 = std::min(best64, BuildMs(small));
    best128 = std::min(best128, BuildMs(large));
  }
  rhi::g = prev;
  const double ratio = best128 / best64;
  state.counters["ratio_to_64"] = ratio;
  state.counters["ms_64"] = best64;
  std::printf(
      "BuildDeck 128 tiles / 64 tiles: %.2fx (goal at most 4.5x); 64 tiles: %.2f ms = %.2f of a 16.7 ms frame\n", ratio,
      best64, best64 / 16.7);
}
BENCHMARK(BM_Deck128Against64)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
