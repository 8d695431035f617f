// A right click on a landmark of a fresh planet in the real program, in the world of a fake server on a loopback
// address of its own: the walk order (113) the server receives goes to the Bank's door, not to the point clicked.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/FakeServer.h"
#include "tests/support/Program.h"
#include "tests/support/WorldFixtures.h"
#include "tests/support/WorldRun.h"

namespace {

using test::FakeServer;
using test::kStretch;

constexpr int kW = 480, kH = 300;

// Where a point (tiles) falls in the picture of the orbit camera around `f` (yaw, tilt, distance, the regular look's
// 0.9 rad field of view).
void Project(const float f[3], float yaw, float tilt, float dist, const float p[3], float* px, float* py) {
  const float e[3] = {f[0] + std::sin(yaw) * std::cos(tilt) * dist, f[1] + std::sin(tilt) * dist + 1.2f,
                      f[2] + std::cos(yaw) * std::cos(tilt) * dist};
  float fw[3] = {f[0] - e[0], f[1] + 1.2f - e[1], f[2] - e[2]};
  const float fl = std::sqrt(fw[0] * fw[0] + fw[1] * fw[1] + fw[2] * fw[2]);
  for (float& v : fw) v /= fl;
  float r[3] = {-fw[2], 0, fw[0]};
  const float rl = std::sqrt(r[0] * r[0] + r[2] * r[2]);
  r[0] /= rl, r[2] /= rl;
  const float u[3] = {r[1] * fw[2] - r[2] * fw[1], r[2] * fw[0] - r[0] * fw[2], r[0] * fw[1] - r[1] * fw[0]};
  const float d[3] = {p[0] - e[0], p[1] - e[1], p[2] - e[2]};
  const float cz = d[0] * fw[0] + d[1] * fw[1] + d[2] * fw[2];
  const float k = 1 / std::tan(0.45f);
  const float nx = (d[0] * r[0] + d[1] * r[1] + d[2] * r[2]) * k * kH / kW / cz,
              ny = (d[0] * u[0] + d[1] * u[1] + d[2] * u[2]) * k / cz;
  *px = (nx * 0.5f + 0.5f) * kW;
  *py = (0.5f - ny * 0.5f) * kH;
}

class EndToEndBank : public test::WorldRun {
 protected:
  // Ada enters the world 8 tiles behind the Bank.
  EndToEndBank() { enterAt = {18600, 300, 14200, 1, 100, 0}; }
};

TEST_F(EndToEndBank, RightClickOnTheBankWalksToItsDoor) {
  // Ada stands 8 tiles behind the Bank (its walls span x 181..191, z 146..154; its door is at (186, 156.95) on the
  // far side), the camera looks toward +z past her at its back wall.
  const float focus[3] = {186, 3, 142}, wall[3] = {186, 5.5f, 148};
  float cx = 0, cy = 0;
  Project(focus, 3.14159265f, 0.6f, 12, wall, &cx, &cy);
  ASSERT_TRUE(cx > 0 && cx < kW && cy > 0 && cy < kH) << cx << "," << cy;
  const std::string click =
      "=mouse R " + std::to_string(std::lround(cx)) + " " + std::to_string(std::lround(cy)) + " 1";
  // Every two seconds: some fall into the world once the camera has come to Ada, however long the way there takes.
  std::string keys;
  for (int t = 2; t <= 150; t += 2) keys += (keys.empty() ? "" : ",") + std::to_string(t) + ":" + click;
  // 200 x 170 tiles of low plain (too low for plants), the fresh-planet markers; no shadows or grass to keep the
  // frames short.
  std::vector<std::uint16_t> h(200 * 170, 300);
  setenv("OVHOUR", "12", 1);
  Start("bank", {},
        {{"data/maps/map100.hmap", test::HmapBytes(200, 170, 0, h)},
         {"data/planetgen.txt", "1 0.45 0 -40"},
         {"data/fresh_planet.txt", ""},
         {"data/no_classic.txt", ""},
         {"data/graphics.txt", "shadows 0\ngrass 0\ntreedist 50\nssao 0\nshafts 0\n"}},
        {"--size", std::to_string(kW) + "x" + std::to_string(kH), "--cam", "3.14159265:0.6:12", "--keys", keys});
  unsetenv("OVHOUR");
  // The world view is made once the session is in the world.
  ASSERT_TRUE(LogHas({"Session: In the world: Ada Vance", "Map loaded: 200x170 tiles from",
                      "Building pads: 5 flattened", "STAT: pos 18600,14200", "WALK to "},
                     300));
  auto atDoor = [](const FakeServer::Got& w) {
    const int x = static_cast<std::int32_t>(test::WordAt(w.payload, 0)),
              z = static_cast<std::int32_t>(test::WordAt(w.payload, 4));
    return std::abs(x - 18600) <= 1 && std::abs(z - 15695) <= 1;
  };
  std::vector<std::uint8_t> p;
  const bool door = test::WaitUntil(
      [&] {
        for (const FakeServer::Got& w : Received(113, 16))
          if (atDoor(w)) p = w.payload;
        return !p.empty();
      },
      std::chrono::milliseconds(static_cast<int>(120000 * kStretch)));
  std::string seen;
  for (const FakeServer::Got& w : Received(113, 16))
    seen += std::to_string(static_cast<std::int32_t>(test::WordAt(w.payload, 0))) + "," +
            std::to_string(static_cast<std::int32_t>(test::WordAt(w.payload, 4))) + " ";
  ASSERT_TRUE(door) << "clicked at " << click << "; walks to: " << seen;
  // The flattened pad's height in front of the door, walking gait.
  EXPECT_EQ(test::WordAt(p, 8), 300u);
  EXPECT_EQ(test::WordAt(p, 12), 0u);
  // No walk went to the clicked wall itself (inside the Bank's footprint).
  for (const FakeServer::Got& w : Received(113, 16)) {
    const int x = static_cast<std::int32_t>(test::WordAt(w.payload, 0)),
              z = static_cast<std::int32_t>(test::WordAt(w.payload, 4));
    EXPECT_FALSE(x > 18100 && x < 19100 && z > 14600 && z < 15400) << x << "," << z;
  }
}

}  // namespace
