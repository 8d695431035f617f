/*
 * Pins down what net::Json accepts, stores and gives back, including where it is looser than the
 * JSON standard. Most tests run a table of texts through Json::Parse and then look at the type,
 * the value fields and the lookups of the result. Numbers are held against strtod in the "C"
 * locale, so a test that changes the process locale has to put it back. Later tests cover nesting
 * depth, copies and moves, reuse of one object for several parses, Quote as the inverse of Parse,
 * and the range rules of JsonInt. The last one runs an external corpus if it is there.
 */
#include "core/Json.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>

namespace {

using net::Json;

const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Builds nested text: Nest(2, "[", "1", "]") gives "[[1]]".
std::string Nest(int n, const std::string& open, const std::string& inner, const std::string& close) {
  std::string s;
  for (int i = 0; i < n; ++i) s += open;
  s += inner;
  for (int i = 0; i < n; ++i) s += close;
  return s;
}

TEST(Json, AcceptsAndRejects) {
  struct Case {
    std::string text;
    bool ok;
    // 0 is null, 1 a boolean, 2 a number, 3 a string, 4 an array and 5 an object. In rows that
    // fail the value is not checked.
    int type;
  } cases[] = {
      {"", false, 0},
      {"   \n\t\r", false, 0},
      {"null", true, 0},
      {"nul", false, 0},
      {"true", true, 1},
      {"fals", false, 0},
      {"[1,]", false, 4},
      {"{\"a\":1,}", false, 5},
      {"[ \n ]", true, 4},
      {"{ \t }", true, 5},
      {"[1,2", false, 4},
      {"[1 2]", false, 4},
      {"[,1]", false, 4},
      {"{\"a\" 1}", false, 5},
      {"{\"a\":}", false, 5},
      {"{1:2}", false, 5},
      {"{'a':1}", false, 5},
      {"{\"a\":1 \"b\":2}", false, 5},
      {"{\"a\":1", false, 5},
      {"\"abc", false, 3},
      {"\"abc\\", false, 3},
      {"\"", false, 3},
      {"\"\\u12\"", false, 3},  // fewer than four bytes after \u
      {"-", false, 0},
      {"+", false, 0},
      {".", false, 0},
      {"x", false, 0},
      {"]", false, 0},
      // Only the first complete value is read.
      {"{} and more", true, 5},
      {"truex", true, 1},
      {"nullnull", true, 0},
      {"12abc", true, 2},
      {"[1]]", true, 4},
      {"\"a\" \"b\"", true, 3},
  };
  for (const auto& c : cases) {
    Json j;
    // Starts from a used object, so a parse that forgot to reset its output would leave the old
    // string behind.
    j.type = 3;
    j.s = "stale";
    EXPECT_EQ(Json::Parse(c.text, j), c.ok) << "text: " << c.text;
    if (c.ok) {
      EXPECT_EQ(j.type, c.type) << "text: " << c.text;
      if (c.type != 3) { EXPECT_TRUE(j.s.empty()) << "text: " << c.text; }
    }
  }
}

TEST(Json, Numbers) {
  // The reader takes more than JSON allows: a leading plus, a bare point, hexadecimal and
  // infinity. An unfinished tail is left unread, so "1.5e+" gives 1.5 and "0xg" gives the 0 before
  // the x. Too large becomes infinity and too small becomes 0, without failing.
  struct Case {
    const char* text;
    double num;
  } cases[] = {
      {"-0.5e1", -5},
      {" 7 ", 7},
      {"1e5", 100000},
      {"0", 0},
      {"-12", -12},
      {"+1", 1},
      {"1.", 1},
      {".5", 0.5},
      {"1.5e+", 1.5},
      {"2E-2", 0.02},
      {"0x10", 16},
      {"-0X1p4", -16},
      {"0x.8", 0.5},
      {"0x", 0},
      {"0xg", 0},
      {"0x-1", 0},
      {"0xinf", 0},
      {"inf", kInf},
      {"-Infinity", -kInf},
      {"+INF", kInf},
      {"1e400", kInf},
      {"-1e400", -kInf},
      {"1e-400", 0},
      {"0x1p99999", kInf},
      {"0.0000000001e-320", 0},
      {"4.9e-324", 4.9e-324},
      {"123456789012345678901234567890", 1.2345678901234568e29},
      {"1e-99999999999999999999", 0},
      {"1e99999999999999999999", kInf},
  };
  for (const auto& c : cases) {
    Json j;
    ASSERT_TRUE(Json::Parse(c.text, j)) << c.text;
    EXPECT_EQ(j.type, 2) << c.text;
    EXPECT_EQ(j.num, c.num) << c.text;
  }
  // NaN differs from itself, so these texts cannot go through the equality check above.
  for (const char* t : {"nan", "-NaN", "nan(123)"}) {
    Json j;
    ASSERT_TRUE(Json::Parse(t, j)) << t;
    EXPECT_TRUE(std::isnan(j.num)) << t;
  }
}

// Numbers are read exactly as strtod reads them in the "C" locale: same value,
// same end (checked through what follows the number inside an array).
TEST(Json, NumbersMatchCLocaleStrtod) {
  const char* texts[] = {
      "0",
      "-0",
      "+0",
      "1",
      "-1",
      "+-1",
      "-+1",
      "--1",
      "00012",
      "1.25",
      "1e5",
      "1E+5",
      "1e-5",
      "1e",
      "1e+",
      "1ee5",
      "1e+-5",
      "1e-+5",
      "1e--5",
      ".5",
      "5.",
      "-.5",
      "-.",
      ".e1",
      "0x1A",
      "0X1a.8p1",
      "0x1p",
      "0x1p-2",
      "0x.1",
      "0x.",
      "0x",
      "-0x10",
      "0x1.8P+1g",
      "0x9p+-2023",  // a second sign ends the number before the "p"
      "0x9p+-2",
      "0x9p-+2",
      "0x9p--2",
      "0x9p++2",
      "0x9p+",
      "0x9p-",
      "0x1.8p+-3x",
      "0x.8p-+1",
      "0x1p+-222224, +1",
      "inf",
      "infinity",
      "infinit",
      "INFINITYx",
      "-inf",
      "nan",
      "nan(abc)",
      "nan(ab",
      "nan()",
      "NAN(_9)",
      "1.7976931348623157e308",
      "1.8e308",
      "2.4e-324",
      "2.5e-324",
      "4.9406564584124654e-324",
      "2.2250738585072011e-308",
      "9007199254740993",
      "0.1e-999",
      "1e0010",
      "88.31",
      "0.1",
      "-0.0",
      "123456789012345",
      "1234567890123456",
      "0.000000000000001",
      "99999999999999.9",
      "1;5",
      "1.2.3",
      "12abc",
      "1_000",
      "\v5",
      "\f-2",
      "0e",
      "0e-",
      "1.5E-3x",
  };
  for (const char* t : texts) {
    char* end = nullptr;
    const double want = std::strtod(t, &end);
    // strtod leaves end at the start when it finds no number, as for "+-1"; Parse must fail on
    // just those texts.
    const bool converts = end != t;
    Json j;
    const bool ok = Json::Parse(t, j);
    EXPECT_EQ(ok, converts) << "text: " << t;
    if (!ok || !converts) continue;
    ASSERT_EQ(j.type, 2) << t;
    if (std::isnan(want)) {
      EXPECT_TRUE(std::isnan(j.num)) << t;
    } else {
      EXPECT_EQ(j.num, want) << t;
      // -0.0 == 0.0 holds, so only the sign bit tells whether the minus of "-0" survived.
      EXPECT_EQ(std::signbit(j.num), std::signbit(want)) << t;
    }
    // Where strtod stopped: put the number in an array followed by "]". It
    // parses exactly when strtod consumed the whole text.
    Json a;
    // For "1e+" strtod stops after the 1, so "[1e+]" must fail at the "e", while "[1.25]" parses.
    EXPECT_EQ(Json::Parse("[" + std::string(t) + "]", a), *end == 0) << "text: " << t;
  }
}

TEST(Json, DecimalsRoundLikeStrtod) {
  // A xorshift generator with a fixed seed, so a failing text comes up again on the next run. The
  // state must not be 0, or it would stay there.
  std::uint32_t seed = 2463534242u;
  auto rnd = [&seed] {
    seed ^= seed << 13;
    seed ^= seed >> 17;
    seed ^= seed << 5;
    return seed;
  };
  for (int i = 0; i < 20000; ++i) {
    std::string t = rnd() % 2 ? "-" : "";
    const int digits = 1 + static_cast<int>(rnd() % 18);
    // A position equal to digits is never reached in the loop and gives a whole number: three
    // digits with point 1 look like "4.07", with point 3 like "407". With up to 18 digits many
    // values have no exact double, which puts the rounding to the test.
    const int point = static_cast<int>(rnd() % (digits + 1));
    for (int d = 0; d < digits; ++d) {
      if (d == point) t += '.';
      t += static_cast<char>('0' + rnd() % 10);
    }
    Json j;
    ASSERT_TRUE(Json::Parse(t, j)) << t;
    const double want = std::strtod(t.c_str(), nullptr);
    ASSERT_EQ(j.num, want) << t;
    ASSERT_EQ(std::signbit(j.num), std::signbit(want)) << t;
  }
}

TEST(Json, NumbersIgnoreProcessLocale) {
  const char* names[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8", "ru_RU.UTF-8", "nl_NL.UTF-8"};
  const char* got = nullptr;
  for (const char* n : names)
    if ((got = std::setlocale(LC_NUMERIC, n))) break;
  if (!got) GTEST_SKIP() << "no locale with a decimal comma installed";
  // Has to be read while the foreign locale is still active.
  const bool comma = std::strcmp(std::localeconv()->decimal_point, ",") == 0;
  Json a, b;
  const bool okA = Json::Parse("[0.5, -2.25e1]", a);
  const bool okB = Json::Parse("1,5", b);
  // Restored before the first ASSERT, which would leave the test early and let the later tests run
  // with a decimal comma.
  std::setlocale(LC_NUMERIC, "C");
  ASSERT_TRUE(comma);
  ASSERT_TRUE(okA);
  EXPECT_EQ(a[0].num, 0.5);
  EXPECT_EQ(a[1].num, -22.5);
  ASSERT_TRUE(okB);
  // The comma ends the number, and text after the first complete value is ignored.
  EXPECT_EQ(b.num, 1);
}

TEST(Json, Strings) {
  struct Case {
    std::string text;
    std::string s;
  } cases[] = {
      {R"("plain")", "plain"},
      {R"("")", ""},
      {R"("\u00e9")", "\xC3\xA9"},
      {R"("\u0041\u007F")", "A\x7F"},
      {R"("\u07FF\u0800\uFFFF")", "\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF"},
      {R"("\ud83d\ude00")", "\xED\xA0\xBD\xED\xB8\x80"},  // surrogates are not paired
      {R"("\u0000")", std::string(1, '\0')},
      {R"("\u00e9ab")",
       "\xC3\xA9"
       "ab"},  // four hex digits at most
      {R"("\u00e9")"
       "0",
       "\xC3\xA9"},
      {R"("\u00G1x")", std::string(1, '\0') + "x"},  // reading stops at a non-hex byte, four bytes taken
      {R"("\u4")"
       "\"xx\"",
       "\x04x"},  // the quote inside the four bytes does not end the string
      {R"("\b\f\n\r\t")", "\b\f\n\r\t"},
      {R"("\"\\\/\q")", "\"\\/q"},
      {"\"a\tb\x01\xFF\"", "a\tb\x01\xFF"},  // raw control and high bytes kept
      {"\"\xC3\xA9\"", "\xC3\xA9"},
  };
  for (const auto& c : cases) {
    Json j;
    ASSERT_TRUE(Json::Parse(c.text, j)) << c.text;
    EXPECT_EQ(j.type, 3) << c.text;
    EXPECT_EQ(j.s, c.s) << c.text;
    EXPECT_EQ(j.str(), c.s) << c.text;
  }
}

TEST(Json, DepthLimit) {
  struct Case {
    // The outermost value stands at depth 0, so 64 brackets put the inner 1 at depth 64, the
    // deepest allowed, and a 65th puts it too deep. The 10000 levels must be refused without
    // exhausting the stack.
    int levels;
    const char *open, *inner, *close;
    bool ok;
  } cases[] = {
      {64, "[", "1", "]", true},        {65, "[", "1", "]", false},
      {65, "[", "", "]", true},  // the innermost empty array stands at depth 64
      {66, "[", "", "]", false},        {64, "{\"a\":", "1", "}", true},
      {65, "{\"a\":", "1", "}", false}, {64, "[", "\"s\"", "]", true},
      {65, "[", "null", "]", false},    {65, "[", "{}", "]", false},
      {10000, "[", "", "]", false},
  };
  for (const auto& c : cases) {
    Json j;
    EXPECT_EQ(Json::Parse(Nest(c.levels, c.open, c.inner, c.close), j), c.ok)
        << c.levels << " x " << c.open << c.inner << c.close;
  }
  Json j;
  ASSERT_TRUE(Json::Parse(Nest(64, "[", "7", "]"), j));
  const Json* v = &j;
  for (int i = 0; i < 64; ++i) {
    ASSERT_EQ(v->type, 4);
    ASSERT_EQ(v->items.size(), 1u);
    v = &v->items[0];
  }
  EXPECT_EQ(v->num, 7);
}

TEST(Json, ObjectsKeepOrderAndDuplicates) {
  Json j;
  ASSERT_TRUE(Json::Parse(R"({"a":1,"b":[true,null,"x",{"c":-2}],"a":2,"":"empty","A":3})", j));
  ASSERT_EQ(j.type, 5);
  ASSERT_EQ(j.members.size(), 5u);
  const char* keys[] = {"a", "b", "a", "", "A"};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(j.members[i].first, keys[i]);
  // Lookup returns the first member with the key; the second "a" can be reached only through
  // members.
  EXPECT_EQ(j["a"].num, 1);
  EXPECT_EQ(j.members[2].second.num, 2);
  EXPECT_EQ(j["A"].num, 3);
  EXPECT_EQ(j[""].str(), "empty");
  const Json& b = j["b"];
  ASSERT_EQ(b.items.size(), 4u);
  EXPECT_TRUE(b[0].b);
  EXPECT_EQ(b[1].type, 0);
  EXPECT_EQ(b[2].str(), "x");
  EXPECT_EQ(b[3]["c"].num, -2);
  // An unsigned 64-bit index must work as well as an int and find the same item.
  EXPECT_EQ(b[std::uint64_t{3}]["c"].num, -2);
}

TEST(Json, KeysMayHoldZeroBytes) {
  Json j;
  ASSERT_TRUE(Json::Parse(R"({"a\u0000b":1,"a":2})", j));
  EXPECT_EQ(j.members[0].first, std::string("a\0b", 3));
  // The whole key has to be compared. A comparison that stopped at the zero byte would match the
  // first member and give 1.
  EXPECT_EQ(j["a"].num, 2);
}

TEST(Json, LookupsMissGiveSharedNull) {
  Json j;
  ASSERT_TRUE(Json::Parse(R"({"n":5,"arr":[1,2],"s":"t"})", j));
  // Wrong key, wrong case, an index on an object, one past the end, a negative index, a key on a
  // number, a huge index and a null key: all lead to one shared null value. That is why lookups
  // can be chained without checking each step.
  const Json* misses[] = {&j["missing"],
                          &j["N"],
                          &j[0],
                          &j["arr"][2],
                          &j["arr"][-1],
                          &j["n"]["x"],
                          &j["arr"][std::numeric_limits<std::uint64_t>::max()],
                          &j[static_cast<const char*>(nullptr)]};
  for (const Json* m : misses) {
    EXPECT_EQ(m, misses[0]);
    EXPECT_EQ(m->type, 0);
    EXPECT_FALSE(m->truthy());
  }
  // str() on anything but a string refers to one shared empty string, so the reference does not
  // point to a temporary.
  EXPECT_EQ(&j["n"].str(), &j["arr"].str());
  EXPECT_EQ(j["n"].str(), "");
  EXPECT_EQ(j["s"].str(), "t");
  EXPECT_EQ(j["s"].num, 0);
}

TEST(Json, Truthy) {
  // Empty strings, arrays and objects count as false, and so do both zeros. NaN counts as true, as
  // does "0", being a string that is not empty.
  struct Case {
    const char* text;
    bool t;
  } cases[] = {
      {"null", false}, {"false", false}, {"true", true},         {"0", false},    {"-0", false},
      {"0.1", true},   {"nan", true},    {"\"\"", false},        {"\"0\"", true}, {"[]", false},
      {"[0]", true},   {"{}", false},    {"{\"a\":null}", true},
  };
  for (const auto& c : cases) {
    Json j;
    ASSERT_TRUE(Json::Parse(c.text, j)) << c.text;
    EXPECT_EQ(j.truthy(), c.t) << c.text;
  }
}

TEST(Json, CopyIsDeepMoveEmptiesSource) {
  Json j;
  ASSERT_TRUE(Json::Parse(R"({"a":{"b":["deep string that is not short"]}})", j));
  Json copy = j;
  // Changed at the deepest level, where a copy that shared its children would show the change in
  // j.
  copy.members[0].second.members[0].second.items[0].s = "changed";
  EXPECT_EQ(j["a"]["b"][0].str(), "deep string that is not short");
  Json moved = std::move(copy);
  EXPECT_EQ(moved["a"]["b"][0].str(), "changed");
  EXPECT_TRUE(copy.members.empty());  // NOLINT(bugprone-use-after-move)
  EXPECT_TRUE(copy.items.empty());
  EXPECT_TRUE(copy.s.empty());
}

TEST(Json, ParseResetsOutput) {
  Json j;
  ASSERT_TRUE(Json::Parse(R"({"a":[1,2,3],"s":"x"})", j));
  // Going from object to array to number shows that each parse clears the fields the previous type
  // had filled, even though the new type does not use them.
  ASSERT_TRUE(Json::Parse("[true]", j));
  EXPECT_EQ(j.type, 4);
  EXPECT_TRUE(j.members.empty());
  ASSERT_EQ(j.items.size(), 1u);
  ASSERT_TRUE(Json::Parse("2", j));
  EXPECT_TRUE(j.items.empty());
  EXPECT_FALSE(j.b);
  // A failed parse leaves nothing behind for the next one.
  EXPECT_FALSE(Json::Parse(R"([{"a":[1,2,{"b":3)", j));
  ASSERT_TRUE(Json::Parse(R"([{"z":[9]}])", j));
  ASSERT_EQ(j.items.size(), 1u);
  ASSERT_EQ(j[0].members.size(), 1u);
  ASSERT_EQ(j[0]["z"].items.size(), 1u);
  EXPECT_EQ(j[0]["z"][0].num, 9);
}

TEST(Json, NotNulTerminatedText) {
  // The text ends where the view ends, even inside a number or a word.
  const std::string buf = "[12345]";
  Json j;
  // The view holds "[123" and must fail, although the closing bracket follows in the buffer; the
  // next one holds "123" and must not read on into "45".
  EXPECT_FALSE(Json::Parse(std::string_view(buf).substr(0, 4), j));
  ASSERT_TRUE(Json::Parse(std::string_view(buf).substr(1, 3), j));
  EXPECT_EQ(j.num, 123);
  const std::string word = "truefalse";
  EXPECT_FALSE(Json::Parse(std::string_view(word).substr(0, 3), j));
  // The view is "fals": the missing "e" lies just past its end.
  EXPECT_FALSE(Json::Parse(std::string_view(word).substr(4, 4), j));
}

TEST(Json, Quote) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"", "\"\""},           {"plain", "\"plain\""},         {"\t\"\xC3\xA9", "\"\\u0009\\\"\xC3\xA9\""},
      {"\n", "\"\\u000a\""},  {"\x1f", "\"\\u001f\""},        {std::string(1, '\0'), "\"\\u0000\""},
      {"a\\b", "\"a\\\\b\""}, {"/\x7F\xFF", "\"/\x7F\xFF\""},
  };
  for (const auto& c : cases) EXPECT_EQ(Json::Quote(c.in), c.out) << c.in;
}

