// The actions list and the bug report window in the headless interface harness: the command file and its usage
// split, what the buttons, the argument form and the report keys say, the search, the recent list, the columns,
// and steady frames without allocations.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "core/Log.h"
#include "imgui.h"
#include "tests/support/CountingNew.h"
#include "tests/support/ImGuiHarness.h"
#include "tests/support/WindowRig.h"
#include "tests/ui/base/Shown.h"
#include "ui/hud/ActionsPanel.h"
#include "ui/hud/Commands.h"
#include "ui/panels/GamePanels.h"

namespace {

using Rows = std::vector<std::string>;

// Mixes good entries with odd ones: a number among the areas, a string among the commands, a
// repeated key, a control byte and "gm" values of several types. The string still takes a place,
// which makes nine commands, and the number 7 still counts as one of four areas.
const char* kFixture = R"({
  "version": 3,
  "areas": ["Social", 7, "Items", "Admin"],
  "commands": [
    {"cmd": "who", "area": "Social", "usage": "who", "note": "who is on", "gm": 0},
    {"cmd": "tell", "area": "Social", "usage": "tell <name> <text>", "note": "a private line", "gm": ""},
    {"cmd": "give", "area": "Items", "usage": "give [player] <item|all>", "note": "", "gm": null},
    "not an object",
    {"cmd": "kick", "area": "Admin", "usage": "kick", "note": "tell them to leave", "gm": true},
    {"cmd": "whisper", "area": "Items", "usage": "whisper <text>", "note": "like TELL, but quieter", "gm": 2},
    {"cmd": "many", "cmd": "second", "area": 5, "usage": "many a b c d e f g h i j", "gm": "x"},
    {"cmd": "pi\u0007ng", "area": "Social", "usage": "ping", "gm": []},
    {"cmd": "odd", "area": "Social", "usage": "odd <%s%s%n>", "note": "%s%s%n", "gm": [1]}
  ]
})";

// The process id in the name keeps test programs running at the same time apart. Within one
// process the same name gives the same folder again, and a folder that already exists is fine.
std::string Folder(const std::string& name) {
  const std::string dir =
      (std::filesystem::temp_directory_path() / ("ovrn_actions_" + name + "_" + std::to_string(::getpid()))).string() +
      "/";
  std::filesystem::create_directories(dir);
  return dir;
}

std::string WriteCommands(const std::string& name, const std::string& text) {
  const std::string dir = Folder(name);
  // "wb" empties a file left from before and writes the bytes as they are, so the broken and odd
  // texts arrive unchanged.
  std::FILE* f = std::fopen((dir + "commands.json").c_str(), "wb");
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
  return dir;
}

bool Logged(const std::string& line) {
  // Matches a part of a line, so whatever the log puts before the text does not matter.
  for (const std::string& l : core::LogTail(200))
    if (l.find(line) != std::string::npos) return true;
  return false;
}

// Labels of the command buttons (their text before the "###cmd" id) and of the recent ones.
std::vector<std::string> Labels(const test::ImGuiHarness& h) {
  std::vector<std::string> out;
  // Recent buttons end in "###r" instead. rfind then finds nothing and substr keeps the whole
  // label, so a recent "/who" would appear as "/who###r" and not pass for a list button.
  for (const auto& it : h.Items())
    if (it.label.rfind("/", 0) == 0) out.push_back(it.label.substr(0, it.label.rfind("###cmd")));
  return out;
}

TEST(ActionsUsage, ArgumentNamesFromTheUsage) {
  // The first word is the command itself and is dropped. Brackets come off, and pieces with
  // nothing left, such as "<>" or a lone "|", vanish, while "item|all" stays one name. The list
  // stops at eight, so "many" loses i and j.
  const struct {
    const char* usage;
    Rows args;
  } cases[] = {
      {"who", {}},
      {"", {}},
      {"tell <name> <text>", {"name", "text"}},
      {"give [player] <item|all>", {"player", "item|all"}},
      {"x a | b <> [] <|>", {"a", "b"}},
      {"  x\ta\n\tb  ", {"a", "b"}},
      {"many a b c d e f g h i j", {"a", "b", "c", "d", "e", "f", "g", "h"}},
      // Bytes of UTF-8 text are no white space.
      {"x caf\xC3\xA9 \xC2\xA0y", {"caf\xC3\xA9", "\xC2\xA0y"}},
  };
  for (const auto& c : cases) EXPECT_EQ(ui::UsageArgs(c.usage), c.args) << c.usage;
}

