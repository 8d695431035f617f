// core::Ed25519Verify on arbitrary bytes: the input is the 32-byte key, the 64-byte signature and the message.
// Never crashes, reads out of bounds or overflows.
#include <cstdint>

#include "update/Checks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 96) return 0;
  const unsigned char* pk = data;
  const unsigned char* sig = data + 32;
  const unsigned char* msg = data + 96;
  const std::size_t len = size - 96;
  (void)core::Ed25519Verify(pk, msg, len, sig);
  return 0;
}
