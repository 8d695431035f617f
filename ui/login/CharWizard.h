#pragma once
// The character creation wizard.
//
// This first form has no wizard yet: Draw closes the request at once and
// never creates a character, and Auto builds no record.
#include <cstdint>
#include <string>
#include <vector>

namespace ui {

class CharWizard {
 public:
  // Draws the wizard; true when a character was created, with its record in out.
  bool Draw(float scale, const std::string& base, int characters, bool* open, std::vector<std::uint8_t>& out);
  // Fills out with the record of a quick test character; leaves it empty here.
  void Auto(const std::string& base, int race, std::vector<std::uint8_t>& out);
};

}  // namespace ui
