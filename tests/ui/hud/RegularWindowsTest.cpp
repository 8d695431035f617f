// The older look's plain windows in the headless interface harness with a session that never logs in: the
// container windows' grids, counts, filters, sorting and the moves they queue, the comms window's tabs, unread
// counts, log and what it sends, the patch notes' reader, hash, seen file and markup, and the heap use of a
// steady frame.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "imgui.h"
#include "imgui_internal.h"
#include "tests/support/CountingNew.h"
#include "tests/support/ImGuiHarness.h"
#include "tests/support/WindowRig.h"
#include "tests/support/WorldPayload.h"
#include "ui/hud/Hud.h"
#include "ui/hud/PatchNotes.h"
#include "ui/hud/PlainWindows.h"
#include "ui/panels/GamePanels.h"

namespace {

using Draw = test::ImGuiHarness::Draw;
using Rows = std::vector<std::string>;

// The id that makes a record the player's own: the world gets it in the fixture, Own sends the
// person record under it, and Row122 expects it in each move.
constexpr std::uint32_t kOwn = 100;
constexpr std::size_t kSlotBase = 172, kSlotSize = 44;  // slot s at 172 + 44 (s - 1) of the own record

// What Own writes into one slot of the record. Count and tint default to 0, so most tests give
// just {slot, item}.
struct Held {
  std::uint32_t slot, item;
  std::uint32_t count = 0, tint = 0;
};

// A null name or family leaves that item out of the fixture's map, which is different from an
// empty string. Item 7777 uses this to reach the fallback name "item" and the last category.
struct Item {
  std::uint32_t id;
  const char* name;  // null: no entry
  const char* family;
};

// One item of every category, names that sort by bytes, credits filed as a weapon and an item without a name.
constexpr Item kItems[] = {
    {2001, "rifle", "weapon"},        {2002, "Blaster", "weapon"},      {2003, "blaster", "weapon"},
    {2004, "blast", "weapon"},        {3001, "Powercell", "powercell"}, {3002, "clip", "ammo"},
    {3003, "cell pack", "cell"},      {3101, "scanner", "comms"},       {3102, "spanner", "tool"},
    {3103, "pad", "computer"},        {4001, "bandage", "medical"},     {4002, "Stim", "medicine"},
    {4003, "medic badge", "medic"},   {4004, "tonic", "Medical"},       {19001, "credits", "weapon"},
    {19005, "gold bars", "treasure"}, {7777, nullptr, nullptr},
};

// The text TakeRaw gives for one queued move. Row122(35, 38) is "122 {35, 38, 0, 100, 0, 0, 0,
// 0}": from slot 35 to slot 38, with the own id as the fourth number.
std::string Row122(std::uint32_t from, std::uint32_t to) {
  return "122 {" + std::to_string(from) + ", " + std::to_string(to) + ", 0, " + std::to_string(kOwn) + ", 0, 0, 0, 0}";
}

// The process id in the name keeps test processes that run at the same time apart, and removing
// the directory first drops what an aborted run left. The path ends in a slash because callers
// append file names directly.
std::string Temp(const std::string& name) {
  const std::string dir = testing::TempDir() + "regular_" + name + "_" + std::to_string(getpid()) + "/";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir + "data");
  return dir;
}

