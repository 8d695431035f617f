// The deck map's path finder corner to corner on an open 2000 x 2000 plan (the largest it searches) against one pass
// asking every tile of the plan whether it is walkable, in the same run; the ratio of the two is printed at the end
// (goal: within 8x).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>

#include "bench/Figures.h"
#include "ui/windows/Terminal.h"

namespace {

constexpr int kSide = 2000;

const ui::TermWindow::Deck& Open() {
  static const ui::TermWindow::Deck d = [] {
    ui::TermWindow::Deck p;
    p.x0 = -700;
    p.z0 = 300;
    p.width = p.height = kSide;
    p.rows.assign(kSide, std::string(kSide, '.'));
    return p;
  }();
  return d;
}

int WalkAll(const ui::TermWindow::Deck& d) {
  int n = 0;
  for (int z = d.z0; z < d.z0 + d.height; ++z)
    for (int x = d.x0; x < d.x0 + d.width; ++x) n += d.Walk(x, z);
  return n;
}

ui::TermWindow::Steps CornerToCorner(const ui::TermWindow::Deck& d) {
  return d.Path(d.x0, d.z0, d.x0 + d.width - 1, d.z0 + d.height - 1);
}

void BM_Path_2000(benchmark::State& state) {
  for (auto _ : state) {
    ui::TermWindow::Steps p = CornerToCorner(Open());
    benchmark::DoNotOptimize(p.data());
  }
}

void BM_WalkEveryTile_2000(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(WalkAll(Open()));
}

// Both in turn within each iteration, so that both see the same load of the machine.
void BM_Both_2000(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  Clock::duration path{}, walk{};
  std::size_t steps = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    ui::TermWindow::Steps p = CornerToCorner(Open());
    benchmark::DoNotOptimize(p.data());
    const auto t1 = Clock::now();
    benchmark::DoNotOptimize(WalkAll(Open()));
    const auto t2 = Clock::now();
    path += t1 - t0;
    walk += t2 - t1;
    steps = p.size();
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["path_ms"] = std::chrono::duration<double, std::milli>(path).count() / n;
  state.counters["walk_ms"] = std::chrono::duration<double, std::milli>(walk).count() / n;
  state.counters["steps"] = static_cast<double>(steps);
  state.counters["ratio"] = static_cast<double>(path.count()) / static_cast<double>(walk.count());
}

BENCHMARK(BM_Path_2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WalkEveryTile_2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Both_2000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  std::map<std::string, double> figures;
  if (!bench::RunFigures(argc, argv, figures)) return 1;
  if (figures.count("ratio"))
    std::printf(
        "the path from corner to corner of an open 2000 x 2000 deck (%.0f positions) takes %.2fx the time of asking "
        "every tile whether it is walkable (goal: within 8x)\n",
        figures["steps"], figures["ratio"]);
  benchmark::Shutdown();
  return 0;
}
