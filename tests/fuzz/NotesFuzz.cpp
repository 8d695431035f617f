// The patch notes from any bytes: the lines, their hash, the seen number and the layout never crash; no line holds a
// line feed, text yields lines, the layout writes nothing empty and one gap per empty line.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ui/hud/PatchNotes.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string> lines = ui::NoteLines(text);
  for (const std::string& l : lines)
    if (l.find('\n') != std::string::npos) __builtin_trap();
  if (!text.empty() && lines.empty()) __builtin_trap();
  ui::NotesHash(lines);
  ui::SeenNumber(text);
  std::size_t gaps = 0, empty = 0;
  for (const ui::NotePiece& p : ui::LayOutNotes(lines)) {
    if (p.kind == ui::NotePiece::kGap) {
      ++gaps;
      if (!p.text.empty()) __builtin_trap();
    } else if (p.text.empty()) {
      __builtin_trap();  // nothing empty is written
    }
  }
  for (const std::string& l : lines) empty += l.empty();
  if (gaps != empty) __builtin_trap();  // one gap per empty line
  return 0;
}
