/*
 * Tests the helpers that run at start-up by writing small files into a new folder, calling one
 * helper on them and comparing the result with the expected value. Fresh empties and names a
 * folder for a test, and Write replaces a file in it, so the cases of a table can reuse one path.
 * The font tests also need a Dear ImGui context and read the end of the shared log, where a marker
 * line written before the call tells which messages belong to the case.
 */
#include "app/Startup.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// The returned path ends in a slash, so callers append file names directly. What an earlier run
// left is removed first.
std::string Fresh(const std::string& name) {
  fs::path p = fs::path(testing::TempDir()) / ("startup_" + name);
  fs::remove_all(p);
  fs::create_directories(p);
  return p.string() + "/";
}

// The stream is a temporary, closed at the end of its statement, so the text is on disk before the
// mode changes. The default of 0600 matters for the autologin tests, since a file others can read
// is refused.
void Write(const std::string& path, const std::string& text, mode_t mode = 0600) {
  std::ofstream(path, std::ios::binary) << text;
  ::chmod(path.c_str(), mode);
}

TEST(Startup, BaseFolderChoice) {
  // Each base lies one level down so that its "../newclient/" is its own.
  std::string a = Fresh("base_own") + "bin/";
  fs::create_directories(a + "data/maps");
  fs::create_directories(a + "../newclient/data/maps");
  EXPECT_EQ(app::ChooseBase(a), a) << "own data/maps wins";

  std::string b = Fresh("base_new") + "bin/";
  // On a POSIX system "bin/../newclient" resolves only while "bin" exists, so that folder is made
  // before the path through it is used.
  fs::create_directories(b);
  fs::create_directories(b + "../newclient/data/maps");
  // The result is compared as text: the ".." stays in it and is not resolved.
  EXPECT_EQ(app::ChooseBase(b), b + "../newclient/");

  std::string c = Fresh("base_none") + "bin/";
  fs::create_directories(c);
  // With no maps in either place the program's own folder is the answer.
  EXPECT_EQ(app::ChooseBase(c), c);

  // A plain file named maps counts as well.
  std::string d = Fresh("base_file") + "bin/";
  fs::create_directories(d + "data");
  Write(d + "data/maps", "");
  EXPECT_EQ(app::ChooseBase(d), d);
}

// The expected scales fit the smaller of the content scale and height / 800, but at least 0.75:
// content 2 at height 900 gives 900 / 800 = 1.125, and height 1 gives 0.75. A content scale of
// zero or less counts as 1, and a height of 0 sets no limit.
TEST(Startup, ScaleRule) {
  struct {
    float content;
    int height;
    float scale;
  } cases[] = {
      {2.0f, 900, 1.125f}, {2.0f, 600, 0.75f}, {1.0f, 1600, 1.0f}, {0.0f, 0, 1.0f},
      {-1.0f, 0, 1.0f},    {1.5f, 0, 1.5f},    {1.0f, 1, 0.75f},
  };
  for (auto& c : cases)
    EXPECT_FLOAT_EQ(app::DisplayScale(c.content, c.height), c.scale) << c.content << " " << c.height;
  // A size of 0 means none was asked for and the default is scaled: 1280 * 0.75 = 960 wide, 800 *
  // 1.5 = 1200 high. A given size is kept whatever the scale.
  EXPECT_EQ(app::WindowWidth(0, 0.75f), 960);
  EXPECT_EQ(app::WindowHeight(600, 0.75f), 600);
  EXPECT_EQ(app::WindowWidth(1600, 1.125f), 1600);
  EXPECT_EQ(app::WindowHeight(0, 1.5f), 1200);
}

