// The outside view in the real program under the test display: the fake server enters the character on the deck
// map 1011, sends the own ship (class 548, whose hull is lofted around that deck plan) and contacts of classes 4,
// 0 and 701 in the same system at 0.001, 0.01 and 1 AU (hostile, neutral and damaged, friendly) and one in
// another system; "=out" switches to the outside view and a picture is taken.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/DeckFixtures.h"
#include "tests/support/FakeServer.h"
#include "tests/support/Forward.h"
#include "tests/support/Program.h"
#include "tests/support/WorldFixtures.h"
#include "tests/support/WorldPayload.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

void Put(Bytes& b, std::size_t at, std::uint32_t v) { std::memcpy(b.data() + at, &v, 4); }
void PutF(Bytes& b, std::size_t at, float v) { std::memcpy(b.data() + at, &v, 4); }

// A ship record: class, name, system and position in AU.
Bytes Record(std::uint32_t shipClass, const std::string& name, std::uint32_t system, float x, float y, float z) {
  Bytes r(1144, 0);
  Put(r, 4, shipClass);
  std::memcpy(r.data() + 8, name.data(), std::min<std::size_t>(name.size(), 59));
  Put(r, 116, system);
  PutF(r, 128, x);
  PutF(r, 132, y);
  PutF(r, 136, z);
  return r;
}

constexpr float kOwnX = 0.3f, kOwnZ = 0.2f;

// A contact at distance d AU from the own ship, a degrees from +z toward +x, e degrees up.
Bytes Contact(std::uint32_t id, std::int32_t standing, std::uint32_t shipClass, std::uint32_t system, double d,
              double a, double e) {
  const double ra = a * 3.14159265 / 180, re = e * 3.14159265 / 180;
  const Bytes rec =
      Record(shipClass, "", system, kOwnX + static_cast<float>(d * std::sin(ra) * std::cos(re)),
             static_cast<float>(d * std::sin(re)), kOwnZ + static_cast<float>(d * std::cos(ra) * std::cos(re)));
  Bytes p(8 + rec.size(), 0);
  Put(p, 0, id);
  Put(p, 4, static_cast<std::uint32_t>(standing));
  std::copy(rec.begin(), rec.end(), p.begin() + 8);
  return p;
}

int Count(const test::Image& img, bool (*keep)(const unsigned char*)) {
  int n = 0;
  for (int y = 0; y < img.h; ++y)
    for (int x = 0; x < img.w; ++x) n += keep(img.At(x, y));
  return n;
}

