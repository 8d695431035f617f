// The command station headless: its request bodies, its small operations, the per-frame take-in of the link's
// replies and the scope it hands the link, the window's header row, headings and fit, a steady frame without heap
// allocations, and hostile replies.
#include "ui/stations/CommandStation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "imgui_internal.h"
#include "net/SideLink.h"
#include "tests/support/CountingNew.h"
#include "tests/support/JsonVariants.h"
#include "tests/support/WindowRig.h"
#include "tests/ui/base/Shown.h"
#include "tests/ui/stations/StationFixtures.h"
#include "ui/stations/Canvas.h"
#include "ui/stations/FleetMessages.h"
#include "ui/stations/SensorReply.h"

namespace {

using Queued = std::vector<std::pair<std::string, std::string>>;

// ImGui derives a window's id from the part starting at "###", so this has to match the station's
// own name there, while the visible title in front of it plays no part in the lookup.
const char kWindow[] = "Command Station###cstation2";

// A "state" reply with every member the station window reads.
const char kFullState[] = R"({"ok":true,"can":true,"why":"","ship":"Pegasus","system":"Sol","faction":"Alliance",
"sel":{"id":3000000000,"name":"Far Trader","auto":true,"can":true},
"tf":{"no":1,"n":2,"roe":"defend","label":"Defend me"},"active":1,"fleet_size":6,
"ships":[{"id":74000001,"name":"Vindicator","where":"Sol","doing":"escort","hull":100,"mine":true,"fleet":1}],
"fleets":[{"no":1,"n":2,"max":6},{"no":2,"n":0,"locked":true}],
"friends":[{"sid":72000040}],"target":{"name":"Raider"},"lines":["Aye"],
"station":{"ship":"Pegasus",
 "readouts":{"system":"Sol","sensors":"ACTIVE","sensors_on":true,"alert":1,"hull":96,"power":88,"where":"in Sol",
  "hyper":false,"speed":0,"shields":[{"f":"FWD","pct":92,"on":true}],"weapons":[{"kind":"beam","pct":100,"on":true}]},
 "contacts":[{"id":500,"name":"Raider","kind":"hostile","dx":0.1,"dz":0.2,"range_km":32000000,"hull":62,"sel":true,
   "target":true,"locked":true,"cls":"Raptor","bearing":34,"who":"Vex","weapons":3,"shields":[{"f":"FWD","pct":80}]},
  {"id":3000000000,"name":"Far Trader","kind":"unknown","dx":-0.3,"dz":0.1},
  {"id":90000001,"name":"Terra Starbase","kind":"station","dx":0,"dz":0.01,"dock":true}],
 "target":{"id":500,"name":"Raider"},
 "menus":{"helm":[["Report","report"]],"science":[["Scan","scan"]]},
 "officers":{"helm":{"name":"Anya","on":true},"comms":null}}})";

// The same members with values of the wrong kinds.
const char kWrongKinds[] = R"({"can":"yes","ship":7,"sel":[1],"tf":"x","ships":{"a":1},"fleets":3,
"station":{"ship":["Pegasus"],"readouts":[1,2],"contacts":{"id":1},"target":"x","menus":[],"officers":7}})";

// Every test gets its own harness, link and station. A test puts a reply into the link with
// TestStore or sets members of cs, draws a frame, then reads the recorded texts, items and
// vertices; what the station sent is taken from the link's queue, which TestTakeQueued empties.
class Station : public testing::Test {
 protected:
  void Frame() {
    rig.ui.Frame([&] { cs.Draw(rig.session, link, 1.0f, &open); });
  }
  std::vector<test::ImGuiHarness::Drawn> Find(const std::string& text) { return rig.ui.FindText(text); }
  bool Drawn(const std::string& text) { return !Find(text).empty(); }
  // The scope's labels (the table shows the names too).
  std::vector<test::ImGuiHarness::Drawn> Label(const std::string& text) { return Sized(text, 11); }
  // The texts drawn with these bytes at this size (in pixels).
  std::vector<test::ImGuiHarness::Drawn> Sized(const std::string& text, float size) {
    // The same words are often drawn twice, as a heading and as a pill in capitals or in the table
    // and on the scope, and the size tells them apart.
    std::vector<test::ImGuiHarness::Drawn> out;
    for (const auto& t : Find(text))
      if (std::abs(t.size - size) < 0.01f) out.push_back(t);
    return out;
  }
  // A text drawn with this start, or empty.
  std::string Starting(const std::string& start) {
    for (const auto& t : rig.ui.Texts())
      if (t.text.rfind(start, 0) == 0) return t.text;
    // An empty result also serves as proof of absence: a test that compares with "" expects that
    // no text starts this way.
    return std::string();
  }
  // The canvas origin and scale, from the first heading at (0, 28), size 13.4.
  ImVec2 Origin(float* scale = nullptr) {
    // Tests know positions in canvas units only, so the origin is worked out backwards from a text
    // whose place is fixed. At size 26.8 the scale is 2 and the origin lies 56 pixels above the
    // heading.
    const auto t = Find("SHORT RANGE SENSORS");
    // *scale is left as it was when the heading is missing, which is why callers start it at 0.
    if (t.empty()) return ImVec2(-1, -1);
    const float k = t[0].size / 13.4f;
    if (scale) *scale = k;
    return ImVec2(t[0].pos.x, t[0].pos.y - 28 * k);
  }

  // A "station" reply, then a frame.
  void Load(const std::string& text) {
    // The reply is only stored here; it reaches the station when Draw runs in the frame that
    // follows.
    link.TestStore("station", text);
    Frame();
  }
  // Sizes the window so that the canvas is drawn at scale 1; the canvas origin.
  ImVec2 ScaleOne() {
    Frame();
    float k = 0;
    Origin(&k);
    ImGuiWindow* w = ImGui::FindWindowByName(kWindow);
    if (!w) return ImVec2(-1, -1);
    // At scale k the content is 1160 k wide, so adding 1160 - 1160 k to the window makes it
    // exactly 1160 whatever borders and padding take. This holds while the width, not the height,
    // limits the scale; 780 leaves room for the canvas's 650.
    ImGui::SetWindowSize(kWindow, ImVec2(w->Size.x + 1160 - 1160 * k, 780));
    Frame();
    Frame();
    const ImVec2 o = Origin(&k);
    // A non-fatal check, as gtest's ASSERT macros cannot be used in a function that returns a
    // value.
    EXPECT_FLOAT_EQ(k, 1);
    return o;
  }
  auto Draw() {
    // Captures this, so the callable must not outlive the fixture. It is passed to the harness
    // wherever a click has to redraw the station.
    return [&] { cs.Draw(rig.session, link, 1.0f, &open); };
  }
  // The last frame's vertices of this colour (packed) and the box round them.
  int Vertices(ImU32 col, ImVec2* lo = nullptr, ImVec2* hi = nullptr) {
    int n = 0;
    // The box starts inside out so that the first match sets both corners; without a match lo
    // stays greater than hi, so test the count before using it.
    ImVec2 a(1e9f, 1e9f), b(-1e9f, -1e9f);
    ImDrawData* d = rig.ui.Data();
    for (int i = 0; d && i < d->CmdListsCount; ++i)
      for (const ImDrawVert& v : d->CmdLists[i]->VtxBuffer)
        if (v.col == col) {
          ++n;
          a = ImVec2(std::min(a.x, v.pos.x), std::min(a.y, v.pos.y));
          b = ImVec2(std::max(b.x, v.pos.x), std::max(b.y, v.pos.y));
        }
    if (lo) *lo = a;
    if (hi) *hi = b;
    return n;
  }
  // The text drawn at this canvas point (scale 1, origin o), or "(none)".
  std::string At(ImVec2 o, float x, float y, ImU32 col) {
    // Position and colour both have to match, which skips a bar text's dark shadows. The offsets
    // are not scaled, so this holds at scale 1 only. "(none)" differs from "", which means that an
    // empty text was drawn there.
    for (const auto& t : rig.ui.Texts())
      if (t.col == col && std::abs(t.pos.x - (o.x + x)) < 0.05f && std::abs(t.pos.y - (o.y + y)) < 0.05f) return t.text;
    return "(none)";
  }
  // The long-range map's point of a star at (x, z) light years at scale 1, north up: the box's centre is (996, 209)
  // and its radius 152.
  static ImVec2 MapAt(ImVec2 o, float range, double x, double z) {
    // A star at the full range lies 152 pixels from the centre. At 40 ly, x = 3.1 is 3.1 * 152 /
    // 40 = 11.8 pixels to the right; z is subtracted because screen y grows downwards and north is
    // up.
    return ImVec2(o.x + 996 + static_cast<float>(x * 152 / range), o.y + 209 - static_cast<float>(z * 152 / range));
  }
  // A "sensors" reply, then a frame.
  void Sensors(const std::string& text) {
    link.TestStore("sensors", text);
    Frame();
  }
  // The armrest's canvas origin, from its header's label at (34, 2), size 16; (-1, -1) while it is not drawn.
  ImVec2 Arm() {
    // The size is needed because the station's "Fleet command" pill shows the same capitals, in a
    // smaller size.
    const auto t = Sized("FLEET COMMAND", 16);
    return t.empty() ? ImVec2(-1, -1) : ImVec2(t[0].pos.x - 34, t[0].pos.y - 2);
  }
  // Opens the COURSE TO list (a combo box, found by its place: its items carry no label).
  void OpenCourseTo(ImVec2 o) {
    rig.ui.Click(o.x + 900, o.y + 444, Draw());
    Frame();  // the pop-up's first frame only measures it
  }
  // Clicks a place of the station that holds no control, so the click closes the pop-up and does
  // nothing else.
  void ClosePopup(ImVec2 o) { rig.ui.Click(o.x + 600, o.y + 600, Draw()); }
  // The texts of the last frame in this colour right of x (canvas units at scale 1, origin o).
  std::vector<std::string> ColouredRight(ImVec2 o, float x, ImU32 col) {
    std::vector<std::string> out;
    for (const auto& t : rig.ui.Texts())
      if (t.col == col && t.pos.x >= o.x + x) out.push_back(t.text);
    return out;
  }
  // The colour of a pill's label in capitals drawn in the row of pills at y (canvas units at scale 1, origin o) right
  // of x, or 0.
  ImU32 PillRight(ImVec2 o, float x, const std::string& text, float y = 408) {
    // The same label can stand in several rows, such as "TARGET" in the selection row and in the
    // course row, so x and a band 22 units high single one out. 0 means not found, which none of
    // the expected colours equals.
    for (const auto& t : Find(text))
      if (t.pos.x >= o.x + x && t.pos.y >= o.y + y && t.pos.y < o.y + y + 22) return t.col;
    return 0;
  }
  // Vertices of this colour between r0 and r1 pixels from p.
  int Ring(ImU32 col, ImVec2 p, float r0, float r1) {
    int n = 0;
    ImDrawData* d = rig.ui.Data();
    for (int i = 0; d && i < d->CmdListsCount; ++i)
      for (const ImDrawVert& v : d->CmdLists[i]->VtxBuffer) {
        const float r = std::hypot(v.pos.x - p.x, v.pos.y - p.y);
        // The comparison adds 1 or 0, so the result counts the vertices whose distance from p lies
        // within both bounds, the bounds included.
        n += v.col == col && r >= r0 && r <= r1;
      }
    return n;
  }
  // The labels of the open pop-up's selectables (the COURSE TO list), in order, with their ids.
  std::vector<test::ImGuiHarness::Item> CourseItems() {
    std::vector<test::ImGuiHarness::Item> out;
    // The entries are known by their form, three spaces and a distance, as in "Sirius   4.2 ly";
    // the list's other items lack one or the other.
    for (const auto& it : rig.ui.Items())
      if (it.label.find("   ") != std::string::npos && it.label.find(" ly") != std::string::npos) out.push_back(it);
    return out;
  }

  // Members are built in this order and destroyed in reverse, so the harness exists before the
  // link and the station and is still there when they go.
  test::WindowRig rig;
  net::SideLink link;
  ui::CommandStation cs;
  bool open = true;
};

TEST(StationMessages, EveryRequestBody) {
  using namespace ui::fc;
  // A body is the inside of a JSON object without its braces. Ids above 2^31 must be written
  // unsigned, quotes in a text escaped, and "sel" appears only when an id is passed.
  const struct {
    Msg m;
    const char* op;
    const char* body;
  } cases[] = {
      {ui::fc::Station(), "station", ""},
      {StationOrder("science", "scan Raider"), "station_order", R"("dept":"science","text":"scan Raider")"},
      {StationOrder("helm", "dock with \"Q\"", 3000000000u), "station_order",
       R"("dept":"helm","text":"dock with \"Q\"","sel":3000000000)"},
      {ShipCmd("shields_up"), "ship_cmd", R"("code":"shields_up")"},
      {AddShip(), "addship", ""},
      {Sensors(41), "sensors", R"("range":41,"names":1)"},
      {SysInfo(102), "sysinfo", R"("sys":102)"},
      {CMission("route", {101, 7, 3}), "cmission", R"("kind":"route","systems":[101,7,3])"},
      {CMission("hunt", {}), "cmission", R"("kind":"hunt","systems":[])"},
      {Select(4000000000u), "select", R"("ids":[4000000000],"on":true)"},
      {Fleet(3), "fleet", R"("n":3)"},
      {All(), "all", ""},
      {Release(false), "release", ""},
      {Release(true), "release", R"("fleet":"all")"},
      {Remove(74000001u), "remove", R"("ids":[74000001],"sure":true)"},
      {Order("follow"), "order", R"("code":"follow")"},
      {Order("friend", 3000000001u), "order", R"("code":"friend","friend":3000000001)"},
  };
  for (const auto& c : cases) {
    EXPECT_STREQ(c.m.op, c.op);
    EXPECT_EQ(c.m.body, c.body) << c.op;
  }
  // Send must hand over op and body unchanged, as exactly one queue entry.
  net::SideLink link;
  Send(link, ShipCmd("red"));
  EXPECT_EQ(link.TestTakeQueued(), (Queued{{"ship_cmd", R"("code":"red")"}}));
}

// Each control byte becomes one space rather than vanishing, so the tab and \x01 after "Dawn"
// leave two. Bytes from 0x80 up belong to UTF-8 characters and must stay, also where char is
// signed.
TEST(StationMessages, SplicedNamesLoseControlBytes) {
  EXPECT_EQ(ui::fc::Spliced("target ", "Red\nDawn\t\x01!"), "target Red Dawn  !");
  EXPECT_EQ(ui::fc::Spliced("hail ", "Caf\xc3\xa9"), "hail Caf\xc3\xa9");
}

TEST(StationMessages, ReadingConventions) {
  net::Json j;
  ASSERT_TRUE(net::Json::Parse(
      R"({"a":3000000000,"b":-1,"c":4294967296,"d":1e300,"e":true,"f":"7","g":2.9,"h":-2147483648,"i":2147483648})",
      j));
  // Id takes numbers in the unsigned 32-bit range and Int those in the signed one, both dropping
  // the fraction (2.9 gives 2), and whatever falls outside reads 0. So 3000000000 is an id but no
  // int, and -1 the other way round. Num keeps the full value.
  const struct {
    const char* key;
    std::uint32_t id;
    int n;
    double num;
  } cases[] = {
      {"a", 3000000000u, 0, 3e9},
      {"b", 0, -1, -1},
      {"c", 0, 0, 4294967296.0},
      {"d", 0, 0, 1e300},
      {"e", 0, 1, 1},
      {"f", 0, 0, 0},
      {"g", 2, 2, 2.9},
      {"h", 0, -2147483647 - 1, -2147483648.0},
      {"i", 2147483648u, 0, 2147483648.0},
      {"missing", 0, 0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ui::fc::Id(j[c.key]), c.id) << c.key;
    EXPECT_EQ(ui::fc::Int(j[c.key]), c.n) << c.key;
    EXPECT_DOUBLE_EQ(ui::fc::Num(j[c.key]), c.num) << c.key;
  }
  // Of the hostile values only true and -1 carry a number for Int, and none may pass as an id; 0
  // is what the station treats as no id.
  for (const auto& [name, v] : test::HostileValues()) {
    EXPECT_EQ(ui::fc::Id(v), 0u) << name;
    EXPECT_EQ(ui::fc::Int(v), name == "true" ? 1 : name == "-1" ? -1 : 0) << name;
  }
}

TEST_F(Station, SetZoomClampsAndRoundsHalvesAway) {
  const struct {
    float ly, range;
    int rounded;
  } cases[] = {{3, 5, 5}, {200, 150, 150}, {40.5f, 40.5f, 41}, {12.49f, 12.49f, 12}, {5, 5, 5}};
  Frame();
  for (const auto& c : cases) {
    // Both flags are cleared for each case, so the checks below show that this very call set them.
    link.names = false;
    cs.lrPending = false;
    cs.SetZoom(link, c.ly);
    EXPECT_FLOAT_EQ(cs.lrRange, c.range) << c.ly;
    EXPECT_EQ(cs.lrRangeRounded, c.rounded) << c.ly;
    EXPECT_EQ(link.range.load(), c.rounded) << c.ly;
    EXPECT_TRUE(link.names.load());
    EXPECT_TRUE(cs.lrPending);
    EXPECT_DOUBLE_EQ(cs.lrChangeTime, ImGui::GetTime());
  }
  EXPECT_TRUE(link.TestTakeQueued().empty()) << "the request goes out later, from the window";
}

// A full route refuses a sixth star, yet a star already in it can still be toggled out. 16 then
// joins at the end and does not take the place that 13 left.
TEST_F(Station, RouteToggleKeepsFiveInPickOrder) {
  for (int s : {11, 12, 13, 14, 15}) cs.RouteToggle(s);
  cs.RouteToggle(16);
  EXPECT_EQ(cs.picks, (std::vector<std::int32_t>{11, 12, 13, 14, 15}));
  EXPECT_EQ(cs.notice, "The route is full (5 stars).");
  // A start time other than 0 stands for a notice that is already running; the refusal has to set
  // it back to 0.
  cs.noticeTime = 4;
  cs.RouteToggle(16);
  EXPECT_EQ(cs.noticeTime, 0) << "each refusal shows the notice afresh";
  cs.notice.clear();
  cs.RouteToggle(13);
  EXPECT_EQ(cs.picks, (std::vector<std::int32_t>{11, 12, 14, 15}));
  cs.RouteToggle(16);
  EXPECT_EQ(cs.picks, (std::vector<std::int32_t>{11, 12, 14, 15, 16}));
  EXPECT_TRUE(cs.notice.empty());
}

