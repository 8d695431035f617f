/*
 * Reads and writes little-endian words and bounded texts in byte buffers, checking Fits before
 * memory is touched, so a bad offset yields zero, an empty text, false or no bytes copied.
 */
#include "net/Bytes.h"

#include <algorithm>
#include <cstring>

namespace net {

std::uint32_t GetWord(const std::uint8_t* data, std::size_t size, std::size_t off) {
  if (!Fits(size, off, 4)) return 0;
  const std::uint8_t* b = data + off;
  return std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 | std::uint32_t(b[3]) << 24;
}

std::string GetText(const std::vector<std::uint8_t>& p, std::size_t off, std::size_t max) {
  if (!Fits(p.size(), off, 0)) return {};
  const std::size_t n = std::min(max, p.size() - off);
  // An off equal to the size passes Fits with nothing left to read; memchr is then never given the
  // pointer of an empty vector.
  if (n == 0) return {};
  const std::uint8_t* b = p.data() + off;
  const void* nul = std::memchr(b, 0, n);
  return std::string(reinterpret_cast<const char*>(b), nul ? static_cast<const std::uint8_t*>(nul) - b : n);
}

bool PutWord(std::uint8_t* data, std::size_t size, std::size_t off, std::uint32_t v) {
  if (!Fits(size, off, 4)) return false;
  // Lowest byte first: 0x01020304 is stored as 04 03 02 01.
  for (int i = 0; i < 4; ++i) data[off + i] = static_cast<std::uint8_t>(v >> (8 * i));
  return true;
}

std::size_t PutText(std::vector<std::uint8_t>& p, std::size_t off, const std::string& text, std::size_t max) {
  if (!Fits(p.size(), off, 0)) return 0;
  const std::size_t n = std::min({text.size(), max, p.size() - off});
  if (n) std::memcpy(p.data() + off, text.data(), n);
  return n;
}

}  // namespace net
