#include "ui/panels/GamePanels.h"

namespace ui {

bool GamePanels::LoadGear(const std::string&, render::Loadout&) { return false; }

}  // namespace ui
