#include "net/Frame.h"

#include <cstring>

namespace net {

namespace {

void Put(u8* p, u32 v) {
  p[0] = static_cast<u8>(v);
  p[1] = static_cast<u8>(v >> 8);
  p[2] = static_cast<u8>(v >> 16);
  p[3] = static_cast<u8>(v >> 24);
}

u32 Get(const u8* p) {
  return static_cast<u32>(p[0]) | static_cast<u32>(p[1]) << 8 | static_cast<u32>(p[2]) << 16 |
         static_cast<u32>(p[3]) << 24;
}

void Header(u8* p, u32 id, std::size_t len) {
  std::memcpy(p, kMagic, 10);
  std::memcpy(p + 10, kRelease, 10);
  Put(p + 20, static_cast<u32>(kHeaderSize + len));
  Put(p + 24, 0);
  Put(p + 28, id);
}

}  // namespace

std::uint32_t Frame::u32(std::size_t offset) const {
  if (offset > payload.size() || payload.size() - offset < 4) return 0;
  return Get(payload.data() + offset);
}

std::vector<u8> BuildFrame(u32 id, const void* data, std::size_t len) {
  std::vector<u8> out(kHeaderSize + len);
  Header(out.data(), id, len);
  if (len > 0) std::memcpy(out.data() + kHeaderSize, data, len);
  return out;
}

std::vector<u8> BuildFrame(u32 id, std::initializer_list<u32> words) {
  std::vector<u8> out(kHeaderSize + 4 * words.size());
  Header(out.data(), id, 4 * words.size());
  u8* p = out.data() + kHeaderSize;
  for (u32 w : words) {
    Put(p, w);
    p += 4;
  }
  return out;
}

bool ParseFrame(const u8* data, std::size_t len, Frame& out, std::size_t& consumed, bool& broken) {
  broken = false;
  if (len < kHeaderSize) return false;
  if (std::memcmp(data, kMagic, 6) != 0) {
    broken = true;
    return false;
  }
  u32 total = Get(data + 20);
  if (total < kHeaderSize || total > kMaxFrame) {
    broken = true;
    return false;
  }
  if (len < total) return false;
  out.id = Get(data + 28);
  out.payload.assign(data + kHeaderSize, data + total);
  consumed = total;
  return true;
}

}  // namespace net
