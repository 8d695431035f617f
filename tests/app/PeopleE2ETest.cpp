// The test scene's people in the real program with the classic look off: generated bodies of their races.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/support/Program.h"
#include "tests/support/WorldFixtures.h"

namespace {

TEST(EndToEndPeople, TestScenePeopleAreGeneratedBodies) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display (run under Xvfb)";
  const std::string dir = test::ProgramFolder("people");
  test::WriteBytes(dir + "data/no_classic.txt", "");  // makes the data folder too
  const int rc = test::Launch(
      dir, {"--noupdate", "--size", "640x400", "--scene", "100:0:2000:6400", "--screenshot", "p.png", "--frames", "20"},
      150);
  EXPECT_EQ(rc, 0);
  const std::string log = test::ReadFile(dir + "ovrn.log");
  // Body types 11013, 11015, 11016, 11019, and 11021 / 11022 beyond the race table, drawn as Terran.
  for (const char* body : {"Tokavi male", "Vael male", "Vael female", "Zhorun male", "Terran male", "Terran female"})
    EXPECT_NE(log.find(std::string("People 0.40: built ") + body + " "), std::string::npos) << body << "\n" << log;
  std::string missing;
  EXPECT_TRUE(test::InOrder(log, {"Graphics 0.25:", "People 0.40: built ", "Screenshot saved: p.png"}, &missing))
      << missing << "\n"
      << log;
  EXPECT_EQ(log.find("Shader error"), std::string::npos);
  EXPECT_EQ(log.find("Link error"), std::string::npos);
  const test::Image img = test::LoadPng(dir + "p.png");
  EXPECT_EQ(img.w, 640);
  EXPECT_EQ(img.h, 400);
  if (!HasFailure()) test::RemoveFolders();
}

}  // namespace