// Only the first line counts, without its trailing blanks. If it is blank the default is used,
// even when the second line holds an address.
TEST(Startup, ServerIpTrimmingAndDefault) {
  std::string dir = Fresh("ip");
  struct {
    const char* text;
    const char* want;
  } cases[] = {
      {"10.0.0.5  \r\nnext\n", "10.0.0.5"}, {"", "127.0.0.1"},
      {"   \n10.0.0.6\n", "127.0.0.1"},     {"host.example\n", "host.example"},
      {"no newline", "no newline"},
  };
  for (auto& c : cases) {
    Write(dir + "server_ip.txt", c.text);
    EXPECT_EQ(app::ReadServerIp(dir + "server_ip.txt"), c.want) << c.text;
  }
  EXPECT_EQ(app::ReadServerIp(dir + "missing.txt"), "127.0.0.1");
  Write(dir + "server_ip.txt", std::string(300, 'a'));
  // An overlong line is cut to 127 characters, not replaced by the default.
  EXPECT_EQ(app::ReadServerIp(dir + "server_ip.txt").size(), 127u);

  ASSERT_TRUE(app::SaveServerIp(dir, "192.168.1.9"));
  std::ifstream in(dir + "server_ip.txt", std::ios::binary);
  // The extra parentheses keep this from being parsed as a function declaration.
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(all, "192.168.1.9\n");
}

// The lines are the login text, the index and the seconds until quitting. Blank or absent second
// and third lines give 0 and 60, while a written 0 for the quit time is kept as 0.
TEST(Startup, AutologinLines) {
  std::string dir = Fresh("auto");
  std::string path = dir + "autologin.txt";
  struct {
    const char* text;
    bool found;
    const char* first;
    int index;
    double quit;
  } cases[] = {
      {"kim:secret\n", true, "kim:secret", 0, 60},
      {"kim:secret", true, "kim:secret", 0, 60},
      {"kim:secret\r\n2\r\n15\r\n", true, "kim:secret", 2, 15},
      {"kim:secret\n\n\n", true, "kim:secret", 0, 60},
      {"kim:secret\n1\n0\n", true, "kim:secret", 1, 0},
      {"\n3\n10\n", false, "", 0, 60},
      {"", false, "", 0, 60},
  };
  for (auto& c : cases) {
    Write(path, c.text);
    app::AutoLogin a = app::ReadAutoLogin(path);
    SCOPED_TRACE(c.text);
    EXPECT_EQ(a.found, c.found);
    EXPECT_FALSE(a.refused);
    EXPECT_EQ(a.text, c.first);
    // Index and quit time are compared only when a login was found, so those columns of the other
    // rows are not tested.
    if (c.found) {
      EXPECT_EQ(a.index, c.index);
      EXPECT_DOUBLE_EQ(a.quitAfter, c.quit);
    }
  }

  // A long first line is cut and does not spill into the index line.
  Write(path, std::string(250, 'x') + "\n4\n");
  app::AutoLogin a = app::ReadAutoLogin(path);
  EXPECT_EQ(a.text.size(), 199u);
  EXPECT_EQ(a.index, 4);

  EXPECT_FALSE(app::ReadAutoLogin(dir + "none.txt").found);
}

TEST(Startup, AutologinReadableByOthersIsRefused) {
  std::string path = Fresh("auto_perm") + "autologin.txt";
  // 0640 lets only the group read, 0604 only others, 0644 both: either bit alone is enough for a
  // refusal, and no login text is handed out.
  for (mode_t mode : {0644, 0640, 0604}) {
    Write(path, "kim:secret\n", mode);
    app::AutoLogin a = app::ReadAutoLogin(path);
    EXPECT_TRUE(a.refused) << std::oct << mode;
    EXPECT_FALSE(a.found);
    EXPECT_EQ(a.text, "");
  }
  // Last in the test, because an ordinary user could not open the file for writing again after
  // 0400.
  Write(path, "kim:secret\n", 0400);
  EXPECT_TRUE(app::ReadAutoLogin(path).found);
}

