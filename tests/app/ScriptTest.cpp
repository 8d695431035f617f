/*
 * Checks the parsing side of the key script with tables of input and expected result, with no
 * shell or session. FirstEntry reads the front entry and DropFirst removes it; Classify sorts a
 * command into its kind, and the mouse, chord and chat parsers split up its arguments. Hold
 * windows are a separate list, parsed once and then asked by key and time. The last test covers
 * how a wanted text is matched to a widget label.
 */
#include "app/Script.h"

#include <gtest/gtest.h>

#include "app/TestHooks.h"

namespace {

TEST(Script, EntriesRunFromTheFront) {
  std::string s = "1.5:=esc,1.5:=esc,3:C-S-g";
  std::vector<std::pair<double, std::string>> seen;
  app::KeyEntry e;
  // FirstEntry leaves the string as it is, so without DropFirst the loop would read the same entry
  // forever. Two equal entries count as two, and dropping the last one, which has no comma after
  // it, leaves an empty string.
  while (!s.empty() && app::FirstEntry(s, e)) {
    seen.emplace_back(e.time, e.command);
    app::DropFirst(s);
  }
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0], std::make_pair(1.5, std::string("=esc")));
  EXPECT_EQ(seen[1], std::make_pair(1.5, std::string("=esc")));
  EXPECT_EQ(seen[2], std::make_pair(3.0, std::string("C-S-g")));
  EXPECT_TRUE(s.empty());
}

TEST(Script, MalformedEntries) {
  app::KeyEntry e;
  // An entry needs a number, a colon and at least one character of command; each of these lacks
  // one of them.
  for (const char* bad : {"", "abc", "1.5", "1.5:", "x:=esc", ":=esc", "2;=esc"})
    EXPECT_FALSE(app::FirstEntry(bad, e)) << bad;
  ASSERT_TRUE(app::FirstEntry("2:" + std::string(40, 'a') + ",3:b", e));
  EXPECT_EQ(e.command.size(), 31u) << "a command is at most 31 characters";
  // Spaces belong to the command, so button texts of several words work.
  ASSERT_TRUE(app::FirstEntry("0:@Log in", e));
  EXPECT_EQ(e.command, "@Log in");
}

TEST(Script, MouseCommand) {
  // Missing arguments fall back to the left button at 0,0 with one click, and an unknown button
  // letter also means left. The modifier letters are kept as text beside the bits they set.
  struct {
    const char* cmd;
    int button;
    float x, y;
    int count;
    unsigned mods;
    const char* modText;
  } cases[] = {
      {"=mouse", 1, 0, 0, 1, 0, ""},
      {"=mouse R 100 200", 3, 100, 200, 1, 0, ""},
      {"=mouse M 5.5 6 2 cs", 2, 5.5f, 6, 2, app::kCtrl | app::kShift, "cs"},
      {"=mouse L 640 400 1 a", 1, 640, 400, 1, app::kAlt, "a"},
      {"=mouse X 1 2 1 csa", 1, 1, 2, 1, app::kCtrl | app::kShift | app::kAlt, "csa"},
  };
  for (auto& c : cases) {
    app::MouseCmd m = app::ParseMouse(c.cmd);
    SCOPED_TRACE(c.cmd);
    EXPECT_EQ(m.button, c.button);
    EXPECT_FLOAT_EQ(m.x, c.x);
    EXPECT_FLOAT_EQ(m.y, c.y);
    EXPECT_EQ(m.count, c.count);
    EXPECT_EQ(m.mods, c.mods);
    EXPECT_EQ(m.modText, c.modText);
  }
}

TEST(Script, KeyChordsAndChat) {
  // Prefixes may come in any order and are stripped until none is left. They are case-sensitive,
  // so "c-x" stays a plain key name, and a prefix alone leaves an empty key.
  struct {
    const char* cmd;
    unsigned mods;
    const char* key;
  } chords[] = {
      {"C-S-g", app::kCtrl | app::kShift, "g"},
      {"Return", 0, "Return"},
      {"A-b", app::kAlt, "b"},
      {"C-", app::kCtrl, ""},
      {"S-C-A-F1", app::kCtrl | app::kShift | app::kAlt, "F1"},
      {"c-x", 0, "c-x"},
  };
  for (auto& c : chords) {
    app::Chord k = app::ParseChord(c.cmd);
    EXPECT_EQ(k.mods, c.mods) << c.cmd;
    EXPECT_EQ(k.key, c.key) << c.cmd;
  }

  // Starts at a value that no case yields, so an untouched channel would be noticed.
  int ch = 99;
  std::string text;
  ASSERT_TRUE(app::ParseChannelChat("~3hello", ch, text));
  EXPECT_EQ(ch, 3);
  EXPECT_EQ(text, "hello");
  ASSERT_TRUE(app::ParseChannelChat("~0hi", ch, text));
  // Channel digit 0 is reported as -1, not as 0.
  EXPECT_EQ(ch, -1);
  EXPECT_EQ(text, "hi");
  // Without text after the digit, or without a digit, it is no channel chat; Classify then treats
  // "~3" as a key chord.
  EXPECT_FALSE(app::ParseChannelChat("~3", ch, text));
  EXPECT_FALSE(app::ParseChannelChat("~x1", ch, text));
}

