/*
 * Assembles small binary files in memory, byte by byte, and writes them to disk. The builders put
 * a four-character magic and little-endian header fields before the payload, and do not check that
 * sizes, counts and cells agree, so tests can also build malformed files.
 */
#pragma once
// Builders of walk grid files for the navigation tests.
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace navtest {

using Bytes = std::vector<uint8_t>;

// Keeps the low 16 bits, low byte first: 300 is stored as 44, 1.
inline void Put16(Bytes& b, unsigned v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
inline void Put32(Bytes& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}

// Run-length pairs of cells (runs of at most 255).
inline Bytes Rle(const Bytes& cells) {
  // Pairs are run length, then code: {1, 1, 2} becomes 2, 1, 1, 2, and 300 equal cells split into
  // runs of 255 and 45.
  Bytes out;
  for (size_t i = 0; i < cells.size();) {
    size_t j = i;
    while (j < cells.size() && cells[j] == cells[i] && j - i < 255) ++j;
    out.push_back(uint8_t(j - i));
    out.push_back(cells[i]);
    i = j;
  }
  return out;
}

inline Bytes Kxw(unsigned kind, unsigned levels, unsigned side, unsigned width, unsigned height, uint32_t count,
                 const Bytes& rle) {
  Bytes b = {'K', 'X', 'W', '1'};
  Put16(b, kind);
  Put16(b, levels);
  Put16(b, side);
  Put16(b, width);
  Put16(b, height);
  Put32(b, count);
  b.insert(b.end(), rle.begin(), rle.end());
  return b;
}
// Surface grid of width x height cells, row by row.
inline Bytes SurfaceKxw(unsigned width, unsigned height, const Bytes& cells) {
  // The count is that of the unpacked cells, not of the run-length bytes.
  return Kxw(1, 1, 0, width, height, uint32_t(cells.size()), Rle(cells));
}

inline Bytes Kxl(unsigned width, unsigned height, uint32_t count, const Bytes& rle) {
  Bytes b = {'K', 'X', 'L', '1'};
  Put16(b, width);
  Put16(b, height);
  Put32(b, count);
  b.insert(b.end(), rle.begin(), rle.end());
  return b;
}

// Cells go in raw, one byte each, with no count field.
inline Bytes Kxo(unsigned side, const Bytes& cells) {
  Bytes b = {'K', 'X', 'O', '1'};
  Put16(b, side);
  b.insert(b.end(), cells.begin(), cells.end());
  return b;
}

// Truncating lets a test replace an earlier file; the folder must already exist.
inline void WriteFile(const std::string& path, const Bytes& b) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

}  // namespace navtest
