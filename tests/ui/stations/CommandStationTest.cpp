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
    const auto t = Find(c.text);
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
  const auto t = Find("TARGET");
  ASSERT_EQ(t.size(), 1u);
  EXPECT_FLOAT_EQ(t[0].size, 26.8f);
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

TEST_F(Station, SteadyFrameAllocatesNothing) {
  link.Demo();
  link.TestStore("ship_cmd", R"({"reply":["Aye"]})");
  cs.notice = "shown";
  rig.ui.Frames(10, [&] { cs.Draw(rig.session, link, 1.0f, &open); });  // warm-up
  ASSERT_EQ(cs.stateReply.json["ship"].str(), "Pegasus");
  rig.ui.Record(false);
  Frame();
  test::g_newCount = 0;
  test::g_countNew = true;
  rig.ui.Frames(5, [&] { cs.Draw(rig.session, link, 1.0f, &open); });
  test::g_countNew = false;
  rig.ui.Record(true);
  EXPECT_EQ(test::g_newCount.load(), 0);
}

TEST_F(Station, HostileRepliesDrawWithoutFault) {
  Frame();
  for (const char* text : {kFullState, "{}", kWrongKinds}) {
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