TEST(ActionsLoad, FieldsAreasAndTheGmFlag) {
  ui::ActionsPanel p;
  ASSERT_TRUE(p.Load(WriteCommands("load", kFixture)));
  EXPECT_TRUE(Logged("Actions: 9 commands in 4 areas"));
  EXPECT_EQ(p.areas, (Rows{"Social", "", "Items", "Admin"}));
  ASSERT_EQ(p.commands.size(), 9u);
  // The flag is false for 0, "", null, [] and a missing key, and true for true, 2, "x" and [1]. Of
  // the two "cmd" keys the first counts, an area that is no string reads as empty, and the control
  // byte in "pi\x07ng" is kept.
  const struct {
    const char* cmd;
    const char* area;
    bool gm;
    Rows args;
  } want[] = {
      {"who", "Social", false, {}},
      {"tell", "Social", false, {"name", "text"}},
      {"give", "Items", false, {"player", "item|all"}},
      {"", "", false, {}},
      {"kick", "Admin", true, {}},
      {"whisper", "Items", true, {"text"}},
      {"many", "", true, {"a", "b", "c", "d", "e", "f", "g", "h"}},
      {"pi\x07ng", "Social", false, {}},
      {"odd", "Social", true, {"%s%s%n"}},
  };
  // The comparison goes by position, so the empty command from the string entry must stay at index
  // 3 for the later ones to line up.
  for (std::size_t i = 0; i < 9; ++i) {
    const ui::ActionsPanel::Cmd& c = p.commands[i];
    EXPECT_EQ(c.cmd, want[i].cmd) << i;
    EXPECT_EQ(c.area, want[i].area) << i;
    EXPECT_EQ(c.gm, want[i].gm) << i;
    EXPECT_EQ(c.args, want[i].args) << i;
  }
  EXPECT_EQ(p.commands[1].note, "a private line");
  EXPECT_EQ(p.commands[3].usage, "");
}

TEST(ActionsLoad, MissingOrBrokenFileKeepsTheLists) {
  ui::ActionsPanel p;
  const std::string good = WriteCommands("keep", kFixture);
  const std::string none = Folder("none");
  // Folder may hand back a directory that already exists, so a file in it has to go before this
  // can count as missing.
  std::filesystem::remove(none + "commands.json");
  EXPECT_FALSE(p.Load(none));
  EXPECT_TRUE(Logged("Actions: no " + none + "commands.json"));
  EXPECT_TRUE(p.commands.empty());

  ASSERT_TRUE(p.Load(good));
  // A failed load must leave the nine commands of the good one alone, and the cut-off JSON below
  // must do the same.
  EXPECT_FALSE(p.Load(none));
  EXPECT_EQ(p.commands.size(), 9u);
  EXPECT_FALSE(p.Load(WriteCommands("broken", R"({"areas": ["A"], "commands": [{"cmd": "x")")));
  EXPECT_TRUE(Logged("Actions: commands.json does not parse"));
  EXPECT_EQ(p.commands.size(), 9u);
  EXPECT_EQ(p.areas.size(), 4u);
}

TEST(ActionsLoad, NoDataFolderShowsZeroCommands) {
  test::WindowRig rig;
  ui::ActionsPanel p;
  // "nothing/" is never created, so here the folder itself is absent and not just the file.
  EXPECT_FALSE(p.Load(Folder("empty") + "nothing/"));
  bool open = true;
  const std::string text = rig.ui.Text([&] { p.Draw(rig.session, 1.0f, &open, false); });
  EXPECT_NE(text.find("0 commands; a button sends /cmd to the server, ? asks for its help"), std::string::npos) << text;
}

