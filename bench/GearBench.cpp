// render::BuildHeld for 300 people each holding two rifles, rebuilt every frame into one kept list, against the
// matrix products that drawing those parts needs anyway (model matrix x posed joint frame x part matrix) in the same
// run; printed as their ratio (goal: at most 4) with the heap allocations counted after the first frame (goal: 0).
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "bench/Figures.h"
#include "render/people/Body.h"
#include "render/people/Pose.h"
#include "render/people/Weapon.h"

namespace {

std::atomic<long long> g_allocs{0};

}  // namespace

void* operator new(std::size_t n) {
  g_allocs.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
// The counting operator new takes its memory from malloc, so free is the matching release.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kPeople = 300;
constexpr std::uint32_t kRifle = 14003;  // a Pulse Rifle

struct Person {
  const render::Skeleton* skel;
  Mat4 model;
  Mat4 skins[render::kJoints];
};

struct Crowd {
  std::vector<render::Skeleton> skeletons;
  std::vector<Person> people;
};

const Crowd& TheCrowd() {
  static const Crowd crowd = [] {
    Crowd c;
    for (const render::RaceDef& race : render::kRaces) c.skeletons.push_back(render::BuildBody(race, 0, 0).skeleton);
    c.people.resize(kPeople);
    for (int i = 0; i < kPeople; ++i) {
      Person& p = c.people[i];
      p.skel = &c.skeletons[i % 10];
      p.model = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, float(i % 20), 0, float(i / 20), 1}};
      render::PoseIn pose;
      pose.seed = static_cast<std::uint32_t>(i);
      pose.amount = (i % 3) * 0.5f;
      pose.phase = i * 0.1f;
      pose.time = 3.0f;
      render::ComputeSkin(*p.skel, render::kRaces[i % 10], pose, p.skins);
    }
    return c;
  }();
  return crowd;
}

void BM_HeldRiflesAgainstDrawProducts(benchmark::State& state) {
  const Crowd& crowd = TheCrowd();
  // The parts each person's drawing multiplies out (the same held rifles, on that person's skeleton).
  std::vector<std::vector<render::GearPart>> drawn(kPeople);
  for (int i = 0; i < kPeople; ++i) render::BuildHeld(*crowd.people[i].skel, kRifle, kRifle, drawn[i]);
  std::vector<render::GearPart> held;  // kept across frames, as the scene pass keeps it
  double heldMs = 0, drawMs = 0;
  long long frames = 0, allocsAfterFirst = 0;
  std::size_t parts = 0;
  float sink = 0;
  for (auto _ : state) {
    const long long before = g_allocs.load(std::memory_order_relaxed);
    const auto t0 = Clock::now();
    parts = 0;
    for (const Person& p : crowd.people) {
      render::BuildHeld(*p.skel, kRifle, kRifle, held);
      parts += held.size();
      benchmark::DoNotOptimize(held.data());
    }
    const auto t1 = Clock::now();
    if (frames > 0) allocsAfterFirst += g_allocs.load(std::memory_order_relaxed) - before;
    for (int i = 0; i < kPeople; ++i) {
      const Person& p = crowd.people[i];
      for (const render::GearPart& g : drawn[i]) {
        const Mat4 m = p.model * render::BoneWorld(*p.skel, p.skins, g.bone) * g.matrix;
        sink += m.m[12];
      }
    }
    const auto t2 = Clock::now();
    benchmark::DoNotOptimize(sink);
    heldMs += std::chrono::duration<double, std::milli>(t1 - t0).count();
    drawMs += std::chrono::duration<double, std::milli>(t2 - t1).count();
    ++frames;
  }
  const double n = static_cast<double>(frames);
  state.counters["held_ms"] = heldMs / n;
  state.counters["draw_ms"] = drawMs / n;
  state.counters["ratio"] = heldMs / drawMs;
  state.counters["parts"] = static_cast<double>(parts);
  state.counters["allocs_after_first"] = static_cast<double>(allocsAfterFirst);
}
BENCHMARK(BM_HeldRiflesAgainstDrawProducts)->Unit(benchmark::kMillisecond)->MinTime(1.0);
}  // namespace

int main(int argc, char** argv) {
  std::map<std::string, double> figures;
  if (!bench::RunFigures(argc, argv, figures)) return 1;
  if (figures.count("ratio"))
    std::printf(
        "Gear: held rifles of %d people (%.0f parts) take %.3f ms a frame, %.2fx the %.3f ms of their draw products "
        "(goal: at most 4); %.0f heap allocations after the first frame (goal: 0)\n",
        kPeople, figures["parts"], figures["held_ms"], figures["ratio"], figures["draw_ms"],
        figures["allocs_after_first"]);
  benchmark::Shutdown();
  return 0;
}
