// The event pump and the held keys in the real program, in the world of a fake server on a loopback address of
// its own and a flat ground map: a scripted right-click on the ground and W held in the regular look both make the
// server receive walk orders (113); the terminal window opened by its service takes clicks, a bound key chord and
// Escape; the device and repair windows opened by their services show their states and send actions; the deck map
// draws the plans the service sends, polls the position while the map shows and walks on a double-click.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "core/Json.h"
#include "tests/support/FakeServer.h"
#include "tests/support/FakeSideService.h"
#include "tests/support/Program.h"
#include "tests/support/WorldFixtures.h"
#include "tests/support/WorldRun.h"
#include "tests/ui/windows/DeckMapFixtures.h"
#include "tests/ui/windows/DeviceFixtures.h"

namespace {

using test::FakeServer;
using test::kStretch;

class EndToEndInput : public test::WorldRun {
 protected:
  // Starts the program with a flat map, in the regular look or the classic one.
  void Start(const std::string& name, bool regular, const std::vector<std::string>& extra) {
    std::vector<std::pair<std::string, std::string>> files;
    if (regular) files.push_back({"data/no_classic.txt", ""});
    WorldRun::Start(name, {}, files, extra);
  }
  bool LogHas(const std::vector<std::string>& texts) { return WorldRun::LogHas(texts, 180); }
  std::vector<FakeServer::Got> Walks() const { return Received(113, 16); }
};

TEST_F(EndToEndInput, RightClickOnTheGroundSendsAWalk) {
  // Right-clicks in the middle of the picture every two seconds: some fall into the world, however long the way
  // there takes.
  std::string keys;
  for (int t = 2; t <= 120; t += 2) keys += (keys.empty() ? "" : ",") + std::to_string(t) + ":=mouse R 400 250 1";
  Start("rightclick", false, {"--keys", keys});
  ASSERT_TRUE(LogHas({"Session: In the world: Ada Vance", "STAT: pos 6400,6400", "TESTCLICK R 400 250", "WALK to "}));
  // To the ground under the pointer: near the avatar the camera looks at. A click in the first frames in the world,
  // before the camera has come to the avatar, picks another point; the clicks after it pick near the avatar.
  auto nearAvatar = [](const FakeServer::Got& w) {
    const double x = static_cast<std::int32_t>(test::WordAt(w.payload, 0)),
                 z = static_cast<std::int32_t>(test::WordAt(w.payload, 4));
    return std::abs(x - 6400) <= 800 && std::abs(z - 6400) <= 800;
  };
  std::vector<std::uint8_t> p;
  const bool near = test::WaitUntil(
      [&] {
        for (const FakeServer::Got& w : Walks())
          if (nearAvatar(w)) p = w.payload;
        return !p.empty();
      },
      std::chrono::milliseconds(static_cast<int>(60000 * kStretch)));
  std::string seen;
  for (const FakeServer::Got& w : Walks())
    seen += std::to_string(static_cast<std::int32_t>(test::WordAt(w.payload, 0))) + "," +
            std::to_string(static_cast<std::int32_t>(test::WordAt(w.payload, 4))) + " ";
  ASSERT_TRUE(near) << "walks to: " << seen;
  // The map's height, walking gait.
  EXPECT_EQ(test::WordAt(p, 8), 300u);
  EXPECT_EQ(test::WordAt(p, 12), 0u);
}

TEST_F(EndToEndInput, HeldWalkKeyInTheRegularLookWalksAtMostEvery351ms) {
  Start("holdw", true, {"--hold", "1-600:W"});
  ASSERT_TRUE(LogHas({"Session: In the world: Ada Vance", "WALK to "}));
  const std::size_t before = Walks().size();
  const auto start = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(std::chrono::milliseconds(static_cast<int>(4000 * kStretch)));
  const double held = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const std::vector<FakeServer::Got> walks = Walks();
  const std::size_t n = walks.size() - before;
  EXPECT_GE(n, 2u) << "W keeps walking";
  EXPECT_LE(static_cast<double>(n), held / 0.351 + 1) << "one order per 351 ms at most";
  // Each order aims 7 tiles ahead of where the avatar was, at the map's height, walking.
  for (std::size_t i = before; i < walks.size(); ++i) {
    EXPECT_EQ(test::WordAt(walks[i].payload, 8), 300u);
    EXPECT_EQ(test::WordAt(walks[i].payload, 12), 0u);
  }
}

// Scripted clicks in a shown window at 1280 x 800, where the display's pointer rests inside the window and the
// platform backend feeds its position every frame the window has the keyboard focus: the escape menu's log-out
// path lands on "Log out" and "Yes" (not on "No" under the middle) and the character list comes again; then, after
// a key press, a click far from the middle lands on the developer window's "Quit". The steps lie far apart: a
// request that comes while the one before is still pressing replaces it.
TEST_F(EndToEndInput, EscapeMenuLogOutAndAFarClickLandInAShownWindow) {
  dir = test::ProgramFolder("escmenu");
  test::WriteBytes(dir + "data/maps/map100.hmap",
                   test::HmapBytes(128, 128, 0, std::vector<std::uint16_t>(128 * 128, 300),
                                   std::vector<std::uint16_t>(128 * 128, 120)));
  test::WriteFile(dir + "server_ip.txt", ip + "\n");
  pid = test::StartProgram(
      dir, {"--noupdate", "--size", "1280x800", "--autologin", "pilot:secret", "--autoselect", "0", "--keys",
            test::Steps({{10 * kStretch, "Escape"},
                         {18 * kStretch, "@Log out"},
                         {26 * kStretch, "@Yes"},
                         {40 * kStretch, "F2"},
                         {48 * kStretch, "@Quit"}})});
  ASSERT_GT(pid, 0);
  std::string missing;
  const bool ok = test::WaitUntil(
      [&] {
        return test::InOrder(test::ReadFile(dir + "ovrn.log"),
                             {"Session: In the world: Ada Vance", "TESTCLICK Log out at", "TESTCLICK Yes at",
                              "ESCMENU: log out", "ESCMENU: back to character select",
                              "Session: Choose your character.", "TESTCLICK Quit at", "Shutting down"},
                             &missing);
      },
      test::StepDeadline(48 * kStretch, 180));
  const std::string log = test::ReadFile(dir + "ovrn.log");
  EXPECT_TRUE(ok) << "missing in the log: " << missing << "\n" << log;
  EXPECT_EQ(test::WaitProgram(pid, static_cast<int>(60 * kStretch)), 0);
  pid = -1;
  const std::size_t at = log.find("TESTCLICK Quit at ");
  ASSERT_NE(at, std::string::npos);
  int x = 0, y = 0;
  ASSERT_EQ(std::sscanf(log.c_str() + at, "TESTCLICK Quit at %d,%d", &x, &y), 2);
  EXPECT_GT(std::abs(x - 640) + std::abs(y - 400), 250) << "the click is far from the middle";
}

// A terminal service that pairs, sends one page with a key bind and a log line, and takes every request.
class EndToEndTerminal : public test::WorldRun {
 protected:
  EndToEndTerminal() {
    addressPrefix = "127.0.137.";
    sideRouter = true;
    side.On(1985, [](const test::SideRequest& r) {
      if (r.op == "pair") return test::SideReply(R"({"ok":1,"tok":"T7"})");
      if (r.op == "poll" && net::JsonInt(r.json["seq"]) != 7)
        return test::SideReply(R"({"ok":1,"seq":7,"bindv":1,"binds":{"Ctrl+F10":"/deckmap"},"here":true,
          "lines":[[1,"Welcome to the cargo office."]],
          "term":{"title":"Cargo Office","key":"cargo","pages":[{"name":"Desk","text":"What can we do for you?",
            "buttons":[{"id":"b1","label":"Open the hatch"},{"id":"b2","label":"Hello","say":1}]}]}})");
      if (r.op == "poll") return test::SideReply(R"({"ok":1,"seq":7,"bindv":1})");
      return test::SideReply(R"({"ok":1})");
    });
    for (unsigned id : {1986u, 1995u, 1999u})
      side.On(id, [](const test::SideRequest&) { return test::SideReply(R"({"ok":0})"); });
  }
  std::vector<std::string> Bodies(const std::string& op) const {
    std::vector<std::string> out;
    for (const test::SideRequest& r : side.Requests(op)) {
      // The window's members only: the link's "op" and "tok" left out.
      std::string body;
      for (const auto& [k, v] : r.json.members)
        if (k != "op" && k != "tok") body += k + "=" + (v.type == 3 ? v.s : "?") + " ";
      out.push_back(body);
    }
    return out;
  }
  // Pixels in [x0, x1) x [y0, y1) that `match` picks.
  template <typename F>
  static int Count(const test::Image& im, int x0, int y0, int x1, int y1, F match) {
    int n = 0;
    for (int y = std::max(y0, 0); y < std::min(y1, im.h); ++y)
      for (int x = std::max(x0, 0); x < std::min(x1, im.w); ++x) n += match(im.At(x, y));
    return n;
  }
};

