// The job board's lines and the gear file read from any bytes: no crash, every value in its range, the numbers
// and durations whole.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "ui/panels/GearJobs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  render::Loadout l;
  if (ui::ReadGear(text, l)) {
    if (l.garb > 2 || l.rank < 0 || l.rank > 15 || l.civ < 0 || l.civ > 2) __builtin_trap();
    for (std::int32_t t : {l.large, l.medium, l.small})
      if (t < -1 || t > 4) __builtin_trap();
    render::Loadout back;
    if (!ui::ReadGear(ui::GearText(l), back) || back.Key() != l.Key() || back.fromInventory != l.fromInventory)
      __builtin_trap();
  }
  // One body per line, as the world keeps them.
  std::vector<std::string> bodies;
  for (std::size_t from = 0; from <= text.size();) {
    std::size_t nl = text.find('\n', from);
    if (nl == std::string::npos) nl = text.size();
    bodies.push_back(text.substr(from, nl - from));
    from = nl + 1;
  }
  const ui::JobBoardView v = ui::ParseBoard(bodies);
  for (const auto* list : {&v.rows, &v.contracts})
    for (const ui::JobFields& f : *list) {
      if (f.empty()) __builtin_trap();
      for (const std::string& field : f) {
        const std::int64_t n = ui::FieldInt(field);
        if (ui::Dur(n).size() > 47 || ui::Dur(ui::SubClamped(n, 86400)).size() > 47) __builtin_trap();
        const double d = ui::FieldNumber(field);
        if (d != d || d - d != 0) __builtin_trap();  // NaN or infinite
        for (char c : ui::CommandSafe(field))
          if (static_cast<unsigned char>(c) < 0x20) __builtin_trap();
        ui::GoodFamily(field);
        ui::TypeOf(field);
      }
    }
  return 0;
}
