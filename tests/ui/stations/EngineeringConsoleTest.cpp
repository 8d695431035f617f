// The engineering console headless: the record's derived values, the report scan and its line breaks, the demo
// record and its actions, the power panels' sliders and buttons with what they send, system status and damage
// control, hostile records and chat lines, and the heap allocations of a steady frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/CountingNew.h"
#include "tests/support/WindowRig.h"
#include "tests/support/WorldPayload.h"
#include "ui/stations/CommandStation.h"
#include "ui/stations/EngineeringRecord.h"

namespace {

using test::ImGuiHarness;
using ui::eng::Record;

// Every float test of hostile input uses these two. Reading a NaN or an infinity as a whole number
// without a check is undefined in C++, so the code under test must catch both before it converts.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// The adjacent literals join into one string. It is the fixture's first status and, wrapped at 44
// bytes, also the first case of the line break test, so changing a word here moves the expected
// breaks in both.
const char kStatus[] =
    "ENGINEERING: Damage control teams to work - 3 systems queued: forward tractor beam, forward shields, hyperdrive. "
    "Estimated refit time 74s.";

// Turns 0xRRGGBB into the packed colour ImGui stores in texts and vertices, at full alpha. The
// tests compare for equality, so the same colour drawn half transparent does not match.
ImU32 Col(std::uint32_t rgb) { return IM_COL32((rgb >> 16) & 0xff, (rgb >> 8) & 0xff, rgb & 0xff, 255); }

// The Record gets a pointer and the size as it is now. Resize the bytes first and keep them alive
// while the Record is in use.
Record Of(const wt::Bytes& b) { return Record{b.data(), b.size()}; }

// ---- the record ----

TEST(EngineeringRecord, FittedIntegrityAndValueBySlot) {
  const std::size_t full = wt::kFullShipExt;
  // With a scale of 200 and 50 damage, integrity is 100 x (1 - 50 / 200) = 75. The value is the
  // lower of that and the condition, so a condition of 80 gives 75 and one of 70 gives 70. The
  // exceptions are the generators, the shields and slot 0.
  const struct {
    int slot;
    std::uint32_t id;
    float scale, condition, damage;
    std::size_t size;
    bool fitted;
    double integrity, value;
  } cases[] = {
      {2, 1, 125, 100, 10, full, true, 90, 90},      // a generator's word 3 is its output, not a damage scale
      {7, 1, 200, 80, 50, full, true, 75, 75},       // elsewhere word 3 scales the damage
      {7, 1, 200, 70, 50, full, true, 75, 70},       // the condition when it is lower
      {24, 1, 0, 40, 90, full, true, 100, 40},       // shields: the condition alone
      {31, 1, 0, 22, 78, full, true, 22, 22},        // no scale: out of 100
      {31, 1, -5, 100, 30, full, true, 70, 70},      // a scale not above 0 counts as none
      {0, 1, 50, 0, 10, full, true, 80, 80},         // slot 0: the condition counts as 100, so the hull
      {6, 1, 0, 150, 0, full, true, 100, 100},       // clamped above
      {6, 1, 0, -20, 0, full, true, 100, 0},         // and below
      {6, 1, 0, 100, 300, full, true, -200, 0},      // damage past the scale
      {6, 0, 0, 100, 0, full, false, 100, 100},      // nothing fitted
      {5, 1, 100, 100, 0, 664, true, 100, 0},        // the record ends right after word 0 of slot 5
      {5, 1, 100, 100, 0, 663, false, 100, 0},       // one byte short of it
      {6, 1, kNaN, kNaN, kInf, full, true, 100, 0},  // floats that are no numbers read 0
      {6, 1, kInf, 100, 10, full, true, 90, 90},
  };
  for (const auto& c : cases) {
    // The words are written into a full record and the cut comes afterwards, so a short case still
    // holds proper data up to its end. The sizes follow from slots of 64 bytes that start at byte
    // 340: slot 5 begins at 340 + 5 x 64 = 660 and its word 0 ends at 664.
    wt::Bytes b = wt::FullShipExt();
    wt::PutSlotWord(b, c.slot, 0, c.id);
    wt::PutSlotFloat(b, c.slot, 3, c.scale);
    wt::PutSlotFloat(b, c.slot, 4, c.condition);
    wt::PutSlotFloat(b, c.slot, 12, c.damage);
    b.resize(c.size);
    const Record r = Of(b);
    EXPECT_EQ(ui::eng::Fitted(r, c.slot), c.fitted) << "slot " << c.slot << " size " << c.size;
    // Integrity is compared for full records only; the figure in the two short rows is not used.
    // Their value is 0 because the condition word lies past the end.
    if (c.size == full) { EXPECT_NEAR(ui::eng::Integrity(r, c.slot), c.integrity, 1e-4) << "slot " << c.slot; }
    EXPECT_NEAR(ui::eng::Value(r, c.slot), c.value, 1e-4) << "slot " << c.slot << " size " << c.size;
  }
  // An empty record and a negative slot both read as not fitted, so callers can ask about a slot
  // without checking the range first.
  EXPECT_FALSE(ui::eng::Fitted(Record{}, 0));
  EXPECT_FALSE(ui::eng::Fitted(Of(wt::FullShipExt()), -1));
}

TEST(EngineeringRecord, HullModeAndColours) {
  // The hull takes its scale and damage from slot 0, limited to 0..100: 10 damage on a scale of 50
  // leaves 80, and 150 on 100 leaves 0, not -50. A scale of 0, NaN or infinity falls back to 100.
  // Word 12 of slot 0 ends at byte 392, so 391 bytes lose it and the damage reads 0.
  const struct {
    float scale, damage;
    std::size_t size;
    double hull;
  } hulls[] = {
      {100, 18, wt::kFullShipExt, 82},   {0, 18, wt::kFullShipExt, 82},
      {50, 10, wt::kFullShipExt, 80},    {100, 150, wt::kFullShipExt, 0},
      {100, -20, wt::kFullShipExt, 100}, {kNaN, kNaN, wt::kFullShipExt, 100},
      {kInf, 10, wt::kFullShipExt, 90},  {100, 18, 391, 100},  // the damage word is missing
  };
  for (const auto& c : hulls) {
    wt::Bytes b = wt::FullShipExt();
    wt::PutSlotFloat(b, 0, 3, c.scale);
    wt::PutSlotFloat(b, 0, 12, c.damage);
    b.resize(c.size);
    EXPECT_NEAR(ui::eng::Hull(Of(b)), c.hull, 1e-4) << c.scale << " " << c.damage << " " << c.size;
  }
  // The mode is the unsigned word at byte 68 modulo 3: 4 gives 1, 5 gives 2, and 0xffffffff is
  // divisible by 3 and gives 0. Taken as signed, that last word would be -1 and leave a negative
  // remainder.
  const struct {
    std::uint32_t word;
    std::size_t size;
    int mode;
  } modes[] = {{0, 72, 0}, {4, 72, 1}, {5, 72, 2}, {0xffffffff, 72, 0}, {1, 71, 0}};
  for (const auto& m : modes) {
    // Four spare bytes let the whole word be written even when only 71 are kept; the cut then
    // leaves the word one byte short, which reads as mode 0.
    wt::Bytes b(m.size + 4, 0);
    wt::Put(b, 68, m.word);
    b.resize(m.size);
    EXPECT_EQ(ui::eng::Mode(Of(b)), m.mode) << m.word << " in " << m.size;
  }
  // Both limits belong to the better colour: exactly 70 is green and exactly 35 is amber. NaN
  // fails every comparison and so has to end on red.
  const struct {
    double v;
    std::uint32_t rgb;
  } colours[] = {{100, 0x3ddc84},  {70, 0x3ddc84}, {69.99, 0xf3b02b},       {35, 0xf3b02b},
                 {34.9, 0xff4d4d}, {-5, 0xff4d4d}, {std::nan(""), 0xff4d4d}};
  for (const auto& c : colours) EXPECT_EQ(ui::eng::ValueColour(c.v), c.rgb) << c.v;
  // Halves round away from zero, so -0.5 becomes -1. Values outside int stop at its limits,
  // because a plain cast of 1e30 would be undefined.
  const struct {
    double v;
    int want;
  } rounds[] = {{69.5, 70}, {69.4, 69}, {-0.5, -1}, {std::nan(""), 0}, {1e30, INT_MAX}, {-1e30, INT_MIN}};
  for (const auto& c : rounds) EXPECT_EQ(ui::eng::RoundInt(c.v), c.want) << c.v;
}

// ---- the report ----

TEST(EngineeringReport, ScanOfChatLines) {
  using Lines = std::vector<std::pair<std::int64_t, std::string>>;
  // A heat of -1 means no figure was reported yet, and powerEnd is the line's time plus the
  // seconds it names: 1000 and 30s give 1030. With an arrow close behind the first number, the
  // number after it counts, so "74 -> 34" is 34. The last bracket decides about the tag: with "]"
  // at index 7 or lower the tag is cut, at 8 or higher the whole line stays.
  const struct {
    const char* what;
    Lines lines;
    std::string report;
    int heat;
    double powerEnd;
  } cases[] = {
      {"coolant",
       {{100, "[VL] ENGINEERING: COOLANT FLUSH - core heat 74 -> 34 (2 charge(s) left)"}},
       "ENGINEERING: COOLANT FLUSH - core heat 74 -> 34 (2 charge(s) left)",
       34,
       0},
      {"plain heat", {{100, "ENGINEERING: core heat 88"}}, "ENGINEERING: core heat 88", 88, 0},
      {"no digit keeps the heat",
       {{100, "ENGINEERING: core heat 51"}, {101, "ENGINEERING: core heat rising"}},
       "ENGINEERING: core heat rising",
       51,
       0},
      {"capital", {{100, "Engineering: Core heat 46 and rising"}}, "Engineering: Core heat 46 and rising", 46, 0},
      {"critical",
       {{100, "ENGINEERING: core temperature critical (97)"}},
       "ENGINEERING: core temperature critical (97)",
       97,
       0},
      {"arrow too far",
       {{100, "ENGINEERING: core heat 50 and the rest of it -> 99"}},
       "ENGINEERING: core heat 50 and the rest of it -> 99",
       50,
       0},
      {"digits saturate",
       {{100, "Engineering: core heat 99999999999999999999999999"}},
       "Engineering: core heat 99999999999999999999999999",
       INT_MAX,
       0},
      {"emergency power",
       {{1000, "Engineering: EMERGENCY POWER - reactor at 125% for 30s"}},
       "Engineering: EMERGENCY POWER - reactor at 125% for 30s",
       -1,
       1030},
      {"then a scram",
       {{1000, "Engineering: EMERGENCY POWER - reactor at 125% for 30s"},
        {1005, "ENGINEERING: SCRAM - main reactor shut down, core heat 34 -> 0."}},
       "ENGINEERING: SCRAM - main reactor shut down, core heat 34 -> 0.",
       0,
       0},
      {"ended",
       {{1000, "ENGINEERING: EMERGENCY POWER - reactor"}, {1001, "ENGINEERING: emergency power ended"}},
       "ENGINEERING: emergency power ended",
       -1,
       0},
      {"no tag changes nothing",
       {{1000, "ENGINEERING: core heat 40"}, {1001, "EMERGENCY POWER - reactor at 125% for 30s, core heat 90"}},
       "ENGINEERING: core heat 40",
       40,
       0},
      {"long tag stays",
       {{1, "[Fleet Command] ENGINEERING: all well"}},
       "[Fleet Command] ENGINEERING: all well",
       -1,
       0},
      {"last tag below 8", {{1, "[a] [b] ENGINEERING: x"}}, "ENGINEERING: x", -1, 0},
      {"tag at 7", {{1, "[abcdef] ENGINEERING: x"}}, "ENGINEERING: x", -1, 0},
      {"tag at 8", {{1, "[abcdefg] ENGINEERING: x"}}, "[abcdefg] ENGINEERING: x", -1, 0},
      {"a later tag counts", {{1, "[a] ENGINEERING: [see] x"}}, "[a] ENGINEERING: [see] x", -1, 0},
      {"nothing", {{1, "Hello there"}, {2, "engineering is fun"}}, "", -1, 0},
      {"format text", {{1, "ENGINEERING: %s%n%s"}}, "ENGINEERING: %s%n%s", -1, 0},
  };
  for (const auto& c : cases) {
    // One Report takes all lines of a case in order, since a later line may keep, replace or clear
    // what an earlier one set. A new one for each case stops heat and power from carrying over.
    ui::eng::Report r;
    for (const auto& [time, text] : c.lines) r.Line(time, text);
    EXPECT_EQ(std::string(r.text), c.report) << c.what;
    EXPECT_EQ(r.heat, c.heat) << c.what;
    EXPECT_EQ(r.powerEnd, c.powerEnd) << c.what;
  }
  // Whole seconds are rounded down, so 19.5 left reads 19. An end of 0 means no emergency power,
  // and an end already reached or a NaN also gives 0.
  const struct {
    double end, now;
    int want;
  } remaining[] = {{1030, 1010, 20}, {1030, 1010.5, 19},  {1030, 1030, 0},
                   {0, 1010, 0},     {1e300, 0, INT_MAX}, {std::nan(""), 5, 0}};
  for (const auto& c : remaining) EXPECT_EQ(ui::eng::Remaining(c.end, c.now), c.want) << c.end << " " << c.now;
}

std::vector<std::string> Pieces(const std::string& text) {
  std::vector<std::string> out;
  // BreakLine writes where the piece ends and returns where the next one starts; the two differ by
  // the spaces that are dropped. The limit of 100 pieces ends the loop with a failing comparison,
  // not a hang, if a call ever returned its own start.
  for (std::size_t s = 0; s < text.size() && out.size() < 100;) {
    std::size_t e = s;
    const std::size_t next = ui::eng::BreakLine(text, s, &e);
    out.push_back(text.substr(s, e - s));
    s = next;
  }
  return out;
}

TEST(EngineeringReport, BreaksAtSpacesWithinFortyFourBytes) {
  // Where the letters after a byte escape are themselves hexadecimal digits, as in "bcd", the
  // literal below has to be split, or the compiler would read them as part of the escape.
  const std::string a43(43, 'a'), a44(44, 'a'), x50(50, 'x');
  // A piece may fill all 44 bytes, as "forward shields, hyperdrive. Estimated refit" does. The
  // first piece stops at 43 because a space and "3" would make 45. A word longer than 44 is cut
  // hard, but a cut that would fall inside a UTF-8 character moves back to its first byte: 43 for
  // the two-byte one, 42 for the three-byte one.
  const struct {
    std::string text;
    std::vector<std::string> want;
  } cases[] = {
      {kStatus,
       {"ENGINEERING: Damage control teams to work -", "3 systems queued: forward tractor beam,",
        "forward shields, hyperdrive. Estimated refit", "time 74s."}},
      {"abc", {"abc"}},
      {"", {}},
      {x50, {std::string(44, 'x'), std::string(6, 'x')}},
      {a44 + " b", {a44, "b"}},
      {a44 + "   bcd", {a44, "bcd"}},  // the spaces that start the next piece are skipped
      // Byte 44 is the second of an "é": the piece ends before the character.
      {a43 + "\xc3\xa9" + "bcd",
       {a43,
        "\xc3\xa9"
        "bcd"}},
      {std::string(42, 'a') + "\xe2\x82\xac" + "xyz",
       {std::string(42, 'a'),
        "\xe2\x82\xac"
        "xyz"}},
      // Bytes that start no character at all still move on.
      {std::string(50, '\x80'), {std::string(44, '\x80'), std::string(6, '\x80')}},
  };
  for (const auto& c : cases) EXPECT_EQ(Pieces(c.text), c.want) << c.text;
}

// ---- the demo record and its actions ----

TEST(EngineeringDemo, ActionsChangeTheRecordAndTheText) {
  // The actions are numbered as the damage control codes minus 256. An emergency patch only raises
  // a system: slot 31 goes up to 60, while slot 6 is already at 88 and keeps its bytes. A slot
  // without a name is called "the system", and an action outside 0..6 leaves both record and
  // status alone.
  const struct {
    int action, selected;
    const char* status;  // null: unchanged
    std::vector<std::pair<std::size_t, float>> changes;
  } cases[] = {
      {0, 31, "ENGINEERING: REPAIR NOW - all hands to the Fwd tractor beam", {}},
      {0, 40, "ENGINEERING: REPAIR NOW - all hands to the system", {}},
      {1,
       31,
       "ENGINEERING: EMERGENCY PATCH on the Fwd tractor beam - holding at 60%",
       {{Record::At(31, 12), 40}, {Record::At(31, 4), 60}}},
      {1, 6, "ENGINEERING: EMERGENCY PATCH on the Hyperdrive - holding at 60%", {}},  // 12 damage, 88 condition
      {1, 99, "ENGINEERING: EMERGENCY PATCH on the system - holding at 60%", {}},
      {2, 31, "Engineering: damage control on 3 system(s)", {}},
      {3,
       31,
       "ENGINEERING: EMERGENCY POWER - reactor at 125% for 30s. Core heat 46 and rising - watch it!",
       {{Record::At(1, 3), 125}}},
      {4, 31, "ENGINEERING: COOLANT FLUSH - core heat 74 -> 34 (2 charge(s) left)", {}},
      {5, 31, "ENGINEERING: SCRAM - main reactor shut down, core heat 34 -> 0.", {{Record::At(1, 3), 0}}},
      {6, 31, "ENGINEERING: HULL PATCH welded - hull damage 18% -> 3%", {{Record::At(0, 12), 3}}},
      {7, 31, nullptr, {}},
      {-1, 31, nullptr, {}},
  };
  for (const auto& c : cases) {
    ui::EngineeringConsole con(kStatus);
    con.demo = true;
    con.selected = c.selected;
    con.DemoAction(c.action);
    // The expected record starts as a fresh demo record and gets just the listed floats. Comparing
    // all bytes also catches an action that writes anywhere else.
    wt::Bytes want = ui::eng::DemoRecord();
    for (const auto& [at, f] : c.changes) wt::PutF(want, at, f);
    EXPECT_EQ(con.demoRecord, want) << "action " << c.action << " on " << c.selected;
    EXPECT_EQ(con.status, c.status ? c.status : kStatus) << "action " << c.action;
  }
  // The made-up ship: the two tanks, the refit time and the three damaged systems in status order.
  const wt::Bytes d = ui::eng::DemoRecord();
  // 3476 is 340 + 49 x 64, so the demo record reaches to the end of slot 48. The bytes stay in the
  // named `d` because `r` refers to them through all the checks below.
  ASSERT_EQ(d.size(), 3476u);
  const Record r = Of(d);
  EXPECT_EQ(ui::eng::Refit(r), 74);
  std::vector<int> damaged;
  for (const auto& s : ui::eng::kSys)
    if (ui::eng::Damaged(r, s.slot)) damaged.push_back(s.slot);
  // Status order here is the order of kSys, which the repair queue in the window follows too.
  EXPECT_EQ(damaged, (std::vector<int>{6, 23, 31}));
  EXPECT_NEAR(ui::eng::Value(r, 6), 88, 1e-4);
  EXPECT_NEAR(ui::eng::Value(r, 23), 59, 1e-4);
  EXPECT_NEAR(ui::eng::Value(r, 31), 22, 1e-4);
  EXPECT_NEAR(ui::eng::Hull(r), 82, 1e-4);
}

// ---- the window ----

// Extension bytes of a ship in good order: every system of the status list, the generators at 100, both tanks,
// the hull, all allocations at 80 and the mode given.
wt::Bytes Nominal(std::uint32_t mode = 1) {
  wt::Bytes b = wt::FullShipExt();
  for (int s : {0, 1, 2, 3, 4, 5, 6, 23, 24, 25, 26, 29, 31, 32, 33, 35, 36, 37, 46, 47}) {
    // Any nonzero word 0 makes a slot fitted; adding the slot number gives each system its own id.
    // The condition goes into word 4.
    wt::PutSlotWord(b, s, 0, 500 + static_cast<std::uint32_t>(s));
    wt::PutSlotFloat(b, s, 4, 100);
  }
  // For slots 1 to 5 word 3 is the output in percent, so this runs all generators at full power.
  for (int s = 1; s <= 5; ++s) wt::PutSlotFloat(b, s, 3, 100);
  wt::PutSlotFloat(b, 0, 3, 100);
  // The tanks hold their amount in word 2 and their capacity in word 3. The window shows a
  // hundredth of each: 50000 of 100000 appears as "500/1000 kt".
  for (int s : {46, 47}) {
    wt::PutSlotFloat(b, s, 2, 50000);
    wt::PutSlotFloat(b, s, 3, 100000);
  }
  // The allocations are fractions at byte 24 + 4 x id. Id 4 is left out here, so the fourth slider
  // row belongs to id 5, which matters when a test looks up a slider by name.
  for (int id : {1, 2, 3, 5, 6, 7, 8}) wt::PutF(b, 24 + 4 * static_cast<std::size_t>(id), 0.8f);
  wt::Put(b, 68, mode);
  return b;
}

// A test feeds records and chat lines into the session, draws frames, then reads back the texts,
// vertices and sent messages. Positions are given in unscaled canvas units, so Fit() must have
// succeeded on a drawn frame before At(), TextAt(), Column(), DragAt() or MaxX() mean anything.
// Inside these tests `c` is the console, which is why their loops use other names.
class Console : public testing::Test {
 protected:
  void Frame() { rig.ui.Frame(draw); }
  // Replaces the own ship's record in the session. The window shows it from the next frame on, so
  // a Frame() has to follow before anything is checked.
  void Ship(const wt::Bytes& ext) { rig.Record(111, wt::OwnShipRecord(7, "Wanderer", 12, 0, ext)); }
  // A server line (no speaker), as message 133 brings it.
  void Say(const std::string& text) {
    // Four zero bytes stand before the text, which is what marks the line as having no speaker,
    // and the extra byte at the end leaves the text its terminating zero.
    wt::Bytes p(4 + text.size() + 1, 0);
    wt::PutS(p, 4, text);
    rig.Record(133, p);
  }
  // Finds the canvas from the hull heading at (15, 30), size 11; false when it is not drawn.
  bool Fit() {
    // The heading has a known size and place, so one drawn text gives both unknowns: the scale is
    // its size divided by 11, and the origin is its position minus the scaled offset.
    const auto t = rig.ui.FindText("HULL INTEGRITY");
    if (t.empty()) return false;
    k = t[0].size / 11;
    origin = ImVec2(t[0].pos.x - 15 * k, t[0].pos.y - 30 * k);
    return true;
  }
  // Canvas units to screen pixels; MaxX() does the reverse.
  ImVec2 At(float x, float y) const { return ImVec2(origin.x + x * k, origin.y + y * k); }
  // The first text drawn with these bytes, or null.
  const ImGuiHarness::Drawn* Text(const std::string& text) {
    // The pointer leads into the texts of the latest frame. Look the text up again after drawing
    // another one, as the demo test does with its tag.
    for (const auto& t : rig.ui.Texts())
      if (t.text == text) return &t;
    return nullptr;
  }
  // The text whose top left is at canvas (x, y).
  std::string TextAt(float x, float y) {
    const ImVec2 p = At(x, y);
    for (const auto& t : rig.ui.Texts())
      if (std::abs(t.pos.x - p.x) < 0.3f && std::abs(t.pos.y - p.y) < 0.3f) return t.text;
    return "<none>";
  }
  // Texts drawn with their left edge at canvas x, top to bottom.
  std::vector<std::string> Column(float x, float y0, float y1) {
    // y0 is included and y1 is not. The texts come in the order they were drawn, so comparing the
    // whole list checks order and completeness together.
    std::vector<std::string> out;
    for (const auto& t : rig.ui.Texts())
      if (std::abs(t.pos.x - At(x, 0).x) < 0.3f && t.pos.y >= At(0, y0).y && t.pos.y < At(0, y1).y)
        out.push_back(t.text);
    return out;
  }
  bool Press(const std::string& id, const std::string& label) {
    // Buttons are found by their ImGui id, built from a group and the label. A button that is
    // switched off is still found and clicked, so a true result does not mean that it did
    // anything.
    return rig.ui.Click("##engpill_" + id + "_" + label, draw);
  }
  void ClickAt(float x, float y) { rig.ui.Click(At(x, y).x, At(x, y).y, draw); }
  // Presses on canvas (x0, y), moves to (x1, y) over a few held frames, then lets go unless `hold`.
  void DragAt(float x0, float x1, float y, bool hold = false) {
    // The pointer rests on the slider for one frame before the button goes down, so that ImGui
    // already knows what is hovered when the press arrives.
    rig.ui.Mouse(At(x0, y).x, At(x0, y).y);
    Frame();
    rig.ui.Button(true);
    Frame();
    // The third step lands exactly on x1, and the further frame after the loop lets the slider
    // settle there before release. With `hold` the button stays down and the test has to release
    // it itself.
    for (int i = 1; i <= 3; ++i) {
      rig.ui.Mouse(At(x0 + (x1 - x0) * static_cast<float>(i) / 3, y).x, At(0, y).y);
      Frame();
    }
    Frame();
    if (hold) return;
    rig.ui.Button(false);
    Frame();
  }
  // The largest x, in canvas units, of the vertices of this colour inside the canvas box (x0, y0)-(x1, y1); -1e9
  // when there are none.
  float MaxX(std::uint32_t rgb, float x0, float y0, float x1, float y1) {
    // The start value lies far left of the canvas, so a test can tell "nothing of this colour" by
    // checking for a result below 0. Drawn shapes are judged by their vertices, as fills and knobs
    // leave no text to find.
    float best = -1e9f;
    const ImDrawData* d = rig.ui.Data();
    for (int i = 0; d && i < d->CmdListsCount; ++i)
      for (const ImDrawVert& v : d->CmdLists[i]->VtxBuffer) {
        const float x = (v.pos.x - origin.x) / k, y = (v.pos.y - origin.y) / k;
        if (v.col == Col(rgb) && x >= x0 && x <= x1 && y >= y0 && y <= y1) best = std::max(best, x);
      }
    return best;
  }

