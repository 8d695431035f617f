/*
 * Builds outgoing frames and recognises incoming ones. Both BuildFrame forms size the whole buffer
 * first, because Header writes into its first 32 bytes, and then add the payload. ParseFrame reads
 * the same layout back: total length at byte 20, id at 28.
 */
#include "net/Frame.h"

#include <cstring>

#include "net/Bytes.h"

namespace net {

namespace {

// The header of a frame of len payload bytes at the start of out.
void Header(std::vector<u8>& out, u32 id, std::size_t len) {
  std::memcpy(out.data(), kMagic, 10);
  std::memcpy(out.data() + 10, kRelease, 10);
  // The length includes the header: two payload words give 32 + 8 = 40.
  PutWord(out, 20, static_cast<u32>(kHeaderSize + len));
  PutWord(out, 24, 0);
  PutWord(out, 28, id);
}

}  // namespace

std::uint32_t Frame::u32(std::size_t offset) const { return GetWord(payload, offset); }

std::vector<u8> BuildFrame(u32 id, const void* data, std::size_t len) {
  std::vector<u8> out(kHeaderSize + len);
  Header(out, id, len);
  if (len > 0) std::memcpy(out.data() + kHeaderSize, data, len);
  return out;
}

std::vector<u8> BuildFrame(u32 id, std::initializer_list<u32> words) {
  std::vector<u8> out(kHeaderSize + 4 * words.size());
  Header(out, id, 4 * words.size());
  std::size_t at = kHeaderSize;
  for (u32 w : words) {
    PutWord(out, at, w);
    at += 4;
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
  u32 total = GetWord(data, len, 20);
  // Checked before waiting for more bytes, so a bad length cannot stall the stream; a total below
  // 32 would also turn the copied range backwards.
  if (total < kHeaderSize || total > kMaxFrame) {
    broken = true;
    return false;
  }
  if (len < total) return false;
  out.id = GetWord(data, len, 28);
  out.payload.assign(data + kHeaderSize, data + total);
  consumed = total;
  return true;
}

}  // namespace net