// The helm is ordered by name, so an unknown or empty name cannot be sent: CourseTo asks for the
// details instead and tells the player to press again. The line break in "Wolf\n359" becomes a
// space in the order and in the notice alike.
TEST_F(Station, CourseToByNameOrAsksForIt) {
  cs.sysNames[102] = "Sirius";
  cs.sysNames[103] = "";
  cs.sysNames[104] = "Wolf\n359";
  const struct {
    int sys;
    Queued sent;
    const char* notice;
    int infoSys;
  } cases[] = {
      {102, {{"station_order", R"("dept":"helm","text":"set course for Sirius")"}}, "Helm: set course for Sirius", 0},
      {103, {{"sysinfo", R"("sys":103)"}}, "Asking for the star's name - press SET COURSE again.", 103},
      {105, {{"sysinfo", R"("sys":105)"}}, "Asking for the star's name - press SET COURSE again.", 105},
      {104,
       {{"station_order", R"("dept":"helm","text":"set course for Wolf 359")"}},
       "Helm: set course for Wolf 359",
       0},
  };
  for (const auto& c : cases) {
    // infoSys is reset and noticeTime set to 9 so that each case shows what its own call does:
    // infoSys changes only when details are asked for, the notice restarts every time.
    cs.infoSys = 0;
    cs.noticeTime = 9;
    cs.CourseTo(link, c.sys);
    EXPECT_EQ(link.TestTakeQueued(), c.sent) << c.sys;
    EXPECT_EQ(cs.notice, c.notice) << c.sys;
    EXPECT_EQ(cs.noticeTime, 0);
    EXPECT_EQ(cs.infoSys, c.infoSys) << c.sys;
  }
}

TEST_F(Station, OpReplyIsTakenInOnce) {
  link.TestStore("ship_cmd", R"({"reply":["Aye, Captain.","Shields up."]})");
  Frame();
  EXPECT_EQ(cs.replyText, "Aye, Captain.\nShields up.");
  // The text is overwritten by hand: if a later frame took the stored reply in again, "Aye,
  // Captain." would come back.
  cs.replyText = "Resolute is still under construction.";
  Frame();
  Frame();
  EXPECT_EQ(cs.replyText, "Resolute is still under construction.") << "the same reply is not taken in again";
  // Details replies go to their own member and must leave the officers' answer alone.
  link.TestStore("sysinfo", R"({"ok":true,"name":"Sirius"})");
  Frame();
  EXPECT_EQ(cs.replyText, "Resolute is still under construction.") << "a sysinfo reply is no order's answer";
  EXPECT_EQ(cs.sysinfoReply.json["name"].str(), "Sirius");
  // A line that is no string becomes an empty line, so 7 between "a" and "c" gives two line breaks
  // in a row.
  link.TestStore("station_order", R"({"reply":["a",7,"c"]})");
  Frame();
  EXPECT_EQ(cs.replyText, "a\n\nc");
  // Anything but an array with lines clears the text, a plain string included. The text is set to
  // "kept" first, so that clearing is told from ignoring.
  for (const char* other : {R"({"reply":"Aye"})", R"({"reply":3})", R"({})", R"({"reply":[]})",
                            R"({"reply":{"0":"x"}})", R"({"reply":null})"}) {
    cs.replyText = "kept";
    link.TestStore("order", other);
    Frame();
    EXPECT_EQ(cs.replyText, "") << other;
  }
}

// selId is a signed 32-bit member, so 3000000000 is held by its bit pattern; every use that leaves
// the station, the scope and the order's "sel", has to turn it back to unsigned.
TEST_F(Station, SelectionTravelsForThirtySecondsAsUnsigned) {
  net::Json j;
  ASSERT_TRUE(net::Json::Parse(kFullState, j));
  // A reference into j: the checks on Selected compare addresses, so they show that it returns the
  // reply's own element and not an equal copy.
  const net::Json& far = j["station"]["contacts"][1];
  Frame();
  // Selecting queues a "station" request at once, and the link's scope follows without another
  // frame.
  cs.Select(link, ui::fc::Id(far["id"]));
  EXPECT_EQ(link.TestTakeQueued(), (Queued{{"station", ""}}));
  EXPECT_EQ(link.scope.load(), 3000000000u);
  EXPECT_EQ(link.scope_p.load(), 99);
  EXPECT_TRUE(cs.IsSelected(far));
  EXPECT_FALSE(cs.IsSelected(j["station"]["contacts"][0])) << "the server's own choice gives way to the captain's";
  EXPECT_EQ(&cs.Selected(j["station"]), &far);
  EXPECT_EQ(ui::fc::StationOrder("helm", "dock with x", static_cast<std::uint32_t>(cs.selId)).body,
            R"("dept":"helm","text":"dock with x","sel":3000000000)");
  // 29 seconds are within the thirty, the 2 more below make 31 and clear the scope. Only what the
  // link is told runs out; the choice on the screen remains.
  rig.ui.Step(29);
  Frame();
  EXPECT_EQ(link.scope.load(), 3000000000u);
  EXPECT_EQ(link.scope_p.load(), 99);
  rig.ui.Step(2);
  Frame();
  EXPECT_EQ(link.scope.load(), 0u);
  EXPECT_EQ(link.scope_p.load(), 0);
  EXPECT_EQ(static_cast<std::uint32_t>(cs.selId), 3000000000u) << "the selection stays";
  EXPECT_TRUE(link.station.load());
  // With no choice by the player, Selected falls back to the contact that the reply marks with
  // "sel".
  cs.selId = 0;
  EXPECT_EQ(&cs.Selected(j["station"]), &j["station"]["contacts"][0]) << "the server's \"sel\"";
}

// Only the numbers 2 and 1 raise an alert. true is the telling row: Int would read it as 1, yet
// the banner must stay green, as it must for the string "2" and for 3.
TEST_F(Station, BannerReadsOnlyANumber) {
  const struct {
    const char* alert;
    const char* text;
    std::uint32_t fg;
  } cases[] = {{"2", "RED ALERT", 0xffffff},           {"1", "YELLOW ALERT", 0x04210f},
               {"0", "CONDITION GREEN", 0x04210f},     {"true", "CONDITION GREEN", 0x04210f},
               {"\"2\"", "CONDITION GREEN", 0x04210f}, {"3", "CONDITION GREEN", 0x04210f},
               {"null", "CONDITION GREEN", 0x04210f}};
  for (const auto& c : cases) {
    link.TestStore("station", std::string(R"({"station":{"readouts":{"alert":)") + c.alert + "}}}");
    Frame();
    float k = 0;
    Origin(&k);
    const auto t = Sized(c.text, 12.8f * k);  // the "Red alert" pill draws its label in capitals too
    ASSERT_EQ(t.size(), 1u) << c.alert;
    EXPECT_EQ(t[0].col, ui::canvas::Col(c.fg)) << c.alert;
  }
}

// System and sensors are left out with their separators when they are no strings. The ship has no
// such rule: a number there leaves an empty name and the line starts with the separator. The row
// of percent signs shows that names are not used as a format.
TEST_F(Station, HeaderJoinsOnlyTheStrings) {
  const struct {
    const char* station;
    const char* line;
  } cases[] = {
      {R"({"ship":"Pegasus","readouts":{"system":"Sol","sensors":"ACTIVE"}})",
       "Pegasus \xc2\xb7 Sol \xc2\xb7 sensors ACTIVE"},
      {R"({"ship":"Pegasus","readouts":{"sensors":"PASSIVE"}})", "Pegasus \xc2\xb7 sensors PASSIVE"},
      {R"({"ship":"Pegasus","readouts":{"system":7,"sensors":null}})", "Pegasus"},
      {R"({"ship":5,"readouts":{"system":"Sol"}})", " \xc2\xb7 Sol"},
      {R"({"ship":"%s%n%s","readouts":{}})", "%s%n%s"},
  };
  for (const auto& c : cases) {
    link.TestStore("station", std::string(R"({"station":)") + c.station + "}");
    Frame();
    // The line is the text drawn at (220, 2) in its grey.
    std::string line = "(none)";
    // The line is found by place and colour instead of by text, so that a wrong text is reported
    // as such rather than as missing.
    float k = 0;
    const ImVec2 o = Origin(&k);
    for (const auto& t : rig.ui.Texts())
      if (t.col == ui::canvas::Col(0x8aa6c8) && std::abs(t.pos.x - (o.x + 220 * k)) < 0.01f &&
          std::abs(t.pos.y - (o.y + 2 * k)) < 0.01f)
        line = t.text;
    EXPECT_EQ(line, c.line) << c.station;
  }
}

TEST_F(Station, NullStateDrawsTheEmptyForms) {
  Frame();
  Frame();
  for (const char* t : {"COMMAND STATION", "FLEET COMMAND", "CONDITION GREEN", "SHORT RANGE SENSORS", "TARGET",
                        "LONG RANGE SENSORS", "SHIP STATUS", "SHIP COMMANDS", "OFFICERS", "FLEET MISSIONS",
                        "Leave the Captain's chair to put the station away"})
    EXPECT_TRUE(Drawn(t)) << t;
  // The header line is still drawn when it has nothing to say, as a text of no characters.
  EXPECT_TRUE(Drawn("")) << "an empty header line";
  // The window at its first-use place and size on 1280 x 800.
  ImGuiWindow* w = ImGui::FindWindowByName(kWindow);
  ASSERT_NE(w, nullptr);
  EXPECT_FLOAT_EQ(w->Pos.x, 12);
  EXPECT_FLOAT_EQ(w->Pos.y, 56);
  // The first width comes from the display's height: (800 - 124) / 0.566 = 1194.3.
  EXPECT_NEAR(w->Size.x, (800 - 124) / 0.566f, 1);
  EXPECT_NEAR(w->Size.y, 720, 1);
  EXPECT_TRUE(link.station.load());
  EXPECT_EQ(link.scope.load(), 0u);
  EXPECT_TRUE(open) << "the open flag is the shell's";
}

// The same pill opens and closes the armrest, and the station only flips armrestOpen.
TEST_F(Station, FleetCommandPillTogglesTheArmrest) {
  Frame();
  ASSERT_TRUE(rig.ui.Click("Fleet command", [&] { cs.Draw(rig.session, link, 1.0f, &open); }));
  EXPECT_TRUE(cs.armrestOpen);
  Frame();
  // The open armrest has a heading in the same capitals, so the first text drawn is taken, which
  // is the pill.
  EXPECT_EQ(Find("FLEET COMMAND").at(0).col, ui::canvas::Col(0x2a1200)) << "lit";
  ASSERT_TRUE(rig.ui.Click("Fleet command", [&] { cs.Draw(rig.session, link, 1.0f, &open); }));
  EXPECT_FALSE(cs.armrestOpen);
}

TEST_F(Station, NoticeLastsSixSeconds) {
  Frame();
  cs.notice = "Helm: set course for Sirius";
  // A start of 0 means not shown yet: the next frame stamps the time, and the six seconds run from
  // there.
  cs.noticeTime = 0;
  Frame();
  const double shown = cs.noticeTime;
  EXPECT_GT(shown, 0);
  rig.ui.Step(5.9f);
  Frame();
  EXPECT_EQ(cs.notice, "Helm: set course for Sirius");
  cs.notice = "another";  // a new text keeps the first start
  // 5.9 + 0.2 = 6.1 seconds after the start, although the text was replaced in between: the timer
  // belongs to the notice line, not to its words.
  rig.ui.Step(0.2f);
  Frame();
  EXPECT_TRUE(cs.notice.empty());
  EXPECT_EQ(cs.noticeTime, 0);
}

TEST_F(Station, TwiceTheCanvasDrawsAtScaleTwo) {
  rig.ui.Size(2600, 1800);
  Frame();
  ImGui::SetWindowSize(kWindow, ImVec2(2400, 1700));
  Frame();
  // Width-bound: move the window's edge so that the content region is exactly 2320 wide.
  const auto foot = Find("Leave the Captain's chair to put the station away");
  ASSERT_EQ(foot.size(), 1u);
  // The window is 2400 wide now and its content 1160 k, so 2320 - 1160 k more makes the content
  // 2320, twice the canvas. The footer's nominal size of 11.6 gives k.
  const float k = foot[0].size / 11.6f;
  ImGui::SetWindowSize(kWindow, ImVec2(2400 + 2320 - 1160 * k, 1700));
  Frame();
  Frame();
  float k2 = 0;
  const ImVec2 o = Origin(&k2);
  EXPECT_FLOAT_EQ(k2, 2);
  const auto t = Sized("TARGET", 26.8f);  // not the selection row's "Target" pill
  ASSERT_EQ(t.size(), 1u);
  // Canvas units times two: 376 becomes 752 and 28 becomes 56. Text sizes double likewise, 11.6 to
  // 23.2 for the footer.
  EXPECT_FLOAT_EQ(t[0].pos.x, o.x + 752);
  EXPECT_FLOAT_EQ(t[0].pos.y, o.y + 56);
  const auto f2 = Find("Leave the Captain's chair to put the station away");
  ASSERT_EQ(f2.size(), 1u);
  EXPECT_FLOAT_EQ(f2[0].size, 23.2f);
  EXPECT_FLOAT_EQ(f2[0].pos.y, o.y + 1268);
  ImGuiWindow* w = ImGui::FindWindowByName(kWindow);
  ASSERT_NE(w, nullptr);
  EXPECT_FLOAT_EQ(w->ContentSize.x, 2320);
  EXPECT_FLOAT_EQ(w->ContentSize.y, 1300);
}

// One contact at (dx, dz) by name and kind, for the scope's small cases.
std::string Contact(const char* name, const char* kind, double dx, double dz, int id) {
  char b[200];
  // 17 significant digits bring a double back unchanged from its text. The name is not escaped, so
  // pass only characters that need no escape in JSON, and keep the whole entry below 200 bytes.
  std::snprintf(b, sizeof b, R"({"id":%d,"name":"%s","kind":"%s","dx":%.17g,"dz":%.17g})", id, name, kind, dx, dz);
  return b;
}

std::string WithContacts(const std::vector<std::string>& contacts) {
  // "can" comes first and "station" second, with "contacts" as its first member;
  // NonFiniteOffsetsReadAsZero reaches into the parsed tree by these places.
  std::string s = R"({"can":true,"station":{"contacts":[)";
  for (std::size_t i = 0; i < contacts.size(); ++i) s += (i ? "," : "") + contacts[i];
  return s + "]}}";
}

// The zoom puts the distance d of the tenth nearest contact, or of the farthest when there are
// fewer, inside the outer ring: 0.5 / (1.15 d). For d = 4 that is 0.1087, and the edge reads
// 500000 / 0.1087 = 4.6 M km. Without a distance to fit the zoom is 1.
TEST_F(Station, AutomaticZoomKeepsTheTenthNearestInView) {
  const ImVec2 o = ScaleOne();
  const struct {
    std::string state;
    double zoom;
    const char* caption;
  } cases[] = {
      {"{}", 1.0, "edge 500000 km  AUTO"},
      {WithContacts(
           {Contact("A", "fleet", 1, 0, 1), Contact("B", "fleet", 0, 2, 2), Contact("Far", "fleet", -4, 0, 3)}),
       0.5 / (4 * 1.15), "edge 4.6 M km  AUTO"},
      {test::kFullStation, 0.5 / 1.15, "edge 1.2 M km  AUTO"},
      {WithContacts({Contact("A", "fleet", 0, 0, 1), Contact("B", "fleet", 0, 0, 2)}), 1.0, "edge 500000 km  AUTO"},
  };
  for (const auto& c : cases) {
    Load(c.state);
    Frame();
    EXPECT_NEAR(cs.srZoom, c.zoom, 1e-5) << c.state;
    EXPECT_EQ(Starting("edge "), c.caption) << c.state;
  }
  // The farthest of 1, 2 and 4 at 87 % of the outer ring: its label sits 8 units right of and above its marker.
  Load(cases[1].state);
  const auto far = Label("Far");
  ASSERT_EQ(far.size(), 1u);
  const float R = 155;
  // Four units at this zoom are 4 * 2 * 0.1087 * 155 = 134.8 pixels, which is 155 / 1.15.
  EXPECT_NEAR((o.x + 180) - (far[0].pos.x - 8), 4 * 2 * cs.srZoom * R, 0.01);
  EXPECT_NEAR((o.x + 180 - (far[0].pos.x - 8)) / R, 0.87, 0.001);
  EXPECT_EQ(Starting("3 contacts "), "3 contacts \xc2\xb7 wheel = zoom \xc2\xb7 click = select");
}

// A step multiplies or divides the zoom by 1.5 within 0.02..50000: 2 becomes 3, 40000 would be
// 60000 and stops at 50000, 0.025 would be 0.0167 and stops at 0.02.
TEST_F(Station, WheelStepsClampAndShiftTurnsOnly) {
  const ImVec2 o = ScaleOne();
  const ImVec2 inside(o.x + 250, o.y + 300);
  const struct { float from, wheel, to; } cases[] = {{40000, 1, 50000}, {0.025f, -1, 0.02f}, {2, 1, 3}, {3, -1, 2}};
  for (const auto& c : cases) {
    cs.srAuto = false;
    cs.srZoom = c.from;
    rig.ui.Mouse(inside.x, inside.y);
    Frame();
    // Set once more after the frame that moved the pointer, so that the step starts from exactly
    // this value.
    cs.srZoom = c.from;
    rig.ui.Wheel(c.wheel);
    Frame();
    EXPECT_FLOAT_EQ(cs.srZoom, c.to) << c.from;
    // A wheel step is the player's own choice and must leave the automatic zoom off.
    EXPECT_FALSE(cs.srAuto);
  }
  EXPECT_EQ(Starting("edge "), "edge 250000 km  double click = auto");
  rig.ui.Click(inside.x, inside.y, Draw(), 2);
  EXPECT_TRUE(cs.srAuto) << "a double click restores the automatic zoom";
  EXPECT_FLOAT_EQ(cs.srZoom, 1) << "recomputed: no contacts";
  // Shift with the wheel turns by 15 degrees and leaves the zoom alone.
  rig.ui.Key(ImGuiMod_Shift, true);
  rig.ui.Wheel(-1);
  Frame();
  EXPECT_FLOAT_EQ(cs.srRotation, -15);
  // From -15 two steps the other way pass 0 and end at 15; the automatic zoom stays on throughout
  // because a turn is not a zoom.
  rig.ui.Wheel(1);
  Frame();
  rig.ui.Wheel(1);
  Frame();
  rig.ui.Key(ImGuiMod_Shift, false);
  Frame();
  EXPECT_FLOAT_EQ(cs.srRotation, 15);
  EXPECT_TRUE(cs.srAuto);
  EXPECT_FLOAT_EQ(cs.srZoom, 1);
  // A wheel step outside the scope does nothing.
  rig.ui.Mouse(o.x + 600, o.y + 300);
  rig.ui.Wheel(1);
  Frame();
  EXPECT_TRUE(cs.srAuto);
  EXPECT_TRUE(link.TestTakeQueued().empty());
}

