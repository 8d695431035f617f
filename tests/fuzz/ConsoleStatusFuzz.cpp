// Console status over any own-record bytes and tile type: the first two bytes pick the tile type, the rest is the
// record. Every answer is a known class, and -1 exactly for a type without a slot or a record too short for it.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "app/ConsoleStatus.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const unsigned type = 360u + (static_cast<unsigned>(data[0] | (data[1] << 8)) % 100u);  // around 385..424
  const std::vector<std::uint8_t> rec(data + 2, data + size);
  const int slot = app::ConsoleSlot(type);
  const int status = app::ConsoleStatus(rec, type);
  if (status < -1 || status > 3) __builtin_trap();
  const bool missing = slot < 0 || rec.size() < 64 * static_cast<std::size_t>(slot) + 392;
  if ((status == -1) != missing) __builtin_trap();
  if (slot > 38) __builtin_trap();
  return 0;
}