TEST(Script, CommandsAreCheckedInOrder) {
  using app::Cmd;
  // Several kinds match by prefix, so the order decides. "=comms", "=crew" and "=chat" must be
  // tried before the general "=c" rule, which takes "=cx" and also "=cam" without arguments.
  // "=btfx" without a digit matches nothing special and ends as a key chord.
  struct {
    const char* cmd;
    Cmd kind;
  } cases[] = {
      {"=mouse L 1 2", Cmd::Mouse},  {"=cab", Cmd::Cab},
      {"=cabgo", Cmd::Cab},          {"=btfx3", Cmd::BattleFx},
      {"=btfx", Cmd::KeyChord},      {"=drop", Cmd::Drop},
      {"=logout", Cmd::Logout},      {"=esc", Cmd::Esc},
      {"=cam 0.5 20", Cmd::Cam},     {"=settings2", Cmd::Settings},
      {"=settingsx", Cmd::Settings}, {"@Exit game", Cmd::Click},
      {"=comms", Cmd::Comms},        {"=crew", Cmd::Crew},
      {"=chat", Cmd::Chat},          {"=cx", Cmd::UseFixture},
      {"=cam", Cmd::UseFixture},     {"=move 1 2", Cmd::MoveCmd},
      {"=pocket", Cmd::Pocket},      {"=pcd", Cmd::Pcd},
      {"=ladder down", Cmd::Ladder}, {"=walk 12000 3400", Cmd::Walk},
      {"=sh", Cmd::Shields},         {"=vol", Cmd::Vol},
      {"/who", Cmd::Slash},          {"~3hello", Cmd::ChannelChat},
      {"~3", Cmd::KeyChord},         {"C-S-g", Cmd::KeyChord},
      {"=fp", Cmd::FirstPerson},     {"=tow", Cmd::Tow},
  };
  for (auto& c : cases) EXPECT_EQ(app::Classify(c.cmd), c.kind) << c.cmd;
}

TEST(Script, HoldWindows) {
  std::vector<app::HoldEntry> h = app::ParseHold("1-2.5:W,3-4:Left,bad,5-6:Q");
  ASSERT_EQ(h.size(), 2u) << "entries stop at the first malformed one";
  // A window includes its start but not its end: W is held at 1.0 and 2.49, but no longer at 2.5.
  // Q was lost with everything after the malformed entry.
  struct {
    const char* key;
    double now;
    bool held;
  } cases[] = {
      {"W", 0.9, false},   {"W", 1.0, true},     {"W", 2.49, true}, {"W", 2.5, false},
      {"Left", 3.5, true}, {"Left", 1.5, false}, {"Q", 5.5, false},
  };
  for (auto& c : cases) EXPECT_EQ(app::Held(h, c.key, c.now), c.held) << c.key << " at " << c.now;
  EXPECT_TRUE(app::ParseHold("").empty());
  // Key names are cut to 15 characters.
  EXPECT_EQ(app::ParseHold("0-1:" + std::string(30, 'K'))[0].key.size(), 15u);
}

TEST(TestHooks, LabelMatching) {
  // The visible part before the first "##" must equal the wanted text in full. A label with no
  // visible part matches by its whole id, or, for the "##lcd_" and "##pill_" groups, by the name
  // after the next underscore.
  struct {
    const char* label;
    const char* want;
    bool match;
  } cases[] = {
      {"Exit game", "Exit game", true},  {"Exit game##escmenu", "Exit game", true},
      {"Play###row3", "Play", true},     {"Play###a##b", "Play", true},
      {"##hidden", "hidden", false},     {"##hidden", "##hidden", true},
      {"##lcd_helm_Warp", "Warp", true}, {"##pill_tab_Warp", "Warp", true},
      {"##lcd_helmWarp", "Warp", false}, {"##other_x_Warp", "Warp", false},
      {"Exit", "Exit game", false},      {"Log in", "Log", false},
  };
  for (auto& c : cases) EXPECT_EQ(ui::LabelMatches(c.label, c.want), c.match) << c.label << " / " << c.want;
}

}  // namespace
