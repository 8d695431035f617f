// The system fonts standing in for the Windows faces.
#include "platform/Fonts.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Only the file name counts, in either case and after either kind of slash; an unknown face or a
// bare folder gives an empty string. The folder is a global, so it is put back before the last
// check, which relies on its default.
TEST(SystemFont, WindowsFacesMapToDejaVu) {
  const std::string keep = plat::g_fontDir;
  plat::g_fontDir = "/fonts/";
  struct Case {
    const char* windows;
    const char* here;
  } cases[] = {
      {"C:/Windows/Fonts/segoeui.ttf", "/fonts/DejaVuSans.ttf"},
      {"C:/Windows/Fonts/seguisb.ttf", "/fonts/DejaVuSans-Bold.ttf"},
      {"C:/Windows/Fonts/FRADM.TTF", "/fonts/DejaVuSans-Bold.ttf"},
      {"C:\\Windows\\Fonts\\ARIBLK.ttf", "/fonts/DejaVuSans-Bold.ttf"},
      {"segoeui.ttf", "/fonts/DejaVuSans.ttf"},
      {"C:/Windows/Fonts/comic.ttf", ""},
      {"C:/Windows/Fonts/", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(plat::SystemFont(c.windows), c.here) << c.windows;
  plat::g_fontDir = keep;
  EXPECT_EQ(plat::SystemFont("C:/Windows/Fonts/segoeui.ttf"), "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
}

// A file that cannot be opened gives an empty vector, so callers assert the size before they index
// into it.
std::vector<unsigned char> Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<unsigned char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(FontData, WholeFontsPassCutOrDamagedOnesFail) {
  std::vector<unsigned char> data = Bytes("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
  ASSERT_GT(data.size(), 100000u);
  EXPECT_TRUE(plat::FontDataOk(data.data(), data.size()));
  for (std::size_t cut : {std::size_t(0), std::size_t(11), std::size_t(300), data.size() / 2, data.size() - 1})
    EXPECT_FALSE(plat::FontDataOk(data.data(), cut)) << cut;
  EXPECT_FALSE(plat::FontDataOk(nullptr, 100));
  std::vector<unsigned char> bad = data;
  bad[0] = 'x';
  EXPECT_FALSE(plat::FontDataOk(bad.data(), bad.size())) << "no font signature";

  // The smallest font: one empty glyph, a one-segment character map.
  std::vector<unsigned char> tiny = Bytes(OVRN_SOURCE_DIR "/tests/fuzz/corpus/Font/tiny.ttf");
  ASSERT_EQ(tiny.size(), 268u);
  EXPECT_TRUE(plat::FontDataOk(tiny.data(), tiny.size()));
  // Damage single fields: a table running past the end, more character maps than fit, more glyphs than offsets.
  struct Patch {
    // Offsets into the 268-byte font. 12 + 12 is the top byte of the first table's length, after
    // the 12-byte header, so 0x7F claims about two billion bytes. The other two are low bytes of
    // big-endian counts: 64 character maps and 9 glyphs.
    std::size_t at;
    unsigned char value;
  } patches[] = {{12 + 12, 0x7F}, {124 + 3, 0x40}, {260 + 5, 9}};
  for (const Patch& p : patches) {
    // A fresh copy each time, so a failure comes from one damaged field alone.
    std::vector<unsigned char> t = tiny;
    t[p.at] = p.value;
    EXPECT_FALSE(plat::FontDataOk(t.data(), t.size())) << p.at;
  }
}

}  // namespace
