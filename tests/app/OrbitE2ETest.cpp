// The orbited planet in the real program under the test display: the fake server enters the character on the deck
// map 1011 and sends the own ship orbiting planet 9001 of a planets.bin fixture, 0.02 AU from it and with the star
// behind the camera; "=out" switches to the outside view and a picture is taken. The planet fills the view, lit.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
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

namespace {

using Bytes = std::vector<std::uint8_t>;

void Put(Bytes& b, std::size_t at, std::uint32_t v) { std::memcpy(b.data() + at, &v, 4); }
void PutF(Bytes& b, std::size_t at, float v) { std::memcpy(b.data() + at, &v, 4); }

// planets.bin of system 12: the orbited planet 9001 and one more.
std::string Planets() { return test::PlanetsBin({{12, 9001, -2, 0, 2, "Kepler"}, {12, 9002, -6, 0, 1, "Outer"}}); }

TEST(EndToEndOrbit, OutsideViewShowsTheOrbitedPlanet) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display (run under Xvfb)";
  test::FakeServer server;
  server.chars = {test::Char("Ada", "Vance", 4242)};
  server.spot = {450, 0, 650, 0, 1011, 0};
  ASSERT_TRUE(server.Start());
  test::Forward fwd;
  const std::string ip = fwd.Start("127.0.71.", 1, server.Port(test::FakeServer::kContact));
  ASSERT_FALSE(ip.empty());
  const std::string dir = test::ProgramFolder("planet");
  test::WriteFile(dir + "server_ip.txt", ip + "\n");
  test::WriteBytes(dir + "data/maps/map1011.deck", test::DeckBytes(test::ShipPlan1011()));
  test::WriteBytes(dir + "data/planets.bin", Planets());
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
    // 0.02 AU from the planet along the orbit camera's view (yaw 2.4, pitch 0.25), so the planet hangs ahead; the
    // star at the origin lies behind the camera.
    Bytes own(1144, 0);
    Put(own, 0, 777);
    Put(own, 4, 548);
    std::memcpy(own.data() + 8, "Halcyon", 7);
    Put(own, 92, 9001);
    Put(own, 116, 12);
    PutF(own, 128, -1.98694f);
    PutF(own, 132, 0.00494f);
    PutF(own, 136, 1.98570f);
    server.Send(test::FakeServer::kGame, test::Bytes(111, own));
  }
  const std::string shot = test::WaitForShot(dir, 2, stretch(240000));
  kill(pid, SIGTERM);
  const int code = test::WaitProgram(pid, static_cast<int>(60 * test::kStretch));
  const std::string log = test::ReadFile(dir + "ovrn.log");
  ASSERT_TRUE(entered) << log;
  ASSERT_FALSE(shot.empty()) << log;
  EXPECT_EQ(code, 0);
  // The orbited planet at 6 subdivisions, the other one at 3; seeds Mix32(id) % 100000 + 1, worked out aside.
  std::string missing;
  // The space view is made once the session is in the world.
  EXPECT_TRUE(test::InOrder(log,
                            {"Session: In the world: Ada Vance", "Space view: ship ok, planet ok, sky ok",
                             "Space view: planet 0x2329 drawn from seed 11464 (40962 vertices)",
                             "Space view: planet 0x232a drawn from seed 7623 (642 vertices)"},
                            &missing))
      << missing << "\n"
      << log;
  EXPECT_EQ(log.find("Shader error"), std::string::npos);

  const test::Image img = test::LoadPng(shot);
  ASSERT_EQ(img.w, 800) << shot;
  ASSERT_EQ(img.h, 500);
  // The lit planet covers the picture: most pixels are well above the black of space.
  int lit = 0;
  for (int y = 0; y < img.h; ++y)
    for (int x = 0; x < img.w; ++x) {
      const unsigned char* p = img.At(x, y);
      lit += p[0] + p[1] + p[2] > 60;
    }
  RecordProperty("lit", lit);
  EXPECT_GT(lit, img.w * img.h / 2) << shot << ": lit " << lit;
  if (!HasFailure()) test::RemoveFolders();
}

}  // namespace
