// The update run's readers and the clean-up of leftovers.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "core/Json.h"
#include "tests/support/Program.h"
#include "update/Run.h"
#include "update/Updater.h"

namespace {

namespace fs = std::filesystem;

// Checks the small parsers an update run depends on, with tables of inputs and expected answers,
// and then the start and clean-up steps on a real folder. The parser tests hand text straight to
// the core functions, so they need neither disk nor network. The UpdateFolder tests share dir_, a
// fresh folder for each test, which Put fills and Has inspects. There the order matters: the files
// go in first, then Start or CleanOld runs, and only then is the folder examined.
struct BaseCase {
  const char* text;
  bool ok;
  const char* base;
};

TEST(UpdateRunReaders, BaseAddressIsTrimmed) {
  // Blanks, slashes and carriage returns at the end go in any mix, so the second row is cut back
  // to its host. In front only blanks are skipped, which is why the leading tab is refused. Only
  // the first line counts: an address on the second line does not help.
  const BaseCase cases[] = {
      {"  https://up.example.test/game/ \r\n", true, "https://up.example.test/game"},
      {"http://h//  /\r\r\nsecond line", true, "http://h"},
      {"http://h", true, "http://h"},
      {"HTTP://h", false, ""},
      {"ftp://h", false, ""},
      {"\thttp://h", false, ""},
      {"", false, ""},
      {"\nhttp://h", false, ""},
      {"https://", false, ""},  // nothing but the scheme is left
  };
  // A refused row checks the return value alone, so what ReadBase leaves in base on failure is not
  // fixed here.
  for (const BaseCase& c : cases) {
    std::istringstream in(c.text);
    std::string base = "unset";
    EXPECT_EQ(core::ReadBase(in, &base), c.ok) << c.text;
    if (c.ok) { EXPECT_EQ(base, c.base) << c.text; }
  }
}

TEST(UpdateRunReaders, PercentEncoding) {
  // Encoding works byte by byte with upper-case hex digits, so one letter of two UTF-8 bytes gives
  // two groups. The slash stays as it is because a whole relative path is encoded at once.
  const std::pair<const char*, const char*> cases[] = {
      {"a b.txt", "a%20b.txt"},
      {"100%", "100%25"},
      {"a+b", "a%2Bb"},
      {"\xc3\xbc", "%C3%BC"},
      {"AZaz09-._~/x", "AZaz09-._~/x"},
      {"?#&=\"", "%3F%23%26%3D%22"},
      {"", ""},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(core::Percent(in), out) << in;
}

TEST(UpdateRunReaders, SafeRel) {
  // The paths are std::string because one row holds a NUL byte, where a plain C string would end;
  // the explicit length 2 keeps it. Dots are refused only as a whole path part: a..b passes,
  // a/../b does not.
  const std::pair<std::string, bool> cases[] = {
      {"ovrn", true},
      {"data/readme.txt", true},
      {".hidden/..x/a..b", true},
      {"a b/c", true},
      {"", false},
      {"/etc/passwd", false},
      {"a\\b", false},
      {"c:x", false},
      {"a//b", false},
      {"a/", false},
      {".", false},
      {"..", false},
      {"a/./b", false},
      {"a/../b", false},
      {"../x", false},
      {std::string("x\0", 2), false},
      {"a\nb", false},
      {"a\rb", false},
      {"a\x1f", false},
      {"a\x7f", false},
      {"\xc3\xbc", true},
  };
  for (const auto& [p, ok] : cases) EXPECT_EQ(core::SafeRel(p), ok) << p;
}

TEST(UpdateRunReaders, StateFileReading) {
  // The path is whatever follows the digest, blanks included. Lines that do not fit are skipped
  // without ending the read, as the index line after the junk shows.
  std::istringstream in(
      "index abc\n"
      "signed 2026-01-01 12:00\n"
      "f 10:20 " +
      std::string(64, 'a') +
      " path with blanks.txt\n"
      "f 1:2 onlyoneblank\n"
      "f 3:4 " +
      std::string(64, 'b') +
      " dup\n"
      "f 5:6 " +
      std::string(64, 'c') +
      " dup\n"
      "junk line\n"
      "index later\n");
  const core::StoredState st = core::ReadState(in);
  // For a repeated key the last line wins: index ends as "later" and dup keeps its 5:6 record.
  EXPECT_EQ(st.index, "later");
  EXPECT_EQ(st.signedUtc, "2026-01-01 12:00");
  ASSERT_EQ(st.cache.size(), 2u);
  EXPECT_EQ(st.cache.at("path with blanks.txt"), "10:20 " + std::string(64, 'a'));
  EXPECT_EQ(st.cache.at("dup"), "5:6 " + std::string(64, 'c'));

  std::istringstream empty("");
  const core::StoredState none = core::ReadState(empty);
  EXPECT_TRUE(none.index.empty() && none.signedUtc.empty() && none.cache.empty());
}

TEST(UpdateRunReaders, ListEntries) {
  const std::string sha(64, 'e');
  struct Case {
    std::string json;
    bool ok;
    double size;
  };
  // Sizes are doubles, so the limit is 2^53 = 9007199254740992, up to which whole numbers are
  // exact; the next double, 9007199254740994, is refused. The digest rows with escapes decode to
  // 64 characters (63 + 1 and 60 + 4), so a length check alone would accept them.
  const Case cases[] = {
      {"[12, \"" + sha + "\"]", true, 12},
      {"[0, \"" + sha + "\"]", true, 0},
      {"[true, \"" + sha + "\"]", true, 1},
      {"[false, \"" + sha + "\"]", true, 0},
      {"[9007199254740992, \"" + sha + "\"]", true, 9007199254740992.0},
      {"[9007199254740994, \"" + sha + "\"]", false, 0},
      {"[NaN, \"" + sha + "\"]", false, 0},
      {"[1e400, \"" + sha + "\"]", false, 0},
      {"[1e300, \"" + sha + "\"]", false, 0},
      {"[1.5, \"" + sha + "\"]", false, 0},
      {"[-1, \"" + sha + "\"]", false, 0},
      {"[\"12\", \"" + sha + "\"]", false, 0},
      {"[12]", false, 0},
      {"[12, 5]", false, 0},
      {"[12, \"abc\"]", false, 0},
      {"[12, \"" + sha.substr(0, 63) + "\\n\"]", false, 0},
      {"[12, \"" + sha.substr(0, 60) + "\\u0000\\r\\u001b\\u007f\"]", false, 0},
      {"{}", false, 0},
  };
  for (const Case& c : cases) {
    net::Json v;
    // Parsing has to succeed for the refused rows too, NaN and 1e400 included; otherwise they
    // would say nothing about ReadEntry.
    ASSERT_TRUE(net::Json::Parse(c.json, v)) << c.json;
    double size = -7;
    std::string got;
    EXPECT_EQ(core::ReadEntry(v, &size, &got), c.ok) << c.json;
    if (c.ok) { EXPECT_EQ(size, c.size) << c.json; }
  }
}

TEST(UpdateRunReaders, BuiltInKeys) {
  // k2 is 63 digits plus an f, a well-formed key of 64, while k1 is one digit short.
  const std::string k1(63, '1'), k2 = std::string(63, '2') + "f";
  EXPECT_TRUE(core::KeysFrom("").empty());
  EXPECT_TRUE(core::KeysFrom(std::string(64, '0')).empty());
  EXPECT_TRUE(core::KeysFrom("d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a").empty());
  EXPECT_TRUE(core::KeysFrom(std::string(64, 'A')).empty());
  EXPECT_TRUE(core::KeysFrom(k1).empty());  // 63 digits
  EXPECT_EQ(core::KeysFrom(k2 + "," + k2), (std::vector<std::string>{k2, k2}));
  // Three of the four items are well formed, yet two keys come back, so the number of keys is
  // limited.
  EXPECT_EQ(core::KeysFrom(k2 + ",x," + k2 + "," + k2).size(), 2u);
}

class UpdateFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep parallel runs apart; the trailing slash lets paths be
    // joined by plain concatenation.
    dir_ = testing::TempDir() + "updreaders_" + std::to_string(getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name() + "/";
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    unsetenv("OVRN_NOUPDATE");
    if (!HasFailure()) fs::remove_all(dir_);
  }
  void Put(const std::string& rel, const std::string& text = "x") {
    fs::create_directories(fs::path(dir_ + rel).parent_path());
    test::WriteFile(dir_ + rel, text);
  }
  // Looks at the entry itself and not through a link, so a link whose target is gone still counts
  // as present.
  bool Has(const std::string& rel) { return fs::exists(fs::symlink_status(dir_ + rel)); }
  std::string dir_;
};

TEST_F(UpdateFolder, StartRefusesWithoutAUsableAddress) {
  core::Updater a;
  EXPECT_FALSE(a.Start(dir_));  // no update64.txt
  Put("update64.txt", "HTTP://127.0.0.1:1\n");
  EXPECT_FALSE(a.Start(dir_));
  Put("update64.txt", "ftp://127.0.0.1:1\n");
  EXPECT_FALSE(a.Start(dir_));
  Put("update64.txt", "http://127.0.0.1:1\n");
  setenv("OVRN_NOUPDATE", "", 1);  // set, even empty
  Put("x.upd64.dl");
  EXPECT_FALSE(a.Start(dir_));
  EXPECT_EQ(a.state.load(), 0);
  EXPECT_TRUE(Has("x.upd64.dl"));  // refused before any clean-up
  unsetenv("OVRN_NOUPDATE");
  ASSERT_TRUE(a.Start(dir_));
  EXPECT_EQ(a.base, "http://127.0.0.1:1");
  // Join waits for the run to end, so the state read next is the final one.
  a.Join();
  EXPECT_EQ(a.state.load(), 3);  // nothing listens there
  EXPECT_FALSE(Has("x.upd64.dl"));
}

TEST_F(UpdateFolder, CleanOld) {
  Put("a.upd64.dl");
  Put("prog.upd64.old", "aside only");  // prog is missing: put back
  Put("kept.txt.upd64.old", "older");   // kept.txt exists: removed
  Put("kept.txt", "current");
  Put("sub/deep/b.upd64.dl");
  // The name only contains upd64 and ends in .old, which is already enough for removal.
  Put("xupd64y.old");
  Put("upd64.txt");        // wrong ending
  Put("plain.old");        // no "upd64"
  Put("a.upd64.dl.keep");  // ends otherwise
  Put("update64_state.txt");
  fs::create_directories(dir_ + "d.upd64.old");  // a folder
  Put("d.upd64.old/inner.txt");
  // Links are neither followed nor removed.
  const std::string outside = dir_ + "../" + fs::path(dir_).parent_path().filename().string() + "_outside/";
  // This folder lies beside dir_, where TearDown does not reach, so the test removes it itself at
  // the end.
  fs::remove_all(outside);
  fs::create_directories(outside);
  test::WriteFile(outside + "o.upd64.dl", "outside");
  fs::create_directory_symlink(outside, dir_ + "linkdir");
  fs::create_symlink(outside + "o.upd64.dl", dir_ + "l.upd64.dl");

  core::Updater::CleanOld(dir_);

  EXPECT_FALSE(Has("a.upd64.dl"));
  EXPECT_FALSE(Has("prog.upd64.old"));
  EXPECT_EQ(test::ReadFile(dir_ + "prog"), "aside only");
  EXPECT_FALSE(Has("kept.txt.upd64.old"));
  EXPECT_EQ(test::ReadFile(dir_ + "kept.txt"), "current");
  EXPECT_FALSE(Has("sub/deep/b.upd64.dl"));
  EXPECT_FALSE(Has("xupd64y.old"));
  EXPECT_TRUE(Has("upd64.txt"));
  EXPECT_TRUE(Has("plain.old"));
  EXPECT_TRUE(Has("a.upd64.dl.keep"));
  EXPECT_TRUE(Has("update64_state.txt"));
  EXPECT_TRUE(Has("d.upd64.old/inner.txt"));
  EXPECT_TRUE(Has("l.upd64.dl"));
  EXPECT_EQ(test::ReadFile(outside + "o.upd64.dl"), "outside");
  fs::remove_all(outside);
}

}  // namespace
