// Combat effects in the outside view of the real program: aboard the deck fixture map 1011 the fake server sends
// the own ship (class 548) orbiting planet 40018742 of a planets.bin fixture, a hostile contact at hull 40 and a
// neutral one; "=out" opens the outside view. A calm picture is taken first; then the server keeps sending a beam
// from the hostile ship at the own ship and an explosion on the neutral one while more pictures are taken.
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

using wt::Bytes;
using wt::HullPatch;
using wt::Put;
using wt::PutF;

constexpr std::uint32_t kOwn = 777, kFoe = 801, kWreck = 802, kSystem = 12, kPlanet = 40018742;
// The own ship 0.02 AU from the planet, which lies at the origin ahead of the orbit camera (about -42 degrees).
constexpr float kOwnX = 0.0134f, kOwnZ = -0.0149f;

Bytes Record(std::uint32_t shipClass, std::uint32_t system, float x, float y, float z) {
  Bytes r(1144, 0);
  Put(r, 4, shipClass);
  Put(r, 116, system);
  PutF(r, 128, x);
  PutF(r, 132, y);
  PutF(r, 136, z);
  return r;
}

// A contact d AU from the own ship, a degrees from +z toward +x.
Bytes Contact(std::uint32_t id, std::int32_t standing, std::uint32_t shipClass, double d, double a) {
  const double ra = a * 3.14159265 / 180;
  const Bytes rec = Record(shipClass, kSystem, kOwnX + static_cast<float>(d * std::sin(ra)), 0,
                           kOwnZ + static_cast<float>(d * std::cos(ra)));
  Bytes p(8 + rec.size(), 0);
  Put(p, 0, id);
  Put(p, 4, static_cast<std::uint32_t>(standing));
  std::copy(rec.begin(), rec.end(), p.begin() + 8);
  return p;
}

// One 44-byte row of a combat message: kind, source, target, then the hit flag and the weapon slot.
void Row(Bytes& p, std::uint32_t kind, std::uint32_t source, std::uint32_t target, std::uint32_t hit,
         std::uint32_t slot) {
  const std::size_t b = p.size();
  p.resize(b + 44, 0);
  Put(p, b + 12, kind);
  Put(p, b + 16, source);
  Put(p, b + 20, target);
  Put(p, b + 32, hit);
  Put(p, b + 40, slot);
}

// planets.bin: the orbited planet alone.
std::string PlanetsBin() { return test::PlanetsBin({{kSystem, kPlanet, 0, 0, 0, "Tessaly"}}); }

// Bright pixels where red clearly leads: beams of the hostile ship, fires and the explosion.
int Hot(const test::Image& img) {
  int n = 0;
  for (int y = 0; y < img.h; ++y)
    for (int x = 0; x < img.w; ++x) {
      const unsigned char* p = img.At(x, y);
      n += p[0] > 200 && p[0] > p[2] + 60;
    }
  return n;
}