TEST(ActionsColumns, OnePerHundredFiftyEightPixels) {
  // The count is the width divided by 158 times the scale, rounded down and at least 1: 500 / 158
  // gives 3, while 500 / 316 gives 1. A scale of 0 counts as 1, and NaN or negative widths give
  // one column.
  const struct {
    float width, scale;
    int columns;
  } cases[] = {{500, 1, 3}, {157, 1, 1}, {158, 1, 1}, {316, 1, 2}, {0, 1, 1},
               {-40, 1, 1}, {500, 2, 1}, {632, 2, 2}, {NAN, 1, 1}, {500, 0, 3}};
  for (const auto& c : cases) EXPECT_EQ(ui::CommandColumns(c.width, c.scale), c.columns) << c.width << " " << c.scale;
}

// Draws the panel with the fixture's commands in a headless window. The tests act either through
// clicks and keys or by setting the panel's fields directly, and then need a frame before the
// items reflect the change.
class Actions : public testing::Test {
 protected:
  Actions() {
    // EXPECT and not ASSERT, because a fatal assertion returns from the function and cannot be
    // used in a constructor.
    EXPECT_TRUE(p.Load(WriteCommands("window", kFixture)));
    draw = [this] {
      // `open` is read on each frame, so a test closes the window by clearing it and goes on
      // drawing frames without the panel.
      if (open) p.Draw(rig.session, 1.0f, &open, false);
    };
    rig.ui.Frames(3, draw);
  }
  // Clicks and lets the next frame lay out what the click changed.
  bool Click(const std::string& label) {
    const bool found = rig.ui.Click(label, draw);
    rig.ui.Frame(draw);
    return found;
  }
  // The characters go to whichever field has the keyboard, so a field must be active before this
  // is called.
  void Type(const char* text) {
    rig.ui.Chars(text);
    rig.ui.Frame(draw);
  }

  test::WindowRig rig;
  ui::ActionsPanel p;
  bool open = true;
  test::ImGuiHarness::Draw draw;
};

TEST_F(Actions, CommandWithoutArgumentsRunsAtOnceAndHelpAsks) {
  ASSERT_TRUE(Click("/who"));
  ASSERT_TRUE(Click("/who"));
  EXPECT_EQ(rig.TakeSaid(), (Rows{"-1 /who", "-1 /who"}));
  // Running the same command twice leaves one recent entry.
  EXPECT_EQ(p.recent, (Rows{"who"}));
  // -1 means that no argument form is open; otherwise this is the command's index in the list.
  EXPECT_EQ(p.argsFor, -1);
  // The "?" beside "/who" is the first of the list.
  ASSERT_FALSE(rig.ui.Find("?").empty());
  ASSERT_TRUE(rig.ui.ClickId(rig.ui.Find("?")[0].id, draw));
  EXPECT_EQ(rig.TakeSaid(), (Rows{"-1 /who help"}));
  // A control byte of the file's word goes out as a blank.
  ASSERT_TRUE(Click("/pi\x07ng"));
  EXPECT_EQ(rig.TakeSaid(), (Rows{"-1 /pi ng"}));
  // The recent list keeps the word as the file has it, control byte included. Only the sent line
  // has the blank.
  EXPECT_EQ(p.recent, (Rows{"pi\x07ng", "who"}));
}

TEST_F(Actions, RecentKeepsTheNewestTenWithoutDuplicates) {
  // One more than the list holds, so running c0 to c10 pushes c0 out.
  std::vector<ui::ActionsPanel::Cmd> cmds(11);
  for (int i = 0; i < 11; ++i) cmds[i].cmd = "c" + std::to_string(i);
  for (const auto& c : cmds) p.Run(rig.session, c, {});
  EXPECT_EQ(p.recent, (Rows{"c10", "c9", "c8", "c7", "c6", "c5", "c4", "c3", "c2", "c1"}));
  // c5 is already listed, so it moves to the front and nothing drops out. The empty values around
  // "x" are left out of the sent line instead of leaving blanks.
  p.Run(rig.session, cmds[5], {"", "x", ""});
  EXPECT_EQ(p.recent, (Rows{"c5", "c10", "c9", "c8", "c7", "c6", "c4", "c3", "c2", "c1"}));
  EXPECT_EQ(rig.TakeSaid().back(), "-1 /c5 x");
  // Entries not in the list show no button.
  rig.ui.Frame(draw);
  EXPECT_TRUE(rig.ui.Find("/c5").empty());
}

