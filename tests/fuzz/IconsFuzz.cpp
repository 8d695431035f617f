// Item icon tables ("icons/icons.txt") of any content.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "render/world/WorldRules.h"

// Reads the input as one text into a table of item cells, then turns each stored cell into its
// atlas rectangle and traps on a bad one.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::map<std::uint32_t, int> cells;
  render::ReadIconTable(std::string(reinterpret_cast<const char*>(data), size), cells);
  for (const auto& [item, cell] : cells) {
    // The atlas has 16 * 19 = 304 cells, so 303 is the last valid number.
    if (cell < 0 || cell >= 16 * 19) __builtin_trap();
    const render::IconRect r = render::IconCell(cell);
    if (!(r.uL >= 0 && r.uR <= 1 && r.vT >= 0 && r.vB <= 1 && r.uL < r.uR && r.vT < r.vB)) __builtin_trap();
  }
  return 0;
}
