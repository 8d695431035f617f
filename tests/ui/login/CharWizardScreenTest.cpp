// The character wizard screen driven through the headless interface harness (no GL: portraits load as nothing).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "imgui.h"
#include "imgui_internal.h"
#include "tests/support/ImGuiHarness.h"
#include "tests/ui/login/LoginFiles.h"
#include "ui/login/CharWizard.h"
#include "ui/login/LoginScreen.h"
#include "ui/login/PreviewBody.h"
#include "ui/login/WizardLook.h"

namespace {

using test::ImGuiHarness;

// One wizard in a harness as the shell drives it: the open flag, a fresh vector every frame, the record kept.
struct Screen {
  // The height parameter hides the member h, which is why the constructor body writes this->h.
  explicit Screen(float w = 1280, float h = 800, std::string base = "/nonexistent/") : h(w, h), base(std::move(base)) {
    this->h.Io().Fonts->AddFontDefault();
    ui::LoginScreen::AddFonts(this->h.Io(), "/nonexistent/", 1);
    // A fixed seed makes the dice fall the same way in every run.
    wiz.Seed(7);
    // The hook is global and captures this Screen, so just one Screen may be alive at a time. The
    // destructor clears it, or later text would be written into a dead object.
    ui::wiz::g_textSeen = [this](const std::string& t) { texts.push_back(t); };
  }
  ~Screen() { ui::wiz::g_textSeen = nullptr; }
  void Draw() {
    // Texts are collected anew each frame, so Shows answers for the last frame alone.
    texts.clear();
    std::vector<std::uint8_t> out;
    // Draw returns true in the frame that delivers a record. Counting those frames lets a test
    // notice a second delivery.
    if (wiz.Draw(2.0f, base, characters, &open, out)) {
      ++created;
      record = out;
    }
  }
  ImGuiHarness::Draw Fn() {
    return [this] { Draw(); };
  }
  void Frames(int n) { h.Frames(n, Fn()); }
  // Clicks an item of the last frame, then draws one more frame to show the outcome.
  bool Click(const std::string& label) {
    // A false result means no item with this label was found. A true result does not mean that the
    // item reacted: several tests click items that must do nothing.
    if (!h.Click(label, Fn())) return false;
    Frames(1);
    return true;
  }
  // Compares whole strings, so "4" is not found inside "24".
  bool Shows(const std::string& text) const { return std::find(texts.begin(), texts.end(), text) != texts.end(); }
  void Type(const char* text) {
    // The characters go to whichever field has the keyboard, which after the first frames is the
    // first name.
    h.Chars(text);
    Frames(2);
  }
  // A name and the seven first rolls.
  void NameAndRoll() {
    Frames(2);
    Type("Ada");
    // A failing ASSERT leaves only this helper, not the test that called it.
    for (int i = 0; i < 7; ++i) ASSERT_TRUE(Click("roll"));
  }
  int Vertices() {
    // Draws a frame first, so the count belongs to the current state and not to the one before a
    // change.
    Frames(1);
    return h.Vertices();
  }

  ImGuiHarness h;
  std::string base;
  ui::CharWizard wiz;
  bool open = true;
  int characters = 3;
  int created = 0;
  std::vector<std::uint8_t> record;
  std::vector<std::string> texts;
};

void ExpectReset(const ui::CharWizard& w) {
  EXPECT_EQ(w.tab, 0);
  EXPECT_EQ(w.first[0], '\0');
  // NextRoll gives the index of the first attribute without a roll: 0 when nothing is rolled, -1
  // when all seven are.
  EXPECT_EQ(w.NextRoll(), 0);
  EXPECT_EQ(w.bonusDice, 24);
  EXPECT_EQ(w.colourPart, -1);
  EXPECT_TRUE(w.years.empty());
}

TEST(CharWizardScreen, NameSevenRollsAndCreateBuildTheRecordAndReset) {
  Screen sc;
  sc.Frames(2);
  sc.Type("Ada");
  EXPECT_STREQ(sc.wiz.first, "Ada") << "the first name field has the keyboard on appearing";
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(sc.wiz.NextRoll(), i);
    ASSERT_TRUE(sc.Click("roll"));
  }
  EXPECT_EQ(sc.wiz.NextRoll(), -1);
  EXPECT_EQ(sc.wiz.attrSel, 6);
  // Create has to work from any tab, not just the one where the name and rolls are entered.
  sc.wiz.tab = 2;
  ASSERT_TRUE(sc.Click("create"));
  EXPECT_EQ(sc.created, 1);
  ASSERT_EQ(sc.record.size(), ui::CharWizard::kRecordSize);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(sc.record.data())), "Ada");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(sc.record.data() + 4862)), "Ada");
  EXPECT_FALSE(sc.open);
  ExpectReset(sc.wiz);
  // The harness goes on calling Draw although the wizard has closed, and that must not produce
  // another record.
  sc.Frames(3);
  EXPECT_EQ(sc.created, 1) << "one record only";
}