TEST_F(EndToEndTerminal, APageOpensTheWindowWhichSendsClicksHotkeysAndOneBye) {
  // The clicks lie ten steps apart: a click's eleven frames end before the next one would replace it.
  WorldRun::Start(
      "terminal", {}, {{"data/no_classic.txt", ""}},
      {"--keys",
       test::Steps({{8, "@Datapad"}, {18, "@Open the hatch"}, {28, "C-F10"}, {30, "PrintScreen"}, {34, "=esc"}})});
  ASSERT_TRUE(LogHas({"Session: In the world: Ada Vance", "[terminal] paired"}));
  const auto deadline = [](double t) { return static_cast<int>(test::StepDeadline(t, 60).count()); };
  ASSERT_TRUE(side.WaitOp("switch", 1, deadline(8))) << test::ReadFile(dir + "ovrn.log");
  EXPECT_EQ(Bodies("switch")[0], "key=personal ");
  ASSERT_TRUE(side.WaitOp("press", 1, deadline(18)));
  EXPECT_NE(side.Requests("press")[0].text.find(R"("key":"cargo","bid":"b1","vals":{})"), std::string::npos)
      << "press as sent: " << side.Requests("press")[0].text;
  ASSERT_TRUE(side.WaitOp("hotkey", 1, deadline(28)));
  EXPECT_EQ(Bodies("hotkey")[0], "key=Ctrl+F10 ");
  ASSERT_TRUE(side.WaitOp("bye", 1, deadline(34))) << test::ReadFile(dir + "ovrn.log");
  // Two more polls after the goodbye: no second one came.
  const std::size_t polls = side.Requests("poll").size();
  EXPECT_TRUE(side.WaitOp("poll", polls + 2, static_cast<int>(30000 * kStretch)));
  EXPECT_EQ(side.Requests("bye").size(), 1u);
  EXPECT_EQ(Bodies("bye")[0], "");

  // The picture taken before Escape: the window at the top left on its dark blue, the orange title in it.
  std::string shot;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(dir + "Screenshots", ec))
    if (e.path().extension() == ".png") shot = e.path().string();
  ASSERT_FALSE(shot.empty()) << "no picture in " << dir << "Screenshots";
  const test::Image im = test::LoadPng(shot);
  ASSERT_EQ(im.w, 800) << shot;
  // Scale 0.75 at 500 pixels high: the window spans (18, 52) to (483, 442); its panes are the style's black.
  const int back = Count(im, 18, 52, 483, 442, [](const unsigned char* p) {
    return (std::abs(p[0] - 10) <= 12 && std::abs(p[1] - 18) <= 12 && std::abs(p[2] - 32) <= 12) ||
           (p[0] <= 4 && p[1] <= 4 && p[2] <= 4);
  });
  const int orange = Count(im, 18, 60, 300, 110,
                           [](const unsigned char* p) { return p[0] > 200 && p[1] > 100 && p[1] < 170 && p[2] < 100; });
  const int elsewhere = Count(im, 500, 52, 800, 442, [](const unsigned char* p) {
    return std::abs(p[0] - 10) <= 12 && std::abs(p[1] - 18) <= 12 && std::abs(p[2] - 32) <= 12;
  });
  EXPECT_GT(back, 40000) << shot;
  EXPECT_GT(orange, 15) << shot;
  EXPECT_LT(elsewhere, back / 10) << shot;
}

