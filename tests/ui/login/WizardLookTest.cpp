// The wizard screen's tables: the screen scale and the colour palettes.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "ui/login/CharWizard.h"
#include "ui/login/WizardLook.h"

namespace {

using ui::wiz::Palette;

// The twelve values must equal entries 24 to 35 of the part 1 palette in this order, so a
// reordered list fails as surely as a changed colour.
const std::vector<std::uint32_t> kHairHues = {
    0xDA2F2F, 0xDA682F, 0xDAAF2F, 0xDADA2F, 0x68DA2F, 0x2FDA68,
    0x2FDACC, 0x2FA1DA, 0x2F68DA, 0x5A2FDA, 0xAF2FDA, 0xDA2FA1,
};
// Parts 2, 3 and 4 share this one list of 60, and the comparison is on whole vectors, so an added,
// dropped or moved colour fails for each of them.
const std::vector<std::uint32_t> kClothes = {
    0xDE7373, 0xDEA873, 0xDEDE73, 0xA8DE73, 0x73DE73, 0x73DEA8, 0x73DEDE, 0x73A8DE, 0x7373DE, 0xA873DE,
    0xDE73DE, 0xDE73A8, 0xD03535, 0xD08235, 0xD0D035, 0x82D035, 0x35D035, 0x35D082, 0x35D0D0, 0x3582D0,
    0x3535D0, 0x8235D0, 0xD035D0, 0xD03582, 0x952323, 0x955C23, 0x959523, 0x5C9523, 0x239523, 0x23955C,
    0x239595, 0x235C95, 0x232395, 0x5C2395, 0x952395, 0x95235C, 0x5E4040, 0x5E4F40, 0x5E5E40, 0x4F5E40,
    0x405E40, 0x405E4F, 0x405E5E, 0x404F5E, 0x40405E, 0x4F405E, 0x5E405E, 0x5E404F, 0x101010, 0x242424,
    0x393939, 0x4E4E4E, 0x626262, 0x777777, 0x8C8C8C, 0xA1A1A1, 0xB5B5B5, 0xCACACA, 0xDFDFDF, 0xF4F4F4,
};
// Compared with the skins of body 2 only; the other bodies with 60 skins are checked by size, and
// a few of them against each other.
const std::vector<std::uint32_t> kZizirSkin = {
    0xA8DBE6, 0xA8D8E6, 0xA8D5E6, 0xA8D2E6, 0xA8D0E6, 0xA8CDE6, 0xA8CAE6, 0xA8C7E6, 0xA8C4E6, 0xA8C1E6,
    0xA8BEE6, 0xA8BBE6, 0x3FB1C7, 0x3FAAC7, 0x3FA3C7, 0x3F9DC7, 0x3F96C7, 0x3F90C7, 0x3F89C7, 0x3F83C7,
    0x3F7CC7, 0x3F75C7, 0x3F6FC7, 0x3F68C7, 0x1D5763, 0x1D5463, 0x1D5063, 0x1D4D63, 0x1D4A63, 0x1D4663,
    0x1D4363, 0x1D3F63, 0x1D3C63, 0x1D3963, 0x1D3563, 0x1D3263, 0x6598A2, 0x6595A2, 0x6592A2, 0x658FA2,
    0x658CA2, 0x6589A2, 0x6586A2, 0x6583A2, 0x6580A2, 0x657DA2, 0x657AA2, 0x6577A2, 0xEBD5CB, 0xE3C4B5,
    0xDBB59F, 0xD2A689, 0xCA9872, 0xC18B5C, 0xB98046, 0xA3743E, 0x8D6735, 0x76592D, 0x604A24, 0x4A3B1C,
};
// Bodies 0, 5 and 8 are expected to return this same list of 36, where the other bodies have 60
// skins.
const std::vector<std::uint32_t> kHumanSkin = {
    0xEAD3CD, 0xE1BFB6, 0xD8ABA0, 0xCF9789, 0xC78271, 0xBF6E59, 0xB55B44, 0x9F4F3A, 0x894331,
    0x733728, 0x5C2C1F, 0x452017, 0xE8D8CE, 0xDFC6B9, 0xD5B5A2, 0xCCA38C, 0xC39275, 0xBB805E,
    0xB06F49, 0x9B613F, 0x865235, 0x70442B, 0x593622, 0x432819, 0xE7DCD0, 0xDCCDBB, 0xD3BDA5,
    0xC9AE8F, 0xBF9F79, 0xB68F63, 0xAB804E, 0x977043, 0x826039, 0x6D502E, 0x573F24, 0x412F1B,
};

// The expected values fit min(w / 1420, h / 1200), raised to at least 0.4. For 1280 x 800 the
// ratios are 0.90 and 0.67, so the height decides; 1420 x 300 gives 0.25 and is lifted to 0.4, as
// is an empty 0 x 0 screen.
TEST(WizardLook, ScaleFollowsTheSmallerRatioWithAFloor) {
  const struct {
    float w, h, s;
  } cases[] = {
      {1420, 1200, 1.0f}, {2840, 2400, 2.0f}, {2840, 1200, 1.0f}, {1280, 800, 800.0f / 1200},
      {640, 480, 0.4f},   {400, 300, 0.4f},   {1420, 300, 0.4f},  {0, 0, 0.4f},
  };
  for (const auto& c : cases) EXPECT_FLOAT_EQ(ui::wiz::Scale(c.w, c.h), c.s) << c.w << " x " << c.h;
}

TEST(WizardLook, BodyIndexOfEveryRace) {
  // The ten rows skip body 5, so from row 5 on the body is the row plus one: row 5 gives 6 and row
  // 9 gives 10.
  const int bodies[10] = {0, 1, 2, 3, 4, 6, 7, 8, 9, 10};
  for (int row = 0; row < 10; ++row) EXPECT_EQ(ui::wiz::BodyIndex(row), bodies[row]) << row;
  // A row just outside 0 to 9, on either side, falls back to body 0.
  EXPECT_EQ(ui::wiz::BodyIndex(-1), 0);
  EXPECT_EQ(ui::wiz::BodyIndex(10), 0);
}

TEST(WizardLook, PaletteSizesByPartAndBody) {
  for (int body = 0; body <= 10; ++body) {
    const bool human = body == 0 || body == 5 || body == 8;
    EXPECT_EQ(Palette(0, body).size(), human ? 36u : 60u) << body;
    EXPECT_EQ(Palette(1, body).size(), 36u);
    for (int part = 2; part <= 4; ++part) EXPECT_EQ(Palette(part, body).size(), 60u);
  }
  // A part outside 0 to 4 yields an empty list, so a caller must check the size before it indexes.
  EXPECT_TRUE(Palette(5, 0).empty());
  EXPECT_TRUE(Palette(-1, 0).empty());
}

TEST(WizardLook, PalettesArePinned) {
  const std::vector<std::uint32_t> hair = Palette(1, 0);
  // This has to stop the test on a wrong size, because the fixed indices and begin() + 24 below
  // need 36 entries.
  ASSERT_EQ(hair.size(), 36u);
  EXPECT_EQ(hair[0], 0x0B0A0Au);
  EXPECT_EQ(hair[3], 0x3F2A1Eu);  // the start hair colour is on the list
  EXPECT_EQ(hair[23], 0x23262Bu);
  EXPECT_EQ(std::vector<std::uint32_t>(hair.begin() + 24, hair.end()), kHairHues);
  for (int part = 2; part <= 4; ++part) EXPECT_EQ(Palette(part, 3), kClothes) << part;
  EXPECT_EQ(Palette(0, 2), kZizirSkin);
  for (int body : {0, 5, 8}) EXPECT_EQ(Palette(0, body), kHumanSkin) << body;
  // Exotic skins differ by body; the two bodies that share a row (1 and 4) match.
  EXPECT_EQ(Palette(0, 1), Palette(0, 4));
  EXPECT_NE(Palette(0, 1), Palette(0, 2));
  EXPECT_NE(Palette(0, 7), Palette(0, 9));
}

// The first argument is put in front as it stands, so it must bring its own closing slash. Sex 0
// ends the name in _m and 1 in _f, and bodies 0 and 8 share the terran model.
TEST(WizardLook, PreviewPathsByBodyAndSex) {
  EXPECT_EQ(ui::wiz::PreviewPath("/b/", 0, 0), "/b/data/login/viewer/terran_m.ovm");
  EXPECT_EQ(ui::wiz::PreviewPath("/b/", 8, 1), "/b/data/login/viewer/terran_f.ovm");
  EXPECT_EQ(ui::wiz::PreviewPath("/b/", 6, 1), "/b/data/login/viewer/tokavi_f.ovm");
  EXPECT_EQ(ui::wiz::PreviewPath("/b/", 7, 0), "/b/data/login/viewer/vael_m.ovm");
  EXPECT_EQ(ui::wiz::PreviewPath("/b/", 9, 1), "/b/data/login/viewer/zhorun_f.ovm");
  EXPECT_EQ(ui::wiz::PreviewPath("/b/", 10, 0), "/b/data/login/viewer/tikopai_m.ovm");
}

TEST(WizardLook, OptionLists) {
  EXPECT_EQ(ui::wiz::Options(0).size(), 20u);
  // Face labels count from 1 while the list counts from 0, hence Face 20 at index 19.
  EXPECT_EQ(ui::wiz::Options(0)[19], "Face 20");
  EXPECT_EQ(ui::wiz::Options(1)[8], "Klinshaya tail");
  EXPECT_EQ(ui::wiz::Options(2)[2], "Jumpsuit (one-piece)");
  EXPECT_EQ(ui::wiz::Options(3).size(), 3u);
  EXPECT_EQ(ui::wiz::Options(4)[0], "Barefoot");
  EXPECT_TRUE(ui::wiz::Options(5).empty());
}

}  // namespace
