#pragma once
// What a window test drives: the headless interface (its frame clock is the interface clock), a real session that
// never logs in, whose three queues are the record of what the window sent, a world filled through World::Record,
// and the recording render device as rhi::g.
#include <cstdint>
#include <string>
#include <vector>

#include "net/Session.h"
#include "tests/support/FakeDevice.h"
#include "tests/support/ImGuiHarness.h"

namespace test {

class WindowRig {
 public:
  explicit WindowRig(float w = 1280, float h = 800, float step = 1.0f / 60) : ui(w, h, step) {}

  // Take and clear a queue, in queueing order, as golden-table rows: "185 {3, 1, 1}" (id and words),
  // "306 [01 00 ff]" (id and bytes in hex), "1 hello" (channel code and text).
  std::vector<std::string> TakeRaw();
  std::vector<std::string> TakeBytes();
  std::vector<std::string> TakeSaid();

  // A world record as the session thread would decode it.
  void Record(std::uint32_t id, const std::vector<std::uint8_t>& payload) { session.world.Record(id, payload); }

  ImGuiHarness ui;
  net::Session session;
  FakeDevice device;

 private:
  Install install_{&device};
};

}  // namespace test
