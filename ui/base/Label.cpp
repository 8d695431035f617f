#include "ui/base/Label.h"

#include <cstdarg>
#include <cstdio>
#include <string>

namespace ui {

namespace {

// Kept between calls: steady frames reuse their capacity.
std::string g_label;
std::string g_text;

// `text` into g_label with a '\r' after every '#'.
void Break(std::string_view text) {
  g_label.clear();
  for (const char c : text) {
    g_label += c;
    if (c == '#') g_label += '\r';
  }
}

}  // namespace

const char* Label(std::string_view text, const char* id) {
  Break(text);
  g_label += "###";
  g_label += id;
  return g_label.c_str();
}

const char* LabelF(const char* id, const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  va_list again;
  va_copy(again, args);
  const int n = std::vsnprintf(nullptr, 0, fmt, args);
  va_end(args);
  g_text.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  if (n > 0) std::vsnprintf(g_text.data(), g_text.size() + 1, fmt, again);
  va_end(again);
  return Label(g_text, id);
}

const char* Whole(std::string_view text) {
  Break(text);
  return g_label.c_str();
}

}  // namespace ui
