#include "ui/hud/SideWindows.h"

namespace ui {

bool SideWindows::Command(const std::string&) { return false; }

bool SideWindows::Running() const { return false; }

void SideWindows::Stop() {}

bool SideWindows::Event(const SDL_Event&) { return false; }

}  // namespace ui
