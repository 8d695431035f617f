#include "ui/hud/Hud.h"

namespace ui {

void ActionsPanel::Load(const std::string&) {}

void WorldPanels::LoadNames(const std::string&) {}

}  // namespace ui
