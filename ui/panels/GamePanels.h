#pragma once
// The game-window object: name tables, the personal records device and the
// character windows.
//
// This first form keeps the open state of the windows; the name tables are
// not read yet and no window is drawn.
#include <cstdint>
#include <map>
#include <string>

#include "render/people/Loadout.h"

namespace ui {

class GamePanels {
 public:
  // Reads the item, family, component and mission name tables.
  void LoadNames(const std::string& dataDir);
  // Reads "gear.cfg" into the loadout; false leaves it unchanged.
  static bool LoadGear(const std::string& path, render::Loadout& loadout);

  bool classic = true;  // classic look
  std::map<std::uint32_t, std::string> itemNames;
  bool pcdOpen = false;  // personal records device
  int pcdPage = 0;
  std::uint32_t tacticalTarget = 0;
};

}  // namespace ui
