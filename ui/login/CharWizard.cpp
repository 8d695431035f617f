#include "ui/login/CharWizard.h"

namespace ui {

bool CharWizard::Draw(float, const std::string&, int, bool* open, std::vector<std::uint8_t>&) {
  if (open) *open = false;
  return false;
}

void CharWizard::Auto(const std::string&, int, std::vector<std::uint8_t>& out) { out.clear(); }

}  // namespace ui
