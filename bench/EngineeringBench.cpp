// The engineering console's report scan over the newest 200 chat lines of 260 bytes (every other one the crew's,
// with core heat, an arrow and emergency power) against copying those lines as the console does every frame, in
// the same run, in processor time; printed as their ratio (goal: within 3).
#include <benchmark/benchmark.h>

#include <time.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench/Figures.h"
#include "bench/Paired.h"
#include "net/WorldTypes.h"
#include "ui/stations/EngineeringRecord.h"

namespace {

constexpr int kLines = 200;
constexpr std::size_t kBytes = 260;

// A line of kBytes bytes: the start given, then ordinary words.
std::string Padded(std::string s) {
  static const char kWords[] = " the quick crew checks the conduits and reports to the bridge";
  while (s.size() < kBytes) s += kWords;
  s.resize(kBytes);
  return s;
}

std::vector<net::ChatLine> Lines() {
  std::vector<net::ChatLine> lines;
  for (int i = 0; i < kLines; ++i) {
    net::ChatLine l;
    l.number = static_cast<unsigned>(i);
    l.time = 1700000000 + i;
    l.kind = 2;
    if (i % 2 == 0) {
      l.text = Padded(i % 4 == 0 ? "[VL] ENGINEERING: COOLANT FLUSH - core heat 74 -> 34 (2 charge(s) left)"
                                 : "Engineering: EMERGENCY POWER - reactor at 125% for 30s. Core heat 46 and rising");
    } else {
      l.kind = 1;
      l.channel = "Civil";
      l.speaker = "Bo Rix";
      l.text = Padded("Anyone heading to the core worlds? Selling cargo cheap, contact me on the civil channel");
    }
    lines.push_back(l);
  }
  return lines;
}

void BM_EngineeringReport(benchmark::State& state) {
  const std::vector<net::ChatLine> lines = Lines();
  double scanSec = 0, copySec = 0;
  int heat = 0;
  for (auto _ : state) {
    const double t0 = bench::ThreadCpu();
    ui::eng::Report r;
    for (const net::ChatLine& l : lines) r.Line(l.time, l.text);
    benchmark::DoNotOptimize(r);
    heat += r.heat;
    const double t1 = bench::ThreadCpu();
    std::vector<net::ChatLine> copy(lines);
    benchmark::DoNotOptimize(copy.data());
    benchmark::ClobberMemory();
    const double t2 = bench::ThreadCpu();
    scanSec += t1 - t0;
    copySec += t2 - t1;
  }
  benchmark::DoNotOptimize(heat);
  const double n = static_cast<double>(state.iterations());
  state.counters["scan_us"] = 1e6 * scanSec / n;
  state.counters["copy_us"] = 1e6 * copySec / n;
  state.counters["ratio"] = copySec > 0 ? scanSec / copySec : 0;
}
BENCHMARK(BM_EngineeringReport)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

}  // namespace

int main(int argc, char** argv) {
  std::map<std::string, double> figures;
  if (!bench::RunFigures(argc, argv, figures)) return 1;
  if (figures.count("ratio"))
    std::printf(
        "Engineering: the report scan over %d lines of %zu bytes takes %.2f us, %.2fx the %.2f us of copying them "
        "(goal: within 3)\n",
        kLines, kBytes, figures["scan_us"], figures["ratio"], figures["copy_us"]);
  benchmark::Shutdown();
  return 0;
}
