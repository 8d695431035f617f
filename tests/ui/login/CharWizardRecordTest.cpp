// The 6,346-byte creation record: byte-for-byte layouts over a template, short and missing
// templates, the world state reading it back as a person, and its trip through the session.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/Log.h"
#include "net/Session.h"
#include "net/World.h"
#include "tests/support/FakeServer.h"
#include "ui/login/CharWizard.h"

namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;
using ui::CharWizard;

// Log lines are checked by their ending or by a search for this text, so a prefix added by the
// logger does not matter, but the wording must match exactly.
constexpr const char* kMissing =
    "Character template data/new_avatar_template.bin missing or short - unwritten fields are zero";

// A program folder with a template of `size` bytes (negative: none), byte i being fill(i).
class Folder {
 public:
  // A size of -1 still creates the data folder but writes no file, which gives the
  // missing-template case; 0 would write an empty file.
  Folder(long size, std::uint8_t (*fill)(std::size_t)) {
    // mkdtemp replaces the six X's in place, so the name has to be a writable array, not a pointer
    // to a literal.
    char name[] = "/tmp/charwiz.XXXXXX";
    if (mkdtemp(name)) dir_ = name;
    std::filesystem::create_directories(dir_ + "/data");
    if (size >= 0) {
      Bytes b(static_cast<std::size_t>(size));
      for (std::size_t i = 0; i < b.size(); ++i) b[i] = fill(i);
      std::FILE* f = std::fopen((dir_ + "/data/new_avatar_template.bin").c_str(), "wb");
      if (f) {
        std::fwrite(b.data(), 1, b.size(), f);
        std::fclose(f);
      }
    }
  }
  // The error_code form keeps a failed removal from throwing out of a destructor, and the check
  // skips the removal when no folder was made.
  ~Folder() {
    std::error_code ec;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
  }
  std::string Base() const { return dir_ + "/"; }

 private:
  std::string dir_;
};

// With 0xFF as background, a zero that Build has to write differs from a byte it left alone.
std::uint8_t Ones(std::size_t) { return 0xFF; }
// Neighbouring bytes differ and the sequence repeats only after 256 bytes, so a template copied at
// a shifted offset shows up. Byte 0 is 3, byte 36 is 255 and byte 37 wraps to 6.
std::uint8_t Pattern(std::size_t i) { return std::uint8_t(i * 7 + 3); }

// The expected record: a template image with fields written by hand.
struct Expect {
  Bytes b;
  explicit Expect(Bytes base) : b(std::move(base)) {}
  // Writes the low byte first whatever the host's byte order: 11002 is 0x2AFA and becomes FA 2A 00
  // 00.
  void Put(std::size_t off, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[off + i] = std::uint8_t(v >> (8 * i));
  }
  void Raw(std::size_t off, std::initializer_list<std::uint8_t> bytes) {
    for (std::uint8_t v : bytes) b[off++] = v;
  }
  void Zero(std::size_t off, std::size_t n) { std::memset(b.data() + off, 0, n); }
  // The whole field is cleared first, so no template byte survives behind the name. The text is
  // copied without its terminator, which the cleared bytes supply; it must be shorter than the
  // field.
  void Text(std::size_t off, std::size_t field, const char* s) {
    Zero(off, field);
    std::memcpy(b.data() + off, s, std::strlen(s));
  }
  // Each value takes eight bytes, the number in the low word and zero in the high word. Seven
  // attributes from 4942 end at 4997, and 38 skills from 5050 end at 5353.
  void Pairs(std::size_t off, const std::vector<std::uint32_t>& values) {
    for (std::size_t i = 0; i < values.size(); ++i) Put(off + 8 * i, values[i]), Put(off + 8 * i + 4, 0);
  }
  // Entries are 44 bytes long and start at 202, so entry 11 starts at 686 with its item at 690 and
  // its colour at 694. The other 36 bytes of a worn entry must keep the template's values.
  void Wear(int entry, std::uint32_t item, std::uint32_t colour) {
    Put(202 + 44 * std::size_t(entry) + 4, item);
    Put(202 + 44 * std::size_t(entry) + 8, colour);
  }
  // The same health stands at 110 and 118, each followed by a zero word.
  void Fixed(std::uint32_t health) {
    Put(110, health);
    Put(114, 0);
    Put(118, health);
    Put(122, 0);
    Put(126, 0);
    // 6262 is left out of this run on purpose of the comparison: those four bytes are expected to
    // come through from the template.
    for (std::size_t off : {6250, 6254, 6258, 6266, 6270}) Put(off, 0);
  }
};

