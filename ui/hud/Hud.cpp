#include "ui/hud/Hud.h"

namespace ui {

void ClassicHud::Init(const std::string& dir) { dataDir = dir; }

int ClassicHud::Draw(const HudState&) { return 0; }

void WorldPanels::LoadNames(const std::string&) {}

void RegularStyle(ImGuiStyle&) {}

void DrawFrames() {}

}  // namespace ui
