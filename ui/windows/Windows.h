#pragma once
// The terminal, personal command device, repair and ship-management windows.
#include <cstdint>

#include "ui/windows/Pcd.h"
#include "ui/windows/Repair.h"
#include "ui/windows/Terminal.h"

namespace net {
class Session;
}  // namespace net

namespace ui {

// The ship computer, routes, economy, machines and field windows: what the player typed and chose, and the pump's
// poll times. The shell owns one for the run and the open flags.
class ShipSide {
 public:
  // Polls the computer's and the economy's records every 5 s while their windows are open and posts new comm lines
  // to the chat; every world frame, before the windows.
  void Pump(net::Session& session, bool computer, bool economy);
  void Computer(net::Session& session, float scale, bool* open);
  void Routes(net::Session& session, float scale, bool* open);
  void Economy(net::Session& session, float scale, bool* open);
  void Machines(net::Session& session, float scale, bool* open);
  void Field(net::Session& session, float scale, bool* open);

  char dbTerm[64] = {};
  char dbSearched[64] = {};  // the term of the last search, which "More ..." pages on
  char shipName[24] = {};
  int captainCut = 10;  // percent
  int crewCut = 5;
  int overrideCode = 0;
  char transferTo[16] = {};  // avatar id, digits
  int withdraw = 0;
  double assignmentPoll = 0;  // interface seconds
  double colonyPoll = 0;
  double shipyardPoll = 0;
  int wpSystem = 0;
  int wpX = 0, wpY = 0, wpZ = 0;
  int wpSlot = 0;      // 1 to 20 once shown
  int economyTab = 0;  // 0 construction, 1 colony, 2 market
  char colonyText[64] = {};
  int colonyCredits = 0;
  float tax = 10.0f;             // percent
  float importRate = 150.0f;     // percent
  std::uint32_t marketOpen = 0;  // expanded market rows, a bit each
  std::uint32_t yardTarget = 0;
  int game = 0;  // 26 video poker, 27 slots; 0 reads as 26
  int bet = 10;
  int creditHand = 35;  // 35 right, 34 left
  int labId = 832;
  int shopKeeper = 0, shopRow = 0, shopPrice = 0;
  int probeHand = 34;  // 34 left, 35 right
  int sampleTarget = 0;
  int broker = 0, brokerRow = 0;
  bool hold[8] = {};  // the five held cards and three spare
  std::uint64_t lastComm = 0;
  float nearbyRadius = 10.0f;  // tiles
  bool showPeople = false;
  std::uint32_t nearbySel = 0;
};

}  // namespace ui