// Binary mode keeps the \r\n pairs of the notes as they are. The stream is a temporary, so the
// file is flushed and closed when the statement ends and can be read right after.
void Write(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// A missing file reads as an empty string, so tests that care about absence ask
// std::filesystem::exists instead.
std::string Read(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// Vertices of this colour in a window's draw list.
int Coloured(const ImGuiWindow* w, ImU32 col) {
  int n = 0;
  // Compares the whole packed colour, alpha included, so a faded vertex of the same hue does not
  // count.
  for (const ImDrawVert& v : w->DrawList->VtxBuffer) n += v.col == col;
  return n;
}

// The child window `name` of the window `parent`.
ImGuiWindow* Child(const char* parent, const char* name) {
  ImGuiWindow* p = ImGui::FindWindowByName(parent);
  if (!p) return nullptr;
  char full[128];
  // ImGui names a child window "parent/name_ID", the ID being the name hashed in the parent, in
  // eight hex digits. Rebuilding that string is what lets a test find the child from outside. A
  // parent that was never drawn gives null above.
  std::snprintf(full, sizeof full, "%s/%s_%08X", parent, name, p->GetID(name));
  return ImGui::FindWindowByName(full);
}

// Tests feed the world through Own, Stocked and Line, choose the open windows with Only or the
// fields of win, and run frames with draw. Results come back three ways: Shown and Square read the
// items the harness recorded, rig.TakeRaw returns the queued moves, and sent holds the chat. Each
// test gets a fresh fixture, so windows start with their default filters and tabs.
class Regular : public testing::Test {
 protected:
  // The own id is set before a test can send a record, so the record Own sends under that id
  // belongs to the player.
  Regular() {
    rig.session.world.SetOwnId(kOwn);
    for (const Item& i : kItems) {
      if (i.name) panels.itemNames[i.id] = i.name;
      if (i.family) panels.itemFamily[i.id] = i.family;
    }
    // Puts the channel in front of the text, so "hi" sent on channel 1 is kept as "1 hi" and one
    // string compare checks both.
    send = [this](const std::string& t, int c) { sent.push_back(std::to_string(c) + " " + t); };
    draw = [this] { win.Draw(rig.session, panels, 1.0f, send); };
  }

  // The own person record with these slots filled.
  void Own(const std::vector<Held>& slots) {
    // Starts from a new record every time, so slots filled by an earlier call are not carried
    // over. The loops over cases rely on this.
    wt::Bytes r = wt::PersonRecord("Ada", "Vance");
    for (const Held& h : slots) {
      // Slots count from 1. Slot 38 starts at 172 + 44 x 37 = 1800, with its item at 1804, tint at
      // 1808 and count at 1832. Slot 0 would wrap the unsigned subtraction and write far outside
      // the record.
      const std::size_t b = kSlotBase + kSlotSize * (h.slot - 1);
      wt::Put(r, b, 1);
      wt::Put(r, b + 4, h.item);
      wt::Put(r, b + 8, h.tint);
      wt::Put(r, b + 32, h.count);
    }
    rig.Record(115, wt::Obj(5, kOwn, r));
  }
  // The backpack with an item of each kind, empty cells between them.
  void Stocked(std::vector<Held> more = {}) {
    // Sixteen items lie in the backpack, in slots 38 and 40 to 54, and one in the shirt pocket at
    // 91. Slot 39 is the gap between them, and 55 to 69 stay empty.
    std::vector<Held> inv = {{38, 2001}, {40, 4002}, {41, 4001}, {42, 4003}, {43, 19001, 2500000},
                             {44, 3101}, {45, 3001}, {46, 3002}, {47, 7777}, {48, 3102},
                             {49, 4004}, {50, 2002}, {51, 2003}, {52, 2004}, {53, 3003},
                             {54, 3103}, {91, 2001}};
    // The extra items come last, so one that names a slot already listed replaces its content when
    // Own writes the record.
    inv.insert(inv.end(), more.begin(), more.end());
    Own(inv);
  }
  // One container window open.
  void Only(int index) {
    // PocketOpen returns a reference, so this opens the chosen window and closes the other four.
    // Only(-1) matches no index and closes all five.
    for (int i = 0; i < 5; ++i) win.PocketOpen(i) = i == index;
    // Comms closes too, so a test of the comms window must set win.comms after calling Only.
    win.comms = false;
  }
  // A chat line of the server: speaker 0 with a "[Tag] Speaker: text" line, or a person's speech.
  void Line(const std::string& text, std::uint32_t speaker = 0) {
    // The speaker's id comes first, the text follows from byte 4, and the zero pushed below ends
    // it.
    wt::Bytes b = wt::One(speaker);
    wt::PutS(b, 4, text);
    b.push_back(0);
    rig.Record(133, b);
  }

  // The slots of the shown cells of container window `index`, in the order they were submitted (0: unknown).
  std::vector<std::uint32_t> Shown(int index) {
    char name[16];
    std::snprintf(name, sizeof name, "##pocket%d", index);
    ImGuiWindow* cells = Child(name, "cells");
    std::vector<std::uint32_t> out;
    // Without the child window the list is empty, so a closed window shows up as a failed compare
    // and not as a crash.
    if (!cells) return out;
    std::map<unsigned, std::uint32_t> bySlot;
    // Every cell has the same label "c", so only its id tells the slot. ImGui hashes a label with
    // the id on top of the stack as seed, here that of the pushed slot number. The table repeats
    // this for slots 1 to 105, so a recorded id can be turned back into its slot.
    for (std::uint32_t s = 1; s <= 105; ++s) bySlot[ImHashStr("c", 0, cells->GetID(static_cast<int>(s)))] = s;
    // Items come in the order they were submitted, so the result also shows the order of the cells
    // on screen. An id missing from the table becomes 0 instead of being skipped, which keeps the
    // size right.
    for (const auto& it : rig.ui.Items())
      if (it.label == "c") out.push_back(bySlot.count(it.id) ? bySlot[it.id] : 0);
    return out;
  }
  // The rectangle of the cell (label "c") or hand square ("h") of this slot in window `index`.
  const test::ImGuiHarness::Item* Square(int index, const char* label, std::uint32_t slot) {
    char name[16];
    std::snprintf(name, sizeof name, "##pocket%d", index);
    ImGuiWindow* cells = Child(name, "cells");
    if (!cells) return nullptr;
    // The same hash as in Shown, with the label as a parameter because hands and cells differ only
    // there. The result is null when the window was never drawn or the last recorded frame has no
    // such square, as for a cell that the filter hides.
    const unsigned id = ImHashStr(label, 0, cells->GetID(static_cast<int>(slot)));
    for (const auto& it : rig.ui.Items())
      if (it.id == id) return &it;
    return nullptr;
  }
  // Presses on p, moves 20 to the right (the drag begins) and from there onto q over a few frames and releases
  // there, as the harness's Drag does.
  void DragPoints(ImVec2 p, ImVec2 q) {
    // The pointer rests on the square for a frame before the press, so that ImGui already sees it
    // as hovered when the button goes down.
    rig.ui.Mouse(p.x, p.y);
    rig.ui.Frame(draw);
    rig.ui.Button(true);
    rig.ui.Frame(draw);
    // 20 pixels is more than ImGui's default drag threshold of 6 but less than the 27 from the
    // centre of a 54 wide cell to its edge. The drag therefore begins while the mouse is still
    // over the source.
    p.x += 20;
    rig.ui.Mouse(p.x, p.y);
    rig.ui.Frame(draw);
    for (int i = 1; i <= 4; ++i) {
      // Moves in quarters of the way: from x = 120 to 200 the steps are 140, 160, 180 and 200. The
      // last one is exactly q, so the target has been hovered with the drag under way before the
      // release.
      rig.ui.Mouse(p.x + (q.x - p.x) * i / 4, p.y + (q.y - p.y) * i / 4);
      rig.ui.Frame(draw);
    }
    rig.ui.Button(false);
    rig.ui.Frame(draw);
    // Without the pause, the press of the next case could count as the second half of a double
    // click.
    Idle();
  }
  // The mouse off every window for longer than a double click lasts.
  void Idle() {
    // This point lies near the lower right corner of the 1280 x 960 display, clear of the windows
    // at their first places.
    rig.ui.Mouse(1270, 950);
    rig.ui.Frames(30, draw);
  }

  test::WindowRig rig{1280, 960};
  ui::GamePanels panels;
  ui::RegularWindows win;
  // What the windows passed to send, in order. Tests that go through several cases clear it after
  // each.
  std::vector<std::string> sent;
  ui::ChatSend send;
  Draw draw;
};

// ---- containers ----

TEST(Categories, FamiliesMapExactlyAndCreditsAreAlwaysOther) {
  // The match is exact and minds the case: "weapons" and "Medical" both fall through to 5. Id
  // 19001 goes to 5 whatever its family, while its neighbour 19000 with family "weapon" stays in
  // 1, so the exception holds for the one id and not for the money items around it.
  const struct {
    const char* family;
    std::uint32_t id;
    int cat;
  } cases[] = {
      {"weapon", 2001, 1}, {"ammo", 1, 2},       {"cell", 1, 2},        {"powercell", 1, 2},
      {"tool", 1, 3},      {"comms", 1, 3},      {"computer", 1, 3},    {"medicine", 1, 4},
      {"medical", 1, 4},   {"Medical", 1, 5},    {"medic", 1, 5},       {"weapons", 1, 5},
      {"", 1, 5},          {"weapon", 19001, 5}, {"medical", 19001, 5}, {"weapon", 19000, 1},
  };
  for (const auto& c : cases) EXPECT_EQ(ui::Cat(c.family, c.id), c.cat) << c.family << " " << c.id;
}

TEST_F(Regular, EachContainerShowsItsCellsInRowsWithItsCount) {
  // The extra slots sit at the edges of the ranges. 70 is the first after the backpack's 38 to 69,
  // 97 the last of the pants' 94 to 97, and 34 and 35 are the hands. A range that is off by one,
  // or a count that takes in the hands, changes a count below.
  Stocked({{34, 2002}, {35, 2003}, {70, 2001}, {94, 3001}, {97, 3002}, {100, 4001}});
  const struct {
    int index;
    const char* title;
    const char* subtitle;
    std::uint32_t first;
    int cells, columns;
    const char* count;
  } cases[] = {
      {0, "BACKPACK", "Backpack - worn on your back", 38, 32, 8, "16 / 32 slots"},
      {1, "SHIRT POCKET", "Pocket of your shirt", 91, 2, 8, "1 / 2 slots"},
      {2, "PANTS POCKET", "Pockets of your pants", 94, 4, 8, "2 / 4 slots"},
      {3, "SHOES", "Hidden in your shoes", 99, 2, 8, "1 / 2 slots"},
      {4, "SLUNG LEFT", "Slung over your left shoulder", 75, 7, 8, "0 / 7 slots"},
  };
  for (const auto& c : cases) {
    Only(c.index);
    rig.ui.Frames(3, draw);
    SCOPED_TRACE(c.title);
    ASSERT_EQ(rig.ui.FindText(c.title).size(), 1u);
    EXPECT_EQ(rig.ui.FindText(c.title)[0].col, IM_COL32(255, 138, 61, 255));
    EXPECT_FLOAT_EQ(rig.ui.FindText(c.title)[0].size, 24);
    EXPECT_EQ(rig.ui.FindText(c.subtitle).size(), 1u);
    ASSERT_EQ(rig.ui.FindText(c.count).size(), 1u) << "the hands and slot 70 are no container's";
    const std::vector<std::uint32_t> shown = Shown(c.index);
    // The size is asserted first because the loop below indexes shown up to the expected number of
    // cells.
    ASSERT_EQ(static_cast<int>(shown.size()), c.cells);
    for (int k = 0; k < c.cells; ++k) EXPECT_EQ(shown[k], c.first + k) << "slot order with the empty cells";
    // Cell n at the grid's origin + (n mod columns, n div columns) x 58, each 54 square.
    const auto* first = Square(c.index, "c", c.first);
    ASSERT_NE(first, nullptr);
    for (int k = 0; k < c.cells; ++k) {
      const auto* sq = Square(c.index, "c", c.first + k);
      ASSERT_NE(sq, nullptr);
      // 58 is the 54 of a square plus a gap of 4. In the backpack k = 9, slot 47, is in column 1
      // of row 1 and so lies 58 to the right and 58 down from slot 38.
      EXPECT_FLOAT_EQ(sq->min.x - first->min.x, 58.0f * (k % c.columns)) << k;
      EXPECT_FLOAT_EQ(sq->min.y - first->min.y, 58.0f * (k / c.columns)) << k;
      EXPECT_FLOAT_EQ(sq->max.x - sq->min.x, 54.0f);
    }
    // The hands 6 below the last row: right hand at the grid's left, left hand 200 to its right.
    const auto* right = Square(c.index, "h", 35);
    const auto* left = Square(c.index, "h", 34);
    ASSERT_NE(right, nullptr);
    ASSERT_NE(left, nullptr);
    // Rounds up, so a part-filled row counts whole: 32 cells make 4 rows, 7 or 2 cells make 1. The
    // hands then start 58 x 4 + 6 = 238 below the first cell in the backpack and 64 below it in
    // the other four.
    const int rows = (c.cells + c.columns - 1) / c.columns;
    EXPECT_FLOAT_EQ(right->min.y - first->min.y, 58.0f * rows + 6);
    EXPECT_FLOAT_EQ(right->min.x, first->min.x);
    EXPECT_FLOAT_EQ(left->min.x - right->min.x, 200);
    EXPECT_EQ(rig.ui.FindText("RIGHT HAND").size(), 1u);
    EXPECT_EQ(rig.ui.FindText("LEFT HAND").size(), 1u);
  }
  // The backpack's first size is 496 x 420 and the others 260 high, side by side 30 apart.
  for (int i = 0; i < 5; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "##pocket%d", i);
    // ImGui keeps a window's record after it stops being drawn, so all five can be measured here
    // although the loop above left just the last one open.
    const ImGuiWindow* w = ImGui::FindWindowByName(name);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Size.x, 496);
    EXPECT_EQ(w->Size.y, i == 0 ? 420 : 260);
    // Each window starts 30 further right and 30 further down than the one before, so window 4 is
    // at 134, 170. They overlap, which matters to tests that need two of them at once.
    EXPECT_EQ(w->Pos.x, 14 + 30 * i);
    EXPECT_EQ(w->Pos.y, 50 + 30 * i);
    EXPECT_EQ(w->Flags & ImGuiWindowFlags_NoTitleBar, ImGuiWindowFlags_NoTitleBar);
  }
}

