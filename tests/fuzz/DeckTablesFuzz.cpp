// The bridge outline and the deck model raise table from any text: points come only from whole lines that
// read two finite numbers, and the even-odd test of any point against any outline never divides by zero.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "render/decks/DeckParts.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::vector<render::deck::OutlinePoint> outline = render::deck::ReadOutline(text);
  std::size_t lines = 1;
  for (char c : text) lines += c == '\n';
  if (outline.size() > lines) __builtin_trap();
  for (const render::deck::OutlinePoint& p : outline)
    if (!std::isfinite(p.side) || !std::isfinite(p.forward)) __builtin_trap();
  if (!outline.empty())
    for (const render::deck::OutlinePoint& p : outline) {
      render::deck::InsideOutline(outline, p.side, p.forward);
      render::deck::InsideOutline(outline, p.side + 0.5f, p.forward - 0.5f);
    }
  std::map<int, float> raises;
  render::deck::ReadRaises(text, &raises);
  if (raises.size() > lines) __builtin_trap();
  for (const auto& [id, raise] : raises)
    if (!std::isfinite(raise)) __builtin_trap();
  return 0;
}
