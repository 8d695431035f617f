#pragma once
// The program's own small JSON value with its parser and string quoting.
#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace net {

struct Json {
  int type = 0;  // 0 null, 1 bool, 2 number, 3 string, 4 array, 5 object
  bool b = false;
  double num = 0;
  std::string s;
  std::vector<Json> items;
  std::vector<std::pair<std::string, Json>> members;  // document order, duplicates kept

  // Copies are deep; a moved-from value keeps empty string and lists.
  Json();
  Json(const Json&);
  Json(Json&&) noexcept;
  Json& operator=(const Json&);
  Json& operator=(Json&&) noexcept;
  ~Json();

  // Parses one value from the start of text into out (reset to null first).
  // Whatever follows the first complete value is not examined. False on
  // malformed text; out then holds no more than a part of the value.
  static bool Parse(std::string_view text, Json& out);

  // The JSON string literal of text: bytes below 32 as \u00XX, '"' and '\'
  // escaped, everything else copied.
  static std::string Quote(std::string_view text);

  // First member with this key (case-sensitive), or a shared null.
  const Json& operator[](const char* key) const;
  // Item at index, or a shared null.
  const Json& operator[](std::uint64_t index) const;
  // Other integer types (so that j[0] is not ambiguous); negative gives null.
  template <std::integral I>
  const Json& operator[](I index) const {
    if constexpr (std::is_signed_v<I>)
      if (index < 0) return (*this)[std::numeric_limits<std::uint64_t>::max()];
    return (*this)[static_cast<std::uint64_t>(index)];
  }

  // The string of a string value, else a shared empty string.
  const std::string& str() const;
  // A bool's value, a non-zero number, a non-empty string/array/object.
  bool truthy() const;
};

// Defined once the type is complete (a member list holds pairs of Json).
inline Json::Json() = default;
inline Json::Json(const Json&) = default;
inline Json::Json(Json&&) noexcept = default;
inline Json& Json::operator=(const Json&) = default;
inline Json& Json::operator=(Json&&) noexcept = default;
inline Json::~Json() = default;

// The one way to turn a JSON number into an integer: truncates toward zero,
// and gives 0 for NaN, infinities and values outside T's range.
template <std::integral T = std::int64_t>
T JsonInt(double v) {
  static_assert(!std::same_as<T, bool>);
  const double lo = static_cast<double>(std::numeric_limits<T>::min());  // 0 or -2^n, exact
  const double hi = std::ldexp(1.0, std::numeric_limits<T>::digits);     // max + 1, exact
  const double t = std::trunc(v);
  if (!(t >= lo && t < hi)) return 0;
  return static_cast<T>(t);
}

// The number of a number value as an integer (as above); 0 for other kinds.
template <std::integral T = std::int64_t>
T JsonInt(const Json& v) {
  return v.type == 2 ? JsonInt<T>(v.num) : T(0);
}

}  // namespace net
