#pragma once
// Timing a frame against a baseline frame of the same headless interface, in the same run.
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

#include "tests/support/ImGuiHarness.h"

namespace bench {

// The thread's own processor time in seconds: the machine may be busy with other work.
inline double ThreadCpu() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

inline double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  const auto mid = v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2);
  std::nth_element(v.begin(), mid, v.end());
  return *mid;
}

// Three frames of each to warm up, then each iteration a frame of `measured` and one of `baseline`; sets the
// counters `measuredMs` and `baselineMs` (wall milliseconds a frame, averaged) and "ratio" (measured / baseline).
inline void Alternate(benchmark::State& state, test::ImGuiHarness& ui, const test::ImGuiHarness::Draw& measured,
                      const test::ImGuiHarness::Draw& baseline, const std::string& measuredMs,
                      const std::string& baselineMs) {
  using Clock = std::chrono::steady_clock;
  ui.Frames(3, measured);
  ui.Frames(3, baseline);
  double measuredSec = 0, baselineSec = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    ui.Frame(measured);
    const auto t1 = Clock::now();
    ui.Frame(baseline);
    const auto t2 = Clock::now();
    measuredSec += std::chrono::duration<double>(t1 - t0).count();
    baselineSec += std::chrono::duration<double>(t2 - t1).count();
  }
  const double n = static_cast<double>(state.iterations());
  state.counters[measuredMs] = 1000 * measuredSec / n;
  state.counters[baselineMs] = 1000 * baselineSec / n;
  state.counters["ratio"] = baselineSec > 0 ? measuredSec / baselineSec : 0;
}

}  // namespace bench