TEST_F(Station, ScopeClicksSelectWithinEighteenPixels) {
  const ImVec2 o = ScaleOne();
  // Edge range 1 unit: a unit is 155 pixels from the centre (180, 209).
  Load(WithContacts({Contact("Terra Starbase", "station", 0, 0, 99), Contact("Corner", "hostile", 1.1, 1.0, 5),
                     Contact("Beyond", "hostile", 1.2, 0, 6), Contact("Alpha", "fleet", -0.5, 0.5, 7),
                     Contact("Bravo", "fleet", -0.49, 0.5, 8)}));
  // Empties the queue, so that the checks below see only what the clicks sent.
  link.TestTakeQueued();
  const auto draw = Draw();
  // Fixes the zoom, as the automatic one would fit itself to the contacts and the pixel distances
  // below would no longer hold.
  const auto still = [&] {
    cs.srAuto = false;
    cs.srZoom = 0.5f;
  };
  still();
  Frame();
  EXPECT_EQ(Label("Corner").size(), 1u) << "inside the box beyond the outer ring";
  EXPECT_TRUE(Label("Beyond").empty()) << "outside the box";
  EXPECT_EQ(Label("Alpha").size(), 1u);
  // Alpha and Bravo are 0.01 units or 1.55 pixels apart, so their labels collide and only the one
  // placed first is drawn.
  EXPECT_TRUE(Label("Bravo").empty()) << "the earlier label wins";
  const ImVec2 p(o.x + 180, o.y + 209);  // the centre (the mouse has whole pixels)
  // The reach excludes 18 itself: a click 18 pixels from the starbase selects nothing, one at 17
  // selects it.
  rig.ui.Click(p.x + 18, p.y, draw);
  EXPECT_EQ(cs.selId, 0);
  EXPECT_TRUE(link.TestTakeQueued().empty()) << "18 pixels off";
  rig.ui.Click(o.x + 60, o.y + 300, draw);
  EXPECT_EQ(cs.selId, 0);
  EXPECT_TRUE(link.TestTakeQueued().empty()) << "an empty spot";
  rig.ui.Click(p.x + 17, p.y, draw);
  EXPECT_EQ(cs.selId, 99);
  EXPECT_EQ(link.TestTakeQueued(), (Queued{{"station", ""}}));
  EXPECT_EQ(link.scope.load(), 99u);
  EXPECT_EQ(link.scope_p.load(), 99);
}

TEST_F(Station, NonFiniteOffsetsReadAsZero) {
  ScaleOne();
  net::Json j;
  ASSERT_TRUE(net::Json::Parse(WithContacts({Contact("A", "fleet", 1, 0, 1), Contact("B", "fleet", 0, 2, 2),
                                             Contact("Bad", "fleet", 0, 0, 3), Contact("Far", "fleet", 4, 0, 4)}),
                               j));
  // JSON text has no NaN or infinity, so they are written into the parsed tree. The path is
  // "station", "contacts", then the third contact; it depends on the order in which WithContacts
  // writes its members.
  net::Json& bad = j.members[1].second.members[0].second.items[2];
  for (double v : {std::nan(""), HUGE_VAL, -HUGE_VAL, 1e300}) {
    for (auto& m : bad.members)
      if (m.first == "dx" || m.first == "dz") m.second.num = v;
    // Station is called directly with the patched tree, as Draw would take its state from the
    // link. Push and Pop go round it here because Draw is not there to set up the canvas.
    rig.ui.Frame([&] {
      ui::canvas::Push();
      cs.Station(rig.session, link, 1.0f, j);
      ui::canvas::Pop();
    });
    // NaN and infinities sit at the centre; 1e300 is far away and ends the list.
    EXPECT_NEAR(cs.srZoom, std::isfinite(v) ? 0.02 : 0.5 / (4 * 1.15), 1e-5) << v;
    EXPECT_EQ(Label("Bad").size(), std::isfinite(v) ? 0u : 1u) << v;
  }
}

TEST_F(Station, ContactTableRows) {
  const ImVec2 o = ScaleOne();
  Load(test::kFullStation);
  // The table ends after nine contacts although the reply holds more.
  EXPECT_EQ(rig.ui.Find("crow").size(), 9u);
  const ImU32 grey = ui::canvas::Col(0xcfe3ff);
  const struct {
    int row;
    const char* letter;
    std::uint32_t kind;
    const char* name;
    const char* range;
    const char* hull;
    std::uint32_t hullCol;
  } cases[] = {
      {0, "!!", 0xff4d4d, "Raider Alpha", "1.5 M km", "62%", 0xf3b02b},
      {1, "?", 0xffd34d, "Drifter", "999999 km", "(none)", 0},
      {2, "S", 0xcfe3ff, "Terra Starbase", "0 km", "100%", 0x3ddc84},
      {5, "F", 0x3ddc84, "Vindicator", "300000 km", "100%", 0x3ddc84},
      {6, "P", 0x49b6ff, "Lantern", "400000 km", "30%", 0xff4d4d},
      {7, "N", 0xb48cff, "Terran patrol", "450000 km", "(none)", 0},
      {8, "S", 0xcfe3ff, "Freighter Nine of the~", "520000 km", "(none)", 0},
  };
  for (const auto& c : cases) {
    // Rows are 20 units high from y 396 with the text 3 units in, so row 5 is written at 499.
    const float y = 396 + 20.0f * c.row + 3;
    EXPECT_EQ(At(o, 8, y, ui::canvas::Col(c.kind)), c.letter) << c.row;
    EXPECT_EQ(At(o, 36, y, ui::canvas::Col(c.kind)), c.name) << c.row;
    EXPECT_EQ(At(o, 210, y, grey), c.range) << c.row;
    // A colour of 0 marks a row without a hull figure, which At cannot look up by colour. Row 1 is
    // covered by the search of its hull column below.
    if (c.hullCol) { EXPECT_EQ(At(o, 316, y, ui::canvas::Col(c.hullCol)), c.hull) << c.row; }
  }
  for (const auto& t : rig.ui.Texts())
    EXPECT_FALSE(std::abs(t.pos.y - (o.y + 419)) < 0.05f && t.pos.x > o.x + 300 && t.pos.x < o.x + 360) << t.text;
  EXPECT_EQ(Find("Deep Hauler").size(), 1u) << "the twelfth is on the scope only";
  // The server's "sel" lights the second row, while TARGET shows the locked target.
  ImVec2 lo, hi;
  ASSERT_GT(Vertices(ui::canvas::Col(0x3a2410), &lo, &hi), 0);
  // The second row spans 396 + 20 = 416 to 436.
  EXPECT_NEAR(lo.y, o.y + 416, 0.6f);
  EXPECT_NEAR(hi.y, o.y + 436, 0.6f);
  EXPECT_EQ(At(o, 386, 50, ui::canvas::Col(0xff4d4d)), "Ghost Ship");
  EXPECT_EQ(At(o, 248, 594, ui::canvas::Col(0xff4d4d)), "lock: Ghost Ship");
  // A row click selects its contact; TARGET follows.
  link.TestTakeQueued();
  // The middle of row 5, at y 506. Its contact, Vindicator, has the id 14.
  rig.ui.Click(o.x + 100, o.y + 396 + 20 * 5 + 10, Draw());
  EXPECT_EQ(cs.selId, 14);
  EXPECT_EQ(link.TestTakeQueued(), (Queued{{"station", ""}}));
  EXPECT_EQ(link.scope.load(), 14u);
  Frame();
  EXPECT_EQ(At(o, 386, 50, ui::canvas::Col(0x3ddc84)), "Vindicator");
  EXPECT_EQ(At(o, 386, 74, ui::canvas::Col(0x8aa6c8)), "FLEET \xc2\xb7 range 300000 km \xc2\xb7 not locked");
}

// Drifter's hull in the fixture is no number. Reading it as 0 would draw a red "0%", so table and
// TARGET box leave the hull out instead.
TEST_F(Station, StringHullGivesNoColumnAndNoBar) {
  const ImVec2 o = ScaleOne();
  cs.selId = 9;
  Load(test::kFullStation);
  EXPECT_EQ(At(o, 386, 50, ui::canvas::Col(0xffd34d)), "Drifter");
  EXPECT_EQ(Find("HULL").size(), 5u) << "the ship's HULL bar only (four shadows and the text)";
  EXPECT_EQ(At(o, 386, 74, ui::canvas::Col(0x8aa6c8)), "UNKNOWN \xc2\xb7 range 999999 km \xc2\xb7 not locked");
}

TEST_F(Station, TargetDetailAndBars) {
  const ImVec2 o = ScaleOne();
  Load(test::kFullStation);
  // The parts are joined by a middle dot, and a part whose value is missing is left out with its
  // dot: this target has no captain, while the next one has.
  EXPECT_EQ(At(o, 386, 74, ui::canvas::Col(0x8aa6c8)),
            "HOSTILE \xc2\xb7 Wraith \xc2\xb7 range 2.5 M km \xc2\xb7 bearing -12\xc2\xb0 \xc2\xb7 5 weapon mounts "
            "\xc2\xb7 LOCKED");
  // Hull and three shields: four bars of (420 - 12) / 4 = 102 units, labels 4 units in.
  const ImU32 white = ui::canvas::Col(0xffffff);
  // Text is centred in the 20-unit bar and then raised by one: 106 + 3.9 - 1 = 108.9. The bars
  // start 102 + 4 = 106 units apart.
  const float ty = 106 + (20 - 12.2f) / 2 - 1;
  EXPECT_EQ(At(o, 390, ty, white), "HULL");
  EXPECT_EQ(At(o, 390 + 106, ty, white), "FWD");
  EXPECT_EQ(At(o, 390 + 212, ty, white), "AFT");
  EXPECT_EQ(At(o, 390 + 318, ty, white), "PORT");
  cs.selId = 7;
  // Changing selId alone is enough for the box to show the other contact in the next frame; no new
  // reply is needed.
  Frame();
  EXPECT_EQ(
      At(o, 386, 74, ui::canvas::Col(0x8aa6c8)),
      "HOSTILE \xc2\xb7 Raptor \xc2\xb7 range 1.5 M km \xc2\xb7 bearing 34\xc2\xb0 \xc2\xb7 captain Vex \xc2\xb7 3 "
      "weapon mounts \xc2\xb7 ~")
      << "cut to 90 bytes";
  // Wrong kinds and hostile numbers: a bearing of 1e300 or NaN reads 0, the weapons too.
  Load(R"({"station":{"target":{"kind":"h\u00e9","bearing":1e300,"weapons":-1e300,"range_km":1e7,"cls":"",
    "who":"","target":1}}})");
  // Empty class and captain vanish, numbers that fit no int read 0, and the kind is raised in its
  // ASCII letters only. A number under "target" is enough for LOCKED.
  EXPECT_EQ(At(o, 386, 74, ui::canvas::Col(0x8aa6c8)),
            "H\xc3\xa9 \xc2\xb7 range 10.0 M km \xc2\xb7 bearing 0\xc2\xb0 \xc2\xb7 0 weapon mounts \xc2\xb7 LOCKED");
  Load("{}");
  EXPECT_TRUE(Drawn("no contact selected"));
  EXPECT_TRUE(Drawn("click a contact on the scope - LOCK TARGET sends it to Tactical, ADD TO FLEET to Fleet Command"));
}

// A friend cannot be locked and the button is grey. A hostile can, and the button stays live once
// it is locked: a second press sends the same order again.
TEST_F(Station, LockButtonStyles) {
  ScaleOne();
  const ImU32 plain = ui::canvas::Col(0x8aa0b8), alarm = ui::canvas::Col(0xffffff), off = ui::canvas::Col(0x4d6080);
  const struct {
    const char* target;
    const char* label;
    ImU32 col;
    Queued sent;
  } cases[] = {
      {R"({"name":"Trader","kind":"friend"})", "LOCK TARGET", off, {}},
      {R"({"name":"Raider","kind":"hostile"})",
       "LOCK TARGET",
       plain,
       {{"station_order", R"("dept":"tactical","text":"target Raider")"}}},
      {R"({"name":"Raider","kind":"hostile","locked":true})",
       "LOCKED",
       alarm,
       {{"station_order", R"("dept":"tactical","text":"target Raider")"}}},
  };
  for (const auto& c : cases) {
    Load(std::string(R"({"station":{"target":)") + c.target + "}}");
    const auto t = Find(c.label);
    ASSERT_EQ(t.size(), 1u) << c.target;
    EXPECT_EQ(t[0].col, c.col) << c.target;
    link.TestTakeQueued();
    // The fifth character tells the two captions apart: "LOCKED" has an E there, "LOCK TARGET" a
    // space. Clicks go by the pill's own label, not by the capitals it draws.
    ASSERT_TRUE(rig.ui.Click(c.label[4] == 'E' ? "Locked" : "Lock target", Draw()));
    EXPECT_EQ(link.TestTakeQueued(), c.sent) << c.target;
  }
  // The other three act on the TARGET object.
  const struct {
    const char* label;
    Queued sent;
  } more[] = {{"Add to fleet", {{"addship", ""}}},
              {"Scan", {{"station_order", R"("dept":"science","text":"scan Raider")"}}},
              {"Hail", {{"station_order", R"("dept":"comms","text":"hail Raider")"}}}};
  for (const auto& m : more) {
    ASSERT_TRUE(rig.ui.Click(m.label, Draw()));
    EXPECT_EQ(link.TestTakeQueued(), m.sent) << m.label;
  }
  EXPECT_EQ(Find("ADD TO FLEET").at(0).col, plain) << "the selection's \"can\" is missing";
  // Without a target the buttons are still there, so the clicks land, but none may send anything.
  Load("{}");
  for (const auto& m : more) {
    ASSERT_TRUE(rig.ui.Click(m.label, Draw()));
    EXPECT_TRUE(link.TestTakeQueued().empty()) << m.label;
  }
}

// "Swap sel/lock" orders the selected contact locked and selects the one locked before, which also
// queues the "station" request of any selection. If one side is missing only the other half
// happens; if both are the same contact a reply says so and nothing is sent.
TEST_F(Station, SelectionRowOrders) {
  ScaleOne();
  const struct {
    int selId;
    const char* contacts;
    const char* button;
    Queued sent;
    int selAfter;
    const char* reply;
  } cases[] = {
      {7,
       R"({"id":7,"name":"Raider"},{"id":9,"name":"Drifter","target":true})",
       "Swap sel/lock",
       {{"station_order", R"("dept":"tactical","text":"target Raider")"}, {"station", ""}},
       9,
       ""},
      {7,
       R"({"id":7,"name":"Raider"})",
       "Swap sel/lock",
       {{"station_order", R"("dept":"tactical","text":"target Raider")"}},
       7,
       ""},
      {9,
       R"({"id":9,"name":"Drifter","target":true})",
       "Swap sel/lock",
       {},
       9,
       "The selected contact is already the locked target."},
      {0, R"({"id":9,"name":"Drifter","target":true})", "Swap sel/lock", {{"station", ""}}, 9, ""},
      {0,
       R"({"id":7,"name":"Raider\nOne","sel":true})",
       "Target",
       {{"station_order", R"("dept":"tactical","text":"target Raider One")"}},
       0,
       ""},
      {5,
       R"({"id":5,"name":"Ceres","kind":"station","dock":false})",
       "Dock",
       {},
       5,
       "Ceres has no docking port ready for a ship."},
      {5,
       R"({"id":5,"name":"Ceres","kind":"station","dock":true})",
       "Dock",
       {{"station_order", R"("dept":"helm","text":"dock with the starbase","sel":5)"}},
       5,
       "Helm: dock with Ceres"},
      {-1294967296,
       R"({"id":3000000000,"name":"Luna","kind":"station"})",
       "Dock",
       {{"station_order", R"("dept":"helm","text":"dock with Luna","sel":3000000000)"}},
       -1294967296,
       "Helm: dock with Luna"},
      {5,
       R"({"id":5,"name":"Vindicator","kind":"fleet","dock":true})",
       "Dock",
       {},
       5,
       "Vindicator is not a station. Pick a starbase, space station or shipyard."},
  };
  // "Dock" first wants a kind of station and then looks at "dock": false refuses, true orders the
  // helm to the starbase, and without the member the order names the contact. In each case that is
  // sent, "sel" carries the id.
  for (const auto& c : cases) {
    cs.selId = c.selId;
    cs.replyText.clear();
    Load(std::string(R"({"can":true,"station":{"contacts":[)") + c.contacts + "]}}");
    link.TestTakeQueued();
    ASSERT_TRUE(rig.ui.Click(c.button, Draw())) << c.contacts;
    EXPECT_EQ(link.TestTakeQueued(), c.sent) << c.contacts;
    EXPECT_EQ(cs.selId, c.selAfter) << c.contacts;
    EXPECT_EQ(cs.replyText, c.reply) << c.contacts;
  }
  // Without "can" the row sends nothing.
  cs.selId = 7;
  cs.replyText.clear();
  // Both a selection and a locked contact are present, so the missing "can" is the only reason for
  // the silence.
  Load(R"({"station":{"contacts":[{"id":7,"name":"Raider","kind":"station"},{"id":9,"target":true}]}})");
  link.TestTakeQueued();
  for (const char* b : {"Target", "Swap sel/lock", "Dock"}) {
    ASSERT_TRUE(rig.ui.Click(b, Draw()));
    EXPECT_TRUE(link.TestTakeQueued().empty()) << b;
  }
  EXPECT_TRUE(cs.replyText.empty());
  EXPECT_EQ(Starting("lock"), "lock: ") << "a locked target without a name";
}