// The device service opens its window at once and answers actions; the repair network opens its window once the
// device sent an order, takes its token back after its second state (so that an action waits in the link) and
// gives it again when the test says so.
class EndToEndCommandDevice : public test::WorldRun {
 protected:
  EndToEndCommandDevice() {
    addressPrefix = "127.0.139.";
    sideRouter = true;
    side.On(1999, [this](const test::SideRequest& r) {
      if (r.op == "watch")
        return test::SideReply(deviceOpened.exchange(true) ? R"({"tok":"P"})" : R"({"tok":"P","open":true})");
      if (r.op == "state") return test::SideReply(test::kFullDevice);
      if (r.op == "act") {
        openRepair = true;
        return test::SideReply(R"({"ok":true,"msg":"The fleet reports in."})");
      }
      return test::SideReply(R"({"ok":0})");
    });
    side.On(1995, [this](const test::SideRequest& r) {
      if (r.op == "watch") {
        if (held && !released) return test::SideReply("{}");
        if (openRepair && !repairOpened.exchange(true)) return test::SideReply(R"({"tok":"R","open":true})");
        return test::SideReply(R"({"tok":"R"})");
      }
      if (r.op == "state") {
        if (repairStates++ == 1) {
          held = true;
          return test::SideReply(R"({"auth":true})");
        }
        return test::SideReply(test::kPanelNear);
      }
      if (r.op == "act") return test::SideReply(R"({"ok":true,"msg":"Circuit power is off."})");
      return test::SideReply(R"({"ok":0})");
    });
    side.On(1985, [](const test::SideRequest&) { return test::SideReply(R"({"ok":0})"); });
    side.On(1986, [](const test::SideRequest&) { return test::SideReply(R"({"ok":0})"); });
  }
  std::vector<test::SideRequest> Of(unsigned id, const std::string& op) const {
    std::vector<test::SideRequest> out;
    for (const test::SideRequest& r : side.Requests(op))
      if (r.id == id) out.push_back(r);
    return out;
  }
  // Whether the requests hold one of this link and name (for WaitFor, which holds the service's lock).
  static bool Has(const std::vector<test::SideRequest>& got, unsigned id, const std::string& op) {
    return std::any_of(got.begin(), got.end(), [&](const test::SideRequest& r) { return r.id == id && r.op == op; });
  }
  // The request as sent from its "rid" on, with the rid's digits as "<ms>".
  static std::string FromRid(const std::string& text) {
    const std::size_t at = text.find("\"rid\":\"");
    if (at == std::string::npos) return "";
    std::size_t end = at + 7;
    while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
    if (end - (at + 7) < 12) return "";
    return "\"rid\":\"<ms>" + text.substr(end);
  }
  template <typename F>
  static int Count(const test::Image& im, int x0, int y0, int x1, int y1, F match) {
    int n = 0;
    for (int y = std::max(y0, 0); y < std::min(y1, im.h); ++y)
      for (int x = std::max(x0, 0); x < std::min(x1, im.w); ++x) n += match(im.At(x, y));
    return n;
  }
  // A pixel near a packed colour (red in the lowest byte).
  static auto Near(unsigned col, int tol = 40) {
    return [col, tol](const unsigned char* p) {
      return std::abs(p[0] - static_cast<int>(col & 0xFF)) <= tol &&
             std::abs(p[1] - static_cast<int>((col >> 8) & 0xFF)) <= tol &&
             std::abs(p[2] - static_cast<int>((col >> 16) & 0xFF)) <= tol;
    };
  }

