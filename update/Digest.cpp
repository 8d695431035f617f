/*
 * Turns bytes and files into SHA-2 digests and converts digests to and from hexadecimal text, on
 * top of plat::Sha. Failure shows in the result alone, as an empty digest or text, so a caller
 * checks the length before using it. Unhex undoes Hex and also takes upper-case digits.
 */
#include "update/Checks.h"

#include <cstdio>

#include "platform/Sha.h"

namespace core {

namespace {

constexpr std::size_t kBlock = 1 << 20;  // file hashing streams in blocks of 1 MiB
constexpr char kDigits[] = "0123456789abcdef";

int Nibble(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

Digest Hash(const std::string& alg, const void* data, std::size_t len) {
  plat::Sha sha;
  if (!sha.Open(alg)) return {};
  const std::size_t want = sha.Length();
  if (!sha.Update(data, len)) return {};
  Digest d = sha.Finish();
  if (d.size() != want) d.clear();
  return d;
}

std::string Hex(const Digest& bytes) {
  std::string s;
  s.reserve(bytes.size() * 2);
  for (unsigned char b : bytes) {
    s += kDigits[b >> 4];
    s += kDigits[b & 15];
  }
  return s;
}

std::string FileSha256(const std::string& path) {
  plat::Sha sha;
  if (!sha.Open("SHA256")) return "";
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return "";
  std::vector<unsigned char> block(kBlock);
  bool ok = true;
  for (;;) {
    const std::size_t n = std::fread(block.data(), 1, block.size(), f);
    if (n > 0 && !sha.Update(block.data(), n)) {
      ok = false;
      break;
    }
    // fread fills the block unless the file ends or fails, so a short count ends the loop and
    // ferror tells the two apart. A file of exactly 1 MiB takes a second read, which returns 0.
    if (n < block.size()) {
      ok = !std::ferror(f);  // a directory opens, then fails to read
      break;
    }
  }
  std::fclose(f);
  const Digest d = sha.Finish();
  if (!ok || d.size() != 32) return "";
  return Hex(d);
}

Digest Unhex(const std::string& text) {
  if (text.size() % 2) return {};
  Digest out;
  out.reserve(text.size() / 2);
  for (std::size_t i = 0; i < text.size(); i += 2) {
    const int hi = Nibble(text[i]), lo = Nibble(text[i + 1]);
    if (hi < 0 || lo < 0) return {};
    // "4f" gives 4 * 16 + 15 = 79.
    out.push_back(static_cast<unsigned char>(hi * 16 + lo));
  }
  return out;
}

}  // namespace core
