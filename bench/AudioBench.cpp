// The mixer's worst load (the 24 costliest synthesised voices, 24 recorded voices, five loops, the ship hum with
// alarm and warp) against scene 1's drone alone, a second of output each in 10 ms buffers, in turn within each
// iteration; printed as their ratio and as the worst load's speed against real time.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "audio/Audio.h"
#include "bench/Figures.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kBlock = 480;

double MixSecond(audio::Audio& a) {
  static std::vector<float> buf(2 * kBlock);
  const auto t0 = Clock::now();
  for (int b = 0; b < 48000 / kBlock; ++b) a.Mix(buf.data(), kBlock);
  benchmark::DoNotOptimize(buf.data());
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

audio::Audio::Voice Voice(int kind, std::uint32_t seed) {
  audio::Audio::Voice v;
  v.kind = kind;
  v.vol = 0.5f;
  v.rng = seed;
  return v;
}

// The effect whose voices cost the most to mix.
int CostliestKind() {
  int best = 0;
  double most = 0;
  for (int kind = 0; kind <= 10; ++kind) {
    audio::Audio a;
    a.nextChirp = 1e12;
    for (int i = 0; i < 24; ++i) a.voices.push_back(Voice(kind, 1 + i));
    std::vector<float> buf(2 * 4800);
    const auto t0 = Clock::now();
    a.Mix(buf.data(), 4800);  // 0.1 s: every voice still plays
    const double t = std::chrono::duration<double>(Clock::now() - t0).count();
    if (t > most) most = t, best = kind;
  }
  return best;
}

void BM_WorstLoadAgainstSceneOne(benchmark::State& state) {
  const int kind = CostliestKind();
  audio::Audio worst, calm;
  worst.scene = 3;
  worst.alarm = worst.warp = true;
  worst.layerGain[2] = worst.alarmGain = worst.warpGain = 1;
  worst.nextChirp = 1e12;
  for (int i = 0; i < 5; ++i) {
    std::vector<float>& s = worst.bank[16000 + i].samples;
    for (int j = 0; j < 96000; ++j) s.push_back(static_cast<float>((j * (i + 3)) % 200) / 400 - 0.25f);
    worst.loops[16000 + i] = {&s, 0, 1, 1};
  }
  calm.scene = 1;
  calm.layerGain[0] = 1;

  double worstSec = 0, calmSec = 0;
  for (auto _ : state) {
    worst.voices.clear();
    worst.wavVoices.clear();
    for (int i = 0; i < 24; ++i) {
      worst.voices.push_back(Voice(kind, 7 + i));
      worst.wavVoices.push_back({&worst.bank[16000 + i % 5].samples, 0, 0.3f, 0.1f * (i % 5) - 0.2f});
    }
    worstSec += MixSecond(worst);
    calmSec += MixSecond(calm);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["costliest_kind"] = kind;
  state.counters["worst_ms"] = worstSec / n * 1000;
  state.counters["scene1_ms"] = calmSec / n * 1000;
  state.counters["ratio"] = worstSec / calmSec;
  state.counters["realtime"] = n / worstSec;  // seconds of output per second of mixing
}
BENCHMARK(BM_WorstLoadAgainstSceneOne)->Unit(benchmark::kMillisecond)->MinTime(2.0);
}  // namespace

int main(int argc, char** argv) {
  std::map<std::string, double> figures;
  if (!bench::RunFigures(argc, argv, figures)) return 1;
  if (figures.count("ratio"))
    std::printf(
        "Mixer: the worst load (24 voices of effect %d, 24 recorded voices, 5 loops, ship hum, alarm and warp) takes "
        "%.2fx the time of scene 1 alone and runs %.1fx faster than real time (goal: at least 4x)\n",
        static_cast<int>(figures["costliest_kind"]), figures["ratio"], figures["realtime"]);
  benchmark::Shutdown();
  return 0;
}
