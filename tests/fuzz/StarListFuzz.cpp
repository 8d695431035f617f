// "systems.txt" texts of any content as the consoles read them: never more stars than lines, every token of 1 to
// 31 characters without blanks, no name ending in CR or LF, finite coordinates, and SystemById finds the first.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "ui/panels/StarList.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ui::GamePanels p;
  if (size > 0) {
    std::FILE* f = fmemopen(const_cast<std::uint8_t*>(data), size, "rb");
    if (!f) return 0;
    ui::ReadStarList(f, p.systems);
    std::fclose(f);
  }
  std::size_t lines = size > 0;
  for (std::size_t i = 0; i + 1 < size; ++i) lines += data[i] == '\n';
  if (p.systems.size() > lines) __builtin_trap();
  for (const ui::GamePanels::StarSys& s : p.systems) {
    if (s.spectral.empty() || s.spectral.size() > 31) __builtin_trap();
    for (char c : s.spectral)
      if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f' || c == '\0') __builtin_trap();
    if (!s.name.empty() && (s.name.back() == '\n' || s.name.back() == '\r')) __builtin_trap();
    if (!std::isfinite(s.x) || !std::isfinite(s.y) || !std::isfinite(s.z)) __builtin_trap();
    const ui::GamePanels::StarSys* first = p.SystemById(s.id);
    if (!first || first->id != s.id || first > &s) __builtin_trap();
  }
  return 0;
}