TEST(CharWizardScreen, CancelClosesAndResetsWithoutARecord) {
  Screen sc;
  sc.NameAndRoll();
  // A different tab and an open palette give the reset something to undo.
  sc.wiz.tab = 3;
  sc.wiz.colourPart = 2;
  ASSERT_TRUE(sc.Click("cancel"));
  EXPECT_EQ(sc.created, 0);
  EXPECT_TRUE(sc.record.empty());
  EXPECT_FALSE(sc.open);
  ExpectReset(sc.wiz);
}

TEST(CharWizardScreen, CreateNeedsANameSevenRollsAndRoomOnTheAccount) {
  // Each case breaks a single condition, so a refusal can't be due to another one. 20 characters
  // is the first full account, and 25 checks that the limit isn't tested for equality.
  const struct {
    const char* what;
    int characters;
    bool name;
    int rolls;
  } cases[] = {
      {"20 characters", 20, true, 7},
      {"no first name", 3, false, 7},
      {"six rolls", 3, true, 6},
      {"25 characters", 25, true, 7},
  };
  for (const auto& c : cases) {
    Screen sc;
    sc.characters = c.characters;
    sc.Frames(2);
    if (c.name) sc.Type("Ada");
    for (int i = 0; i < c.rolls; ++i) sc.wiz.RollNext();
    sc.Frames(1);
    ASSERT_TRUE(sc.Click("create")) << c.what;
    EXPECT_EQ(sc.created, 0) << c.what;
    EXPECT_TRUE(sc.open) << c.what;
    // A refused create must leave the input alone: after six rolls the next one is still index 6,
    // and after seven it is -1.
    EXPECT_EQ(sc.wiz.NextRoll(), c.rolls < 7 ? c.rolls : -1) << c.what << ": not reset";
  }
  Screen sc;  // 19 characters still leaves room
  sc.characters = 19;
  sc.NameAndRoll();
  ASSERT_TRUE(sc.Click("create"));
  EXPECT_EQ(sc.created, 1);
}

TEST(CharWizardScreen, StatusLineThroughThePhases) {
  Screen sc;
  sc.Frames(2);
  EXPECT_TRUE(sc.Shows("Enter your character's first name."));
  EXPECT_TRUE(sc.Shows("Enter a name first."));
  sc.Type("Ada");
  EXPECT_TRUE(sc.Shows("Roll for the character's Strength."));
  EXPECT_TRUE(sc.Shows("Roll once for each attribute."));
  EXPECT_TRUE(sc.Shows("ROLLS LEFT"));
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(sc.Click("roll"));
  EXPECT_TRUE(sc.Shows("Roll for the character's Willpower."));
  // Three of the seven rolls are done, so four are left.
  EXPECT_TRUE(sc.Shows("4")) << "rolls left";
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(sc.Click("roll"));
  EXPECT_TRUE(sc.Shows("Spend your bonus dice, then live through school and work, or create the character now."));
  EXPECT_TRUE(sc.Shows("BONUS DICE LEFT"));
  EXPECT_TRUE(sc.Shows("Click an attribute to pick it for the next roll."));
  ASSERT_TRUE(sc.Click("tb1"));
  sc.Frames(1);
  ASSERT_TRUE(sc.Click("fin"));
  sc.Frames(1);
  EXPECT_TRUE(sc.Shows("Your career is over. Spend your skill dice."));
  // Sets the dice to zero directly instead of spending all 24 by clicks.
  sc.wiz.skillDice = 0;
  sc.Frames(1);
  EXPECT_TRUE(sc.Shows("Ready."));
  EXPECT_TRUE(sc.Shows("All skill dice spent."));
}

