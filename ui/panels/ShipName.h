#pragma once
// The ship name of "pcd_ship.txt": its first line, at most 63 bytes cut at a whole UTF-8 character, without the
// trailing carriage returns and line feeds. Free of Dear ImGui.
#include <cstddef>
#include <string>
#include <string_view>

namespace ui {

inline constexpr std::size_t kShipNameMax = 63;

// The name from the file's first bytes (kShipNameMax + 1 of them when the file holds that many).
std::string ShipNameOf(std::string_view head);
// The name read from the file at path; empty when it cannot be opened or is empty.
std::string ReadShipName(const std::string& path);

}  // namespace ui
