// The contacts, mail, crew and message monitor windows: their calls are in place, their contents come later, so
// none of them draws anything yet.
#include "net/Session.h"
#include "ui/hud/WorldPanels.h"

namespace ui {

void WorldPanels::Contacts(net::Session&, float, bool*) {}
void WorldPanels::Mail(net::Session&, float, bool*) {}
void WorldPanels::Crew(net::Session&, float, bool*) {}
void WorldPanels::Messages(net::Session&, float, bool*) {}

}  // namespace ui
