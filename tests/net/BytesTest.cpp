// The byte reader of payloads: words and texts at the edges of the payload and past them.
#include "net/Bytes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t kMax = SIZE_MAX;

// 01 02 ... 0A
Bytes Ten() {
  Bytes b(10);
  for (std::size_t i = 0; i < b.size(); ++i) b[i] = std::uint8_t(i + 1);
  return b;
}

struct WordCase {
  std::size_t size;  // payload bytes (Ten() cut to size)
  std::size_t off;
  bool fits;
  std::uint32_t word;  // expected when it fits
};

TEST(Bytes, WordsAtTheEdges) {
  const WordCase cases[] = {
      {10, 0, true, 0x04030201}, {10, 10 - 4, true, 0x0A090807},  // the last whole word
      {10, 10 - 3, false, 0},                                     // one byte short
      {10, 10, false, 0},        {10, kMax - 2, false, 0},        // off + 4 wraps to 1: must not count as inside
      {10, kMax - 3, false, 0},                                   // off + 4 wraps to 0
      {10, kMax, false, 0},      {4, 0, true, 0x04030201},       {3, 0, false, 0}, {0, 0, false, 0},  // empty payload
      {0, kMax - 2, false, 0},
  };
  for (const WordCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "size " << c.size << " off " << c.off);
    Bytes p = Ten();
    p.resize(c.size);
    EXPECT_EQ(net::Fits(p.size(), c.off, 4), c.fits);
    EXPECT_EQ(net::GetWord(p, c.off), c.fits ? c.word : 0u);
    EXPECT_EQ(net::GetWord(p.data(), p.size(), c.off), c.fits ? c.word : 0u);

    Bytes q = p;
    EXPECT_EQ(net::PutWord(q, c.off, 0xDDCCBBAA), c.fits);
    if (c.fits) {
      EXPECT_EQ(net::GetWord(q, c.off), 0xDDCCBBAAu);
      EXPECT_EQ(q[c.off], 0xAA);  // least significant byte first
      q[c.off] = p[c.off], q[c.off + 1] = p[c.off + 1], q[c.off + 2] = p[c.off + 2], q[c.off + 3] = p[c.off + 3];
    }
    EXPECT_EQ(q, p) << "nothing else written";
  }
}

TEST(Bytes, FitsNeverWraps) {
  EXPECT_TRUE(net::Fits(0, 0, 0));
  EXPECT_TRUE(net::Fits(10, 10, 0));
  EXPECT_FALSE(net::Fits(10, 11, 0));
  EXPECT_FALSE(net::Fits(10, 1, kMax));  // len beyond size
  EXPECT_FALSE(net::Fits(10, kMax, 2));  // off + len wraps to 1
  EXPECT_FALSE(net::Fits(kMax, 1, kMax));
  EXPECT_TRUE(net::Fits(kMax, kMax - 4, 4));
}

struct TextCase {
  Bytes payload;
  std::size_t off, max;
  std::string text;
};

TEST(Bytes, TextsEndAtZeroMaxOrTheEnd) {
  const Bytes abc = {'a', 'b', 'c', 0, 'd', 'e'};
  const TextCase cases[] = {
      {abc, 0, 40, "abc"},                       // ends at the zero byte
      {abc, 0, 2, "ab"},                         // ends at max
      {abc, 4, 40, "de"},                        // ends at the payload's end without a zero
      {abc, 6 - 4, 40, "c"},                     // size - 4
      {abc, 6 - 3, 40, ""},                      // the zero byte itself
      {abc, 6, 40, ""},                          // at the end
      {abc, kMax - 2, 40, ""},                   // far past the end
      {abc, 1, kMax, "bc"},                      // max without a limit
      {abc, 0, 0, ""},         {{}, 0, 40, ""},  // empty payload
      {{}, kMax - 2, 40, ""},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "size " << c.payload.size() << " off " << c.off << " max " << c.max);
    EXPECT_EQ(net::GetText(c.payload, c.off, c.max), c.text);
  }
}

TEST(Bytes, PutTextStopsAtMaxAndTheEnd) {
  struct Case {
    std::size_t size, off, max;
    std::size_t copied;
    Bytes after;
  };
  const Case cases[] = {
      {6, 0, 40, 5, {'h', 'e', 'l', 'l', 'o', 0}},
      {6, 0, 3, 3, {'h', 'e', 'l', 0, 0, 0}},
      {6, 6 - 4, 40, 4, {0, 0, 'h', 'e', 'l', 'l'}},  // cut at the end
      {6, 6 - 3, 40, 3, {0, 0, 0, 'h', 'e', 'l'}},
      {6, 6, 40, 0, Bytes(6, 0)},
      {6, kMax - 2, 40, 0, Bytes(6, 0)},
      {0, 0, 40, 0, {}},
      {0, kMax - 2, 40, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "size " << c.size << " off " << c.off << " max " << c.max);
    Bytes p(c.size, 0);
    EXPECT_EQ(net::PutText(p, c.off, "hello", c.max), c.copied);
    EXPECT_EQ(p, c.after);
  }
}

}  // namespace
