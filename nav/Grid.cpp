/*
 * Reads walk grids from three binary formats and answers cell lookups on them. The parsers check
 * the magic and header first; for run-length data RunsMatch then proves that the runs give the
 * expected cell count before Decode expands them. ParseKxw has to fill a surface grid before
 * ParseKxl can add an overlay to it. At reads overrides ahead of cells, and the block bitmap from
 * IndexOverrides spares it hash lookups in blocks without any.
 */
#include "nav/Grid.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace nav {

namespace {

uint16_t U16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t U32(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// Checks that the (count, value) runs of data add up to exactly want before anything is sized
// from the header; a last run that overshoots fails.
bool RunsMatch(const uint8_t* data, size_t size, uint64_t want) {
  uint64_t got = 0;
  // For want 10, counts 6 and 4 pass, while 6 and 5 reach 11 and fail. Pairs after the total is
  // reached are ignored.
  for (size_t i = 0; i + 1 < size && got < want; i += 2) got += data[i];
  return got == want;
}

// Decodes runs whose total was checked by RunsMatch.
void Decode(const uint8_t* data, size_t size, uint64_t want, std::vector<uint8_t>& out) {
  out.clear();
  out.reserve(size_t(want));
  for (size_t i = 0; i + 1 < size && out.size() < want; i += 2) out.insert(out.end(), data[i], data[i + 1]);
}

}  // namespace

int CellOf(float v) {
  // Far beyond any grid (u16 sides of 100 units per cell) but safely inside int.
  constexpr double kFar = 1e9;
  // Cell centres lie on multiples of 100: -50 up to just under 50 is cell 0, and -51 is cell -1.
  double c = std::floor((double(v) + 50.0) / 100.0);
  if (!(c > -kFar)) return int(-kFar);  // also NaN
  if (c > kFar) return int(kFar);
  return int(c);
}

uint8_t Grid::At(int level, int x, int z) const {
  if (x < 0 || z < 0) return 0;
  size_t i;
  if (deck) {
    if (level < 0 || level >= levels || x >= side || z >= side) return 0;
    i = (size_t(level) * size_t(side) + size_t(z)) * size_t(side) + size_t(x);
  } else {
    if (x >= width || z >= height) return 0;
    i = size_t(z) * size_t(width) + size_t(x);
    if (MayOverride(x, z)) {
      auto it = overrides.find(uint32_t(i));
      if (it != overrides.end()) return it->second;
    }
  }
  return i < cells.size() ? cells[i] : 0;
}

void Grid::IndexOverrides() {
  overrideBlocks.clear();
  overrideBlocksFor = 0;
  if (overrides.empty() || width <= 0 || height <= 0) return;
  const size_t bw = size_t(width + kBlock - 1) / kBlock, bh = size_t(height + kBlock - 1) / kBlock;
  overrideBlocks.assign((bw * bh + 63) / 64, 0);
  for (const auto& [i, code] : overrides) {
    size_t x = i % size_t(width), z = i / size_t(width);
    if (z >= size_t(height)) continue;  // outside the grid: never read
    // Width 100 makes 7 blocks per row, so cell (40, 20) lies in block (2, 1), which is bit 1 * 7
    // + 2 = 9.
    size_t b = (z / kBlock) * bw + x / kBlock;
    overrideBlocks[b / 64] |= uint64_t(1) << (b % 64);
  }
  // Adding or removing entries makes the counts differ and turns the bitmap off. Replacing one key
  // by another does not, so such a change needs a new call.
  overrideBlocksFor = overrides.size();
}

bool Grid::MayOverrideBlock(int bx, int bz) const {
  if (overrides.empty()) return false;
  // A needless true costs one hash lookup, while a wrong false would hide an override, so doubt
  // gives true.
  if (overrideBlocks.empty() || overrideBlocksFor != overrides.size()) return true;
  const size_t bw = size_t(width + kBlock - 1) / kBlock;
  size_t b = size_t(bz) * bw + size_t(bx);
  return b / 64 >= overrideBlocks.size() || (overrideBlocks[b / 64] >> (b % 64)) & 1;
}

bool ParseKxw(const uint8_t* data, size_t size, Grid& grid) {
  constexpr size_t kHeader = 18;
  if (size < kHeader || std::memcmp(data, "KXW1", 4) != 0) return false;
  if (size == kHeader) return false;
  bool deck = U16(data + 4) == 0;
  int levels = U16(data + 6);
  if (levels == 0) levels = 1;
  int side = U16(data + 8), width = U16(data + 10), height = U16(data + 12);
  uint64_t count = U32(data + 14);
  // 64-bit products: u16 x u16 x u16 does not fit 32 bits.
  uint64_t want = deck ? uint64_t(levels) * uint64_t(side) * uint64_t(side) : uint64_t(width) * uint64_t(height);
  if (deck ? side == 0 : (width == 0 || height == 0)) return false;
  if (count != want) return false;
  const uint8_t* rle = data + kHeader;
  size_t rleSize = size - kHeader;
  // The runs must back the header's count before Decode reserves memory, so a tiny file cannot
  // claim a huge grid. Decode writes straight into grid.cells, so every check that can fail has to
  // come before it.
  if (!RunsMatch(rle, rleSize, want)) return false;
  Decode(rle, rleSize, want, grid.cells);
  grid.deck = deck;
  grid.levels = levels;
  grid.side = side;
  grid.width = width;
  grid.height = height;
  return true;
}

bool ParseKxl(const uint8_t* data, size_t size, Grid& grid) {
  constexpr size_t kHeader = 12;
  if (grid.deck) return false;
  if (size < kHeader || std::memcmp(data, "KXL1", 4) != 0) return false;
  if (size == kHeader) return false;
  int width = U16(data + 4), height = U16(data + 6);
  uint64_t count = U32(data + 8);
  if (width != grid.width || height != grid.height) return false;
  uint64_t want = uint64_t(width) * uint64_t(height);
  // The size test also makes it valid to index cells by overlay position in the loop below.
  if (count != want || count != grid.cells.size()) return false;
  const uint8_t* rle = data + kHeader;
  size_t rleSize = size - kHeader;
  if (!RunsMatch(rle, rleSize, want)) return false;
  std::vector<uint8_t> overlay;
  Decode(rle, rleSize, want, overlay);
  // Under the overlay only code 1 turns into 8; other codes stay.
  for (size_t i = 0; i < overlay.size(); ++i)
    if (overlay[i] != 0 && grid.cells[i] == 1) grid.cells[i] = 8;
  grid.overlay = std::move(overlay);
  return true;
}

bool ParseKxo(const uint8_t* data, size_t size, std::vector<uint8_t>& bytes, int& side) {
  constexpr size_t kHeader = 6;
  if (size < kHeader || std::memcmp(data, "KXO1", 4) != 0) {
    side = 0;
    return false;
  }
  int s = U16(data + 4);
  side = s;
  if (s < 3 || s > 99) return false;
  size_t n = size_t(s) * size_t(s);
  // The header test above keeps this subtraction from wrapping. Side 3 needs 9 bytes after the
  // header, and extra bytes are ignored.
  if (size - kHeader < n) return false;
  bytes.assign(data + kHeader, data + kHeader + n);
  return true;
}

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& out) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  std::vector<uint8_t> buf;
  uint8_t chunk[1 << 16];
  bool ok = true;
  for (;;) {
    size_t n = std::fread(chunk, 1, sizeof chunk, f);
    buf.insert(buf.end(), chunk, chunk + n);
    // A short read means end of file or an error, which ferror tells apart. A file of exactly
    // 65536 bytes takes a second read that returns 0.
    if (n < sizeof chunk) {
      ok = !std::ferror(f);
      break;
    }
  }
  std::fclose(f);
  if (ok) out = std::move(buf);
  return ok;
}

bool LoadKxw(const std::string& path, Grid& grid) {
  std::vector<uint8_t> data;
  return ReadWholeFile(path, data) && ParseKxw(data.data(), data.size(), grid);
}

bool LoadKxl(const std::string& path, Grid& grid) {
  std::vector<uint8_t> data;
  return ReadWholeFile(path, data) && ParseKxl(data.data(), data.size(), grid);
}

}  // namespace nav
