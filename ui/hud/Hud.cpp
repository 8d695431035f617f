/*
 * Stores the data folder; Draw paints nothing and answers 0, no control clicked.
 */
#include "ui/hud/Hud.h"

namespace ui {

void ClassicHud::Init(const std::string& dir) { dataDir = dir; }

int ClassicHud::Draw(const HudState&) { return 0; }

void RegularStyle(ImGuiStyle&) {}

void DrawFrames() {}

}  // namespace ui