// The first colon splits, so a password may hold more of them. With a colon each part is cut to 63
// characters; without one the whole text is the account, cut to 60.
TEST(Startup, AutoTextSplit) {
  struct {
    std::string text, account, password;
  } cases[] = {
      {"kim:secret", "kim", "secret"},
      {"kim:se:cret", "kim", "se:cret"},
      {"kim:", "kim", ""},
      {":pw", "", "pw"},
      {std::string(70, 'a'), std::string(60, 'a'), ""},
      {std::string(80, 'a') + ":" + std::string(80, 'b'), std::string(63, 'a'), std::string(63, 'b')},
  };
  for (auto& c : cases) {
    // Filled beforehand so that an empty part shows up as overwritten, not as left alone.
    std::string account = "old", password = "old";
    app::SplitAutoText(c.text, account, password);
    EXPECT_EQ(account, c.account) << c.text;
    EXPECT_EQ(password, c.password) << c.text;
  }
}

TEST(Startup, LastAccount) {
  std::string dir = Fresh("last");
  Write(dir + "last_account.txt", "captain\r\n");
  EXPECT_EQ(app::ReadLastAccount(dir + "last_account.txt"), "captain");
  Write(dir + "last_account.txt", std::string(100, 'c') + "\n");
  EXPECT_EQ(app::ReadLastAccount(dir + "last_account.txt").size(), 63u);
  EXPECT_EQ(app::ReadLastAccount(dir + "nothing.txt"), "");
}

}  // namespace

#include "render/base/PostFX.h"
#include "render/world/WorldView.h"

namespace {

TEST(Startup, GraphicsSwitches) {
  std::string dir = Fresh("gfx");
  // Values beyond the range are pulled to its limit, 100000 to 4096 and hour 30 to 24. The unknown
  // name "other" does not make the call fail.
  Write(dir + "graphics.txt",
        "ssao 0\nshafts 0\nshadows 0\ngrass 0\nwater 0\nshadowsize 100000\ntreedist 75\nhour 30\nother 1\n");
  render::PostFXSettings fx;
  render::WorldGfx g;
  ASSERT_TRUE(app::ReadGraphics(dir + "graphics.txt", fx, g));
  EXPECT_FALSE(fx.ssao || fx.shafts || g.shadows || g.grass || g.sea);
  EXPECT_EQ(g.shadowSize, 4096);
  EXPECT_FLOAT_EQ(g.treeDist, 75);
  EXPECT_FLOAT_EQ(g.hour, 24);

  // 1e39 is too large for a float. The pair "ssao x" has no number, so "shafts 0" after it is
  // never applied, yet the call still returns true; false is expected for the missing file.
  Write(dir + "graphics.txt", "hour -3\nshadowsize nan\ntreedist 1e39\nssao x\nshafts 0\n");
  render::PostFXSettings fx2;
  render::WorldGfx g2;
  ASSERT_TRUE(app::ReadGraphics(dir + "graphics.txt", fx2, g2));
  EXPECT_FLOAT_EQ(g2.hour, -1);
  EXPECT_EQ(g2.shadowSize, 1024);
  EXPECT_FLOAT_EQ(g2.treeDist, 200);
  EXPECT_TRUE(fx2.shafts) << "reading stops at the bad pair";

  EXPECT_FALSE(app::ReadGraphics(dir + "none.txt", fx2, g2));
}

}  // namespace

#include <iterator>
#include <vector>

#include "app/Lifecycle.h"
#include "core/Log.h"
#include "imgui.h"
#include "tests/support/FontFixtures.h"

