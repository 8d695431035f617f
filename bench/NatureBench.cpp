// CPU cost of the vegetation library's start-up work (atlas painting, the mip chain with its coverage
// correction, the 42 meshes) against a baseline of the same run: one copy of the 16 MB float canvas.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <vector>

#include "render/world/NatureBuild.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

// The canvas is created before the first clock reading, so its set-up stays out of the reported
// figures. Each span starts at the reading that ended the one before it, so work added between two
// readings counts towards that phase.
void BM_NatureInitWork(benchmark::State& state) {
  double copy = 0, paint = 0, levels = 0, meshes = 0, cell[4] = {0, 0, 0, 0};
  int runs = 0;
  for (auto _ : state) {
    render::veg::Canvas cv;
    const auto t0 = Clock::now();
    // The baseline covers allocating the second canvas as well as copying it; DoNotOptimize keeps
    // the compiler from dropping the unused copy.
    render::veg::Canvas dup = cv;
    benchmark::DoNotOptimize(dup.px.data());
    const auto t1 = Clock::now();
    for (int c = 0; c < 4; ++c) {
      const auto c0 = Clock::now();
      render::veg::PaintCell(cv, c);
      cell[c] += Ms(c0, Clock::now());
    }
    // Runs once all four cells are painted and counts towards paint but not cell, so the printed
    // cell times add up to less than paint.
    for (int c = 0; c < 4; ++c) render::veg::FillTransparent(cv, c);
    const auto t2 = Clock::now();
    const auto lv = render::veg::AtlasLevels(cv, nullptr);
    benchmark::DoNotOptimize(lv.data());
    const auto t3 = Clock::now();
    std::size_t n = 0;
    // 7 x 3 x 2 gives the 42 meshes. Each is freed within the timed span, and summing the vertex
    // counts gives the loop a result that must be kept.
    for (int k = 0; k < 7; ++k)
      for (int v = 0; v < 3; ++v)
        for (int l = 0; l < 2; ++l) n += render::veg::BuildMesh(k, v, l).vertices.size();
    benchmark::DoNotOptimize(n);
    const auto t4 = Clock::now();
    copy += Ms(t0, t1);
    paint += Ms(t1, t2);
    levels += Ms(t2, t3);
    meshes += Ms(t3, t4);
    ++runs;
  }
  copy /= runs;
  paint /= runs;
  levels /= runs;
  meshes /= runs;
  // The copy is left out, being the yardstick: a total of 120 ms against a 4 ms copy prints 30.0
  // x.
  const double total = paint + levels + meshes;
  for (double& c : cell) c /= runs;
  state.counters["paint_ms"] = paint;
  state.counters["levels_ms"] = levels;
  state.counters["meshes_ms"] = meshes;
  state.counters["canvas_copy_ms"] = copy;
  std::printf(
      "vegetation start-up work: %.1f ms (paint %.1f: cells %.1f %.1f %.1f %.1f; levels %.1f; meshes %.1f), %.1f x one "
      "canvas copy (%.2f ms)\n",
      total, paint, cell[0], cell[1], cell[2], cell[3], levels, meshes, copy > 0 ? total / copy : 0.0, copy);
}

BENCHMARK(BM_NatureInitWork)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
