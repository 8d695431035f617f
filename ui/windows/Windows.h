#pragma once
// The terminal, personal command device, repair and ship-management windows.
//
// This first form keeps their open flags; the windows are not drawn yet.
#include <string>

namespace net {
class TermLink;
}

namespace ui {

class TermWindow {
 public:
  // True when the terminal binds the key chord ("Ctrl+Alt+Shift+K") and used it.
  bool Hotkey(net::TermLink&, const std::string&) { return false; }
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
