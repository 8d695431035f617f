// The officer consoles: their calls are in place, their contents come later, so none of them draws anything yet.
#include "ui/stations/CommandStation.h"

namespace ui {

void DrawShipOps(net::Session&, float, bool*, const std::function<std::string(unsigned)>&) {}

void DrawComms(net::Session&, float, bool*) {}

void DrawScience(net::Session&, float, bool*, const std::string&, const GamePanels::DeckProbe&) {}

}  // namespace ui