namespace {

std::string ReadBytes(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// The program's own font reaches Dear ImGui only when it passes the check every login font gets; a bad one is
// logged once and the atlas still builds.
TEST(Startup, MainFontIsCheckedBeforeTheAtlasReadsIt) {
  const std::string dir = Fresh("fonts");
  const std::string good = ReadBytes("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
  ASSERT_GT(good.size(), 100000u);
  // Compact outlines: the outline table renamed "CFF " under the "OTTO" signature.
  std::string cff = good;
  cff.replace(0, 4, "OTTO");
  // A font file starts with 12 bytes, the table count in bytes 4 and 5 with the high byte first,
  // then 16 bytes for each table. With 20 tables the directory ends at 12 + 320 = 332.
  const std::size_t dirEnd = 12 + 16 * ((static_cast<unsigned char>(cff[4]) << 8) | static_cast<unsigned char>(cff[5]));
  const std::size_t glyf = cff.find("glyf", 12);
  // Fails too when the name is not found, as npos is the largest value. A match beyond the
  // directory would be glyph data, not the table's entry.
  ASSERT_LT(glyf, dirEnd);
  cff.replace(glyf, 4, "CFF ");
  struct Case {
    const char* name;
    std::string bytes;  // empty: no file
    bool added;
  } cases[] = {
      {"missing.ttf", "", false},
      {"garbage.ttf", std::string(4096, 'x'), false},
      {"cut.ttf", good.substr(0, good.size() / 2), false},
      {"cff.ttf", cff, false},
      {"good.ttf", good, true},
  };
  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  for (const Case& c : cases) {
    if (!c.bytes.empty()) Write(dir + c.name, c.bytes);
    core::Log("TEST: font %s", c.name);
    ImFont* f = app::AddCheckedFont(io, dir + c.name, 18, true);
    EXPECT_EQ(f != nullptr, c.added) << c.name;
    std::vector<std::string> said;
    bool after = false;
    // The tail can still hold lines of the case before, so messages count only after this case's
    // own marker. The first 10 characters of a line are its prefix and are cut off before
    // comparing.
    for (const std::string& l : core::LogTail(4)) {
      if (l.find("TEST: font ") != std::string::npos) after = l.substr(10) == std::string("TEST: font ") + c.name;
      if (after && l.find("Font: ") != std::string::npos) said.push_back(l.substr(10));
    }
    // A missing file is passed over silently; a file that is present but unusable must be logged
    // exactly once.
    if (c.added || c.bytes.empty())
      EXPECT_TRUE(said.empty()) << c.name;
    else
      EXPECT_EQ(said,
                std::vector<std::string>{"Font: " + dir + c.name + " is not a usable TrueType font - default font"})
          << c.name;
  }
  EXPECT_EQ(io.Fonts->Fonts.Size, 1) << "only the good file reached the atlas";
  ImGui::DestroyContext();
}

// A FIFO or a huge file in the font's place is not read: start-up goes on at once with the next font, and says why.
TEST(Startup, MainFontThatIsAFifoOrTooBigIsPassedOverAtOnce) {
  const std::string dir = Fresh("fontplace");
  const std::string fifo = dir + "fifo.ttf", big = dir + "big.ttf";
  ASSERT_TRUE(test::MakeFifo(fifo));
  ASSERT_TRUE(test::MakeOversizedFont("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", big));
  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  for (const std::string& path : {fifo, big}) {
    core::Log("TEST: font place %s", path.c_str());
    ImFont* f = nullptr;
    // Opening a FIFO for reading normally blocks until a writer comes, so the call is run under a
    // check that it returns without waiting.
    EXPECT_TRUE(test::ReturnsWithoutWaiting([&] { f = app::AddCheckedFont(io, path, 18, true); }, {fifo})) << path;
    EXPECT_EQ(f, nullptr) << path;
    // Two lines are the marker and the message right after it, the newest last.
    const std::vector<std::string> tail = core::LogTail(2);
    ASSERT_EQ(tail.size(), 2u);
    EXPECT_NE(tail[1].find("Font: " + path + " is not a usable TrueType font - default font"), std::string::npos)
        << tail[1];
  }
  EXPECT_EQ(io.Fonts->Fonts.Size, 0);
  ImGui::DestroyContext();
  std::filesystem::remove_all(dir);
}

}  // namespace
