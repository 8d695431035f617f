#pragma once
// The fleet-command station and the engineering console.
//
// This first form keeps the members the shell reads and writes; the consoles
// are called but draw nothing yet.
#include <functional>
#include <string>

#include "ui/panels/GamePanels.h"

namespace net {
class Session;
class SideLink;
}  // namespace net

namespace ui {

class CommandStation {
 public:
  // The station from the fleet-command link's replies while *open is set.
  void Draw(net::Session& session, net::SideLink& link, float scale, bool* open);
  bool openAstro = false;  // the open-astrogation request
};

class EngineeringConsole {
 public:
  explicit EngineeringConsole(std::string text) : status(std::move(text)) {}
  void Draw(net::Session& session, float scale, bool* open);
  std::string status;
  bool demo = false;
  bool classicView = false;
};

// The officer consoles, each while *open is set.
void DrawShipOps(net::Session& session, float scale, bool* open, const std::function<std::string(unsigned)>& itemName);
void DrawComms(net::Session& session, float scale, bool* open);
void DrawScience(net::Session& session, float scale, bool* open, const std::string& dataDir,
                 const GamePanels::DeckProbe& probe);

}  // namespace ui