// The line of text moves down 24 units for each row of bars above it: y 220 with none, 244 with
// POWER alone and 268 with shields and weapons. A row is always 428 wide: 4 * 104 + 3 * 4, or 6 *
// 68 + 5 * 4.
TEST_F(Station, ShipStatusRows) {
  const ImVec2 o = ScaleOne();
  const ImU32 white = ui::canvas::Col(0xffffff), line = ui::canvas::Col(0x8aa6c8);
  const float ty = (20 - 12.2f) / 2 - 1;
  // Power only: one 428 bar at y 220, the line at 244.
  Load(test::kBareReadouts);
  EXPECT_EQ(At(o, 386, 220 + ty, white), "POWER");
  const auto v = Find("80%");
  ASSERT_EQ(v.size(), 5u);
  // The figure is right-aligned, so its end is checked: 4 units inside the bar's edge at 382 +
  // 428. v[4] is the white text, after its four shadows.
  EXPECT_NEAR(v[4].pos.x + ui::canvas::TextWidth(ui::canvas::L{o, 1}, 12.2f, "80%"), o.x + 382 + 428 - 4, 0.05f);
  EXPECT_EQ(At(o, 382, 244, line), "sensors PASSIVE (off) \xc2\xb7 in hyperspace");
  EXPECT_EQ(At(o, 386, 196 + ty, white), "HULL");
  EXPECT_EQ(Find("--").size(), 5u) << "an unknown hull";
  // Four shields of 104, five weapons and POWER of 68, the line at 268.
  Load(test::kFullStation);
  const struct {
    float x, y;
    const char* label;
  } bars[] = {{386, 220, "FWD"},       {386 + 108, 220, "STBD"}, {386 + 216, 220, "AFT"}, {386 + 324, 220, "PORT"},
              {386, 244, "MSL"},       {386 + 72, 244, "BEAM"},  {386 + 144, 244, "WPN"}, {386 + 216, 244, "BEAM"},
              {386 + 288, 244, "MSL"}, {386 + 360, 244, "POWER"}};
  for (const auto& b : bars) EXPECT_EQ(At(o, b.x, b.y + ty, white), b.label) << b.x << " " << b.y;
  EXPECT_TRUE(Drawn("50% OFF")) << "the missile that is off";
  EXPECT_TRUE(Drawn("30% OFF")) << "the shield that is off";
  EXPECT_TRUE(Drawn("92%"));
  EXPECT_TRUE(Drawn("100%"));
  // Five weapons at most, since POWER takes the sixth place of the row.
  EXPECT_FALSE(Drawn("11%")) << "the sixth weapon is not shown";
  EXPECT_EQ(At(o, 382, 268, line), "sensors ACTIVE \xc2\xb7 in Sol \xc2\xb7 speed 3.2");
  // The status line's parts.
  const struct {
    const char* readouts;
    const char* text;
  } lines[] = {
      {R"({"sensors":"ACTIVE"})", "sensors ACTIVE"},
      {R"({"sensors_on":null})", "sensors  (off)"},
      {R"({"sensors_on":false,"where":"in Sol","speed":0})", "sensors  (off) \xc2\xb7 in Sol \xc2\xb7 speed 0.0"},
      {R"({"sensors":7,"sensors_on":1,"hyper":1,"speed":3.2})", "sensors  \xc2\xb7 in hyperspace"},
      {R"({"where":5,"speed":"9"})", "sensors "},
  };
  // "(off)" needs a "sensors_on" that is there and false or null; a missing one says nothing.
  // Hyperspace takes the place of both location and speed, and a speed of 0 is still written.
  for (const auto& l : lines) {
    Load(std::string(R"({"station":{"readouts":)") + l.readouts + "}}");
    EXPECT_EQ(At(o, 382, 220, line), l.text) << l.readouts;
  }
}

TEST_F(Station, ShipCommandsFlashOnTheInterfaceClock) {
  const ImVec2 o = ScaleOne();
  Load(test::kFullStation);
  // The red outline has an alpha of its own, 200, so an exact comparison does not take the opaque
  // reds of other controls for it.
  const ImU32 outline = IM_COL32(0xe2, 0x47, 0x3a, 200);
  // Outline vertices within a pill's bounds.
  const auto ring = [&](const char* label) {
    const auto it = rig.ui.Find(label);
    // -1 for a pill that is not there, so that a missing pill fails the checks for 0 as well as
    // those for more than 0.
    if (it.empty()) return -1;
    int n = 0;
    ImDrawData* d = rig.ui.Data();
    for (int i = 0; i < d->CmdListsCount; ++i)
      for (const ImDrawVert& v : d->CmdLists[i]->VtxBuffer)
        n += v.col == outline && v.pos.x > it[0].min.x - 2 && v.pos.x < it[0].max.x + 2 && v.pos.y > it[0].min.y - 2 &&
             v.pos.y < it[0].max.y + 2;
    return n;
  };
  for (const char* c1 : {"Defend the bridge", "Defend the ship", "Red alert", "Fire at will"})
    EXPECT_GT(ring(c1), 0) << c1;
  EXPECT_EQ(ring("Shields up"), 0);
  EXPECT_EQ(ring("Distress call"), 0);
  // Picks the pill's label by its size of 12: the alert banner can draw the same capitals in
  // another size.
  const auto look = [&](const char* text) {
    for (const auto& t : Find(text))
      if (std::abs(t.size - 12) < 0.01f) return t.col;
    return ImU32(0);
  };
  const ImU32 plain = ui::canvas::Col(0x8aa0b8);
  link.TestTakeQueued();
  ASSERT_TRUE(rig.ui.Click("Red alert", Draw()));
  // The frame after the click is the first that shows the flash, because the press is recorded
  // while the pills are being drawn.
  Frame();
  EXPECT_EQ(link.TestTakeQueued(), (Queued{{"ship_cmd", R"("code":"red")"}}));
  EXPECT_EQ(cs.lastCmd, "red");
  EXPECT_EQ(look("RED ALERT"), ui::canvas::Col(0xffffff)) << "alarm";
  EXPECT_EQ(ring("Red alert"), 0) << "no outline while it flashes";
  EXPECT_GT(ring("Defend the ship"), 0);
  // Still within the flash of "Red alert", so its going out below is due to the new command: only
  // the last command flashes.
  rig.ui.Step(0.3f);
  ASSERT_TRUE(rig.ui.Click("Shields up", Draw()));
  Frame();
  EXPECT_EQ(link.TestTakeQueued(), (Queued{{"ship_cmd", R"("code":"shields_up")"}}));
  EXPECT_EQ(look("SHIELDS UP"), ui::canvas::Col(0x04121f)) << "lit";
  EXPECT_EQ(look("RED ALERT"), plain);
  EXPECT_GT(ring("Red alert"), 0);
  // 0.95 seconds is just past the 0.9 that a flash lasts.
  rig.ui.Step(0.95f);
  Frame();
  EXPECT_EQ(look("SHIELDS UP"), plain) << "0.9 seconds";
  EXPECT_EQ(Find("one press = the whole bridge acts").size(), 1u);
  // Distress is one press too.
  ASSERT_TRUE(rig.ui.Click("Distress call", Draw()));
  EXPECT_EQ(link.TestTakeQueued(), (Queued{{"ship_cmd", R"("code":"distress")"}}));
  // Without "can" all twenty are disabled, none flashes, none is outlined.
  Load(R"({"station":{}})");
  int disabled = 0;
  // The pills lie between y 318 and 444 left of x 816; the grey labels in that area are counted,
  // so a pill left enabled makes the sum fall short.
  for (const auto& t : rig.ui.Texts())
    disabled += t.pos.y > o.y + 318 && t.pos.y < o.y + 444 && t.pos.x < o.x + 816 && t.col == ui::canvas::Col(0x4d6080);
  EXPECT_EQ(disabled, 20);
  EXPECT_EQ(look("DISTRESS CALL"), ui::canvas::Col(0x4d6080));
  EXPECT_EQ(Vertices(outline), 0);
  ASSERT_TRUE(rig.ui.Click("Fire at will", Draw()));
  EXPECT_TRUE(link.TestTakeQueued().empty());
  // A click on a disabled pill must not be recorded either, or it would flash without having been
  // sent.
  EXPECT_EQ(cs.lastCmd, "distress");
}

// The departments stand in two columns 222 units apart and rows of 28: number 3 is written at x
// 376 + 222 + 110 and y 468 + 28 + 5. A missing officer reads "nobody", one without a usable name
// an empty text.
TEST_F(Station, OfficersAndTheirMenus) {
  const ImVec2 o = ScaleOne();
  Load(test::kFullStation);
  const ImU32 on = ui::canvas::Col(0xcfe3ff), dim = ui::canvas::Col(0x6f88aa);
  const struct {
    int i;
    const char* text;
    ImU32 col;
  } names[] = {
      {0, "Anya", on},   {1, "Pim Adler (off duty)", dim}, {2, "Dr. Lee (off duty)", dim}, {3, "Raj", on}, {4, "", on},
      {5, "nobody", dim}};
  for (const auto& n : names)
    EXPECT_EQ(At(o, 376 + 222.0f * (n.i % 2) + 110, 468 + 28.0f * (n.i / 2) + 5, n.col), n.text) << n.i;
  EXPECT_EQ(rig.ui.Find("SHIP OPS").size(), 1u);
  // The items of the open pop-up: those after its window's own (unnamed) item.
  const auto labels = [&] {
    // The harness lists items of all windows in one run. out is emptied until the pop-up's own
    // item has gone by and collecting ends at the next button of the station, so what remains is
    // the menu.
    std::vector<std::string> out;
    bool in = false;
    for (const auto& it : rig.ui.Items()) {
      // The buttons after it: the next department's, or the right column's pills.
      if (in && (it.label.find("##off") != std::string::npos || it.label.rfind("##pill_", 0) == 0)) break;
      if (in && it.label != "Debug##Default")
        out.push_back(it.label.find("###") != std::string::npos ? test::Shows(it.label) : it.label);
      in = in || (it.label.empty() && !it.disabled);
      if (!in) out.clear();
    }
    return out;
  };
  // Tactical: the listed entries that carry an order, then the contact orders about the TARGET object.
  ASSERT_TRUE(rig.ui.Click("TACTICAL", Draw()));
  EXPECT_EQ(labels(),
            (std::vector<std::string>{"Report", "Report", "", "Target selected contact", "Fire on selected contact"}));
  // Two entries may show the same word. Each needs an id of its own, or ImGui would treat them as
  // one and the second order could not be reached.
  const auto reports = rig.ui.Find("Report");
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_NE(reports[0].id, reports[1].id);
  link.TestTakeQueued();
  // Clicked by id, since the text would fit both; the order sent shows which entry was hit.
  ASSERT_TRUE(rig.ui.ClickId(reports[1].id, Draw()));
  EXPECT_EQ(link.TestTakeQueued(), (Queued{{"station_order", R"("dept":"tactical","text":"report fully")"}}));
  ASSERT_TRUE(rig.ui.Click("TACTICAL", Draw()));
  ASSERT_TRUE(rig.ui.ClickId(rig.ui.Find("Report").at(0).id, Draw()));
  EXPECT_EQ(link.TestTakeQueued(), (Queued{{"station_order", R"("dept":"tactical","text":"report")"}}));
  ASSERT_TRUE(rig.ui.Click("TACTICAL", Draw()));
  // The contact orders are built from the name of the TARGET object, "Ghost Ship", and not from
  // the menus in the reply.
  ASSERT_TRUE(rig.ui.Click("Fire on selected contact", Draw()));
  EXPECT_EQ(link.TestTakeQueued(), (Queued{{"station_order", R"("dept":"tactical","text":"fire on Ghost Ship")"}}));
  // Engineering with a TARGET object: its entry and a separator, nothing after it.
  ASSERT_TRUE(rig.ui.Click("ENGINEERING", Draw()));
  EXPECT_EQ(labels(), (std::vector<std::string>{"Report"}));
  rig.ui.Click(o.x + 600, o.y + 600, Draw());  // outside: the pop-up closes
  // Helm and comms.
  ASSERT_TRUE(rig.ui.Click("HELM", Draw()));
  EXPECT_EQ(labels(),
            (std::vector<std::string>{"Report", "All stop", "Intercept selected contact", "Move to selected contact"}));
  ASSERT_TRUE(rig.ui.Click("Move to selected contact", Draw()));
  EXPECT_EQ(link.TestTakeQueued(), (Queued{{"station_order", R"("dept":"helm","text":"move to Ghost Ship")"}}));
  ASSERT_TRUE(rig.ui.Click("COMMS", Draw()));
  EXPECT_EQ(labels(), (std::vector<std::string>{"Hail selected contact"}));
  rig.ui.Click(o.x + 600, o.y + 600, Draw());  // outside: the pop-up closes
  // Without a TARGET object an empty menu says so; a menu of broken entries is empty.
  Load(R"({"station":{"menus":{"comms":[],"tactical":[["Broken"],["Empty",""]]}}})");
  ASSERT_TRUE(rig.ui.Click("COMMS", Draw()));
  EXPECT_NE(rig.ui.Text(Draw()).find("no orders known yet"), std::string::npos);
  rig.ui.Click(o.x + 600, o.y + 600, Draw());  // outside: the pop-up closes
  ASSERT_TRUE(rig.ui.Click("TACTICAL", Draw()));
  // The list here is not empty, it only holds nothing usable: an entry without an order and one
  // with an empty order are skipped, and the message for an empty list does not appear.
  EXPECT_EQ(rig.ui.Text(Draw()).find("no orders known yet"), std::string::npos);
  EXPECT_TRUE(labels().empty());
  EXPECT_TRUE(link.TestTakeQueued().empty());
}

TEST_F(Station, MenuEntriesWithHashMarksShowWhole) {
  // ImGui hides what follows "##" in a label and takes the id from "###" on, so an entry used as a
  // label directly would lose text, and the two "###x" would share one id.
  ScaleOne();
  Load(R"({"station":{"menus":{"tactical":[["Scan##a","scan a"],["###x","x"],["###x","x again"]]}}})");
  ASSERT_TRUE(rig.ui.Click("TACTICAL", Draw()));
  const std::string text = test::Plain(rig.ui.Text(Draw()));
  // The line breaks round each entry make this a match of the whole line, so a cut or an added
  // piece fails.
  for (const char* entry : {"\nScan##a\n", "\n###x\n"}) EXPECT_NE(text.find(entry), std::string::npos) << entry << text;
  std::vector<unsigned> ids;
  for (const auto& it : rig.ui.Items())
    if (it.label.find("###order") != std::string::npos) ids.push_back(it.id);
  ASSERT_EQ(ids.size(), 3u);
  link.TestTakeQueued();
  // The third entry repeats the second one's text but carries another order; its id alone has to
  // lead to "x again".
  ASSERT_TRUE(rig.ui.ClickId(ids[2], Draw()));
  EXPECT_EQ(link.TestTakeQueued(), (Queued{{"station_order", R"("dept":"tactical","text":"x again")"}}));
}

TEST_F(Station, RepliesBoxWrapsAndClips) {
  const ImVec2 o = ScaleOne();
  Frame();
  EXPECT_EQ(At(o, 382, 556, ui::canvas::Col(0x6f88aa)), "officer replies appear here");
  // Forty lines are more than the box can hold, and the percent signs show that the text is drawn
  // as it is and not used as a format.
  std::string lines;
  for (int i = 0; i < 40; ++i)
    lines += std::string(i ? "," : "") + "\"Aye, Captain. %s%n Line " + std::to_string(i) + "\"";
  link.TestStore("station_order", "{\"reply\":[" + lines + "]}");
  Frame();
  ASSERT_FALSE(cs.replyText.empty());
  // All of it is drawn as a single text from the top of the box; what does not fit is hidden by
  // clipping, not cut from the string.
  EXPECT_EQ(At(o, 382, 556, ui::canvas::Col(0xcfe3ff)), cs.replyText);
  EXPECT_FALSE(Drawn("officer replies appear here"));
  // Its clip rectangle is the box.
  bool clipped = false;
  ImDrawData* d = rig.ui.Data();
  for (int i = 0; i < d->CmdListsCount; ++i)
    for (const ImDrawCmd& c : d->CmdLists[i]->CmdBuffer)
      clipped |= std::abs(c.ClipRect.x - (o.x + 376)) < 0.05f && std::abs(c.ClipRect.w - (o.y + 644)) < 0.05f;
  EXPECT_TRUE(clipped);
}

// The whole name must be a decimal number in the signed 32-bit range with no more than a leading
// minus. Spaces, "+", hex, exponents and fractions are refused, and so is 2147483648, one above
// the top.
TEST(LongRangeReading, LabelIdsAreCheckedDecimals) {
  const struct {
    const char* name;
    bool ok;
    std::int32_t id;
  } cases[] = {{"101", true, 101},
               {"-5", true, -5},
               {"007", true, 7},
               {"2147483647", true, 2147483647},
               {"-2147483648", true, -2147483647 - 1},
               {"2147483648", false, 0},
               {"99999999999", false, 0},
               {"", false, 0},
               {"x9", false, 0},
               {"9x", false, 0},
               {"1e2", false, 0},
               {"12.0", false, 0},
               {" 12", false, 0},
               {"12 ", false, 0},
               {"+7", false, 0},
               {"0x10", false, 0},
               {"-", false, 0}};
  for (const auto& c : cases) {
    // Starts at 0 and is expected to be 0 after a refusal, so a partly read number such as the 9
    // of "9x" must not leak out.
    std::int32_t id = 0;
    EXPECT_EQ(ui::lr::LabelId(c.name, id), c.ok) << c.name;
    EXPECT_EQ(id, c.id) << c.name;
  }
  const struct {
    const char* name;
    bool catalogue;
  } names[] = {{"Gl 581", true}, {"GJ 1214", true},    {"NN 3379", true}, {"Wolf 359", true}, {"HD 10700", true},
               {"1a2b3c", true}, {"Kepler 22", false}, {"Gliese", false}, {"GJ", false},      {"NN", false},
               {"gl 581", true}, {"gl 58", false},     {"Sirius", false}, {"", false}};
  // The rows with true hold three digits or more and the others two at most, wherever the digits
  // stand: "1a2b3c" counts, "Kepler 22" and "gl 58" do not.
  for (const auto& n : names) EXPECT_EQ(ui::lr::CatalogueLike(n.name), n.catalogue) << n.name;
}

// In a list an object gives its name and a string itself, numbers lose their fraction, and true,
// null, inner lists and numbers too large for an integer give 0. As a value of its own an object
// gives 0 too.
TEST(LongRangeReading, DetailRowsAndTheirCut) {
  net::Json j;
  ASSERT_TRUE(net::Json::Parse(
      R"({"a":[{"name":"Aster"},"belt",3,{"name":5},true,null,[1],-2.7,9e18,1e300],"b":"none","c":-3.9,"d":true,
"e":{"name":"x"},"f":[],"g":"0123456789012345678901234567890123456789012345678901234567890123456789"})",
      j));
  const struct {
    const char* key;
    std::size_t cap;
    const char* row;
  } cases[] = {
      {"a", 200, "a: Aster, belt, 3, , 0, 0, 0, -2, 9000000000000000000, 0"},
      {"b", 200, "b: none"},
      {"c", 200, "c: -3"},
      {"d", 200, "d: 0"},
      {"e", 200, "e: 0"},
      {"f", 200, "f: "},
      {"g", 10, "g: 01234567"},  // built up to one byte past the cut
      {"a", 12, "a: Aster, bel"},
  };
  // One string serves all rows, so DetailRow has to replace what the row before left in it.
  std::string row;
  for (const auto& c : cases) {
    ui::lr::DetailRow(c.key, j[c.key], c.cap, row);
    // Building may stop one byte past the cut, enough for the caller to see that the row is too
    // long: with a cap of 10, "g: 01234567" has 11 bytes. Both sides are therefore compared only
    // that far.
    EXPECT_EQ(row.substr(0, c.cap + 1), std::string(c.row).substr(0, c.cap + 1)) << c.key;
    EXPECT_LE(row.size(), c.cap + 1) << c.key;
  }
}