TEST_F(Actions, SearchFindsByNoteInAnyAreaButNeverAGmCommand) {
  p.areaSel = 2;  // Items
  rig.ui.Frame(draw);
  // "whisper" is in this area too, but it is a GM command and showGm is off.
  EXPECT_EQ(Labels(rig.ui), (Rows{"/give ..."}));
  std::snprintf(p.search, sizeof p.search, "TELL");
  rig.ui.Frame(draw);
  // "kick" (note "tell them to leave") and "whisper" (note "like TELL") are GM commands.
  EXPECT_EQ(Labels(rig.ui), (Rows{"/tell ..."}));
  p.showGm = true;
  rig.ui.Frame(draw);
  // The area is still Items, yet "tell" is in Social and "kick" in Admin: a search looks through
  // all areas. It also ignores case, as "TELL" finds the lower-case note of "kick".
  EXPECT_EQ(Labels(rig.ui), (Rows{"/tell ...", "/kick", "/whisper ..."}));
  // With the search empty the area choice counts again, which the next line relies on.
  p.search[0] = 0;
  p.areaSel = 9;  // no such area: every command
  rig.ui.Frame(draw);
  EXPECT_EQ(Labels(rig.ui).size(), 9u);
  p.showGm = false;
  rig.ui.Frame(draw);
  // Four of the nine are GM commands: kick, whisper, many and odd. The nameless entry stays and
  // shows as a bare "/".
  EXPECT_EQ(Labels(rig.ui), (Rows{"/who", "/tell ...", "/give ...", "/", "/pi\x07ng"}));
}

TEST_F(Actions, AClickedAreaFiltersExactly) {
  ASSERT_TRUE(Click("Items"));
  // The area that reads as empty keeps its place at index 1, so Items is 2 and not 1.
  EXPECT_EQ(p.areaSel, 2);
  EXPECT_EQ(Labels(rig.ui), (Rows{"/give ..."}));
  ASSERT_TRUE(Click("Social"));
  // "odd" is in Social as well but stays hidden as a GM command.
  EXPECT_EQ(Labels(rig.ui), (Rows{"/who", "/tell ...", "/pi\x07ng"}));
}

TEST_F(Actions, GmRecentButtonStillRuns) {
  // Set by hand, because with showGm off the list offers no button that would put "kick" here.
  p.recent = {"kick"};
  rig.ui.Frame(draw);
  const auto found = rig.ui.Find("/kick");
  ASSERT_EQ(found.size(), 1u) << "only the recent button";
  EXPECT_EQ(found[0].label, "/kick###r");
  ASSERT_TRUE(Click("/kick"));
  EXPECT_EQ(rig.TakeSaid(), (Rows{"-1 /kick"}));
}