TEST(CharWizardScreen, ABonusDieOnTheChosenAttribute) {
  Screen sc;
  sc.NameAndRoll();
  ASSERT_TRUE(sc.Click("at3"));
  EXPECT_EQ(sc.wiz.attrSel, 3);
  const int before = sc.wiz.rolled[3];
  ASSERT_TRUE(sc.Click("roll"));
  EXPECT_EQ(sc.wiz.bonusDice, 23);
  // A bonus die may leave the attribute as it was, so equality is allowed, but the die is spent
  // either way.
  EXPECT_GE(sc.wiz.rolled[3], before);
  EXPECT_FALSE(sc.wiz.message.empty());
  sc.Frames(1);
  EXPECT_TRUE(sc.Shows(sc.wiz.message));
  EXPECT_TRUE(sc.Shows("23"));
}

TEST(CharWizardScreen, RaceChangeClearsTheRollsAndSetsTheDefaults) {
  // skinEntry is an index into the skin palette of the race's own body, not into one palette
  // shared by all races.
  const struct {
    int row;
    std::size_t skinEntry;
    int hair;
  } cases[] = {
      {1, 18, 6},  // Ryl'Atti crest
      {2, 18, 7},  // Zizir crest
      {4, 18, 8},  // Klinshaya tail
      {3, 18, 1},  // Therataan: exotic skin, short hair
      {7, 15, 1},  // Quorradian: the human palette
      {8, 18, 1},  // Zhorun
  };
  for (const auto& c : cases) {
    Screen sc;
    sc.NameAndRoll();
    ASSERT_TRUE(sc.Click("at2"));
    // Spends a bonus die, so that the 24 checked below proves a refund and not merely an untouched
    // count.
    ASSERT_TRUE(sc.Click("roll"));
    ASSERT_TRUE(sc.Click("race" + std::to_string(c.row))) << c.row;
    EXPECT_EQ(sc.wiz.race, c.row);
    EXPECT_EQ(sc.wiz.NextRoll(), 0) << "the rolls are cleared";
    EXPECT_EQ(sc.wiz.bonusDice, 24);
    EXPECT_EQ(sc.wiz.hair, c.hair) << c.row;
    EXPECT_EQ(sc.wiz.skinRgb, ui::wiz::Palette(0, ui::wiz::BodyIndex(c.row))[c.skinEntry]) << c.row;
  }
  // Clicking the current race changes nothing.
  Screen sc;
  sc.NameAndRoll();
  // A hair style other than the default would be overwritten if the click ran the race change
  // again.
  sc.wiz.hair = 4;
  ASSERT_TRUE(sc.Click("race0"));
  EXPECT_EQ(sc.wiz.NextRoll(), -1);
  EXPECT_EQ(sc.wiz.hair, 4);
  EXPECT_EQ(sc.wiz.skinRgb, 0xC98F6Bu);
}

TEST(CharWizardScreen, AfterACareerYearTheRaceIsLockedAndTheSexIsNot) {
  Screen sc;
  sc.NameAndRoll();
  ASSERT_TRUE(sc.Click("tb1"));
  sc.Frames(1);
  EXPECT_TRUE(sc.Shows("Terra"));
  EXPECT_TRUE(sc.Shows("College")) << "the occupation shows the current path";
  ASSERT_TRUE(sc.Click("year"));
  // Stops the test here if no year was recorded, because years[0] is read next.
  ASSERT_EQ(sc.wiz.years.size(), 1u);
  EXPECT_EQ(sc.wiz.age, 19);
  sc.Frames(1);
  EXPECT_TRUE(sc.Shows("Last year: " + sc.wiz.years[0].text));
  EXPECT_TRUE(sc.Shows("Age 19"));
  EXPECT_TRUE(sc.Shows("Age 19   College student"));
  // The race button is still found by the click, but neither the race nor the rolls may change.
  ASSERT_TRUE(sc.Click("race3"));
  EXPECT_EQ(sc.wiz.race, 0);
  EXPECT_EQ(sc.wiz.NextRoll(), -1);
  ASSERT_TRUE(sc.Click("fem"));
  EXPECT_EQ(sc.wiz.sex, 1);
  ASSERT_TRUE(sc.Click("male"));
  EXPECT_EQ(sc.wiz.sex, 0);
}

