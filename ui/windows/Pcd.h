#pragma once
// The personal command device window, drawn from the device state of its link (message 1999): radio, fleet orders,
// shipyard, market, assignments and defence platforms, each page's controls sent as actions. Free of Dear ImGui.
#include <cstdint>
#include <string>
#include <vector>

#include "core/Json.h"

namespace net {
class PcdLink;
}  // namespace net

namespace ui {

class PcdWindow {
 public:
  // One table row: its key (compared with the selection) and its cells, the first shown as the row's selectable.
  struct Row {
    std::string key;
    std::vector<std::string> cells;
  };

  // Takes the link's open request, state and answer, and draws the window while it is open (window scale s);
  // called every frame in the world.
  void Draw(net::PcdLink& link, float s);
  // Queues an action and shows its waiting text.
  void Act(net::PcdLink& link, const std::string& body, const char* waiting);
  // An order for the selected ship, or the whole fleet when none is selected.
  void FleetOrder(net::PcdLink& link, const std::string& order);
  // A defence platform action for the selected platform; refused while no platform of the state has its id.
  void PlatformAction(net::PcdLink& link, const char* action, const std::string& extra);

  bool open = false;
  bool focused = false;  // held the keyboard focus in the last frame: Escape is then its own
  int page = 0;          // 0 COMMS, 1 FLEET, 2 SHIPYARD, 3 MARKET, 4 MISSIONS, anything else DEFENSE
  net::Json state;
  std::uint64_t counter = 0;  // the link's state counter at the copy
  std::string status;
  std::uint32_t statusCol = 0;
  std::string selShip;      // FLEET: a ship's id; empty for the whole fleet
  std::string selClass;     // SHIPYARD: yard id "|" class code
  std::string selGood;      // MARKET: market id "|" good
  std::string selOffer;     // MISSIONS: giver "|" mission
  std::string selPlatform;  // DEFENSE: a platform's id
  std::string selPattern;   // DEFENSE: a pattern's key
  bool wholeGroup = false;  // DEFENSE: platform actions for the whole colony group
  int tons = 10;            // MARKET: 0 .. 1,000,000
  char freq[16] = {};
  char message[256] = {};
  char order[128] = {};

 private:
  // The pages, inside the page area (frame: the frame height with spacing, height: the available height).
  void Comms(net::PcdLink& link, float s);
  void Fleet(net::PcdLink& link, float s, float frame, float height);
  void Shipyard(net::PcdLink& link, float s, float frame, float height);
  void Market(net::PcdLink& link, float s, float frame, float height);
  void Missions(net::PcdLink& link, float s, float frame, float height);
  void Defense(net::PcdLink& link, float s, float frame, float height);
  void Refuse(const char* text);

  // Appends Num of x (and then unit) to out.
  void AppendNum(std::string& out, double x, const char* unit);

  std::vector<Row> rows_;   // the rows of this frame's table, rebuilt each frame in place
  std::vector<Row> extra_;  // DEFENSE: the pattern rows
  std::string num_;         // a number's text on its way into a line or cell
  std::string line_;        // this frame's composed lines
  std::string answer_;      // the link's answer as taken
};

}  // namespace ui
