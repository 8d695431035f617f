// The character and console windows of the game-window object and three of the device's tabs: their calls are in
// place, their contents come later, so none of them draws anything yet.
#include "ui/panels/GamePanels.h"

namespace ui {

void GamePanels::Missions(net::Session&) {}
void GamePanels::Nearby(net::Session&) {}
void GamePanels::Pcd(net::Session&) {}
void GamePanels::Helm(net::Session&, float, bool*) {}
void GamePanels::Tactical(net::Session&, float, bool*) {}
void GamePanels::Intel(net::Session&, float, bool*) {}
void GamePanels::Teleporter(net::Session&, float, bool*) {}
void GamePanels::Astro(net::Session&, float, bool*, bool*) {}
void GamePanels::Engineering(net::Session&, float, bool*, const DeckProbe&) {}
void GamePanels::Skills(net::Session&, float, bool*) {}
void GamePanels::Needs(net::Session&, float, bool*) {}
void GamePanels::Who(net::Session&, float, bool*) {}
void GamePanels::Craft(net::Session&, float, bool*) {}
void GamePanels::Systems(net::Session&, float, bool*) {}
void GamePanels::TradeDrop(net::Session&, float, bool*) {}

}  // namespace ui
