// The deck map's path finder corner to corner on an open 2000 x 2000 plan (the largest it searches) against one pass
// asking every tile of the plan whether it is walkable, in the same run (goal: within 8x). Then the map tab in the
// headless interface: a steady frame of that plan with a route from corner to corner against the same view without
// one (goal: within 2x, no heap allocation a frame), and a frame of a 5000 x 800 plan of alternating floor and wall
// against one of floor only (goal: within 4x). The ratios are printed at the end.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>

#include "bench/Figures.h"
#include "bench/Paired.h"
#include "net/TermLink.h"
#include "tests/support/CountingNew.h"
#include "tests/support/ImGuiHarness.h"
#include "ui/windows/Terminal.h"

namespace {

constexpr int kSide = 2000;

const ui::TermWindow::Deck& Open() {
  static const ui::TermWindow::Deck d = [] {
    ui::TermWindow::Deck p;
    p.x0 = -700;
    p.z0 = 300;
    p.width = p.height = kSide;
    p.rows.assign(kSide, std::string(kSide, '.'));
    return p;
  }();
  return d;
}

int WalkAll(const ui::TermWindow::Deck& d) {
  int n = 0;
  for (int z = d.z0; z < d.z0 + d.height; ++z)
    for (int x = d.x0; x < d.x0 + d.width; ++x) n += d.Walk(x, z);
  return n;
}

ui::TermWindow::Steps CornerToCorner(const ui::TermWindow::Deck& d) {
  return d.Path(d.x0, d.z0, d.x0 + d.width - 1, d.z0 + d.height - 1);
}

void BM_Path_2000(benchmark::State& state) {
  for (auto _ : state) {
    ui::TermWindow::Steps p = CornerToCorner(Open());
    benchmark::DoNotOptimize(p.data());
  }
}

void BM_WalkEveryTile_2000(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(WalkAll(Open()));
}

// Both in turn within each iteration, so that both see the same load of the machine.
void BM_Both_2000(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  Clock::duration path{}, walk{};
  std::size_t steps = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    ui::TermWindow::Steps p = CornerToCorner(Open());
    benchmark::DoNotOptimize(p.data());
    const auto t1 = Clock::now();
    benchmark::DoNotOptimize(WalkAll(Open()));
    const auto t2 = Clock::now();
    path += t1 - t0;
    walk += t2 - t1;
    steps = p.size();
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["path_ms"] = std::chrono::duration<double, std::milli>(path).count() / n;
  state.counters["walk_ms"] = std::chrono::duration<double, std::milli>(walk).count() / n;
  state.counters["steps"] = static_cast<double>(steps);
  state.counters["path_ratio"] = static_cast<double>(path.count()) / static_cast<double>(walk.count());
}

BENCHMARK(BM_Path_2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WalkEveryTile_2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Both_2000)->Unit(benchmark::kMillisecond);

// A terminal page whose one tab is a deck map with the plan `rows` (w tiles wide) of level 0 and the player there.
std::string MapPage(int w, const std::string& rows, const char* you) {
  return R"({"ok":1,"term":{"title":"Deck map","key":"deckmap","pages":[{"name":"Map","map":{"deck":{"lv":0,"w":)" +
         std::to_string(w) + R"(,"rows":)" + rows + R"(},"decks":[{"lv":0,"deck":1}],"you":)" + you + "}}]}}";
}

std::string Rows(int n, const std::string& row) {
  std::string out = "[";
  for (int i = 0; i < n; ++i) out += (i ? ",\"" : "\"") + row + "\"";
  return out + "]";
}

// The map tab of one window, fed through its link's seam.
struct Tab {
  net::TermLink link;
  ui::TermWindow w;
  test::ImGuiHarness::Draw draw = [this] { w.Draw(link, 1.0f); };
  explicit Tab(const std::string& page) { link.TestDeliver("poll", page); }
};

void BM_SteadyRoute_2000(benchmark::State& state) {
  test::ImGuiHarness ui;
  ui.Record(false);
  ui.Io().BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
  const std::string page = MapPage(kSide, Rows(kSide, std::to_string(kSide) + "."), R"({"lv":0,"x":0.5,"z":0.5})");
  Tab route(page), plain(page);
  ui.Frame(route.draw);
  route.w.SetTarget("The far corner", 0, kSide - 0.5f, kSide - 0.5f);
  // Heap allocations of the frames after those of the page, the plan, the search and the first position poll of
  // each (unanswered here, so the only one).
  for (int i = 0; i < 70; ++i) {
    ui.Frame(route.draw);
    ui.Frame(plain.draw);
  }
  const auto counted = [](const test::ImGuiHarness::Draw& draw) {
    return [&draw] {
      test::g_countNew = true;
      draw();
      test::g_countNew = false;
    };
  };
  const long before = test::g_newCount.load();
  bench::Alternate(state, ui, counted(route.draw), counted(plain.draw), "route_ms", "plain_ms");
  const long allocs = test::g_newCount.load() - before;
  std::string guide;
  state.counters["route_steps"] = static_cast<double>(route.w.Route(&guide).size());
  // The three warm-up frames of each and one frame of each per iteration.
  state.counters["allocs_per_frame"] = static_cast<double>(allocs) / static_cast<double>(2 * state.iterations() + 6);
  state.counters["route_ratio"] = state.counters["ratio"];
}
BENCHMARK(BM_SteadyRoute_2000)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_Hostile_5000x800(benchmark::State& state) {
  test::ImGuiHarness ui;
  ui.Record(false);
  ui.Io().BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
  std::string alternating;
  while (alternating.size() < 5000) alternating += ".#";
  const char* you = R"({"lv":0,"x":0.5,"z":0.5})";
  Tab hostile(MapPage(5000, Rows(800, alternating), you)), plain(MapPage(5000, Rows(800, "5000."), you));
  bench::Alternate(state, ui, hostile.draw, plain.draw, "hostile_ms", "floor_ms");
  state.counters["hostile_ratio"] = state.counters["ratio"];
}
BENCHMARK(BM_Hostile_5000x800)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

int main(int argc, char** argv) {
  std::map<std::string, double> figures;
  if (!bench::RunFigures(argc, argv, figures)) return 1;
  if (figures.count("path_ratio"))
    std::printf(
        "the path from corner to corner of an open 2000 x 2000 deck (%.0f positions) takes %.2fx the time of asking "
        "every tile whether it is walkable (goal: within 8x)\n",
        figures["steps"], figures["path_ratio"]);
  if (figures.count("route_ratio"))
    std::printf(
        "a steady map frame of that deck with its route (%.0f positions) takes %.3f ms, %.2fx the %.3f ms of the same "
        "view without one (goal: within 2x), with %.2f heap allocations a frame (goal: 0)\n",
        figures["route_steps"], figures["route_ms"], figures["route_ratio"], figures["plain_ms"],
        figures["allocs_per_frame"]);
  if (figures.count("hostile_ratio"))
    std::printf(
        "a map frame of a 5000 x 800 deck of alternating floor and wall takes %.3f ms, %.2fx the %.3f ms of one of "
        "floor only (goal: within 4x)\n",
        figures["hostile_ms"], figures["hostile_ratio"], figures["floor_ms"]);
  benchmark::Shutdown();
  return 0;
}
