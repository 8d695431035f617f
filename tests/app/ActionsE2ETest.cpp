// The actions list and the bug report in the real program, in the regular look on a fake server's world: the
// command file read at start-up, ";" and a click on "/who" bring the server that line, "=bug" and CAPTURE NOW the
// line "/bug".
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/Program.h"
#include "tests/support/WorldRun.h"

namespace {

const char* kCommands = R"({"areas": ["Social", "Items"], "commands": [
  {"cmd": "who", "area": "Social", "usage": "who", "note": "who is on"},
  {"cmd": "tell", "area": "Social", "usage": "tell <name> <text>"},
  {"cmd": "give", "area": "Items", "usage": "give [player] <item|all>"}]})";

class EndToEndActions : public test::WorldRun {
 protected:
  EndToEndActions() { addressPrefix = "127.0.118."; }

  bool Got(const std::string& line) const {
    const std::vector<std::string> said = Said();
    return std::find(said.begin(), said.end(), line) != said.end();
  }
};

TEST_F(EndToEndActions, WhoFromTheListAndACaptureFromTheReport) {
  // The way into the world may take long: each round opens the list, clicks "/who", closes it, opens the report,
  // clicks CAPTURE NOW and closes it again, so every round starts with both closed. The steps lie far enough apart
  // for a click's eleven frames on a slow machine.
  const double gap = std::max(3.0, 15 * test::MeasuredPace().frame) * test::kStretch;
  std::string keys;
  auto at = [&](double t, const char* command) {
    char when[32];
    std::snprintf(when, sizeof when, "%.1f:", t);
    keys += (keys.empty() ? "" : ",") + std::string(when) + command;
  };
  for (double t = 2 * test::kStretch; t < 300 * test::kStretch; t += 7 * gap) {
    at(t, ";");
    at(t + gap, "@/who");
    at(t + 2.5 * gap, ";");
    at(t + 3 * gap, "=bug");
    at(t + 4 * gap, "@CAPTURE NOW");
    at(t + 5.5 * gap, "F1");
  }
  Start("actions", {}, {{"data/no_classic.txt", ""}, {"data/commands.json", kCommands}}, {"--keys", keys});
  ASSERT_TRUE(LogHas({"Actions: 3 commands in 2 areas", "Session: In the world: Ada Vance"}));
  EXPECT_TRUE(Wait([&] { return Got("/who"); })) << "the server got no \"/who\"";
  EXPECT_TRUE(Wait([&] { return Got("/bug"); })) << "the server got no \"/bug\"";
}

}  // namespace
