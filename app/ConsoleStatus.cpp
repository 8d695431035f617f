#include "app/ConsoleStatus.h"

#include <cstring>

namespace app {

namespace {

// Slots of the console types 407 to 424.
constexpr int kConsoleSlots[] = {2, 3, 6, 29, 30, 1, 4, 5, 33, 34, 31, 32, 35, 36, 37, 2, 3, 38};

}  // namespace

int ConsoleSlot(unsigned type) {
  if (type >= 385 && type <= 406) return static_cast<int>(type) - 378;  // weapons 1 to 16, then the six shields
  if (type >= 407 && type <= 424) return kConsoleSlots[type - 407];
  return -1;
}

int ConsoleStatus(const std::vector<std::uint8_t>& rec, unsigned type) {
  const int slot = ConsoleSlot(type);
  if (slot < 0) return -1;
  const std::size_t at = 340 + 64 * static_cast<std::size_t>(slot);
  if (rec.size() < at + 52) return -1;
  std::uint32_t fitted = 0;
  float rating = 0, current = 0;
  std::memcpy(&fitted, rec.data() + at, 4);
  std::memcpy(&rating, rec.data() + at + 12, 4);
  std::memcpy(&current, rec.data() + at + 48, 4);
  if (fitted == 0) return 3;
  const double denominator = slot >= 6 && rating > 0 ? rating : 100.0;
  // Multiplied first, so that a value at an edge (60 of 100) is not rounded past it.
  double percent = current * 100.0 / denominator;
  if (!(percent > 0)) percent = 0;  // also NaN
  if (percent > 100) percent = 100;
  if (percent > 60) return 2;
  if (percent > 0.5f) return 1;
  return 0;
}

}  // namespace app
