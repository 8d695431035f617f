#include "core/Rename.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Case {
  const char* in;
  const char* out;
};

TEST(Rename, BuiltInTable) {
  const Case cases[] = {
      // Longer names come before their prefixes; word ends are not checked.
      {"Taanaline ships", "Vaeline ships"},
      {"Taanx", "Vaelx"},
      {"Taanic Taan", "Vaelic Vael"},
      {"Therataans", "Tharessis"},
      {"Klinshayan Klinshaya Klinshay", "Kreshan Kresh Kresh"},
      // Case of the match decides the case of the replacement.
      {"ALLIANCE", "CONCORD"},
      {"alliance", "concord"},
      {"AllIance", "Concord"},
      {"tAAN", "vael"},
      {"TaAN", "Vael"},
      {"TAAN'S", "VAEL'S"},
      {"KOKIERA", "KOKARA"},
      {"DAZORORUV", "HEALIX CENTER"},
      {"Quillmere", "the studio"},
      {"QUILLMERE", "THE STUDIO"},
      {"veltrane", "the War for the Orvane"},
      {"Veltrane Online rocks", "The War for the Orvane rocks"},
      {"Ryl'Atti", "Rhylani"},
      // Word starts.
      {"the Alliance's fleet", "the Concord's fleet"},
      {"Subalpine Alliance", "Subalpine Concord"},
      {"xAlliance", "xAlliance"},
      {"3Taan", "3Taan"},
      {"_Taan", "_Vael"},
      {"(Taan)", "(Vael)"},
      {"TaanTaan", "VaelTaan"},          // the match ends in a letter: no new word start
      {"\xC3\xA9Taan", "\xC3\xA9Vael"},  // after a multi-byte character
      // Short texts pass unchanged.
      {"Taa", "Taa"},
      {"", ""},
      {"Taan", "Vael"},
      // Nothing to rename.
      {"hello there, captain", "hello there, captain"},
  };
  for (const auto& c : cases) EXPECT_EQ(core::Rename(c.in), c.out) << "in: " << c.in;
}

TEST(Rename, TextWithZeroBytesIsKept) {
  std::string in("Taan\0Alliance", 13);
  EXPECT_EQ(core::Rename(in), std::string("Vael\0Concord", 12));
}

TEST(Rename, NoFileLeavesTableAlone) {
  core::RenameLoad(testing::TempDir() + "no-such-folder/");
  EXPECT_EQ(core::Rename("Alliance"), "Concord");
}

}  // namespace
