// The outside view's frame on a device that does nothing, hulls already cached: 400 contacts of 10 classes
// against 100 (the ship pass looks each ship's hull up once, so the goal is at most 4.4x), and the 400-ship frame
// in ms against a 16.7 ms frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

#include "bench/NullDevice.h"
#include "net/WorldTypes.h"
#include "render/space/SpaceView.h"
#include "rhi/Device.h"

namespace {

using bench::NullDevice;

using Clock = std::chrono::steady_clock;

// The own ship (class 548) and n contacts of classes 0-9 around it in the own system, some of them moving.
net::SpaceInfo Contacts(int n) {
  net::SpaceInfo s;
  s.ownShip = 1;
  net::SpaceContact own;
  own.id = 1;
  own.system = 3;
  own.shipClass = 548;
  own.x = 0.3f;
  own.z = 0.2f;
  s.contacts.push_back(own);
  for (int i = 0; i < n; ++i) {
    net::SpaceContact c;
    c.id = 100 + static_cast<std::uint32_t>(i);
    c.system = 3;
    c.shipClass = static_cast<std::uint32_t>(i % 10);
    const float a = 0.37f * static_cast<float>(i), r = 0.0005f * static_cast<float>(1 + i % 40);
    c.x = own.x + r * std::cos(a);
    c.y = 0.0001f * static_cast<float>(i % 7);
    c.z = own.z + r * std::sin(a);
    c.speed = static_cast<float>(i % 3) * 40;
    c.standing = (i % 3 - 1) * 2000;
    c.hasHull = i % 2 == 0;
    c.hull = 60;
    c.name = "Ship";
    s.contacts.push_back(c);
  }
  return s;
}

// The best time of one warm outside-view Draw (labels on) over the iterations, in ms.
double BestDraw(render::SpaceView& view, const net::SpaceInfo& info, int rounds) {
  std::vector<render::ScreenLabel> labels;
  double best = 1e9, t = 10;
  view.Draw(1280, 800, t, info, &labels);  // builds the hulls and turrets
  for (int r = 0; r < rounds; ++r) {
    labels.clear();
    const Clock::time_point a = Clock::now();
    view.Draw(1280, 800, t += 0.016, info, &labels);
    best = std::min(best, std::chrono::duration<double, std::milli>(Clock::now() - a).count());
  }
  return best;
}

void BM_OutsideView400Against100(benchmark::State& state) {
  NullDevice dev;
  rhi::Device* prev = rhi::g;
  rhi::g = &dev;
  render::SpaceView view;
  view.Init();
  const net::SpaceInfo few = Contacts(100), many = Contacts(400);
  double best100 = 1e9, best400 = 1e9;
  for (auto _ : state) {
    best100 = std::min(best100, BestDraw(view, few, 20));
    best400 = std::min(best400, BestDraw(view, many, 20));
  }
  rhi::g = prev;
  const double ratio = best400 / best100;
  state.counters["ratio_to_100"] = ratio;
  state.counters["ms_400"] = best400;
  std::printf(
      "Outside view 400 contacts / 100 contacts: %.2fx (goal at most 4.4x); 400 contacts %.3f ms = %.3f of a "
      "16.7 ms frame, 100 contacts %.3f ms\n",
      ratio, best400, best400 / 16.7, best100);
}
BENCHMARK(BM_OutsideView400Against100)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
