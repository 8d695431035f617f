#pragma once
// Readers of the name tables and of the icon atlas table, from text in memory. Kept free of the interface
// library so that the fuzz targets can build them.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "ui/panels/GamePanels.h"

namespace ui {

// Atlas cells of item ids: cell index and tint flag.
using IconCells = std::unordered_map<std::uint32_t, std::pair<int, int>>;
// The atlas picture holds 16 x 19 cells.
inline constexpr int kIconCols = 16;
inline constexpr int kIconRows = 19;

// "item_names.txt": id TAB name.
void ReadItemNames(std::string_view text, std::map<std::uint32_t, std::string>& names);
// "items.txt": id TAB family TAB name.
void ReadItems(std::string_view text, std::map<std::uint32_t, std::string>& names,
               std::map<std::uint32_t, std::string>& families);
// "components.txt": id TAB family TAB grade TAB name.
void ReadComponents(std::string_view text, std::map<std::uint32_t, GamePanels::Comp>& comps,
                    std::map<std::uint32_t, std::string>& names);
// "missions_info.txt": key TAB title TAB number TAB text; rows of one key stay in file order.
void ReadMissions(std::string_view text, std::multimap<std::uint32_t, GamePanels::MissionInfo>& missions);
// "icons/icons.txt": records of id, cell and tint flag, up to the first incomplete one; the last record of an
// id wins, and a cell outside the picture leaves the id without a cell.
void ReadIcons(std::string_view text, IconCells& cells);

// The whole file; false when it cannot be opened.
bool ReadFile(const std::string& path, std::string& out);

}  // namespace ui
