#pragma once
// The terminal, personal command device, repair and ship-management windows.
//
// The ship-management windows are called but draw nothing yet.
#include "ui/windows/Pcd.h"
#include "ui/windows/Repair.h"
#include "ui/windows/Terminal.h"

namespace net {
class Session;
}  // namespace net

namespace ui {

class ShipSide {
 public:
  // Polls the computer's and the economy's records every 5 s while their windows are open.
  void Pump(net::Session& session, bool computer, bool economy);
  void Computer(net::Session& session, float scale, bool* open);
  void Routes(net::Session& session, float scale, bool* open);
  void Economy(net::Session& session, float scale, bool* open);
  void Machines(net::Session& session, float scale, bool* open);
  void Field(net::Session& session, float scale, bool* open);
};

}  // namespace ui
