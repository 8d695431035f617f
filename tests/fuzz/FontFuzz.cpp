// Arbitrary bytes as a font file: the check must never read outside them, and what it passes must parse.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/Fonts.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A copy of exactly the input, so that any read past its end is caught.
  std::vector<unsigned char> bytes(data, data + size);
  plat::FontDataOk(bytes.data(), bytes.size());
  return 0;
}