  // This size is large enough for the canvas to be drawn at scale 1, which the first window test
  // checks.
  test::WindowRig rig{1400, 800};
  ui::EngineeringConsole c{kStatus};
  bool open = true;
  // Draws with whatever state the members have at the time, so a test may change `c` between
  // frames without rebuilding this.
  ImGuiHarness::Draw draw = [this] { c.Draw(rig.session, 1.0f, &open); };
  ImVec2 origin;
  float k = 1;
};

TEST_F(Console, WithoutAFullRecordOnlyTheNotice) {
  const char kNotice[] = "Not aboard a ship, or the ship's systems have not arrived yet.";
  EXPECT_NE(rig.ui.Text(draw).find(kNotice), std::string::npos) << "no own ship";
  EXPECT_FALSE(Fit());
  // 3412 is 340 + 48 x 64, a record through slot 47. That is the shortest one the window accepts;
  // a single byte less must still give the notice and no canvas.
  Ship(wt::Bytes(3411, 0));
  EXPECT_NE(rig.ui.Text(draw).find(kNotice), std::string::npos) << "one byte short";
  EXPECT_FALSE(Fit());
  Ship(wt::Bytes(3412, 0));
  const std::string all = rig.ui.Text(draw);
  EXPECT_EQ(all.find(kNotice), std::string::npos);
  ASSERT_TRUE(Fit());
  EXPECT_NEAR(k, 1, 0.01f) << "the first size holds the canvas at scale 1";
  // Slot 48 is past the end: the second tank reads as none, and nothing is fitted at all.
  EXPECT_EQ(TextAt(385, 447 + 46), "NO TANK");
  EXPECT_NE(Text("ALL NOMINAL"), nullptr);
  EXPECT_NE(Text("ALL SYSTEMS NOMINAL"), nullptr);
  EXPECT_NE(Text("NOT FITTED"), nullptr);
  // TakeRaw() hands out the messages sent so far and empties the list, so each check covers just
  // what happened since the last one.
  EXPECT_TRUE(rig.TakeRaw().empty());
}

TEST_F(Console, DemoStartsWithThreeDamagedSystemsAndPatchesTheTractorBeam) {
  c.demo = true;
  Frame();
  Frame();
  ASSERT_TRUE(Fit());
  const auto* heading = Text("3 DAMAGED");
  ASSERT_NE(heading, nullptr);
  EXPECT_EQ(heading->col, Col(0xf3b02b));
  EXPECT_EQ(TextAt(592, 446), "1999/2000 kt");
  EXPECT_EQ(TextAt(592, 492), "310/1000 kt");
  // The queue shows the damaged systems in status order, not the worst first: 88, 59 and 22
  // percent from top to bottom.
  EXPECT_EQ(Column(1026, 200, 340), (std::vector<std::string>{"Hyperdrive", "Fwd shields", "Fwd tractor beam"}));
  const auto* tag = Text("CRITICAL");
  ASSERT_NE(tag, nullptr);
  EXPECT_EQ(tag->col, Col(0xffffff)) << "white on red below 35%";
  EXPECT_GT(MaxX(0xff4d4d, 1150, 29, 1257, 41), 1250) << "the red tag";
  EXPECT_EQ(Text("E-PATCH")->col, Col(0xffffff)) << "lit below 60%";
  EXPECT_EQ(Text("22% INTEGRITY")->col, Col(0xff4d4d));
  EXPECT_NE(Text("FWD TRACTOR BEAM"), nullptr);
  EXPECT_EQ(Text("46")->col, Col(0x3ddc84));
  EXPECT_NE(Text("E-POWER 24s"), nullptr);
  EXPECT_NE(Text("REFIT 74s"), nullptr);
  // 74 seconds are one minute and 14 seconds.
  EXPECT_NE(Text("EST. REFIT 0h 1m 14s"), nullptr);
  EXPECT_EQ(Column(758, 420, 552),
            (std::vector<std::string>{"ENGINEERING: Damage control teams to work -",
                                      "3 systems queued: forward tractor beam,",
                                      "forward shields, hyperdrive. Estimated refit", "time 74s."}));

  // No system is clicked before this, so the patch goes to the one selected at the start, slot 31.
  // It rises from 22 to 60, and as critical means below 60, the tag turns to DAMAGED and the
  // button goes dark.
  ASSERT_TRUE(Press("dc", "E-PATCH"));
  Frame();
  tag = Text("DAMAGED");
  ASSERT_NE(tag, nullptr);
  EXPECT_EQ(tag->col, Col(0x2a1a00)) << "dark text on amber";
  EXPECT_EQ(Text("CRITICAL"), nullptr);
  EXPECT_NE(Text("60% INTEGRITY"), nullptr);
  EXPECT_EQ(Text("E-PATCH")->col, Col(0x4d6080)) << "no longer below 60%";
  EXPECT_EQ(c.status, "ENGINEERING: EMERGENCY PATCH on the Fwd tractor beam - holding at 60%");
  EXPECT_EQ(Column(758, 420, 552),
            (std::vector<std::string>{"ENGINEERING: EMERGENCY PATCH on the Fwd", "tractor beam - holding at 60%"}));
  EXPECT_TRUE(rig.TakeRaw().empty()) << "demo mode sends nothing";
}

TEST_F(Console, DemoModeAndSlidersChangeOnlyTheMadeUpRecord) {
  c.demo = true;
  Frame();
  ASSERT_TRUE(Fit());
  // The order in which the captions appear when the demo starts in automatic: mode 1, mode 2, then
  // back to 0.
  const char* captions[] = {"MANUAL - SLIDERS LIVE", "ALERT - PRESETS", "AUTO - SLIDERS LOCKED"};
  EXPECT_NE(Text("AUTO - SLIDERS LOCKED"), nullptr);
  for (const char* caption : captions) {
    ASSERT_TRUE(Press("mode", "MODE"));
    Frame();
    EXPECT_NE(Text(caption), nullptr) << caption;
  }
  EXPECT_EQ(ui::eng::Mode(Of(c.demoRecord)), 0) << "three presses come back";
  ASSERT_TRUE(Press("mode", "MODE"));  // manual: the allocation sliders take the pointer
  // The slider is 200 units wide and starts at x 385, so letting go 100 units in gives the
  // fraction 0.5. Its y is the first row's top 71, plus 22 to the slider and 6 to its middle.
  DragAt(385 + 150, 385 + 100, 71 + 22 + 6);
  EXPECT_FLOAT_EQ(ui::eng::Fraction(Of(c.demoRecord), 1), 0.5f);
  // Generator sliders work in any mode. 60 of 200 units is an output of 30.
  DragAt(15 + 100, 15 + 60, 135 + 6);
  EXPECT_FLOAT_EQ(Of(c.demoRecord).SlotF(1, 3), 30);
  Frame();
  EXPECT_EQ(TextAt(226, 133), "OUT 30%");
  EXPECT_TRUE(rig.TakeRaw().empty());
}

TEST_F(Console, GeneratorDragSendsOnlyOnRelease) {
  Ship(Nominal());
  Frame();
  ASSERT_TRUE(Fit());
  // Generator 1's slider runs from (15, 135); pressed at its middle and held at 37.
  DragAt(115, 15 + 74, 141, true);
  EXPECT_TRUE(rig.TakeRaw().empty()) << "nothing while held";
  EXPECT_EQ(c.dragSlot, 1);
  EXPECT_EQ(TextAt(226, 133), "OUT 37%") << "the text follows the pointer";
  rig.ui.Button(false);
  Frame();
  // 37 is 74 of 200 units. The message goes out once, on release, and releasing also gives up the
  // slider, so the next frame shows the record's 100 again.
  EXPECT_EQ(rig.TakeRaw(), (std::vector<std::string>{"185 {1, 2, 37, 0}"}));
  EXPECT_EQ(c.dragSlot, -1);
  Frame();
  EXPECT_EQ(TextAt(226, 133), "OUT 100%") << "the record's value until the server answers";
  EXPECT_TRUE(rig.TakeRaw().empty());

  // Beyond either end the pointer counts as being at the end, so 400 sends 100 and -40 sends 0. In
  // between, the value is rounded: 100.4 of 200 units is 50.2 and sends 50.
  const struct {
    int slot;
    float to;
    const char* want;
  } ends[] = {{2, 400, "185 {2, 2, 100, 0}"}, {3, -40, "185 {3, 2, 0, 0}"}, {5, 15 + 100.4f, "185 {5, 2, 50, 0}"}};
  for (const auto& e : ends) {
    // Generator rows are 45 units apart, so slot 5 has its slider middle at 141 + 180 = 321.
    DragAt(115, e.to, 141 + 45.0f * static_cast<float>(e.slot - 1));
    EXPECT_EQ(rig.TakeRaw(), (std::vector<std::string>{e.want})) << "slot " << e.slot;
  }
}

TEST_F(Console, AllocationSlidersLiveOnlyInManualMode) {
  // Word 4 counts as mode 1 through the modulo, so its sliders must be live as well. 90 of 200
  // units is 45 percent, and row 1 sends allocation id 2.
  const struct {
    std::uint32_t mode;
    std::vector<std::string> sent;
  } cases[] = {{0, {}}, {1, {"187 {2, 45}"}}, {2, {}}, {4, {"187 {2, 45}"}}};
  for (const auto& m : cases) {
    Ship(Nominal(m.mode));
    Frame();
    ASSERT_TRUE(Fit());
    // Row 1 (deflector shields): its slider from (385, 138).
    DragAt(485, 385 + 90, 144, true);
    // dragSlot holds 12 for this allocation, clear of the generators' slots 1 to 5, so that one
    // field can serve both kinds of slider. In a locked mode the press must not set it.
    EXPECT_EQ(c.dragSlot, m.sent.empty() ? -1 : 12) << "mode " << m.mode;
    EXPECT_EQ(TextAt(596, 136), m.sent.empty() ? "80%" : "45%") << "mode " << m.mode;
    rig.ui.Button(false);
    Frame();
    EXPECT_EQ(rig.TakeRaw(), m.sent) << "mode " << m.mode;
  }
}

TEST_F(Console, AHeldSliderThatStopsTakingThePointerShowsTheRecordAgain) {
  Ship(Nominal(1));
  Frame();
  ASSERT_TRUE(Fit());
  DragAt(485, 385 + 30, 144, true);
  EXPECT_EQ(TextAt(596, 136), "15%");
  Ship(Nominal(0));  // the mode went back to automatic while the pointer is held
  // The slider stops taking the pointer once the new mode is drawn; after two frames the drag has
  // to be dropped and the text back at the record's 80. The release that follows then has nothing
  // to send.
  Frame();
  Frame();
  EXPECT_EQ(c.dragSlot, -1);
  EXPECT_EQ(TextAt(596, 136), "80%");
  rig.ui.Button(false);
  Frame();
  EXPECT_TRUE(rig.TakeRaw().empty());
}

TEST_F(Console, ModeButtonSendsTheNextMode) {
  // The button asks for the mode after the current one, and 2 wraps to 0. The window takes its
  // mode from the record, so each case sends a new record instead of relying on the press before
  // it.
  const struct {
    std::uint32_t mode;
    const char* caption;
    std::uint32_t lit;  // the lit segment's fill
    const char* sent;
  } cases[] = {{0, "AUTO - SLIDERS LOCKED", 0x3ddc84, "186 {1}"},
               {1, "MANUAL - SLIDERS LIVE", 0xff8a3d, "186 {2}"},
               {2, "ALERT - PRESETS", 0xe2473a, "186 {0}"}};
  for (const auto& m : cases) {
    Ship(Nominal(m.mode));
    Frame();
    ASSERT_TRUE(Fit());
    EXPECT_NE(Text(m.caption), nullptr) << m.caption;
    EXPECT_GT(MaxX(m.lit, 74, 465, 343, 488), 0) << m.caption;
    ASSERT_TRUE(Press("mode", "MODE"));
    EXPECT_EQ(rig.TakeRaw(), (std::vector<std::string>{m.sent})) << m.caption;
  }
}

TEST_F(Console, PowerPanelReadings) {
  wt::Bytes b = Nominal();
  // An output above 100 is shown as it is, in red, but the knob stops at the slider's end, 15 +
  // 200 = 215, with its edge about 3.5 units further right.
  wt::PutSlotFloat(b, 1, 3, 125);     // emergency power
  wt::PutSlotFloat(b, 0, 12, 30.4f);  // hull 69.6
  wt::PutSlotWord(b, 29, 0, 0);       // no teleporter
  wt::PutSlotFloat(b, 46, 3, 0);      // a tank without capacity
  // 3725 seconds are 3600 + 2 x 60 + 5.
  wt::Put(b, 144, 3725);
  Ship(b);
  Frame();
  ASSERT_TRUE(Fit());
  const auto* out = Text("OUT 125%");
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(out->col, Col(0xff7a6b));
  EXPECT_NEAR(MaxX(0xe6f0ff, 0, 132, 350, 150), 218.5f, 1) << "the knob stays at the right end";
  // The hull pill: 69.6 reads 70% but is amber.
  bool amber = false;
  // The same text may be drawn in more than one place, so the hull pill is picked by its height on
  // the canvas.
  for (const auto& t : rig.ui.FindText("70%"))
    if (std::abs(t.pos.y - At(0, 49.5f).y) < 0.3f) amber = t.col == Col(0x2a1a00);
  EXPECT_TRUE(amber) << "the colour compares 69.6 with 70";
  EXPECT_NE(Text("EST. REFIT 1h 2m 5s"), nullptr);
  EXPECT_NE(Text("REFIT 3725s"), nullptr);
  EXPECT_EQ(TextAt(385, 447), "NO TANK") << "capacity 0 with the tank fitted";
  EXPECT_EQ(TextAt(592, 492), "500/1000 kt");
  // Weapons have no slot of their own: the row always has its slider; the teleporters' row has none.
  EXPECT_FALSE(rig.ui.Find("##engsl_a3").empty());
  EXPECT_TRUE(rig.ui.Find("##engsl_a5").empty());
  EXPECT_EQ(TextAt(385, 71 + 45 * 3 + 22), "NOT FITTED");
  EXPECT_EQ(TextAt(596, 46), "gen 105%") << "(125 + 4 x 100) / 5 at full value";
  EXPECT_EQ(TextAt(226, 395), "online");
  EXPECT_TRUE(rig.TakeRaw().empty());
}

TEST_F(Console, RefitTimes) {
  // The estimate needs a time above 0, while the REFIT label appears for any time other than 0,
  // even a negative one. INT_MIN checks that the word is printed as signed and never negated,
  // since it has no positive counterpart.
  const struct {
    std::int32_t t;
    const char* estimate;
    const char* refit;  // null: none drawn
  } cases[] = {{3725, "EST. REFIT 1h 2m 5s", "REFIT 3725s"},
               {59, "EST. REFIT 0h 0m 59s", "REFIT 59s"},
               {0, "NO REFIT", nullptr},
               {-5, "NO REFIT", "REFIT -5s"},
               {INT_MIN, "NO REFIT", "REFIT -2147483648s"}};
  for (const auto& r : cases) {
    wt::Bytes b = Nominal();
    wt::Put(b, 144, static_cast<std::uint32_t>(r.t));
    Ship(b);
    Frame();
    EXPECT_NE(Text(r.estimate), nullptr) << r.t;
    bool any = false;
    // The text has to begin with "REFIT ", so "EST. REFIT" and "NO REFIT" are not taken for the
    // label.
    for (const auto& t : rig.ui.Texts()) any |= t.text.rfind("REFIT ", 0) == 0;
    if (r.refit) {
      EXPECT_NE(Text(r.refit), nullptr) << r.t;
    } else {
      EXPECT_FALSE(any) << r.t;
    }
  }
}

TEST_F(Console, FuelBarsClampTheirFill) {
  // The bar starts at 385 and is 200 wide: 30 percent ends at 445, 50 at 485, and 170 stops at 585
  // although the text still says 170%. An amount of 0 or less draws no fill at all.
  const struct {
    float amount;  // of a capacity of 1000
    const char* text;
    std::uint32_t fill;
    float right;  // where the fill ends; 0 none
  } cases[] = {{1700, "170%", 0x3ddc84, 585},
               {-200, "-20%", 0xf3b02b, 0},
               {0, "0%", 0xf3b02b, 0},
               {500, "50%", 0x3ddc84, 485},
               {300, "30%", 0xf3b02b, 445}};
  for (const auto& f : cases) {
    wt::Bytes b = Nominal();
    wt::PutSlotFloat(b, 46, 2, f.amount);
    wt::PutSlotFloat(b, 46, 3, 1000);
    Ship(b);
    Frame();
    ASSERT_TRUE(Fit());
    const float right = MaxX(f.fill, 380, 446, 600, 460);
    if (f.right > 0) {
      EXPECT_NEAR(right, f.right, 1) << f.amount;
    } else {
      EXPECT_LT(right, 0) << f.amount << ": only the track";
    }
    EXPECT_NE(Text(f.text), nullptr) << f.amount;
  }
}

TEST_F(Console, HostileRecordFloatsReadAsNumbers) {
  // What is no finite number reads as 0, and what is finite but too large stops at the limits of
  // int. NaN hull damage counts as no damage, so the hull stays at 100.
  const struct {
    const char* what;
    int slot, word;
    float v;
    float x, y;
    const char* text;
  } cases[] = {
      {"NaN output", 1, 3, kNaN, 226, 133, "OUT 0%"},
      {"huge output", 1, 3, 1e30f, 226, 133, "OUT 2147483647%"},
      {"minus infinity output", 2, 3, -kInf, 226, 178, "OUT 0%"},
      {"huge negative output", 2, 3, -1e30f, 226, 178, "OUT -2147483648%"},
      {"NaN hull damage", 0, 12, kNaN, 226, 48, "100 / 100"},
      {"NaN tank amount", 46, 2, kNaN, 592, 446, "0/1000 kt"},
  };
  for (const auto& h : cases) {
    wt::Bytes b = Nominal();
    wt::PutSlotFloat(b, h.slot, h.word, h.v);
    Ship(b);
    Frame();
    ASSERT_TRUE(Fit());
    EXPECT_EQ(TextAt(h.x, h.y), h.text) << h.what;
  }
  // The fraction is multiplied by 100 before rounding, so 3e7 becomes 3e9, past INT_MAX, while
  // 0.456 becomes 45.6 and shows 46%.
  const struct {
    float f;
    const char* text;
  } fractions[] = {{kNaN, "0%"}, {kInf, "0%"}, {3e7f, "2147483647%"}, {-3e7f, "-2147483648%"}, {0.456f, "46%"}};
  for (const auto& f : fractions) {
    wt::Bytes b = Nominal();
    wt::PutF(b, 24 + 4 * 1, f.f);
    Ship(b);
    Frame();
    EXPECT_EQ(TextAt(596, 91), f.text) << f.f;
  }
}

TEST_F(Console, SystemConditionTagsAndTheQueue) {
  // A condition of 99.6 counts as whole and 99.4 as damaged, in step with what rounding to whole
  // percent shows. At 59 the tag is critical but still dark on amber; white on red starts below
  // 35.
  const struct {
    float condition;
    const char* heading;
    const char* tag;
    std::uint32_t ink;
    bool queued, patch;
  } cases[] = {
      {99.6f, "ALL NOMINAL", "NOMINAL", 0x3ddc84, false, false},
      {99.4f, "1 DAMAGED", "DAMAGED", 0x2a1a00, true, false},
      {59, "1 DAMAGED", "CRITICAL", 0x2a1a00, true, true},
      {30, "1 DAMAGED", "CRITICAL", 0xffffff, true, true},
  };
  for (const auto& s : cases) {
    wt::Bytes b = Nominal();
    wt::PutSlotFloat(b, 2, 4, s.condition);
    Ship(b);
    Frame();
    ASSERT_TRUE(Fit());
    // Status rows are 22 units high and start at y 28, so this is the middle of row index 1. The
    // panel on the right follows the selection on the frame after the click.
    ClickAt(850, 28 + 22 + 10);  // the second row of the status list: the starboard fusion engine
    EXPECT_EQ(c.selected, 2);
    Frame();
    EXPECT_NE(Text(s.heading), nullptr) << s.condition;
    const auto* tag = Text(s.tag);
    ASSERT_NE(tag, nullptr) << s.condition;
    EXPECT_EQ(tag->col, Col(s.ink)) << s.condition;
    EXPECT_NE(Text("STBD FUSION ENGINE"), nullptr);
    EXPECT_EQ(Column(1026, 200, 340),
              s.queued ? std::vector<std::string>{"Stbd fusion engine"} : std::vector<std::string>{})
        << s.condition;
    EXPECT_EQ(Text("ALL SYSTEMS NOMINAL") != nullptr, !s.queued) << s.condition;
    EXPECT_EQ(Text("E-PATCH")->col, Col(s.patch ? 0xffffff : 0x4d6080)) << s.condition;
    EXPECT_EQ(Text("REPAIR NOW")->col, Col(s.queued ? 0x2a1200 : 0x4d6080)) << s.condition;
  }
  EXPECT_TRUE(rig.TakeRaw().empty());
}

TEST_F(Console, SevenDamagedSystemsQueueTheFirstSix) {
  wt::Bytes b = Nominal();
  // The heading counts all seven, but the queue has room for six, so slot 23, last in status
  // order, is left out both as a text and as something to click.
  for (int s : {1, 2, 3, 4, 5, 6, 23}) wt::PutSlotFloat(b, s, 4, 50);
  Ship(b);
  Frame();
  ASSERT_TRUE(Fit());
  EXPECT_NE(Text("7 DAMAGED"), nullptr);
  EXPECT_EQ(Column(1026, 200, 340),
            (std::vector<std::string>{"Main reactor", "Stbd fusion engine", "Port fusion engine", "Stbd aux generator",
                                      "Port aux generator", "Hyperdrive"}));
  EXPECT_EQ(rig.ui.Find("q").size(), 6u);
  // Queue entries are 21 units apart from y 206. The third belongs to slot 3, which shows that a
  // click selects the entry's system and not its index.
  ClickAt(1100, 206 + 21 * 2 + 9);  // the third entry
  EXPECT_EQ(c.selected, 3);
  Frame();
  EXPECT_NE(Text("PORT FUSION ENGINE"), nullptr);
}

TEST_F(Console, DamageControlButtonsSendTheirCodes) {
  wt::Bytes b = Nominal();
  wt::PutSlotFloat(b, 31, 4, 30);  // the selected tractor beam is critical
  wt::PutSlotFloat(b, 0, 12, 18);  // and the hull damaged
  Ship(b);
  Frame();
  // Codes 256 to 262 follow the action numbers 0 to 6. Only the first two name the selected slot;
  // the others concern the whole ship and send 0 there.
  const struct {
    const char *id, *label, *sent;
  } cases[] = {
      {"dc", "REPAIR NOW", "186 {256, 31, 0, 0}"}, {"dc", "E-PATCH", "186 {257, 31, 0, 0}"},
      {"dc", "REPAIR ALL", "186 {258, 0, 0, 0}"},  {"em", "E-POWER", "186 {259, 0, 0, 0}"},
      {"em", "COOLANT", "186 {260, 0, 0, 0}"},     {"em", "SCRAM", "186 {261, 0, 0, 0}"},
      {"dc", "HULL PATCH", "186 {262, 0, 0, 0}"},
  };
  for (const auto& p : cases) {
    ASSERT_TRUE(Press(p.id, p.label)) << p.label;
    EXPECT_EQ(rig.TakeRaw(), (std::vector<std::string>{p.sent})) << p.label;
  }
  EXPECT_FALSE(c.classicView);
  ASSERT_TRUE(Press("cl", "CLASSIC VIEW (old console)"));
  // The classic view is a local switch, so pressing it sends no message.
  EXPECT_TRUE(c.classicView);
  EXPECT_TRUE(rig.TakeRaw().empty());

  // In good order the repair buttons and the hull patch are off and never send.
  Ship(Nominal());
  Frame();
  for (const char* label : {"REPAIR NOW", "E-PATCH", "HULL PATCH"}) {
    ASSERT_TRUE(Press("dc", label)) << label;
    EXPECT_TRUE(rig.TakeRaw().empty()) << label;
  }
}

TEST_F(Console, ReportHeatAndEmergencyPowerFromChatLines) {
  Ship(Nominal());
  Frame();
  ASSERT_TRUE(Fit());
  // Outside demo mode the console's own status text is not shown; the report box waits for a line
  // from the chat.
  EXPECT_NE(Text("No engineering reports yet."), nullptr);
  EXPECT_NE(Text("-- (no report)"), nullptr);
  EXPECT_NE(Text("STANDBY"), nullptr);

  Say("[VL] ENGINEERING: COOLANT FLUSH - core heat 74 -> 34 (2 charge(s) left)");
  Say("Ada: nice weather");
  Frame();
  EXPECT_EQ(Column(758, 420, 552),
            (std::vector<std::string>{"ENGINEERING: COOLANT FLUSH - core heat 74 ->", "34 (2 charge(s) left)"}));
  ASSERT_NE(Text("34"), nullptr);
  EXPECT_EQ(Text("34")->col, Col(0x3ddc84));

  Say("Engineering: EMERGENCY POWER - reactor at 125% for 30s, core heat 85");
  Frame();
  bool power = false;
  // The remaining time is rounded down, so any moment passing between the line and the frame
  // already turns 30 into 29.
  for (const auto& t : rig.ui.Texts()) power |= t.text == "E-POWER 30s" || t.text == "E-POWER 29s";
  EXPECT_TRUE(power);
  EXPECT_EQ(Text("85")->col, Col(0xff4d4d));
  EXPECT_GT(MaxX(0xff2a2a, 1016, 384, 1133, 418), 1100) << "the lit E-POWER button";

  Say("EMERGENCY POWER - reactor at 125% for 30s. SCRAM");  // not the crew's: changes nothing
  Frame();
  // Read as a report, the SCRAM in that line would have ended emergency power and brought STANDBY
  // back.
  EXPECT_EQ(Text("STANDBY"), nullptr);
  Say("ENGINEERING: SCRAM - main reactor shut down, core heat 34 -> 0.");
  Frame();
  EXPECT_NE(Text("STANDBY"), nullptr);
  EXPECT_NE(Text("0"), nullptr);

  // The format signs must reach the screen as plain text, and the 20 digits must stop at INT_MAX
  // instead of overflowing.
  Say("ENGINEERING: %s%n%s%d core heat 99999999999999999999");
  Frame();
  EXPECT_EQ(Column(758, 420, 552),
            (std::vector<std::string>{"ENGINEERING: %s%n%s%d core heat", "99999999999999999999"}));
  EXPECT_NE(Text("2147483647"), nullptr);
  EXPECT_TRUE(rig.TakeRaw().empty());
}

TEST_F(Console, LongReportsShowTheLinesThatStartInTheBox) {
  Ship(Nominal());
  std::string text = "ENGINEERING:";
  // Each word is at least 39 bytes long, so no two fit into 44 and every one gets its own line.
  for (int i = 0; i < 12; ++i) text += " line" + std::to_string(i) + "-" + std::string(33, 'x');
  Say(text);
  Frame();
  ASSERT_TRUE(Fit());
  // The range goes on well below the box, so a line drawn past its end would be counted and fail
  // the check. A ninth line would start at 428 + 8 x 14 = 540.
  const std::vector<std::string> shown = Column(758, 420, 600);
  ASSERT_EQ(shown.size(), 8u) << "428 + 7 x 14 is the last start above 535";
  EXPECT_EQ(shown[0], "ENGINEERING:");
  EXPECT_EQ(shown[7], "line6-" + std::string(33, 'x'));
}

TEST_F(Console, SteadyFramesAllocateNoMoreThanTheirCopies) {
  // The harness stops noting texts here, so that its own lists do not add to the count.
  rig.ui.Record(false);
  c.demo = true;
  // The first frames may still grow buffers that are kept afterwards; counting starts when they
  // have reached their size.
  rig.ui.Frames(4, draw);
  test::g_newCount = 0;
  test::g_countNew = true;
  Frame();
  test::g_countNew = false;
  EXPECT_EQ(test::g_newCount.load(), 0) << "demo mode";

  c.demo = false;
  Ship(Nominal());
  // The lines are too long for a string's inline buffer, so copying each one costs a heap
  // allocation.
  for (int i = 0; i < 30; ++i)
    Say("ENGINEERING: a report line long enough not to fit in a string's own bytes " + std::to_string(i));
  rig.ui.Frames(4, draw);
  // This measures what one copy of the space state and of the last 200 chat lines costs. A frame
  // may allocate that much and no more, so the limit follows the data instead of being a fixed
  // number.
  test::g_newCount = 0;
  test::g_countNew = true;
  { const auto space = rig.session.world.Space(); }
  { const auto lines = rig.session.world.ChatTail(200); }
  test::g_countNew = false;
  const long copies = test::g_newCount.load();
  test::g_newCount = 0;
  test::g_countNew = true;
  Frame();
  test::g_countNew = false;
  EXPECT_LE(test::g_newCount.load(), copies);
  // Guards the comparison above: if the copies stopped allocating for the 30 lines, the limit
  // would no longer measure what it is meant to.
  EXPECT_GT(copies, 30);
}

}  // namespace
