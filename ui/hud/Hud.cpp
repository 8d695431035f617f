#include "ui/hud/Hud.h"

namespace ui {

void ClassicHud::Init(const std::string& dir) { dataDir = dir; }

void ActionsPanel::Load(const std::string&) {}

void WorldPanels::LoadNames(const std::string&) {}

void RegularStyle(ImGuiStyle&) {}

void DrawFrames() {}

}  // namespace ui
