#pragma once
// Game frames: a 32-byte header and a payload, all integers little-endian.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace net {

using u8 = std::uint8_t;
using u32 = std::uint32_t;

constexpr std::size_t kHeaderSize = 32;
constexpr u32 kMaxFrame = 0x100000;  // largest accepted total length, header included

// Written into every frame built; on receipt only the first six magic bytes are checked.
inline constexpr u8 kMagic[10] = {'v', 'T', 'r', 'a', 'n', 'e', ' ', 0, 0, 0};
inline constexpr u8 kRelease[10] = {'Z', 'A', 'D', 'U', '1', '.', '1', '6', '5', 0};

// One received message. A connection reuses one Frame; ParseFrame overwrites both fields.
struct Frame {
  std::uint32_t id = 0;
  std::vector<std::uint8_t> payload;

  // Little-endian word at byte `offset` of the payload; 0 when it does not fit.
  std::uint32_t u32(std::size_t offset) const;
};

// A frame with `len` bytes of payload copied from `data` (which may be null when len is 0).
std::vector<u8> BuildFrame(u32 id, const void* data, std::size_t len);
// A frame whose payload is the given words in order.
std::vector<u8> BuildFrame(u32 id, std::initializer_list<u32> words);

// True when `data` starts with one complete, valid frame: `out` holds it and `consumed` is its
// total length. False otherwise: `broken` tells a bad header (the stream is unusable) from a
// frame that needs more bytes. Nothing is removed from the caller's buffer.
bool ParseFrame(const u8* data, std::size_t len, Frame& out, std::size_t& consumed, bool& broken);

}  // namespace net
