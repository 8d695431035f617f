/*
 * Loads a gear file whole, as raw bytes, for ReadGear to parse; if it cannot be opened, the
 * loadout stays untouched.
 */
#include "ui/panels/GamePanels.h"

#include <fstream>
#include <iterator>

#include "ui/panels/GearJobs.h"

namespace ui {

bool GamePanels::LoadGear(const std::string& path, render::Loadout& loadout) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return false;
  const std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  return ReadGear(text, loadout);
}

}  // namespace ui