TEST(CharWizardScreen, OccupationListOffersOnlyOpenPaths) {
  Screen sc;
  sc.NameAndRoll();
  ASSERT_TRUE(sc.Click("tb1"));
  sc.Frames(1);
  ASSERT_TRUE(sc.Click("occ"));
  sc.Frames(1);
  // The open list adds an item for each path on offer, so a closed path is simply absent and not
  // shown as disabled.
  EXPECT_FALSE(sc.h.Find("College").empty());
  EXPECT_FALSE(sc.h.Find("Laborer").empty());
  EXPECT_TRUE(sc.h.Find("Graduate school").empty()) << "needs three college years";
  EXPECT_TRUE(sc.h.Find("Doctor").empty());
  // Sets a major by hand, so that the 0 expected after choosing a path without majors shows a real
  // reset.
  sc.wiz.major = 3;
  ASSERT_TRUE(sc.Click("Laborer"));
  EXPECT_EQ(sc.wiz.path, 9);
  EXPECT_EQ(sc.wiz.major, 0);
  sc.Frames(1);
  EXPECT_TRUE(sc.h.Find("maj").empty()) << "no majors for a laborer";
  ASSERT_TRUE(sc.Click("year"));
  EXPECT_EQ(sc.wiz.years.size(), 1u);
}

TEST(CharWizardScreen, OccupationWaitsForTheRolls) {
  Screen sc;
  sc.Frames(2);
  sc.Type("Ada");
  ASSERT_TRUE(sc.Click("tb1"));
  sc.Frames(1);
  EXPECT_TRUE(sc.Shows("Roll your attributes first."));
  // Both buttons are drawn and can be clicked before the rolls, but must have no effect.
  ASSERT_TRUE(sc.Click("year"));
  ASSERT_TRUE(sc.Click("fin"));
  EXPECT_TRUE(sc.wiz.years.empty());
  EXPECT_FALSE(sc.wiz.careerOver);
}

TEST(CharWizardScreen, JumpsuitMakesThePantsPartOfTheSuit) {
  Screen sc;
  sc.Frames(2);
  // Opening the list once while the row is enabled gives meaning to the later check that the
  // disabled row opens nothing.
  ASSERT_TRUE(sc.Click("dd3"));
  sc.Frames(1);
  EXPECT_FALSE(sc.h.Find("Jeans").empty()) << "an enabled row opens its list";
  sc.h.Click(10, 10, sc.Fn());  // a click beside the list closes it
  sc.Frames(1);
  EXPECT_TRUE(sc.h.Find("Jeans").empty());
  ASSERT_TRUE(sc.Click("dd2"));
  sc.Frames(1);
  ASSERT_TRUE(sc.Click("Jumpsuit (one-piece)"));
  EXPECT_EQ(sc.wiz.shirt, 2);
  sc.Frames(1);
  EXPECT_TRUE(sc.Shows("Part of the suit"));
  EXPECT_FALSE(sc.Shows("Jeans"));
  ASSERT_TRUE(sc.Click("dd3"));
  sc.Frames(1);
  EXPECT_TRUE(sc.h.Find("Jeans").empty()) << "the disabled row opens nothing";
  EXPECT_TRUE(sc.h.Find("Long skirt").empty());
  // Going back to a T-shirt brings the Jeans back, so the jumpsuit hides the pants choice without
  // erasing it.
  ASSERT_TRUE(sc.Click("dd2"));
  sc.Frames(1);
  ASSERT_TRUE(sc.Click("T-shirt"));
  sc.Frames(1);
  EXPECT_TRUE(sc.Shows("Jeans"));
  EXPECT_FALSE(sc.Shows("Part of the suit"));
}

