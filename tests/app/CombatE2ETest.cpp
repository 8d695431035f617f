// The combat window in the real program, in the regular look on a fake server's world: X opens it and a scripted
// click on "Combat + music" makes the server receive the combat mode 3.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "tests/support/FakeServer.h"
#include "tests/support/Program.h"
#include "tests/support/WorldRun.h"

namespace {

using test::FakeServer;
using test::kStretch;

class EndToEndCombat : public test::WorldRun {};

TEST_F(EndToEndCombat, XThenCombatPlusMusicSendsMode3) {
  // The way into the world may take long: X and the click repeat. X toggles the window, so the window is never
  // closed by the script: when an X comes before the world is shown, every other X opens it, and each opening stays
  // a whole period, long enough for a click's 11 frames when frames take a second or more (a window closed while
  // the button is held loses the click).
  const int period = std::max(24, static_cast<int>(40 * test::MeasuredPace().frame));
  std::string keys;
  for (int t = 2; t <= 290; t += period)
    keys += (keys.empty() ? "" : ",") + std::to_string(t) + ":x," + std::to_string(t + 3) + ":@Combat + music";
  Start("combat", {}, {{"data/no_classic.txt", ""}}, {"--keys", keys});
  ASSERT_TRUE(LogHas({"Session: In the world: Ada Vance", "TESTCLICK Combat + music at "}));
  auto mode3 = [&] {
    for (const FakeServer::Got& g : Received(134, 12))
      if (test::WordAt(g.payload, 0) == 3 && test::WordAt(g.payload, 4) == 0 && test::WordAt(g.payload, 8) == 0)
        return true;
    return false;
  };
  EXPECT_TRUE(test::WaitUntil(mode3, std::chrono::milliseconds(static_cast<int>(60000 * kStretch))))
      << "the server got no 134 {3, 0, 0}";
}

}  // namespace
