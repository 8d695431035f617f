// The command station headless: its request bodies, its small operations, the per-frame take-in of the link's
// replies and the scope it hands the link, the window's header row, headings and fit, a steady frame without heap
// allocations, and hostile replies.
#include "ui/stations/CommandStation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "imgui_internal.h"
#include "net/SideLink.h"
#include "tests/support/CountingNew.h"
#include "tests/support/JsonVariants.h"
#include "tests/support/WindowRig.h"
#include "tests/ui/stations/StationFixtures.h"
#include "ui/stations/Canvas.h"
#include "ui/stations/FleetMessages.h"

namespace {

using Queued = std::vector<std::pair<std::string, std::string>>;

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
    std::vector<test::ImGuiHarness::Drawn> out;
    for (const auto& t : Find(text))
      if (std::abs(t.size - size) < 0.01f) out.push_back(t);
    return out;
  }
  // A text drawn with this start, or empty.
  std::string Starting(const std::string& start) {
    for (const auto& t : rig.ui.Texts())
      if (t.text.rfind(start, 0) == 0) return t.text;
    return std::string();
  }
  // The canvas origin and scale, from the first heading at (0, 28), size 13.4.
  ImVec2 Origin(float* scale = nullptr) {
    const auto t = Find("SHORT RANGE SENSORS");
    if (t.empty()) return ImVec2(-1, -1);
    const float k = t[0].size / 13.4f;
    if (scale) *scale = k;
    return ImVec2(t[0].pos.x, t[0].pos.y - 28 * k);
  }

  // A "station" reply, then a frame.
  void Load(const std::string& text) {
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
    ImGui::SetWindowSize(kWindow, ImVec2(w->Size.x + 1160 - 1160 * k, 780));
    Frame();
    Frame();
    const ImVec2 o = Origin(&k);
    EXPECT_FLOAT_EQ(k, 1);
    return o;
  }
  auto Draw() {
    return [&] { cs.Draw(rig.session, link, 1.0f, &open); };
  }
  // The last frame's vertices of this colour (packed) and the box round them.
  int Vertices(ImU32 col, ImVec2* lo = nullptr, ImVec2* hi = nullptr) {
    int n = 0;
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
    for (const auto& t : rig.ui.Texts())
      if (t.col == col && std::abs(t.pos.x - (o.x + x)) < 0.05f && std::abs(t.pos.y - (o.y + y)) < 0.05f) return t.text;
    return "(none)";
  }

  test::WindowRig rig;
  net::SideLink link;
  ui::CommandStation cs;
  bool open = true;
};

TEST(StationMessages, EveryRequestBody) {
  using namespace ui::fc;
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
  net::SideLink link;
  Send(link, ShipCmd("red"));
  EXPECT_EQ(link.TestTakeQueued(), (Queued{{"ship_cmd", R"("code":"red")"}}));
}

TEST(StationMessages, SplicedNamesLoseControlBytes) {
  EXPECT_EQ(ui::fc::Spliced("target ", "Red\nDawn\t\x01!"), "target Red Dawn  !");
  EXPECT_EQ(ui::fc::Spliced("hail ", "Caf\xc3\xa9"), "hail Caf\xc3\xa9");
}