TEST(CharWizardScreen, SwatchTogglesThePaletteAndASquarePicksTheColour) {
  Screen sc;
  sc.Frames(2);
  ASSERT_TRUE(sc.Click("sw1"));
  EXPECT_EQ(sc.wiz.colourPart, 1);
  sc.Frames(1);
  EXPECT_TRUE(sc.Shows("HAIR COLOUR"));
  // The squares all share the label "c", so they are counted together and clicked by position.
  // Hair and skin have 36 colours, the shoes palette 60.
  const std::vector<ImGuiHarness::Item> squares = sc.h.Find("c");
  ASSERT_EQ(squares.size(), 36u);
  sc.h.Click(squares[30].Centre().x, squares[30].Centre().y, sc.Fn());
  EXPECT_EQ(sc.wiz.hairRgb, ui::wiz::Palette(1, 0)[30]);
  ASSERT_TRUE(sc.Click("sw1"));
  EXPECT_EQ(sc.wiz.colourPart, -1) << "the open part's swatch closes it";
  sc.Frames(1);
  EXPECT_TRUE(sc.h.Find("c").empty());
  // Opens one part and then another without closing the first: the second click switches the
  // palette, while a second click on the same swatch would close it.
  ASSERT_TRUE(sc.Click("sw0"));
  ASSERT_TRUE(sc.Click("sw4"));
  EXPECT_EQ(sc.wiz.colourPart, 4) << "another swatch switches the part";
  sc.Frames(1);
  EXPECT_EQ(sc.h.Find("c").size(), 60u);
  ASSERT_TRUE(sc.Click("close"));
  EXPECT_EQ(sc.wiz.colourPart, -1);
  // The skin palette of the current body, from the colours tab.
  ASSERT_TRUE(sc.Click("tb3"));
  sc.Frames(1);
  EXPECT_TRUE(sc.Shows("Pick a colour for each part. The character updates as you go."));
  ASSERT_TRUE(sc.Click("co0"));
  EXPECT_EQ(sc.wiz.colourPart, 0);
  sc.Frames(1);
  EXPECT_TRUE(sc.Shows("SKIN COLOUR"));
  EXPECT_EQ(sc.h.Find("c").size(), 36u);
}

TEST(CharWizardScreen, FinishOpensTheSkillsAndTheSkillDie) {
  Screen sc;
  sc.NameAndRoll();
  ASSERT_TRUE(sc.Click("tb2"));
  sc.Frames(1);
  EXPECT_TRUE(sc.wiz.skillsReady) << "shown with all rolls, the starting skills are rolled";
  EXPECT_TRUE(sc.Shows("Finish your career first"));
  EXPECT_TRUE(sc.Shows("(Origin & Career tab)."));
  // Before the career is over, clicks on a skill and on the skill die are ignored, so the
  // selection stays 0 and the dice stay 24.
  ASSERT_TRUE(sc.Click("sk5"));
  EXPECT_EQ(sc.wiz.skillSel, 0) << "no skill choice before the career ends";
  ASSERT_TRUE(sc.Click("sroll"));
  EXPECT_EQ(sc.wiz.skillDice, 24);
  ASSERT_TRUE(sc.Click("tb1"));
  sc.Frames(1);
  ASSERT_TRUE(sc.Click("fin"));
  EXPECT_TRUE(sc.wiz.careerOver);
  EXPECT_EQ(sc.wiz.tab, 2);
  ASSERT_TRUE(sc.Click("sk5"));
  EXPECT_EQ(sc.wiz.skillSel, 5);
  const double before = sc.wiz.skill[5];
  ASSERT_TRUE(sc.Click("sroll"));
  EXPECT_EQ(sc.wiz.skillDice, 23);
  // Unlike a bonus die on an attribute, a skill die below the limit must raise the value, hence
  // the strict comparison.
  EXPECT_GT(sc.wiz.skill[5], before);
  sc.Frames(1);
  EXPECT_TRUE(sc.Shows("Click a skill, then Roll."));
  char value[16];
  std::snprintf(value, sizeof value, "%.1f", sc.wiz.skill[5]);
  EXPECT_TRUE(sc.Shows(value));
  EXPECT_TRUE(sc.Shows("SKILL BONUS DICE"));
  // 80 is the limit: at that value a roll must not use up a die.
  sc.wiz.skill[5] = 80;
  ASSERT_TRUE(sc.Click("sroll"));
  EXPECT_EQ(sc.wiz.skillDice, 23) << "a skill at 80 takes no die";
}

