// The command station's frame with its long-range map drawn from a "sensors" reply of 20,000 stars (each named, with
// hostile, navy and player markers) against one from a reply of 5,000 stars as thickly spread, in the same run, in
// the headless interface; printed as their ratio (goal: at most 6; a label search through every earlier label would
// give about 16).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>

#include "bench/Figures.h"
#include "bench/Paired.h"
#include "net/Session.h"
#include "net/SideLink.h"
#include "tests/support/ImGuiHarness.h"
#include "ui/stations/CommandStation.h"

namespace {

constexpr int kBig = 20000, kSmall = 5000;

// Stars spread evenly round the ship at one star per 72 square light years (a square of 600 ly for 5,000, so that
// about half of them find room for their names at 40 ly), every one named without digits (a name is tried at any
// radius), a hostile mark on every star, navy on every second and players on every third, and fifty fleet ships.
std::string Reply(int stars) {
  std::uint32_t seed = 424242;
  const auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
  const double side = std::sqrt(72.0 * stars);
  std::string s = "[[0,0,1]", labels = "\"1\":\"Sol\"", hostile, navy, players, fleet;
  char b[96];
  for (int i = 0; i < stars; ++i) {
    const int id = 1000 + i;
    const double x = (static_cast<double>(next() % 100000) / 100000 - 0.5) * side;
    const double z = (static_cast<double>(next() % 100000) / 100000 - 0.5) * side;
    std::snprintf(b, sizeof b, ",[%.2f,%.2f,%d]", x, z, id);
    s += b;
    std::snprintf(b, sizeof b, ",\"%d\":\"Nova %c%c%c\"", id, 'a' + i % 26, 'a' + i / 26 % 26, 'a' + i / 676 % 26);
    labels += b;
    std::snprintf(b, sizeof b, "%s{\"sys\":%d,\"n\":%d}", hostile.empty() ? "" : ",", id, 1 + i % 5);
    hostile += b;
    if (i % 2 == 0) {
      std::snprintf(b, sizeof b, "%s{\"sys\":%d,\"own\":%d}", navy.empty() ? "" : ",", id, i % 4 == 0);
      navy += b;
    }
    if (i % 3 == 0) {
      std::snprintf(b, sizeof b, "%s{\"sys\":%d}", players.empty() ? "" : ",", id);
      players += b;
    }
    if (i < 50) {
      std::snprintf(b, sizeof b, "%s{\"name\":\"Escort %c\",\"x\":%.1f,\"z\":%.1f,\"dest\":%d}",
                    fleet.empty() ? "" : ",", 'a' + i % 26, x / 2, z / 2, id);
      fleet += b;
    }
  }
  return "{\"ok\":true,\"here\":1,\"here_name\":\"Sol\",\"stars\":" + s + "],\"labels\":{" + labels +
         "},\"hostile\":[" + hostile + "],\"navy\":[" + navy + "],\"players\":[" + players + "],\"fleet\":[" + fleet +
         "]}";
}

void BM_StationMap(benchmark::State& state) {
  test::ImGuiHarness ui;
  ui.Record(false);
  ui.Io().BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;  // lists beyond 64k vertices
  net::Session session;
  net::SideLink bigLink, smallLink;
  bigLink.TestStore("sensors", Reply(kBig));
  smallLink.TestStore("sensors", Reply(kSmall));
  ui::CommandStation big, small;
  const test::ImGuiHarness::Draw drawBig = [&] { big.Draw(session, bigLink, 1.0f, nullptr); };
  const test::ImGuiHarness::Draw drawSmall = [&] { small.Draw(session, smallLink, 1.0f, nullptr); };
  bench::Alternate(state, ui, drawBig, drawSmall, "big_ms", "small_ms");
  benchmark::DoNotOptimize(ui.Vertices());
}
BENCHMARK(BM_StationMap)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
  std::map<std::string, double> figures;
  if (!bench::RunFigures(argc, argv, figures)) return 1;
  if (figures.count("ratio"))
    std::printf(
        "Station map: a frame from a sensors reply of %d stars takes %.2f ms, %.2fx the %.2f ms of one from %d stars "
        "(goal: at most 6; quadratic about 16)\n",
        kBig, figures["big_ms"], figures["ratio"], figures["small_ms"], kSmall);
  benchmark::Shutdown();
  return 0;
}
