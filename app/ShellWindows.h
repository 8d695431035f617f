#pragma once
// The windows the shell draws itself in the world: turbolift, medical, combat and bridge, and the ride sounds.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "net/World.h"
#include "net/WorldTypes.h"

namespace app {

struct Shell;

// The crew positions of the bridge window's hire line, in order.
extern const char* const kPos[8];

// One person the combat window offers as a target: the object in the frame's copy and its distance in tiles.
struct CRow {
  const net::DrawObject* o = nullptr;
  float d = 0;
};

// Lift cars by level, (target height + 50) / 100, each level ordered by z, then x.
std::map<int, std::vector<net::World::LiftCar>> LiftGroups(const std::vector<net::World::LiftCar>& cars);
// Every person but the own one within `range` tiles of the own object, nearest first.
std::vector<CRow> CombatRows(const std::vector<net::DrawObject>& objects, const net::DrawObject& own, float range);
// The alpha of the red-alert frame at `ticks` milliseconds.
int PulseAlpha(std::uint64_t ticks);
// The viewscreen's caption for the own ship (null: none known yet).
std::string ViewCaption(const net::SpaceContact* ship);

// Opens and closes the turbolift window with the ride and plays the ride sounds.
void RideTracking(Shell& s);
// `moving`: the car's moving flag at the start of the frame.
void TurboliftWindow(Shell& s, bool moving);
void MedicalWindow(Shell& s, const std::vector<net::DrawObject>& objects);
void CombatWindow(Shell& s, const std::vector<net::DrawObject>& objects);
void BridgeWindow(Shell& s, const net::SpaceInfo& space);

// The ride tracking and the four windows in their order, with one object copy for the frame.
void ShellWindows(Shell& s);

}  // namespace app