TEST(CharWizardScreen, RaceBoxShowsModifiersAndAge) {
  Screen sc;
  sc.Frames(2);
  EXPECT_TRUE(sc.Shows("No attribute bonuses"));
  EXPECT_TRUE(sc.Shows("Age 18   No career"));
  ASSERT_TRUE(sc.Click("race4"));
  sc.Frames(1);
  EXPECT_TRUE(sc.Shows("Klinshayan"));
  // Attributes without a modifier are left out of the line.
  EXPECT_TRUE(sc.Shows("STR +10   CON +8   CHA -5   PSI -10"));
}

TEST(CharWizardScreen, YawTurnsByTimeAndByDragAndStaysInOneRound) {
  Screen sc(1280, 800);
  // Each frame now lasts half a second. The turn of 0.225 expected below is therefore 0.45 radians
  // per second.
  sc.h.Step(0.5f);
  sc.Frames(2);
  sc.wiz.yaw = 0.4f;
  // Keeps the pointer off the figure, so that time alone turns it.
  sc.h.Mouse(5, 5);
  sc.Frames(1);
  EXPECT_NEAR(sc.wiz.yaw, 0.4f + 0.225f, 1e-4);
  // Held: the drag turns it, not the time.
  const std::vector<ImGuiHarness::Item> hero = sc.h.Find("hero");
  ASSERT_EQ(hero.size(), 1u);
  const ImVec2 c = hero[0].Centre();
  sc.h.Mouse(c.x, c.y);
  sc.Frames(1);
  sc.h.Button(true);
  sc.Frames(1);
  const float held = sc.wiz.yaw;
  sc.h.Mouse(c.x + 100, c.y);
  sc.Frames(1);
  // 100 pixels turn the figure by 1 radian. Had time gone on turning it, another 0.225 would be
  // added, far outside the tolerance.
  EXPECT_NEAR(sc.wiz.yaw, held + 1.0f, 1e-3);
  sc.h.Button(false);
  sc.Frames(1);
  // A day of frames stays within 0 to 2 pi.
  sc.h.Step(3600);
  for (int i = 0; i < 30; ++i) {
    sc.Frames(1);
    EXPECT_GE(sc.wiz.yaw, 0);
    EXPECT_LT(sc.wiz.yaw, 6.2832f);
  }
}

TEST(CharWizardScreen, ShortWindowDrawsNoPreview) {
  // Too little height must drop the figure but keep the buttons, and the yaw must stay a finite
  // number.
  for (float height : {280.0f, 200.0f, 60.0f}) {
    Screen sc(1280, height);
    sc.Frames(3);
    EXPECT_TRUE(sc.h.Find("hero").empty()) << height;
    EXPECT_FALSE(sc.h.Find("create").empty()) << height;
    EXPECT_TRUE(std::isfinite(sc.wiz.yaw));
  }
  // The same item is found in a tall window, so its absence above is due to the height.
  Screen tall(1280, 800);
  tall.Frames(2);
  EXPECT_EQ(tall.h.Find("hero").size(), 1u);
}

// A body of four upward-facing triangles (never turned away), written with all seven parts.
std::vector<std::uint8_t> Body(bool good) {
  // The layout is four magic bytes, vertex count, triangle count and height, then 24 bytes for
  // each vertex, one part byte for each vertex and three 16-bit indices for each triangle. Here
  // that makes 16 + 288 + 12 + 24 = 340 bytes, low byte first.
  std::vector<std::uint8_t> b = {'O', 'V', 'M', '2'};
  auto u32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  };
  auto f32 = [&](float f) {
    std::uint32_t v;
    std::memcpy(&v, &f, 4);
    u32(v);
  };
  const int n = 12;
  u32(n);
  u32(4);
  f32(good ? 1.8f : 0.0f);
  // Three vertices in a row form one triangle, and each triangle sits 0.5 above the last. Vertex 5
  // is the third of the second one: x = 2 * 0.3 = 0.6 and y = 0.5 + 0.4 = 0.9. The last three
  // floats are a normal pointing up.
  for (int i = 0; i < n; ++i)
    for (float f : {static_cast<float>(i % 3) * 0.3f, static_cast<float>(i / 3) * 0.5f + (i % 3 == 2 ? 0.4f : 0.0f),
                    0.0f, 0.0f, 1.0f, 0.0f})
      f32(f);
  // Twelve vertices modulo 7 use each part number from 0 to 6 at least once.
  for (int i = 0; i < n; ++i) b.push_back(static_cast<std::uint8_t>(i % 7));
  for (int i = 0; i < n; ++i) {
    b.push_back(static_cast<std::uint8_t>(i));
    b.push_back(0);
  }
  return b;
}

