#pragma once
// The terminal, personal command device, repair and ship-management windows.
//
// This first form keeps the members the shell reads and writes; the windows
// are called but draw nothing yet.
#include <functional>
#include <string>
#include <vector>

#include "core/Json.h"

namespace net {
class PcdLink;
class Session;
class TermLink;
}  // namespace net

namespace ui {

class TermWindow {
 public:
  // True when the terminal binds the key chord ("Ctrl+Alt+Shift+K") and used it.
  bool Hotkey(net::TermLink&, const std::string&) { return false; }
  // Drains the link's replies and draws the window (window scale m).
  void Draw(net::TermLink& link, float m);
  bool open = false;
  net::Json page;                // the page shown; null for none
  std::vector<net::Json> decks;  // the deck plans of the deck map
  bool deckMap = false;          // the deck-map mode
  // Walks the avatar to a point of the deck map (tiles); false when no walk was sent.
  std::function<bool(float x, float z)> walkTo;
};

class PcdWindow {
 public:
  void Draw(net::PcdLink& link, float m);
  bool open = false;
};

class RepairWindow {
 public:
  void Draw(net::PcdLink& link, float m);
  bool open = false;
};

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
