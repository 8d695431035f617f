#pragma once
// Rules of the object drawing that need no device: model scales, the humanoid test, icon cells,
// people's seeds, default gear and gear keys, suit colours, stations, seats, actions and doors.
#include <cstdint>
#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "render/people/Loadout.h"
#include "render/world/WorldView.h"

namespace render {

// Scale of a thing model of sizes dx, dy, dz: its largest side kept within 0.3..8.
float ThingScale(float dx, float dy, float dz);
// Scale of a creature model; flat: lying along z, stood up 1.8 tall.
float CreatureScale(float dx, float dy, float dz, bool* flat);
// A person of kind 5 drawn as a body rather than a creature model.
bool Humanoid(const net::DrawObject& o);
// Texture rectangle of an icon cell in the atlas of 16 columns and 19 rows.
struct IconRect {
  float uL = 0, uR = 0, vT = 0, vB = 0;
};
IconRect IconCell(int cell);
// Reads "icons/icons.txt" lines "%u %d %d" (item, cell, ignored) until one fails; a cell outside 0..303 leaves
// the item without an icon.
void ReadIconTable(const std::string& text, std::map<std::uint32_t, int>& out);
// Per-person seed from the object id.
std::uint32_t PersonSeed(std::uint32_t id);
// Gear choices of a person other than the own avatar.
Loadout OthersGear(std::uint32_t h, bool onDeck);
// Worn-gear cache key: the loadout key with race x 2 + sex beside it.
std::pair<std::uint64_t, int> GearKey(const Loadout& gear, int race, int sex);
// Space-suit colours into the 13 palette zones (skin, mark, hair, ..., lips at 7, horn at 6).
void SuitColours(float pal[13][3], int race, const Loadout& gear);
// Where and how a person is drawn: position (tiles), facing, pose kind and seat lift.
struct Placed {
  float x = 0, z = 0, facing = 0;
  std::uint32_t kind = 0;
  float lift = 0;
};
// Console and captain's-chair stations of a built deck within half a tile.
Placed AtStation(const std::vector<WorldView::DeckFixture>& fixtures, bool realDeck, Placed in);
// Seats of the map's fixtures (older look): the first seat that takes the person.
Placed OnSeat(const std::vector<WorldView::MapModels::F>& fixtures, int level,
              const std::function<const WorldView::Seat*(int)>& seatOf, Placed in);
// Action kind shown elapsed seconds after an action of kind began (0 once it is over).
int ActionShown(int kind, double elapsed);
// First-person recoil of the own view model at steady time now.
float Recoil(const std::map<std::uint32_t, WorldView::ActFx>& actions, std::uint32_t id, double now);
// Tile type of deck cell (x, z) of a level for the door rule; -1 for no cell.
int DoorCellType(const WorldView& v, int level, int x, int z);

}  // namespace render
