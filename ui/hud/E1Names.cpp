/*
 * Turns a JSON object with numeric keys into a map of texts by code. Keys pass through E1Code, so
 * two that read as the same number share one entry and the later one wins.
 */
#include "ui/hud/E1Names.h"

#include <climits>
#include <cstdint>

#include "core/Json.h"

namespace ui {

std::uint32_t E1Code(std::string_view key) {
  std::size_t i = 0;
  while (i < key.size() && (key[i] == ' ' || (key[i] >= '\t' && key[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < key.size() && (key[i] == '+' || key[i] == '-')) negative = key[i++] == '-';
  std::int64_t v = 0;
  for (; i < key.size() && key[i] >= '0' && key[i] <= '9'; ++i) {
    v = v * 10 + (key[i] - '0');
    // Stopping here keeps v from overflowing 64 bits, while 2147483648 itself still fits for
    // INT_MIN.
    if (v > std::int64_t(INT_MAX) + 1) break;  // clamped below; no more digits matter
  }
  if (negative) v = -v;
  if (v > INT_MAX) v = INT_MAX;
  if (v < INT_MIN) v = INT_MIN;
  return static_cast<std::uint32_t>(static_cast<std::int32_t>(v));
}

bool ReadE1Names(std::string_view text, std::map<std::uint32_t, std::string>& names) {
  net::Json root;
  if (!net::Json::Parse(text, root)) return false;
  if (root.type != 5) return true;
  for (const auto& [key, value] : root.members) names[E1Code(key)] = value.type == 3 ? value.s : std::string();
  return true;
}

}  // namespace ui
