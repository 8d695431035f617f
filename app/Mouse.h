#pragma once
// The event pump's steps: each event offered to the side windows, Dear ImGui and the game; the mouse in the
// world, on the star map, in the outside view and on the showroom; the terminal's hotkeys; the right-click walk.
#include <SDL3/SDL.h>

#include <cstdint>
#include <string>
#include <vector>

#include "net/WorldTypes.h"

namespace app {

struct Shell;

// The frame values the pump reads, once before the first event.
void BeginEvents(Shell& s);
// One event, in the pump's order.
void HandleEvent(Shell& s, const SDL_Event& e);

// The person under the pointer (points), not a lift's "Turbolift" nor the own avatar (unless withOwn); 0 none.
std::uint32_t PersonPick(Shell& s, float x, float y, bool withOwn = false);
// The nearest thing (not a person) under the pointer within 4 tiles of the own avatar; 0 none.
std::uint32_t ThingUnderPointer(Shell& s, float x, float y);
// The item held in a hand slot (34 left, 35 right): the last row of that slot with a count; 0 none.
std::uint32_t HandItem(const std::vector<net::InvSlot>& inventory, std::uint32_t hand);
// The terminal's name of a key chord: "Ctrl+", "Alt+", "Shift+" and the key's name.
std::string ChordName(SDL_Keycode key, SDL_Keymod mods);

}  // namespace app