TEST(EndToEndSpace, OutsideViewShowsTheShipsOfTheSystem) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display (run under Xvfb)";
  test::FakeServer server;
  server.chars = {test::Char("Ada", "Vance", 4242)};
  server.spot = {450, 0, 650, 0, 1011, 0};
  ASSERT_TRUE(server.Start());
  test::Forward fwd;
  const std::string ip = fwd.Start("127.0.52.", 1, server.Port(test::FakeServer::kContact));
  ASSERT_FALSE(ip.empty());
  const std::string dir = test::ProgramFolder("space");
  test::WriteFile(dir + "server_ip.txt", ip + "\n");
  test::WriteBytes(dir + "data/maps/map1011.deck", test::DeckBytes(test::ShipPlan1011()));
  const pid_t pid = test::StartProgram(
      dir, {"--noupdate", "--hidden", "--size", "800x500", "--autologin", "pilot:secret", "--autoselect", "0", "--keys",
            test::Steps({{10, "=out"}, {18, "PrintScreen"}, {21, "PrintScreen"}})});
  ASSERT_GT(pid, 0);
  const auto logHas = [&](const std::string& text) {
    return test::ReadFile(dir + "ovrn.log").find(text) != std::string::npos;
  };
  const auto stretch = [](double ms) { return std::chrono::milliseconds(static_cast<int>(ms * test::kStretch)); };
  const bool entered = test::WaitUntil([&] { return logHas("Session: In the world: Ada Vance"); }, stretch(120000));
  if (entered) {
    Bytes own = Record(548, "Halcyon", 12, kOwnX, 0, kOwnZ);
    Put(own, 0, 777);
    server.Send(test::FakeServer::kGame, test::Bytes(111, own));
    // In front of the orbit camera (which looks along about -42 degrees): hostile to the right, neutral and
    // damaged to the left, friendly far away above the own hull.
    server.Send(test::FakeServer::kGame, test::Bytes(171, Contact(801, -2000, 4, 12, 0.001, -20, 0)));
    server.Send(test::FakeServer::kGame, test::Bytes(171, Contact(802, 0, 0, 12, 0.01, -66, 0)));
    server.Send(test::FakeServer::kGame, test::Bytes(176, wt::HullPatch(802, 30)));
    server.Send(test::FakeServer::kGame, test::Bytes(171, Contact(803, 2000, 701, 12, 1, -42, 5)));
    server.Send(test::FakeServer::kGame, test::Bytes(171, Contact(804, -2000, 4, 13, 0.001, -42, 0)));
  }
  const std::string shot = test::WaitForShot(dir, 2, stretch(240000));
  kill(pid, SIGTERM);
  const int code = test::WaitProgram(pid, static_cast<int>(60 * test::kStretch));
  const std::string log = test::ReadFile(dir + "ovrn.log");
  ASSERT_TRUE(entered) << log;
  ASSERT_FALSE(shot.empty()) << log;
  EXPECT_EQ(code, 0);
  std::string missing;
  EXPECT_TRUE(test::InOrder(log,
                            {"Session: In the world: Ada Vance", "Space view: ship ok, planet ok, sky ok",
                             "Ship class 548: hull built from deck plan map1011 ("},
                            &missing))
      << missing << "\n"
      << log;
  EXPECT_EQ(log.find("Shader error"), std::string::npos);
  EXPECT_EQ(log.find("Link error"), std::string::npos);

  const test::Image img = test::LoadPng(shot);
  ASSERT_EQ(img.w, 800) << shot;
  ASSERT_EQ(img.h, 500);
  // Black space with the lit hulls: plenty of dark pixels, a good share of lit ones, and the accents of the three
  // standings (the own ship is friendly too).
  const int all = img.w * img.h;
  const int dark = Count(img, [](const unsigned char* p) { return p[0] + p[1] + p[2] < 30; });
  const int lit = Count(img, [](const unsigned char* p) { return p[0] + p[1] + p[2] > 120; });
  // Accent pixels: pinkish red (stripes and engines of the hostile ship), amber to orange (the neutral one), sky
  // blue (the friendly one and the own ship).
  const int red = Count(img, [](const unsigned char* p) {
    return p[0] > 120 && p[0] > p[1] + 50 && p[0] > p[2] + 50 && std::abs(p[1] - p[2]) < 45;
  });
  const int amber = Count(img, [](const unsigned char* p) {
    return p[0] > 120 && p[0] > p[2] + 60 && p[1] > p[2] + 25 && p[1] < p[0] - 5 && std::abs(p[1] - p[2]) >= 45;
  });
  const int blue = Count(img, [](const unsigned char* p) { return p[2] > 90 && p[2] > p[0] + 40 && p[1] > p[0]; });
  RecordProperty("dark", dark);
  RecordProperty("lit", lit);
  RecordProperty("red", red);
  RecordProperty("amber", amber);
  RecordProperty("blue", blue);
  const std::string counts = shot + ": dark " + std::to_string(dark) + ", lit " + std::to_string(lit) + ", red " +
                             std::to_string(red) + ", amber " + std::to_string(amber) + ", blue " +
                             std::to_string(blue);
  EXPECT_GT(dark, all / 3) << counts;
  EXPECT_GT(lit, all / 100) << counts;
  EXPECT_GT(red, 6) << counts;
  EXPECT_GT(amber, 6) << counts;
  EXPECT_GT(blue, 30) << counts;
  if (!HasFailure()) test::RemoveFolders();
}

}  // namespace
