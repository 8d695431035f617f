#pragma once
// Bounds-checked access to message payloads and records: little-endian 32-bit words and zero-ended texts at
// byte offsets. Every check is written len <= size && off <= size - len, so no offset can wrap.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace net {

// Whether len bytes from off lie inside size bytes.
constexpr bool Fits(std::size_t size, std::size_t off, std::size_t len) { return len <= size && off <= size - len; }

// The word at off; 0 when its four bytes do not fit.
std::uint32_t GetWord(const std::uint8_t* data, std::size_t size, std::size_t off);
inline std::uint32_t GetWord(const std::vector<std::uint8_t>& p, std::size_t off) {
  return GetWord(p.data(), p.size(), off);
}

// The text of at most max bytes from off, ending at the first zero byte or the end; "" when off is past the end.
std::string GetText(const std::vector<std::uint8_t>& p, std::size_t off, std::size_t max);

// Writes v at off; false, and nothing written, when its four bytes do not fit.
bool PutWord(std::uint8_t* data, std::size_t size, std::size_t off, std::uint32_t v);
inline bool PutWord(std::vector<std::uint8_t>& p, std::size_t off, std::uint32_t v) {
  return PutWord(p.data(), p.size(), off, v);
}

// Copies at most max bytes of text to off, never past the end (no zero byte is added); returns the bytes copied.
std::size_t PutText(std::vector<std::uint8_t>& p, std::size_t off, const std::string& text, std::size_t max);

}  // namespace net
