// net::Json::Parse on arbitrary bytes: never crashes; numbers are read as the
// "C"-locale strtod reads them; Quote output parses back to the same bytes.
#include "core/Json.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);

  net::Json j;
  const bool ok = net::Json::Parse(text, j);
  if (ok) {
    net::Json copy = j;
    (void)copy.truthy();
    (void)copy["op"].str();
    (void)net::JsonInt<int>(copy[0]);
  }

  // A text that is not a string, container or word is a number, read like strtod.
  std::size_t k = 0;
  while (k < size && (text[k] == ' ' || text[k] == '\n' || text[k] == '\r' || text[k] == '\t')) ++k;
  const char* t = text.c_str() + k;
  const bool other = k == size || std::strchr("\"{[", *t) || !std::strncmp(t, "true", 4) ||
                     !std::strncmp(t, "false", 5) || !std::strncmp(t, "null", 4);
  if (!other) {
    char* end = nullptr;
    const double want = std::strtod(t, &end);
    if (ok != (end != t)) std::abort();
    if (ok && !(std::isnan(want) ? std::isnan(j.num) : j.num == want && std::signbit(j.num) == std::signbit(want)))
      std::abort();
  }

  net::Json back;
  if (!net::Json::Parse(net::Json::Quote(text), back) || back.type != 3 || back.s != text) std::abort();
  return 0;
}
