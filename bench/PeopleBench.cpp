// render::BuildBody of every race, sex and detail (the 40 bodies a run can build), against the low-detail Terran
// male built in the same iterations; printed as their ratio, as the high/low detail time ratio over their vertex
// ratio (the cost should follow the vertex count), and as the frames of 16.7 ms that a first high-detail body costs.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench/Figures.h"
#include "render/people/Body.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kFrameMs = 16.7;

double Build(const render::RaceDef& race, int sex, int detail, std::size_t* verts) {
  const auto t0 = Clock::now();
  render::BodyMesh b = render::BuildBody(race, sex, detail);
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
  benchmark::DoNotOptimize(b.verts.data());
  if (verts) *verts += b.verts.size();
  return ms;
}

void BM_FortyBodiesAgainstTerranMale(benchmark::State& state) {
  double baseMs = 0, lowMs = 0, highMs = 0, worstHighMs = 0;
  std::size_t lowVerts = 0, highVerts = 0;
  for (auto _ : state) {
    baseMs += Build(render::kRaces[0], 0, 0, nullptr);
    lowVerts = highVerts = 0;
    for (const render::RaceDef& race : render::kRaces)
      for (int sex = 0; sex < 2; ++sex) {
        lowMs += Build(race, sex, 0, &lowVerts);
        const double high = Build(race, sex, 1, &highVerts);
        highMs += high;
        worstHighMs = std::max(worstHighMs, high);
      }
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["total_ms"] = (lowMs + highMs) / n;
  state.counters["baseline_ms"] = baseMs / n;
  state.counters["ratio"] = (lowMs + highMs) / baseMs;
  state.counters["linearity"] = (highMs / lowMs) / (static_cast<double>(highVerts) / static_cast<double>(lowVerts));
  state.counters["high_frames"] = highMs / n / 20 / kFrameMs;
  state.counters["worst_high_frames"] = worstHighMs / kFrameMs;
}
BENCHMARK(BM_FortyBodiesAgainstTerranMale)->Unit(benchmark::kMillisecond)->MinTime(2.0);
}  // namespace

int main(int argc, char** argv) {
  std::map<std::string, double> figures;
  if (!bench::RunFigures(argc, argv, figures)) return 1;
  if (figures.count("ratio"))
    std::printf(
        "People: the 40 bodies take %.1f ms, %.1fx the low-detail Terran male (%.2f ms); high/low detail time ratio "
        "is %.2fx their vertex ratio (goal: at most 1.25); a first high-detail body costs %.2f frames of %.1f ms "
        "(worst %.2f)\n",
        figures["total_ms"], figures["ratio"], figures["baseline_ms"], figures["linearity"], figures["high_frames"],
        kFrameMs, figures["worst_high_frames"]);
  benchmark::Shutdown();
  return 0;
}