TEST(StationMessages, ReadingConventions) {
  net::Json j;
  ASSERT_TRUE(net::Json::Parse(
      R"({"a":3000000000,"b":-1,"c":4294967296,"d":1e300,"e":true,"f":"7","g":2.9,"h":-2147483648,"i":2147483648})",
      j));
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

TEST_F(Station, RouteToggleKeepsFiveInPickOrder) {
  for (int s : {11, 12, 13, 14, 15}) cs.RouteToggle(s);
  cs.RouteToggle(16);
  EXPECT_EQ(cs.picks, (std::vector<std::int32_t>{11, 12, 13, 14, 15}));
  EXPECT_EQ(cs.notice, "The route is full (5 stars).");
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
  cs.replyText = "Resolute is still under construction.";
  Frame();
  Frame();
  EXPECT_EQ(cs.replyText, "Resolute is still under construction.") << "the same reply is not taken in again";
  link.TestStore("sysinfo", R"({"ok":true,"name":"Sirius"})");
  Frame();
  EXPECT_EQ(cs.replyText, "Resolute is still under construction.") << "a sysinfo reply is no order's answer";
  EXPECT_EQ(cs.sysinfoReply.json["name"].str(), "Sirius");
  link.TestStore("station_order", R"({"reply":["a",7,"c"]})");
  Frame();
  EXPECT_EQ(cs.replyText, "a\n\nc");
  for (const char* other : {R"({"reply":"Aye"})", R"({"reply":3})", R"({})", R"({"reply":[]})",
                            R"({"reply":{"0":"x"}})", R"({"reply":null})"}) {
    cs.replyText = "kept";
    link.TestStore("order", other);
    Frame();
    EXPECT_EQ(cs.replyText, "") << other;
  }
}

TEST_F(Station, SelectionTravelsForThirtySecondsAsUnsigned) {
  net::Json j;
  ASSERT_TRUE(net::Json::Parse(kFullState, j));
  const net::Json& far = j["station"]["contacts"][1];
  Frame();
  cs.Select(link, ui::fc::Id(far["id"]));
  EXPECT_EQ(link.TestTakeQueued(), (Queued{{"station", ""}}));
  EXPECT_EQ(link.scope.load(), 3000000000u);
  EXPECT_EQ(link.scope_p.load(), 99);
  EXPECT_TRUE(cs.IsSelected(far));
  EXPECT_FALSE(cs.IsSelected(j["station"]["contacts"][0])) << "the server's own choice gives way to the captain's";
  EXPECT_EQ(&cs.Selected(j["station"]), &far);
  EXPECT_EQ(ui::fc::StationOrder("helm", "dock with x", static_cast<std::uint32_t>(cs.selId)).body,
            R"("dept":"helm","text":"dock with x","sel":3000000000)");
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
  cs.selId = 0;
  EXPECT_EQ(&cs.Selected(j["station"]), &j["station"]["contacts"][0]) << "the server's \"sel\"";
}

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
  EXPECT_TRUE(Drawn("")) << "an empty header line";
  // The window at its first-use place and size on 1280 x 800.
  ImGuiWindow* w = ImGui::FindWindowByName(kWindow);
  ASSERT_NE(w, nullptr);
  EXPECT_FLOAT_EQ(w->Pos.x, 12);
  EXPECT_FLOAT_EQ(w->Pos.y, 56);
  EXPECT_NEAR(w->Size.x, (800 - 124) / 0.566f, 1);
  EXPECT_NEAR(w->Size.y, 720, 1);
  EXPECT_TRUE(link.station.load());
  EXPECT_EQ(link.scope.load(), 0u);
  EXPECT_TRUE(open) << "the open flag is the shell's";
}

TEST_F(Station, FleetCommandPillTogglesTheArmrest) {
  Frame();
  ASSERT_TRUE(rig.ui.Click("Fleet command", [&] { cs.Draw(rig.session, link, 1.0f, &open); }));
  EXPECT_TRUE(cs.armrestOpen);
  Frame();
  EXPECT_EQ(Find("FLEET COMMAND").at(0).col, ui::canvas::Col(0x2a1200)) << "lit";
  ASSERT_TRUE(rig.ui.Click("Fleet command", [&] { cs.Draw(rig.session, link, 1.0f, &open); }));
  EXPECT_FALSE(cs.armrestOpen);
}

TEST_F(Station, NoticeLastsSixSeconds) {
  Frame();
  cs.notice = "Helm: set course for Sirius";
  cs.noticeTime = 0;
  Frame();
  const double shown = cs.noticeTime;
  EXPECT_GT(shown, 0);
  rig.ui.Step(5.9f);
  Frame();
  EXPECT_EQ(cs.notice, "Helm: set course for Sirius");
  cs.notice = "another";  // a new text keeps the first start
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
  const float k = foot[0].size / 11.6f;
  ImGui::SetWindowSize(kWindow, ImVec2(2400 + 2320 - 1160 * k, 1700));
  Frame();
  Frame();
  float k2 = 0;
  const ImVec2 o = Origin(&k2);
  EXPECT_FLOAT_EQ(k2, 2);
  const auto t = Sized("TARGET", 26.8f);  // not the selection row's "Target" pill
  ASSERT_EQ(t.size(), 1u);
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
  std::snprintf(b, sizeof b, R"({"id":%d,"name":"%s","kind":"%s","dx":%.17g,"dz":%.17g})", id, name, kind, dx, dz);
  return b;
}

