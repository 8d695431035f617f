#pragma once
// The bridge, command dais, viewscreens and fixtures of a deck build, and the small text tables they
// read (bridge outlines, the deck model raises). Steps of WorldView::BuildDeck; main thread only.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "render/decks/DeckBuild.h"

namespace render::deck {

// A tile that may hold a fixture: walkable, not a door, and a furniture type or flagged.
struct Candidate {
  int x = 0, z = 0, type = 0;
};

// A point of a bridge outline in the bridge frame, tiles from the chair tile's centre.
struct OutlinePoint {
  float side = 0, forward = 0;
};

// The working data of one build that the bridge and fixture steps share.
struct BuildWork {
  std::vector<Candidate> candidates;
  std::vector<std::uint8_t> bridgeRoom;  // N x N, 1 flooded from a captain's chair; empty: no chair
  int bridgeTiles = 0;
  // The bridge set, when one is loaded (kit not null).
  const KitMesh* setKit = nullptr;
  std::vector<std::uint8_t> setMask;  // N x N, 1 inside the outline; empty without a set
  float setX = 0, setZ = 0;           // origin: the chair tile's centre
  int setFx = 0, setFz = 1;
  int doorOctant = 0;  // the dais railing opens toward this octant

  bool InRoom(int n, int x, int z) const { return In(bridgeRoom, n, x, z); }
  bool InSet(int n, int x, int z) const { return In(setMask, n, x, z); }
  static bool In(const std::vector<std::uint8_t>& m, int n, int x, int z) {
    return !m.empty() && x >= 0 && z >= 0 && x < n && z < n && m[static_cast<std::size_t>(z) * n + x];
  }
};

// Reads the "%f %f" points of an outline text, whole lines; "#" lines and others that do not parse are skipped.
std::vector<OutlinePoint> ReadOutline(const std::string& text);
// Reads "%d %f" lines (model id, raise) into table; "#", empty and unreadable lines skipped, later lines win.
void ReadRaises(const std::string& text, std::map<int, float>* table);
// Even-odd test of a point (side, forward) against the outline polygon.
bool InsideOutline(const std::vector<OutlinePoint>& poly, float side, float forward);
// The height of the two-step dais at (x, z) around centre (cx, cz).
float DaisHeight(float cx, float cz, float x, float z);

// Build steps, in the order BuildDeck calls them.
void CollectCandidates(Tiles& t, BuildWork& w);                  // step 5
void FloodBridge(Tiles& t, BuildWork& w);                        // step 6
void SetUpBridge(WorldView& v, Tiles& t, BuildWork& w);          // step 7
void BuildDais(WorldView& v, Tiles& t, const BuildWork& w);      // step 10
void PlaceFixtures(WorldView& v, Tiles& t, const BuildWork& w);  // step 11
void BuildBridge(WorldView& v, Tiles& t, const BuildWork& w);    // step 12

}  // namespace render::deck