void Write(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  // The stream is a temporary, so the file is flushed and closed when this statement ends and can
  // be read at once.
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

TEST(CharWizardScreen, BadPreviewBodiesShowNoFigureAndAreReadOnce) {
  // Takes the bytes by value, so the good body stays intact for the next case. It overwrites
  // without changing the length, so each patched file differs in content alone.
  auto patch = [](std::vector<std::uint8_t> b, std::size_t at, std::vector<std::uint8_t> bytes) {
    std::copy(bytes.begin(), bytes.end(), b.begin() + static_cast<long>(at));
    return b;
  };
  const std::vector<std::uint8_t> good = Body(true);
  // The part bytes start after the 16-byte header and 12 vertices of 24 bytes, at 304, and the
  // indices 12 bytes later, at 316. idx + 6 is the fourth index; 12 is one past the last vertex.
  const std::size_t parts = 16 + 24 * 12, idx = parts + 12;
  const struct {
    const char* what;
    std::vector<std::uint8_t> bytes;
  } cases[] = {
      {"magic", patch(good, 0, {'O', 'V', 'M', '9'})},
      {"V = 65536", patch(good, 4, {0, 0, 1, 0})},
      {"T = 200000", patch(good, 8, {0x40, 0x0D, 0x03, 0})},
      {"an index equal to V", patch(good, idx + 6, {12, 0})},
      {"a part byte 7", patch(good, parts + 3, {7})},
      {"a short file", std::vector<std::uint8_t>(good.begin(), good.end() - 3)},
      {"height 0", Body(false)},
      {"height NaN", patch(good, 12, {0, 0, 0xC0, 0x7F})},
  };
  int none = 0;
  {
    // Without a body file the screen's own vertices are counted, as the baseline for the cases
    // below.
    Screen sc(1280, 800, loginfiles::Folder("none"));
    sc.Frames(2);
    none = sc.Vertices();
  }
  {
    const std::string base = loginfiles::Folder("good");
    Write(ui::wiz::PreviewPath(base, 0, 0), good);
    Screen sc(1280, 800, base);
    sc.Frames(2);
    EXPECT_EQ(sc.Vertices(), none + 12) << "the good body draws its four triangles";
  }
  int n = 0;
  for (const auto& c : cases) {
    // A folder for each case keeps the paths apart, so a body already read for one case can't
    // answer for another.
    const std::string base = loginfiles::Folder("bad" + std::to_string(n++));
    const std::string path = ui::wiz::PreviewPath(base, 0, 0);
    Write(path, c.bytes);
    Screen sc(1280, 800, base);
    sc.Frames(2);
    EXPECT_EQ(sc.Vertices(), none) << c.what;
    Write(path, good);  // a mended file is not read again in this run
    sc.Frames(2);
    EXPECT_EQ(sc.Vertices(), none) << c.what << ": read again";
    ui::PreviewBody b;
    // Loading the mended file directly succeeds, so the unchanged vertex count above comes from
    // the screen not reading it again.
    EXPECT_TRUE(ui::LoadPreviewBody(path, b)) << "the mended file itself is good";
  }
}

TEST(CharWizardScreen, TheFigureFollowsTheSex) {
  const std::string base = loginfiles::Folder("sexes");
  // The file is stored under body 9, while the button for the same race is race8: body numbers and
  // race rows are not the same.
  Write(ui::wiz::PreviewPath(base, 9, 1), Body(true));  // a Zhorun woman only
  Screen sc(1280, 800, base);
  sc.Frames(2);
  ASSERT_TRUE(sc.Click("race8"));
  // No male body was written, so this count is the screen without a figure; the woman's four
  // triangles then add 12 vertices.
  const int male = sc.Vertices();
  ASSERT_TRUE(sc.Click("fem"));
  sc.Frames(1);
  EXPECT_EQ(sc.Vertices(), male + 12);
}

}  // namespace
