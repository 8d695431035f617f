// The drawing half of the settings window, headless: tabs, presets, defaults, the status line and the file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/SettingsWindow.h"
#include "app/TestHooks.h"
#include "audio/Audio.h"
#include "core/Log.h"
#include "render/base/PostFX.h"
#include "render/world/WorldView.h"
#include "tests/support/ImGuiHarness.h"
#include "tests/support/Program.h"

namespace fs = std::filesystem;

namespace {

std::string Fresh(const std::string& name) {
  fs::path p = fs::path(testing::TempDir()) / ("settingswin_" + name);
  std::error_code ec;
  // The read-only test takes the write permission from its folder; if it stopped early, remove_all
  // would fail on the next run. The error code absorbs the usual case that the folder doesn't
  // exist yet.
  fs::permissions(p, fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(p, ec);
  fs::create_directories(p / "data");
  return p.string() + "/";
}

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The value of a key in the settings file's text, "" when absent.
std::string ValueOf(const std::string& file, const std::string& key) {
  // The trailing space keeps "mute" from matching "mute_bg", and the check below accepts a match
  // only at the start of a line. If the last line has no newline, substr simply takes the rest of
  // the text.
  const std::size_t at = file.find(key + " ");
  if (at == std::string::npos || (at > 0 && file[at - 1] != '\n')) return "";
  const std::size_t from = at + key.size() + 1;
  return file.substr(from, file.find('\n', from) - from);
}

// Holds one window with the blocks it edits and a headless ImGui to draw it. A test calls Load,
// then Tab, then Click or Pick, and looks at the blocks, win.status and the file. Tests may call
// Load again for a new folder, but the saves counter keeps running and has to be reset by hand.
class Window : public testing::Test {
 public:
  void SetUp() override {
    // The hook has to be set before the first frame, so that it runs ahead of each frame the tests
    // draw.
    h.beforeFrame = [] { ui::TestFrame(); };
    h.Frame();
  }
  void Load(const std::string& name, const std::string& file = "") {
    base = Fresh(name);
    if (!file.empty()) test::WriteFile(base + "ovrn_settings.txt", file);
    // Early must run on the same folder before Load. The status line compares the settings with
    // the values in effect, which would otherwise still be those of a previous test.
    ui::SettingsWindow::Early(base);  // the values in effect for this run
    win.Load(base, gfx, fx, mixer, cs);
    win.open = true;
  }
  // Asks for a tab; the tab bar shows it from the next frame on.
  void Tab(int tab) {
    win.requestedTab = tab;
    h.Frames(2, draw);
    // A failed ASSERT in a helper only leaves the helper. The test goes on, with the failure
    // recorded.
    ASSERT_EQ(win.tab, tab);
  }
  // Clicks a widget by its label; false when it was not found.
  bool Click(const std::string& label) {
    // One frame is drawn before the click is asked for, so that the widget is already there. The
    // twelve frames after it give the click time to be carried out and the window time to react.
    h.Frame(draw);
    ui::TestClick(label);
    for (int i = 0; i < 12; ++i) h.Frame(draw);
    // Success is read from the log, so it says that the widget was found and clicked, not that a
    // setting changed. Only the last six lines are searched; the callers check the effect
    // themselves.
    for (const std::string& l : core::LogTail(6))
      if (Has(l, "TESTCLICK " + label + " at")) return true;
    return false;
  }
  // Opens a combo and picks an item.
  bool Pick(const std::string& row, const std::string& item) { return Click("##" + row) && Click(item); }
  std::string File() const { return test::ReadFile(base + "ovrn_settings.txt"); }

  test::ImGuiHarness h{1600, 1000};
  std::string base;
  render::WorldGfx gfx;
  render::PostFXSettings fx;
  audio::Audio mixer;
  ui::ClientSettings cs;
  ui::SettingsWindow win;
  int saves = 0;  // frames in which Draw returned true
  // The lambda reads the members through this, so values a test changes directly are what the next
  // frame draws. It is declared after the members it uses.
  test::ImGuiHarness::Draw draw = [this] {
    if (win.Draw(nullptr, gfx, fx, mixer, cs, 1.0f, 60)) ++saves;
  };
};

// The outer index of rows is the tab number. Texts in braces are the current choices of combos and
// follow from the defaults, such as "{ Medium (2048) }" for shadow_size 2048 and "80" for a volume
// of 0.80.
TEST_F(Window, EachTabDrawsItsRows) {
  Load("tabs");
  const std::vector<std::vector<std::string>> rows = {
      {"Window mode", "{ Windowed maximized }", "3D view size", "{ Largest (fills the window) }", "Frame rate limit",
       "VSync", "Brightness", "Screen: 1920 x 1080, 60 Hz.", "F11 also switches full screen"},
      {"Presets:",
       "Low",
       "Ultra",
       "Renderer",
       "OpenGL (64-bit client)",
       "Anti-aliasing",
       "{ 4x - smooth edges (recommended) }",
       "Texture filtering",
       "{ 16x anisotropic (sharpest) }",
       "HD textures",
       "Always on",
       "Distant textures",
       "Shadow detail",
       "{ Medium (2048) }",
       "Graphic detail (distance)",
       "130 tiles",
       "Day and night",
       "Planet past the deck edge",
       "CPU cores",
       "ON RESTART",
       "LIVE"},
      {"Classic game options", "{ Classic (as the regular game) }", "Bloom (glow)", "Glow strength", "Exposure",
       "Ambient occlusion", "Light shafts", "Grass", "Animated sea", "Battle effects aboard ship"},
      {"Game volume", "80", "Mute the game", "Mute in the background", "Sound effects", "Ambience", "60",
       "Ctrl and = / - / 0 change the game volume anywhere in the game."},
      {"Camera mouse speed", "{ Normal }", "First-person mouse speed", "Invert mouse up/down", "Zoom speed",
       "First-person view", "Game keys", "/keybind in chat adds your own keys for commands.", "Mouse",
       "Right-click the floor", "walk there (Shift = run, Alt = crawl)", "F12 / PrintScreen",
       "screenshot (Screenshots folder)"},
      {"Interface size", "{ Automatic }", "Text size", "{ Normal }", "Chat lines on the HUD", "{ 7 (original) }",
       "Show frames a second", "Deck cutaway", "New people models"},
  };
  for (int t = 0; t < 6; ++t) {
    win.requestedTab = t;
    // This frame hands the request to the tab bar, and h.Text draws again to collect the text of
    // the tab now shown.
    h.Frame(draw);
    const std::string text = h.Text(draw);
    EXPECT_EQ(win.tab, t);
    EXPECT_EQ(win.requestedTab, -1) << "the request is cleared after the tab bar";
    for (const std::string& r : rows[static_cast<std::size_t>(t)]) EXPECT_TRUE(Has(text, r)) << t << ": " << r;
    for (const char* always : {"Orvane Wars - Settings", "Display", "Interface", "Defaults (this tab)", "Close"})
      EXPECT_TRUE(Has(text, always)) << t << ": " << always;
  }
  EXPECT_EQ(saves, 0) << "drawing alone saves nothing";
  EXPECT_FALSE(fs::exists(base + "ovrn_settings.txt"));
  EXPECT_FALSE(Has(h.Text(draw), "Windows display settings")) << "left to the system";
  // Closing only clears the open flag; the test keeps calling draw, which then must show nothing
  // of the window.
  ASSERT_TRUE(Click("Close"));
  EXPECT_FALSE(win.open);
  EXPECT_FALSE(Has(h.Text(draw), "Orvane Wars - Settings"));
}

// The expected values are compared as text from the saved file, so a preset has to reach both the
// blocks and the disk. Starting with mips 0 matters because all four presets must turn it back on.
TEST_F(Window, PresetsSetTheirRowAndMipsAndSave) {
  struct Case {
    const char* name;
    std::vector<std::pair<const char*, const char*>> keys;
  } cases[] = {
      {"Low",
       {{"msaa", "0"},
        {"aniso", "2"},
        {"shadows", "0"},
        {"shadow_size", "1024"},
        {"tree_dist", "60"},
        {"ssao", "0"},
        {"shafts", "0"},
        {"grass", "0"},
        {"sea", "0"},
        {"mips", "1"}}},
      {"Medium",
       {{"msaa", "2"},
        {"aniso", "4"},
        {"shadows", "1"},
        {"shadow_size", "1024"},
        {"tree_dist", "100"},
        {"ssao", "0"},
        {"shafts", "0"},
        {"grass", "1"},
        {"sea", "1"},
        {"mips", "1"}}},
      {"High",
       {{"msaa", "4"},
        {"aniso", "8"},
        {"shadows", "1"},
        {"shadow_size", "2048"},
        {"tree_dist", "130"},
        {"ssao", "1"},
        {"shafts", "1"},
        {"grass", "1"},
        {"sea", "1"},
        {"mips", "1"}}},
      {"Ultra",
       {{"msaa", "8"},
        {"aniso", "16"},
        {"shadows", "1"},
        {"shadow_size", "4096"},
        {"tree_dist", "200"},
        {"ssao", "1"},
        {"shafts", "1"},
        {"grass", "1"},
        {"sea", "1"},
        {"mips", "1"}}},
  };
  for (const Case& c : cases) {
    // Start from values no preset has.
    Load(std::string("preset_") + c.name, "mips 0\nmsaa 1\naniso 3\nshadow_size 3000\ntree_dist 77\nshadows 1\n");
    // Load leaves the counter alone, so without this the click of the previous preset would be
    // counted too. The value 1 below then shows that a preset changing ten keys saves once, not
    // once per key.
    saves = 0;
    Tab(1);
    ASSERT_TRUE(Click(c.name)) << c.name;
    EXPECT_EQ(saves, 1) << c.name;
    EXPECT_TRUE(cs.mips) << c.name;
    const std::string file = File();
    for (const auto& [key, value] : c.keys) EXPECT_EQ(ValueOf(file, key), value) << c.name << " " << key;
  }
}

// Each case can spoil the values of its tab and tell whether they are all back to the defaults.
// Every round spoils all six tabs, resets one through the button and then asks all six.
TEST_F(Window, DefaultsRestoreOnlyTheCurrentTab) {
  struct Case {
    int tab;
    std::function<void(Window&)> spoil;
    std::function<bool(const Window&)> restored;
  } cases[] = {
      {0,
       [](Window& w) {
         w.cs.display = 2;
         w.cs.viewW = 1280;
         w.cs.viewH = 720;
         w.cs.fpsCap = 30;
         w.cs.vsync = false;
         w.cs.brightness = 1.4f;
       },
       [](const Window& w) {
         // Brightness lives in two blocks, the client settings and the post-processing, and both
         // copies have to be back at 1.
         return w.cs.display == 0 && w.cs.viewW == 0 && w.cs.viewH == 0 && w.cs.fpsCap == 0 && w.cs.vsync &&
                w.cs.brightness == 1.0f && w.fx.brightness == 1.0f;
       }},
      {1,
       [](Window& w) {
         // The rows of this tab come from three blocks that other tabs use as well: cs.aniso is
         // reset here, while cs.viewW next to it belongs to tab 0. Replacing a whole block with a
         // new one would therefore undo other tabs.
         w.fx.msaa = 0;
         w.cs.aniso = 2;
         w.cs.mips = false;
         w.cs.cpu = 1;
         w.gfx.shadows = false;
         w.gfx.shadowSize = 4096;
         w.gfx.treeDist = 60;
         w.gfx.sharedClock = true;
         w.cs.backdrop = false;
       },
       [](const Window& w) {
         return w.fx.msaa == 4 && w.cs.aniso == 16 && w.cs.mips && w.cs.cpu == 0 && w.gfx.shadows &&
                w.gfx.shadowSize == 2048 && w.gfx.treeDist == 130 && !w.gfx.sharedClock && w.cs.backdrop;
       }},
      {2,
       [](Window& w) {
         w.cs.classic = false;
         w.fx.bloom = w.fx.ssao = w.fx.shafts = false;
         w.fx.glow = 0.2f;
         w.fx.exposure = 2.0f;
         w.gfx.grass = w.gfx.sea = false;
         w.cs.battleFx = false;
       },
       [](const Window& w) {
         return w.cs.classic && w.fx.bloom && w.fx.glow == 0.9f && w.fx.exposure == 1.3f && w.fx.ssao && w.fx.shafts &&
                w.gfx.grass && w.gfx.sea && w.cs.battleFx;
       }},
      {3,
       [](Window& w) {
         w.mixer.volume = 0.1f;
         w.mixer.effects = 0.2f;
         w.mixer.ambience = 0.3f;
         w.mixer.mute = true;
         w.cs.muteBg = true;
       },
       [](const Window& w) {
         return w.mixer.volume == 0.8f && w.mixer.effects == 0.8f && w.mixer.ambience == 0.6f && !w.mixer.mute &&
                !w.cs.muteBg;
       }},
      {4,
       [](Window& w) {
         w.cs.firstPerson = w.cs.invertTilt = w.cs.invertTurn = true;
         w.cs.camSpeed = w.cs.fpSpeed = w.cs.zoomSpeed = 2.4f;
       },
       [](const Window& w) {
         return !w.cs.firstPerson && !w.cs.invertTilt && !w.cs.invertTurn && w.cs.camSpeed == 1.0f &&
                w.cs.fpSpeed == 1.0f && w.cs.zoomSpeed == 1.0f;
       }},
      {5,
       [](Window& w) {
         w.cs.uiScale = 2.0f;
         w.cs.textScale = 1.3f;
         w.cs.chatLines = 20;
         w.cs.showFps = true;
         w.gfx.deckCutaway = w.gfx.newPeople = false;
       },
       [](const Window& w) {
         return w.cs.uiScale == 1.0f && w.cs.textScale == 1.0f && w.cs.chatLines == 7 && !w.cs.showFps &&
                w.gfx.deckCutaway && w.gfx.newPeople;
       }},
  };
  for (const Case& c : cases) {
    Load("defaults_" + std::to_string(c.tab));
    // Values are written straight into the blocks, past the widgets, so nothing is saved until the
    // button is clicked.
    for (const Case& other : cases) other.spoil(*this);
    saves = 0;
    Tab(c.tab);
    ASSERT_TRUE(Click("Defaults (this tab)")) << c.tab;
    EXPECT_EQ(saves, 1) << c.tab;
    EXPECT_EQ(win.status, "This tab is back to the defaults.") << c.tab;
    // Checks both directions at once: the chosen tab must be restored, and the other five must not
    // be.
    for (const Case& other : cases) EXPECT_EQ(other.restored(*this), other.tab == c.tab) << c.tab << " " << other.tab;
    // The save covers all settings, not just the tab shown. The spoiled 20 therefore reaches the
    // file unless tab 5, which owns this row, was the one reset.
    EXPECT_EQ(ValueOf(File(), "chat_lines"), c.tab == 5 ? "7" : "20") << "saved";
    if (c.tab == 5) { EXPECT_EQ(ui::g_chatLines, 7) << "published"; }
  }
}

// The restart message depends on whether the settings differ from those the run started with, not
// on the row changed last. The run starts at aniso 16: picking 8 brings the message, a later
// change of the live msaa keeps it, and going back to 16 clears it.
TEST_F(Window, StatusTellsWhetherARestartIsNeeded) {
  Load("status");
  Tab(1);
  ASSERT_TRUE(Pick("Anti-aliasing", "2x - faster"));
  EXPECT_EQ(fx.msaa, 2);
  EXPECT_EQ(win.status, "Saved.");
  ASSERT_TRUE(Pick("Texture filtering", "8x anisotropic"));
  EXPECT_EQ(cs.aniso, 8);
  EXPECT_EQ(win.status, "Saved. Settings marked ON RESTART change when the game is started again.");
  ASSERT_TRUE(Pick("Anti-aliasing", "8x - smoothest edges"));
  EXPECT_EQ(win.status, "Saved. Settings marked ON RESTART change when the game is started again.")
      << "still differs from the start";
  ASSERT_TRUE(Pick("Texture filtering", "16x anisotropic (sharpest)"));
  EXPECT_EQ(win.status, "Saved.");
  EXPECT_TRUE(Has(h.Text(draw), "Saved."));
  EXPECT_EQ(ValueOf(File(), "aniso"), "16");
  EXPECT_EQ(ValueOf(File(), "msaa"), "8");
}

// Neither 3 nor 9 is in its combo's list, so the combo falls back to showing its first item. That
// is display only: writing the shown item back would change the user's value merely by opening the
// tab.
TEST_F(Window, UnlistedValuesLoadAsTheyAreAndShowTheFirstItem) {
  Load("unlisted", "aniso 3\nchat_lines 9\n");
  EXPECT_EQ(cs.aniso, 3);
  EXPECT_EQ(cs.chatLines, 9);
  EXPECT_EQ(ui::g_chatLines, 9) << "published as read";
  Tab(1);
  EXPECT_TRUE(Has(h.Text(draw), "{ Bilinear (original) }"));
  Tab(5);
  EXPECT_TRUE(Has(h.Text(draw), "{ 7 (original) }"));
  EXPECT_EQ(cs.aniso, 3) << "showing changes nothing";
  EXPECT_EQ(cs.chatLines, 9);
  EXPECT_EQ(saves, 0);
}

// The fresh folder has no marker, so the run starts with the classic look. Enhanced then differs
// from the start and asks for a restart, and returning to classic takes the request back along
// with the marker.
TEST_F(Window, ClassicLookWritesAndRemovesTheMarker) {
  Load("classic");
  Tab(2);
  ASSERT_TRUE(Pick("Classic game options", "Enhanced (bloom, film colours)"));
  EXPECT_FALSE(cs.classic);
  EXPECT_TRUE(fs::exists(base + "data/no_classic.txt"));
  EXPECT_EQ(win.status, "Saved. Settings marked ON RESTART change when the game is started again.");
  ASSERT_TRUE(Pick("Classic game options", "Classic (as the regular game)"));
  EXPECT_TRUE(cs.classic);
  EXPECT_FALSE(fs::exists(base + "data/no_classic.txt"));
  EXPECT_EQ(win.status, "Saved.");
}

TEST_F(Window, AFailedSaveShowsItsReasonAndStillApplies) {
  Load("readonly");
  // The permission is taken away only after Load, which still had to create the folder. Reading
  // stays allowed, so the checks below can look inside.
  fs::permissions(base, fs::perms::owner_read | fs::perms::owner_exec);
  // Root writes into read-only folders: a folder in the way of the temporary file fails the save as well.
  if (geteuid() == 0) fs::create_directories(base + "ovrn_settings.txt.tmp/x");
  Tab(1);
  saves = 0;
  ASSERT_TRUE(Pick("Anti-aliasing", "2x - faster"));
  // Draw returns true because a setting changed, whether or not the file could be written. A
  // caller can't take it as proof of a successful save.
  EXPECT_EQ(saves, 1) << "the change holds for this run";
  EXPECT_EQ(fx.msaa, 2);
  EXPECT_TRUE(Has(win.status, "Settings could not be saved: ")) << win.status;
  const std::string text = h.Text(draw);
  EXPECT_TRUE(Has(text, "Settings could not be saved: ")) << text;
  EXPECT_FALSE(Has(text, "Saved.")) << text;
  EXPECT_FALSE(fs::exists(base + "ovrn_settings.txt"));
  // Gives the write permission back so that the folder can be deleted later.
  fs::permissions(base, fs::perms::owner_all);
}

TEST_F(Window, SlidersAndChecksAreLiveAndSaved) {
  Load("live");
  Tab(3);
  // The part after ## is an ImGui id that isn't drawn. It addresses the checkbox itself rather
  // than the text of its row.
  ASSERT_TRUE(Click("##Mute the game"));
  EXPECT_TRUE(mixer.mute);
  EXPECT_EQ(ValueOf(File(), "mute"), "1");
  Tab(5);
  ASSERT_TRUE(Pick("Chat lines on the HUD", "14"));
  // The globals follow at once, with no restart and no new Load. "150 %" becomes the factor 1.5
  // here and "1.50" in the file.
  EXPECT_EQ(ui::g_chatLines, 14);
  ASSERT_TRUE(Pick("Interface size", "150 %"));
  EXPECT_FLOAT_EQ(ui::g_uiScale, 1.5f);
  EXPECT_EQ(ValueOf(File(), "ui_scale"), "1.50");
}

}  // namespace