// The step between rings grows with the range: 2 at 5 ly, 5 up to 20, 10 at 40 and 50 at 150. The
// outer ring appears only when the range is a multiple of it, so 12.5 ly ends at 10.
TEST_F(Station, LongRangeRingsAndScanningWithoutAReply) {
  const ImVec2 o = ScaleOne();
  const ImU32 ring = ui::canvas::Col(0x2c6aa8);
  const struct {
    float range;
    std::vector<int> rings;
  } cases[] = {{20, {5, 10, 15, 20}}, {150, {50, 100, 150}}, {12.5f, {5, 10}}, {5, {2, 4}}, {40, {10, 20, 30, 40}}};
  for (const auto& c : cases) {
    cs.lrRange = c.range;
    Frame();
    std::vector<int> got;
    for (const auto& t : rig.ui.Texts())
      if (t.col == ring) {
        got.push_back(std::atoi(t.text.c_str()));
        EXPECT_NEAR(t.pos.x, o.x + 999, 0.01) << c.range;
        // The label sits 2 units above its ring's top: at 20 ly the ring of 5 lies 152 * 5 / 20 =
        // 38 units above the centre.
        EXPECT_NEAR(t.pos.y, o.y + 209 - 152 * static_cast<float>(got.back()) / c.range - 2, 0.01) << c.range;
      }
    EXPECT_EQ(got, c.rings) << c.range;
  }
  EXPECT_EQ(Starting("0 hostile"), "0 hostile systems \xc2\xb7 0 fleet ships");
  const auto scan = Label("Scanning ...");
  ASSERT_EQ(scan.size(), 1u);
  EXPECT_NEAR(scan[0].pos.x, o.x + 844, 0.01);
  EXPECT_NEAR(scan[0].pos.y, o.y + 56, 0.01);
  EXPECT_TRUE(Label("here").empty()) << "no centre without stars";
  EXPECT_EQ(Starting("0 stars"), "");
  EXPECT_TRUE(rig.ui.Find("lr").empty()) << "no map input without stars";
  // The radius buttons work all the same.
  link.names = false;
  ASSERT_TRUE(rig.ui.Click("80 ly", Draw()));
  Frame();
  EXPECT_FLOAT_EQ(cs.lrRange, 80);
  EXPECT_EQ(cs.lrRangeRounded, 80);
  EXPECT_EQ(link.range.load(), 80);
  EXPECT_TRUE(link.names.load());
  EXPECT_TRUE(cs.lrPending);
  EXPECT_EQ(Find("80 LY").at(0).col, ui::canvas::Col(0x04121f)) << "lit";
  EXPECT_EQ(Find("40 LY").at(0).col, ui::canvas::Col(0x8aa0b8));
  // A change of range only marks a request as pending; it leaves once 0.4 seconds have gone by
  // without another change.
  EXPECT_TRUE(link.TestTakeQueued().empty()) << "not before 0.4 seconds";
  rig.ui.Step(0.5f);
  Frame();
  rig.ui.Step(1.0f / 60);
  EXPECT_EQ(link.TestTakeQueued(), (Queued{{"sensors", R"("range":80,"names":1)"}}));
  EXPECT_FALSE(cs.lrPending);
}

TEST_F(Station, WheelStepsSendOneSensorsRequestAfterTheLast) {
  const ImVec2 o = ScaleOne();
  Sensors(test::kSensorsMap);
  link.TestTakeQueued();
  // A free spot inside the map's box but away from its stars, so the wheel counts and no star is
  // hovered.
  rig.ui.Mouse(o.x + 1100, o.y + 330);
  Frame();
  for (int i = 0; i < 5; ++i) {
    rig.ui.Wheel(1);
    Frame();
  }
  // Each step divides by 1.3: 40 / 3.713 = 10.77, which the link is told as 11.
  EXPECT_NEAR(cs.lrRange, 40 / std::pow(1.3, 5), 1e-4);
  EXPECT_EQ(cs.lrRangeRounded, 11);
  EXPECT_EQ(link.range.load(), 11);
  // 0.35 seconds are short of the 0.4 and the next 0.1 passes them. Five steps lead to one request
  // because each of them starts the wait again.
  rig.ui.Step(0.35f);
  Frame();
  EXPECT_TRUE(link.TestTakeQueued().empty()) << "0.35 seconds after the last step";
  rig.ui.Step(0.1f);
  Frame();
  rig.ui.Step(1.0f / 60);
  Frame();
  EXPECT_EQ(link.TestTakeQueued(), (Queued{{"sensors", R"("range":11,"names":1)"}}));
  // Shift turns instead; a wheel step away from us zooms out; a middle drag turns by half the movement.
  const float range = cs.lrRange;
  rig.ui.Key(ImGuiMod_Shift, true);
  rig.ui.Wheel(-1);
  Frame();
  rig.ui.Key(ImGuiMod_Shift, false);
  Frame();
  EXPECT_FLOAT_EQ(cs.lrRotation, -15);
  EXPECT_FLOAT_EQ(cs.lrRange, range);
  rig.ui.Wheel(-1);
  Frame();
  EXPECT_NEAR(cs.lrRange, range * 1.3f, 1e-4);
  // Button 2 is the middle one. The pointer goes 20 pixels to the right while it is held, half of
  // that is 10 degrees, and -15 becomes -5.
  rig.ui.Button(true, 2);
  Frame();
  rig.ui.Mouse(o.x + 1120, o.y + 330);
  Frame();
  rig.ui.Button(false, 2);
  Frame();
  EXPECT_FLOAT_EQ(cs.lrRotation, -5);
  // Outside the box the wheel does nothing here.
  rig.ui.Mouse(o.x + 700, o.y + 330);
  rig.ui.Wheel(1);
  Frame();
  EXPECT_NEAR(cs.lrRange, range * 1.3f, 1e-4);
  for (int i = 0; i < 30; ++i) {  // and the zoom stops at 5 and 150
    rig.ui.Mouse(o.x + 1100, o.y + 330);
    // Fifteen steps change the range by a factor of 1.3^15 = 51, more than the 30 between the
    // limits, so each half of the loop is sure to reach its end.
    rig.ui.Wheel(i < 15 ? 1.0f : -1.0f);
    Frame();
    if (i == 14) { EXPECT_FLOAT_EQ(cs.lrRange, 5); }
  }
  EXPECT_FLOAT_EQ(cs.lrRange, 150);
}

TEST_F(Station, LongRangeNamesMarkersAndTheCentre) {
  const ImVec2 o = ScaleOne();
  Sensors(test::kSensorsMap);
  const ImU32 grey = ui::canvas::Col(0x8aa6c8), amber = ui::canvas::Col(0xffb347), red = ui::canvas::Col(0xff4d4d);
  EXPECT_EQ(Starting("3 hostile"), "3 hostile systems \xc2\xb7 2 fleet ships");
  EXPECT_EQ(Starting("13 stars"), "13 stars within 40 ly - click a star");
  // The cache takes every label with a whole decimal id; a name that is no string is empty.
  for (int id : {1, 101, 102, 103, 104, 105, 107, 108, 109, 200, 110}) EXPECT_EQ(cs.sysNames.count(id), 1u) << id;
  EXPECT_EQ(cs.sysNames.size(), 11u) << "\"x9\", \"99999999999\" and \"1e2\" are no ids";
  EXPECT_EQ(cs.sysNames[110], "");
  // Names at 40 ly: no catalogue-like ones, never the current system, nothing without a star point.
  const std::vector<std::string> all = {"Alpha Centauri", "Sirius", "Procyon",  "Gl 581", "Wolf 359",
                                        "Kepler 22",      "Vega",   "HD 10700", "Barnard"};
  // The result follows the order of the list above, not that of drawing, and a name drawn twice
  // appears twice, so a double label fails the comparisons.
  const auto labelled = [&](ImU32 col) {
    std::vector<std::string> out;
    for (const std::string& n : all)
      for (const auto& t : Label(n))
        if (t.col == col) out.push_back(n);
    return out;
  };
  // Gl 581, Wolf 359 and HD 10700 look like catalogue entries and are left out at this range;
  // Barnard has a name but no star point.
  EXPECT_EQ(labelled(grey), (std::vector<std::string>{"Alpha Centauri", "Sirius", "Procyon", "Kepler 22", "Vega"}));
  const auto sol = Label("Sol");
  ASSERT_EQ(sol.size(), 1u);
  EXPECT_EQ(sol[0].col, ui::canvas::Col(0x3ddc84));
  EXPECT_NEAR(sol[0].pos.x, o.x + 1006, 0.01);
  EXPECT_NEAR(sol[0].pos.y, o.y + 203, 0.01);
  // The hostile count at the first star of its id (Procyon is listed twice), the fleet ship's name below its mark.
  const ImVec2 procyon = MapAt(o, 40, 3.1, 0);
  const auto three = Label("3");
  ASSERT_EQ(three.size(), 1u);
  EXPECT_EQ(three[0].col, red);
  // The marker grows with the number of hostile ships, 4 + 1.2 * 3 = 7.6, and the figure stands 2
  // pixels beside it.
  EXPECT_NEAR(three[0].pos.x, procyon.x + 4 + 1.2f * 3 + 2, 0.01);
  EXPECT_NEAR(three[0].pos.y, procyon.y + 6, 0.01);
  EXPECT_TRUE(Label("1").empty()) << "one hostile ship has no count";
  const ImVec2 dauntless = MapAt(o, 40, -20, 20);
  const auto d = Label("Dauntless");
  ASSERT_EQ(d.size(), 1u);
  EXPECT_NEAR(d[0].pos.x, dauntless.x + 8, 0.01);
  EXPECT_NEAR(d[0].pos.y, dauntless.y + 6, 0.01);
  EXPECT_EQ(Label("Lost").size(), 1u) << "a ship bound for a system off the map is drawn without its line";
  EXPECT_GT(Vertices(IM_COL32(0xff, 0xb3, 0x47, 160)), 0) << "Dauntless's line to Sirius";
  EXPECT_GT(Vertices(ui::canvas::Col(0xb48cff)), 0) << "the player circle";

  // Hovered and selected stars are named in amber whatever their names; the current system never is.
  cs.selSys = 104;
  // Wolf 359 is hovered and Gl 581 selected; both are names that the map leaves out at 40 ly when
  // nothing points at them.
  const ImVec2 wolf = MapAt(o, 40, 25, 15);
  rig.ui.Mouse(wolf.x, wolf.y);
  Frame();
  EXPECT_EQ(labelled(amber), (std::vector<std::string>{"Gl 581", "Wolf 359"}));
  cs.selSys = 105;
  Frame();
  EXPECT_EQ(labelled(amber), (std::vector<std::string>{"Wolf 359"})) << "a hovered selected star is named once";
  cs.selSys = 1;
  rig.ui.Mouse(o.x + 996, o.y + 209);
  Frame();
  ASSERT_EQ(Label("Sol").size(), 1u) << "only the centre label names the current system";
  EXPECT_EQ(Label("Sol")[0].col, ui::canvas::Col(0x3ddc84));
  EXPECT_TRUE(labelled(amber).empty());

  // At 12 ly and below the catalogue-like names are shown too.
  cs.selSys = 0;
  rig.ui.Mouse(o.x + 700, o.y + 300);
  // 12 ly is the last range with catalogue names; 12.5 below already drops them again.
  cs.lrRange = 12;
  Frame();
  EXPECT_EQ(labelled(grey), (std::vector<std::string>{"Alpha Centauri", "Sirius", "Procyon", "Gl 581", "Wolf 359",
                                                      "Kepler 22", "Vega", "HD 10700"}));
  cs.lrRange = 12.5f;
  Frame();
  EXPECT_EQ(labelled(grey).size(), 5u);
}

TEST_F(Station, LongRangeClicksSelectPickAndRefuse) {
  const ImVec2 o = ScaleOne();
  Sensors(test::kSensorsMap);
  link.TestTakeQueued();
  const auto draw = Draw();
  const ImVec2 alpha = MapAt(o, 40, -20, 20), vega = MapAt(o, 40, 30, -5), nameless = MapAt(o, 40, 12, -8);
  // A leftover choice from the COURSE TO list, which a click on the map has to clear.
  cs.coursePick = 5;
  rig.ui.Click(alpha.x, alpha.y, draw);
  EXPECT_EQ(cs.selSys, 101);
  // Selecting a star also makes it the one whose details are wanted, hence the "sysinfo" request.
  EXPECT_EQ(cs.infoSys, 101);
  EXPECT_EQ(cs.coursePick, 0);
  EXPECT_EQ(link.TestTakeQueued(), (Queued{{"sysinfo", R"("sys":101)"}}));
  EXPECT_GT(Vertices(ui::canvas::Col(0xffb347)), 0);
  // Ctrl with a left click and a right click toggle the pick and select nothing.
  rig.ui.Key(ImGuiMod_Ctrl, true);
  rig.ui.Click(vega.x, vega.y, draw);
  rig.ui.Key(ImGuiMod_Ctrl, false);
  EXPECT_EQ(cs.picks, (std::vector<std::int32_t>{108}));
  EXPECT_EQ(cs.selSys, 101);
  EXPECT_TRUE(link.TestTakeQueued().empty());
  // The last argument is the mouse button, 1 for the right one: the second toggle takes Vega out
  // of the route again.
  rig.ui.Click(vega.x, vega.y, draw, 1, 1);
  EXPECT_TRUE(cs.picks.empty());
  EXPECT_EQ(cs.selSys, 101);
  // 16 pixels is too far; a star without an id takes no click.
  rig.ui.Click(vega.x + 17, vega.y, draw);
  rig.ui.Click(nameless.x, nameless.y, draw);
  rig.ui.Click(nameless.x, nameless.y, draw, 1, 1);
  EXPECT_EQ(cs.selSys, 101);
  EXPECT_TRUE(cs.picks.empty());
  EXPECT_TRUE(link.TestTakeQueued().empty());
  // 15 pixels off still hits Vega, while 17 above missed it.
  rig.ui.Click(vega.x + 15, vega.y, draw);
  EXPECT_EQ(cs.selSys, 108);
  link.TestTakeQueued();
  // Five picks drawn as a numbered route; a sixth is refused with the notice.
  const std::pair<double, double> at[6] = {{-20, 20}, {30, -5}, {-30, 0}, {5, 30}, {15, -25}, {25, 15}};
  for (const auto& [x, z] : at) {
    const ImVec2 p = MapAt(o, 40, x, z);
    rig.ui.Click(p.x, p.y, draw, 1, 1);
  }
  EXPECT_EQ(cs.picks, (std::vector<std::int32_t>{101, 108, 107, 109, 106}));
  EXPECT_EQ(cs.notice, "The route is full (5 stars).");
  EXPECT_TRUE(link.TestTakeQueued().empty());
  Frame();
  const auto two = Find("2");
  // Vega was picked second, so its marker carries the figure 2, drawn 3 left of and 6 above the
  // star's point.
  ASSERT_EQ(two.size(), 1u);
  EXPECT_EQ(two[0].col, ui::canvas::Col(0x2a1200));
  EXPECT_NEAR(two[0].pos.x, vega.x - 3, 0.01);
  EXPECT_NEAR(two[0].pos.y, vega.y - 6, 0.01);
  // 106 has no name in the reply and stands in the route line by its number.
  EXPECT_EQ(At(o, 832, 479, ui::canvas::Col(0xf3b02b)), "Alpha Centauri > Vega > Kepler 22 > HD 10700 > #106");
  EXPECT_EQ(At(o, 832, 571, ui::canvas::Col(0xf3b02b)), "The route is full (5 stars).");
}

// The corner names the target even when the map cannot show it. "zoom out" is added when no star
// of that id is on the map, and a system without a known name appears by its number, so 999 gets
// both.
TEST_F(Station, CourseTargetRingAndCornerLabel) {
  const ImVec2 o = ScaleOne();
  cs.lrRange = 35;  // the outer ring's label stays clear of the corner
  Sensors(test::kSensorsMap);
  const ImU32 red = ui::canvas::Col(0xff4d4d);
  const struct {
    int target;
    const char* corner;
    bool ring;
  } cases[] = {{102, "target Sirius", true},
               {200, "target Barnard  - zoom out", false},
               {999, "target system 999  - zoom out", false},
               {106, "target system 106", true}};
  const ImVec2 p106 = MapAt(o, 35, 15, -25);
  for (const auto& c : cases) {
    cs.courseTarget = c.target;
    Frame();
    EXPECT_EQ(At(o, 840, 50, red), c.corner) << c.target;
    // The dashed ring round 106 (well outside its small hostile diamond) and the label beside a target on the map.
    EXPECT_EQ(Ring(red, p106, 9.5f, 14.5f) > 0, c.target == 106) << c.target;
    EXPECT_EQ(Label("TARGET").size(), c.ring ? 1u : 0u) << c.target;
  }
  cs.courseTarget = 0;
  Frame();
  EXPECT_EQ(At(o, 840, 50, red), "(none)");
  // The rotation bar's "Tgt up" turns the course target (Sirius, straight south) up; without one it is disabled.
  const auto tgtUp = [&] { return rig.ui.Find("##pill_lrt_Tgt up").at(0).id; };
  ASSERT_TRUE(rig.ui.ClickId(tgtUp(), Draw()));
  EXPECT_FLOAT_EQ(cs.lrRotation, 0);
  cs.courseTarget = 102;
  Frame();
  ASSERT_TRUE(rig.ui.ClickId(tgtUp(), Draw()));
  // Straight south is half a turn either way, so the sign is left open.
  EXPECT_FLOAT_EQ(std::abs(cs.lrRotation), 180);
  cs.courseTarget = 0;
  cs.selSys = 101;  // the selected system when there is no course target: north-west
  Frame();
  ASSERT_TRUE(rig.ui.ClickId(tgtUp(), Draw()));
  // A target in the north-west needs 45 degrees to the right to point up.
  EXPECT_FLOAT_EQ(cs.lrRotation, 45);
}

