// The character and console windows of the game-window object whose calls are in place and whose contents come
// later: none of them draws anything yet.
#include "ui/panels/GamePanels.h"

namespace ui {

void GamePanels::Helm(net::Session&, float, bool*) {}
void GamePanels::Intel(net::Session&, float, bool*) {}
void GamePanels::Teleporter(net::Session&, float, bool*) {}
void GamePanels::Astro(net::Session&, float, bool*, bool*) {}
void GamePanels::Engineering(net::Session&, float, bool*, const DeckProbe&) {}

}  // namespace ui