  std::atomic<bool> deviceOpened{false}, openRepair{false}, repairOpened{false}, held{false}, released{false};
  std::atomic<int> repairStates{0};
};

TEST_F(EndToEndCommandDevice, TheDeviceAndRepairWindowsShowTheirStatesAndSendActions) {
  // Clicks ten steps apart; the device window closes before the repair window's pictures.
  WorldRun::Start("pcdrepair", {}, {{"data/no_classic.txt", ""}},
                  {"--keys", test::Steps({{10, "PrintScreen"},
                                          {12, "@FLEET"},
                                          {22, "@Status"},
                                          {30, "=p"},
                                          {36, "@Power OFF"},
                                          {40, "PrintScreen"},
                                          {52, "PrintScreen"}})});
  ASSERT_TRUE(LogHas({"Session: In the world: Ada Vance"}));
  const auto deadline = [](double t) { return test::StepDeadline(t, 60); };

  // The device window at once, with its state every 3 s while open.
  const std::string device = test::WaitForShot(dir, 1, deadline(10));
  ASSERT_FALSE(device.empty()) << test::ReadFile(dir + "ovrn.log");
  ASSERT_TRUE(side.WaitFor([](const std::vector<test::SideRequest>& got) { return Has(got, 1999, "act"); },
                           static_cast<int>(deadline(22).count())))
      << test::ReadFile(dir + "ovrn.log");
  const auto acts = Of(1999, "act");
  EXPECT_EQ(FromRid(acts[0].text), R"("rid":"<ms>x1","a":"fleet","text":"status","ship":""})") << acts[0].text;
  const auto states = Of(1999, "state");
  ASSERT_GE(states.size(), 3u);
  for (std::size_t i = 1; i < states.size() && states[i].at < acts[0].at; ++i) {
    EXPECT_GT(states[i].at - states[i - 1].at, 2.9) << i;
    EXPECT_LT(states[i].at - states[i - 1].at, 6.0 * kStretch) << i;
  }

  // The repair window: "Power OFF" waits in the link while the network holds the token.
  const std::string waiting = test::WaitForShot(dir, 2, deadline(40));
  ASSERT_FALSE(waiting.empty()) << test::ReadFile(dir + "ovrn.log");
  EXPECT_TRUE(held) << "the network took its token back";
  EXPECT_TRUE(Of(1995, "act").empty()) << "the action went out before the picture";
  released = true;
  ASSERT_TRUE(side.WaitFor([](const std::vector<test::SideRequest>& got) { return Has(got, 1995, "act"); },
                           static_cast<int>(deadline(44).count())));
  EXPECT_EQ(FromRid(Of(1995, "act")[0].text), R"("rid":"<ms>x1","a":"power_off"})");
  const std::string answered = test::WaitForShot(dir, 3, deadline(52));
  ASSERT_FALSE(answered.empty()) << test::ReadFile(dir + "ovrn.log");

  // The device window at scale 0.75 spans (100, 52) to (700, 427): the orange title on the dark bar, the sky
  // heading, six tabs with COMMS lit, and the COMMS page's lines.
  const test::Image im = test::LoadPng(device);
  ASSERT_EQ(im.w, 800) << device;
  EXPECT_GT(Count(im, 100, 53, 700, 82, Near(0xFF3A2313, 12)), 8000) << device;
  EXPECT_GT(Count(im, 100, 53, 420, 82, Near(0xFF3D8AFF)), 100) << device;
  EXPECT_GT(Count(im, 100, 88, 700, 120, Near(0xFFFFB649)), 200) << device;
  EXPECT_GT(Count(im, 108, 130, 130, 153, Near(0xFF7F5024, 12)), 300) << "COMMS lit " << device;
  EXPECT_LT(Count(im, 200, 130, 520, 153, Near(0xFF7F5024, 12)), 20) << "the other tabs dark " << device;
  int edges = 0;
  bool was = false;
  for (int x = 100; x < 700; ++x) {
    // A tab's outline: a bright column the whole height of the strip.
    const bool edge =
        Count(im, x, 131, x + 1, 153, [](const unsigned char* p) { return p[0] + p[1] + p[2] > 330; }) >= 18;
    edges += edge && !was;
    was = edge;
  }
  EXPECT_EQ(edges, 7) << "six tabs side by side " << device;
  EXPECT_GT(Count(im, 110, 160, 690, 190, Near(0xFFFFE3CF)), 50) << "the frequency line " << device;
  EXPECT_GT(Count(im, 110, 260, 690, 395, Near(0xFFFFE3CF)), 40) << "the traffic " << device;

  // The repair window spans (313, 61) to (776, 479), the device window closed: the orange ship name, the coloured
  // sockets and systems; between the two pictures only the status line changed, from "Working..." in dim to the
  // answer in green.
  const test::Image wait = test::LoadPng(waiting), done = test::LoadPng(answered);
  ASSERT_EQ(wait.w, 800) << waiting;
  ASSERT_EQ(done.w, 800) << answered;
  EXPECT_EQ(Count(wait, 100, 53, 300, 82, Near(0xFF3D8AFF)), 0) << "the device window closed " << waiting;
  for (unsigned col : {0xFF3D8AFFu, 0xFF84DC3Du, 0xFF6B7AFFu, 0xFF2BB0F3u, 0xFFFFE3CFu})
    EXPECT_GT(Count(wait, 313, 61, 776, 479, Near(col)), 50) << std::hex << col << " " << waiting;
  int changed = 0, dimBefore = 0, greenAfter = 0, greenBefore = 0;
  for (int y = 61; y < 479; ++y)
    for (int x = 313; x < 776; ++x) {
      const unsigned char *p = wait.At(x, y), *q = done.At(x, y);
      if (std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) < 40) continue;
      ++changed;
      dimBefore += Near(0xFFAA886F)(p);
      greenBefore += Near(0xFF84DC3D)(p);
      greenAfter += Near(0xFF84DC3D)(q);
    }
  EXPECT_GT(dimBefore, 20) << waiting;
  EXPECT_GT(greenAfter, 20) << answered;
  EXPECT_LT(greenBefore, 5) << waiting;
  EXPECT_LT(changed, 3000) << "only the status line";
}

