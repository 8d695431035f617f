// The same noon ground scene on the GL device at 640 x 400 (run under Xvfb) with and without
// the two shadow cascades; the figure is the ratio of the two, measured in the same run.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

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

// A 256 x 256 map of hills with a grid of posts, the camera over its middle at noon.
void Prepare(render::WorldView& v, bool shadows) {
  v.hourSwitch = [] { return static_cast<const char*>(nullptr); };
  v.gfx.classic = false;
  v.gfx.hour = 12;
  v.gfx.shadows = shadows;
  v.followOwn = false;
  v.Init();
  const int n = 256;
  v.mapW = v.mapH = n;
  v.heights.resize(static_cast<std::size_t>(n) * n);
  v.tiles.assign(static_cast<std::size_t>(n) * n, 120);
  for (int z = 0; z < n; ++z)
    for (int x = 0; x < n; ++x)
      v.heights[static_cast<std::size_t>(z) * n + x] =
          static_cast<std::uint16_t>(400 + 120 * std::sin(x * 0.15) * std::cos(z * 0.11));
  render::g_seaH = 250;
  v.focus = {128, 4, 128};
  v.tilt = 0.5f;
  v.distance = 20;
  v.propsCentre = {128, 128};
  for (int i = 0; i < 12; ++i)
    for (int j = 0; j < 12; ++j) {
      render::WorldView::Prop p;
      p.kind = 3;
      p.x = 112.5f + 3 * i;
      p.z = 112.5f + 3 * j;
      p.y = v.MeshHeight(p.x, p.z);
      v.props.push_back(p);
    }
}

// CPU seconds of the whole process so far, the device's worker threads included.
double CpuSeconds() {
  rusage r{};
  getrusage(RUSAGE_SELF, &r);
  return static_cast<double>(r.ru_utime.tv_sec + r.ru_stime.tv_sec) +
         1e-6 * static_cast<double>(r.ru_utime.tv_usec + r.ru_stime.tv_usec);
}

// A frame with the props kept around the middle.
double ShadowFrame(render::WorldView& v, double t) {
  v.propsCentre = {128, 128};
  return Frame(v, t);
}

void BM_ShadowsVsNone(benchmark::State& state) {
  if (!Context().ok) {
    state.SkipWithError("no GL context (run under Xvfb)");
    return;
  }
  render::WorldView plain, shadowed;
  Prepare(plain, false);
  Prepare(shadowed, true);
  for (int i = 0; i < 3; ++i) ShadowFrame(plain, 100 + i * 0.016), ShadowFrame(shadowed, 100 + i * 0.016);
  // Alternate the two so a busy machine slows both alike.
  double withS = 0, without = 0, cpuWith = 0, cpuWithout = 0;
  int n = 0;
  for (auto _ : state) {
    const double c0 = CpuSeconds();
    without += ShadowFrame(plain, 101 + n * 0.016);
    const double c1 = CpuSeconds();
    withS += ShadowFrame(shadowed, 101 + n * 0.016);
    cpuWithout += c1 - c0;
    cpuWith += CpuSeconds() - c1;
    ++n;
  }
  const double ratio = withS / without;
  state.counters["ratio_to_no_shadows"] = ratio;
  std::printf("frame with shadows / without: %.2fx (goal at most 2x; %.1f ms / %.1f ms)\n", ratio, withS / n * 1e3,
              without / n * 1e3);
  // The CPU time of all threads drifts less than the wall time on a busy machine.
  std::printf("CPU time with shadows / without: %.2fx (%.1f ms / %.1f ms)\n", cpuWith / cpuWithout, cpuWith / n * 1e3,
              cpuWithout / n * 1e3);
}
BENCHMARK(BM_ShadowsVsNone)->Unit(benchmark::kMillisecond)->Iterations(30);

}  // namespace
