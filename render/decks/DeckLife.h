#pragma once
// The living parts of a deck build: the transporter room with its beam emitters, the ship-system
// hardpoint machines with their status hash, and the room props; steps of WorldView::BuildDeck after
// the bridge and fixtures. Main thread only.
#include <cstdint>
#include <vector>

#include "render/decks/DeckParts.h"

namespace render::deck {

// The status a hardpoint of tile type shows: the console-status callback's answer, 0 below 1 or without one.
int SystemStatus(const WorldView& v, int type);
// One step of the status hash: h * 31 + status + 2, wrapping in 32 bits.
inline std::uint32_t StatusHashStep(std::uint32_t h, int status) {
  return h * 31u + static_cast<std::uint32_t>(status) + 2u;
}
// The prop hash of tile (x, z) on level; the prop choice is (h >> 3) % 12.
std::uint32_t PropHash(int x, int z, int level);

void BuildTransporter(WorldView& v, Tiles& t);                // step 13
void DressRooms(WorldView& v, Tiles& t, const BuildWork& w);  // step 14
void BuildSystems(WorldView& v, Tiles& t);                    // step 15
// The ceiling's beam emitters over the platform discs of beamSpots.
void BeamEmitters(const WorldView& v, DeckMesh& ceiling);

}  // namespace render::deck