// The device service with the trading and defence state: a ship bought through the question, then the DEFENSE
// page in a picture.
class EndToEndDevicePages : public EndToEndCommandDevice {
 protected:
  EndToEndDevicePages() {
    addressPrefix = "127.0.140.";
    side.On(1999, [](const test::SideRequest& r) {
      if (r.op == "watch") return test::SideReply(R"({"tok":"P","open":true})");
      if (r.op == "state") return test::SideReply(test::kTradeDevice);
      if (r.op == "act") return test::SideReply(R"({"ok":true,"msg":"Signed."})");
      return test::SideReply(R"({"ok":0})");
    });
  }
};

TEST_F(EndToEndDevicePages, BuysAShipAndShowsTheDefensePage) {
  // A script entry ends at a comma, so "YES, BUY IT" is clicked where the question opens: at the pointer, on
  // "BUY THIS SHIP" (170, 330), its button one text line below.
  WorldRun::Start("pcdpages", {}, {{"data/no_classic.txt", ""}},
                  {"--keys", test::Steps({{10, "@SHIPYARD"},
                                          {20, "@Earth"},
                                          {30, "@BUY THIS SHIP"},
                                          {40, "=mouse L 200 362 1"},
                                          {50, "@DEFENSE"},
                                          {60, "PrintScreen"}})});
  ASSERT_TRUE(LogHas({"Session: In the world: Ada Vance"}));
  const auto deadline = [](double t) { return test::StepDeadline(t, 60); };
  ASSERT_TRUE(side.WaitFor([](const std::vector<test::SideRequest>& got) { return Has(got, 1999, "act"); },
                           static_cast<int>(deadline(40).count())))
      << test::ReadFile(dir + "ovrn.log");
  const auto acts = Of(1999, "act");
  EXPECT_EQ(FromRid(acts[0].text), R"("rid":"<ms>x1","a":"buyship","nid":12,"code":"X"})") << acts[0].text;

  // DEFENSE at scale 0.75: the amber question over the platform table, the text of the lines and the list.
  const std::string shot = test::WaitForShot(dir, 1, deadline(60));
  ASSERT_FALSE(shot.empty()) << test::ReadFile(dir + "ovrn.log");
  const test::Image im = test::LoadPng(shot);
  ASSERT_EQ(im.w, 800) << shot;
  EXPECT_GT(Count(im, 100, 160, 700, 430, Near(0xFF2BB0F3)), 50) << "the question " << shot;
  EXPECT_GT(Count(im, 100, 160, 700, 430, Near(0xFFFFE3CF)), 200) << "the rows and the brief " << shot;
  EXPECT_GT(Count(im, 100, 160, 700, 430, Near(0xFFAA886F)), 50) << "the help line " << shot;
}