// A null fill gives a record of zeros, the background expected when the template can't be used.
Bytes Image(std::uint8_t (*fill)(std::size_t)) {
  Bytes b(CharWizard::kRecordSize);
  for (std::size_t i = 0; i < b.size(); ++i) b[i] = fill ? fill(i) : 0;
  return b;
}

// Skill i set to i + 0.25, Computer Technology 12.25.
void SetSkills(CharWizard& w) {
  // The record holds skills in hundredths, so i + 0.25 becomes i * 100 + 25. A quarter is exact in
  // binary, so rounding cannot blur the comparison.
  for (int i = 0; i < 38; ++i) w.skill[i] = i + 0.25;
  // Breaks the even run at index 5, where the loop had put 5.25; SkillPairs makes the matching
  // change to 1225.
  w.skill[5] = 12.25;
  w.skillsReady = true;
}
std::vector<std::uint32_t> SkillPairs() {
  std::vector<std::uint32_t> v;
  for (std::uint32_t i = 0; i < 38; ++i) v.push_back(i * 100 + 25);
  v[5] = 1225;
  return v;
}

// A Terran woman without a career, in the default clothes.
CharWizard TerranWoman() {
  CharWizard w;
  std::strcpy(w.first, "Ada");
  std::strcpy(w.last, "Vance");
  w.sex = 1;
  // Values 0, 3 and 4 (40, 50 and 60) average to the health of 50 that TerranWomanRecord expects.
  const int rolls[7] = {40, 55, 45, 50, 60, 48, 20};
  for (int i = 0; i < 7; ++i) w.rolled[i] = rolls[i], w.hasRoll[i] = true;
  SetSkills(w);
  return w;
}
Bytes TerranWomanRecord(Bytes base) {
  Expect e(std::move(base));
  // The first name is stored twice, in 30 bytes at the start and in 40 bytes at 4862. The second
  // field reaches 4901 and so covers the place of the race tag.
  e.Text(0, 30, "Ada");
  e.Text(4862, 40, "Ada");
  e.Text(4902, 40, "Vance");
  e.Put(162, 11002);  // no race tag: 4898..4901 stay zero
  // Colours are stored as RGB shifted left by eight bits, low byte first: 0xC98F6B becomes
  // 0xC98F6B00 and then 00 6B 8F C9.
  e.Raw(166, {0x00, 0x6B, 0x8F, 0xC9});
  e.Put(178, 0);
  e.Wear(0, 12001, 0x3F2A1E00);
  e.Wear(11, 12402, 0x3A5F9E00);
  e.Wear(12, 12501, 0x23262B00);
  e.Wear(13, 12601, 0x1A1A1A00);
  e.Put(194, 0);
  e.Put(138, 15);
  // Attributes are stored in thousandths, so 40 becomes 40000.
  e.Pairs(4942, {40000, 55000, 45000, 50000, 60000, 48000, 20000});
  e.Fixed(50);
  e.Pairs(5050, SkillPairs());
  return e.b;
}

TEST(CharWizardRecord, TerranWomanByteForByte) {
  Folder f(6346, Ones);
  // The three bytes already in the vector must be replaced by the record, not kept in front of it.
  Bytes out{1, 2, 3};
  TerranWoman().Build(f.Base(), out);
  ASSERT_EQ(out.size(), 6346u);
  EXPECT_EQ(out, TerranWomanRecord(Image(Ones)));
}

