// The device's Nearby tab over 2,000 objects (rebuilt, sorted and its 40 nearest rows drawn every frame) against a
// headless frame that only takes the same object copy, in the same run; printed as their ratio (goal: at most 4).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench/Figures.h"
#include "bench/Paired.h"
#include "net/Session.h"
#include "tests/support/ImGuiHarness.h"
#include "ui/panels/GamePanels.h"

namespace {

constexpr int kObjects = 2000;

void Put(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Objects of kinds 1, 3 and 5 scattered over 80 tiles around the player at (0, 0).
void Fill(net::Session& s) {
  std::uint32_t seed = 12345;
  auto next = [&] { return seed = seed * 1103515245u + 12345u; };
  for (int i = 0; i < kObjects; ++i) {
    std::vector<std::uint8_t> p(8 + 200, 0);
    const std::uint32_t kinds[] = {1, 3, 5};
    Put(p, 0, kinds[i % 3]);
    Put(p, 4, static_cast<std::uint32_t>(1000 + i));
    Put(p, 8 + 24, static_cast<std::uint32_t>(static_cast<std::int32_t>(next() % 8000) - 4000));
    Put(p, 8 + 32, static_cast<std::uint32_t>(static_cast<std::int32_t>(next() % 8000) - 4000));
    Put(p, 8 + 132, 6000 + next() % 50);
    s.world.Record(115, p);
  }
}

void BM_Nearby(benchmark::State& state) {
  test::ImGuiHarness ui;
  ui.Record(false);
  net::Session session;
  Fill(session);
  ui::GamePanels panels;
  panels.nearRadius = 80;
  panels.pcdOpen = true;
  panels.pcdTab = panels.pcdTabRequest = 6;
  panels.shipNameLoaded = true;
  const test::ImGuiHarness::Draw tab = [&] { panels.Draw(session, 1.0f); };
  std::size_t copied = 0;
  const test::ImGuiHarness::Draw copy = [&] { copied += session.world.Objects().size(); };
  bench::Alternate(state, ui, tab, copy, "tab_ms", "copy_ms");
  benchmark::DoNotOptimize(copied);
}
BENCHMARK(BM_Nearby)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

int main(int argc, char** argv) {
  std::map<std::string, double> figures;
  if (!bench::RunFigures(argc, argv, figures)) return 1;
  if (figures.count("ratio"))
    std::printf(
        "Nearby: the tab over %d objects takes %.3f ms a frame, %.2fx the %.3f ms of a frame that only copies them "
        "(goal: at most 4)\n",
        kObjects, figures["tab_ms"], figures["ratio"], figures["copy_ms"]);
  benchmark::Shutdown();
  return 0;
}
