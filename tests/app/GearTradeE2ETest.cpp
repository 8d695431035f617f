// The character windows in the real program, in the world of a fake server on addresses of their own: the gear file
// read at start-up and rewritten by a click in the gear window, the trade desk asking for the board, showing the job
// lines the server sends and accepting a contract; the who window asking for the online list, a psionic power from
// the systems window and a dispenser item from the needs window.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/FakeServer.h"
#include "tests/support/Program.h"
#include "tests/support/WorldRun.h"

namespace {

class EndToEndGearTrade : public test::WorldRun {
 protected:
  EndToEndGearTrade() { addressPrefix = "127.0.106."; }

  // The texts of the chat and command lines (133) the server received, in order.
  std::vector<std::string> Said() const {
    std::vector<std::string> out;
    for (const test::FakeServer::Got& g : Received(133, 5)) {
      const char* t = reinterpret_cast<const char*>(g.payload.data() + 4);
      out.emplace_back(t, strnlen(t, g.payload.size() - 4));
    }
    return out;
  }
  // A server chat line (speaker 0).
  bool Line(const std::string& text) {
    std::vector<std::uint8_t> p(4 + text.size() + 1, 0);
    std::memcpy(p.data() + 4, text.data(), text.size());
    return server.Send(test::FakeServer::kGame, test::Bytes(133, p));
  }
};

TEST_F(EndToEndGearTrade, GearFileAndContractDesk) {
  // The way into the world may take long, and both keys toggle their window: each round opens (or closes) the gear
  // window and clicks "Uniform", then the desk and clicks "Accept", so a round after the world is shown finds both
  // open. The window opened last is in front, so each click finds its own window on top; the steps lie far enough
  // apart for a click's eleven frames on a slow machine.
  std::string keys;
  auto at = [&](double t, const char* command) {
    char when[32];
    std::snprintf(when, sizeof when, "%.1f:", t * test::kStretch);
    keys += (keys.empty() ? "" : ",") + std::string(when) + command;
  };
  for (double t = 8; t < 300; t += 32) {
    at(t, "C-g");
    at(t + 4, "@Uniform");
    at(t + 16, "C");
    at(t + 20, "@Accept");
  }
  Start("geartrade", {}, {{"data/no_classic.txt", ""}, {"gear.cfg", "2 1 20 7 -5 0 0 1 1 9"}},
        {"--keys", keys, "--screenshot", "gt", "--shot-every", "1"});
  ASSERT_TRUE(LogHas({"Gear: loaded gear.cfg (garb 2, rank 15)", "Session: In the world: Ada Vance"}));

  // "Uniform" rewrites the file: garb 1, the rest as loaded (the weapons, shield and backpack follow the empty
  // inventory).
  // On a loaded machine a round's click may be lost to the next window: a later round makes it.
  std::string gear;
  EXPECT_TRUE(test::WaitUntil(
      [&] {
        gear = test::ReadFile(dir + "gear.cfg");
        return gear.rfind("1 1 15 ", 0) == 0;
      },
      std::chrono::milliseconds(static_cast<int>(240000 * test::kStretch))))
      << gear;
  EXPECT_EQ(gear,
            "1 1 15 -1 -1 -1 0 0 0 2 1\n# garb(0 civilian 1 uniform 2 EVA) independent rank large medium small belt "
            "backpack shield civ from_inventory\n");

  // The desk asks for the board on its first frame; the board comes as job lines.
  ASSERT_TRUE(Wait([&] {
    for (const std::string& s : Said())
      if (s == "/ovjobs") return true;
    return false;
  })) << "the server got no \"/ovjobs\"";
  ASSERT_TRUE(Line("#OVJ H|Sol Exchange|Earth orbit"));
  ASSERT_TRUE(Line("#OVJ A|4711|M|40|pharmaceuticals|Vega|Vega III|8.6|12000|0|3600"));
  ASSERT_TRUE(Line("#OVJ Z|4|1|52000"));
  ASSERT_TRUE(LogHas({"TESTCLICK Accept at "}, 240));
  std::vector<std::string> said;
  EXPECT_TRUE(Wait([&] {
    said = Said();
    for (std::size_t i = 0; i + 1 < said.size(); ++i)
      if (said[i] == "/contracts accept 4711" && said[i + 1] == "/ovjobs") return true;
    return false;
  })) << "no \"/contracts accept 4711\" followed by \"/ovjobs\"";
}

class EndToEndCharWindows : public test::WorldRun {
 protected:
  EndToEndCharWindows() { addressPrefix = "127.0.105."; }

  // Whether the server got this game command with exactly these words.
  bool Got(std::uint32_t id, const std::vector<std::uint32_t>& words) const {
    for (const test::FakeServer::Got& g : Received(id)) {
      if (g.payload.size() != 4 * words.size()) continue;
      bool same = true;
      for (std::size_t i = 0; i < words.size(); ++i) same = same && test::WordAt(g.payload, 4 * i) == words[i];
      if (same) return true;
    }
    return false;
  }
};

TEST_F(EndToEndCharWindows, WhoSystemsAndNeedsSendTheirCommands) {
  // The way into the world may take long, and the keys toggle their windows: each round presses Y, takes a picture
  // and clicks the fountain's button, then presses Z, then I and clicks the Psionics tab and "Heal", so every other
  // round after the world is shown finds the three windows open, each opened over the one before. The steps lie far
  // enough apart for a click's eleven frames on a slow machine, and a window opens two steps after the click before
  // it, so that it never covers a click still pressing.
  const double gap = std::max(3.0, 15 * test::MeasuredPace().frame) * test::kStretch;
  std::string keys;
  auto at = [&](double t, const char* command) {
    char when[32];
    std::snprintf(when, sizeof when, "%.1f:", t);
    keys += (keys.empty() ? "" : ",") + std::string(when) + command;
  };
  for (double t = 2 * test::kStretch; t < 300 * test::kStretch; t += 9 * gap) {
    at(t, "Y");
    at(t + gap, "PrintScreen");
    at(t + 2 * gap, "@Drinking fountain");
    at(t + 4 * gap, "Z");
    at(t + 5 * gap, "I");
    at(t + 6 * gap, "@Psionics");
    at(t + 7 * gap, "@Heal");
  }
  Start("charwindows", {}, {{"data/no_classic.txt", ""}}, {"--keys", keys});
  ASSERT_TRUE(LogHas({"Session: In the world: Ada Vance"}));
  // A character block (the needs window's six bars, their places unknown to the program, show empty) and a
  // drinking fountain a tile from Ada.
  std::vector<std::uint8_t> block(12 + 1304, 0);
  test::PutWord(block, 8, 1304);
  ASSERT_TRUE(server.Send(test::FakeServer::kGame, test::Bytes(120, block)));
  ASSERT_TRUE(server.Send(test::FakeServer::kGame, test::ObjectMsg(3, 7001, 516, 6500, 6400)));
  const auto deadline = std::chrono::milliseconds(static_cast<int>(240000 * test::kStretch));
  EXPECT_TRUE(test::WaitUntil([&] { return Got(337, {0}); }, deadline)) << "the server got no 337 {0}";
  EXPECT_TRUE(test::WaitUntil([&] { return Got(281, {8}); }, deadline)) << "the server got no 281 {8}";
  EXPECT_TRUE(test::WaitUntil([&] { return Got(236, {516}); }, deadline))
      << "the server got no 236 {516}: the needs window did not open";
}

}  // namespace