// Sets the filter fields directly, leaving the buttons to the next test, and compares the slots
// shown. Tab, search and sort work together: an item must pass both the tab and the search, and
// the sort then orders what is left. Any of the three hides the empty cells.
TEST_F(Regular, BackpackFiltersSearchesAndSorts) {
  Stocked();
  Only(0);
  rig.ui.Frames(2, draw);
  const struct {
    int tab;
    const char* find;
    bool sort;
    std::vector<std::uint32_t> slots;
  } cases[] = {
      {1, "", false, {38, 50, 51, 52}},   // credits filed as a weapon are not among them
      {2, "", false, {45, 46, 53}},       // powercell, ammo, cell
      {3, "", false, {44, 48, 54}},       // comms, tool, computer
      {4, "", false, {40, 41}},           // "medicine" and "medical" only
      {5, "", false, {42, 43, 47, 49}},   // "medic", credits, no family, "Medical"
      {0, "BLAST", false, {50, 51, 52}},  // a capital search finds the lower-case names
      {0, "pAcK", false, {53}},           //
      {0, "ITEM", false, {47}},           // the name of an item without an entry
      {0, "zzz", false, {}},              //
      {1, "blaster", false, {50, 51}},    // both tests
      {1, "", true, {50, 52, 51, 38}},    // "Blaster" < "blast" < "blaster" < "rifle"
      // Every bare name in byte order: "Blaster" "Powercell" "Stim" "bandage" "blast" "blaster" "cell pack" "clip"
      // "credits" "item" "medic badge" "pad" "rifle" "scanner" "spanner" "tonic".
      {0, "", true, {50, 45, 40, 41, 52, 51, 53, 46, 43, 47, 42, 54, 38, 44, 48, 49}},
  };
  for (const auto& c : cases) {
    win.filterTab = c.tab;
    std::snprintf(win.findText, sizeof win.findText, "%s", c.find);
    win.sortByName = c.sort;
    rig.ui.Frames(2, draw);
    const std::vector<std::uint32_t>& want = c.slots;
    EXPECT_EQ(Shown(0), want) << "tab " << c.tab << " find \"" << c.find << "\" sort " << c.sort;
    // The shown items close up from the grid's first cell.
    if (!want.empty()) {
      const auto* first = Square(0, "c", want[0]);
      const auto* last = Square(0, "c", want.back());
      ASSERT_NE(first, nullptr);
      ASSERT_NE(last, nullptr);
      // The index of the last item shown. With all 16 sorted it is 15, so the last cell is in
      // column 7 of row 1, 406 to the right and 58 down. Gaps left by hidden items would push it
      // further.
      const int n = static_cast<int>(want.size()) - 1;
      EXPECT_FLOAT_EQ(last->min.x - first->min.x, 58.0f * (n % 8));
      EXPECT_FLOAT_EQ(last->min.y - first->min.y, 58.0f * (n / 8));
    }
  }
  win.filterTab = 0;
  win.findText[0] = '\0';
  win.sortByName = false;
  rig.ui.Frames(2, draw);
  std::vector<std::uint32_t> all;
  for (std::uint32_t s = 38; s <= 69; ++s) all.push_back(s);
  EXPECT_EQ(Shown(0), all) << "sorting off restores slot order with the empty cells";
}

TEST_F(Regular, BackpackTabsSearchFieldAndSortButtonSetTheFilter) {
  Stocked();
  Only(0);
  rig.ui.Frames(2, draw);
  // The tabs are clicked by id, "t" and the tab's number, so the captions can change without
  // touching the clicks.
  ASSERT_TRUE(rig.ui.Click("t4", draw));
  rig.ui.Frame(draw);
  EXPECT_EQ(win.filterTab, 4);
  ASSERT_EQ(rig.ui.FindText("MEDICAL").size(), 1u);
  EXPECT_EQ(rig.ui.FindText("MEDICAL")[0].col, IM_COL32(255, 255, 255, 255)) << "the current tab is white";
  EXPECT_EQ(rig.ui.FindText("ALL")[0].col, IM_COL32(111, 136, 170, 255));
  EXPECT_EQ(Shown(0), (std::vector<std::uint32_t>{40, 41}));

  // Back to the tab for everything first. The search applies within the current tab, and the
  // spanner is not in the medical one, so the search below would otherwise find nothing.
  ASSERT_TRUE(rig.ui.Click("t0", draw));
  ASSERT_TRUE(rig.ui.Click("##find", draw));
  rig.ui.Chars("SPAN");
  rig.ui.Frames(2, draw);
  EXPECT_STREQ(win.findText, "SPAN");
  EXPECT_EQ(Shown(0), (std::vector<std::uint32_t>{48}));
  // The field still holds SPAN and still has the keyboard, so this is typed on behind it until the
  // field is full.
  rig.ui.Chars("nerXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX");
  rig.ui.Frames(2, draw);
  EXPECT_EQ(std::strlen(win.findText), 31u) << "at most 31 characters";

  // Together with the press after the loop this makes 31 backspaces, one for each character the
  // field kept.
  for (int i = 0; i < 30; ++i) rig.ui.Press(ImGuiKey_Backspace, draw);
  rig.ui.Press(ImGuiKey_Backspace, draw);
  EXPECT_STREQ(win.findText, "");
  ASSERT_TRUE(rig.ui.Click("sort", draw));
  rig.ui.Frame(draw);
  EXPECT_TRUE(win.sortByName);
  ASSERT_EQ(rig.ui.FindText("SORT A-Z").size(), 1u);
  EXPECT_FLOAT_EQ(rig.ui.FindText("SORT A-Z")[0].size, 17);
  EXPECT_EQ(Shown(0).size(), 16u) << "sorted: the empty cells are hidden";
  ASSERT_TRUE(rig.ui.Click("sort", draw));
  rig.ui.Frame(draw);
  EXPECT_FALSE(win.sortByName);
  EXPECT_EQ(Shown(0).size(), 32u);

  ASSERT_TRUE(rig.ui.Click("x", draw));
  rig.ui.Frame(draw);
  EXPECT_FALSE(win.backpack) << "the window's own close button";
  // A closed window stays in ImGui's list, so finding it proves nothing. Active tells whether the
  // last frame drew it.
  EXPECT_EQ(ImGui::FindWindowByName("##pocket0")->Active, false);
}

