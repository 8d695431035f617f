// The session thread plans routes on cached grids while the main thread asks for other maps and
// reports buildings; handed-out grids must stay whole and unchanged for their holders.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include <unistd.h>

#include "nav/Maps.h"
#include "nav/Route.h"
#include "nav/Smooth.h"
#include "tests/nav/NavFiles.h"

using namespace navtest;

namespace {

TEST(MapsThreadTest, RoutesWhileOtherMapsLoadAndBuildingsChange) {
  const std::string dir = testing::TempDir() + "navthreads" + std::to_string(getpid()) + "/";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir + "maps");
  nav::Maps::SetFolder(dir);
  // Maps 1 to 3: 40 x 40 surfaces with a wall across and a gap; maps 10 to 21: small ones.
  for (int m = 1; m <= 3; ++m) {
    Bytes cells(1600, 1);
    for (int x = 0; x < 40; ++x)
      if (x != 5 * m) cells[size_t(20 * 40 + x)] = 0;
    WriteFile(dir + "maps/map" + std::to_string(m) + ".kxw", SurfaceKxw(40, 40, cells));
  }
  for (int m = 10; m <= 21; ++m)
    WriteFile(dir + "maps/map" + std::to_string(m) + ".kxw", SurfaceKxw(4, 4, Bytes(16, 1)));
  WriteFile(dir + "maps/map7.kxo", Kxo(5, Bytes(25, 0)));  // model 420: a solid block

  std::atomic<bool> done{false};
  std::atomic<int> routes{0}, bad{0};
  std::thread planner([&] {
    for (int i = 0; i < 400; ++i) {
      auto g = nav::Maps::Of(uint32_t(1 + i % 3));
      if (!g) continue;  // only while a map is being evicted and reloaded: never null here
      if (g->cells.size() != size_t(g->width) * size_t(g->height)) ++bad;
      nav::Pt reached;
      nav::Spot from{100.0f * (i % 40), 300}, to{100.0f * ((i * 7) % 40), 3500};
      auto cells = nav::RouteTo(*g, 0, from, to, 20000, &reached);
      for (const nav::Pt& c : cells)
        if (!(c == cells.front()) && g->At(0, c.x, c.z) == 0) ++bad;
      if (!cells.empty()) {
        nav::Spot end{100.0f * reached.x, 100.0f * reached.z};
        auto legs = nav::Smooth(*g, 0, from, cells, end);
        if (legs.empty()) ++bad;
        ++routes;
      }
      nav::ClipLine(*g, 0, from, to);
    }
    done = true;
  });
  int round = 0;
  while (!done) {
    ++round;
    nav::Maps::Of(uint32_t(10 + round % 12));  // evicts now and then
    auto held = nav::Maps::Of(1);
    const size_t overrides = held ? held->overrides.size() : 0;
    nav::Maps::SetBuildings(1, {{420, 5 + round % 30, 10, 90 * (round % 4)}});
    nav::Maps::SetBuildings(2, {{420, 5 + round % 30, 30, 0}, {420, 20, 5, 0}});
    if (held && held->overrides.size() != overrides) ++bad;  // a held grid never changes
  }
  planner.join();
  EXPECT_EQ(bad.load(), 0);
  EXPECT_GT(routes.load(), 100);
  EXPECT_GT(round, 1);
  std::filesystem::remove_all(dir);
}

}  // namespace
