/*
 * Checks how client settings travel between a text file of "key value" lines and the live
 * graphics, post-processing, sound and client blocks. Most tests put a file into a fresh folder,
 * call Load, look at the blocks or change them, then call Save and compare what is on disk. Load
 * has to come first, because it tells the window which folder Save writes to. It also publishes
 * some values into globals such as ui::g_uiScale, which outlive a single test. The frame cap test
 * at the end works without files.
 */
#include "app/SettingsWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "audio/Audio.h"
#include "render/base/PostFX.h"
#include "render/world/WorldView.h"
#include "rhi/Device.h"

namespace fs = std::filesystem;

namespace {

// The result ends in a slash because callers append file names to it directly. Removing the folder
// first keeps files of an earlier run out of the test, and the data subfolder must exist for the
// classic marker.
std::string Fresh(const std::string& name) {
  fs::path p = fs::path(testing::TempDir()) / ("settings_" + name);
  fs::remove_all(p);
  fs::create_directories(p / "data");
  return p.string() + "/";
}

// Binary mode keeps line endings as they are, so whole files can be compared exactly. A file that
// can't be opened reads as an empty string.
std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The temporary stream is closed at the end of the statement, so the text is on disk before the
// next line loads it. An existing file is replaced.
void Write(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

struct Blocks {
  render::WorldGfx gfx;
  render::PostFXSettings fx;
  audio::Audio mixer;
  ui::ClientSettings cs;
  ui::SettingsWindow win;
  void Load(const std::string& base) { win.Load(base, gfx, fx, mixer, cs); }
  bool Save() { return win.Save(gfx, fx, mixer, cs); }
};

// The saved form is part of the check: flags are 0 or 1 and scales have two decimals, while
// tree_dist is a float written without any.
const char* const kDefaultFile =
    "display 0\nview_w 0\nview_h 0\nfps_cap 0\nvsync 1\nbrightness 1.00\naniso 16\nmips 1\ncpu 0\n"
    "first_person 0\nbackdrop 1\ncam_speed 1.00\nfp_speed 1.00\nzoom_speed 1.00\ninvert_tilt 0\n"
    "invert_turn 0\nui_scale 1.00\ntext_scale 1.00\nchat_lines 7\nshow_fps 0\nmute_bg 0\nbattle_fx 1\n"
    "msaa 4\nbloom 1\nglow 0.90\nexposure 1.30\nssao 1\nshafts 1\nshadows 1\nshadow_size 2048\ngrass 1\n"
    "sea 1\ntree_dist 130\nshared_clock 0\ndeck_cutaway 1\nnew_people 1\nvolume 0.80\nmute 0\n"
    "effects 0.80\nambience 0.60\n";

TEST(Settings, DefaultsWriteFortyKeysInOrder) {
  std::string base = Fresh("defaults");
  Blocks b;
  b.Load(base);
  ASSERT_TRUE(b.Save());
  std::string text = Read(base + "ovrn_settings.txt");
  EXPECT_EQ(text, kDefaultFile);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 40);
  EXPECT_FALSE(fs::exists(base + "ovrn_settings.txt.tmp"));
}

// Each of the 40 values differs from its default, so a key that is lost on reading or writing
// shows up in the final comparison.
TEST(Settings, RoundTripKeepsEveryValue) {
  std::string base = Fresh("roundtrip");
  const std::string changed =
      "display 2\nview_w 1600\nview_h 900\nfps_cap 75\nvsync 0\nbrightness 1.25\naniso 3\nmips 0\ncpu 1\n"
      "first_person 1\nbackdrop 0\ncam_speed 1.60\nfp_speed 2.40\nzoom_speed 0.50\ninvert_tilt 1\n"
      "invert_turn 1\nui_scale 1.50\ntext_scale 1.15\nchat_lines 9\nshow_fps 1\nmute_bg 1\nbattle_fx 0\n"
      "msaa 8\nbloom 0\nglow 1.75\nexposure 0.40\nssao 0\nshafts 0\nshadows 0\nshadow_size 4096\ngrass 0\n"
      "sea 0\ntree_dist 61\nshared_clock 1\ndeck_cutaway 0\nnew_people 0\nvolume 0.25\nmute 1\n"
      "effects 0.10\nambience 1.00\n";
  Write(base + "ovrn_settings.txt", changed);
  Blocks b;
  b.Load(base);
  EXPECT_EQ(b.cs.viewW, 1600);
  EXPECT_EQ(b.cs.aniso, 3);
  EXPECT_EQ(b.cs.chatLines, 9);
  EXPECT_FLOAT_EQ(b.fx.brightness, 1.25f) << "brightness feeds the post-processing too";
  EXPECT_EQ(b.fx.msaa, 8);
  EXPECT_EQ(b.gfx.shadowSize, 4096);
  EXPECT_FLOAT_EQ(b.mixer.volume, 0.25f);
  EXPECT_TRUE(b.mixer.mute);
  EXPECT_FLOAT_EQ(ui::g_uiScale, 1.5f);
  EXPECT_EQ(ui::g_chatLines, 9);
  ASSERT_TRUE(b.Save());
  EXPECT_EQ(Read(base + "ovrn_settings.txt"), changed);
}

// The unknown key is skipped together with its number, and msaa ends at 0 because the later line
// wins. "off" is no number, so reading ends there and exposure keeps 1.3 instead of 2.0.
TEST(Settings, ReadingStopsAtABadPairAndTheLastDuplicateWins) {
  std::string base = Fresh("parse");
  Write(base + "ovrn_settings.txt", "unknown_key 5\nmsaa 2\nmsaa 0\nglow 1.5\nbloom off\nexposure 2.0\n");
  Blocks b;
  b.Load(base);
  EXPECT_EQ(b.fx.msaa, 0);
  EXPECT_FLOAT_EQ(b.fx.glow, 1.5f);
  EXPECT_TRUE(b.fx.bloom) << "the bad pair is not applied";
  EXPECT_FLOAT_EQ(b.fx.exposure, 1.3f) << "nothing after the bad pair is read";
}

// Values outside a range move to its nearest end: shadow_size 10 becomes 1024 and 100000 becomes
// 4096. 1e30 doesn't fit an int, so the limit has to apply before the conversion. NaN has no
// nearest end and leaves the default 7, and vsync 0.5 counts as on, though cutting it to an int
// would give 0.
TEST(Settings, ValuesAreClampedToTheirControls) {
  struct {
    const char* line;
    std::function<void(const Blocks&)> check;
  } cases[] = {
      {"shadow_size 100000", [](const Blocks& b) { EXPECT_EQ(b.gfx.shadowSize, 4096); }},
      {"shadow_size 10", [](const Blocks& b) { EXPECT_EQ(b.gfx.shadowSize, 1024); }},
      {"ui_scale 0", [](const Blocks& b) { EXPECT_FLOAT_EQ(b.cs.uiScale, 0.85f); }},
      {"view_w 99999", [](const Blocks& b) { EXPECT_EQ(b.cs.viewW, 3440); }},
      {"view_h -5", [](const Blocks& b) { EXPECT_EQ(b.cs.viewH, 0); }},
      {"fps_cap 1e30", [](const Blocks& b) { EXPECT_EQ(b.cs.fpsCap, 120); }},
      {"msaa -1e30", [](const Blocks& b) { EXPECT_EQ(b.fx.msaa, 0); }},
      {"chat_lines nan", [](const Blocks& b) { EXPECT_EQ(b.cs.chatLines, 7); }},
      {"tree_dist inf", [](const Blocks& b) { EXPECT_FLOAT_EQ(b.gfx.treeDist, 200); }},
      {"volume 3", [](const Blocks& b) { EXPECT_FLOAT_EQ(b.mixer.volume, 1); }},
      {"aniso 3", [](const Blocks& b) { EXPECT_EQ(b.cs.aniso, 3); }},
      {"vsync 0.5", [](const Blocks& b) { EXPECT_TRUE(b.cs.vsync); }},
      {"display 7.9", [](const Blocks& b) { EXPECT_EQ(b.cs.display, 2); }},
  };
  std::string base = Fresh("clamp");
  for (auto& c : cases) {
    Write(base + "ovrn_settings.txt", std::string(c.line) + "\n");
    // New blocks for each line, so a value from the previous case can't satisfy this one.
    Blocks b;
    b.Load(base);
    SCOPED_TRACE(c.line);
    c.check(b);
  }
}

TEST(Settings, EarlyReadsOnlyTheRestartKeys) {
  std::string base = Fresh("early");
  Write(base + "ovrn_settings.txt", "aniso 4\nmips 0\ncpu 1\nui_scale 2.0\nchat_lines 12\n");
  // Earlier tests may have left other values in these globals. They are set to something the file
  // doesn't ask for, so a change by Early would be seen.
  ui::g_uiScale = 1.0f;
  ui::g_chatLines = 7;
  ui::SettingsWindow::Early(base);
  EXPECT_EQ(rhi::g_aniso, 4);
  EXPECT_TRUE(rhi::g_noMips);
  ui::SettingsWindow::Start s = ui::SettingsWindow::InEffect();
  EXPECT_TRUE(s.done);
  EXPECT_EQ(s.aniso, 4);
  EXPECT_FALSE(s.mips);
  EXPECT_EQ(s.cpu, 1);
  EXPECT_FLOAT_EQ(ui::g_uiScale, 1.0f);
  EXPECT_EQ(ui::g_chatLines, 7);

  // Load later does not replace the values in effect for the run.
  Write(base + "ovrn_settings.txt", "aniso 8\nmips 1\n");
  Blocks b;
  b.Load(base);
  EXPECT_EQ(b.cs.aniso, 8);
  EXPECT_EQ(ui::SettingsWindow::InEffect().aniso, 4);

  // Without a file Early goes back to 16 and mips on, rather than keeping the 4 from the call
  // above.
  std::string empty = Fresh("early_none");
  ui::SettingsWindow::Early(empty);
  EXPECT_EQ(rhi::g_aniso, 16);
  EXPECT_FALSE(rhi::g_noMips);
}

// The classic look is stored as the absence of a marker file, not as a key. Saving false creates
// the marker, saving true removes it, and the second set of blocks proves that Load reads it from
// disk.
TEST(Settings, ClassicMarker) {
  std::string base = Fresh("marker");
  std::string marker = base + "data/no_classic.txt";
  Blocks b;
  b.Load(base);
  EXPECT_TRUE(b.cs.classic);
  b.cs.classic = false;
  ASSERT_TRUE(b.Save());
  EXPECT_TRUE(fs::exists(marker));

  Blocks again;
  again.Load(base);
  EXPECT_FALSE(again.cs.classic);
  again.cs.classic = true;
  ASSERT_TRUE(again.Save());
  EXPECT_FALSE(fs::exists(marker));
}

TEST(Settings, FailedWriteIsReportedAndKeepsTheOldFile) {
  std::string base = Fresh("fail");
  Blocks none;
  EXPECT_FALSE(none.Save()) << "nothing is written before Load";
  EXPECT_FALSE(fs::exists(base + "ovrn_settings.txt"));

  Blocks b;
  // Loading from a folder that doesn't exist is no error; only the save fails, and status carries
  // the reason.
  b.Load(base + "missing_dir/");
  EXPECT_FALSE(b.Save());
  EXPECT_NE(b.win.status.find("could not be saved"), std::string::npos) << b.win.status;

  // The temporary file is in the way: the old settings stay intact.
  Write(base + "ovrn_settings.txt", "msaa 2\n");
  fs::create_directories(base + "ovrn_settings.txt.tmp/x");
  Blocks c;
  c.Load(base);
  c.fx.msaa = 8;
  EXPECT_FALSE(c.Save());
  EXPECT_EQ(Read(base + "ovrn_settings.txt"), "msaa 2\n");
}

// A result of 0 means no cap of its own. With vsync on, 60 Hz needs none, but 144 Hz with no
// chosen cap is held to 120. A chosen cap of 30 stands, while 144 on a 144 Hz screen is left to
// vsync. An unknown rate (0) or an implausible one (1) gives 60 when vsync is off.
TEST(Settings, FrameCapRule) {
  struct {
    float hz;
    int cap;
    bool vsync;
    int want;
  } cases[] = {
      {60, 0, true, 0},       {60, 0, false, 60},     {144, 0, true, 120}, {144, 0, false, 120},
      {144, 144, true, 0},    {144, 144, false, 144}, {0, 0, false, 60},   {0, 0, true, 0},
      {59.94f, 0, false, 60}, {60, 30, true, 30},     {1, 0, false, 60},
  };
  for (auto& c : cases) {
    ui::ClientSettings cs;
    cs.fpsCap = c.cap;
    cs.vsync = c.vsync;
    EXPECT_EQ(ui::SettingsWindow::CapFpsFor(c.hz, cs), c.want) << c.hz << " Hz, cap " << c.cap << ", vsync " << c.vsync;
  }
}

}  // namespace
