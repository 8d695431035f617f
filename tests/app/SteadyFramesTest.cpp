// The shell's per-frame readers of the world's objects and space picture, headless with the recording ports: with
// 2000 objects and 2000 contacts (in another system, so the consoles' own target lists stay short), a steady frame
// copies neither table, and a new record shows in the next frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

#include "app/Layout.h"
#include "app/Mouse.h"
#include "app/Overlays.h"
#include "app/ShellWindows.h"
#include "app/SoundCues.h"
#include "app/StarMapWindow.h"
#include "app/TestHooks.h"
#include "app/ViewFeed.h"
#include "tests/app/FakePorts.h"
#include "tests/support/CountingNew.h"
#include "tests/support/ImGuiHarness.h"

namespace {

constexpr std::uint32_t kRows = 2000;  // objects, and contacts

TEST(SteadyFrames, AFrameCopiesNeitherTableAndShowsANewRecordInTheNextFrame) {
  test::ImGuiHarness ui{1280, 960};
  test::WorldShell w;
  app::Shell& s = *w.s;
  s.keyPorts = std::make_unique<test::FakeSide>();
  s.scale = 1;
  s.classic = true;
  s.world.deckMode = true;
  s.bridgeOpen = true;
  s.snap.info.x = 1000;
  s.snap.info.z = 2000;
  app::OpenFlags& o = s.open;
  o.helm = o.tactical = o.engineering = o.astrogation = o.teleporter = o.stations = true;
  o.medical = o.combat = o.gear = o.needs = o.tradeDrop = o.comms = o.science = o.shipOps = o.crew = true;
  s.panels.pcdOpen = true;
  s.panels.pcdTab = s.panels.pcdTabRequest = 3;  // the space tab
  ui.beforeFrame = [] { ui::TestFrame(); };

  w.Add(5, 1, 1000, 2000, 11001, "Own", "Self");
  for (std::uint32_t i = 0; i < kRows; ++i) w.Add(6, 100 + i, 40000 + static_cast<int>(i), 40000, 414);
  net::World& world = s.session.world;
  world.Record(111, wt::OwnShipRecord(7, "Wanderer", 12, 0, wt::FullShipExt()));
  for (std::uint32_t i = 0; i < kRows; ++i) world.Record(171, wt::OtherShip(1000 + i, 13, "Ship " + std::to_string(i)));

  const test::ImGuiHarness::Draw frame = [&] {
    app::FeedViews(s);
    app::InterfaceFirst(s);
    app::RemainingWindows(s);
    app::Overlays(s);
    app::ShellWindows(s);
    app::MapAndHints(s);
    app::SoundCues(s);
    app::PersonPick(s, 100, 200);
    app::ThingUnderPointer(s, 100, 200);
    w.p->ticks += 16;
  };
  ui.Record(false);
  ui.Frames(5, frame);
  // One copy of either table is at least this many bytes; a steady frame allocates far less.
  const long table = static_cast<long>(kRows * std::min(sizeof(net::DrawObject), sizeof(net::SpaceContact)));
  for (int n = 0; n < 3; ++n) {
    test::g_newBytes = 0;
    test::g_countNew = true;
    ui.Frame(frame);
    test::g_countNew = false;
    EXPECT_LT(test::g_newBytes.load(), table / 10) << "steady frame " << n;
  }

  // A person steps up (the combat window lists them), and one more ship shows among the contacts.
  w.Add(5, 9000, 1100, 2000, 11001, "Newcomer", "");
  world.Record(171, wt::OtherShip(9001, 12, "Latecomer"));
  ui.Record(true);
  const std::string text = ui.Text(frame);
  EXPECT_NE(text.find("Newcomer  (1.0 tiles)"), std::string::npos) << text;
  EXPECT_NE(text.find("Contacts " + std::to_string(kRows + 2)), std::string::npos) << text;
}

}  // namespace
