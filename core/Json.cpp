#include "core/Json.h"

#include <charconv>
#include <cstdio>
#include <iterator>
#include <system_error>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace net {
namespace {

constexpr int kMaxDepth = 64;  // the top value has depth 0
constexpr std::size_t kKeepScratch = 4096;

const Json& Nul() {
  static const Json nul;
  return nul;
}

// Children of the containers being read, one level per depth, reused between
// parses so that each container gets one exactly sized allocation.
struct Scratch {
  std::vector<Json> items[kMaxDepth + 1];
  std::vector<std::pair<std::string, Json>> members[kMaxDepth + 1];
};

inline bool IsWs(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }
inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }

inline int HexVal(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// First '"' or '\\' at or after q, or end.
inline const char* ScanString(const char* q, const char* end) {
#if defined(__SSE2__)
  const __m128i quote = _mm_set1_epi8('"');
  const __m128i bslash = _mm_set1_epi8('\\');
  while (end - q >= 16) {
    __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
    int mask = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(x, quote), _mm_cmpeq_epi8(x, bslash)));
    if (mask) return q + __builtin_ctz(static_cast<unsigned>(mask));
    q += 16;
  }
#endif
  while (q < end && *q != '"' && *q != '\\') ++q;
  return q;
}

// For a number text that does not fit a double: true when it is too large
// (becomes infinite), false when too small (becomes zero). Only the order of
// magnitude matters here, so it is estimated from the digit positions and the
// exponent.
bool TooLarge(const char* s, const char* e, bool hex) {
  auto digit = [hex](char c) { return hex ? HexVal(c) >= 0 : IsDigit(c); };
  constexpr long long kCap = 1LL << 40;
  long long mag = 0;
  bool nonzero = false;
  for (; s < e && digit(*s); ++s) {
    if (*s != '0') nonzero = true;
    if (nonzero && mag < kCap) ++mag;
  }
  if (s < e && *s == '.') {
    for (++s; s < e && digit(*s); ++s) {
      if (*s != '0') nonzero = true;
      if (!nonzero && mag > -kCap) --mag;
    }
  }
  if (hex) mag *= 4;
  long long ex = 0;
  if (s < e && (*s | 0x20) == (hex ? 'p' : 'e')) {
    ++s;
    bool neg = false;
    if (s < e && (*s == '+' || *s == '-')) neg = *s++ == '-';
    for (; s < e && IsDigit(*s); ++s)
      if (ex < kCap) ex = ex * 10 + (*s - '0');
    if (neg) ex = -ex;
  }
  return mag + ex > 0;
}

struct P {
  const char* p;
  const char* end;
  Scratch& sc;
  int deepest = -1;

  void Ws() {
    while (p < end && IsWs(*p)) ++p;
  }

  bool val(Json& v, int depth);
  bool str(std::string& t);
  bool num(Json& v);
};

bool P::str(std::string& t) {
  if (p >= end || *p != '"') return false;
  ++p;
  t.clear();
  if (p >= end) return false;
  for (;;) {
    const char* q = ScanString(p, end);
    if (q >= end) return false;  // no closing quote
    t.append(p, q);
    if (*q == '"') {
      p = q + 1;
      return true;
    }
    if (q + 1 >= end) return false;  // backslash as the last byte
    char e = q[1];
    p = q + 2;
    switch (e) {
      case 'b': t += '\b'; break;
      case 'f': t += '\f'; break;
      case 'n': t += '\n'; break;
      case 'r': t += '\r'; break;
      case 't': t += '\t'; break;
      case 'u': {
        if (end - p < 4) return false;
        // At most four hex digits, stopping at the first other byte; the
        // escape always takes four bytes. Surrogates are not paired.
        unsigned c = 0;
        for (int i = 0; i < 4; ++i) {
          int h = HexVal(p[i]);
          if (h < 0) break;
          c = c * 16 + static_cast<unsigned>(h);
        }
        p += 4;
        if (c < 0x80) {
          t += static_cast<char>(c);
        } else if (c < 0x800) {
          char b[2] = {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))};
          t.append(b, 2);
        } else {
          char b[3] = {static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
                       static_cast<char>(0x80 | (c & 0x3F))};
          t.append(b, 3);
        }
        break;
      }
      default: t += e; break;  // '"', '\\', '/' and anything else: the letter itself
    }
  }
}

