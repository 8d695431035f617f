// The star map with 100,000 systems: its label pass and Click, each against one plain projection sweep of the
// same systems (every position relative to the centre through the view-projection to a screen point) in the
// same run. Goals: labels at most 2x, Click at most 1.5x.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "bench/NullDevice.h"
#include "render/space/StarMap.h"
#include "rhi/Device.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kSystems = 100000;
constexpr int kW = 1920, kH = 1080;

std::uint32_t Mix(std::uint32_t v) {
  v ^= v >> 16;
  v *= 0x7feb352d;
  v ^= v >> 15;
  v *= 0x846ca68b;
  v ^= v >> 16;
  return v;
}

// A disc galaxy of 1000 ly across and 50 ly thick, the camera orbiting its middle (a few hundred label
// candidates within half the camera distance).
void Fill(render::StarMap& m) {
  std::uint32_t seed = 7;
  auto unit = [&] { return static_cast<double>((seed = Mix(seed + 0x9e3779b9)) % 1000000) / 1e6; };
  for (int i = 0; i < kSystems; ++i) {
    const double a = unit() * 6.283185307, r = 500 * std::sqrt(unit());
    m.ids.push_back(static_cast<std::uint32_t>(i + 1));
    m.names.push_back("System " + std::to_string(i));
    m.classes.push_back("G2V");
    m.xs.push_back(r * std::cos(a));
    m.ys.push_back(50 * (unit() - 0.5));
    m.zs.push_back(r * std::sin(a));
  }
  m.centre[0] = 20;
  m.centre[1] = 1;
  m.centre[2] = -30;
}

// The plain sweep: every system through viewProj to its screen point.
double Sweep(const render::StarMap& m) {
  const float* vp = m.viewProj;
  double sum = 0;
  for (std::size_t i = 0; i < m.xs.size(); ++i) {
    const float x = static_cast<float>(m.xs[i] - m.centre[0]), y = static_cast<float>(m.ys[i] - m.centre[1]),
                z = static_cast<float>(m.zs[i] - m.centre[2]);
    const float cx = vp[0] * x + vp[4] * y + vp[8] * z + vp[12];
    const float cy = vp[1] * x + vp[5] * y + vp[9] * z + vp[13];
    const float cw = vp[3] * x + vp[7] * y + vp[11] * z + vp[15];
    if (cw < 0.1f) continue;
    sum += kW * (cx / cw * 0.5f + 0.5f) + kH * (1 - (cy / cw * 0.5f + 0.5f));
  }
  return sum;
}

template <typename F>
double Best(int rounds, F f) {
  double best = 1e9;
  for (int r = 0; r < rounds; ++r) {
    const Clock::time_point a = Clock::now();
    f();
    best = std::min(best, std::chrono::duration<double, std::milli>(Clock::now() - a).count());
  }
  return best;
}

void BM_StarMap100k(benchmark::State& state) {
  bench::NullDevice dev;
  rhi::Device* prev = rhi::g;
  rhi::g = &dev;
  render::StarMap m;
  Fill(m);
  m.program = 1;
  std::vector<render::ScreenLabel> labels;
  m.Draw(kW, kH, 1.0, true, 20, 1, -30, 500, &labels);
  std::size_t made = labels.size();
  double sweep = 1e9, label = 1e9, click = 1e9, sink = 0;
  for (auto _ : state) {
    sweep = std::min(sweep, Best(20, [&] { sink += Sweep(m); }));
    label = std::min(label, Best(20, [&] {
                       labels.clear();
                       m.Labels(true, 20, 1, -30, 500, labels);
                     }));
    click = std::min(click, Best(20, [&] { sink += m.Click(kW * 0.5f + 3, kH * 0.5f - 2, kW, kH); }));
  }
  rhi::g = prev;
  benchmark::DoNotOptimize(sink);
  state.counters["labels_to_sweep"] = label / sweep;
  state.counters["click_to_sweep"] = click / sweep;
  state.counters["sweep_ms"] = sweep;
  std::printf(
      "Star map %d systems: label pass %.3f ms = %.2fx a projection sweep (goal at most 2x, %zu labels); Click "
      "%.3f ms = %.2fx (goal at most 1.5x); sweep %.3f ms\n",
      kSystems, label, label / sweep, made, click, click / sweep, sweep);
}
BENCHMARK(BM_StarMap100k)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