TEST_F(Actions, ArgumentFormDropsEmptyValuesAndSendsOnEnter) {
  ASSERT_TRUE(Click("/tell ..."));
  // Index 1 is the place of "tell" in the loaded list.
  EXPECT_EQ(p.argsFor, 1);
  rig.ui.Frame(draw);
  ASSERT_FALSE(rig.ui.Find("Send").empty());
  Type("alpha");  // the first field has the keyboard
  ASSERT_TRUE(Click("Send"));
  // The second field was left empty, so the line ends after "alpha" with no trailing blank.
  EXPECT_EQ(rig.TakeSaid(), (Rows{"-1 /tell alpha"}));
  EXPECT_EQ(p.argsFor, -1);
  rig.ui.Frame(draw);
  EXPECT_TRUE(rig.ui.Find("Send").empty());

  // The button opens the form with empty fields; Enter in the second field sends like Send.
  std::snprintf(p.argBuf[0], sizeof p.argBuf[0], "stale");
  ASSERT_TRUE(Click("/tell ..."));
  rig.ui.Frame(draw);
  EXPECT_STREQ(p.argBuf[0], "");
  Type("alpha");
  // Fields are labelled with the argument names from the usage, here the second one of "tell
  // <name> <text>".
  ASSERT_TRUE(Click("text"));
  Type("good day");
  rig.ui.Press(ImGuiKey_Enter, draw);
  EXPECT_EQ(rig.TakeSaid(), (Rows{"-1 /tell alpha good day"}));
  EXPECT_EQ(p.argsFor, -1);
  EXPECT_EQ(p.recent, (Rows{"tell"}));

  // The recent button offers the last values again.
  ASSERT_TRUE(Click("/tell"));
  EXPECT_EQ(p.argsFor, 1);
  EXPECT_STREQ(p.argBuf[1], "good day");
  rig.ui.Frame(draw);
  ASSERT_TRUE(Click("Send"));
  EXPECT_EQ(rig.TakeSaid(), (Rows{"-1 /tell alpha good day"}));
}

TEST_F(Actions, FormCancelsOnEscapeAndComesBackAfterTheWindowIsReopened) {
  ASSERT_TRUE(Click("/tell ..."));
  rig.ui.Frame(draw);
  ASSERT_FALSE(rig.ui.Find("Cancel").empty());
  // Closing the window only stops the drawing. The open form is held in the panel's argsFor, so it
  // is there again when the window returns.
  open = false;
  rig.ui.Frames(3, draw);
  EXPECT_TRUE(rig.ui.Find("Cancel").empty());
  open = true;
  rig.ui.Frames(2, draw);
  ASSERT_FALSE(rig.ui.Find("Cancel").empty()) << "the form is back";
  EXPECT_EQ(p.argsFor, 1);
  rig.ui.Press(ImGuiKey_Escape, draw);
  EXPECT_EQ(p.argsFor, -1);
  ASSERT_TRUE(Click("/tell ..."));
  rig.ui.Frame(draw);
  ASSERT_TRUE(Click("Cancel"));
  EXPECT_EQ(p.argsFor, -1);
  // Neither Escape nor the Cancel button may send the half-filled command.
  EXPECT_TRUE(rig.TakeSaid().empty());
}

TEST_F(Actions, EscapeHeldSinceBeforeTheFormDoesNotCancelIt) {
  // The key goes down before the form exists and stays down while it opens, as when a player is
  // still holding it.
  rig.ui.Key(ImGuiKey_Escape, true);
  ASSERT_TRUE(Click("/tell ..."));
  rig.ui.Frames(60, draw);
  EXPECT_EQ(p.argsFor, 1) << "the press was not the form's";
  // Only after a release can the next press count as a new one, and that one belongs to the form.
  rig.ui.Key(ImGuiKey_Escape, false);
  rig.ui.Frame(draw);
  rig.ui.Press(ImGuiKey_Escape, draw);
  EXPECT_EQ(p.argsFor, -1);
}

TEST_F(Actions, FileTextIsNoFormat) {
  // "odd" has a non-empty array as its "gm" value, so its button shows only with this on.
  p.showGm = true;
  rig.ui.Frame(draw);
  ASSERT_TRUE(Click("/odd ..."));
  const std::string text = rig.ui.Text(draw);
  // The directives must come out as written. Used as a format, they would read arguments that were
  // never passed, and %n would write through one.
  EXPECT_NE(text.find("/odd <%s%s%n>"), std::string::npos) << text;
  EXPECT_NE(text.find("\n%s%s%n"), std::string::npos) << text;
  ASSERT_FALSE(rig.ui.Find("%s%s%n").empty()) << "the field's label";
}