std::string WithContacts(const std::vector<std::string>& contacts) {
  std::string s = R"({"can":true,"station":{"contacts":[)";
  for (std::size_t i = 0; i < contacts.size(); ++i) s += (i ? "," : "") + contacts[i];
  return s + "]}}";
}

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
  EXPECT_NEAR((o.x + 180) - (far[0].pos.x - 8), 4 * 2 * cs.srZoom * R, 0.01);
  EXPECT_NEAR((o.x + 180 - (far[0].pos.x - 8)) / R, 0.87, 0.001);
  EXPECT_EQ(Starting("3 contacts "), "3 contacts \xc2\xb7 wheel = zoom \xc2\xb7 click = select");
}

TEST_F(Station, WheelStepsClampAndShiftTurnsOnly) {
  const ImVec2 o = ScaleOne();
  const ImVec2 inside(o.x + 250, o.y + 300);
  const struct { float from, wheel, to; } cases[] = {{40000, 1, 50000}, {0.025f, -1, 0.02f}, {2, 1, 3}, {3, -1, 2}};
  for (const auto& c : cases) {
    cs.srAuto = false;
    cs.srZoom = c.from;
    rig.ui.Mouse(inside.x, inside.y);
    Frame();
    cs.srZoom = c.from;
    rig.ui.Wheel(c.wheel);
    Frame();
    EXPECT_FLOAT_EQ(cs.srZoom, c.to) << c.from;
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
  link.TestTakeQueued();
  const auto draw = Draw();
  const auto still = [&] {
    cs.srAuto = false;
    cs.srZoom = 0.5f;
  };
  still();
  Frame();
  EXPECT_EQ(Label("Corner").size(), 1u) << "inside the box beyond the outer ring";
  EXPECT_TRUE(Label("Beyond").empty()) << "outside the box";
  EXPECT_EQ(Label("Alpha").size(), 1u);
  EXPECT_TRUE(Label("Bravo").empty()) << "the earlier label wins";
  const ImVec2 p(o.x + 180, o.y + 209);  // the centre (the mouse has whole pixels)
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
  net::Json& bad = j.members[1].second.members[0].second.items[2];
  for (double v : {std::nan(""), HUGE_VAL, -HUGE_VAL, 1e300}) {
    for (auto& m : bad.members)
      if (m.first == "dx" || m.first == "dz") m.second.num = v;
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
    const float y = 396 + 20.0f * c.row + 3;
    EXPECT_EQ(At(o, 8, y, ui::canvas::Col(c.kind)), c.letter) << c.row;
    EXPECT_EQ(At(o, 36, y, ui::canvas::Col(c.kind)), c.name) << c.row;
    EXPECT_EQ(At(o, 210, y, grey), c.range) << c.row;
    if (c.hullCol) { EXPECT_EQ(At(o, 316, y, ui::canvas::Col(c.hullCol)), c.hull) << c.row; }
  }
  for (const auto& t : rig.ui.Texts())
    EXPECT_FALSE(std::abs(t.pos.y - (o.y + 419)) < 0.05f && t.pos.x > o.x + 300 && t.pos.x < o.x + 360) << t.text;
  EXPECT_EQ(Find("Deep Hauler").size(), 1u) << "the twelfth is on the scope only";
  // The server's "sel" lights the second row, while TARGET shows the locked target.
  ImVec2 lo, hi;
  ASSERT_GT(Vertices(ui::canvas::Col(0x3a2410), &lo, &hi), 0);
  EXPECT_NEAR(lo.y, o.y + 416, 0.6f);
  EXPECT_NEAR(hi.y, o.y + 436, 0.6f);
  EXPECT_EQ(At(o, 386, 50, ui::canvas::Col(0xff4d4d)), "Ghost Ship");
  EXPECT_EQ(At(o, 248, 594, ui::canvas::Col(0xff4d4d)), "lock: Ghost Ship");
  // A row click selects its contact; TARGET follows.
  link.TestTakeQueued();
  rig.ui.Click(o.x + 100, o.y + 396 + 20 * 5 + 10, Draw());
  EXPECT_EQ(cs.selId, 14);
  EXPECT_EQ(link.TestTakeQueued(), (Queued{{"station", ""}}));
  EXPECT_EQ(link.scope.load(), 14u);
  Frame();
  EXPECT_EQ(At(o, 386, 50, ui::canvas::Col(0x3ddc84)), "Vindicator");
  EXPECT_EQ(At(o, 386, 74, ui::canvas::Col(0x8aa6c8)), "FLEET \xc2\xb7 range 300000 km \xc2\xb7 not locked");
}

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
  EXPECT_EQ(At(o, 386, 74, ui::canvas::Col(0x8aa6c8)),
            "HOSTILE \xc2\xb7 Wraith \xc2\xb7 range 2.5 M km \xc2\xb7 bearing -12\xc2\xb0 \xc2\xb7 5 weapon mounts "
            "\xc2\xb7 LOCKED");
  // Hull and three shields: four bars of (420 - 12) / 4 = 102 units, labels 4 units in.
  const ImU32 white = ui::canvas::Col(0xffffff);
  const float ty = 106 + (20 - 12.2f) / 2 - 1;
  EXPECT_EQ(At(o, 390, ty, white), "HULL");
  EXPECT_EQ(At(o, 390 + 106, ty, white), "FWD");
  EXPECT_EQ(At(o, 390 + 212, ty, white), "AFT");
  EXPECT_EQ(At(o, 390 + 318, ty, white), "PORT");
  cs.selId = 7;
  Frame();
  EXPECT_EQ(
      At(o, 386, 74, ui::canvas::Col(0x8aa6c8)),
      "HOSTILE \xc2\xb7 Raptor \xc2\xb7 range 1.5 M km \xc2\xb7 bearing 34\xc2\xb0 \xc2\xb7 captain Vex \xc2\xb7 3 "
      "weapon mounts \xc2\xb7 ~")
      << "cut to 90 bytes";
  // Wrong kinds and hostile numbers: a bearing of 1e300 or NaN reads 0, the weapons too.
  Load(R"({"station":{"target":{"kind":"h\u00e9","bearing":1e300,"weapons":-1e300,"range_km":1e7,"cls":"",
    "who":"","target":1}}})");
  EXPECT_EQ(At(o, 386, 74, ui::canvas::Col(0x8aa6c8)),
            "H\xc3\xa9 \xc2\xb7 range 10.0 M km \xc2\xb7 bearing 0\xc2\xb0 \xc2\xb7 0 weapon mounts \xc2\xb7 LOCKED");
  Load("{}");
  EXPECT_TRUE(Drawn("no contact selected"));
  EXPECT_TRUE(Drawn("click a contact on the scope - LOCK TARGET sends it to Tactical, ADD TO FLEET to Fleet Command"));
}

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
  Load("{}");
  for (const auto& m : more) {
    ASSERT_TRUE(rig.ui.Click(m.label, Draw()));
    EXPECT_TRUE(link.TestTakeQueued().empty()) << m.label;
  }
}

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
  Load(R"({"station":{"contacts":[{"id":7,"name":"Raider","kind":"station"},{"id":9,"target":true}]}})");
  link.TestTakeQueued();
  for (const char* b : {"Target", "Swap sel/lock", "Dock"}) {
    ASSERT_TRUE(rig.ui.Click(b, Draw()));
    EXPECT_TRUE(link.TestTakeQueued().empty()) << b;
  }
  EXPECT_TRUE(cs.replyText.empty());
  EXPECT_EQ(Starting("lock"), "lock: ") << "a locked target without a name";
}

