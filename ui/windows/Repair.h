#pragma once
// The repair console "REPAIR CONTROL", drawn from the repair state of its link (message 1995): the part sockets of
// the panel in reach, the ship's systems, the fabricator and parts store, the parts bag and the crew. Free of Dear
// ImGui.
#include <cstdint>
#include <string>

#include "core/Json.h"

namespace net {
class PcdLink;
}  // namespace net

namespace ui {

class RepairWindow {
 public:
  // Takes the link's open request, state and answer, and draws the window while it is open (window scale s);
  // called every frame in the world.
  void Draw(net::PcdLink& link, float s);

  bool open = false;
  bool focused = false;  // held the keyboard focus in the last frame: Escape is then its own
  net::Json state;
  std::uint64_t counter = 0;    // the link's state counter at the copy
  std::string status;           // the last answer, or "Working..." while an action is under way
  std::uint32_t statusCol = 0;  // 0: dim
  int socket = 0;               // the chosen socket's number; 0 for none

 private:
  void Act(net::PcdLink& link, const std::string& body);
  void Body(net::PcdLink& link);
  void Panel(net::PcdLink& link, const net::Json& unit);
  void Systems();
  void Store(net::PcdLink& link);

  std::string line_;    // this frame's composed lines
  std::string answer_;  // the link's answer as taken
};

}  // namespace ui