// The cases fix both ends of each rule. Ids 19000 and 19999 show a count, 18999 and 20000 do not,
// and neither does a single piece. From 1000000 on the count is cut to thousands: 999999 stays
// whole, and 4294967295 becomes 4294967k with the rest dropped, which also needs the count to be
// treated as unsigned.
TEST_F(Regular, StacksOfMoneyShowTheirCountInTheCorner) {
  const struct {
    std::uint32_t slot, item, count;
    const char* text;  // null: no count
  } cases[] = {
      {38, 19001, 2500000, "2500k"}, {39, 19001, 1000000, "1000k"},
      {40, 19000, 999999, "999999"}, {41, 19999, 2, "2"},
      {42, 19001, 1, nullptr},       {43, 20000, 77, nullptr},
      {44, 18999, 78, nullptr},      {45, 19005, 4294967295u, "4294967k"},
  };
  std::vector<Held> inv;
  for (const auto& c : cases) inv.push_back({c.slot, c.item, c.count});
  Own(inv);
  Only(0);
  rig.ui.Frames(2, draw);
  for (const auto& c : cases) {
    if (!c.text) {
      EXPECT_TRUE(rig.ui.FindText(std::to_string(c.count)).empty()) << c.item << " x " << c.count;
      continue;
    }
    const auto drawn = rig.ui.FindText(c.text);
    ASSERT_EQ(drawn.size(), 2u) << c.text << ": a black shadow, then white";
    EXPECT_EQ(drawn[0].col, IM_COL32(0, 0, 0, 255));
    EXPECT_EQ(drawn[1].col, IM_COL32(255, 255, 255, 255));
    // The first drawing is the shadow, one pixel right of and below the white text. The order
    // matters, since the shadow drawn second would lie on top.
    EXPECT_FLOAT_EQ(drawn[0].pos.x - drawn[1].pos.x, 1);
    EXPECT_FLOAT_EQ(drawn[0].pos.y - drawn[1].pos.y, 1);
    EXPECT_FLOAT_EQ(drawn[1].size, 16);
    // Right edge 3 inside the cell, bottom on the cell's bottom.
    const auto* cell = Square(0, "c", c.slot);
    ASSERT_NE(cell, nullptr);
    ImVec2 t;
    // The text is measured inside a frame, where ImGui has a current font. The windows are drawn
    // as well so that this frame is like the others.
    rig.ui.Frame([&] {
      draw();
      t = ImGui::GetFont()->CalcTextSizeA(16, FLT_MAX, 0, c.text);
    });
    // The text is set from its right edge, so its left edge moves with the number of digits.
    // Position plus measured width must therefore come out the same for "2" and "4294967k".
    EXPECT_NEAR(drawn[1].pos.x + t.x, cell->max.x - 3, 0.01) << c.text;
    EXPECT_NEAR(drawn[1].pos.y + t.y, cell->max.y, 0.01) << c.text;
  }
}

