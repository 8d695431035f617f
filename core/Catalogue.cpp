#include "core/Catalogue.h"

#include <climits>
#include <cstring>

#include "core/Rename.h"

namespace core {

namespace {

constexpr std::size_t kLineCap = 511;
constexpr std::size_t kTokenCap = 31;

bool Space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
const char* SkipSpace(const char* p) {
  while (Space(*p)) ++p;
  return p;
}

// A decimal number as "%u" / "%lld" read it (blanks, an optional sign, digits), but false when there are no
// digits or the value does not fit: above hi, or below the signed range (an unsigned field takes no minus).
bool Number(const char*& p, bool isSigned, unsigned long long hi, long long* outSigned, unsigned long long* outU) {
  const char* q = SkipSpace(p);
  bool neg = false;
  if (*q == '+' || *q == '-') neg = *q++ == '-';
  if (*q < '0' || *q > '9') return false;
  unsigned long long v = 0;
  bool over = false;
  for (; *q >= '0' && *q <= '9'; ++q) {
    const unsigned d = static_cast<unsigned>(*q - '0');
    if (v > (ULLONG_MAX - d) / 10)
      over = true;
    else
      v = v * 10 + d;
  }
  if (over) return false;
  if (neg) {
    if (!isSigned && v != 0) return false;
    if (v > static_cast<unsigned long long>(LLONG_MAX) + 1) return false;
    if (outSigned) *outSigned = v == 0 ? 0 : -static_cast<long long>(v - 1) - 1;
    if (outU) *outU = 0;
  } else {
    if (v > hi) return false;
    if (outSigned) *outSigned = static_cast<long long>(v);
    if (outU) *outU = v;
  }
  p = q;
  return true;
}

// One catalogue line in the form "%u %lld %lld %lld %31s %n"; false when a field is missing or out of its type.
bool ScanLine(const char* p, CatalogueStar& out) {
  unsigned long long id = 0;
  long long a = 0, b = 0, c = 0;
  if (!Number(p, false, UINT32_MAX, nullptr, &id)) return false;
  if (!Number(p, true, LLONG_MAX, &a, nullptr) || !Number(p, true, LLONG_MAX, &b, nullptr) ||
      !Number(p, true, LLONG_MAX, &c, nullptr))
    return false;
  if (c == LLONG_MIN) return false;  // x is its negation
  p = SkipSpace(p);
  if (!*p) return false;
  const char* token = p;
  while (*p && !Space(*p) && static_cast<std::size_t>(p - token) < kTokenCap) ++p;
  out.spectral.assign(token, p);
  p = SkipSpace(p);
  std::size_t n = std::strlen(p);
  while (n > 0 && (p[n - 1] == '\r' || p[n - 1] == '\n')) --n;
  out.name = Rename(std::string(p, n));
  out.id = static_cast<std::uint32_t>(id);
  out.x = static_cast<double>(-c) / 1e6;
  out.y = static_cast<double>(b) / 1e6;
  out.z = static_cast<double>(a) / 1e6;
  return true;
}

}  // namespace

void ReadCatalogue(std::FILE* f, const std::function<void(CatalogueStar&)>& each) {
  char line[kLineCap + 1];
  for (;;) {
    int c = std::getc(f);
    if (c == EOF) return;
    std::size_t n = 0;
    for (; c != EOF && c != '\n'; c = std::getc(f))
      if (n < kLineCap) line[n++] = static_cast<char>(c);
    line[n] = '\0';
    CatalogueStar star;
    if (line[0] != '#' && ScanLine(line, star)) each(star);
    if (c == EOF) return;
  }
}

}  // namespace core
