// Seat tables ("seats.txt") of any content.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "render/world/WorldFiles.h"

// Parses the input as one text into seats by model number and traps if a height or depth is
// infinite or not a number.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::map<int, render::WorldView::Seat> seats;
  render::ReadSeats(std::string(reinterpret_cast<const char*>(data), size), seats);
  for (const auto& [model, s] : seats)
    if (!std::isfinite(s.height) || !std::isfinite(s.depth)) __builtin_trap();
  return 0;
}
