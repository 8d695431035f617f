// The engineering console's readings from any bytes: the first two bytes give the record's length in pairs of
// bytes, the record follows, and the rest are chat lines (split at line feeds) for the report scan. No crash, no
// read beyond the record, every float it hands on a number, every value in its range and every report piece
// within 44 bytes.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "ui/stations/EngineeringRecord.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::size_t n = std::min<std::size_t>((std::size_t(data[0]) | std::size_t(data[1]) << 8) * 2, size - 2);
  // A copy of exactly the record's bytes, so that a read past it is seen.
  std::vector<std::uint8_t> bytes(data + 2, data + 2 + n);
  const ui::eng::Record r{bytes.data(), bytes.size()};

  for (int slot = -1; slot <= 50; ++slot) {
    const double v = ui::eng::Value(r, slot);
    Check(v >= 0 && v <= 100);
    Check(!std::isnan(ui::eng::Integrity(r, slot)));
    Check(!ui::eng::Damaged(r, slot) || ui::eng::Fitted(r, slot));
    for (int word = 0; word < 16; ++word) Check(std::isfinite(r.SlotF(slot, word)));
  }
  const double hull = ui::eng::Hull(r);
  Check(hull >= 0 && hull <= 100);
  const int mode = ui::eng::Mode(r);
  Check(mode >= 0 && mode <= 2);
  for (int id = -1; id <= 9; ++id) ui::eng::RoundInt(100.0 * ui::eng::Fraction(r, id));
  ui::eng::ValueColour(ui::eng::Refit(r));

  ui::eng::Report rep;
  const std::string_view rest(reinterpret_cast<const char*>(data + 2 + n), size - 2 - n);
  std::int64_t time = static_cast<std::int64_t>(r.U(0)) - (std::int64_t(1) << 31);
  for (std::size_t at = 0; at <= rest.size();) {
    std::size_t end = rest.find('\n', at);
    if (end == std::string_view::npos) end = rest.size();
    rep.Line(time, rest.substr(at, end - at));
    time += static_cast<std::int64_t>(end - at) * 1000003;
    at = end + 1;
  }
  Check(rep.heat >= -1);
  Check(ui::eng::Remaining(rep.powerEnd, static_cast<double>(time)) >= 0);
  const std::string_view text = rep.text;
  for (std::size_t s = 0; s < text.size();) {
    std::size_t e = 0;
    const std::size_t next = ui::eng::BreakLine(text, s, &e);
    Check(e > s && e - s <= 44 && next >= e && next <= text.size());
    s = next;
  }

  const int selected = static_cast<int>(data[0]) - 20;
  char status[200];
  for (int action = -1; action <= 7; ++action) {
    const std::size_t before = bytes.size();
    ui::eng::DemoChange(bytes, action, selected);
    Check(bytes.size() == before);
    if (ui::eng::DemoText(action, selected, status, sizeof status)) Check(status[0] != 0);
  }
  return 0;
}