// Numbers are read as the C library's strtod reads them in the "C" locale
// (leading "+", "inf", "nan", hexadecimal forms), whatever the process locale.
bool P::num(Json& v) {
  // Common case first: up to 15 digits with an optional fraction and no
  // exponent. Digits and power of ten are then exact doubles, and one IEEE
  // division rounds exactly as strtod does.
  {
    static constexpr double kPow10[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const char* q = p;
    const bool neg = q < end && *q == '-';
    if (neg) ++q;
    const char* d0 = q;
    std::uint64_t n = 0;
    while (q < end && IsDigit(*q)) n = n * 10 + static_cast<unsigned>(*q++ - '0');
    std::ptrdiff_t nd = q - d0, frac = 0;
    if (q < end && *q == '.') {
      const char* f0 = ++q;
      while (q < end && IsDigit(*q)) n = n * 10 + static_cast<unsigned>(*q++ - '0');
      frac = q - f0;
      nd += frac;
    }
    if (nd > 0 && nd <= 15 && !(q < end && ((*q | 0x20) == 'e' || (*q | 0x20) == 'x'))) {
      const double d = frac ? static_cast<double>(n) / kPow10[frac] : static_cast<double>(n);
      v.type = 2;
      v.num = neg ? -d : d;
      p = q;
      return true;
    }
  }
  const char* q = p;
  while (q < end && (*q == ' ' || (*q >= '\t' && *q <= '\r'))) ++q;
  bool neg = false;
  if (q < end && (*q == '+' || *q == '-')) neg = *q++ == '-';
  if (q >= end || *q == '+' || *q == '-') return false;
  double d = 0;
  const char* np;
  if (end - q >= 2 && q[0] == '0' && (q[1] | 0x20) == 'x') {
    const char* h = q + 2;
    bool digits = h < end && (HexVal(*h) >= 0 || (*h == '.' && h + 1 < end && HexVal(h[1]) >= 0));
    // The C library takes "p" only before an optionally signed decimal; the
    // text handed on ends with that exponent or, when it is malformed, before
    // the "p" (libstdc++ would read "p+-2" as "p-2").
    const char* m = h;
    while (m < end && HexVal(*m) >= 0) ++m;
    if (m < end && *m == '.') {
      ++m;
      while (m < end && HexVal(*m) >= 0) ++m;
    }
    const char* stop = m;
    if (m < end && (*m | 0x20) == 'p') {
      const char* x = m + 1;
      if (x < end && (*x == '+' || *x == '-')) ++x;
      if (x < end && IsDigit(*x)) {
        while (x < end && IsDigit(*x)) ++x;
        stop = x;
      }
    }
    std::from_chars_result r{h, std::errc::invalid_argument};
    if (digits) r = std::from_chars(h, stop, d, std::chars_format::hex);
    if (r.ec == std::errc::invalid_argument) {
      d = 0;  // "0x" without digits: only the zero is read
      np = q + 1;
    } else {
      np = r.ptr;
      if (r.ec == std::errc::result_out_of_range)
        d = TooLarge(h, np, true) ? std::numeric_limits<double>::infinity() : 0.0;
    }
  } else {
    auto r = std::from_chars(q, end, d, std::chars_format::general);
    if (r.ec == std::errc::invalid_argument) return false;
    np = r.ptr;
    if (r.ec == std::errc::result_out_of_range)
      d = TooLarge(q, np, false) ? std::numeric_limits<double>::infinity() : 0.0;
  }
  v.type = 2;
  v.num = neg ? -d : d;
  p = np;
  return true;
}

bool P::val(Json& v, int depth) {
  Ws();
  if (depth > kMaxDepth || p >= end) return false;
  switch (*p) {
    case '"': v.type = 3; return str(v.s);
    case '{': {
      ++p;
      v.type = 5;
      Ws();
      if (p < end && *p == '}') {
        ++p;
        return true;
      }
      if (depth > deepest) deepest = depth;
      auto& m = sc.members[depth];
      const std::size_t base = m.size();
      for (;;) {
        Ws();
        auto& kv = m.emplace_back();
        if (!str(kv.first)) return false;
        Ws();
        if (p >= end || *p != ':') return false;
        ++p;
        if (!val(kv.second, depth + 1)) return false;
        Ws();
        if (p >= end) return false;
        if (*p == ',') {
          ++p;
          continue;
        }
        if (*p != '}') return false;
        ++p;
        break;
      }
      auto first = m.begin() + static_cast<std::ptrdiff_t>(base);
      v.members.assign(std::make_move_iterator(first), std::make_move_iterator(m.end()));
      m.resize(base);
      return true;
    }
    case '[': {
      ++p;
      v.type = 4;
      Ws();
      if (p < end && *p == ']') {
        ++p;
        return true;
      }
      if (depth > deepest) deepest = depth;
      auto& it = sc.items[depth];
      const std::size_t base = it.size();
      for (;;) {
        if (!val(it.emplace_back(), depth + 1)) return false;
        Ws();
        if (p >= end) return false;
        if (*p == ',') {
          ++p;
          continue;
        }
        if (*p != ']') return false;
        ++p;
        break;
      }
      auto first = it.begin() + static_cast<std::ptrdiff_t>(base);
      v.items.assign(std::make_move_iterator(first), std::make_move_iterator(it.end()));
      it.resize(base);
      return true;
    }
    default: break;
  }
  const std::ptrdiff_t r = end - p;
  if (r >= 4 && p[0] == 't' && p[1] == 'r' && p[2] == 'u' && p[3] == 'e') {
    v.type = 1;
    v.b = true;
    p += 4;
    return true;
  }
  if (r >= 5 && p[0] == 'f' && p[1] == 'a' && p[2] == 'l' && p[3] == 's' && p[4] == 'e') {
    v.type = 1;
    v.b = false;
    p += 5;
    return true;
  }
  if (r >= 4 && p[0] == 'n' && p[1] == 'u' && p[2] == 'l' && p[3] == 'l') {
    v.type = 0;
    p += 4;
    return true;
  }
  return num(v);
}

}  // namespace

