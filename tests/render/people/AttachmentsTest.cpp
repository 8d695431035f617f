/*
 * Checks the text format that hangs extra models on body joints, from parsing through selection to
 * placement and drawing. The parsing tests pass text straight to ReadAttachments with a
 * FakeLoader, then look at the stored Attach records, the paths requested and the log lines. The
 * AttachmentFiles fixture instead writes files to a temporary folder and goes through
 * LoadAttachments with a fake device. PartsFor picks the records that fit a race and sex, and
 * AttachMatrix puts one on its joint. Log counts are part of the expected results, so the tests
 * that check them call Mark before loading.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/Log.h"
#include "render/people/HumanoidGL.h"
#include "tests/render/LogLines.h"
#include "tests/support/FakeDevice.h"
#include "tests/support/ModelFixtures.h"

namespace {

using render::HumanoidGL;

using logcheck::LogCount;
using logcheck::Mark;

// A model loader that records what it was asked for and fails for names containing "missing".
struct FakeLoader {
  // Both lists grow by one entry per call, before the outcome is decided, so a refused load is
  // recorded too.
  std::vector<std::string> paths, texDirs;
  HumanoidGL::ModelLoader Fn() {
    // The function keeps a pointer to this loader, so the FakeLoader has to outlive it.
    return [this](const std::string& path, const std::string& tex, render::Model& m) {
      paths.push_back(path);
      texDirs.push_back(tex);
      if (path.find("missing") != std::string::npos) return false;
      // The triangle count is the number of calls so far, refused ones included, so two loaded
      // models never look alike.
      m.triangles = static_cast<std::uint32_t>(paths.size());
      return true;
    };
  }
};

TEST(Attachments, ThePartsLineLoadsOnTheHead) {
  Mark();
  HumanoidGL h;
  FakeLoader load;
  // The folder "data/people" is put in front of the model name, while "data/tex" goes to the
  // loader unchanged.
  EXPECT_EQ(h.ReadAttachments("terran m head horn.vlm 0 0.1 0 90 1\n", "data/people/attachments.txt", "data/people",
                              "data/tex", load.Fn()),
            1);
  ASSERT_EQ(h.attachments.size(), 1u);
  const HumanoidGL::Attach& a = h.attachments[0];
  EXPECT_EQ(a.race, 0);
  EXPECT_EQ(a.sex, 0);
  EXPECT_EQ(a.bone, 4);
  EXPECT_EQ(a.x, 0);
  EXPECT_FLOAT_EQ(a.y, 0.1f);
  EXPECT_EQ(a.z, 0);
  // The file gives degrees and the record holds radians: 90 * pi / 180 = 1.5707964.
  EXPECT_FLOAT_EQ(a.rot, 1.5707964f);
  EXPECT_EQ(a.scale, 1);
  // The line ends after the scale, and without a hide column the mask is 0.
  EXPECT_EQ(a.hide, 0u);
  ASSERT_NE(a.model, nullptr);
  EXPECT_EQ(load.paths, std::vector<std::string>{"data/people/horn.vlm"});
  EXPECT_EQ(load.texDirs, std::vector<std::string>{"data/tex"});
  // Race and sex must both fit: the same race with sex 1 and the next race with sex 0 get nothing.
  EXPECT_EQ(h.PartsFor(0, 0).size(), 1u);
  EXPECT_TRUE(h.PartsFor(0, 1).empty());
  EXPECT_TRUE(h.PartsFor(1, 0).empty());
  EXPECT_EQ(LogCount("People 0.40: 1 attachment part(s) from data/people/attachments.txt"), 1);
}

TEST(Attachments, GoodAndBadLines) {
  Mark();
  // Line numbers are physical: comments and blank lines count.
  const std::string text =
      "# race sex bone model x y z deg scale [hide]\n"    // 1
      "\n"                                                // 2
      "Terran m head a.vlm 0 0 0 0 1\n"                   // 3 unknown race (keys are lower case)
      "* * chest b.vlm 0.5 -1e-2 2 -45 0.5 tunic,hair\n"  // 4 every body
      "vael f wing c.vlm 0 0 0 0 1\n"                     // 5 unknown bone
      "vael f head d.vlm 0 0 0 0\n"                       // 6 short
      "vael f head e.vlm 0 nan 0 0 1\n"                   // 7 NaN
      "vael f head f.vlm 0 0 inf 0 1\n"                   // 8 infinity
      "vael f head g.vlm 0 0 0 1e40 1\n"                  // 9 out of range
      "vael f head h.vlm 0 0 0 12x 1\n"                   // 10 not a number
      "vael f tail2 i.vlm 1 2 3 180 2 wings,horn,glow\n"  // 11 unknown hide name ignored
      "vael x hand_r missing.vlm 0 0 0 0 1\n"             // 12 model fails
      "   \t\r\n"                                         // 13 blank
      "zhorun mf pelvis j.vlm 0 0 0 0 1 skin\r\n"         // 14 sex "mf" is any; CRLF ends
      "   # indented comment\n";                          // 15
  HumanoidGL h;
  FakeLoader load;
  EXPECT_EQ(h.ReadAttachments(text, "att.txt", "m", "t", load.Fn()), 3);
  EXPECT_EQ(LogCount("People: attachments.txt line 3: unknown race Terran"), 1);
  EXPECT_EQ(LogCount("People: attachments.txt line 5: unknown bone wing"), 1);
  // These five share one message. 1e40 does not fit a float, and "12x" must be refused as a whole
  // instead of being read as 12.
  for (int line : {6, 7, 8, 9, 10})
    EXPECT_EQ(LogCount("People: attachments.txt line " + std::to_string(line) + " unreadable"), 1) << line;
  EXPECT_EQ(LogCount("People: attachment missing.vlm failed to load"), 1);
  // White space alone, or white space before a comment sign, must be skipped without a message.
  EXPECT_EQ(LogCount("People: attachments.txt line 13"), 0);
  EXPECT_EQ(LogCount("People: attachments.txt line 15"), 0);
  EXPECT_EQ(LogCount("People 0.40: 3 attachment part(s) from att.txt"), 1);
  EXPECT_EQ(load.paths, (std::vector<std::string>{"m/b.vlm", "m/i.vlm", "m/missing.vlm", "m/j.vlm"}));

  ASSERT_EQ(h.attachments.size(), 3u);
  const HumanoidGL::Attach& all = h.attachments[0];
  EXPECT_EQ(all.race, -1);
  EXPECT_EQ(all.sex, -1);
  EXPECT_EQ(all.bone, 2);
  EXPECT_FLOAT_EQ(all.y, -0.01f);
  EXPECT_FLOAT_EQ(all.rot, -45 * 3.1415927f / 180);
  // Each hide name sets the bit of its body zone: tunic is 8 and hair is 2, giving 256 + 4 = 260.
  EXPECT_EQ(all.hide, (1u << 8) | (1u << 2));
  const HumanoidGL::Attach& tail = h.attachments[1];
  EXPECT_EQ(tail.race, render::RaceFromKey("vael"));
  EXPECT_EQ(tail.sex, 1);
  EXPECT_EQ(tail.bone, 19);
  // Three names give two bits, 64 + 4096, because the unknown one adds nothing and the line is
  // still accepted.
  EXPECT_EQ(tail.hide, (1u << 6) | (1u << 12));
  EXPECT_EQ(tail.scale, 2);
  const HumanoidGL::Attach& pelvis = h.attachments[2];
  EXPECT_EQ(pelvis.sex, -1);
  EXPECT_EQ(pelvis.bone, 0);
  EXPECT_EQ(pelvis.hide, 1u);

  // PartsFor in file order; "*" "*" matches every body.
  const int vael = render::RaceFromKey("vael"), zhorun = render::RaceFromKey("zhorun");
  // PartsFor returns pointers into h.attachments, so the comparison is by address and holds only
  // while that vector is left alone.
  EXPECT_EQ(h.PartsFor(vael, 1), (std::vector<const HumanoidGL::Attach*>{&all, &tail}));
  EXPECT_EQ(h.PartsFor(vael, 0), (std::vector<const HumanoidGL::Attach*>{&all}));
  EXPECT_EQ(h.PartsFor(zhorun, 0), (std::vector<const HumanoidGL::Attach*>{&all, &pelvis}));
  for (int r = 0; r < 10; ++r)
    for (int s = 0; s < 2; ++s) EXPECT_EQ(h.PartsFor(r, s).front(), &all);
}

TEST(Attachments, ModelNamesStayInTheModelFolder) {
  Mark();
  // Each name holds a slash, a backslash, a colon or two dots in a row. "x..vlm" shows that the
  // dots are refused even inside a plain file name.
  const char* const kNames[] = {"../up.vlm", "a/b.vlm", "a\\b.vlm", "c:x.vlm", "x..vlm", "/abs.vlm"};
  HumanoidGL h;
  FakeLoader load;
  std::string text;
  for (const char* n : kNames) text += std::string("* * head ") + n + " 0 0 0 0 1\n";
  text += "* * head plain.vlm 0 0 0 0 1\n";
  EXPECT_EQ(h.ReadAttachments(text, "f", "models", "t", load.Fn()), 1);
  // The refused names never reach the loader, yet they log the same message as a model that failed
  // to load.
  EXPECT_EQ(load.paths, std::vector<std::string>{"models/plain.vlm"});
  for (const char* n : kNames) EXPECT_EQ(LogCount(std::string("People: attachment ") + n + " failed to load"), 1) << n;
}

// Gives each test a folder named after it, so two tests of this fixture do not share files, and
// keeps a fake device installed while the test runs.
class AttachmentFiles : public testing::Test {
 protected:
  void SetUp() override {
    Mark();
    dir_ = std::filesystem::temp_directory_path() /
           ("people_att_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    // A run that ended before TearDown may have left files behind, and they would change what is
    // loaded.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_ / "people");
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  // Binary mode keeps the bytes of a model as they are. The stream is a temporary, so the file is
  // flushed and closed when the statement ends, before a test reads it.
  void Write(const std::string& rel, const std::string& bytes) { std::ofstream(dir_ / rel, std::ios::binary) << bytes; }

  std::filesystem::path dir_;
  // The device is declared before install_, which takes its address; members are destroyed in
  // reverse order, so the device outlives the installation.
  test::FakeDevice dev_;
  test::Install install_{&dev_};
};

TEST_F(AttachmentFiles, ReadsTheFileAndItsModels) {
  test::VlmPart part;
  test::AddBox(part, {0, 0, 0}, {0.05f, 0.05f, 0.05f});
  Write("people/crest.vlm", test::VlmBytes('1', {-0.05f, -0.05f, -0.05f}, {0.05f, 0.05f, 0.05f}, {part}));
  Write("people/attachments.txt",
        "# crests\nkresh * head crest.vlm 0 0.12 0 0 1.5 hair\nkresh * head gone.vlm 0 0 0 0 1\n");
  const std::string file = (dir_ / "people/attachments.txt").string(), folder = (dir_ / "people").string();
  HumanoidGL h;
  // The second line names a model that was not written to the folder, so one part loads and the
  // other is only logged.
  EXPECT_EQ(h.LoadAttachments(file, folder, folder), 1);
  ASSERT_EQ(h.attachments.size(), 1u);
  ASSERT_EQ(h.attachments[0].model->parts.size(), 1u);
  // A box has six faces of two triangles.
  EXPECT_EQ(h.attachments[0].model->triangles, 12u);
  EXPECT_EQ(LogCount("People: attachment gone.vlm failed to load"), 1);
  EXPECT_EQ(LogCount("People 0.40: 1 attachment part(s) from " + file), 1);

  // Its hide mask reaches the colour pass of those bodies only.
  const std::uint32_t prog = dev_.CreateProgram("vs", "fs", "people");
  h.SetPrograms(prog, 0);
  dev_.UseProgram(prog);
  const int kresh = render::RaceFromKey("kresh");
  const Mat4 one{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
  h.Draw(kresh, 1, {}, {}, one, one, false);
  // Hair is bit 2, so the mask is 1 << 2 = 4. The second body has no matching part and must bring
  // the uniform back to 0, which shows that the mask does not carry over from the draw before.
  EXPECT_EQ(*dev_.Uniform(prog, "uHide"), std::vector<float>{4});
  h.Draw(0, 1, {}, {}, one, one, false);
  EXPECT_EQ(*dev_.Uniform(prog, "uHide"), std::vector<float>{0});
}

// The people folder exists but the file does not, which gives 0 parts and no summary line.
TEST_F(AttachmentFiles, MissingFileLoadsNothingSilently) {
  HumanoidGL h;
  const std::string file = (dir_ / "people/attachments.txt").string();
  EXPECT_EQ(h.LoadAttachments(file, "m", "t"), 0);
  EXPECT_TRUE(h.attachments.empty());
  EXPECT_EQ(LogCount("attachment part(s) from " + file), 0);
}

TEST(Attachments, PlacementFollowsTheJoint) {
  const render::Skeleton sk = render::BuildBody(render::kRaces[0], 0, 0).skeleton;
  Mat4 skins[render::kJoints];
  render::ComputeSkin(sk, render::kRaces[0], {}, skins);
  HumanoidGL::Attach a;
  a.bone = 4;
  a.x = 0.02f;
  a.y = 0.1f;
  a.rot = 1.5707964f;
  a.scale = 2;
  // The translation sits in elements 12 to 14, so this matrix moves a point by 5 in x and -3 in z
  // and turns nothing.
  const Mat4 model{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 0, -3, 1}};
  const Mat4 m = render::AttachMatrix(a, sk, skins, model);
  // The model point (1, 0, 0): scaled to 2, turned a quarter about y to (0, 0, -2), offset, then the head frame.
  const Mat4 head = render::BoneWorld(sk, skins, 4);
  // The offset z keeps its default of 0, so lz is just the turned and scaled point: -2.
  const float lx = 0.02f, ly = 0.1f, lz = -2;
  const float want[3] = {head.m[0] * lx + head.m[4] * ly + head.m[8] * lz + head.m[12] + 5,
                         head.m[1] * lx + head.m[5] * ly + head.m[9] * lz + head.m[13],
                         head.m[2] * lx + head.m[6] * ly + head.m[10] * lz + head.m[14] - 3};
  // The matrix times the point (1, 0, 0) is its first column plus its translation column.
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(m.m[i] + m.m[12 + i], want[i], 1e-5f) << i;
  // The joint index is clamped like BoneWorld's.
  a.bone = 40;
  const Mat4 clamped = render::AttachMatrix(a, sk, skins, model);
  a.bone = 19;
  const Mat4 last = render::AttachMatrix(a, sk, skins, model);
  // Joint 19 is the last one, so 40 must give its matrix exactly, with no tolerance.
  for (int i = 0; i < 16; ++i) EXPECT_EQ(clamped.m[i], last.m[i]);
}

}  // namespace
