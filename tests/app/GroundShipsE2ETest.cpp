// Ships on the ground map in the real program: on map 100 of a fake server a landed ship and one flying 10 tiles
// above the ground are sent as space contacts; the world picture shows both hulls, the flying one with its
// exhaust column and dust ring, the landed one without.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/FakeServer.h"
#include "tests/support/Program.h"
#include "tests/support/WorldPayload.h"
#include "tests/support/WorldRun.h"

namespace {

using test::FakeServer;
using test::kStretch;
using wt::Bytes;
using wt::Put;
using wt::PutF;

// A contact on a map at (x, z) hundredths of a tile: location word 10000 landed, 10005 flying at `altitude`.
Bytes Parked(std::uint32_t id, std::uint32_t shipClass, float x, float z, std::uint32_t location, std::int32_t altitude,
             std::uint32_t map = 100) {
  Bytes r(1144, 0);
  Put(r, 4, shipClass);
  Put(r, 96, map);
  Put(r, 104, static_cast<std::uint32_t>(altitude));
  Put(r, 116, 3);
  PutF(r, 128, x);
  PutF(r, 136, z);
  Put(r, 200, location);
  Bytes p(8 + r.size(), 0);
  Put(p, 0, id);
  std::copy(r.begin(), r.end(), p.begin() + 8);
  return p;
}

class EndToEndGroundShips : public test::WorldRun {
 protected:
  // Warm, bright pixels (the exhaust column and the dust lit by it) in `shown` that were not warm before, in the
  // columns x0 to x1.
  static int Exhaust(const test::Image& before, const test::Image& shown, int x0, int x1) {
    const auto warm = [](const unsigned char* p) { return p[0] > 120 && p[0] > p[2] + 25 && p[1] > p[2]; };
    int n = 0;
    for (int y = 0; y < shown.h; ++y)
      for (int x = x0; x < x1; ++x) n += warm(shown.At(x, y)) && !warm(before.At(x, y));
    return n;
  }
  // Pixels that changed clearly between two pictures, in the left and the right half, and in the box beside Ada.
  static void Changed(const test::Image& a, const test::Image& b, int* left, int* right, int* beside) {
    *left = *right = *beside = 0;
    for (int y = 0; y < a.h; ++y)
      for (int x = 0; x < a.w; ++x) {
        const unsigned char *p = a.At(x, y), *q = b.At(x, y);
        if (std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) <= 60) continue;
        ++(x < a.w / 2 ? *left : *right);
        if (x >= a.w * 5 / 16 && x < a.w * 29 / 64 && y >= a.h * 2 / 5 && y < a.h * 3 / 5) ++*beside;
      }
  }
};

TEST_F(EndToEndGroundShips, LandedAndFlyingShipsStandInTheWorld) {
  // The camera looks north (-z) from 60 tiles behind Ada, over the map.
  Start("groundships", {}, {{"data/no_classic.txt", ""}, {"data/graphics.txt", "shadows 0\nhour 22\n"}},
        {"--cam", "0:0.45:60", "--screenshot", "gs", "--shot-every", "0.5"});
  ASSERT_TRUE(LogHas({"Session: In the world: Ada Vance", "STAT: pos 6400,6400"}));
  std::this_thread::sleep_for(std::chrono::milliseconds(static_cast<int>(1500 * kStretch)));
  auto before = Now();
  ASSERT_TRUE(Wait([&] { return ShotsAfter("gs_", before).size() >= 2; }));
  const test::Image empty = test::LoadPng(ShotsAfter("gs_", before).front());
  ASSERT_GT(empty.w, 0);

  // Landed to the left, flying to the right, both 25 tiles north of Ada; the ground lies at 3 tiles.
  ASSERT_TRUE(server.Send(FakeServer::kGame, test::Bytes(171, Parked(901, 0, 5000, 3900, 10000, 0))));
  ASSERT_TRUE(server.Send(FakeServer::kGame, test::Bytes(171, Parked(902, 0, 7800, 3900, 10005, 1300))));
  // Beside Ada: a ship landed on another map and one of this map that is not inside the atmosphere.
  ASSERT_TRUE(server.Send(FakeServer::kGame, test::Bytes(171, Parked(903, 0, 5600, 6400, 10000, 0, 101))));
  ASSERT_TRUE(server.Send(FakeServer::kGame, test::Bytes(171, Parked(904, 0, 5600, 6400, 0, 0))));
  std::this_thread::sleep_for(std::chrono::milliseconds(static_cast<int>(1500 * kStretch)));
  before = Now();
  ASSERT_TRUE(Wait([&] { return ShotsAfter("gs_", before).size() >= 3; }));
  const std::vector<std::string> shots = ShotsAfter("gs_", before);
  const test::Image shown = test::LoadPng(shots[shots.size() - 2]);  // the newest may still be being written
  ASSERT_EQ(shown.w, empty.w);
  int left = 0, right = 0, beside = 0;
  Changed(empty, shown, &left, &right, &beside);
  const int glow = Exhaust(empty, shown, shown.w / 2, shown.w), glowLeft = Exhaust(empty, shown, 0, shown.w / 2);
  RecordProperty("left", left);
  RecordProperty("right", right);
  RecordProperty("exhaust", glow);
  const std::string what = shots[shots.size() - 2] + ": changed left " + std::to_string(left) + ", right " +
                           std::to_string(right) + ", exhaust right " + std::to_string(glow) + ", left " +
                           std::to_string(glowLeft) + ", beside Ada " + std::to_string(beside);
  EXPECT_GT(left, 1500) << what;
  EXPECT_GT(right, 1500) << what;
  EXPECT_GT(glow, 300) << what;
  EXPECT_LT(glowLeft * 5, glow) << what << ": the landed ship has no exhaust";
  EXPECT_LT(beside, 100) << what << ": ships of another map or outside the atmosphere stay away";
}

}  // namespace