// A terminal service whose page holds the deck map of a two-deck ship (Deck 3, the plan with rooms, and an open
// floor as Deck 4), answers plan requests by level and reports the player on Deck 3 until the test moves her.
class EndToEndDeckMap : public test::WorldRun {
 protected:
  EndToEndDeckMap() {
    addressPrefix = "127.0.138.";
    sideRouter = true;
    side.On(1985, [this](const test::SideRequest& r) {
      if (r.op == "pair") return test::SideReply(R"({"ok":1,"tok":"T8"})");
      if (r.op == "poll" && net::JsonInt(r.json["seq"]) != 3)
        return test::SideReply(R"({"ok":1,"seq":3,"bindv":1,"here":true,"term":)" + test::MapPage() + "}");
      if (r.op == "poll") return test::SideReply(R"({"ok":1,"seq":3,"bindv":1})");
      if (r.op == "deckmap")
        return test::SideReply(std::string(R"({"ok":1,"deck":)") +
                               (net::JsonInt(r.json["lv"]) == 2 ? test::OpenFloor() : test::kDeckOne) + "}");
      if (r.op == "deckpos")
        return test::SideReply(onTwo ? R"({"ok":1,"lv":2,"x":64.5,"z":64.5})" : R"({"ok":1,"lv":1,"x":53.5,"z":52.5})");
      return test::SideReply(R"({"ok":1})");
    });
    for (unsigned id : {1986u, 1995u, 1999u})
      side.On(id, [](const test::SideRequest&) { return test::SideReply(R"({"ok":0})"); });
  }
  // Pixels of a picture region that `match` picks, and their centre.
  struct Blot {
    int n = 0;
    double x = 0, y = 0;
  };
  template <typename F>
  static Blot Find(const test::Image& im, int x0, int y0, int x1, int y1, F match) {
    Blot out;
    for (int y = std::max(y0, 0); y < std::min(y1, im.h); ++y)
      for (int x = std::max(x0, 0); x < std::min(x1, im.w); ++x)
        if (match(im.At(x, y))) {
          ++out.n;
          out.x += x;
          out.y += y;
        }
    if (out.n) out.x /= out.n, out.y /= out.n;
    return out;
  }
  static auto Near(int r, int g, int b, int tol) {
    return [=](const unsigned char* p) {
      return std::abs(p[0] - r) <= tol && std::abs(p[1] - g) <= tol && std::abs(p[2] - b) <= tol;
    };
  }
  static constexpr int kX = 340, kY = 290;  // the canvas centre at 800 x 500
  std::atomic<bool> onTwo{false};
};