TEST(EndToEndSpaceEffects, BeamExplosionAndFiresInTheOutsideView) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display (run under Xvfb)";
  test::FakeServer server;
  server.chars = {test::Char("Ada", "Vance", 4242)};
  server.spot = {450, 0, 650, 0, 1011, 0};
  ASSERT_TRUE(server.Start());
  test::Forward fwd;
  const std::string ip = fwd.Start("127.0.53.", 1, server.Port(test::FakeServer::kContact));
  ASSERT_FALSE(ip.empty());
  const std::string dir = test::ProgramFolder("spacefx");
  test::WriteFile(dir + "server_ip.txt", ip + "\n");
  test::WriteBytes(dir + "data/maps/map1011.deck", test::DeckBytes(test::ShipPlan1011()));
  test::WriteBytes(dir + "data/planets.bin", PlanetsBin());
  const pid_t pid = test::StartProgram(
      dir, {"--noupdate", "--hidden", "--size", "800x500", "--autologin", "pilot:secret", "--autoselect", "0", "--keys",
            test::Steps({{10, "=out"},
                         {18, "PrintScreen"},
                         {26, "PrintScreen"},
                         {28, "PrintScreen"},
                         {30, "PrintScreen"},
                         {32, "PrintScreen"}})});
  ASSERT_GT(pid, 0);
  const auto stretch = [](double ms) { return std::chrono::milliseconds(static_cast<int>(ms * test::kStretch)); };
  const auto log = [&] { return test::ReadFile(dir + "ovrn.log"); };
  const bool entered = test::WaitUntil(
      [&] { return log().find("Session: In the world: Ada Vance") != std::string::npos; }, stretch(120000));
  if (entered) {
    Bytes own = Record(548, kSystem, kOwnX, 0, kOwnZ);
    Put(own, 0, kOwn);
    Put(own, 92, kPlanet);
    server.Send(test::FakeServer::kGame, test::Bytes(111, own));
    // In front of the orbit camera: the hostile ship at the upper left, the neutral one at the upper right.
    server.Send(test::FakeServer::kGame, test::Bytes(171, Contact(kFoe, -2000, 4, 0.001, -20)));
    server.Send(test::FakeServer::kGame, test::Bytes(176, HullPatch(kFoe, 40)));
    server.Send(test::FakeServer::kGame, test::Bytes(171, Contact(kWreck, 0, 0, 0.004, -66)));
  }
  const std::string mark = "Screenshot saved: " + dir;  // the log line, not the chat line
  auto shots = [&] {
    std::vector<std::string> out;
    const std::string text = log();
    for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + 1))
      out.push_back(dir + text.substr(at + mark.size(), text.find('\n', at) - at - mark.size()));
    return out;
  };
  // The calm picture first, then combat until the last picture: a beam every 0.1 s (each shows for 0.5 s) and an
  // explosion every second.
  test::WaitUntil([&] { return !shots().empty(); }, stretch(240000));
  auto lastBlast = std::chrono::steady_clock::now() - std::chrono::seconds(5);
  auto lastBeam = lastBlast;
  test::WaitUntil(
      [&] {
        if (!entered) return true;
        const auto now = std::chrono::steady_clock::now();
        if (now - lastBeam > std::chrono::milliseconds(100)) {
          Bytes rows;
          Row(rows, 1, kFoe, kOwn, 1, 0);
          if (now - lastBlast > std::chrono::seconds(1)) {
            Row(rows, 23, kOwn, kWreck, 1, 0);
            lastBlast = now;
          }
          server.Send(test::FakeServer::kGame, test::Bytes(199, rows));
          lastBeam = now;
        }
        return shots().size() >= 5;
      },
      stretch(240000));
  kill(pid, SIGTERM);
  const int code = test::WaitProgram(pid, static_cast<int>(60 * test::kStretch));
  const std::string text = log();
  ASSERT_TRUE(entered) << text;
  const std::vector<std::string> pictures = shots();
  ASSERT_EQ(pictures.size(), 5u) << text;
  EXPECT_EQ(code, 0);
  EXPECT_EQ(text.find("Shader error"), std::string::npos);
  EXPECT_EQ(text.find("Link error"), std::string::npos);

  const test::Image calm = test::LoadPng(pictures[0]);
  ASSERT_EQ(calm.w, 800) << pictures[0];
  int hottest = 0;
  std::string which;
  for (std::size_t i = 1; i < pictures.size(); ++i) {
    const int n = Hot(test::LoadPng(pictures[i]));
    if (n > hottest) {
      hottest = n;
      which = pictures[i];
    }
  }
  const int before = Hot(calm);
  RecordProperty("calm", before);
  RecordProperty("combat", hottest);
  // The fires of the damaged hull burn in the calm picture too; the beam and the explosion add far more.
  EXPECT_GT(before, 0) << pictures[0];
  EXPECT_GT(hottest, before + 2000) << "calm " << pictures[0] << " " << before << ", combat " << which << " "
                                    << hottest;
  if (!HasFailure()) test::RemoveFolders();
}

}  // namespace
