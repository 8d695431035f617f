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
  // The way into the world may take long: open, click and close repeat. A click takes about 11 frames, which on a
  // loaded machine (frames of a second or more) outlast a few seconds: the window stays open at least 17 s after
  // it, and longer when the measured frames are slow (closing it while the button is held loses the click).
  const int open = std::max(17, static_cast<int>(25 * test::MeasuredPace().frame)), period = open + 7;
  std::string keys;
  for (int t = 2; t <= 290; t += period)
    keys += (keys.empty() ? "" : ",") + std::to_string(t) + ":x," + std::to_string(t + 3) + ":@Combat + music," +
            std::to_string(t + 3 + open) + ":x";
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
