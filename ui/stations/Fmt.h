#pragma once
// Texts of the command station's right column and armrest put together in fixed buffers, so that steady frames do
// not allocate: a cut at a byte count and printf-style formatting, both ending at a whole UTF-8 character.
#include <algorithm>
#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>

namespace ui::fmt {

// The length of the first n bytes of text backed off to the start of a character.
inline std::size_t Whole(const char* text, std::size_t n) {
  while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xc0) == 0x80) --n;
  return n;
}

// canvas::Cut into out: the text when it has at most n bytes, else its first n - 1 bytes (backed off to a character
// start) and "~"; never more than out holds.
template <std::size_t N>
const char* Cut(const std::string& text, int n, char (&out)[N]) {
  static_assert(N > 2);
  n = std::clamp(n, 0, static_cast<int>(N) - 2);
  std::size_t k = text.size();
  bool tilde = false;
  if (k > static_cast<std::size_t>(n)) {
    k = n > 0 ? Whole(text.data(), static_cast<std::size_t>(n - 1)) : 0;
    tilde = n > 0;
  }
  std::memcpy(out, text.data(), k);
  if (tilde) out[k++] = '~';
  out[k] = 0;
  return out;
}

// snprintf into out; a cut output ends at a whole character.
template <std::size_t N>
__attribute__((format(printf, 2, 3))) const char* Format(char (&out)[N], const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  const int n = std::vsnprintf(out, N, format, ap);
  va_end(ap);
  if (n >= static_cast<int>(N)) {
    // The last character kept may be a part: back off to its lead byte unless all of it is there.
    std::size_t j = N - 1;
    while (j > 0 && (static_cast<unsigned char>(out[j - 1]) & 0xc0) == 0x80) --j;
    if (j > 0) {
      const unsigned char lead = static_cast<unsigned char>(out[j - 1]);
      const std::size_t need = lead < 0xc0 ? 1 : lead < 0xe0 ? 2 : lead < 0xf0 ? 3 : 4;
      if (j - 1 + need > N - 1) out[j - 1] = 0;
    }
  }
  if (n < 0) out[0] = 0;
  return out;
}

}  // namespace ui::fmt
