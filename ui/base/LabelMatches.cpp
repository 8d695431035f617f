/*
 * Compares a widget's visible label with the wanted name, with a suffix rule for two prefixes of
 * hidden labels.
 */
#include "ui/base/LabelMatches.h"

namespace ui {

namespace {

std::string Cut(std::string s, const char* marker) {
  std::size_t at = s.find(marker);
  if (at != std::string::npos && at != 0) s.erase(at);
  return s;
}

bool EndsWith(const std::string& s, const std::string& end) {
  return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

bool LabelMatches(const std::string& label, const std::string& want) {
  std::string l = Cut(Cut(label, "###"), "##");
  if (l == want) return true;
  // "##lcd_a_Fire" matches "Fire"; the strict size test guarantees a character before the suffix
  // to check for '_'.
  if (l.size() > want.size() && (l.rfind("##lcd_", 0) == 0 || l.rfind("##pill_", 0) == 0) && EndsWith(l, want))
    return l[l.size() - want.size() - 1] == '_';
  return false;
}

}  // namespace ui
