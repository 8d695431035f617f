// The character and console windows of the game-window object whose calls are in place and whose contents come
// later: none of them draws anything yet.
#include "ui/panels/GamePanels.h"

namespace ui {

void GamePanels::Helm(net::Session&, float, bool*) {}

}  // namespace ui