TEST_F(Station, ShipStatusRows) {
  const ImVec2 o = ScaleOne();
  const ImU32 white = ui::canvas::Col(0xffffff), line = ui::canvas::Col(0x8aa6c8);
  const float ty = (20 - 12.2f) / 2 - 1;
  // Power only: one 428 bar at y 220, the line at 244.
  Load(test::kBareReadouts);
  EXPECT_EQ(At(o, 386, 220 + ty, white), "POWER");
  const auto v = Find("80%");
  ASSERT_EQ(v.size(), 5u);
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
  for (const auto& l : lines) {
    Load(std::string(R"({"station":{"readouts":)") + l.readouts + "}}");
    EXPECT_EQ(At(o, 382, 220, line), l.text) << l.readouts;
  }
}

TEST_F(Station, ShipCommandsFlashOnTheInterfaceClock) {
  const ImVec2 o = ScaleOne();
  Load(test::kFullStation);
  const ImU32 outline = IM_COL32(0xe2, 0x47, 0x3a, 200);
  // Outline vertices within a pill's bounds.
  const auto ring = [&](const char* label) {
    const auto it = rig.ui.Find(label);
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
  const auto look = [&](const char* text) {
    for (const auto& t : Find(text))
      if (std::abs(t.size - 12) < 0.01f) return t.col;
    return ImU32(0);
  };
  const ImU32 plain = ui::canvas::Col(0x8aa0b8);
  link.TestTakeQueued();
  ASSERT_TRUE(rig.ui.Click("Red alert", Draw()));
  Frame();
  EXPECT_EQ(link.TestTakeQueued(), (Queued{{"ship_cmd", R"("code":"red")"}}));
  EXPECT_EQ(cs.lastCmd, "red");
  EXPECT_EQ(look("RED ALERT"), ui::canvas::Col(0xffffff)) << "alarm";
  EXPECT_EQ(ring("Red alert"), 0) << "no outline while it flashes";
  EXPECT_GT(ring("Defend the ship"), 0);
  rig.ui.Step(0.3f);
  ASSERT_TRUE(rig.ui.Click("Shields up", Draw()));
  Frame();
  EXPECT_EQ(link.TestTakeQueued(), (Queued{{"ship_cmd", R"("code":"shields_up")"}}));
  EXPECT_EQ(look("SHIELDS UP"), ui::canvas::Col(0x04121f)) << "lit";
  EXPECT_EQ(look("RED ALERT"), plain);
  EXPECT_GT(ring("Red alert"), 0);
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
  for (const auto& t : rig.ui.Texts())
    disabled += t.pos.y > o.y + 318 && t.pos.y < o.y + 444 && t.col == ui::canvas::Col(0x4d6080);
  EXPECT_EQ(disabled, 20);
  EXPECT_EQ(look("DISTRESS CALL"), ui::canvas::Col(0x4d6080));
  EXPECT_EQ(Vertices(outline), 0);
  ASSERT_TRUE(rig.ui.Click("Fire at will", Draw()));
  EXPECT_TRUE(link.TestTakeQueued().empty());
  EXPECT_EQ(cs.lastCmd, "distress");
}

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
    std::vector<std::string> out;
    bool in = false;
    for (const auto& it : rig.ui.Items()) {
      if (in && it.label.find("##off") != std::string::npos) break;  // the buttons after it
      if (in && it.label != "Debug##Default") out.push_back(it.label);
      in = in || (it.label.empty() && !it.disabled);
      if (!in) out.clear();
    }
    return out;
  };
  // Tactical: the listed entries that carry an order, then the contact orders about the TARGET object.
  ASSERT_TRUE(rig.ui.Click("TACTICAL", Draw()));
  EXPECT_EQ(labels(),
            (std::vector<std::string>{"Report", "Report", "", "Target selected contact", "Fire on selected contact"}));
  const auto reports = rig.ui.Find("Report");
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_NE(reports[0].id, reports[1].id);
  link.TestTakeQueued();
  ASSERT_TRUE(rig.ui.ClickId(reports[1].id, Draw()));
  EXPECT_EQ(link.TestTakeQueued(), (Queued{{"station_order", R"("dept":"tactical","text":"report fully")"}}));
  ASSERT_TRUE(rig.ui.Click("TACTICAL", Draw()));
  ASSERT_TRUE(rig.ui.ClickId(rig.ui.Find("Report").at(0).id, Draw()));
  EXPECT_EQ(link.TestTakeQueued(), (Queued{{"station_order", R"("dept":"tactical","text":"report")"}}));
  ASSERT_TRUE(rig.ui.Click("TACTICAL", Draw()));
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
  EXPECT_EQ(rig.ui.Text(Draw()).find("no orders known yet"), std::string::npos);
  EXPECT_TRUE(labels().empty());
  EXPECT_TRUE(link.TestTakeQueued().empty());
}

