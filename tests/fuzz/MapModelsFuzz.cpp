// Deck model lists (".mdl") of any content.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "render/world/WorldFiles.h"

// Parses the input as one text and traps if a deck entry has a position that is not finite or if
// the lists outgrow the input.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  render::WorldView::MapModels m;
  render::ReadModelList(std::string(reinterpret_cast<const char*>(data), size), m);
  for (const auto& l : m.decks)
    if (!std::isfinite(l.x) || !std::isfinite(l.height) || !std::isfinite(l.z)) __builtin_trap();
  // Decks and fixtures count together.
  if (m.decks.size() + m.fixtures.size() > size) __builtin_trap();
  return 0;
}
