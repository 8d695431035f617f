#pragma once
// The small function objects the shell hands to views and windows, each capturing pointers to the shell's
// long-lived objects, and the deck probe of the ship consoles.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "net/WorldTypes.h"
#include "ui/hud/Hud.h"
#include "ui/panels/GamePanels.h"

struct ImDrawList;

namespace net {
class Session;
class World;
}  // namespace net
namespace render {
struct WorldView;
}

namespace app {

struct Shell;

// Uses the fixture the avatar faces (the classic HUD's use-callback): false with none or off a deck plan.
std::function<bool()> UseFaced(Shell& s);

// The items in the two hands (slots 34 and 35) of the own avatar or of person id; both 0 when empty.
bool HeldItems(const net::World& world, std::uint32_t id, bool own, std::uint32_t* left, std::uint32_t* right);

// Gives the world view its four callbacks: held items, person, look and console status.
void HandWorldCallbacks(Shell& s);

// The sender of "--chat-demo": appends the typed line to the demo list, sends nothing.
ui::ChatSend DemoSender(std::vector<net::ChatLine>& list);
// The classic chat box's and the classic windows' sender: the corrected command, said on the channel.
ui::ChatSend SaySender(net::Session& session);
// The chat window's sender: the same, logging each correction.
ui::ChatSend ChatSender(net::Session& session);

// Walks the avatar to (x, z) in tiles when a route exists (or the map has no walk grid); false, sending
// nothing, for no route or a point that is not finite or whose hundredths do not fit an int.
bool WalkTo(net::Session& session, const render::WorldView& view, float x, float z);
std::function<bool(float, float)> WalkToFn(Shell& s);

// The item's name in the device's name table, or "item".
std::string ItemName(const ui::GamePanels& panels, unsigned id);
std::function<std::string(unsigned)> ItemNameFn(Shell& s);
// Paints an item's icon with the device's painter.
std::function<void(ImDrawList*, float, float, float, unsigned)> ItemIconFn(Shell& s);

// The deck the player is aboard; empty off a deck plan.
ui::GamePanels::DeckProbe DeckProbeOf(net::Session& session, const render::WorldView& view);

}  // namespace app