TEST_F(Station, NonFiniteStarAndFleetPositionsReadAsZero) {
  const ImVec2 o = ScaleOne();
  Sensors(test::kSensorsMap);
  // NaN and infinity cannot come as JSON text: they are put into the held reply.
  net::Json& sj = cs.sensorsReply.json;
  for (auto& m : sj.members) {
    if (m.first == "stars") m.second.items[1].items[0].num = std::nan("");        // Procyon
    if (m.first == "fleet") m.second.items[0].members[3].second.num = -HUGE_VAL;  // Dauntless's z
  }
  Frame();
  const auto d = Label("Dauntless");
  ASSERT_EQ(d.size(), 1u);
  // Only the broken coordinate becomes 0: Dauntless keeps its x of -20 and moves to the line
  // through the centre.
  EXPECT_NEAR(d[0].pos.x, MapAt(o, 40, -20, 0).x + 8, 0.01);
  EXPECT_NEAR(d[0].pos.y, o.y + 209 + 6, 0.01) << "on the east-west line";
  const auto three = Label("3");
  ASSERT_EQ(three.size(), 1u);
  // Procyon's z was 0 already, so with x read as 0 it lies at the centre; 7.6 is the marker's size
  // for three ships.
  EXPECT_NEAR(three[0].pos.x, o.x + 996 + 7.6f + 2, 0.01) << "Procyon's marker at the centre";
  OpenCourseTo(o);
  const auto items = CourseItems();
  ASSERT_GE(items.size(), 2u);
  // The list sorts by the same cleaned distance; a NaN among the sort keys would leave the order
  // undefined.
  EXPECT_EQ(items[0].label, "Procyon   0.0 ly");
  EXPECT_EQ(items[1].label, "Sirius   4.2 ly");
}

TEST_F(Station, CourseToListsNamedStarsNearestFirstById) {
  const ImVec2 o = ScaleOne();
  Sensors(test::kSensorsMap);
  link.TestTakeQueued();
  const auto draw = Draw();
  OpenCourseTo(o);
  std::vector<std::string> labels;
  for (const auto& it : CourseItems()) labels.push_back(it.label);
  // Procyon stands in the reply twice and is offered once; stars without a name are not offered at
  // all.
  ASSERT_EQ(labels.size(), 8u) << "the named stars but Sol, once each";
  EXPECT_EQ(labels[0], "Procyon   3.1 ly");
  EXPECT_EQ(labels[1], "Sirius   4.2 ly");
  // The distance is taken from the star's position: (-20, 20) is the root of 800, 28.3.
  EXPECT_EQ(labels[2], "Alpha Centauri   28.3 ly");
  EXPECT_EQ(std::count(labels.begin(), labels.end(), "Vega   30.4 ly"), 1);
  for (const std::string& l : labels) EXPECT_EQ(l.rfind("Sol", 0), std::string::npos) << "never the current system";
  ClosePopup(o);
  // An unnamed star joins the list once its details name it.
  const ImVec2 p = MapAt(o, 40, 15, -25);
  rig.ui.Click(p.x, p.y, draw);
  EXPECT_EQ(link.TestTakeQueued(), (Queued{{"sysinfo", R"("sys":106)"}}));
  link.TestStore("sysinfo", test::kSysinfoAster);
  Frame();
  // The details reply fills the name cache, and the list reads its names from there, so a star
  // joins it without a new "sensors" reply.
  EXPECT_EQ(cs.sysNames[106], "Aster");
  OpenCourseTo(o);
  labels.clear();
  for (const auto& it : CourseItems()) labels.push_back(it.label);
  EXPECT_EQ(std::count(labels.begin(), labels.end(), "Aster   29.2 ly"), 1);
  ClosePopup(o);
  // Twins: equal names stay two entries, each known by its id; choosing one asks for its details.
  Sensors(
      R"({"here":1,"stars":[[0,0,1],[2,0,202],[1,0,201],[1,0,201]],"labels":{"1":"Sol","201":"Twin","202":"Twin"}})");
  link.TestTakeQueued();
  OpenCourseTo(o);
  // 201 is listed twice in the reply and is offered once. 202 bears the same name but is another
  // system, so it stays, and the nearer of the two comes first.
  const auto twins = CourseItems();
  ASSERT_EQ(twins.size(), 2u);
  EXPECT_EQ(twins[0].label, "Twin   1.0 ly");
  EXPECT_EQ(twins[1].label, "Twin   2.0 ly");
  EXPECT_NE(twins[0].id, twins[1].id);
  // The first twin would send 201, so the numbers below prove that the choice goes by id and not
  // by name.
  ASSERT_TRUE(rig.ui.ClickId(twins[1].id, draw));
  EXPECT_EQ(cs.coursePick, 202);
  EXPECT_EQ(cs.selSys, 202);
  EXPECT_EQ(cs.infoSys, 202);
  EXPECT_EQ(link.TestTakeQueued(), (Queued{{"sysinfo", R"("sys":202)"}}));
  // GO sets the course target and orders the helm; without "can" it is disabled.
  ASSERT_TRUE(rig.ui.Click("GO", draw));
  // No state has been loaded yet, so "can" is missing and the click on GO has no effect.
  EXPECT_TRUE(link.TestTakeQueued().empty());
  Load(R"({"can":true})");
  ASSERT_TRUE(rig.ui.Click("GO", draw));
  EXPECT_EQ(cs.courseTarget, 202);
  EXPECT_EQ(link.TestTakeQueued(), (Queued{{"station_order", R"("dept":"helm","text":"set course for Twin")"}}));
  // Without a name in range the list says so.
  Sensors(R"({"here":1,"stars":[[0,0,1],[3,3,300]],"labels":{"1":"Sol"}})");
  OpenCourseTo(o);
  EXPECT_NE(rig.ui.Text(draw).find("no named systems in range yet"), std::string::npos);
  // Star 300 has no label and is therefore not offered, even though it lies in range.
  EXPECT_TRUE(CourseItems().empty());
}

TEST_F(Station, CourseRowButtons) {
  const ImVec2 o = ScaleOne();
  Load(R"({"can":true})");
  Sensors(test::kSensorsMap);
  link.TestTakeQueued();
  const auto draw = Draw();
  const ImU32 disabled = ui::canvas::Col(0x4d6080);
  // Nothing selected: Target, Swap and Set course are disabled, Engage is not.
  EXPECT_EQ(PillRight(o, 832, "TARGET"), disabled);
  EXPECT_EQ(PillRight(o, 832, "SWAP SEL/TGT"), disabled);
  EXPECT_EQ(PillRight(o, 832, "SET COURSE"), disabled);
  // "Engage" needs no system, so "can" alone enables it.
  EXPECT_EQ(PillRight(o, 832, "ENGAGE"), ui::canvas::Col(0x8aa0b8));
  cs.selSys = 102;
  cs.sysNames[102] = "Sirius";
  ASSERT_TRUE(rig.ui.Click("##pill_lt_Target", draw));
  EXPECT_EQ(cs.courseTarget, 102);
  Frame();
  EXPECT_EQ(PillRight(o, 832, "TARGET"), ui::canvas::Col(0x04121f)) << "lit when selected and target agree";
  // Selection 101 and target 102 change places. The new selection is asked about like a clicked
  // star, and the choice in the course list is dropped.
  cs.selSys = 101;
  cs.coursePick = 9;
  ASSERT_TRUE(rig.ui.Click("Swap sel/tgt", draw));
  EXPECT_EQ(cs.selSys, 102);
  EXPECT_EQ(cs.courseTarget, 101);
  EXPECT_EQ(cs.coursePick, 0);
  EXPECT_EQ(cs.infoSys, 102);
  EXPECT_EQ(link.TestTakeQueued(), (Queued{{"sysinfo", R"("sys":102)"}}));
  ASSERT_TRUE(rig.ui.Click("Set course", draw));
  // The course goes to the target, 101, although 102 is selected: a course target comes before the
  // selection.
  EXPECT_EQ(link.TestTakeQueued(),
            (Queued{{"station_order", R"("dept":"helm","text":"set course for Alpha Centauri")"}}));
  EXPECT_EQ(cs.courseTarget, 101) << "Set course keeps the target";
  cs.courseTarget = 0;
  ASSERT_TRUE(rig.ui.Click("Swap sel/tgt", draw));  // to an empty selection: no details asked
  EXPECT_EQ(cs.selSys, 0);
  // The old selection, 102, becomes the target and nothing is selected. Without a selection there
  // is no system to ask about, so the queue stays empty.
  EXPECT_EQ(cs.courseTarget, 102);
  EXPECT_TRUE(link.TestTakeQueued().empty());
  // Engage shows its notice for six seconds from the next frame, in place of another.
  cs.notice = "older";
  // The older notice has a running clock; "Engage" has to replace the text and start the clock
  // again, or its own words would vanish early.
  cs.noticeTime = ImGui::GetTime();
  ASSERT_TRUE(rig.ui.Click("Engage", draw));
  EXPECT_EQ(link.TestTakeQueued(), (Queued{{"station_order", R"("dept":"helm","text":"engage")"}}));
  EXPECT_EQ(cs.notice, "Helm: engage");
  Frame();
  rig.ui.Step(5.9f);
  Frame();
  EXPECT_EQ(cs.notice, "Helm: engage");
  rig.ui.Step(0.2f);
  Frame();
  rig.ui.Step(1.0f / 60);
  EXPECT_TRUE(cs.notice.empty());
  ASSERT_TRUE(rig.ui.Click("Astrogation", draw));
  EXPECT_TRUE(cs.openAstro);
  // Without "can" every course button but Astrogation is disabled.
  Load("{}");
  cs.selSys = 101;
  for (const char* b : {"##pill_lt_Target", "Swap sel/tgt", "Set course", "Engage"}) {
    ASSERT_TRUE(rig.ui.Click(b, draw));
    EXPECT_TRUE(link.TestTakeQueued().empty()) << b;
  }
  // The click on "Target" would have made 101 the target; it is still 102.
  EXPECT_EQ(cs.courseTarget, 102);
}

TEST_F(Station, FleetMissionsAndRouteButtons) {
  ScaleOne();
  Load(R"({"can":true})");
  link.TestTakeQueued();
  const auto draw = Draw();
  const struct {
    std::vector<std::int32_t> picks;
    int target, sel;
    const char* button;
    const char* body;
  } cases[] = {
      {{}, 12, 0, "Patrol route", R"("kind":"route","systems":[12])"},
      {{}, 0, 7, "Survey picked", R"("kind":"survey","systems":[7])"},
      {{}, 12, 7, "Raid ships", R"("kind":"raidship","systems":[])"},
      {{}, 0, 0, "Patrol route", R"("kind":"route","systems":[])"},
      {{5, 9}, 12, 0, "Patrol route", R"("kind":"route","systems":[5,9])"},
      {{5, 9}, 12, 0, "Raid ships", R"("kind":"raidship","systems":[5,9])"},
      {{5}, 0, 0, "Raid colonies", R"("kind":"raidcol","systems":[5])"},
      {{}, 3, 0, "Raid auto", R"("kind":"hunt","systems":[])"},
      {{}, 3, 0, "Survey auto", R"("kind":"explore","systems":[])"},
      {{}, 3, 0, "Patrol auto", R"("kind":"patrolspace","systems":[])"},
  };
  for (const auto& c : cases) {
    cs.picks = c.picks;
    cs.courseTarget = c.target;
    cs.selSys = c.sel;
    Frame();
    ASSERT_TRUE(rig.ui.Click(c.button, draw)) << c.button;
    EXPECT_EQ(link.TestTakeQueued(), (Queued{{"cmission", c.body}})) << c.button;
  }
  // "+ Add target" adds k once and never removes it; Undo and Clear.
  cs.picks = {12};
  cs.courseTarget = 12;
  Frame();
  ASSERT_TRUE(rig.ui.Click("+ Add target", draw));
  // Unlike RouteToggle, which would take 12 out again, this button only ever adds.
  EXPECT_EQ(cs.picks, (std::vector<std::int32_t>{12}));
  // Without a course target the button takes the selected system, 13.
  cs.courseTarget = 0;
  cs.selSys = 13;
  ASSERT_TRUE(rig.ui.Click("+ Add target", draw));
  EXPECT_EQ(cs.picks, (std::vector<std::int32_t>{12, 13}));
  cs.selSys = 0;
  Frame();
  EXPECT_EQ(Find("+ ADD TARGET").at(0).col, ui::canvas::Col(0x4d6080)) << "no system to add";
  ASSERT_TRUE(rig.ui.Click("Undo", draw));
  EXPECT_EQ(cs.picks, (std::vector<std::int32_t>{12}));
  ASSERT_TRUE(rig.ui.Click("Clear", draw));
  EXPECT_TRUE(cs.picks.empty());
  Frame();
  EXPECT_EQ(Find("UNDO").at(0).col, ui::canvas::Col(0x4d6080));
  EXPECT_EQ(Find("CLEAR").at(0).col, ui::canvas::Col(0x4d6080));
  EXPECT_EQ(Find("none picked: raids hunt on their own").size(), 1u);
  // The route line cuts at 54 bytes; picks without a name show their id.
  cs.picks = {1, 2, 3};
  cs.sysNames[1] = "Alpha Centauri Prime";
  cs.sysNames[2] = "Bellatrix Outer Reach";
  Frame();
  // 20 + 3 + 21 + 3 + 2 = 49 bytes, so this line still fits into 54.
  EXPECT_EQ(Find("Alpha Centauri Prime > Bellatrix Outer Reach > #3").size(), 1u);
  cs.sysNames[3] = "Cygnus";
  cs.picks = {1, 2, 3, 1000};
  Frame();
  // With "Cygnus" the line reaches 53 bytes and the fourth pick would pass 54, so "~" takes the
  // last byte.
  EXPECT_EQ(Find("Alpha Centauri Prime > Bellatrix Outer Reach > Cygnus~").size(), 1u);
  // Without "can" no mission goes out.
  Load("{}");
  for (const auto& m : {"Patrol route", "Raid auto", "Patrol auto"}) {
    ASSERT_TRUE(rig.ui.Click(m, draw));
    EXPECT_TRUE(link.TestTakeQueued().empty()) << m;
  }
}

// Rows follow every 13 units below the title and must not start past y 628: 591, 604 and 617 fit,
// 630 does not. With a notice all of it moves down 16, so only 607 and 620 remain.
TEST_F(Station, SystemDetailsBox) {
  const ImVec2 o = ScaleOne();
  const ImU32 row = ui::canvas::Col(0xcfe3ff), title = ui::canvas::Col(0xffb347);
  Frame();
  EXPECT_EQ(At(o, 838, 575, ui::canvas::Col(0x6f88aa)), "click a star for details");
  link.TestStore("sysinfo", test::kSysinfoAster);
  Frame();
  EXPECT_EQ(At(o, 838, 575, title), "Aster  (G2, 4.2 ly)");
  EXPECT_EQ(ColouredRight(o, 832, row),
            (std::vector<std::string>{"planets: Aster, belt, 3", "stations: 2", "colonies: none"}));
  EXPECT_EQ(At(o, 838, 591, row), "planets: Aster, belt, 3");
  EXPECT_EQ(At(o, 838, 617, row), "colonies: none");
  // With a notice the box is 16 units shorter: two rows.
  cs.notice = "Helm: engage";
  cs.noticeTime = 0;
  Frame();
  EXPECT_EQ(At(o, 832, 571, ui::canvas::Col(0xf3b02b)), "Helm: engage");
  EXPECT_EQ(At(o, 838, 591, title), "Aster  (G2, 4.2 ly)");
  EXPECT_EQ(ColouredRight(o, 832, row), (std::vector<std::string>{"planets: Aster, belt, 3", "stations: 2"}));
  EXPECT_EQ(At(o, 838, 620, row), "stations: 2");
  cs.notice = "Asking for the star's name - press SET COURSE again. Twice!";
  Frame();
  // The notice line is cut to 56 bytes, the "~" included.
  EXPECT_EQ(At(o, 832, 571, ui::canvas::Col(0xf3b02b)), "Asking for the star's name - press SET COURSE again. Tw~");
  cs.notice.clear();
  // Odd members: every value has a text, rows stop past y 628.
  link.TestStore("sysinfo", test::kSysinfoOdd);
  Frame();
  EXPECT_EQ(At(o, 838, 575, title), "  (, 0.0 ly)");
  EXPECT_EQ(ColouredRight(o, 832, row),
            (std::vector<std::string>{"fleet: , , 0, 0, 0, -2, %s%n", "hostile: 0", "navy: 0"}));
  link.TestStore(
      "sysinfo",
      R"({"ok":true,"name":"Long","note":"a note that runs on and on past the edge of the box, far past it"})");
  Frame();
  // Rows are cut to 58 bytes, "~" included.
  EXPECT_EQ(ColouredRight(o, 832, row),
            (std::vector<std::string>{"note: a note that runs on and on past the edge of the box~"}));
  // Not known: the empty form again.
  link.TestStore("sysinfo", test::kSysinfoUnknown);
  Frame();
  // A reply that says the system is not known counts as no details, so the hint returns and no row
  // of it is shown.
  EXPECT_EQ(At(o, 838, 575, ui::canvas::Col(0x6f88aa)), "click a star for details");
  EXPECT_TRUE(ColouredRight(o, 832, row).empty());
}

