// The field window over 2,000 objects, 75 of them within its radius (rebuilt, sorted and the nearest 60 drawn every
// frame), against a headless frame that only takes the same object copy, in the same run; printed as their ratio
// (goal: within 4).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench/Figures.h"
#include "bench/Paired.h"
#include "net/Session.h"
#include "tests/support/ImGuiHarness.h"
#include "ui/windows/Windows.h"

namespace {

constexpr int kObjects = 2000;
constexpr int kInRange = 75;

void Put(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Objects of kinds 1, 3 and 5 around the player at (0, 0): kInRange of kinds 1 and 3 within 9 tiles, the others
// from 12 to 80 tiles out.
void Fill(net::Session& s) {
  std::uint32_t seed = 12345;
  auto next = [&] { return seed = seed * 1103515245u + 12345u; };
  for (int i = 0; i < kObjects; ++i) {
    std::vector<std::uint8_t> p(8 + 200, 0);
    const std::uint32_t kinds[] = {1, 3, 5};
    const bool near = i < kInRange;
    const double angle = (next() % 6283) / 1000.0;
    const double tiles = near ? (next() % 900) / 100.0 : 12 + (next() % 6800) / 100.0;
    Put(p, 0, near ? kinds[i % 2] : kinds[i % 3]);
    Put(p, 4, static_cast<std::uint32_t>(1000 + i));
    Put(p, 8 + 24, static_cast<std::uint32_t>(static_cast<std::int32_t>(std::lround(100 * tiles * std::cos(angle)))));
    Put(p, 8 + 32, static_cast<std::uint32_t>(static_cast<std::int32_t>(std::lround(100 * tiles * std::sin(angle)))));
    Put(p, 8 + 132, 6000 + next() % 50);
    s.world.Record(115, p);
  }
}

void BM_Field(benchmark::State& state) {
  test::ImGuiHarness ui(1280, 1000);
  ui.Record(false);
  net::Session session;
  Fill(session);
  ui::ShipSide side;
  bool open = true;
  const test::ImGuiHarness::Draw window = [&] { side.Field(session, 1.0f, &open); };
  std::size_t copied = 0;
  const test::ImGuiHarness::Draw copy = [&] { copied += session.world.Objects().size(); };
  bench::Alternate(state, ui, window, copy, "window_ms", "copy_ms");
  benchmark::DoNotOptimize(copied);
}
BENCHMARK(BM_Field)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

int main(int argc, char** argv) {
  std::map<std::string, double> figures;
  if (!bench::RunFigures(argc, argv, figures)) return 1;
  if (figures.count("ratio"))
    std::printf(
        "Field: the window over %d objects (%d in range) takes %.3f ms a frame, %.2fx the %.3f ms of a frame that only "
        "copies them (goal: within 4)\n",
        kObjects, kInRange, figures["window_ms"], figures["ratio"], figures["copy_ms"]);
  benchmark::Shutdown();
  return 0;
}
