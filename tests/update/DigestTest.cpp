/*
 * Pins the SHA digests and the hexadecimal text of update/Checks.h to known answers, in memory and
 * for files. A table of published vectors settles Hash and Hex; Unhex is then checked on its own
 * rows and against Hex, and FileSha256 against Hash over the same bytes. Unsupported names,
 * malformed text and unreadable files all have to come back as an empty value. The file tests
 * share one scratch directory per process, made on the first call of Dir.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "update/Checks.h"

namespace {

using core::Digest;

// The lambda runs once, on the first call. The process number keeps test programs that run side by
// side apart, and the closing slash lets callers append a bare file name.
std::string Dir() {
  static const std::string dir = [] {
    std::string d = testing::TempDir() + "digest-" + std::to_string(getpid()) + "/";
    std::filesystem::create_directories(d);
    return d;
  }();
  return dir;
}

// A failed ASSERT leaves just this helper, and the calling test goes on. Empty bytes pass, as
// fwrite then returns 0, which equals the size.
void Write(const std::string& path, const std::string& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr) << path;
  ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
  std::fclose(f);
}

// Bytes that differ from block to block, so that a lost or repeated block changes the digest.
std::string Pattern(std::size_t n) {
  std::string s(n, '\0');
  // The product alone repeats after 251 bytes; the slow term i / 997 shifts it. Byte 0 is 0 and
  // byte 1048576 is 148, so the first two 1 MiB stretches start differently.
  for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 31 + i / 997) % 251);
  return s;
}

std::string Sha256Hex(const std::string& s) { return core::Hex(core::Hash("SHA256", s.data(), s.size())); }

// FIPS 180-4 examples: the empty text, "abc" and the 448- and 896-bit messages.
struct Fips {
  const char* msg;
  const char* sha256;
  const char* sha512;
};
// The order counts: the file tests take entries 0 and 1 as the digests of the empty file and of
// "abc".
const Fips kFips[] = {
    {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855",
     "cf83e1357eefb8bdf1542850d66d8007d620e4050b5715dc83f4a921d36ce9ce47d0d13c5d85f2b0ff8318d2877eec2f63b931bd47417a81a"
     "5"
     "38327af927da3e"},
    {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad",
     "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2"
     "a"
     "9ac94fa54ca49f"},
    {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
     "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1",
     "204a8fc6dda82f0a0ced7beb8e08a41657c16ef468b228a8279be331a703c33596fd15c13b1b07f9aa1d3bea57789ca031ad85c7a71dd703"
     "54ec631238ca3445"},
    {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu",
     "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1",
     "8e959b75dae313da8cf4f72814fc143f8f7779c6eb9f7fa17299aeadb6889018501d289e4900f7e4331b99dec4b5433ac7d329eeb6dd2654"
     "5e96e55b874be909"},
};

TEST(Hash, FipsVectorsForBothDigests) {
  for (const Fips& v : kFips) {
    const std::string m = v.msg;
    const Digest d256 = core::Hash("SHA256", m.data(), m.size());
    const Digest d512 = core::Hash("SHA512", m.data(), m.size());
    EXPECT_EQ(d256.size(), 32u) << m;
    EXPECT_EQ(d512.size(), 64u) << m;
    EXPECT_EQ(core::Hex(d256), v.sha256) << m;
    EXPECT_EQ(core::Hex(d512), v.sha512) << m;
  }
}

TEST(Hash, OtherAlgorithmGivesEmptyDigest) {
  EXPECT_TRUE(core::Hash("MD5", "abc", 3).empty());
  EXPECT_TRUE(core::Hash("", "abc", 3).empty());
}

TEST(Hex, TwoLowerCaseDigitsPerByteHighHalfFirst) {
  EXPECT_EQ(core::Hex({}), "");
  EXPECT_EQ(core::Hex({0x0a, 0xff, 0x00, 0x9b, 0x10}), "0aff009b10");
}

// One bad character refuses the whole text: "12g4" gives nothing, not {0x12}. The empty text gives
// the same result, so a caller has to compare the size with the one it expects.
TEST(Unhex, AcceptsOnlyPairsOfHexadecimalDigits) {
  struct Row {
    const char* text;
    Digest want;
  };
  const Row rows[] = {
      {"", {}},
      {"0", {}},  // odd length
      {"0aFF", {0x0a, 0xff}},
      {"00Ff7fA0", {0x00, 0xff, 0x7f, 0xa0}},
      {"zz", {}},
      {"0aF", {}},
      {" a", {}},  // the C conversion would skip the blank
      {"a ", {}},
      {"+1", {}},  // ... take a sign
      {"-1", {}},
      {"0x", {}},  // ... or a prefix
      {"0x12", {}},
      {"12g4", {}},
  };
  for (const Row& r : rows) EXPECT_EQ(core::Unhex(r.text), r.want) << '"' << r.text << '"';
}

TEST(Unhex, ReadsBackWhatHexWrote) {
  Digest all;
  for (int i = 0; i < 256; ++i) all.push_back(static_cast<unsigned char>(i));
  EXPECT_EQ(core::Unhex(core::Hex(all)), all);
}

TEST(FileSha256, MatchesTheInMemoryDigestAcrossBlockBorders) {
  const std::size_t kMiB = 1 << 20;
  for (std::size_t n : {std::size_t{0}, std::size_t{3}, kMiB - 1, kMiB, kMiB + 1, 2 * kMiB + 5}) {
    const std::string bytes = n == 3 ? std::string("abc") : Pattern(n);
    const std::string path = Dir() + "f" + std::to_string(n);
    Write(path, bytes);
    const std::string got = core::FileSha256(path);
    // Two failed calls would both give empty text and compare equal; the length rules that out.
    EXPECT_EQ(got.size(), 64u) << n;
    EXPECT_EQ(got, Sha256Hex(bytes)) << n;
  }
  // These two expected values come from the table, so they hold FileSha256 to a result not
  // computed by Hash.
  Write(Dir() + "empty", "");
  EXPECT_EQ(core::FileSha256(Dir() + "empty"), kFips[0].sha256);
  Write(Dir() + "abc", "abc");
  EXPECT_EQ(core::FileSha256(Dir() + "abc"), kFips[1].sha256);
}

TEST(FileSha256, UnreadableFileGivesEmptyText) {
  EXPECT_EQ(core::FileSha256(Dir() + "no-such-file"), "");
  EXPECT_EQ(core::FileSha256(""), "");
  // A directory opens for reading on Linux and then fails on the first read.
  std::filesystem::create_directories(Dir() + "sub");
  EXPECT_EQ(core::FileSha256(Dir() + "sub"), "");
}

}  // namespace
