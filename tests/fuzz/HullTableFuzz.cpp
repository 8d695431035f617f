// "hulls.txt" texts of any content: the reader stops at the first token that is not a number and never holds more
// pairs than the text has pairs of digit runs.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <map>

#include "render/space/HullBuild.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::map<std::uint32_t, std::uint32_t> table;
  render::hull::ReadHullTable(reinterpret_cast<const char*>(data), size, &table);
  std::size_t runs = 0;
  for (std::size_t i = 0; i < size; ++i)
    if (std::isdigit(data[i]) && (i == 0 || !std::isdigit(data[i - 1]))) ++runs;
  if (table.size() > runs / 2) __builtin_trap();
  // Reading again into a filled table gives the same table.
  std::map<std::uint32_t, std::uint32_t> again = table;
  render::hull::ReadHullTable(reinterpret_cast<const char*>(data), size, &again);
  if (again != table) __builtin_trap();
  return 0;
}
