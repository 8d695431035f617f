#include "ui/panels/GamePanels.h"

namespace ui {

void GamePanels::LoadNames(const std::string&) {}

bool GamePanels::LoadGear(const std::string&, render::Loadout&) { return false; }

}  // namespace ui