// Each case gives the inventory, the square to drag from and the one to drop on, and the exact
// rows the drop must queue. A full target still gives one row, not two. An empty source gives
// none, and neither does a drop on the same slot, even when that slot is drawn in another window,
// because both windows show the same two hands.
TEST_F(Regular, DragsAndDoubleClicksQueueMoves) {
  struct Case {
    const char* what;
    std::vector<Held> inv;
    int fromWindow;
    const char* fromLabel;
    std::uint32_t from;
    int toWindow;
    const char* toLabel;
    std::uint32_t to;
    Rows want;
  };
  const std::vector<Case> cases = {
      {"right hand onto a cell", {{35, 2001}}, 0, "h", 35, 0, "c", 38, {Row122(35, 38)}},
      {"cell onto an empty cell", {{40, 2001}}, 0, "c", 40, 0, "c", 39, {Row122(40, 39)}},
      {"cell onto a full cell", {{40, 2001}, {41, 2002}}, 0, "c", 40, 0, "c", 41, {Row122(40, 41)}},
      {"cell onto its own cell", {{40, 2001}}, 0, "c", 40, 0, "c", 40, {}},
      {"empty cell onto a cell", {{40, 2001}}, 0, "c", 39, 0, "c", 40, {}},
      {"cell onto the left hand", {{40, 2001}}, 0, "c", 40, 0, "h", 34, {Row122(40, 34)}},
      {"hand onto itself", {{34, 2001}}, 0, "h", 34, 0, "h", 34, {}},
      {"left hand onto the right", {{34, 2001}}, 0, "h", 34, 0, "h", 35, {Row122(34, 35)}},
      {"shirt pocket into the backpack", {{91, 2001}}, 1, "c", 91, 0, "c", 39, {Row122(91, 39)}},
      {"right hand onto the right hand of another window", {{35, 2001}}, 0, "h", 35, 1, "h", 35, {}},
      {"right hand onto the left hand of another window", {{35, 2001}}, 0, "h", 35, 1, "h", 34, {Row122(35, 34)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Own(c.inv);
    Only(c.fromWindow);
    // Comes after Only, which would close it again. When source and target are in the same window
    // this changes nothing.
    win.PocketOpen(c.toWindow) = true;
    // The shirt pocket moved beside the backpack, clear of it.
    rig.ui.Frames(2, [&] {
      // At their first places the two windows overlap, and the one on top would catch the drop.
      // The backpack ends at x = 510, so 700 is clear of it. Moving a window by name does nothing
      // until it exists, hence the two frames.
      ImGui::SetWindowPos("##pocket1", ImVec2(700, 100));
      draw();
    });
    const auto* from = Square(c.fromWindow, c.fromLabel, c.from);
    const auto* to = Square(c.toWindow, c.toLabel, c.to);
    ASSERT_NE(from, nullptr);
    ASSERT_NE(to, nullptr);
    const ImVec2 p = from->Centre(), q = to->Centre();
    // Empties the queue, so the rows taken after the drag are those of this drag alone.
    rig.TakeRaw();
    DragPoints(p, q);
    EXPECT_EQ(rig.TakeRaw(), c.want);
  }

  // A double click takes the item in hand, the right one (35) if it is free, else the left (34).
  // With both full nothing is queued, so an item held is not swapped out.
  const struct {
    const char* what;
    std::vector<Held> inv;
    std::uint32_t cell;
    Rows want;
  } clicks[] = {
      {"both hands free: the right", {{40, 2001}}, 40, {Row122(40, 35)}},
      {"the right hand full: the left", {{40, 2001}, {35, 2002}}, 40, {Row122(40, 34)}},
      {"both full: nothing", {{40, 2001}, {35, 2002}, {34, 2003}}, 40, {}},
      {"the left hand full: the right", {{40, 2001}, {34, 2002}}, 40, {Row122(40, 35)}},
      {"an empty cell: nothing", {{40, 2001}}, 39, {}},
  };
  for (const auto& c : clicks) {
    SCOPED_TRACE(c.what);
    Own(c.inv);
    Only(0);
    rig.ui.Frames(2, draw);
    const auto* cell = Square(0, "c", c.cell);
    ASSERT_NE(cell, nullptr);
    rig.TakeRaw();
    // Both clicks fall on one point, the cell's centre, as ImGui accepts a double click only when
    // the second press is close to the first.
    rig.ui.Click(cell->Centre().x, cell->Centre().y, draw, 2);
    Idle();
    EXPECT_EQ(rig.TakeRaw(), c.want);
  }
}

TEST_F(Regular, HoveredItemsNameThemselvesAsServerText) {
  // Names come from outside the program, so the tooltip must print them as plain text. Used as a
  // format string, this one would read arguments that were not passed, and %n would even write
  // through one.
  panels.itemNames[2001] = "%s%s%n rifle";
  // The hand holds 7777, which has no name, so the second half of the test checks the fallback
  // "item" as well.
  Own({{40, 2001}, {35, 7777}});
  Only(0);
  rig.ui.Frames(2, draw);
  const auto* cell = Square(0, "c", 40);
  ASSERT_NE(cell, nullptr);
  rig.ui.Mouse(cell->Centre().x, cell->Centre().y);
  rig.ui.Frames(3, draw);
  std::string text = rig.ui.Text(draw);
  EXPECT_NE(text.find("%s%s%n rifle\nDouble click: take in hand. Drag: move"), std::string::npos) << text;
  const auto* hand = Square(0, "h", 35);
  ASSERT_NE(hand, nullptr);
  rig.ui.Mouse(hand->Centre().x, hand->Centre().y);
  rig.ui.Frames(3, draw);
  text = rig.ui.Text(draw);
  EXPECT_NE(text.find("item"), std::string::npos) << text;
  EXPECT_EQ(text.find("Double click"), std::string::npos) << "a hand's tooltip is the bare name";
}

// ---- comms ----

TEST(CommsTabs, EachTabListsItsTagExactly) {
  // A line's kind and its tag are tested separately, so {0, "Global"} is listed under both tab 0
  // and tab 1. Kind 2 goes to tab 6 only without a tag, and Ship and Fleet share tab 3. Tags are
  // compared with their case, and News as well as kind 3 with its Tell tag belong to no tab.
  const struct {
    int kind;
    const char* tag;
    std::set<int> tabs;
  } cases[] = {
      {0, "", {0}},      {1, "Global", {1}}, {1, "Faction", {2}},   {2, "Ship", {3}}, {1, "Fleet", {3}},
      {2, "Trade", {4}}, {1, "Help", {5}},   {2, "", {6}},          {1, "News", {}},  {2, "News", {}},
      {1, "global", {}}, {3, "Tell", {}},    {0, "Global", {0, 1}}, {1, "", {}},      {3, "", {}},
  };
  for (const auto& c : cases) {
    net::ChatLine l;
    l.kind = c.kind;
    l.channel = c.tag;
    std::set<int> got;
    for (int t = 0; t < 7; ++t)
      if (ui::CommsListed(t, l)) got.insert(t);
    EXPECT_EQ(got, c.tabs) << c.kind << " [" << c.tag << "]";
  }
}

TEST(CommsText, TimeSpeakerAndText) {
  char want[16];
  std::tm tm{};
  // The expected time is worked out with localtime_r in the test as well, so the result does not
  // depend on the time zone of the machine.
  const std::time_t t = 1700000000;
  localtime_r(&t, &tm);
  std::strftime(want, sizeof want, "%H:%M ", &tm);
  // The two extreme times lie in years that do not fit the int of std::tm, so they cannot be
  // converted and the line shows --:-- instead. A line without a speaker has no colon before its
  // text.
  const struct {
    std::int64_t time;
    const char* speaker;
    const char* text;
    std::string line;
  } cases[] = {
      {1700000000, "Bo Rix", "hello", std::string(want) + "Bo Rix: hello"},
      {1700000000, "", "The station hums.", std::string(want) + "The station hums."},
      {std::numeric_limits<std::int64_t>::max(), "Bo Rix", "late", "--:-- Bo Rix: late"},
      {std::numeric_limits<std::int64_t>::min(), "", "early", "--:-- early"},
  };
  // Starts with text in it and is reused for all cases, which shows that CommsText replaces the
  // string and does not append to it.
  std::string out = "left over";
  for (const auto& c : cases) {
    net::ChatLine l;
    l.time = c.time;
    l.speaker = c.speaker;
    l.text = c.text;
    ui::CommsText(l, out);
    EXPECT_EQ(out, c.line);
  }
}

TEST_F(Regular, CommsListsTheWorldsLinesUnderTheirTabs) {
  // An inventory is not the point here: the record carries the name Ada Vance. The speech below
  // arrives with an id and no name, and is listed as "Ada Vance: Ada Vance hums".
  Own({});
  Line("Ada Vance hums", kOwn);                 // own speech
  Line("[Ship] Bo Rix: all hands");             // an unknown tag: a system line tagged Ship
  Line(">> [News] The colony grows");           // a system line with a tag
  Line("The hatch seals.");                     // a system line
  Line("[Global] Ada Vance: %s%s%n everyone");  // own, on Global
  Line("[Fleet] Bo Rix: formation");
  Only(-1);
  win.comms = true;
  // The News line is stored like the rest but is looked for in vain under each tab tested. Tab 4
  // has no line of its own, so it shows that an empty tab does not fall back to the others.
  const struct {
    int tab;
    Rows has, hasNot;
  } cases[] = {
      {0, {"Ada Vance: Ada Vance hums"}, {"all hands", "formation", "everyone", "hatch", "colony"}},
      {1, {"Ada Vance: %s%s%n everyone"}, {"hums", "all hands", "hatch", "colony"}},
      {3, {"Bo Rix: all hands", "Bo Rix: formation"}, {"hums", "everyone", "hatch", "colony"}},
      {6, {"The hatch seals."}, {"colony", "hums", "all hands"}},
      {4, {}, {"colony", "hums", "hatch", "all hands", "everyone", "formation"}},
  };
  for (const auto& c : cases) {
    win.commsChannel = c.tab;
    rig.ui.Frames(2, draw);
    const std::string text = rig.ui.Text(draw);
    for (const std::string& h : c.has) EXPECT_NE(text.find(h), std::string::npos) << c.tab << ": " << h << "\n" << text;
    for (const std::string& h : c.hasNot) EXPECT_EQ(text.find(h), std::string::npos) << c.tab << ": " << h;
  }
  // Own lines in white, the others in the tab's colour.
  win.commsChannel = 1;
  rig.ui.Frames(2, draw);
  const ImGuiWindow* log = Child("Comms - The Orvane Wars", "log");
  ASSERT_NE(log, nullptr);
  // The only line on Global is the player's own, so white must appear and the tab's colour must
  // not. On tab 3 below both lines are Bo Rix's, so it is the other way round.
  EXPECT_GT(Coloured(log, IM_COL32(255, 255, 255, 255)), 0);
  EXPECT_EQ(Coloured(log, IM_COL32(120, 190, 255, 255)), 0);
  win.commsChannel = 3;
  rig.ui.Frames(2, draw);
  log = Child("Comms - The Orvane Wars", "log");
  EXPECT_EQ(Coloured(log, IM_COL32(255, 255, 255, 255)), 0);
  EXPECT_GT(Coloured(log, IM_COL32(110, 220, 140, 255)), 0);
}

// 120 lines of Bo Rix and 5 of the player make the 125 on the Global tab. Reading a tab sets its
// count back to nothing without touching the others, and counting starts again from there.
TEST_F(Regular, UnreadCountsHaveNoCapAndCountOwnLines) {
  Own({});
  Only(-1);
  win.comms = true;
  EXPECT_EQ(win.commsChannel, 0) << "the comms window starts on Local";
  for (int i = 0; i < 120; ++i) Line("[Global] Bo Rix: one " + std::to_string(i));
  for (int i = 0; i < 5; ++i) Line("[Global] Ada Vance: mine " + std::to_string(i));
  Line("[Fleet] Bo Rix: fleet");
  rig.ui.Frames(2, draw);
  EXPECT_EQ(rig.ui.FindText("Global (125)").size(), 1u) << "own lines count too, and past 99";
  EXPECT_EQ(rig.ui.FindText("Fleet (1)").size(), 1u);
  EXPECT_EQ(rig.ui.FindText("Local").size(), 2u) << "the current tab without a count, and the send label";
  EXPECT_EQ(rig.ui.FindText("Faction").size(), 1u);

  ASSERT_TRUE(rig.ui.Click("t1", draw));
  rig.ui.Frame(draw);
  EXPECT_EQ(win.commsChannel, 1);
  EXPECT_EQ(rig.ui.FindText("Global (125)").size(), 0u);
  EXPECT_EQ(rig.ui.FindText("Global").size(), 2u) << "read: the tab and the send label";
  // Global has to be left before the next line comes in, or that line would be read on arrival and
  // leave no count.
  ASSERT_TRUE(rig.ui.Click("t0", draw));
  Line("[Global] Bo Rix: again");
  rig.ui.Frame(draw);
  EXPECT_EQ(rig.ui.FindText("Global (1)").size(), 1u) << "only the line after the visit";
  EXPECT_EQ(rig.ui.FindText("Fleet (1)").size(), 1u);
}

TEST_F(Regular, TypedLinesGoOutOnTheTabsChannel) {
  Own({});
  Only(-1);
  win.comms = true;
  rig.ui.Frames(2, draw);
  // The tab's number is not the channel's: tabs 2 and 3 go out on channels 3 and 2, and the tabs
  // without a channel of their own use -1. Text starting with / or ! goes out on -1 whatever the
  // tab, though the label still names the tab's channel. Blanks are kept, so a single blank is
  // sent and only a truly empty field is not.
  const struct {
    int tab;
    const char* typed;
    Rows want;
    const char* label;  // the send label
  } cases[] = {
      {0, "hi", {"-1 hi"}, "Local"},
      {1, "hi", {"1 hi"}, "Global"},
      {2, "hi", {"3 hi"}, "Faction"},
      {3, "hi", {"2 hi"}, "Fleet"},
      {4, "hi", {"-1 hi"}, "Local"},
      {5, "hello", {"-1 hello"}, "Local"},
      {6, "hi", {"-1 hi"}, "Local"},
      {1, "/who", {"-1 /who"}, "Global"},
      {3, "!roll", {"-1 !roll"}, "Fleet"},
      {1, "  padded  ", {"1   padded  "}, "Global"},
      {1, "", {}, "Global"},
      {1, " ", {"1  "}, "Global"},
  };
  for (const auto& c : cases) {
    win.commsChannel = c.tab;
    // Asks the window to give the field the keyboard. The frames that follow let this happen
    // before the characters arrive, which would otherwise be lost.
    win.commsFocus = true;
    rig.ui.Frames(2, draw);
    rig.ui.Chars(c.typed);
    rig.ui.Frame(draw);
    rig.ui.Press(ImGuiKey_Enter, draw);
    rig.ui.Frame(draw);
    EXPECT_EQ(sent, c.want) << c.tab << " \"" << c.typed << "\"";
    EXPECT_STREQ(win.commsInput, "");
    // Cleared for each case, so a line sent twice or late shows up in the compare of the case it
    // belongs to.
    sent.clear();
    const auto field = rig.ui.Find("##commsin");
    ASSERT_EQ(field.size(), 1u);
    // The same word may also stand on a tab, so finding it is not enough. The label has to lie
    // left of the input field and on its row.
    bool labelled = false;
    for (const auto& d : rig.ui.FindText(c.label))
      labelled = labelled || (d.pos.y > field[0].min.y - 1 && d.pos.y < field[0].max.y && d.pos.x < field[0].min.x);
    EXPECT_TRUE(labelled) << c.tab << ": the send label " << c.label;
  }
  // After Enter the field keeps the keyboard: typing goes on.
  win.commsChannel = 1;
  win.commsFocus = true;
  rig.ui.Frames(2, draw);
  // The focus was asked for once, before the loop. "two" therefore reaches the field only if Enter
  // left the keyboard there.
  for (const char* typed : {"one", "two"}) {
    rig.ui.Chars(typed);
    rig.ui.Frame(draw);
    rig.ui.Press(ImGuiKey_Enter, draw);
    rig.ui.Frames(2, draw);
  }
  EXPECT_EQ(sent, (Rows{"1 one", "1 two"}));
  sent.clear();
  // The Send button sends what the field holds; an empty field sends nothing.
  rig.ui.Chars("by button");
  rig.ui.Frame(draw);
  ASSERT_TRUE(rig.ui.Click("send", draw));
  rig.ui.Frame(draw);
  // The first click emptied the field, so this one must add nothing. The check below would see a
  // second entry.
  ASSERT_TRUE(rig.ui.Click("send", draw));
  rig.ui.Frame(draw);
  EXPECT_EQ(sent, (Rows{"1 by button"}));
  ASSERT_EQ(rig.ui.FindText("Send").size(), 1u);
  EXPECT_EQ(rig.ui.FindText("Send")[0].col, IM_COL32(20, 14, 4, 255));
}

TEST_F(Regular, TheLogFollowsANewCountOnly) {
  Own({});
  Only(-1);
  win.comms = true;
  win.commsChannel = 1;
  for (int i = 0; i < 80; ++i) Line("[Global] Bo Rix: line " + std::to_string(i));
  rig.ui.Frames(3, draw);
  ImGuiWindow* log = Child("Comms - The Orvane Wars", "log");
  ASSERT_NE(log, nullptr);
  // The log must be well longer than its window. If it could not scroll, top and bottom would be
  // the same place and the checks below would pass whatever the code did.
  ASSERT_GT(log->ScrollMax.y, 100);
  EXPECT_FLOAT_EQ(log->Scroll.y, log->ScrollMax.y) << "at the bottom";
  EXPECT_EQ(win.commsShown, 80u);
  rig.ui.Frame([&] {
    draw();
    // ImGui applies a scroll target when the window is next begun, so the new position is read
    // after more frames.
    ImGui::SetScrollY(log, 0);
  });
  rig.ui.Frames(3, draw);
  // commsShown is still 80 here. Going to the bottom in every frame, and not just on a new count,
  // would drag the reader back down.
  EXPECT_FLOAT_EQ(log->Scroll.y, 0) << "scrolled up by the reader, the same lines stay put";
  Line("[Global] Bo Rix: newest");
  rig.ui.Frames(3, draw);
  EXPECT_FLOAT_EQ(log->Scroll.y, log->ScrollMax.y) << "a new line takes it to the bottom";
  EXPECT_EQ(win.commsShown, 81u);
}

// ---- patch notes ----

TEST(NotesText, LinesSplitAtLineFeedsDroppingOneCarriageReturn) {
  // A line feed ends a line and does not start another, so "one\n" is one line and "x\n\n" is two.
  // Just one carriage return goes at the end of a line, so "b\r\r" keeps one, and it goes from a
  // last line without a line feed too.
  const struct {
    const char* text;
    std::vector<std::string> lines;
  } cases[] = {
      {"", {}},
      {"\n", {""}},
      {"one", {"one"}},
      {"one\n", {"one"}},
      {"a\r\nb\r\r\n\nc", {"a", "b\r", "", "c"}},
      {"\r", {""}},
      {"x\n\n", {"x", ""}},
  };
  for (const auto& c : cases) EXPECT_EQ(ui::NoteLines(c.text), c.lines) << c.text;
}

TEST(NotesText, HashIsFnv1aOverTheLineBytes) {
  // With no bytes to take in, FNV-1a returns its 32-bit starting value.
  EXPECT_EQ(ui::NotesHash({}), 2166136261u);
  EXPECT_EQ(ui::NotesHash({"a"}), 0xE40C292Cu);
  EXPECT_EQ(ui::NotesHash({"foobar"}), 0xBF9CF968u);
  // Only the bytes of the lines count, not where they break, so notes that are merely wrapped
  // differently have the same hash and do not open again.
  EXPECT_EQ(ui::NotesHash({"foo", "", "bar"}), 0xBF9CF968u) << "no separators";
  EXPECT_NE(ui::NotesHash({"foobar"}), ui::NotesHash({"foobas"}));
}

// Leading white space is skipped and reading stops at the first character that is no digit, so
// "12abc" gives 12. Too large a number gives 0 and is not cut to 32 bits: 18446744073709551617 is
// 2^64 + 1 and would otherwise turn into 1. Text without a number gives 0 as well, the same as "0"
// itself.
TEST(NotesText, SeenNumberReadsDecimalsThatFit32Bits) {
  const struct {
    const char* text;
    std::uint32_t n;
  } cases[] = {
      {"123", 123},
      {"  42\n", 42},
      {"4294967295", 4294967295u},
      {"4294967296", 0},
      {"18446744073709551617", 0},
      {"", 0},
      {"abc", 0},
      {"-5", 0},
      {"12abc", 12},
      {"0", 0},
      {"\n7", 7},
  };
  for (const auto& c : cases) EXPECT_EQ(ui::SeenNumber(c.text), c.n) << c.text;
}

// Lines are joined into a paragraph with one blank until something ends it: a heading, a list
// item, an empty line, or a section word standing alone. "Fixes:" is no section word, so it joins
// the text before it. A line of equals signs alone gives no piece but still ends the paragraph. A
// line of blanks is not empty and keeps its blanks, so "a" and two blanks give "a" and three.
TEST(NotesText, MarkupLaysOutParagraphsHeadingsItemsAndSections) {
  using P = ui::NotePiece;
  const std::uint32_t text = ui::kNoteText, head = ui::kNoteHeading, sect = ui::kNoteSection;
  const struct {
    const char* what;
    std::vector<std::string> lines;
    std::vector<P> pieces;
  } cases[] = {
      {"continuation",
       {"A plain line that", "     continues here"},
       {{P::kText, text, "A plain line that continues here"}}},
      {"heading", {"== Version 2 =="}, {{P::kHeading, head, "Version 2"}}},
      {"heading flushes",
       {"before", "==Title", "after"},
       {{P::kText, text, "before"}, {P::kHeading, head, "Title"}, {P::kText, text, "after"}}},
      {"equals only", {"para", "== = ==", "next"}, {{P::kText, text, "para"}, {P::kText, text, "next"}}},
      {"section word",
       {"intro", "Fixes", "tail"},
       {{P::kText, text, "intro"}, {P::kText, sect, "Fixes"}, {P::kText, text, "tail"}}},
      {"section word with a colon", {"intro", "Fixes:"}, {{P::kText, text, "intro Fixes:"}}},
      {"other section words",
       {"Improvements", "New", "new"},
       {{P::kText, sect, "Improvements"}, {P::kText, sect, "New"}, {P::kText, text, "new"}}},
      {"list items",
       {"- one", "  more of one", "- two"},
       {{P::kText, text, "- one more of one"}, {P::kText, text, "- two"}}},
      {"no blank after the dash", {"a", "-b"}, {{P::kText, text, "a -b"}}},
      {"empty lines",
       {"a", "", "", "b"},
       {{P::kText, text, "a"}, {P::kGap, 0, ""}, {P::kGap, 0, ""}, {P::kText, text, "b"}}},
      {"blanks only", {"   "}, {{P::kText, text, "   "}}},
      {"blanks after a line", {"a", "  "}, {{P::kText, text, "a   "}}},
      {"single equals", {"= x ="}, {{P::kText, text, "= x ="}}},
      {"server text", {"%s%s%n"}, {{P::kText, text, "%s%s%n"}}},
  };
  for (const auto& c : cases) {
    const std::vector<P> got = ui::LayOutNotes(c.lines);
    // Asserted, since the loop indexes both lists by the size of one.
    ASSERT_EQ(got.size(), c.pieces.size()) << c.what;
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].kind, c.pieces[i].kind) << c.what << " " << i;
      EXPECT_EQ(got[i].colour, c.pieces[i].colour) << c.what << " " << i;
      EXPECT_EQ(got[i].text, c.pieces[i].text) << c.what << " " << i;
    }
  }
}

