// The orbited planet's mesh: BuildPlanetInto at 6 subdivisions (40962 generator samples and the upload to a device
// that does nothing) against subdividing the icosahedron 6 times alone; the build runs inside the frame that first
// shows the planet, so its time is also given against a 16.7 ms frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "bench/NullDevice.h"
#include "render/space/PlanetLook.h"
#include "render/space/SpaceView.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point a) { return std::chrono::duration<double, std::milli>(Clock::now() - a).count(); }

void BM_BuildPlanetAgainstSubdivision(benchmark::State& state) {
  bench::NullDevice dev;
  rhi::Device* prev = rhi::g;
  rhi::g = &dev;
  render::SpaceView view;
  render::SpaceView::Mesh mesh;
  // Each figure is the best over the iterations (the rest is other work on the machine).
  double bestSplit = 1e9, bestBuild = 1e9;
  std::uint32_t id = 1;
  for (auto _ : state) {
    Clock::time_point a = Clock::now();
    std::vector<Vec3> verts;
    std::vector<std::uint32_t> tris;
    render::planet::Icosphere(6, &verts, &tris);
    benchmark::DoNotOptimize(verts.data());
    bestSplit = std::min(bestSplit, Ms(a));
    a = Clock::now();
    view.BuildPlanetInto(id++, 6, 420, mesh);
    bestBuild = std::min(bestBuild, Ms(a));
  }
  rhi::g = prev;
  const double ratio = bestBuild / bestSplit;
  state.counters["ratio"] = ratio;
  state.counters["build_ms"] = bestBuild;
  std::printf(
      "BuildPlanetInto(6) / subdivision alone: %.2fx; build %.2f ms, subdivision %.2f ms; build = %.2f of a 16.7 ms "
      "frame\n",
      ratio, bestBuild, bestSplit, bestBuild / 16.7);
}
BENCHMARK(BM_BuildPlanetAgainstSubdivision)->Unit(benchmark::kMillisecond)->Iterations(8);

}  // namespace
