// The game-message table reader from any bytes: no crash, and a second reading of the same text changes nothing
// (the last member of a code wins both times).
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "ui/hud/E1Names.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::map<std::uint32_t, std::string> names;
  const bool ok = ui::ReadE1Names(text, names);
  if (!ok && !names.empty()) __builtin_trap();  // broken text adds nothing
  const std::map<std::uint32_t, std::string> once = names;
  if (ui::ReadE1Names(text, names) != ok || names != once) __builtin_trap();
  ui::E1Code(text);
  return 0;
}