TEST_F(Actions, ColumnsFollowTheWidth) {
  // 760 wide: the command region holds several columns, so the first two buttons share a row.
  rig.ui.Frame(draw);
  auto who = rig.ui.Find("/who"), tell = rig.ui.Find("/tell ...");
  ASSERT_FALSE(who.empty());
  ASSERT_FALSE(tell.empty());
  // Equal top edges mean that the two buttons stand side by side in one row.
  EXPECT_EQ(who[0].min.y, tell[0].min.y);
  EXPECT_NEAR(who[0].max.x - who[0].min.x, 126, 1);
  // A narrow window keeps one column.
  ImGui::SetWindowSize("Actions  (every server command)", ImVec2(320, 520));
  rig.ui.Frames(2, draw);
  who = rig.ui.Find("/who");
  tell = rig.ui.Find("/tell ...");
  ASSERT_FALSE(who.empty());
  ASSERT_FALSE(tell.empty());
  // The same left edge with a lower top means one button under the other.
  EXPECT_EQ(who[0].min.x, tell[0].min.x);
  EXPECT_GT(tell[0].min.y, who[0].min.y);
}

TEST(ActionsHashMarks, FileWordsWithHashMarksShowWholeOneButtonEach) {
  // Dear ImGui hides what follows "##" in a label and takes the id from "###" on. Unmarked,
  // "Ops##1" and "Ops##2" would both show as "Ops", and "go###x" as "go".
  ui::ActionsPanel p;
  ASSERT_TRUE(p.Load(WriteCommands("hashes", R"({"version": 3, "areas": ["Ops##1", "Ops##2"], "commands": [
    {"cmd": "go##far", "area": "Ops##1", "usage": "go##far <to###x>"},
    {"cmd": "go##near", "area": "Ops##1", "usage": "go##near"},
    {"cmd": "go###x", "area": "Ops##2", "usage": "go###x"}]})")));
  test::WindowRig rig;
  bool open = true;
  const test::ImGuiHarness::Draw draw = [&] { p.Draw(rig.session, 1.0f, &open, false); };
  rig.ui.Frames(3, draw);
  // Which item shows this text: the first of them, null when none does.
  const auto item = [&](const std::string& text) -> const test::ImGuiHarness::Item* {
    for (const auto& it : rig.ui.Items())
      if (it.label.find("###") != std::string::npos && test::Shows(it.label) == text) return &it;
    return nullptr;
  };
  const Rows shown = {"Ops##1", "Ops##2", "/go##far ...", "/go##near"};  // the first area's commands
  std::vector<unsigned> ids;
  for (const std::string& t : shown) {
    const auto* it = item(t);
    ASSERT_NE(it, nullptr) << t;
    ids.push_back(it->id);
  }
  EXPECT_EQ(std::set<unsigned>(ids.begin(), ids.end()).size(), shown.size()) << "one id each";
  const std::string text = test::Plain(rig.ui.Text(draw));
  for (const std::string& t : shown) EXPECT_NE(text.find(t), std::string::npos) << t << " in\n" << text;

  // The click goes by id because the text holds "##", which the harness also treats as the end of
  // the visible label.
  ASSERT_TRUE(rig.ui.ClickId(item("/go##near")->id, draw));
  EXPECT_EQ(rig.TakeSaid(), (Rows{"-1 /go##near"}));
  rig.ui.Frame(draw);
  // After the run two buttons show this text, one recent and one in the list. The helper returns
  // the first drawn, so the "###r" ending tells which one leads.
  const auto* recent = item("/go##near");
  ASSERT_NE(recent, nullptr);
  EXPECT_NE(recent->label.find("###r"), std::string::npos) << "the recent button comes first";
  ASSERT_TRUE(rig.ui.ClickId(item("Ops##2")->id, draw));
  EXPECT_EQ(p.areaSel, 1) << "the second area, not the first of the same shown prefix";
  ASSERT_NE(item("/go###x"), nullptr);
  // The list now holds the second area only, so a command of the first must be gone.
  EXPECT_EQ(item("/go##far ..."), nullptr);
  ASSERT_TRUE(rig.ui.ClickId(item("/go###x")->id, draw));
  // The server gets the word as the file spells it, without the marks that keep it whole on
  // screen.
  EXPECT_EQ(rig.TakeSaid(), (Rows{"-1 /go###x"}));
  ASSERT_TRUE(rig.ui.ClickId(item("Ops##1")->id, draw));
  ASSERT_TRUE(rig.ui.ClickId(item("/go##far ...")->id, draw));
  rig.ui.Frame(draw);
  EXPECT_NE(item("to###x"), nullptr) << "the argument field's name";
}