TEST(CharWizardRecord, ZhorunAfterACareerByteForByte) {
  Folder f(6346, Ones);
  CharWizard w;
  std::strcpy(w.first, "Zed");
  std::strcpy(w.last, "Kor");
  w.race = 8;
  w.sex = 0;
  for (int i = 0; i < 7; ++i) w.rolled[i] = 10, w.hasRoll[i] = true;  // the career's values win
  const double attrs[7] = {60.5, 50.25, 45, 49.9, 52.1, 40, 33};
  for (int i = 0; i < 7; ++i) w.attr[i] = attrs[i];
  // With a career started, attr is used instead of rolled. Had the rolls been taken, the
  // attributes would read 10000 and the health 10.
  w.careerStarted = true;
  w.years.push_back(CharWizard::YearRec{0, 2, 18, "..."});
  w.age = 19;
  SetSkills(w);
  w.face = 19;
  w.skinRgb = 0x123456;
  w.hair = 0;   // bald
  w.shoes = 0;  // barefoot
  w.shirt = 2;  // jumpsuit ...
  w.pants = 1;  // ... over a skirt
  Bytes out;
  w.Build(f.Base(), out);

  Expect e(Image(Ones));
  e.Text(0, 30, "Zed");
  e.Text(4862, 40, "Zed");
  // Must follow the Text call at 4862, which clears these four bytes. The tag is two fixed bytes,
  // then race + 1 and its complement: 8 gives 9, and 255 - 9 is 0xF6.
  e.Raw(4898, {0xA5, 0x52, 0x09, 0xF6});
  e.Text(4902, 40, "Kor");
  e.Put(162, 11001);
  e.Raw(166, {0x00, 0x56, 0x34, 0x12});
  e.Put(178, 19);
  // An empty choice clears its whole 44-byte entry, not just item and colour. Hair is entry 0; the
  // entries at 730 and 774 are 12 and 13, pants and shoes. The pants entry is empty despite the
  // chosen skirt, because the jumpsuit replaces it.
  e.Zero(202, 44);  // 202..245
  e.Wear(11, 12401, w.shirtRgb << 8);
  e.Zero(730, 44);  // 730..773
  e.Zero(774, 44);  // 774..817
  e.Put(194, 3);    // one College year
  e.Put(138, 15);
  // 49.9 and 52.1 have no exact binary form, yet the stored thousandths must come out as exactly
  // 49900 and 52100.
  e.Pairs(4942, {60500, 50250, 45000, 49900, 52100, 40000, 33000});
  e.Fixed(54);  // (60.5 + 49.9 + 52.1) / 3 = 54.17
  e.Pairs(5050, SkillPairs());
  EXPECT_EQ(out, e.b);
}

TEST(CharWizardRecord, EveryOtherChoiceByteForByte) {
  // A Klinshayan woman with the longest names and the last choice of every row.
  Folder f(6346, Ones);
  CharWizard w;
  // The name array holds 28 bytes, so 27 characters and the terminator fill it completely.
  std::strcpy(w.first, "ABCDEFGHIJKLMNOPQRSTUVWXYZa");  // 27 characters
  std::strcpy(w.last, "zyxwvutsrqponmlkjihgfedcbaZ");
  w.race = 4;
  w.sex = 1;
  for (int i = 0; i < 7; ++i) w.rolled[i] = 30 + i, w.hasRoll[i] = true;
  SetSkills(w);
  w.face = 7;
  w.hair = 9;
  w.shirt = 1;
  w.pants = 2;
  w.shoes = 4;
  w.hairRgb = 0x010203;
  w.shirtRgb = 0x040506;
  w.pantsRgb = 0x070809;
  w.shoesRgb = 0xFFFEFD;
  Bytes out;
  w.Build(f.Base(), out);

  Expect e(Image(Ones));
  e.Text(0, 30, "ABCDEFGHIJKLMNOPQRSTUVWXYZa");
  e.Text(4862, 40, "ABCDEFGHIJKLMNOPQRSTUVWXYZa");
  e.Text(4902, 40, "zyxwvutsrqponmlkjihgfedcbaZ");
  e.Put(162, 11010);
  e.Raw(166, {0x00, 0x6B, 0x8F, 0xC9});
  e.Put(178, 7);
  e.Wear(0, 12012, 0x01020300);
  // Item numbers don't follow the choice index: shirt 1 is 12403, while the jumpsuit at index 2 is
  // 12401.
  e.Wear(11, 12403, 0x04050600);
  e.Wear(12, 12503, 0x07080900);
  // Shifting 0xFFFEFD left by eight sets the top bit, so the colour has to be handled as an
  // unsigned word.
  e.Wear(13, 12608, 0xFFFEFD00);
  e.Put(194, 0);
  e.Put(138, 19);
  e.Pairs(4942, {30000, 31000, 32000, 33000, 34000, 35000, 36000});
  e.Fixed(32);  // (30 + 33 + 34) / 3
  e.Pairs(5050, SkillPairs());
  EXPECT_EQ(out, e.b);
}

