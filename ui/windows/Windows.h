#pragma once
// The terminal, personal command device, repair and ship-management windows.
//
// This first form keeps their open flags; the windows are not drawn yet.

namespace ui {

class TermWindow {
 public:
  bool open = false;
};

class PcdWindow {
 public:
  bool open = false;
};

class RepairWindow {
 public:
  bool open = false;
};

class ShipSide {};

}  // namespace ui