// The bug report's state lives in statics of the method: each test starts by emptying the field.
class Bug : public testing::Test {
 protected:
  Bug() {
    draw = [this] {
      if (open) panels.BugReport(rig.session, 1.0f, &open);
    };
    rig.ui.Frames(3, draw);
    EXPECT_TRUE(Click("CLEAR"));
    // Drops the lines said so far, so a test sees only what it caused itself.
    rig.TakeSaid();
  }
  // Draws no extra frame after the click, unlike the one in Actions; Status, SendColour and
  // Category draw their own before they look.
  bool Click(const std::string& label) { return rig.ui.Click(label, draw); }
  // Types into the description field.
  void Describe(const char* text) {
    ASSERT_TRUE(Click("##bt"));
    rig.ui.Chars(text);
    rig.ui.Frame(draw);
  }
  // The status line: its text and colour.
  std::pair<std::string, ImU32> Status() {
    rig.ui.Frame(draw);
    for (const auto& t : rig.ui.Texts())
      if (t.col == 0xFFFFE3CF || t.col == 0xFFAA886F) return {t.text, t.col};
    return {"", 0};
  }
  // The category box has no label the harness records: it stands 30 units above the description field.
  void Category(const std::string& name) {
    rig.ui.Frame(draw);
    const auto field = rig.ui.Find("##bt");
    ASSERT_FALSE(field.empty());
    // 22 above the field's top is 8 below the top of the box, which is inside it. The next frame
    // shows the opened choices, so that one can be clicked by name.
    rig.ui.Click(field[0].min.x + 20, field[0].min.y - 22, draw);
    rig.ui.Frame(draw);
    ASSERT_TRUE(Click(name));
  }
  // The button's text colour tells whether there is something to send. 0 stands for no "SEND"
  // drawn at all.
  ImU32 SendColour() {
    rig.ui.Frame(draw);
    const auto t = rig.ui.FindText("SEND");
    return t.empty() ? 0 : t[0].col;
  }

  test::WindowRig rig;
  ui::GamePanels panels;
  bool open = true;
  test::ImGuiHarness::Draw draw;
};

TEST_F(Bug, CaptureSaysBugAndShowsItForEightSeconds) {
  EXPECT_FALSE(rig.ui.FindText("Step 1: press CAPTURE where it happens").empty());
  EXPECT_EQ(rig.ui.FindText("Step 2: describe it (optional but it helps)")[0].col, 0xFFC8A68Au);
  ASSERT_TRUE(Click("CAPTURE NOW"));
  EXPECT_EQ(rig.TakeSaid(), (Rows{"-1 /bug"}));
  EXPECT_EQ(Status(), std::make_pair(std::string("capture requested"), ImU32(0xFFFFE3CF)));
  // Frames now last a second. Six and the one that Status draws make seven, so the message still
  // shows; two more take it past eight.
  rig.ui.Step(1.0f);
  rig.ui.Frames(6, draw);
  EXPECT_EQ(Status().first, "capture requested");
  rig.ui.Frames(2, draw);
  EXPECT_EQ(Status(), std::make_pair(std::string("reports go to the server's saves/bugs"), ImU32(0xFFAA886F)));
  EXPECT_TRUE(rig.TakeSaid().empty());
}

