// The officer consoles whose contents come later: their calls are in place, they draw nothing yet.
#include "ui/stations/CommandStation.h"

namespace ui {

void DrawComms(net::Session&, float, bool*) {}

void DrawScience(net::Session&, float, bool*, const std::string&, const GamePanels::DeckProbe&) {}

}  // namespace ui
