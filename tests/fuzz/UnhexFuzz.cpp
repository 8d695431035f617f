// core::Unhex on arbitrary text: a result only for pairs of 0-9, a-f and A-F, and then exactly the bytes
// that core::Hex writes back as the lower-cased text.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "update/Checks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const core::Digest out = core::Unhex(text);
  bool hex = size % 2 == 0;
  std::string lower;
  for (char c : text) {
    const bool digit = c >= '0' && c <= '9', small = c >= 'a' && c <= 'f', big = c >= 'A' && c <= 'F';
    hex = hex && (digit || small || big);
    lower += big ? static_cast<char>(c - 'A' + 'a') : c;
  }
  if (!hex || size == 0) {
    if (!out.empty()) std::abort();
    return 0;
  }
  if (out.size() != size / 2 || core::Hex(out) != lower) std::abort();
  return 0;
}