// Ten lines with \r\n ends, covering a heading, two section words, a list item that runs on, an
// empty line and a paragraph that runs on. "Fixes:" must join that paragraph because of its colon,
// and the last line of equals signs must draw nothing.
constexpr const char* kNotes =
    "== What changed ==\r\n"
    "New\r\n"
    "- Containers open as their own windows\r\n"
    "  with a grid of cells.\r\n"
    "\r\n"
    "Fixes\r\n"
    "A plain line that\r\n"
    "   continues here.\r\n"
    "Fixes:\r\n"
    "=====\r\n";

// Every case is one start of the game with its own directory and window object. The window opens,
// and the seen file is written, when there are notes and the stored number differs from their
// hash. A missing, unreadable or too large number counts as different. With notesNoAuto set the
// notes are still loaded, but the seen file stays as it was, so the change is not marked as seen.
TEST(NotesWindow, OpensOnceAfterEveryChangeAndWritesTheSeenHash) {
  test::ImGuiHarness ui(1280, 960);
  const std::uint32_t hash = ui::NotesHash(ui::NoteLines(kNotes));
  const struct {
    const char* what;
    bool notes;
    const char* seen;  // null: no file
    bool noAuto;
    bool open;
    const char* after;  // the seen file afterwards (null: none)
  } cases[] = {
      {"seen missing", true, nullptr, false, true, "hash"},
      {"seen matching", true, "hash", false, false, "hash"},
      {"seen different", true, "12345", false, true, "hash"},
      {"seen beyond 32 bits", true, "4294967296", false, true, "hash"},
      {"seen not a number", true, "none", false, true, "hash"},
      {"never by itself", true, "12345", true, false, "12345"},
      {"never by itself, no seen file", true, nullptr, true, false, nullptr},
      {"no notes", false, nullptr, false, false, nullptr},
      {"no notes, seen different", false, "12345", false, false, "12345"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string dir = Temp("open");
    const std::string h = std::to_string(hash);
    if (c.notes) Write(dir + "data/PATCH_NOTES.txt", kNotes);
    // The word "hash" in the table means the decimal hash of kNotes, which is not a constant
    // there. Other texts are written as they are.
    if (c.seen) Write(dir + "notes_seen.txt", std::string(c.seen) == "hash" ? h : c.seen);
    ui::RegularWindows win;
    // Set before the first call of Notes, which is where the decision to open is made.
    win.notesNoAuto = c.noAuto;
    ui.Frames(2, [&] { win.Notes(dir, 1.0f); });
    EXPECT_TRUE(win.notesLoaded);
    EXPECT_EQ(win.notes, c.open);
    EXPECT_EQ(win.notesLines.size(), c.notes ? 10u : 0u);
    if (c.after)
      EXPECT_EQ(Read(dir + "notes_seen.txt"), std::string(c.after) == "hash" ? h : c.after);
    else
      EXPECT_FALSE(std::filesystem::exists(dir + "notes_seen.txt"));
    EXPECT_FALSE(std::filesystem::exists(dir + "notes_seen.txt.tmp")) << "no temporary file left";
    std::filesystem::remove_all(dir);
  }
}

// Each round is a new start: the window object is new and only the seen file carries over. Start 0
// opens for want of that file and start 2 because of the changed byte. Starts 1 and 3 find their
// own hash again.
TEST(NotesWindow, OneChangedByteOpensThemOnceAtTheNextStart) {
  test::ImGuiHarness ui(1280, 960);
  const std::string dir = Temp("change");
  Write(dir + "data/PATCH_NOTES.txt", kNotes);
  std::string notes = kNotes;
  std::vector<bool> opened;
  for (int start = 0; start < 5; ++start) {
    if (start == 2) {
      // Index 30 is the t of "Containers": the first two lines take 25 bytes with their ends, and
      // the item begins with "- Con". Flipping the lowest bit makes it a u, so the length and the
      // line breaks stay the same.
      notes[30] ^= 1;  // one byte of the list item
      Write(dir + "data/PATCH_NOTES.txt", notes);
    }
    if (start == 4) Write(dir + "data/PATCH_NOTES.txt", notes + "\n");  // an empty line adds no byte to hash
    ui::RegularWindows win;
    ui.Frames(2, [&] { win.Notes(dir, 1.0f); });
    opened.push_back(win.notes);
  }
  EXPECT_EQ(opened, (std::vector<bool>{true, false, true, false, false}));
  std::filesystem::remove_all(dir);
}

TEST(NotesWindow, DrawsTheMarkupAndClosesWithClose) {
  test::ImGuiHarness ui(1280, 960);
  const std::string dir = Temp("draw");
  Write(dir + "data/PATCH_NOTES.txt", kNotes);
  ui::RegularWindows win;
  const Draw draw = [&] { win.Notes(dir, 1.0f); };
  ui.Frames(3, draw);
  ASSERT_TRUE(win.notes);
  ASSERT_EQ(ui.FindText("WHAT'S NEW").size(), 1u);
  EXPECT_EQ(ui.FindText("WHAT'S NEW")[0].col, IM_COL32(255, 138, 61, 255));
  const std::string text = ui.Text(draw);
  for (const char* part : {"What changed\n", "- Containers open as their own windows with a grid of cells.",
                           "A plain line that continues here. Fixes:"})
    EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
  // The signs around the heading are stripped and the line made of them draws nothing, so no run
  // of three may be left.
  EXPECT_EQ(text.find("==="), std::string::npos) << text;
  EXPECT_EQ(text.find('\r'), std::string::npos) << "the carriage returns are dropped";
  const ImGuiWindow* t = Child("##notes", "t");
  ASSERT_NE(t, nullptr);
  EXPECT_GT(Coloured(t, IM_COL32(255, 138, 61, 255)), 0) << "the orange heading";
  EXPECT_GT(Coloured(t, IM_COL32(243, 176, 43, 255)), 0) << "the amber section words";
  EXPECT_GT(Coloured(t, IM_COL32(207, 227, 255, 255)), 0);
  const ImGuiWindow* w = ImGui::FindWindowByName("##notes");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->Size.x, 760);
  EXPECT_EQ(w->Size.y, 640);
  // Centred across the display, which puts the left edge at 260.
  EXPECT_EQ(w->Pos.x, (1280 - 760) / 2);
  EXPECT_EQ(w->Pos.y, 110);
  ASSERT_EQ(ui.FindText("CLOSE").size(), 1u);
  ASSERT_TRUE(ui.Click("close", draw));
  ui.Frames(2, draw);
  EXPECT_FALSE(win.notes);
  EXPECT_TRUE(ui.FindText("WHAT'S NEW").empty());
  // Opened again by hand, the notes are not read a second time.
  std::filesystem::remove(dir + "data/PATCH_NOTES.txt");
  win.notes = true;
  ui.Frames(2, draw);
  EXPECT_NE(ui.Text(draw).find("What changed"), std::string::npos);
  std::filesystem::remove_all(dir);
}

