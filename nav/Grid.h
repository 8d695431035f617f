#pragma once
// Walk grids: the in-memory grid and the readers of its three file formats.
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace nav {

// A position in hundredths of a tile.
struct Spot {
  float x = 0;
  float z = 0;
};

// A grid cell.
struct Pt {
  int x = 0;
  int z = 0;
  bool operator==(const Pt&) const = default;
};

// Cell of a coordinate: floor((v + 50) / 100). Values that are not finite or lie far outside any
// grid give a cell outside every grid.
int CellOf(float v);
inline Pt CellOf(Spot s) { return {CellOf(s.x), CellOf(s.z)}; }

struct Grid {
  uint32_t map = 0;
  bool deck = false;  // deck grid (several levels of side x side) or surface grid
  int levels = 1;
  int side = 0;
  int width = 0;
  int height = 0;
  // Deck: index (level * side + z) * side + x. Surface: z * width + x.
  std::vector<uint8_t> cells;
  // Building interiors stamped into a surface grid, by cell index z * width + x.
  std::unordered_map<uint32_t, uint8_t> overrides;
  // width * height bytes when a surface overlay was loaded; non-zero marks an overlay cell.
  std::vector<uint8_t> overlay;
  // One bit per block of 16 x 16 cells that holds overrides, so that lookups skip the rest of
  // the grid; built by IndexOverrides and used only while it was built for the present count
  // of overrides (else every cell is looked up).
  std::vector<uint64_t> overrideBlocks;
  size_t overrideBlocksFor = 0;

  static constexpr int kBlock = 16;
  void IndexOverrides();
  // Whether cell (x, z) / block (bx, bz) of a surface grid may hold an override.
  bool MayOverride(int x, int z) const { return MayOverrideBlock(x / kBlock, z / kBlock); }
  bool MayOverrideBlock(int bx, int bz) const;

  // Cell code, 0 outside the grid. Surface grids ignore the level and read overrides first.
  uint8_t At(int level, int x, int z) const;

  // Row length and row count of one level.
  int W() const { return deck ? side : width; }
  int H() const { return deck ? side : height; }
};

// Readers of in-memory file contents; the file loaders below read the whole file and call them.
// Each returns false on a malformed file and then leaves its outputs unchanged (except ParseKxo's
// side, see below).
bool ParseKxw(const uint8_t* data, size_t size, Grid& grid);
bool ParseKxl(const uint8_t* data, size_t size, Grid& grid);
// Interior stamp: on success bytes holds side * side cell bytes. side receives the stored side
// whenever the magic matches (even out of range), 0 otherwise.
bool ParseKxo(const uint8_t* data, size_t size, std::vector<uint8_t>& bytes, int& side);

// ".kxw" walk grid into grid (sets deck, levels, side, width, height, cells).
bool LoadKxw(const std::string& path, Grid& grid);
// ".kxl" overlay into an already loaded surface grid.
bool LoadKxl(const std::string& path, Grid& grid);

// Whole file into out; false when it cannot be opened or read.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& out);

}  // namespace nav
