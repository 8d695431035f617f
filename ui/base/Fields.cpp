/*
 * Cuts text at character boundaries and turns digit fields into 32-bit numbers, refusing bad input
 * rather than wrapping it.
 */
#include "ui/base/Fields.h"

namespace ui {

std::size_t CutUtf8(std::string_view text, std::size_t cap) {
  if (text.size() <= cap) return text.size();
  // With cap 2, "a" plus a two-byte character steps back from 2 to 1.
  std::size_t n = cap;
  // Back over continuation bytes to the lead byte of the character the cap splits.
  for (int back = 0; back < 3 && n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80; ++back) --n;
  return n;
}

bool ReadNumber(const char* text, std::uint32_t* out) {
  if (!*text) return false;
  std::uint64_t v = 0;
  for (const char* c = text; *c; ++c) {
    if (*c < '0' || *c > '9') return false;
    v = v * 10 + static_cast<std::uint64_t>(*c - '0');
    // Checked after each digit, so v cannot grow enough to wrap 64 bits.
    if (v > 0xFFFFFFFFu) return false;
  }
  *out = static_cast<std::uint32_t>(v);
  return true;
}

std::uint32_t NumberOf(const char* text) {
  std::uint32_t v = 0;
  return ReadNumber(text, &v) ? v : 0;
}

int DigitsOnly(ImGuiInputTextCallbackData* data) { return data->EventChar < '0' || data->EventChar > '9'; }

}  // namespace ui