// Details replies name no system: each answers the oldest open request, whichever star is selected when it comes.
TEST_F(Station, SystemDetailsGoUnderTheSystemTheyWereAskedFor) {
  const ImVec2 o = ScaleOne();
  Load(R"({"can":true})");
  Sensors(R"({"here":1,"stars":[[0,0,1],[10,0,201],[0,10,202]],"labels":{"1":"Sol"}})");
  link.TestTakeQueued();
  const auto draw = Draw();
  const ImU32 title = ui::canvas::Col(0xffb347), hint = ui::canvas::Col(0x6f88aa);
  const ImVec2 a = MapAt(o, 40, 10, 0), b = MapAt(o, 40, 0, 10);
  rig.ui.Click(a.x, a.y, draw);
  rig.ui.Click(b.x, b.y, draw);
  // Two requests are open now, 201 before 202. That order is all there is to tell which system a
  // reply is about.
  EXPECT_EQ(link.TestTakeQueued(), (Queued{{"sysinfo", R"("sys":201)"}, {"sysinfo", R"("sys":202)"}}));
  ASSERT_EQ(cs.selSys, 202);
  // The first reply is 201's: it names 201 only, and the box still waits for 202.
  link.TestStore("sysinfo", test::kSysinfoAster);
  Frame();
  EXPECT_EQ(cs.sysNames[201], "Aster");
  EXPECT_EQ(cs.sysNames[202], "");
  EXPECT_EQ(At(o, 838, 575, hint), "click a star for details");
  EXPECT_EQ(At(o, 838, 575, title), "(none)");
  ASSERT_TRUE(rig.ui.Click("Set course", draw));
  // Pressing the button asks for 202 a second time, so two requests for it are open and the next
  // two replies both belong to it.
  EXPECT_EQ(link.TestTakeQueued(), (Queued{{"sysinfo", R"("sys":202)"}})) << "202 has no name yet";
  // A notice would move the box down by 16 units, and the title would no longer be found at y 575.
  cs.notice.clear();
  // 202's own reply, then the one to the second request for it.
  for (const char* name : {"Borealis", "Borealis B"}) {
    link.TestStore("sysinfo", std::string(R"({"ok":true,"name":")") + name + R"(","spectral":"K1","dist":2})");
    Frame();
    EXPECT_EQ(cs.sysNames[202], name);
    EXPECT_EQ(cs.sysNames[201], "Aster");
    EXPECT_EQ(At(o, 838, 575, title), std::string(name) + "  (K1, 2.0 ly)");
  }
  ASSERT_TRUE(rig.ui.Click("Set course", draw));
  EXPECT_EQ(link.TestTakeQueued(), (Queued{{"station_order", R"("dept":"helm","text":"set course for Borealis B")"}}));
  cs.notice.clear();
  // A late reply about a star no longer selected leaves the box to the selected one.
  rig.ui.Click(a.x, a.y, draw);
  rig.ui.Click(b.x, b.y, draw);
  link.TestTakeQueued();
  link.TestStore("sysinfo", R"({"ok":true,"name":"Aster Prime","spectral":"G2","dist":29})");
  Frame();
  EXPECT_EQ(cs.sysNames[201], "Aster Prime");
  EXPECT_EQ(At(o, 838, 575, title), "Borealis B  (K1, 2.0 ly)") << "the box keeps 202's details";
  link.TestStore("sysinfo", R"({"ok":true,"name":"Borealis","spectral":"K1","dist":2})");
  Frame();
  EXPECT_EQ(At(o, 838, 575, title), "Borealis  (K1, 2.0 ly)");
}

TEST_F(Station, OneMegabyteReplyPutsEveryLabelAndMarkerIntoTheList) {
  rig.ui.Io().BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;  // more than 64k vertices in one list
  ScaleOne();
  // Stars 100 ly apart east-west and 20 ly north-south, all south of the ship (clear of the rings' and the centre's
  // labels), most of them far outside the box; each with a name without digits and one marker of each kind.
  std::string stars, labels, hostile, navy, players;
  int n = 0;
  // The size is looked at once per row of 111 stars, so the text ends a little above 1 MiB and
  // each row is complete.
  for (int row = 1; stars.size() + labels.size() + hostile.size() + navy.size() + players.size() < (1u << 20); ++row)
    for (int col = -55; col <= 55; ++col) {
      // n is raised here, so the separator below is a space for the first star only, and the names
      // are built from the count after the increment.
      const int id = 1000 + n++;
      const char sep = n > 1 ? ',' : ' ';
      char b[96];
      std::snprintf(b, sizeof b, "%c[%d,%d,%d]", sep, col * 100, -20 * row, id);
      stars += b;
      // Three letters give 26^3 = 17576 names, enough for every star here to have its own, and
      // none has digits that would make it look like a catalogue entry.
      std::snprintf(b, sizeof b, "%c\"%d\":\"Nova %c%c%c\"", sep, id, 'a' + n % 26, 'a' + n / 26 % 26,
                    'a' + n / 676 % 26);
      labels += b;
      std::snprintf(b, sizeof b, "%c{\"sys\":%d,\"n\":1}", sep, id);
      hostile += b;
      std::snprintf(b, sizeof b, "%c{\"sys\":%d}", sep, id);
      navy += b;
      players += b;
    }
  const std::string text = "{\"here\":1,\"stars\":[" + stars + "],\"labels\":{" + labels + "},\"hostile\":[" + hostile +
                           "],\"navy\":[" + navy + "],\"players\":[" + players + "]}";
  ASSERT_GE(text.size(), 1u << 20);
  cs.lrRange = 150;
  Sensors(text);
  ASSERT_EQ(Starting(std::to_string(n) + " stars"), std::to_string(n) + " stars within 150 ly - click a star");
  // Three ring labels, the centre label, three marker rectangles and one name per star.
  EXPECT_EQ(ui::canvas::gLab.size(), 4u + 4u * static_cast<std::size_t>(n));
  // The fifth star, counted from 1, is "Nova faa": 'a' + 5, then twice 'a'.
  EXPECT_EQ(Sized("Nova " + std::string{char('a' + 5 % 26), char('a' + 0), char('a' + 0)}, 11).size(), 1u);
}

// The armrest opens over the station: a click on the station raises both over other windows, the armrest in front.
TEST_F(Station, ArmrestStaysInFrontOfTheStation) {
  const ImVec2 o = ScaleOne();
  cs.armrestOpen = true;
  Load(test::kArmrestState);
  link.TestTakeQueued();
  bool otherOpen = true;
  const auto draw = [&] {
    cs.Draw(rig.session, link, 1.0f, &open);
    // FirstUseEver places the window once, so later frames do not move it while the order of the
    // windows is being checked.
    ImGui::SetNextWindowPos(ImVec2(o.x + 900, o.y + 60), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(200, 150), ImGuiCond_FirstUseEver);
    if (ImGui::Begin("Other", &otherOpen)) ImGui::TextUnformatted("over the station");
    ImGui::End();
  };
  rig.ui.Frames(2, draw);
  const auto order = [] {
    std::vector<std::string> out;
    for (const char* name : {"Other", kWindow, "Fleet Command"}) {
      ImGuiWindow* w = ImGui::FindWindowByName(name);
      // A higher index is nearer to the front. "none" for a missing window makes std::stoi throw,
      // which fails the test rather than comparing nonsense.
      out.push_back(w ? std::to_string(ImGui::FindWindowDisplayIndex(w)) : "none");
    }
    return out;
  };
  const auto before = order();
  // The starting point matters: were the station in front already, the click below would prove
  // nothing.
  ASSERT_LT(std::stoi(before[1]), std::stoi(before[0])) << "the other window starts in front of the station";
  rig.ui.Click(o.x + 600, o.y + 600, draw);  // an empty place of the station
  rig.ui.Frame(draw);
  const auto after = order();
  EXPECT_LT(std::stoi(after[0]), std::stoi(after[1])) << "the station came forward";
  EXPECT_LT(std::stoi(after[1]), std::stoi(after[2])) << "the armrest stays in front of it";
  // The armrest's keys still take the clicks.
  ASSERT_TRUE(rig.ui.Click("4 \xc2\xb7 +", draw));
  EXPECT_EQ(link.TestTakeQueued(), (Queued{{"fleet", R"("n":4)"}}));
}

TEST_F(Station, ArmrestEmptyFormsWithoutAState) {
  // No reply is stored, so the armrest has to draw its empty forms from a null state.
  cs.armrestOpen = true;
  Frame();
  Frame();
  ImGuiWindow* w = ImGui::FindWindowByName("Fleet Command");
  ASSERT_NE(w, nullptr);
  EXPECT_FLOAT_EQ(w->Pos.x, 12);
  EXPECT_FLOAT_EQ(w->Pos.y, 60);
  EXPECT_FLOAT_EQ(w->Size.x, 372);
  EXPECT_FLOAT_EQ(w->Size.y, 720);
  const ImVec2 a = Arm();
  const ImU32 dim = ui::canvas::Col(0x6f88aa), off = ui::canvas::Col(0x4d6080);
  // Without a warning line the sections count from y 40, and the offsets added to it below are the
  // same as with one.
  EXPECT_EQ(At(a, 0, 24, ui::canvas::Col(0x8aa6c8)), "no fleet command link");
  EXPECT_EQ(At(a, 8, 61, dim), "sit in the Captain's chair");
  EXPECT_GT(Ring(ui::canvas::Col(0xff4d4d), ImVec2(a.x + 344, a.y + 10), 0, 6), 0) << "the link does not run";
  EXPECT_EQ(At(a, 0, 237, ui::canvas::Col(0x8aa6c8)), "no ship selected on the short range sensors");
  EXPECT_EQ(At(a, 0, 40 + 285 + 58, dim), "no target locked (Conn / Tactical scope)");
  EXPECT_EQ(At(a, 0, 40 + 443, ui::canvas::Col(0x3ddc84)), "Fleet 1 is empty - click ships above");
  EXPECT_EQ(At(a, 0, 40 + 533, dim), "Leave the Captain's chair to close");
  for (const char* fleet : {"##pill_fl1_1 \xc2\xb7 +", "##pill_fl2_2 \xc2\xb7 +", "##pill_fl5_5 \xc2\xb7 +"})
    EXPECT_EQ(rig.ui.Find(fleet).size(), 1u) << fleet;
  EXPECT_EQ(Find("1 \xc2\xb7 +").at(0).col, ui::canvas::Col(0x2a1200)) << "fleet 1 is the active one";
  for (const char* pill :
       {"ADD SHIP", "ALL HERE", "RELEASE FLEET", "RELEASE ALL", "REMOVE SHIP (PICK A FLEET SHIP FIRST)", "FOLLOW ME",
        "ATTACK MY TARGET", "DEFEND ME", "DEFEND FRIENDLY SHIP"})
    EXPECT_EQ(Find(pill).at(0).col, off) << pill;
  // Being seated changes the hint in the ship list, but the header still reports the link, which
  // is the first thing missing.
  link.seated = true;
  Frame();
  EXPECT_EQ(At(a, 8, 61, dim), "no fleet ships");
  EXPECT_EQ(At(a, 0, 24, ui::canvas::Col(0x8aa6c8)), "no fleet command link") << "seated, but the link does not run";
  link.TestTakeQueued();
  // All of them need "can", which no state has granted; the clicks land on disabled pills and
  // leave no reply either.
  for (const char* b : {"Add ship", "All here", "Release ALL", "##pill_o_Follow me", "Defend friendly ship"}) {
    ASSERT_TRUE(rig.ui.Click(b, Draw())) << b;
    EXPECT_TRUE(link.TestTakeQueued().empty()) << b;
  }
  EXPECT_TRUE(cs.replyText.empty());
  ASSERT_TRUE(rig.ui.Click("2 \xc2\xb7 +", Draw()));
  // Choosing a fleet does not need "can", unlike the buttons tried above.
  EXPECT_EQ(link.TestTakeQueued(), (Queued{{"fleet", R"("n":2)"}})) << "an open fleet can be chosen";
}

// The dot is red without a running link, grey when the chair is empty, amber when seated without
// "can" and green with all three. A "why" that is a text of some length adds a warning line, which
// moves all sections down by 15, from 40 to 55.
TEST_F(Station, ArmrestHeaderDotAndWarning) {
  cs.armrestOpen = true;
  link.Demo();  // status "demo"
  const struct {
    const char* state;
    bool running, seated;
    const char* subtitle;
    std::uint32_t dot;
    float ships;
  } cases[] = {
      {R"({"can":true,"faction":"Alliance","ship":"Pegasus","system":"Sol"})", true, true,
       "Alliance fleet \xc2\xb7 Pegasus \xc2\xb7 Sol", 0x3ddc84, 40},
      {R"({"ship":"Pegasus","why":"Not from this chair"})", true, true, "Pegasus", 0xf3b02b, 55},
      {R"({"faction":"Alliance","system":""})", true, true, "Alliance fleet \xc2\xb7 ", 0xf3b02b, 40},
      {R"({"system":"Sol","why":""})", true, false, " \xc2\xb7 Sol", 0x6f88aa, 40},
      {R"({"faction":"","ship":5,"system":7,"why":5,"can":true})", false, true, "no fleet command link", 0xff4d4d, 40},
      {R"({"can":true})", true, false, "take the Captain's chair - demo", 0x6f88aa, 40},
      {R"({"can":false})", true, true, "linking ...", 0xf3b02b, 40},
      {R"({"why":"%s%n%s"})", false, false, "no fleet command link", 0xff4d4d, 55},
  };
  for (const auto& c : cases) {
    link.running = c.running;
    link.seated = c.seated;
    Load(c.state);
    // Found again for each state, since the test reads all positions relative to the armrest's
    // heading.
    const ImVec2 a = Arm();
    EXPECT_EQ(At(a, 0, 24, ui::canvas::Col(0x8aa6c8)), c.subtitle) << c.state;
    EXPECT_GT(Ring(ui::canvas::Col(c.dot), ImVec2(a.x + 344, a.y + 10), 0, 6), 0) << c.state;
    EXPECT_EQ(At(a, 0, c.ships, ui::canvas::Col(0xffb347)), "SHIPS") << c.state;
    EXPECT_EQ(At(a, 0, c.ships + 155, ui::canvas::Col(0xffb347)), "FLEETS") << c.state;
    EXPECT_EQ(At(a, 0, c.ships + 269, ui::canvas::Col(0xffb347)), "ORDERS") << c.state;
  }
  // The last state's "why" is made of percent signs and has to appear as written.
  EXPECT_EQ(At(Arm(), 0, 40, ui::canvas::Col(0xff4d4d)), "%s%n%s");
  link.running = false;
}

TEST_F(Station, ArmrestShipRows) {
  cs.armrestOpen = true;
  Load(test::kArmrestState);
  const ImVec2 a = Arm();
  const ImU32 amber = ui::canvas::Col(0xffb347), light = ui::canvas::Col(0xcfe3ff), dim = ui::canvas::Col(0x6f88aa),
              grey = ui::canvas::Col(0x8aa6c8);
  EXPECT_EQ(At(a, 0, 24, grey), "Alliance fleet \xc2\xb7 Pegasus \xc2\xb7 Sol");
  // The warning is cut to the width of its line; because it is there, every position below counts
  // from 55.
  EXPECT_EQ(At(a, 0, 40, ui::canvas::Col(0xff4d4d)), "Orders are refused while the fleet is in the Veil nebula - ~");
  const struct {
    const char* tag;
    ImU32 col;
    const char* name;
    const char* where;
    const char* hull;
    std::uint32_t hullCol;
  } rows[] = {
      {"#1", amber, "Vindicator", "Sol - escort", "100%", 0x3ddc84},
      {"o", light, "Resolute", "Sol - awaiting orders", "50%", 0xf3b02b},
      {"o", light, "Yard Hull 7", "Sol - building", "12%", 0xff4d4d},
      {"o", dim, "Sentinel", "Sol - fleet of Cmdr Pell", "64%", 0xf3b02b},
      {"#2", amber, "Deep Hauler of ~", "Alpha Centauri - hauling ore to the yar~", "80%", 0x3ddc84},
      {"o", dim, "Far Scout", "Vega - patrolling", "35%", 0xf3b02b},
  };
  for (int i = 0; i < 6; ++i) {
    const float y = 55 + 17 + 22.0f * i;
    const auto& r = rows[i];
    EXPECT_EQ(At(a, 8, y + 4, r.col), r.tag) << i;
    EXPECT_EQ(At(a, 34, y + 1, r.col), r.name) << i;
    EXPECT_EQ(At(a, 34, y + 12, grey), r.where) << i;
    const auto h = Sized(r.hull, 13.4f);
    ASSERT_EQ(h.size(), 1u) << i;
    EXPECT_EQ(h[0].col, ui::canvas::Col(r.hullCol)) << i;
    // Hull figures are right-aligned at 344, so the left edge plus the measured width is what has
    // to agree.
    EXPECT_NEAR(h[0].pos.x + ui::canvas::TextWidth(ui::canvas::L{a, 1}, 13.4f, r.hull), a.x + 344, 0.05f) << i;
    EXPECT_NEAR(h[0].pos.y, a.y + y + 4, 0.05f) << i;
  }
  EXPECT_EQ(rig.ui.Find("row").size(), 6u);
  EXPECT_TRUE(Find("Seventh").empty()) << "only six ships are listed";
  // The log box: the last four lines (a number reads as an empty line).
  const ImU32 log = ui::canvas::Col(0xcfe3ff);
  const float yS = 55 + 443;
  const auto logLines = [&] {
    std::vector<std::string> out;
    // Five places are read although four lines are shown, so that a fifth line would be noticed.
    for (int k = 0; k < 5; ++k) out.push_back(At(a, 6, yS + 20 + 14.0f * k, log));
    return out;
  };
  EXPECT_EQ(logLines(), (std::vector<std::string>{"two", "", "four", "five", "(none)"}));
  // The reply text takes the last of the four lines and pushes "two" out; its 70 characters are
  // cut to 61 and "~".
  cs.replyText = std::string(70, 'x');
  Frame();
  EXPECT_EQ(logLines(), (std::vector<std::string>{"", "four", "five", std::string(61, 'x') + "~", "(none)"}));
  EXPECT_EQ(At(a, 0, yS + 90, dim), "Leave the Captain's chair to close");
}

TEST_F(Station, ArmrestShipClicksAndTheTwoPressRemove) {
  cs.armrestOpen = true;
  Load(test::kArmrestState);
  link.TestTakeQueued();
  const auto draw = Draw();
  // Looked up by position at each use, as all rows share the label "row".
  const auto row = [&](int i) { return rig.ui.Find("row").at(static_cast<std::size_t>(i)).id; };
  // The button's caption names the picked ship and changes to "SURE?", so it is found by the fixed
  // start of its label.
  const auto remove = [&]() -> test::ImGuiHarness::Item {
    for (const auto& it : rig.ui.Items())
      if (it.label.rfind("##pill_rm_", 0) == 0) return it;
    return {};
  };
  // Free ships that are ready are asked for; one still being built only says so.
  ASSERT_TRUE(rig.ui.ClickId(row(1), draw));
  EXPECT_EQ(link.TestTakeQueued(), (Queued{{"select", R"("ids":[74000002],"on":true)"}}));
  ASSERT_TRUE(rig.ui.ClickId(row(2), draw));
  // A ship still being built is not refused by the server: the station itself says so and sends
  // nothing.
  EXPECT_TRUE(link.TestTakeQueued().empty());
  EXPECT_EQ(cs.replyText, "Yard Hull 7 is still under construction.");
  Frame();
  EXPECT_EQ(At(Arm(), 6, 55 + 443 + 20 + 42, ui::canvas::Col(0xcfe3ff)), "Yard Hull 7 is still under construction.");
  // A fleet ship is picked (an id above 2^31 by its bit pattern) and backed; the remove button names it.
  EXPECT_EQ(remove().label, "##pill_rm_Remove ship (pick a fleet ship first)");
  ASSERT_TRUE(rig.ui.ClickId(row(4), draw));
  EXPECT_EQ(static_cast<std::uint32_t>(cs.pickedShip), 3000000000u);
  Frame();
  EXPECT_GT(Vertices(ui::canvas::Col(0x3a2410)), 0);
  EXPECT_EQ(remove().label, "##pill_rm_Remove Deep Hauler of the Outer Belt");
  // First press arms for five seconds and sends nothing; a second within them removes.
  ASSERT_TRUE(rig.ui.ClickId(remove().id, draw));
  EXPECT_TRUE(link.TestTakeQueued().empty());
  EXPECT_NEAR(cs.removeUntil, ImGui::GetTime() + 5, 0.1);
  Frame();
  EXPECT_EQ(remove().label, "##pill_rm_SURE? Remove Deep Hauler of the Outer Belt");
  EXPECT_EQ(Find("SURE? REMOVE DEEP HAULER OF THE OUTER BELT").at(0).col, ui::canvas::Col(0xffffff)) << "alarm";
  // 4.5 seconds are still inside the five, so this second press is the one that sends.
  rig.ui.Step(4.5f);
  Frame();
  rig.ui.Step(1.0f / 60);
  ASSERT_TRUE(rig.ui.ClickId(remove().id, draw));
  EXPECT_EQ(link.TestTakeQueued(), (Queued{{"remove", R"("ids":[3000000000],"sure":true)"}}));
  // A removal clears both the pick and the armed time, so a third press cannot remove anything.
  EXPECT_EQ(cs.pickedShip, 0);
  EXPECT_EQ(cs.removeUntil, 0);
  // After five seconds a press arms again instead of removing.
  ASSERT_TRUE(rig.ui.ClickId(row(4), draw));
  ASSERT_TRUE(rig.ui.ClickId(remove().id, draw));
  // 5.1 seconds are past the limit: the next frame disarms and the caption loses its "SURE?",
  // while the ship stays picked.
  rig.ui.Step(5.1f);
  Frame();
  rig.ui.Step(1.0f / 60);
  EXPECT_EQ(cs.removeUntil, 0);
  EXPECT_EQ(remove().label, "##pill_rm_Remove Deep Hauler of the Outer Belt");
  ASSERT_TRUE(rig.ui.ClickId(remove().id, draw));
  EXPECT_TRUE(link.TestTakeQueued().empty());
  EXPECT_GT(cs.removeUntil, 0);
  // Any pick or unpick disarms.
  ASSERT_TRUE(rig.ui.ClickId(row(0), draw));
  EXPECT_EQ(cs.pickedShip, 74000001);
  // The armed state must not pass to another ship, or one press would remove a ship that nobody
  // confirmed.
  EXPECT_EQ(cs.removeUntil, 0);
  ASSERT_TRUE(rig.ui.ClickId(remove().id, draw));
  EXPECT_GT(cs.removeUntil, 0);
  ASSERT_TRUE(rig.ui.ClickId(row(0), draw));
  EXPECT_EQ(cs.pickedShip, 0) << "the picked ship again unpicks it";
  EXPECT_EQ(cs.removeUntil, 0);
  EXPECT_TRUE(link.TestTakeQueued().empty());
  // Without "can" no row click does anything.
  std::string state = test::kArmrestState;
  // Ten characters are exactly "\"can\":true"; the rest of the state stays, so any difference in
  // behaviour comes from this member.
  state.replace(state.find("\"can\":true"), 10, "\"can\":false");
  Load(state);
  cs.replyText.clear();
  for (int i : {1, 2, 4}) ASSERT_TRUE(rig.ui.ClickId(row(i), draw));
  EXPECT_EQ(cs.pickedShip, 0);
  EXPECT_TRUE(cs.replyText.empty());
  // Set directly, since no click can pick a ship without "can"; the button must refuse all the
  // same.
  cs.pickedShip = 74000001;
  Frame();
  ASSERT_TRUE(rig.ui.ClickId(remove().id, draw));
  EXPECT_EQ(cs.removeUntil, 0) << "disabled without \"can\"";
  EXPECT_TRUE(link.TestTakeQueued().empty());
}

TEST_F(Station, ArmrestFleetsButtonsAndOrders) {
  cs.armrestOpen = true;
  Load(test::kArmrestState);
  link.TestTakeQueued();
  const auto draw = Draw();
  const ImVec2 a = Arm();
  const ImU32 plain = ui::canvas::Col(0x8aa0b8), lit = ui::canvas::Col(0x2a1200), off = ui::canvas::Col(0x4d6080);
  const struct {
    const char* label;
    ImU32 col;
  } fleets[] = {
      {"1 \xc2\xb7 1/6", plain}, {"2 \xc2\xb7 2/4", lit}, {"3", off}, {"4 \xc2\xb7 +", plain}, {"5 \xc2\xb7 3/6", off}};
  for (int i = 0; i < 5; ++i) {
    const auto t = Sized(fleets[i].label, 12);
    ASSERT_EQ(t.size(), 1u) << fleets[i].label;
    EXPECT_EQ(t[0].col, fleets[i].col) << fleets[i].label;
    EXPECT_EQ(rig.ui.Find("##pill_fl" + std::to_string(i + 1) + "_" + fleets[i].label).size(), 1u) << i;
  }
  ASSERT_TRUE(rig.ui.Click("4 \xc2\xb7 +", draw));
  ASSERT_TRUE(rig.ui.Click("3", draw));
  ASSERT_TRUE(rig.ui.Click("5 \xc2\xb7 3/6", draw));
  ASSERT_TRUE(rig.ui.Click("1 \xc2\xb7 1/6", draw));
  // Four clicks and two requests: 3 and 5 are locked.
  EXPECT_EQ(link.TestTakeQueued(), (Queued{{"fleet", R"("n":4)"}, {"fleet", R"("n":1)"}})) << "locked fleets refuse";
  // The selection line and the fleet buttons.
  EXPECT_EQ(At(a, 0, 55 + 197, ui::canvas::Col(0xffb347)), "selected on the scope: Resolute (nearest free)");
  EXPECT_EQ(Find("ADD SHIP").at(0).col, ui::canvas::Col(0x04121f)) << "lit: the selection can be added";
  const struct {
    const char* label;
    Queued sent;
  } buttons[] = {{"Add ship", {{"addship", ""}}},
                 {"All here", {{"all", ""}}},
                 {"Release fleet", {{"release", ""}}},
                 {"Release ALL", {{"release", R"("fleet":"all")"}}}};
  for (const auto& b : buttons) {
    ASSERT_TRUE(rig.ui.Click(b.label, draw));
    EXPECT_EQ(link.TestTakeQueued(), b.sent) << b.label;
  }
  // ORDERS: the fleet's rule lit, the target line after the second, the fleet line below.
  EXPECT_EQ(Find("FOLLOW ME").at(0).col, lit);
  EXPECT_EQ(Find("DEFEND ME").at(0).col, plain);
  EXPECT_EQ(At(a, 0, 55 + 343, ui::canvas::Col(0xff4d4d)), "target: Raider");
  // "Defend me" sits below the target line at 343, so that the line reads as part of "Attack my
  // target" above it.
  EXPECT_EQ(rig.ui.Find("##pill_o_Defend me").at(0).min.y, a.y + 55 + 356);
  EXPECT_EQ(rig.ui.Find("##pill_o_Defend friendly ship").at(0).min.y, a.y + 55 + 414);
  EXPECT_EQ(At(a, 0, 55 + 443, ui::canvas::Col(0x3ddc84)), "Fleet 2: 2/6 ships - Follow me");
  const struct {
    const char* label;
    const char* body;
  } orders[] = {{"##pill_o_Follow me", R"("code":"follow")"},
                {"##pill_o_Attack my target", R"("code":"attack")"},
                {"##pill_o_Defend me", R"("code":"defend")"},
                {"##pill_o_Fire at will", R"("code":"fire")"},
                {"##pill_o_Defend friendly ship", R"("code":"friend","friend":3000000001)"}};
  for (const auto& o : orders) {
    ASSERT_TRUE(rig.ui.Click(o.label, draw));
    EXPECT_EQ(link.TestTakeQueued(), (Queued{{"order", o.body}})) << o.label;
  }
  // Who may take orders: "can" and a fleet with ships; "Attack my target" also needs a locked target.
  const struct {
    const char* state;
    std::vector<bool> enabled;
    const char* fleet;
  } cases[] = {
      {R"({"can":true,"tf":{"n":0,"roe":"follow"},"target":{"name":"x"}})",
       {false, false, false, false, false},
       "Fleet 1 is empty - click ships above"},
      {R"({"can":true,"tf":{"no":3,"n":2,"label":"Hold"},"target":"x"})",
       {true, false, true, true, true},
       "Fleet 3: 2/6 ships - Hold"},
      {R"({"can":false,"tf":{"n":2},"target":{}})", {false, false, false, false, false}, "Fleet 1: 2/6 ships - "},
      {R"({"can":true,"tf":{"n":"2","no":4}})",
       {false, false, false, false, false},
       "Fleet 4 is empty - click ships above"},
      {R"({"can":true,"tf":[1],"fleet_size":8})",
       {false, false, false, false, false},
       "Fleet 1 is empty - click ships above"},
      {R"({"can":true,"tf":{"n":1.5,"no":"2"},"fleet_size":8})",
       {true, false, true, true, true},
       "Fleet 1: 1/8 ships - "},
  };
  for (const auto& c : cases) {
    Load(c.state);
    const char* pills[] = {"FOLLOW ME", "ATTACK MY TARGET", "DEFEND ME", "FIRE AT WILL", "DEFEND FRIENDLY SHIP"};
    for (int i = 0; i < 5; ++i) {
      bool found = false;
      // The armrest's pills lie left of 360 and are drawn in a larger size, which separates "Fire
      // at will" from the station's pill of the same name.
      for (const auto& t : Find(pills[i]))
        if (t.pos.x < a.x + 360 && t.size > 13) {  // the armrest's, not SHIP COMMANDS' "Fire at will"
          found = true;
          EXPECT_EQ(t.col != off, c.enabled[static_cast<std::size_t>(i)]) << c.state << " " << pills[i];
        }
      EXPECT_TRUE(found) << pills[i];
    }
    EXPECT_EQ(At(a, 0, 40 + 443, ui::canvas::Col(0x3ddc84)), c.fleet) << c.state;
  }
  EXPECT_EQ(At(a, 0, 40 + 343, ui::canvas::Col(0x6f88aa)), "no target locked (Conn / Tactical scope)");
  // "Defend friendly ship" with nobody to defend sends nothing and says so.
  for (const char* friends : {"[]", "{}", "7"}) {
    Load(std::string(R"({"can":true,"tf":{"n":1},"friends":)") + friends + "}");
    // Cleared each time, so that the reply found afterwards comes from this click.
    cs.replyText.clear();
    link.TestTakeQueued();
    ASSERT_TRUE(rig.ui.Click("##pill_o_Defend friendly ship", draw));
    EXPECT_TRUE(link.TestTakeQueued().empty()) << friends;
    EXPECT_EQ(cs.replyText, "No friendly ship in this system.") << friends;
  }
  Frame();
  EXPECT_EQ(At(a, 6, 40 + 443 + 20, ui::canvas::Col(0xcfe3ff)), "No friendly ship in this system.");
}

TEST_F(Station, SteadyFrameAllocatesNothing) {
  // Two passes, first with the link's demo state and then with the full fixture; *full is the
  // string's first character, 0 for the empty one.
  for (const char* full : {"", test::kFullStation}) {
    link.Demo();
    if (*full) link.TestStore("station", full);
    link.TestStore("ship_cmd", R"({"reply":["Aye"]})");
    // A notice, a reply and a flashing command are set up so that the frames counted go through
    // those branches too.
    cs.notice = "shown";
    cs.lastCmd = "red";
    cs.lastCmdTime = ImGui::GetTime();
    rig.ui.Frames(10, [&] { cs.Draw(rig.session, link, 1.0f, &open); });  // warm-up
    ASSERT_EQ(cs.stateReply.json["ship"].str(), "Pegasus");
    // Makes sure that the intended content is on screen; frames that draw nothing would pass for
    // the wrong reason.
    ASSERT_TRUE(Drawn(*full ? "Ghost Ship" : "RES Marauder"));
    // Recording texts and items allocates in the harness itself, so it is off while the count
    // runs, with one more frame before counting starts.
    rig.ui.Record(false);
    Frame();
    test::g_newCount = 0;
    test::g_countNew = true;
    rig.ui.Frames(5, [&] { cs.Draw(rig.session, link, 1.0f, &open); });
    // Counting stops before the expectation, since gtest may allocate as well.
    test::g_countNew = false;
    rig.ui.Record(true);
    EXPECT_EQ(test::g_newCount.load(), 0) << (*full ? "full fixture" : "demo");
  }
}

TEST_F(Station, SteadyRightColumnAndArmrestAllocateNothing) {
  const ImVec2 o = ScaleOne();
  link.TestStore("station", test::kArmrestState);
  link.TestStore("sensors", test::kSensorsMap);
  link.TestStore("sysinfo", test::kSysinfoOdd);
  // Every optional part is switched on: details, route, target, a choice in the course list, an
  // armed removal and a long reply.
  cs.armrestOpen = true;
  cs.selSys = 101;
  cs.courseTarget = 102;
  cs.coursePick = 103;
  cs.picks = {101, 108, 106};
  cs.pickedShip = static_cast<std::int32_t>(3000000000u);
  // Far enough ahead that the removal stays armed for all the frames, so the "SURE?" caption is
  // built in each of them.
  cs.removeUntil = ImGui::GetTime() + 100;
  cs.replyText = "Aye, Captain - the fleet is taking station on us now, all six of them.";
  const ImVec2 wolf = MapAt(o, 40, 25, 15);
  rig.ui.Mouse(wolf.x, wolf.y);
  rig.ui.Frames(10, Draw());
  ASSERT_TRUE(Drawn("Wolf 359")) << "hovered";
  ASSERT_TRUE(Drawn("Fleet 2: 2/6 ships - Follow me"));
  ASSERT_TRUE(Drawn("fleet: , , 0, 0, 0, -2, %s%n"));
  rig.ui.Record(false);
  Frame();
  test::g_newCount = 0;
  test::g_countNew = true;
  rig.ui.Frames(5, Draw());
  test::g_countNew = false;
  rig.ui.Record(true);
  EXPECT_EQ(test::g_newCount.load(), 0);
}

TEST_F(Station, HostileRepliesDrawWithoutFault) {
  Frame();
  for (const char* text :
       {kFullState, "{}", kWrongKinds, test::kFullStation, test::kBareReadouts, test::kWrongContacts}) {
    net::Json root;
    ASSERT_TRUE(net::Json::Parse(text, root));
    int n = 0;
    // Each variant is the reply with something in it changed, and where names the place. The loop
    // looks for crashes and for failed checks in the harness, not for particular texts.
    test::ForEachVariant(root, [&](const std::string& where, const net::Json& v) {
      ++n;
      // Every third variant has contact 500 selected, so both the player's choice and the server's
      // are followed through damaged contacts.
      cs.selId = n % 3 == 0 ? 500 : 0;
      rig.ui.Frame([&] {
        ui::canvas::Push();
        cs.Station(rig.session, link, 1.0f, v);
        ui::canvas::Pop();
        (void)cs.IsSelected(cs.Selected(v["station"]));
        (void)ui::CommandStation::Can(v);
      });
      // HasFailure stays true once anything has failed, so the first place reported is the one to
      // look at.
      if (HasFailure()) ADD_FAILURE() << where;
    });
    // Guards against a variant generator that yields next to nothing, which would let the test
    // pass unnoticed.
    EXPECT_GT(n, 8) << text;
  }
  // The right column with hostile "sensors" and "sysinfo" replies (a star hovered, systems selected, targeted and
  // picked), and the armrest with hostile states.
  cs.selId = 0;
  cs.armrestOpen = true;
  cs.selSys = 101;
  cs.courseTarget = 200;
  cs.coursePick = 102;
  cs.picks = {101, 103, 0};
  cs.pickedShip = 74000001;
  cs.notice = "shown";
  // Taken from the last frame drawn; the pointer then rests on the map's centre, so the hover code
  // runs on the damaged replies as well.
  const ImVec2 o = Origin();
  rig.ui.Mouse(o.x + 996, o.y + 209);
  std::uint64_t seq = 0;
  const struct {
    const char* text;
    int slot;  // 0 sensors, 1 sysinfo, 2 state
  } more[] = {{test::kSensorsMap, 0},
              {test::kSysinfoAster, 1},
              {test::kSysinfoOdd, 1},
              {test::kSysinfoUnknown, 1},
              {test::kArmrestState, 2}};
  static const net::Json null;
  for (const auto& m : more) {
    net::Json root;
    ASSERT_TRUE(net::Json::Parse(m.text, root));
    int n = 0;
    test::ForEachVariant(root, [&](const std::string& where, const net::Json& v) {
      ++n;
      // Put straight into the station's held replies, as the variants exist as trees and not as
      // text. A new sequence number for each tells it from the one before.
      if (m.slot == 0) cs.sensorsReply = {"sensors", v, ++seq};
      if (m.slot == 1) cs.sysinfoReply = {"sysinfo", v, ++seq};
      // The right column gets its data from the held replies, so the state itself can be null
      // there; for the armrest the variant is the state.
      const net::Json& state = m.slot == 2 ? v : null;
      rig.ui.Frame([&] {
        ui::canvas::Push();
        if (m.slot == 2)
          cs.Armrest(rig.session, link, 1.0f, state);
        else
          cs.Station(rig.session, link, 1.0f, state);
        ui::canvas::Pop();
      });
      if (HasFailure()) ADD_FAILURE() << where;
    });
    EXPECT_GT(n, 8) << m.text;
  }
  // Drops the last damaged replies, so that the frames below draw from empty ones and a failure
  // there belongs to the "order" replies.
  cs.sensorsReply = {};
  cs.sysinfoReply = {};
  // "op" replies with each hostile value JSON text can carry as their "reply" or one of its lines.
  for (const auto& [name, v] : test::HostileValues()) {
    // These two have no JSON text; the names of the others are their JSON text and are spliced in
    // as they stand.
    if (name == "nan" || name == "inf") continue;
    cs.replyText = "kept";
    link.TestStore("order", "{\"reply\":" + name + "}");
    Frame();
    EXPECT_EQ(cs.replyText, "") << name;
    link.TestStore("order", "{\"reply\":[\"a\"," + name + "]}");
    Frame();
    // The only string among these values is kept as a line, percent signs and all; any other value
    // leaves its line empty after "a".
    EXPECT_EQ(cs.replyText, name == "\"%s%n\"" ? "a\n%s%n" : "a\n") << name;
  }
  // Drawing alone must never send an order, whatever the replies contain.
  EXPECT_EQ(link.TestTakeQueued().size(), 0u);
}

}  // namespace
