// Arbitrary bytes as a received stream (frames taken one by one, as a connection does) and as
// a character-list payload.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "net/Bytes.h"
#include "net/Frame.h"
#include "net/Session.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

// The payload reader at off against the bytes themselves: a word only where four bytes fit, a text never past
// the end.
void Words(const net::Frame& f, std::size_t off) {
  const std::vector<std::uint8_t>& p = f.payload;
  const bool fits = off < p.size() && p.size() - off >= 4;
  Check(net::Fits(p.size(), off, 4) == fits);
  std::uint32_t want = 0;
  if (fits) want = p[off] | p[off + 1] << 8 | p[off + 2] << 16 | std::uint32_t(p[off + 3]) << 24;
  Check(net::GetWord(p, off) == want);
  Check(f.u32(off) == want);
  const std::string text = net::GetText(p, off, 40);
  Check(text.size() <= 40 && (text.empty() || (off < p.size() && text.size() <= p.size() - off)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  net::Frame f;
  std::size_t at = 0;
  for (;;) {
    std::size_t consumed = 0;
    bool broken = false;
    if (!net::ParseFrame(data + at, size - at, f, consumed, broken)) break;
    Check(consumed >= net::kHeaderSize && consumed <= size - at);
    const std::size_t n = f.payload.size();
    for (std::size_t off = 0; off < n + 8; off += 3) Words(f, off);
    for (std::size_t back = 0; back < 8; ++back) Words(f, SIZE_MAX - back);
    if (f.id == 105) (void)net::ReadCharList(f.payload);
    at += consumed;
  }
  std::vector<std::uint8_t> payload(data, data + size);
  std::vector<net::AvatarInfo> list = net::ReadCharList(payload);
  Check(list.size() <= 20);
  return 0;
}
