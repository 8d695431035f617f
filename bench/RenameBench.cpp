// core::Rename over 1 MiB of chat text, one line at a time as the decoders call it.
#include "core/Rename.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// Repeats the eight lines in turn until their total length reaches `bytes`. Lines are kept whole,
// so the total may pass the target by less than one line; a target of 0 gives an empty list.
std::vector<std::string> Chat(std::size_t bytes) {
  static const char* const kLines[] = {
      "[Ops] Captain Rylat: The Alliance fleet is holding near Therat, stand by.",
      "Ensign Mora: anyone up for a trade run to Vididovo? Bring Taanic ale.",
      "SYSTEM: Your shipment from Voravevi has arrived at DazOroruv.",
      "[Fleet] Kor: the CONFEDERATE ships are jumping in, shields up!",
      "Tell from Liss: meet me at the docking ring, deck 4, after the shift.",
      "Veltrane Online: server restart in 10 minutes, please find a safe spot.",
      "Dax: lol no, that was a Klinshayan cruiser, not a Tikopai freighter",
      "[Trade] Selling 20 units of refined ore, 400 credits each, PM me.",
  };
  std::vector<std::string> out;
  std::size_t n = 0;
  for (std::size_t i = 0; n < bytes; ++i) {
    out.emplace_back(kLines[i % 8]);
    n += out.back().size();
  }
  return out;
}

void BM_Rename_1MiB(benchmark::State& state) {
  static const std::vector<std::string> lines = Chat(1 << 20);
  // Counted again from the lines themselves, since Chat can return slightly more than the 1 MiB
  // asked for.
  std::size_t bytes = 0;
  for (const auto& l : lines) bytes += l.size();
  for (auto _ : state) {
    for (const auto& l : lines) {
      std::string r = core::Rename(l);
      benchmark::DoNotOptimize(r);
    }
  }
  // The rate is in bytes of input text, whatever length the renamed lines come out at.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_Rename_1MiB)->Unit(benchmark::kMillisecond);

}  // namespace
