// World frames on the GL device at 640 x 400 (run under Xvfb): a steady ground frame against a
// sky-only frame, and a near plus far terrain rebuild against a steady ground frame. Each
// figure is printed as a ratio to its baseline measured in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

#include "bench/WorldGL.h"
#include "render/world/WorldView.h"
#include "rhi/Device.h"

namespace {

using bench::Context;
using bench::Frame;
using bench::kH;
using bench::kW;
using bench::MeanFrame;

// A 512 x 512 map of hills with a shore, the camera over its middle at noon.
void Prepare(render::WorldView& v, bool ground) {
  v.hourSwitch = [] { return static_cast<const char*>(nullptr); };
  v.gfx.classic = false;
  v.gfx.hour = 12;
  v.followOwn = false;
  v.Init();
  v.focus = {256, 4, 256};
  v.tilt = 0.35f;
  v.distance = 40;
  if (!ground) return;
  const int n = 512;
  v.mapW = v.mapH = n;
  v.heights.resize(static_cast<std::size_t>(n) * n);
  v.tiles.assign(static_cast<std::size_t>(n) * n, 120);
  for (int z = 0; z < n; ++z)
    for (int x = 0; x < n; ++x)
      v.heights[static_cast<std::size_t>(z) * n + x] = static_cast<std::uint16_t>(
          std::max(0.0, 150 + (x - 200) * 3 + 120 * std::sin(x * 0.15) * std::cos(z * 0.11)));
  render::g_seaH = 250;
}

void BM_GroundFrameVsSky(benchmark::State& state) {
  if (!Context().ok) {
    state.SkipWithError("no GL context (run under Xvfb)");
    return;
  }
  render::WorldView sky, ground;
  Prepare(sky, false);
  Prepare(ground, true);
  const double base = MeanFrame(sky, 20);
  MeanFrame(ground, 3);
  double sum = 0;
  int n = 0;
  for (auto _ : state) {
    sum += Frame(ground, 102 + n * 0.016);
    ++n;
  }
  const double ratio = sum / n / base;
  state.counters["ratio_to_sky"] = ratio;
  std::printf("steady ground frame / sky-only frame: %.2fx (goal within 3x)\n", ratio);
}
BENCHMARK(BM_GroundFrameVsSky)->Unit(benchmark::kMillisecond)->Iterations(40);

void BM_RebuildVsSteadyFrame(benchmark::State& state) {
  if (!Context().ok) {
    state.SkipWithError("no GL context (run under Xvfb)");
    return;
  }
  render::WorldView v;
  Prepare(v, true);
  const double base = MeanFrame(v, 20);
  double sum = 0;
  int n = 0;
  for (auto _ : state) {
    const auto a = std::chrono::steady_clock::now();
    v.BuildTerrain(256 + (n % 2), 256);
    rhi::g->Finish();
    sum += std::chrono::duration<double>(std::chrono::steady_clock::now() - a).count();
    ++n;
  }
  const double ratio = sum / n / base;
  state.counters["ratio_to_frame"] = ratio;
  std::printf("near + far rebuild / steady ground frame: %.2fx (goal within 2x)\n", ratio);
}
BENCHMARK(BM_RebuildVsSteadyFrame)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