TEST_F(EndToEndDeckMap, ThePlanIsDrawnBowUpPolledWhileShownAndADoubleClickWalks) {
  // Double-clicks near the canvas centre, three times over (the plainer picture keeps the frames quick, and the
  // interface's clock moves at most 0.25 s a frame, so slow frames cannot pull the two clicks apart).
  const std::string click = "=mouse L " + std::to_string(kX) + " " + std::to_string(kY) + " 2";
  WorldRun::Start(
      "deckmap", {},
      {{"data/no_classic.txt", ""}, {"data/graphics.txt", "shadows 0\ngrass 0\ntreedist 50\nssao 0\nshafts 0\n"}},
      {"--msaa", "0", "--nobloom", "--ui-step-cap", "0.25", "--keys",
       test::Steps({{10, "PrintScreen"}, {20, click}, {24, click}, {28, click}, {34, "@Desk"}})});
  ASSERT_TRUE(LogHas({"Session: In the world: Ada Vance", "[terminal] paired"}));
  const std::string shot = test::WaitForShot(dir, 1, test::StepDeadline(10, 90));
  ASSERT_FALSE(shot.empty()) << test::ReadFile(dir + "ovrn.log");
  onTwo = true;  // the player rides to Deck 4: the view follows and asks for its plan

  // The picture: the plan bow up (the red bridge above the green hold, the mess to the left of the hold as port is
  // left), room names, the lift markers in orange and YOU ARE HERE in yellow above the red own marker.
  const test::Image im = test::LoadPng(shot);
  ASSERT_EQ(im.w, 800) << shot;
  int x0 = im.w, y0 = im.h, x1 = 0, y1 = 0;  // the canvas: its background's extent
  const auto back = Near(6, 16, 29, 2);
  for (int y = 0; y < im.h; ++y)
    for (int x = 0; x < im.w; ++x)
      if (back(im.At(x, y))) x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
  ASSERT_GT(x1 - x0, 300) << shot;
  ASSERT_GT(y1 - y0, 120) << shot;
  const auto in = [&](auto match) { return Find(im, x0, y0, x1 + 1, y1 + 1, match); };
  const Blot bridge = in(Near(60, 12, 22, 2)), hold = in(Near(4, 68, 22, 2)), mess = in(Near(14, 35, 59, 2)),
             names = in(Near(159, 212, 255, 40)), lifts = in(Near(255, 128, 0, 30)), own = in(Near(255, 77, 77, 20));
  const Blot you = in([](const unsigned char* p) { return p[0] > 120 && p[1] > 0.75 * p[0] && p[2] < 0.55 * p[0]; });
  EXPECT_GT(bridge.n, 400) << shot;
  EXPECT_GT(hold.n, 400) << shot;
  EXPECT_GT(mess.n, 400) << shot;
  EXPECT_LT(bridge.y + 20, hold.y) << "the bow is up: " << shot;
  EXPECT_LT(mess.x + 20, hold.x) << "port is left: " << shot;
  EXPECT_GT(names.n, 20) << "room names: " << shot;
  EXPECT_GT(lifts.n, 40) << "lift markers: " << shot;
  EXPECT_GT(own.n, 40) << "the own marker: " << shot;
  EXPECT_GT(you.n, 20) << "YOU ARE HERE: " << shot;
  EXPECT_LT(you.y + 5, own.y) << shot;
  const int cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
  EXPECT_LT(std::abs(cx - kX) + std::abs(cy - kY), 60) << "the clicks land near the canvas centre";

  // The open floor comes, a double-click near the canvas centre walks there.
  EXPECT_TRUE(side.WaitFor(
      [](const std::vector<test::SideRequest>& got) {
        for (const test::SideRequest& r : got)
          if (r.op == "deckmap" && net::JsonInt(r.json["lv"]) == 2) return true;
        return false;
      },
      static_cast<int>(test::StepDeadline(20, 60).count())));
  ASSERT_TRUE(LogHas({"UI: deck map: Walking to That spot.", "WALK to "}, 240)) << test::ReadFile(dir + "ovrn.log");
  // Into the open floor (a walk from an early pair of clicks may have gone into the first plan).
  std::string seen;
  const bool into = test::WaitUntil(
      [&] {
        seen.clear();
        for (const FakeServer::Got& g : Received(113, 16)) {
          const double x = static_cast<std::int32_t>(test::WordAt(g.payload, 0)),
                       z = static_cast<std::int32_t>(test::WordAt(g.payload, 4));
          seen += std::to_string(static_cast<int>(x)) + "," + std::to_string(static_cast<int>(z)) + " ";
          if (std::abs(x - 6500) + std::abs(z - 6500) < 1000) return true;
        }
        return false;
      },
      test::StepDeadline(28, 60));
  EXPECT_TRUE(into) << "walks to: " << seen;

  // Positions were polled about once a second while the map showed, and stop once the other tab is chosen: six
  // page polls (three seconds) pass without one. The polls follow the interface's clock, which the step cap holds
  // back on frames slower than 0.25 s: a slow machine's second is as long as its scripts' (the same spread).
  ASSERT_TRUE(LogHas({"TESTCLICK Desk at"}, 240));
  std::size_t positions = 0, mark = 0;
  EXPECT_TRUE(test::WaitUntil(
      [&] {
        const std::size_t n = side.Requests("deckpos").size(), pages = side.Requests("poll").size();
        if (n != positions) positions = n, mark = pages;
        return pages >= mark + 6;
      },
      test::StepDeadline(34, 120)))
      << "position polls go on with the map tab hidden";
  const std::vector<test::SideRequest> polls = side.Requests("deckpos");
  ASSERT_GE(polls.size(), 8u);
  for (std::size_t i = 1; i < polls.size(); ++i) EXPECT_GT(polls[i].at - polls[i - 1].at, 0.8) << i;
  const double spread = test::StepTime(1) - test::StepTime(0);
  EXPECT_LT((polls.back().at - polls.front().at) / static_cast<double>(polls.size() - 1), 2.0 * std::max(1.0, spread))
      << "seconds spread by " << spread;
}

}  // namespace
