// The order of the real program's start-up: the first frame (the login screen) is drawn and presented before the
// world view, the space view and the star map are made, which wait until the session first enters the world.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/Program.h"
#include "tests/support/WorldRun.h"

namespace {

class EndToEndStartOrder : public test::WorldRun {};

TEST_F(EndToEndStartOrder, TheFirstFrameComesBeforeTheWorldViewsAreMade) {
  // One picture, of the first frame: the next would be due a day later.
  Start("startorder", {}, {}, {"--screenshot", "first", "--shot-every", "86400"});
  const std::string firstFrame = "Screenshot saved: first_000.png";
  // The lines their set-up logs.
  const std::vector<std::string> made = {"Graphics 0.25: ", "Space view: ship ", "Star map: "};
  ASSERT_TRUE(LogHas({"Session: In the world: Ada Vance"}));
  std::vector<std::string> all = {firstFrame};
  all.insert(all.end(), made.begin(), made.end());
  for (const std::string& line : all) ASSERT_TRUE(LogHas({line})) << line;
  const std::string log = test::ReadFile(dir + "ovrn.log");
  const std::size_t shot = log.find(firstFrame);
  for (const std::string& line : made) EXPECT_GT(log.find(line), shot) << line << "\n" << log;
}

}  // namespace
