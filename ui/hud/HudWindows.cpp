// The container, toast and everyday windows: their calls are in place, their contents come later, so none of
// them draws anything yet.
#include "ui/hud/Hud.h"

namespace ui {

void RegularWindows::Draw(net::Session&, GamePanels&, float, const ChatSend&) {}
void RegularWindows::Notes(const std::string&, float) {}

void ClassicHud::Chat(const std::vector<net::ChatLine>&, const ChatSend&) {}

bool WorldPanels::Pump(net::Session&) { return false; }
void WorldPanels::TickToasts(double) {}
void WorldPanels::Emotes(net::Session&, float, bool*) {}
void WorldPanels::House(net::Session&, float, bool*) {}
void WorldPanels::Contacts(net::Session&, float, bool*) {}
void WorldPanels::Mail(net::Session&, float, bool*) {}
void WorldPanels::Crew(net::Session&, float, bool*) {}
void WorldPanels::Messages(net::Session&, float, bool*) {}
void WorldPanels::DataPad(net::Session&, float) {}
void WorldPanels::Keypad(net::Session&, float) {}
void WorldPanels::Teach(net::Session&, float) {}
void WorldPanels::Popup(net::Session&, float) {}

}  // namespace ui