TEST(NotesWindow, WithoutNotesItOpensOnlyByHandAndShowsNothing) {
  test::ImGuiHarness ui(1280, 960);
  const std::string dir = Temp("none");
  // Temp always makes the data directory, so it is taken away here to leave no place for the notes
  // at all.
  std::filesystem::remove_all(dir + "data");
  ui::RegularWindows win;
  const Draw draw = [&] { win.Notes(dir, 1.0f); };
  ui.Frames(2, draw);
  EXPECT_FALSE(win.notes);
  EXPECT_TRUE(ui.FindText("WHAT'S NEW").empty());
  win.notes = true;  // "=notes"
  ui.Frames(2, draw);
  EXPECT_EQ(ui.FindText("WHAT'S NEW").size(), 1u);
  // Without notes there is no hash to remember, and opening the window by hand must not create the
  // file either.
  EXPECT_FALSE(std::filesystem::exists(dir + "notes_seen.txt"));
  std::filesystem::remove_all(dir);
}

// ---- heap use ----

TEST_F(Regular, ASteadyFrameAllocatesNoMoreThanItsCopies) {
  // Puts something in every container and both hands, so that the frame measured below draws items
  // in all five windows.
  Stocked({{34, 2002}, {35, 19001, 5000}, {75, 3001}, {94, 3002}, {99, 4001}});
  // A third of the 300 lines goes to Global, a third to Fleet and a third has no tag, so the tab
  // shown has to pick its 100 lines out of the rest.
  for (int i = 0; i < 300; ++i)
    Line(i % 3 == 0 ? "[Global] Bo Rix: a line long enough to wrap twice over in the log of the comms window " +
                          std::to_string(i)
         : i % 3 == 1 ? "[Fleet] Ada Vance: mine " + std::to_string(i)
                      : "A system line " + std::to_string(i));
  for (int i = 0; i < 5; ++i) win.PocketOpen(i) = true;
  win.comms = true;
  win.commsChannel = 1;
  // Sorting and searching are both on, so the cost of a filtered and sorted backpack is part of
  // the measured frame.
  win.sortByName = true;
  std::snprintf(win.findText, sizeof win.findText, "A");
  // The first frames create windows and grow buffers, which later frames reuse. Measuring them
  // would count that one-time growth.
  rig.ui.Frames(10, draw);
  // The harness's own record of items and text allocates too and would be counted as the windows'
  // use.
  rig.ui.Record(false);
  const auto count = [&](const std::function<void()>& f) {
    long n = 0;
    // The counter runs only around f, inside the frame, so what the harness and ImGui allocate to
    // begin and end the frame is left out.
    rig.ui.Frame([&] {
      test::g_newCount = 0;
      test::g_countNew = true;
      f();
      test::g_countNew = false;
      n = test::g_newCount.load();
    });
    return n;
  };
  rig.ui.Frames(3, draw);
  const long frame = count(draw);
  // The allowance is measured, not fixed: one copy of the last 300 chat lines and one of the
  // inventory for each of the five containers. It thus follows the size of the data, and a further
  // allocation in the windows themselves goes over it.
  const long copies = count([&] {
    (void)rig.session.world.ChatTail(300);
    for (int i = 0; i < 5; ++i) (void)rig.session.world.Inventory();
  });
  rig.ui.Record(true);
  // Shows that the counter works. If it counted nothing, the comparison below would be 0 against 0
  // and pass.
  EXPECT_GT(copies, 0);
  EXPECT_LE(frame, copies) << "beyond the copies of the lines and the inventory";
}

}  // namespace
