// The container and everyday windows: their calls are in place, their contents come later, so none of
// them draws anything yet.
#include "ui/hud/Hud.h"

namespace ui {

void RegularWindows::Draw(net::Session&, GamePanels&, float, const ChatSend&) {}
void RegularWindows::Notes(const std::string&, float) {}

}  // namespace ui
