// The name tables ("item_names.txt", "items.txt", "components.txt", "missions_info.txt") and the icon atlas table
// ("icons/icons.txt") read from any bytes: no crash, no read out of bounds, every cell inside the picture.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "ui/panels/Names.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::map<std::uint32_t, std::string> names, families;
  std::map<std::uint32_t, ui::GamePanels::Comp> comps;
  std::multimap<std::uint32_t, ui::GamePanels::MissionInfo> missions;
  ui::IconCells cells;
  ui::ReadItemNames(text, names);
  for (const auto& [id, name] : names)
    if (name.size() > 510) __builtin_trap();  // a line is read in pieces of at most 511 bytes
  ui::ReadItems(text, names, families);
  ui::ReadComponents(text, comps, names);
  ui::ReadMissions(text, missions);
  for (const auto& [id, m] : missions)
    if (m.title.size() + m.text.size() > 596) __builtin_trap();
  ui::ReadIcons(text, cells);
  for (const auto& [id, cell] : cells)
    if (cell.first < 0 || cell.first >= ui::kIconCols * ui::kIconRows || (cell.second != 0 && cell.second != 1))
      __builtin_trap();
  return 0;
}
