// Walk grid, overlay and interior readers on arbitrary bytes, then searches on whatever loaded.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "nav/Grid.h"
#include "nav/Route.h"
#include "nav/Smooth.h"

namespace {

// Runs the three navigation readers on the same bytes and, where a grid loads, drives routing,
// smoothing, clearance and line clipping over it with positions and a level taken from the input.
uint16_t U16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }

// The modulo by size - 1 keeps both bytes inside the input. Results reach 200 units past either
// edge: extent 10 gives -200 to 1199.
float Coord(const uint8_t* data, size_t size, size_t at, int extent) {
  uint16_t v = size >= 2 ? U16(data + (at % (size - 1))) : 0;
  return float(int(v % uint32_t(extent * 100 + 400)) - 200);
}

void Walk(const nav::Grid& g, const uint8_t* data, size_t size) {
  const int extent = g.deck ? g.side : std::max(g.width, g.height);
  // Decks get levels 0 to 2, other grids -1 to 1.
  const int level = size ? data[size - 1] % 3 - (g.deck ? 0 : 1) : 0;
  for (size_t k = 0; k < 4; ++k) {
    nav::Spot a{Coord(data, size, 3 * k, extent), Coord(data, size, 3 * k + 5, extent)};
    nav::Spot b{Coord(data, size, 7 * k + 1, extent), Coord(data, size, 7 * k + 9, extent)};
    nav::Pt reached;
    auto cells = nav::RouteTo(g, level, a, b, 300, &reached, k & 1);
    nav::Smooth(g, level, a, cells, b);
    nav::Clear(g, level, a, b, 30);
    nav::ClipLine(g, level, a, b);
    // Starts at -1 so that cells outside the grid are asked for too.
    for (int x = -1; x <= extent; x += 7) g.At(level, x, x / 2);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  nav::Grid g;
  if (nav::ParseKxw(data, size, g)) Walk(g, data, size);

  // An overlay needs a surface grid of its own size: make one from its header.
  if (size >= 8 && std::memcmp(data, "KXL1", 4) == 0) {
    nav::Grid s;
    s.width = U16(data + 4);
    s.height = U16(data + 6);
    // Two 16-bit sides could ask for over four billion cells, so larger headers are skipped before
    // allocating.
    if (size_t(s.width) * size_t(s.height) <= (size_t(1) << 20)) {
      s.cells.resize(size_t(s.width) * size_t(s.height));
      // Cells cycle through 0, 1 and 2, so the surface is not uniform.
      for (size_t i = 0; i < s.cells.size(); ++i) s.cells[i] = uint8_t(i % 3);
      if (nav::ParseKxl(data, size, s)) Walk(s, data, size);
    }
  }

  std::vector<uint8_t> bytes;
  int side = 0;
  nav::ParseKxo(data, size, bytes, side);
  return 0;
}