TEST(CharWizardRecord, BodyModelAndRaceTagByRace) {
  struct Case {
    int race;
    std::uint32_t model;  // male
    std::uint8_t tag;     // 0: none
    std::uint32_t language;
  };
  // Rows 0 to 4 have body models of their own, the female one number above the male. Rows 5 to 9
  // all use the human models 11001 and 11002, and only the tag, row + 1, tells them apart.
  const Case cases[] = {{0, 11001, 0, 15}, {1, 11003, 0, 17}, {2, 11005, 0, 16}, {3, 11007, 0, 18}, {4, 11009, 0, 19},
                        {5, 11001, 6, 15}, {6, 11001, 7, 15}, {7, 11001, 8, 15}, {8, 11001, 9, 15}, {9, 11001, 10, 15}};
  Folder f(6346, Ones);
  for (const Case& c : cases) {
    for (int sex = 0; sex < 2; ++sex) {
      CharWizard w;
      w.race = c.race;
      w.sex = sex;
      std::strcpy(w.first, "Testa");
      Bytes out;
      w.Build(f.Base(), out);
      auto word = [&](std::size_t off) {
        // Each byte is widened to an unsigned word before its shift, so a high top byte cannot
        // reach the sign bit of an int.
        return std::uint32_t(out[off]) | std::uint32_t(out[off + 1]) << 8 | std::uint32_t(out[off + 2]) << 16 |
               std::uint32_t(out[off + 3]) << 24;
      };
      EXPECT_EQ(word(162), c.model + std::uint32_t(sex)) << c.race;
      EXPECT_EQ(word(138), c.language) << c.race;
      Bytes tag(out.begin() + 4898, out.begin() + 4902);
      // A race without a tag must still have four zeros here, not the 0xFF of the template.
      if (c.tag)
        EXPECT_EQ(tag, (Bytes{0xA5, 0x52, c.tag, std::uint8_t(255 - c.tag)})) << c.race;
      else
        EXPECT_EQ(tag, Bytes(4, 0)) << c.race;
    }
  }
}

TEST(CharWizardRecord, UnterminatedNamesStayInTheirFields) {
  Folder f(6346, Ones);
  CharWizard w = TerranWoman();
  // The copy has to stop at the 28 bytes of the array, since there is no zero to end it. The rest
  // of each field is zero: two bytes at the start, eight before the tag and twelve after the last
  // name.
  std::memset(w.first, 'F', sizeof w.first);  // no terminating zero
  std::memset(w.last, 'L', sizeof w.last);
  w.race = 9;
  Bytes out;
  w.Build(f.Base(), out);
  EXPECT_EQ(std::string(out.begin(), out.begin() + 30), std::string(28, 'F') + std::string(2, '\0'));
  EXPECT_EQ(std::string(out.begin() + 4862, out.begin() + 4898), std::string(28, 'F') + std::string(8, '\0'));
  EXPECT_EQ(Bytes(out.begin() + 4898, out.begin() + 4902), (Bytes{0xA5, 0x52, 10, 245}));
  EXPECT_EQ(std::string(out.begin() + 4902, out.begin() + 4942), std::string(28, 'L') + std::string(12, '\0'));
}

TEST(CharWizardRecord, ChoicesOutsideTheirTablesTakeTheFirst) {
  Folder f(6346, Ones);
  CharWizard w = TerranWoman();
  // The last valid rows are 9 for hair and race and 2 for shirt and pants, so 10 and 3 are each
  // just one past the end.
  w.hair = 10;
  w.shirt = -1;
  w.pants = 3;
  w.shoes = 99;
  w.race = 10;  // row 0
  Bytes out;
  w.Build(f.Base(), out);
  // Only hair and shoes need setting, because the default race, shirt and pants already are the
  // first rows. The first hair and shoes mean bald and barefoot, so those entries are cleared.
  CharWizard plain = TerranWoman();
  plain.hair = 0;
  plain.shoes = 0;
  Bytes want;
  plain.Build(f.Base(), want);
  EXPECT_EQ(out, want);
}

// Lines of the log tail after the marker `marker`.
std::vector<std::string> LogSince(const std::string& marker) {
  std::vector<std::string> out;
  for (const std::string& l : core::LogTail(200)) {
    // Starting over at each match leaves the lines after the last marker. If the marker has
    // dropped out of the 200-line tail, all 200 lines are returned, so it should be logged just
    // before the code under test.
    if (l.find(marker) != std::string::npos)
      out.clear();
    else
      out.push_back(l);
  }
  return out;
}
bool Logged(const std::string& marker, const std::string& text) {
  // Compares the end of the line. The size test comes first because the subtraction is unsigned
  // and would wrap for a line shorter than the text.
  for (const std::string& l : LogSince(marker))
    if (l.size() >= text.size() && l.compare(l.size() - text.size(), text.size(), text) == 0) return true;
  return false;
}

