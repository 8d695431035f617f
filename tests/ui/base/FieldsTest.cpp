/*
 * Checks that number fields take only plain digits within 32 bits, and that cutting UTF-8 text at
 * a byte limit never splits a character.
 */
#include "ui/base/Fields.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Fields, DigitsFieldsReadAsThirtyTwoBitNumbersOnly) {
  const struct {
    const char* text;
    bool ok;
    std::uint32_t value;
  } cases[] = {
      {"", false, 0},
      {"0", true, 0},
      {"42", true, 42},
      {"007", true, 7},
      {"4294967295", true, 4294967295u},
      {"4294967296", false, 0},
      {"99999999999999999999", false, 0},
      {"12a", false, 0},
      {"-1", false, 0},
      {" 1", false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // 77 is the value of no case, so a write on failure would show.
    std::uint32_t v = 77;
    EXPECT_EQ(ui::ReadNumber(c.text, &v), c.ok);
    EXPECT_EQ(v, c.ok ? c.value : 77u) << "left as it was on failure";
    EXPECT_EQ(ui::NumberOf(c.text), c.value);
  }
}

TEST(Fields, CutsFallOnWholeCharacters) {
  const std::string text = "ab\xC3\xA9\xE2\x82\xAC";  // a b é €
  // "é" fills bytes 2 and 3 and "€" bytes 4 to 6, so a cap of 6 falls back to 4.
  const struct { std::size_t cap, want; } cases[] = {{0, 0}, {2, 2}, {3, 2}, {4, 4}, {5, 4}, {6, 4}, {7, 7}, {100, 7}};
  for (const auto& c : cases) EXPECT_EQ(ui::CutUtf8(text, c.cap), c.want) << c.cap;
}

}  // namespace
