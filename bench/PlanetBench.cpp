// A busy planet frame on the GL device at 640 x 400 (run under Xvfb): 2,000 objects (300 of them
// walking people), procedural props at the default tree distance and grass, against the same map
// and camera with objects, props and grass off; the props plus grass rebuild against a steady
// frame; and a camera inside a crowd, the colour pass leaving out what it cannot see against it
// drawing everything. Each figure is printed as a ratio to its baseline measured in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "bench/WorldGL.h"
#include "gen/Planet.h"
#include "render/world/WorldView.h"
#include "rhi/Device.h"

namespace {

using bench::Context;
using bench::Frame;
using bench::kH;
using bench::kW;
using bench::MeanFrame;

// 2,000 objects on a 45-wide grid 0.9 tiles apart around the map's middle; people are the first 300 (walking) or,
// for a crowd, every seventh object (standing).
std::vector<net::DrawObject> Objects(bool crowd = false) {
  std::vector<net::DrawObject> list;
  for (std::uint32_t i = 0; i < 2000; ++i) {
    net::DrawObject o;
    o.id = i + 2;
    const bool person = crowd ? i % 7 == 0 : i < 300;
    o.kind = person ? 5 : 1;
    o.model = person ? 11001 + i % 20 : 18000 + i % 50;
    o.x = 25600 + static_cast<float>(i % 45) * 90 - 2000;
    o.z = 25600 + static_cast<float>(i / 45) * 90 - 2000;
    o.map = 9990;
    if (o.kind == 5 && !crowd) {
      o.hasWalk = true;
      o.walkSerial = 1;
      o.destX = static_cast<net::i32>(o.x) + 3000;
      o.destZ = static_cast<net::i32>(o.z);
    }
    list.push_back(o);
  }
  return list;
}

// A 512 x 512 planet map of hills (no fresh-planet marker), the camera over its middle at noon.
void Prepare(render::WorldView& v, bool busy) {
  v.hourSwitch = [] { return static_cast<const char*>(nullptr); };
  v.gfx.classic = false;
  v.gfx.hour = 12;
  v.gfx.grass = busy;
  v.noProps = !busy;
  v.followOwn = false;
  v.Init();
  v.focus = {256, 8, 256};
  v.tilt = 0.35f;
  v.distance = 40;
  const int n = 512;
  v.mapW = v.mapH = n;
  v.heights.resize(static_cast<std::size_t>(n) * n);
  v.tiles.assign(static_cast<std::size_t>(n) * n, 120);
  for (int z = 0; z < n; ++z)
    for (int x = 0; x < n; ++x)
      v.heights[static_cast<std::size_t>(z) * n + x] =
          static_cast<std::uint16_t>(700 + 120 * std::sin(x * 0.15) * std::cos(z * 0.11));
  render::g_seaH = 250;
  gen::PlanetParams p;
  p.seed = 1;
  p.shiftZ = -200;  // the middle of the map near the equator
  v.planet = std::make_shared<gen::Planet>(p);
  if (busy) v.SetObjects(Objects(), 25600, 700, 25600);
}

void BM_BusyPlanetVsBare(benchmark::State& state) {
  if (!Context().ok) {
    state.SkipWithError("no GL context (run under Xvfb)");
    return;
  }
  render::WorldView bare, busy;
  Prepare(bare, false);
  Prepare(busy, true);
  const double base = MeanFrame(bare, 10);
  MeanFrame(busy, 3);
  double sum = 0;
  int n = 0;
  for (auto _ : state) {
    sum += Frame(busy, 102 + n * 0.016);
    ++n;
  }
  const double ratio = sum / n / base;
  state.counters["ratio_to_bare"] = ratio;
  std::printf("busy planet frame (%zu props, grass %d) / bare frame: %.2fx (goal within 3x)\n", busy.props.size(),
              busy.grassCount[0] + busy.grassCount[1] + busy.grassCount[2], ratio);
}
BENCHMARK(BM_BusyPlanetVsBare)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_PropsGrassRebuildVsSteadyFrame(benchmark::State& state) {
  if (!Context().ok) {
    state.SkipWithError("no GL context (run under Xvfb)");
    return;
  }
  render::WorldView v;
  Prepare(v, true);
  const double base = MeanFrame(v, 5);
  double sum = 0;
  int n = 0;
  for (auto _ : state) {
    const auto a = std::chrono::steady_clock::now();
    v.BuildProps(256 + (n % 2) * 21, 256);
    v.BuildGrass(256 + (n % 2) * 21, 256);
    rhi::g->Finish();
    sum += std::chrono::duration<double>(std::chrono::steady_clock::now() - a).count();
    ++n;
  }
  const double ratio = sum / n / base;
  state.counters["ratio_to_frame"] = ratio;
  std::printf("props + grass rebuild / steady busy frame: %.4fx\n", ratio);
}
BENCHMARK(BM_PropsGrassRebuildVsSteadyFrame)->Unit(benchmark::kMillisecond)->Iterations(6);

// The camera low inside a crowd of 286 standing people (most of them beside or behind it): frames with the colour
// pass leaving out what lies outside its view against frames drawing everything, alternating.
void BM_CrowdCulledVsAllDrawn(benchmark::State& state) {
  if (!Context().ok) {
    state.SkipWithError("no GL context (run under Xvfb)");
    return;
  }
  render::WorldView v;
  Prepare(v, true);
  v.SetObjects(Objects(true), 25600, 700, 25600);
  v.distance = 6;
  v.tilt = 0.25f;
  MeanFrame(v, 2);
  double culled = 0, all = 0;
  for (auto _ : state) {
    v.viewCull = true;
    culled += Frame(v, 102);
    v.viewCull = false;
    all += Frame(v, 102);
  }
  v.viewCull = true;
  const double ratio = culled / all;
  state.counters["ratio_to_all_drawn"] = ratio;
  std::printf("crowd frame, colour pass culled / everything drawn: %.2fx\n", ratio);
}
BENCHMARK(BM_CrowdCulledVsAllDrawn)->Unit(benchmark::kMillisecond)->Iterations(4);

}  // namespace
