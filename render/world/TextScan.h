#pragma once
// Reads whitespace-separated fields from a text table the way the C scanf family does
// ("%d", "%u", "%f", "%s"), from memory. The text ends at its first zero byte. A float that
// is not finite counts as a field that did not parse.
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace render {

class TextScan {
 public:
  explicit TextScan(const std::string& text) : p_(text.c_str()) {}

  bool Int(int& v) {
    char* e = nullptr;
    const long n = std::strtol(p_, &e, 10);
    if (e == p_) return false;
    p_ = e;
    v = n > INT_MAX ? INT_MAX : n < INT_MIN ? INT_MIN : static_cast<int>(n);
    return true;
  }
  bool UInt(std::uint32_t& v) {
    char* e = nullptr;
    const unsigned long n = std::strtoul(p_, &e, 10);
    if (e == p_) return false;
    p_ = e;
    v = static_cast<std::uint32_t>(n);
    return true;
  }
  bool Float(float& v) {
    char* e = nullptr;
    const float f = std::strtof(p_, &e);
    if (e == p_) return false;
    p_ = e;
    if (!std::isfinite(f)) return false;
    v = f;
    return true;
  }
  // A run of at most max non-space characters.
  bool Word(std::string& w, std::size_t max = SIZE_MAX) {
    while (*p_ && Space(*p_)) ++p_;
    if (!*p_) return false;
    const char* b = p_;
    while (*p_ && !Space(*p_) && static_cast<std::size_t>(p_ - b) < max) ++p_;
    w.assign(b, p_);
    return true;
  }

 private:
  static bool Space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
  const char* p_;
};

}  // namespace render