TEST(CharWizardRecord, TemplateBytesPassThroughAndLongFilesAreCut) {
  // The file is 654 bytes longer than a record; the surplus must neither lengthen the result nor
  // count as an error.
  Folder f(7000, Pattern);
  core::Log("---- long template");
  Bytes out;
  TerranWoman().Build(f.Base(), out);
  EXPECT_EQ(out, TerranWomanRecord(Image(Pattern)));
  EXPECT_FALSE(Logged("---- long template", kMissing));
}

TEST(CharWizardRecord, ShortOrMissingTemplateGivesZerosAndOneLine) {
  struct Case {
    const char* what;
    long size;
  };
  // 6345 is one byte short of a record. A short file is dropped as a whole: the expected
  // background is zeros throughout, not 0xFF as far as the file goes.
  const Case cases[] = {{"6000 bytes", 6000}, {"6345 bytes", 6345}, {"none", -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Folder f(c.size, Ones);
    // The case name makes each marker distinct, so each round counts just its own log lines.
    std::string marker = std::string("---- template ") + c.what;
    core::Log("%s", marker.c_str());
    Bytes out;
    TerranWoman().Build(f.Base(), out);
    EXPECT_EQ(out, TerranWomanRecord(Image(nullptr)));
    std::vector<std::string> lines = LogSince(marker);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(kMissing), std::string::npos) << lines[0];
  }
  // A full template logs nothing.
  Folder f(6346, Ones);
  core::Log("---- template full");
  Bytes out;
  TerranWoman().Build(f.Base(), out);
  EXPECT_TRUE(LogSince("---- template full").empty());
}

TEST(CharWizardRecord, AutoBuildsTheTestCharacter) {
  Folder f(6346, Ones);
  struct Case {
    int row, race;
  };
  // Rows outside 0 to 9 fall back to row 0, on both sides of the range.
  const Case cases[] = {{0, 0}, {2, 2}, {9, 9}, {10, 0}, {-1, 0}, {1000, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    CharWizard w;
    // The name, sex and career year set here are leftovers that Auto has to replace or clear.
    std::strcpy(w.first, "Someone");
    w.sex = 1;
    w.DoYear();
    Bytes out;
    w.Auto(f.Base(), c.row, out);
    EXPECT_EQ(w.race, c.race);
    EXPECT_STREQ(w.first, "Testa");
    EXPECT_STREQ(w.last, "Made");
    EXPECT_EQ(w.sex, 0);
    EXPECT_EQ(w.face, 2);
    EXPECT_EQ(w.skinRgb, 0xD0A050u);
    EXPECT_TRUE(w.skillsReady);
    EXPECT_FALSE(w.careerStarted);
    EXPECT_TRUE(w.years.empty());
    // The rolls are random, so only their range can be checked.
    for (int i = 0; i < 7; ++i) EXPECT_TRUE(w.hasRoll[i] && w.rolled[i] >= 5 && w.rolled[i] <= 100);
    EXPECT_EQ(w.skill[ui::kRaces[c.race].language], 75);
    // The record is what Build makes of that state.
    Bytes again;
    // Building a second time must give the same bytes, which shows that Build rolls nothing new
    // and leaves the wizard's state fit for reuse.
    w.Build(f.Base(), again);
    EXPECT_EQ(out, again);
    ASSERT_EQ(out.size(), 6346u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(out.data())), "Testa");
    EXPECT_EQ(Bytes(out.begin() + 166, out.begin() + 170), (Bytes{0x00, 0x50, 0xA0, 0xD0}));
    EXPECT_EQ(out[194] | out[195] | out[196] | out[197], 0);  // no career
  }
}

// Word at byte `off` of a payload.
std::uint32_t Le(const Bytes& b, std::size_t off) {
  return std::uint32_t(b[off]) | std::uint32_t(b[off + 1]) << 8 | std::uint32_t(b[off + 2]) << 16 |
         std::uint32_t(b[off + 3]) << 24;
}

