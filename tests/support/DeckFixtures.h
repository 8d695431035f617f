#pragma once
// Deck plans ("DCK1") and kit models ("VLM2") written by tests, and the ship plan of map 1011.
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/ModelFixtures.h"

namespace test {

inline constexpr std::uint32_t kDoor = 0x10000;  // the door flag of a cell word
inline constexpr std::uint32_t kWall = 384;

// A deck plan: header values and the atlas cells, row by row (cell (ax, az) at az * w + ax).
struct DeckPlan {
  std::uint16_t decks = 0, n = 0, w = 0, h = 0;
  std::vector<std::uint32_t> cells;

  // decks decks of side n, perRow of them side by side in an atlas row; every cell 0.
  static DeckPlan Make(int decks, int n, int perRow);
  // The cell of deck tile (level, x, z).
  std::uint32_t& At(int level, int x, int z);
  // Sets every tile of x0..x1, z0..z1 (inclusive) of a level.
  void Fill(int level, int x0, int z0, int x1, int z1, std::uint32_t word);
  // Fills x0..x1, z0..z1 with walls and its inside with word: a room inside its own walls.
  void Room(int level, int x0, int z0, int x1, int z1, std::uint32_t word);
};

// The file: "DCK1", decks, n, w, h, then the cells as they are (fewer than w * h make a short file).
std::string DeckBytes(const DeckPlan& plan);
// The same with any magic and header words.
std::string DeckRaw(const char magic[4], std::uint16_t decks, std::uint16_t n, std::uint16_t w, std::uint16_t h,
                    const std::vector<std::uint32_t>& cells);

// Map 1011: three decks of 24 tiles side by side (72 x 24 cells). Deck 0 inside a hull of walls (x and z 1..22,
// type 0 space beyond): room A (x 2..8, z 2..10, type 460), a one-tile corridor along x at z 6 (x 9..13, type
// 480, the door tile at x 9 flagged) to room B (x 14..21, z 2..10, type 462), a closed store room D beside the
// corridor behind one-tile walls (x 10..12, z 2..4, type 466), a two-wide corridor along z (x 4..5, z 11..16, type
// 480) down to room C (x 2..12, z 17..21, type 464). Decks 1 and 2: one room x 2..21, z 2..21.
DeckPlan ShipPlan1011();
inline constexpr int kShip1011Floor = 63 + 5 + 72 + 9 + 12 + 55;  // floor tiles of deck 0

// A kit model file: "VLM2" with the given parts (see VlmPart).
std::string KitBytes(const std::vector<VlmPart>& parts);

}  // namespace test