TEST_F(Bug, ReportLinesTable) {
  const std::string a300(300, 'a');
  // 39 "a", an "é" over bytes 39 and 40, 148 "b" and an "é" over bytes 189 and 190: both cuts fall on its start.
  const std::string split = std::string(39, 'a') + "\xC3\xA9" + std::string(148, 'b') + "\xC3\xA9";
  const struct {
    std::string text;
    std::string said, status;
  } cases[] = {
      {"first line\nsecond line", "-1 /bug [Something looks wrong] first line second line",
       "sent: first line second line"},
      {a300, "-1 /bug [Something looks wrong] " + a300.substr(0, 190), "sent: " + a300.substr(0, 40)},
      {split, "-1 /bug [Something looks wrong] " + split.substr(0, 189), "sent: " + std::string(39, 'a')},
      {"%s%s%n", "-1 /bug [Something looks wrong] %s%s%n", "sent: %s%s%n"},
  };
  // The choice outlives a single test, so it is set here instead of being taken for granted.
  Category("Something looks wrong");
  for (const auto& c : cases) {
    Describe(c.text.c_str());
    EXPECT_EQ(SendColour(), IM_COL32(0x04, 0x12, 0x1F, 255)) << "lit with text";
    ASSERT_TRUE(Click("SEND"));
    EXPECT_EQ(rig.TakeSaid(), (Rows{c.said}));
    EXPECT_EQ(Status().first, c.status);
    EXPECT_NE(SendColour(), IM_COL32(0x04, 0x12, 0x1F, 255)) << "the field is empty again";
  }
}

TEST_F(Bug, ClearSendsNothingAndACategoryStaysAfterReopening) {
  Describe("oops");
  ASSERT_TRUE(Click("CLEAR"));
  EXPECT_NE(SendColour(), IM_COL32(0x04, 0x12, 0x1F, 255));
  // With the field empty the button can still be clicked, but no line may go out.
  ASSERT_TRUE(Click("SEND"));
  EXPECT_TRUE(rig.TakeSaid().empty());

  Category("Crash or freeze");
  Describe("lag");
  ASSERT_TRUE(Click("SEND"));
  EXPECT_EQ(rig.TakeSaid(), (Rows{"-1 /bug [Crash or freeze] lag"}));
  // The category must survive the closed frames, while the description was emptied by sending.
  open = false;
  rig.ui.Frames(3, draw);
  open = true;
  const std::string text = rig.ui.Text(draw);
  EXPECT_NE(text.find("{ Crash or freeze }"), std::string::npos) << text;
  EXPECT_NE(SendColour(), IM_COL32(0x04, 0x12, 0x1F, 255)) << "an empty description";
  // Back to the first category for the other tests.
  Category("Something looks wrong");
}

TEST(WindowFrames, SteadyFramesAllocateNothing) {
  test::WindowRig rig;
  ui::ActionsPanel p;
  ASSERT_TRUE(p.Load(WriteCommands("steady", kFixture)));
  ui::GamePanels panels;
  // "gone" is no loaded command, so the frames also cover a recent entry that gets no button. With
  // the open form and the search below, they exercise most of the panel.
  p.recent = {"who", "tell", "gone"};
  p.argsFor = 1;
  std::snprintf(p.search, sizeof p.search, "e");
  bool a = true, b = true;
  const test::ImGuiHarness::Draw draw = [&] {
    p.Draw(rig.session, 1.0f, &a, false);
    panels.BugReport(rig.session, 1.0f, &b);
  };
  // The first frames may allocate while buffers grow to their lasting size, so they run before the
  // counting.
  rig.ui.Frames(10, draw);
  // Brings up the timed status line, so that the counted frames draw it as well.
  ASSERT_TRUE(rig.ui.Click("CAPTURE NOW", draw));
  rig.ui.Frames(5, draw);
  // The harness stores what it records, which would allocate and be counted against the windows.
  rig.ui.Record(false);
  rig.ui.Frames(5, draw);
  // Zeroed and switched on only now, so nothing but the five frames between is counted.
  test::g_newCount = 0;
  test::g_countNew = true;
  rig.ui.Frames(5, draw);
  test::g_countNew = false;
  rig.ui.Record(true);
  EXPECT_EQ(test::g_newCount.load(), 0);
  // The form was still open at the end, so the counted frames did include it.
  EXPECT_EQ(p.argsFor, 1);
}

}  // namespace
