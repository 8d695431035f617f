// Posing 500 procedural people a frame (render::ComputeSkin and one render::BoneWorld per joint) against 60 plain
// Mat4 products per person in the same iterations, the work of the composition itself; printed as their ratio
// (goal: at most 4) and as the time of the 500 people (goal: under 2 ms).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench/Figures.h"
#include "render/people/Pose.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kPeople = 500;

// Built once through a function-local static, so the cost of making the bodies stays out of the
// timed loop.
struct Crowd {
  std::vector<render::Skeleton> skel;  // 20 bodies: race x sex
  std::vector<render::PoseIn> pose;
  // Bodies go in race by race with the two sexes side by side, at index 2 * r + s. The benchmark
  // relies on this order: body 7 is race 3, sex 1, and b / 2 gives the race back.
  Crowd() {
    for (int r = 0; r < 10; ++r)
      for (int s = 0; s < 2; ++s) skel.push_back(render::BuildBody(render::kRaces[r], s, 0).skeleton);
    for (int i = 0; i < kPeople; ++i) {
      render::PoseIn p;
      p.kind = static_cast<std::uint32_t>(i % 5);
      p.phase = 0.37f * static_cast<float>(i);
      p.amount = static_cast<float>(i % 3) * 0.5f;
      p.time = 12.5f + 0.01f * static_cast<float>(i);
      p.seed = 10000u + static_cast<std::uint32_t>(i);
      // Every seventh person gets an action from 1 to 4, the rest 0: person 7 gets 1 + 3 = 4,
      // person 14 gets 1 + 2 = 3, person 8 gets 0.
      p.action = i % 7 == 0 ? 1 + i % 4 : 0;
      p.actionTime = 0.2f;
      pose.push_back(p);
    }
  }
};

void BM_PoseFiveHundredAgainstMatrixProducts(benchmark::State& state) {
  static const Crowd crowd;
  double poseMs = 0, baseMs = 0;
  Mat4 skins[render::kJoints], frames[render::kJoints];
  // Starts as the identity and carries over from product to product, so that each multiplication
  // needs the result of the one before.
  Mat4 acc{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
  const Mat4 step{{0.99f, 0.01f, 0, 0, -0.01f, 0.99f, 0, 0, 0, 0, 1, 0, 0.01f, 0.02f, 0.03f, 1}};
  for (auto _ : state) {
    auto t0 = Clock::now();
    for (int i = 0; i < kPeople; ++i) {
      const int b = i % 20;
      render::ComputeSkin(crowd.skel[b], render::kRaces[b / 2], crowd.pose[i], skins);
      for (int j = 0; j < render::kJoints; ++j) frames[j] = render::BoneWorld(crowd.skel[b], skins, j);
      // Makes the compiler treat the matrices as used; otherwise it could drop work whose result
      // nobody reads.
      benchmark::DoNotOptimize(frames);
    }
    auto t1 = Clock::now();
    for (int i = 0; i < kPeople; ++i) {
      for (int k = 0; k < 60; ++k) acc = acc * step;
      benchmark::DoNotOptimize(acc);
    }
    auto t2 = Clock::now();
    poseMs += std::chrono::duration<double, std::milli>(t1 - t0).count();
    baseMs += std::chrono::duration<double, std::milli>(t2 - t1).count();
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["pose_ms"] = poseMs / n;
  state.counters["baseline_ms"] = baseMs / n;
  // Both sums cover the same iterations, so their quotient needs no division by n.
  state.counters["ratio"] = poseMs / baseMs;
}
BENCHMARK(BM_PoseFiveHundredAgainstMatrixProducts)->Unit(benchmark::kMillisecond)->MinTime(1.0);
}  // namespace

int main(int argc, char** argv) {
  std::map<std::string, double> figures;
  if (!bench::RunFigures(argc, argv, figures)) return 1;
  // Looked up with count first, because operator[] would insert a zero for a missing figure and
  // print it as a result.
  if (figures.count("ratio"))
    std::printf(
        "Pose: 500 people take %.3f ms (goal: under 2 ms), %.2fx 60 Mat4 products per person (%.3f ms; goal: "
        "at most 4x)\n",
        figures["pose_ms"], figures["ratio"], figures["baseline_ms"]);
  benchmark::Shutdown();
  return 0;
}
