#include "ui/hud/SideWindows.h"

namespace ui {

bool SideWindows::Command(const std::string&) { return false; }

bool SideWindows::Running() const { return false; }

void SideWindows::Stop() {}

}  // namespace ui