TEST(Json, QuoteThenParseGivesEveryByteBack) {
  std::string all;
  // Includes the zero byte, so neither direction may treat the text as a C string.
  for (int c = 0; c < 256; ++c) all += static_cast<char>(c);
  Json j;
  ASSERT_TRUE(Json::Parse(Json::Quote(all), j));
  EXPECT_EQ(j.s, all);
}

TEST(Json, JsonInt) {
  EXPECT_EQ(net::JsonInt(3.9), 3);
  EXPECT_EQ(net::JsonInt(-3.9), -3);
  EXPECT_EQ(net::JsonInt(kNaN), 0);
  EXPECT_EQ(net::JsonInt(kInf), 0);
  EXPECT_EQ(net::JsonInt(-kInf), 0);
  EXPECT_EQ(net::JsonInt(1e19), 0);
  // This is 2^63, one above the largest int64. That maximum has no exact double, so the upper
  // bound has to exclude 2^63 itself; the largest double that fits is 2^63 - 1024, checked below.
  EXPECT_EQ(net::JsonInt(9223372036854775808.0), 0);
  EXPECT_EQ(net::JsonInt(-9223372036854775808.0), std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(net::JsonInt(9223372036854774784.0), 9223372036854774784LL);

  // The fraction is cut off before the range counts, so 2147483647.9 and -2147483648.9 still fit
  // in an int. Values out of range give 0, not the nearest limit.
  EXPECT_EQ(net::JsonInt<int>(2147483647.9), 2147483647);
  EXPECT_EQ(net::JsonInt<int>(2147483648.0), 0);
  EXPECT_EQ(net::JsonInt<int>(-2147483648.9), std::numeric_limits<int>::min());
  EXPECT_EQ(net::JsonInt<int>(-2147483649.0), 0);
  EXPECT_EQ(net::JsonInt<std::uint32_t>(4294967295.0), 4294967295u);
  EXPECT_EQ(net::JsonInt<std::uint32_t>(4294967296.0), 0u);
  EXPECT_EQ(net::JsonInt<std::uint32_t>(-1.0), 0u);
  EXPECT_EQ(net::JsonInt<std::uint32_t>(-0.5), 0u);
  EXPECT_EQ(net::JsonInt<std::uint64_t>(18446744073709549568.0), 18446744073709549568ULL);
  EXPECT_EQ(net::JsonInt<std::uint64_t>(18446744073709551616.0), 0u);
  EXPECT_EQ(net::JsonInt<std::uint8_t>(255.0), 255);
  EXPECT_EQ(net::JsonInt<std::uint8_t>(256.0), 0);
  EXPECT_EQ(net::JsonInt<std::int16_t>(-32768.0), -32768);

  Json j;
  ASSERT_TRUE(Json::Parse(R"({"n":42.7,"s":"42","big":1e300,"b":true})", j));
  EXPECT_EQ(net::JsonInt(j["n"]), 42);
  // Only numbers carry a value: the text "42" is not converted, and true gives 0 as well.
  EXPECT_EQ(net::JsonInt(j["s"]), 0);
  EXPECT_EQ(net::JsonInt<int>(j["big"]), 0);
  EXPECT_EQ(net::JsonInt(j["b"]), 0);
  EXPECT_EQ(net::JsonInt(j["missing"]), 0);
}

// The JSONTestSuite corpus sits beside the repository.
std::filesystem::path SuiteDir() {
  // Removes the ".." by rewriting the path alone, without touching the disk, so a missing corpus
  // causes no error here and the caller skips the test.
  return (std::filesystem::path(OVRN_SOURCE_DIR) / "../shared/testdata/JSONTestSuite/test_parsing").lexically_normal();
}

TEST(Json, TestSuite) {
  const auto dir = SuiteDir();
  if (dir.empty() || !std::filesystem::is_directory(dir)) GTEST_SKIP() << "JSONTestSuite not found at " << dir;
  int yes = 0, other = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    std::ifstream f(e.path(), std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    const std::string text = ss.str();
    Json j;
    const bool ok = Json::Parse(text, j);  // must never crash
    // In this corpus y_ marks texts a parser must accept. The others are only required not to
    // crash, since this reader accepts some that strict JSON forbids, such as "+1".
    if (name.rfind("y_", 0) == 0) {
      EXPECT_TRUE(ok) << name;
      ++yes;
    } else {
      ++other;
    }
  }
  // Guards against an empty or partly copied directory, which would otherwise pass.
  EXPECT_GT(yes, 50);
  EXPECT_GT(other, 100);
}

}  // namespace
