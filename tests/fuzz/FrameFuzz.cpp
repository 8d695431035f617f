// Arbitrary bytes as a received stream (frames taken one by one, as a connection does) and as
// a character-list payload.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "net/Frame.h"
#include "net/Session.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  net::Frame f;
  std::size_t at = 0;
  for (;;) {
    std::size_t consumed = 0;
    bool broken = false;
    if (!net::ParseFrame(data + at, size - at, f, consumed, broken)) break;
    if (consumed < net::kHeaderSize || consumed > size - at) __builtin_trap();
    for (std::size_t off = 0; off < f.payload.size() + 8; off += 3) (void)f.u32(off);
    if (f.id == 105) (void)net::ReadCharList(f.payload);
    at += consumed;
  }
  std::vector<std::uint8_t> payload(data, data + size);
  std::vector<net::AvatarInfo> list = net::ReadCharList(payload);
  if (list.size() > 20) __builtin_trap();
  return 0;
}