bool Json::Parse(std::string_view text, Json& out) {
  thread_local Scratch sc;
  out = Json();
  P ps{text.data(), text.data() + text.size(), sc};
  const bool ok = ps.val(out, 0);
  for (int d = 0; d <= ps.deepest; ++d) {
    if (!ok) {
      sc.items[d].clear();
      sc.members[d].clear();
    }
    // Do not keep the memory of one huge document around.
    if (sc.items[d].capacity() > kKeepScratch) std::vector<Json>().swap(sc.items[d]);
    if (sc.members[d].capacity() > kKeepScratch) std::vector<std::pair<std::string, Json>>().swap(sc.members[d]);
  }
  return ok;
}

std::string Json::Quote(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out += '"';
  for (unsigned char c : text) {
    if (c < 0x20) {
      char b[8];
      std::snprintf(b, sizeof b, "\\u%04x", c);
      out.append(b, 6);
    } else {
      if (c == '"' || c == '\\') out += '\\';
      out += static_cast<char>(c);
    }
  }
  out += '"';
  return out;
}

const Json& Json::operator[](const char* key) const {
  if (!key) return Nul();
  const std::string_view k(key);
  for (const auto& m : members)
    if (m.first == k) return m.second;
  return Nul();
}

const Json& Json::operator[](std::uint64_t index) const {
  return index < items.size() ? items[static_cast<std::size_t>(index)] : Nul();
}

const std::string& Json::str() const {
  static const std::string e;
  return type == 3 ? s : e;
}

bool Json::truthy() const {
  switch (type) {
    case 1: return b;
    case 2: return num != 0;
    case 3: return !s.empty();
    case 4: return !items.empty();
    case 5: return !members.empty();
    default: return false;
  }
}

}  // namespace net
