// The table is process-wide, so loading a file lives in its own test program.
#include "core/Rename.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

class RenameLoadTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    const std::string dir = testing::TempDir() + "rename_load/";
    std::filesystem::create_directories(dir);
    std::ofstream f(dir + "rename.txt", std::ios::binary);
    f << "# comment\tIgnored\n"
         "Concord\tUnion\n"
         "Foo\tAlliance\n"
         "\tNoOldName\n"
         "NoTab\n"
         "\n"
         "Gizmo\tWidget\n"
         "Gizm\tShort\n"
         "Crlf\tOk\r\n"
         "Doohick\tWid\tget\n"
      << LongName() << "\tLong\n"
      << "Last\tFinal";  // no line end
    f.close();
    core::RenameLoad(dir);
  }
  static std::string LongName() { return "L" + std::string(700, 'a') + "b"; }
};

TEST_F(RenameLoadTest, FilePairsComeFirst) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"Concord", "Union"},
      {"Alliance", "Concord"},  // each position is rewritten once
      {"Foo!", "Alliance!"},    // the output is never matched again
      {"FOO!", "ALLIANCE!"},
      {"Gizmo", "Shorto"},      // a later line is tried before an earlier one
      {"Crlf!", "Ok!"},         // carriage return stripped
      {"Doohick", "Wid\tget"},  // further tabs belong to the new name
      {"Last", "Final"},
      {"# comment", "# comment"},
      {"NoTab", "NoTab"},
      {"Taan", "Vael"},  // built-in pairs still apply
      {LongName(), "Long"},
      // A long line is one pair, not several pieces.
      {std::string(190, 'a') + "b", std::string(190, 'a') + "b"},
  };
  for (const auto& c : cases) EXPECT_EQ(core::Rename(c.in), c.out) << "in: " << c.in.substr(0, 40);
}

}  // namespace
