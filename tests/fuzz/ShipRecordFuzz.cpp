// The own ship's system record from any bytes: every read stays inside the bytes, every float handed on is a
// number, the damage percentage is held within +-1e9 and the rounded percentages within 0 to 100.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "ui/panels/ShipRecord.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> rec(data, size);
  Check(ui::ShipArrived(rec) == (size >= ui::kShipRecordSize));
  const int mode = ui::AllocMode(rec);
  Check(mode >= 0 && mode <= 2);
  (void)ui::RefitTime(rec);
  for (int c = 0; c <= 9; ++c) {
    const float level = ui::AllocLevel(rec, c);
    Check(std::isfinite(level));
    const int a = ui::RoundPercent(level * 100);
    Check(a >= 0 && a <= 100);
  }
  for (int s = -1; s <= ui::kSlotCount; ++s) {
    (void)ui::SlotItem(rec, s);
    for (std::size_t field : {ui::kSlotHeld, ui::kSlotScale, ui::kSlotEfficiency, ui::kSlotDamage})
      Check(std::isfinite(ui::SlotFloat(rec, s, field)));
    const float p = ui::DamagePercent(rec, s);
    Check(std::isfinite(p) && std::fabs(p) <= 1e9f);
    const int o = ui::RoundPercent(ui::SlotFloat(rec, s, ui::kSlotScale));
    Check(o >= 0 && o <= 100);
    Check(ui::SlotName(s) != nullptr);
  }
  // Reads at every offset near the end, and far beyond it, give 0 past the bytes.
  for (std::size_t at = size > 8 ? size - 8 : 0; at < size + 8; ++at)
    if (at + 4 > size) Check(ui::RecU32(rec, at) == 0);
  Check(ui::RecU32(rec, static_cast<std::size_t>(-2)) == 0);
  return 0;
}
