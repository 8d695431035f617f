// The side windows' opaque RGBA copy of a 1024 x 1024 picture (blue, green, red, unused in; red, green, blue, 255
// out) against a plain copy of its bytes in the same run; the ratio of the two is printed at the end (goal: at most
// 4x).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "bench/Figures.h"
#include "ui/hud/SideWindows.h"

namespace {

constexpr std::size_t kPixels = 1024 * 1024;

const std::vector<unsigned char>& Picture() {
  static const std::vector<unsigned char> px = [] {
    std::vector<unsigned char> v(kPixels * 4);
    std::uint32_t seed = 0x9E3779B9u;
    for (unsigned char& b : v) {
      seed ^= seed << 13;
      seed ^= seed >> 17;
      seed ^= seed << 5;
      b = static_cast<unsigned char>(seed);
    }
    return v;
  }();
  return px;
}

void BM_Opaque_1024(benchmark::State& state) {
  std::vector<unsigned char> out(kPixels * 4);
  for (auto _ : state) {
    ui::side::Opaque(Picture().data(), out.data(), kPixels);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kPixels * 4));
}

void BM_Copy_1024(benchmark::State& state) {
  std::vector<unsigned char> out(kPixels * 4);
  for (auto _ : state) {
    std::memcpy(out.data(), Picture().data(), kPixels * 4);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kPixels * 4));
}

// Both in turn within each iteration, so that both see the same load of the machine.
void BM_Both_1024(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  std::vector<unsigned char> a(kPixels * 4), b(kPixels * 4);
  Clock::duration opaque{}, copy{};
  for (auto _ : state) {
    const auto t0 = Clock::now();
    ui::side::Opaque(Picture().data(), a.data(), kPixels);
    benchmark::DoNotOptimize(a.data());
    benchmark::ClobberMemory();
    const auto t1 = Clock::now();
    std::memcpy(b.data(), Picture().data(), kPixels * 4);
    benchmark::DoNotOptimize(b.data());
    benchmark::ClobberMemory();
    const auto t2 = Clock::now();
    opaque += t1 - t0;
    copy += t2 - t1;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["opaque_us"] = std::chrono::duration<double, std::micro>(opaque).count() / n;
  state.counters["copy_us"] = std::chrono::duration<double, std::micro>(copy).count() / n;
  state.counters["ratio"] = static_cast<double>(opaque.count()) / static_cast<double>(copy.count());
}

BENCHMARK(BM_Opaque_1024)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Copy_1024)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Both_1024)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  std::map<std::string, double> figures;
  if (!bench::RunFigures(argc, argv, figures)) return 1;
  if (figures.count("ratio"))
    std::printf(
        "the opaque RGBA copy of a 1024 x 1024 picture takes %.2fx the time of a plain copy (goal: at most 4x)\n",
        figures["ratio"]);
  benchmark::Shutdown();
  return 0;
}