TEST(CharWizardRecord, WorldReadsTheRecordBackAsAPerson) {
  // The world turns the race tag back into a model of its own. Row 8 is recorded as body 11001
  // with tag 9 and is read back as 11019.
  const std::uint32_t models[10] = {11001, 11003, 11005, 11007, 11009, 11013, 11015, 11017, 11019, 11021};
  Folder f(6346, Ones);
  for (int race = 0; race < 10; ++race) {
    for (int sex = 0; sex < 2; ++sex) {
      SCOPED_TRACE(std::string(ui::kRaces[race].name) + (sex ? " female" : " male"));
      CharWizard w;
      Bytes rec;
      w.Auto(f.Base(), race, rec);
      // Auto has set a man with face 2, so sex, face and last name are changed afterwards and the
      // record is built again. The faces run from 11 to 19, with row 9 back at 11.
      w.sex = sex;
      w.face = 11 + race % 9;
      std::strcpy(w.last, race % 2 ? "Made" : "Other");
      w.Build(f.Base(), rec);

      // Without the creation record's first 30 bytes, as the object record of message 115.
      Bytes payload(8 + rec.size() - 30, 0);
      payload[0] = 5;     // a person
      payload[4] = 0x2A;  // id 42
      // Eight header bytes replace the first 30 of the record, so every later field sits 22 bytes
      // lower: 110 moves to 88. The name must therefore be read from the fields at 4862 and 4902.
      std::copy(rec.begin() + 30, rec.end(), payload.begin() + 8);
      net::World world;
      world.Record(115, payload);
      std::vector<net::DrawObject> objs = world.Objects();
      ASSERT_EQ(objs.size(), 1u);
      EXPECT_EQ(objs[0].id, 42u);
      EXPECT_EQ(objs[0].kind, 5);
      EXPECT_EQ(objs[0].model, models[race] + std::uint32_t(sex));
      EXPECT_EQ(objs[0].name, std::string("Testa ") + w.last);
      EXPECT_EQ(objs[0].maxHealth, Le(rec, 110));
      int variant = -1, face = -1;
      std::vector<net::InvSlot> worn;
      ASSERT_TRUE(world.Person(42, &variant, &face, &worn));
      EXPECT_EQ(face, w.face);
      // The variant is the tag's number, 6 to 10, and 0 for the races without a tag.
      EXPECT_EQ(variant, race >= 5 ? race + 1 : 0);
    }
  }
}

TEST(CharWizardSession, AutoRecordIsSentAsMessage19ThenTheListAgain) {
  ASSERT_TRUE(test::UseScratchDir());
  Folder f(6346, Pattern);
  test::FakeServer server;
  ASSERT_TRUE(server.Start());
  // Declared after the server, so it is destroyed before it.
  net::Session session;
  session.clock.SetScale(0);
  session.Login("127.0.0.1", server.Port(test::FakeServer::kContact), "pilot", "secret");
  ASSERT_TRUE(test::WaitUntil([&] { return session.Get().state == net::kSessChoosing; }, 10000))
      << session.Get().status;
  ASSERT_EQ(server.Count(test::FakeServer::kLogin, 105), 1u);

  // The shell's hand-over.
  CharWizard wizard;
  Bytes record;
  wizard.Auto(f.Base(), 7, record);
  ASSERT_EQ(record.size(), 6346u);
  // The record is moved into the session below, so a copy is kept for the comparison.
  const Bytes sent = record;
  {
    // The mutex guards createRecord. The ready flag is set only after the record is in place, so a
    // session that sees the flag finds a complete record.
    std::lock_guard<std::mutex> lock(session.createMutex);
    session.createRecord = std::move(record);
  }
  session.createReady = true;

  ASSERT_TRUE(server.WaitFor(test::FakeServer::kLogin, 19, 10000));
  // The stopped clock is stepped until the list is asked for again after the settling time.
  ASSERT_TRUE(test::WaitUntil(
      [&] {
        session.clock.Advance(100ms);
        return server.Count(test::FakeServer::kLogin, 105) >= 2;
      },
      20000));
  std::vector<test::FakeServer::Got> got = server.Received(test::FakeServer::kLogin);
  std::vector<std::uint32_t> ids;
  // Points into got, which must stay unchanged while create is in use.
  const test::FakeServer::Got* create = nullptr;
  for (const auto& g : got) {
    if (g.id == 19 || g.id == 105) ids.push_back(g.id);
    if (g.id == 19) create = &g;
  }
  // Other messages are ignored; what counts is that the list is requested again after the record
  // and not before it.
  EXPECT_EQ(ids, (std::vector<std::uint32_t>{105, 19, 105}));
  ASSERT_NE(create, nullptr);
  EXPECT_EQ(create->payload, sent);
  EXPECT_EQ(create->bytes, net::BuildFrame(19, sent.data(), sent.size()));
  ASSERT_TRUE(
      test::WaitUntil([&] { return session.Get().status == "Character stored. Choose your character."; }, 10000))
      << session.Get().status;
  session.Stop();
}

}  // namespace