TEST_F(Station, RepliesBoxWrapsAndClips) {
  const ImVec2 o = ScaleOne();
  Frame();
  EXPECT_EQ(At(o, 382, 556, ui::canvas::Col(0x6f88aa)), "officer replies appear here");
  std::string lines;
  for (int i = 0; i < 40; ++i)
    lines += std::string(i ? "," : "") + "\"Aye, Captain. %s%n Line " + std::to_string(i) + "\"";
  link.TestStore("station_order", "{\"reply\":[" + lines + "]}");
  Frame();
  ASSERT_FALSE(cs.replyText.empty());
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

TEST_F(Station, SteadyFrameAllocatesNothing) {
  for (const char* full : {"", test::kFullStation}) {
    link.Demo();
    if (*full) link.TestStore("station", full);
    link.TestStore("ship_cmd", R"({"reply":["Aye"]})");
    cs.notice = "shown";
    cs.lastCmd = "red";
    cs.lastCmdTime = ImGui::GetTime();
    rig.ui.Frames(10, [&] { cs.Draw(rig.session, link, 1.0f, &open); });  // warm-up
    ASSERT_EQ(cs.stateReply.json["ship"].str(), "Pegasus");
    ASSERT_TRUE(Drawn(*full ? "Ghost Ship" : "RES Marauder"));
    rig.ui.Record(false);
    Frame();
    test::g_newCount = 0;
    test::g_countNew = true;
    rig.ui.Frames(5, [&] { cs.Draw(rig.session, link, 1.0f, &open); });
    test::g_countNew = false;
    rig.ui.Record(true);
    EXPECT_EQ(test::g_newCount.load(), 0) << (*full ? "full fixture" : "demo");
  }
}

TEST_F(Station, HostileRepliesDrawWithoutFault) {
  Frame();
  for (const char* text :
       {kFullState, "{}", kWrongKinds, test::kFullStation, test::kBareReadouts, test::kWrongContacts}) {
    net::Json root;
    ASSERT_TRUE(net::Json::Parse(text, root));
    int n = 0;
    test::ForEachVariant(root, [&](const std::string& where, const net::Json& v) {
      ++n;
      cs.selId = n % 3 == 0 ? 500 : 0;
      rig.ui.Frame([&] {
        ui::canvas::Push();
        cs.Station(rig.session, link, 1.0f, v);
        ui::canvas::Pop();
        (void)cs.IsSelected(cs.Selected(v["station"]));
        (void)ui::CommandStation::Can(v);
      });
      if (HasFailure()) ADD_FAILURE() << where;
    });
    EXPECT_GT(n, 8) << text;
  }
  // "op" replies with each hostile value JSON text can carry as their "reply" or one of its lines.
  for (const auto& [name, v] : test::HostileValues()) {
    if (name == "nan" || name == "inf") continue;
    cs.replyText = "kept";
    link.TestStore("order", "{\"reply\":" + name + "}");
    Frame();
    EXPECT_EQ(cs.replyText, "") << name;
    link.TestStore("order", "{\"reply\":[\"a\"," + name + "]}");
    Frame();
    EXPECT_EQ(cs.replyText, name == "\"%s%n\"" ? "a\n%s%n" : "a\n") << name;
  }
  EXPECT_EQ(link.TestTakeQueued().size(), 0u);
}

}  // namespace
