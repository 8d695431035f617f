#include "ui/hud/SideWindows.h"

namespace ui {

void SideWindows::Start(const std::string&, const std::string&, int, const std::string&) {}

void SideWindows::Draw(SDL_Window*) {}

bool SideWindows::Command(const std::string&) { return false; }

bool SideWindows::Running() const { return false; }

void SideWindows::Stop() {}

bool SideWindows::Event(const SDL_Event&) { return false; }

}  // namespace ui
