// The regular look's health strip in the real program, on a fake server's world whose record of the own avatar
// gives its health: the strip's bar shows in the bottom left corner of the ground scene, as long as the health
// left, and the own avatar's screen label stands above it. The personal records device on F6, its Refresh and F3:
// one balance request of its own, one per Refresh, and the device's lit sleeve. F7's Missions tab asking for the
// mission list over a server line about an objective, and Ctrl+K's Skills window. The server's game message, popup
// and data pad: the toast strip, the modal that a scripted OK closes, and the pad whose SAVE reaches the server. The
// server's crew invitation: the crew window opening by itself and a scripted ACCEPT bringing the server 358 {1}. The
// older look's patch notes, opening once per change of them, its backpack on F2 and its comms window on F6.
// Alt+L's ship computer and Alt+R's routes window aboard a ship: the requests they send at once and on their timers,
// and their blue headings. Alt+M's machines, Alt+E's economy and Alt+V's field window: the colony polls of the
// economy's colony tab and none on its market tab, the approach request, and each window in front at its width.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/FakeServer.h"
#include "tests/support/Program.h"
#include "tests/support/WorldFixtures.h"
#include "tests/support/WorldPayload.h"
#include "tests/support/WorldRun.h"
#include "ui/hud/PatchNotes.h"

namespace {

using test::FakeServer;

class EndToEndHud : public test::WorldRun {
 protected:
  // Pixels close to (r, g, b) in the rectangle [x0, x1) x [y0, y1), and the rightmost column holding one.
  static int Near(const test::Image& im, int x0, int y0, int x1, int y1, int r, int g, int b, int tol,
                  int* right = nullptr) {
    int n = 0, last = -1;
    for (int y = std::max(y0, 0); y < std::min(y1, im.h); ++y)
      for (int x = std::max(x0, 0); x < std::min(x1, im.w); ++x) {
        const unsigned char* p = im.At(x, y);
        if (std::abs(p[0] - r) <= tol && std::abs(p[1] - g) <= tol && std::abs(p[2] - b) <= tol) {
          ++n;
          last = std::max(last, x);
        }
      }
    if (right) *right = last;
    return n;
  }
};

TEST_F(EndToEndHud, GroundSceneShowsTheHealthStripOfTheOwnAvatar) {
  Start("hud", {}, {{"data/no_classic.txt", ""}}, {"--screenshot", "hud", "--shot-every", "0.5"});
  ASSERT_TRUE(LogHas({"Session: In the world: Ada Vance", "STAT: pos 6400,6400"}));
  // Ada's own record with maximum health 50 and damage 10: 40 of 50 left, a green bar 0.8 x 220 points long.
  std::vector<std::uint8_t> own = test::ObjectMsg(5, 4242, 11001, 6400, 6400, "Ada", "Vance");
  const std::size_t rec = own.size() - 5016;  // the record follows the frame header and the kind and id words
  test::PutWord(own, rec + 80, 50);
  test::PutWord(own, rec + 92, 10);
  ASSERT_TRUE(server.Send(FakeServer::kGame, own));
  // At scale S (logged at start, 0.75 under a small virtual screen) the bar is 9 S high from x 16 S, 176 S long.
  const std::string log = test::ReadFile(dir + "ovrn.log");
  const std::size_t at = log.find("Display scale ");
  ASSERT_NE(at, std::string::npos);
  const double scale = std::atof(log.c_str() + at + 14);
  ASSERT_GT(scale, 0.2);
  const int enough = static_cast<int>(0.6 * 176 * scale * 9 * scale);
  // The pictures after the record until one shows the bar (a busy program takes the record in late); the newest
  // picture may still be being written and is left out.
  const auto sent = Now();
  test::Image best;
  int green = -1, right = -1;
  std::size_t seen = 0;
  const bool shown = Wait([&] {
    const std::vector<std::string> shots = ShotsAfter("hud_", sent);
    for (; seen + 1 < shots.size(); ++seen) {
      const test::Image im = test::LoadPng(shots[seen]);
      if (im.w != 800 || im.h != 500) continue;
      int r = -1;
      const int n = Near(im, 0, 300, 400, 500, 70, 210, 110, 12, &r);
      if (n > green) {
        green = n;
        right = r;
        best = im;
      }
    }
    return green > enough;
  });
  ASSERT_TRUE(shown) << "no green health bar in the bottom left: " << green << " pixels";
  EXPECT_NEAR(right - 16 * scale, 176 * scale, 3) << "bar ends at " << right;
  // Nothing of the amber or red steps: 40 of 50 is above 0.6.
  EXPECT_LT(Near(best, 0, 300, 400, 500, 230, 190, 60, 12), 20);
  EXPECT_LT(Near(best, 0, 300, 400, 500, 230, 60, 50, 12), 20);
  // The own avatar's screen label above it in the middle of the picture, in the own label's gold.
  const int gold = Near(best, 250, 100, 550, 300, 255, 210, 90, 30);
  EXPECT_GT(gold, 40) << "no own label above the avatar";
  EXPECT_LT(Near(best, 0, 0, 800, 500, 255, 210, 90, 30), gold + 200) << "gold elsewhere in the picture";
}

class EndToEndDevice : public EndToEndHud {
 protected:
  EndToEndDevice() { addressPrefix = "127.0.103."; }
  // The scripted clicks on "Refresh" the log shows, and those that found the button.
  void Refreshes(int* all, int* found) const {
    const std::string log = test::ReadFile(dir + "ovrn.log");
    *all = *found = 0;
    for (std::size_t p = log.find("TESTCLICK Refresh"); p != std::string::npos;
         p = log.find("TESTCLICK Refresh", p + 1)) {
      ++*all;
      if (log.compare(p, 21, "TESTCLICK Refresh at ") == 0) ++*found;
    }
  }
};

TEST_F(EndToEndDevice, F6ShowsTheBankAskingOnceAndF3TheInventory) {
  // Rounds of F6 (the Bank), its Refresh, F3 (the Inventory): each round that falls into the world shows both tabs,
  // however long the way there takes.
  // The rounds are spread as far as the machine's frames are slower than a quick machine's.
  constexpr int kRounds = 5;
  std::string keys;
  for (int r = 0; r < kRounds; ++r) {
    // F3 comes well after the Refresh click: a click takes eleven frames, which a loaded machine makes seconds.
    const int t = 4 + 12 * r;
    char round[96];
    std::snprintf(round, sizeof round, "%s%.2f:F6,%.2f:@Refresh,%.2f:F3", keys.empty() ? "" : ",", test::StepTime(t),
                  test::StepTime(t + 2), test::StepTime(t + 9));
    keys += round;
  }
  Start("device", {}, {{"data/no_classic.txt", ""}}, {"--screenshot", "dev", "--shot-every", "0.5", "--keys", keys});
  ASSERT_TRUE(LogHas({"Session: In the world: Ada Vance"}));
  // A character block, and Ada's record with 50 credits in slot 35 (the record follows the frame header, kind and
  // id; slot s at 172 + 44 (s - 1)).
  std::vector<std::uint8_t> block(12 + 1304, 0);
  test::PutWord(block, 8, 1304);
  ASSERT_TRUE(server.Send(FakeServer::kGame, test::Bytes(120, block)));
  std::vector<std::uint8_t> own = test::ObjectMsg(5, 4242, 11001, 6400, 6400, "Ada", "Vance");
  const std::size_t rec = own.size() - 5016, slot35 = rec + 172 + 44 * 34;
  test::PutWord(own, slot35 + 4, 19001);
  test::PutWord(own, slot35 + 32, 50);
  ASSERT_TRUE(server.Send(FakeServer::kGame, own));

  // A click waits for its button to hold still, up to 120 frames: on a loaded machine the last rounds come late.
  int all = 0, found = 0;
  ASSERT_TRUE(test::WaitUntil(
      [&] {
        Refreshes(&all, &found);
        return all >= kRounds;
      },
      test::StepDeadline(4 + 12 * kRounds, 240)))
      << "the script's Refresh clicks: " << all;
  // The tab's own request and at least one Refresh (a busy program sends it late).
  std::vector<FakeServer::Got> asked;
  const bool two = Wait([&] {
    asked = Received(146);
    return asked.size() >= 2;
  });
  Refreshes(&all, &found);
  ASSERT_GE(found, 1) << "no Refresh click fell into the world";
  EXPECT_TRUE(two) << asked.size() << " requests, " << found << " of " << all << " Refresh clicks found the button";
  EXPECT_LE(asked.size(), 1u + static_cast<std::size_t>(found)) << "one request of its own per run";
  for (const FakeServer::Got& g : asked) {
    ASSERT_EQ(g.payload.size(), 12u);
    EXPECT_EQ(test::WordAt(g.payload, 0), 2u) << "Talons";
    EXPECT_EQ(test::WordAt(g.payload, 4), 0u);
    EXPECT_EQ(test::WordAt(g.payload, 8), 0u);
  }

  // After the last F3 the device stays on the Inventory: a picture well after it shows the lit sleeve.
  const std::string log = test::ReadFile(dir + "ovrn.log");
  const std::size_t at = log.find("Display scale ");
  ASSERT_NE(at, std::string::npos);
  const double scale = std::atof(log.c_str() + at + 14);
  const auto after = Now();
  std::vector<std::string> shots;
  ASSERT_TRUE(Wait([&] {
    shots = ShotsAfter("dev_", after);
    return shots.size() >= 14;
  }));
  const test::Image im = test::LoadPng(shots[shots.size() - 2]);
  ASSERT_EQ(im.w, 800);
  const int x0 = static_cast<int>(246 * scale), y0 = static_cast<int>(500 - 52 * scale);
  EXPECT_GT(Near(im, x0, y0, x0 + static_cast<int>(100 * scale), 500, 46, 158, 158, 12), 100)
      << "no lit sleeve at the bottom left: " << shots[shots.size() - 2];
  EXPECT_LT(Near(im, 0, 0, 800, 500, 18, 79, 87, 10), 50) << "the closed sleeve's colour";
}

class EndToEndMissions : public EndToEndHud {
 protected:
  EndToEndMissions() { addressPrefix = "127.0.104."; }
};

TEST_F(EndToEndMissions, F7AsksForTheMissionListAndCtrlKOpensTheSkills) {
  // Rounds of F7 (Missions), Ctrl+K (the Skills window, on and off) and F3 (the Inventory, so the next F7 shows
  // Missions again): the rounds that fall into the world show both.
  constexpr int kRounds = 8;
  std::string keys;
  for (int r = 0; r < kRounds; ++r) {
    const int t = 4 + 6 * r;
    keys += (keys.empty() ? "" : ",") + std::to_string(t) + ":F7," + std::to_string(t + 2) + ":C-k," +
            std::to_string(t + 5) + ":F3";
  }
  Start("missions", {}, {{"data/no_classic.txt", ""}}, {"--screenshot", "mis", "--shot-every", "0.5", "--keys", keys});
  ASSERT_TRUE(LogHas({"Session: In the world: Ada Vance"}));
  std::vector<std::uint8_t> block(12 + 1304, 0);
  test::PutWord(block, 8, 1304);
  ASSERT_TRUE(server.Send(FakeServer::kGame, test::Bytes(120, block)));
  // A server line (speaker 0) about the objective.
  const std::string line = "Objective: reach the Bank";
  std::vector<std::uint8_t> say(4 + line.size() + 1, 0);
  std::copy(line.begin(), line.end(), say.begin() + 4);
  ASSERT_TRUE(server.Send(FakeServer::kGame, test::Bytes(133, say)));

  std::vector<FakeServer::Got> asked;
  ASSERT_TRUE(Wait([&] {
    asked = Received(168);
    return !asked.empty();
  })) << "no mission list request";
  for (const FakeServer::Got& g : asked) EXPECT_TRUE(g.payload.empty()) << g.payload.size() << " bytes";
  EXPECT_TRUE(LogHas({"UI: Skills opened"}));
}

class EndToEndWorldPanels : public EndToEndHud {
 protected:
  EndToEndWorldPanels() { addressPrefix = "127.0.116."; }

  // Pixels in [x0, x1) x [y0, y1) of the small texts' colours, told apart by their shares of red (the thin glyphs
  // blend with what lies under them): the toast's gold over the strip, the popup title's amber (bluer than the own
  // label's gold), and the modal's black background (the window style's popup colour).
  enum Kind { kGold, kAmber, kModalBg };
  static int Count(const test::Image& im, int x0, int y0, int x1, int y1, Kind kind) {
    int n = 0;
    for (int y = std::max(y0, 0); y < std::min(y1, im.h); ++y)
      for (int x = std::max(x0, 0); x < std::min(x1, im.w); ++x) {
        const unsigned char* p = im.At(x, y);
        const double r = p[0], g = p[1], b = p[2];
        if (kind == kGold) n += r > 200 && g > 0.83 * r && g < 0.95 * r && b > 0.45 * r && b < 0.72 * r;
        if (kind == kAmber) n += r > 180 && g > 0.72 * r && g < 0.86 * r && b < 0.32 * r;
        if (kind == kModalBg) n += r <= 4 && g <= 4 && b <= 4;
      }
    return n;
  }
};

TEST_F(EndToEndWorldPanels, ToastPopupAndDataPadReachTheScreenAndTheServer) {
  // OK is asked for again and again while the modal may be up, then SAVE while the pad may be (one request replaced
  // by another while its click is pressing is lost): each finds its button once the server's record has shown it.
  std::string keys;
  for (int k = 0; k < 35; ++k) {
    char step[48];
    std::snprintf(step, sizeof step, "%s%.2f:@%s", keys.empty() ? "" : ",", test::StepTime(8 + 4 * k),
                  k < 5 ? "OK" : "SAVE");
    keys += step;
  }
  // Taller than the usual 800 x 500: the pad's buttons then stand clear of the chat window in the lower left.
  constexpr int kW = 1000, kH = 700;
  Start("panels", {}, {{"data/no_classic.txt", ""}},
        {"--size", std::to_string(kW) + "x" + std::to_string(kH), "--screenshot", "wp", "--shot-every", "0.5", "--keys",
         keys});
  ASSERT_TRUE(LogHas({"Session: In the world: Ada Vance"}));
  const auto sent = Now();
  ASSERT_TRUE(server.Send(FakeServer::kGame, test::Bytes(225, wt::One(1234))));
  ASSERT_TRUE(server.Send(FakeServer::kGame, test::Bytes(342, wt::PopupMsg("Notice", "Docking fees rise at Kesh."))));
  // The toast strip's bottom centre at (W / 2, H - 120 S), the modal in the middle.
  const std::string log = test::ReadFile(dir + "ovrn.log");
  const std::size_t at = log.find("Display scale ");
  ASSERT_NE(at, std::string::npos);
  const double scale = std::atof(log.c_str() + at + 14);
  const int stripBottom = static_cast<int>(kH - 120 * scale);
  int gold = 0, amber = 0, modal = 0;
  std::size_t seen = 0;
  EXPECT_TRUE(Wait([&] {
    const std::vector<std::string> shots = ShotsAfter("wp_", sent);
    for (; seen + 1 < shots.size(); ++seen) {
      const test::Image im = test::LoadPng(shots[seen]);
      if (im.w != kW || im.h != kH) continue;
      gold = Count(im, kW / 2 - 150, stripBottom - 40, kW / 2 + 150, stripBottom + 2, kGold);
      amber = Count(im, kW / 2 - 230, 60, kW / 2 + 230, stripBottom - 45, kAmber);
      modal = Count(im, kW / 2 - 230, 60, kW / 2 + 230, stripBottom - 45, kModalBg);
      if (gold > 15 && amber > 10 && modal > 460 * scale * 30) return true;
    }
    return false;
  })) << "the gold toast above the bottom centre ("
      << gold << ") and the modal (" << modal << ") with its amber title (" << amber << ")";
  ASSERT_TRUE(LogHas({"TESTCLICK OK at"}));
  const auto clicked = Now();
  seen = 0;
  EXPECT_TRUE(Wait([&] {
    const std::vector<std::string> shots = ShotsAfter("wp_", clicked);
    for (; seen + 1 < shots.size(); ++seen) {
      const test::Image im = test::LoadPng(shots[seen]);
      if (im.w == kW && Count(im, kW / 2 - 230, 60, kW / 2 + 230, stripBottom - 45, kModalBg) < 200) return true;
    }
    return false;
  })) << "the modal stays after OK";

  const std::string text = "Board of the Kesh yards: hull plating wanted.";
  ASSERT_TRUE(server.Send(FakeServer::kGame, test::Bytes(352, wt::PadMsg(77, text))));
  const auto padSent = Now();
  ASSERT_TRUE(LogHas({"TESTCLICK SAVE at"}, 300));
  ASSERT_TRUE(Wait([&] { return !Received(352, 7172).empty(); })) << "no SAVE reached the server";
  const FakeServer::Got save = Received(352)[0];
  ASSERT_EQ(save.payload.size(), 7172u);
  EXPECT_EQ(test::WordAt(save.payload, 0), 77u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(save.payload.data() + 4), text.size()), text);
  EXPECT_EQ(save.payload[4 + text.size()], 0);
  // The pad in its console look: the blue title bar (active or not) across 620 S and the blue-black window below.
  int title = 0, dark = 0;
  seen = 0;
  EXPECT_TRUE(Wait([&] {
    const std::vector<std::string> shots = ShotsAfter("wp_", padSent);
    for (; seen + 1 < shots.size(); ++seen) {
      const test::Image im = test::LoadPng(shots[seen]);
      if (im.w != kW || im.h != kH) continue;
      title = Near(im, 0, 0, kW, kH, 36, 77, 128, 12) + Near(im, 0, 0, kW, kH, 26, 46, 77, 12);
      dark = Near(im, 0, 0, kW, kH, 3, 6, 12, 8);
      if (title > 0.3 * 620 * scale * 15 && dark > 0.5 * 620 * scale * 30) return true;
    }
    return false;
  })) << "the pad's title bar "
      << title << " and window " << dark << " pixels";
}

// The older look (no marker file) with every HUD picture in "data/hud/", each a flat colour of its own.
class EndToEndClassicHud : public EndToEndHud {
 protected:
  EndToEndClassicHud() { addressPrefix = "127.0.114."; }
  // The pictures go into the program's folder when it first connects, long before it enters the world (the
  // folder's files are written flat, without sub-folders).
  void Pictures() {
    const auto write = [this](test::Link&) {
      const char* names[15] = {"5b50b62a", "a3312da6", "9d4fdbea", "9d30e273", "01d9685f",
                               "b942b488", "3b340243", "c314bac2", "574471e7", "b52b11fb",
                               "9ccb1212", "5bf1519e", "a430ef30", "39cf0e54", "86fe9504"};
      std::filesystem::create_directories(dir + "data/hud");
      for (const std::string n : names) {
        std::vector<std::uint8_t> rgb = Flat(90, 90, 90);
        if (n == "3b340243") rgb = Flat(200, 60, 200);  // status panel frame
        if (n == "a430ef30") rgb = Flat(230, 120, 20);  // compass dial
        test::WritePng(dir + "data/hud/" + n + ".png", 8, 8, rgb);
      }
    };
    server.OnConnect(FakeServer::kContact, write);
    server.OnConnect(FakeServer::kLogin, write);
  }
  static std::vector<std::uint8_t> Flat(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    std::vector<std::uint8_t> rgb;
    for (int i = 0; i < 64; ++i) rgb.insert(rgb.end(), {r, g, b});
    return rgb;
  }
};

TEST_F(EndToEndClassicHud, HudChatColumnSwitchAndSayStrip) {
  // Rounds of a click on the combat switch (800 x 500, k 0.75: x 734-797, y 36-66) and, half a round later,
  // Return: the line stays open until the next click takes its focus away, so every round shows both states.
  const int period = std::max(12, static_cast<int>(24 * test::MeasuredPace().frame));
  std::string keys;
  for (int t = 3; t <= 290; t += period)
    keys += (keys.empty() ? "" : ",") + std::to_string(t) + ":=mouse L 765 50 1," + std::to_string(t + period / 2) +
            ":Return";
  Pictures();
  Start("classichud", {}, {}, {"--screenshot", "ch", "--shot-every", "0.5", "--keys", keys});
  ASSERT_TRUE(LogHas({"Session: In the world: Ada Vance"}));
  const auto line = [](const std::string& text) {
    std::vector<std::uint8_t> p(4 + text.size() + 1, 0);
    std::memcpy(p.data() + 4, text.data(), text.size());  // speaker id 0: a server line
    return test::Bytes(133, p);
  };
  ASSERT_TRUE(server.Send(FakeServer::kGame, line("Welcome to the docks, traveller")));
  auto sent = std::chrono::steady_clock::now();
  const auto after = Now();

  // An idle picture: title strip, status panel frame, compass dial, the cyan server line and the date line.
  int strip = 0, panel = 0, dial = 0, chat = 0, date = 0;
  std::string shot;
  std::size_t seen = 0;
  EXPECT_TRUE(Wait([&] {
    if (std::chrono::steady_clock::now() - sent > std::chrono::seconds(20)) {  // the column drops lines after 45 s
      server.Send(FakeServer::kGame, line("Welcome to the docks, traveller"));
      sent = std::chrono::steady_clock::now();
    }
    const std::vector<std::string> shots = ShotsAfter("ch_", after);
    for (; seen + 1 < shots.size(); ++seen) {
      const test::Image im = test::LoadPng(shots[seen]);
      if (im.w != 800 || im.h != 500) continue;
      shot = shots[seen];
      strip = Near(im, 100, 2, 700, 12, 175, 198, 223, 25);
      panel = Near(im, 525, 44, 725, 62, 200, 60, 200, 14);
      dial = Near(im, 700, 400, 770, 470, 230, 120, 20, 14);
      chat = Near(im, 0, 380, 450, 480, 20, 235, 235, 30);
      date = Near(im, 0, 478, 300, 500, 40, 190, 235, 30);
      if (strip > 4000 && panel > 2500 && dial > 2000 && chat > 15 && date > 15) return true;
    }
    return false;
  })) << shot
      << ": title strip " << strip << ", status panel " << panel << ", compass " << dial << ", chat line " << chat
      << ", date line " << date;

  // The switch: the first combat message moves peace to defend.
  std::vector<FakeServer::Got> modes;
  ASSERT_TRUE(Wait([&] {
    modes = Received(134, 12);
    return !modes.empty();
  })) << "the server got no 134";
  EXPECT_EQ(test::WordAt(modes[0].payload, 0), 2u);
  EXPECT_EQ(test::WordAt(modes[0].payload, 4), 0u);
  EXPECT_EQ(test::WordAt(modes[0].payload, 8), 0u);

  // Return opens "##say" at the bottom edge: its border along y 476 in the skin's colour, no date line.
  int border = 0;
  seen = 0;
  const auto later = Now();
  EXPECT_TRUE(Wait([&] {
    const std::vector<std::string> shots = ShotsAfter("ch_", later);
    for (; seen + 1 < shots.size(); ++seen) {
      const test::Image im = test::LoadPng(shots[seen]);
      if (im.w != 800 || im.h != 500) continue;
      shot = shots[seen];
      border = Near(im, 0, 474, 496, 479, 150, 186, 206, 40);
      date = Near(im, 0, 478, 300, 500, 40, 190, 235, 30);
      if (border > 250 && date < 5) return true;
    }
    return false;
  })) << shot
      << ": strip border " << border << ", date line " << date;
}

class EndToEndCrew : public EndToEndWorldPanels {
 protected:
  EndToEndCrew() { addressPrefix = "127.0.117."; }
};

TEST_F(EndToEndCrew, AnInvitationOpensTheCrewWindowAndAcceptReachesTheServer) {
  // ACCEPT is asked for again and again: the requests before the invitation find no button, the first after it
  // clicks, and the later ones find none again.
  std::string keys;
  for (int k = 0; k < 40; ++k) {
    char step[48];
    std::snprintf(step, sizeof step, "%s%.2f:@ACCEPT", keys.empty() ? "" : ",", test::StepTime(8 + 4 * k));
    keys += step;
  }
  constexpr int kW = 1000, kH = 700;
  Start("crew", {}, {{"data/no_classic.txt", ""}},
        {"--size", std::to_string(kW) + "x" + std::to_string(kH), "--screenshot", "crew", "--shot-every", "0.5",
         "--keys", keys});
  ASSERT_TRUE(LogHas({"Session: In the world: Ada Vance"}));
  const std::string log = test::ReadFile(dir + "ovrn.log");
  const std::size_t at = log.find("Display scale ");
  ASSERT_NE(at, std::string::npos);
  const double scale = std::atof(log.c_str() + at + 14);
  // The window opens where a new one does, at (60, 60); the invitation is its second line.
  const int x1 = 60 + static_cast<int>(620 * scale), y1 = 60 + static_cast<int>(110 * scale);
  const auto sent = Now();
  ASSERT_TRUE(server.Send(FakeServer::kGame, test::Bytes(357, wt::InviteMsg("Bo Rix", "Wanderer"))));

  int amber = 0;
  std::size_t seen = 0;
  EXPECT_TRUE(Wait([&] {
    const std::vector<std::string> shots = ShotsAfter("crew_", sent);
    for (; seen + 1 < shots.size(); ++seen) {
      const test::Image im = test::LoadPng(shots[seen]);
      if (im.w == kW && im.h == kH && (amber = Count(im, 60, 60, x1, y1, kAmber)) > 20) return true;
    }
    return false;
  })) << "no amber invitation in the crew window: "
      << amber;
  ASSERT_TRUE(LogHas({"TESTCLICK ACCEPT at"}, 300));
  std::vector<FakeServer::Got> accepted;
  ASSERT_TRUE(Wait([&] {
    accepted = Received(358);
    return !accepted.empty();
  })) << "no 358 reached the server";
  ASSERT_EQ(accepted[0].payload.size(), 4u);
  EXPECT_EQ(test::WordAt(accepted[0].payload, 0), 1u);
  const auto clicked = Now();
  seen = 0;
  EXPECT_TRUE(Wait([&] {
    const std::vector<std::string> shots = ShotsAfter("crew_", clicked);
    for (; seen + 1 < shots.size(); ++seen) {
      const test::Image im = test::LoadPng(shots[seen]);
      if (im.w == kW && (amber = Count(im, 60, 60, x1, y1, kAmber)) < 5) return true;
    }
    return false;
  })) << "the invitation stays after ACCEPT: "
      << amber;
  EXPECT_EQ(Received(358).size(), 1u) << "one ACCEPT";
}

// The older look, started without "--hidden": the patch notes open by themselves in the world and write their seen
// hash; F2 shows the backpack with the inventory the server sent, F6 the comms window on "Global"; a second run
// given that seen file does not open the notes.
class EndToEndOlderLook : public EndToEndHud {
 protected:
  EndToEndOlderLook() {
    addressPrefix = "127.0.115.";
    hidden = false;
  }
  struct Box {
    int x0, y0, x1, y1;
  };
  // The box around the pixels near (r, g, b) in the rectangle; empty (x0 > x1) when there is none.
  static Box Around(const test::Image& im, Box in, int r, int g, int b, int tol) {
    Box out{in.x1, in.y1, in.x0, in.y0};
    for (int y = std::max(in.y0, 0); y < std::min(in.y1, im.h); ++y)
      for (int x = std::max(in.x0, 0); x < std::min(in.x1, im.w); ++x) {
        const unsigned char* p = im.At(x, y);
        if (std::abs(p[0] - r) > tol || std::abs(p[1] - g) > tol || std::abs(p[2] - b) > tol) continue;
        out = {std::min(out.x0, x), std::min(out.y0, y), std::max(out.x1, x), std::max(out.y1, y)};
      }
    return out;
  }
  // The comms window on "Global": the current tab's fill holds the "Global" label's blue. At 800 x 500 the windows'
  // scale is 0.75: the comms window stands at (462, 110), 322 x 352.
  static bool CommsOnGlobal(const test::Image& im) {
    const Box tabs{462, 125, 790, 230};
    const Box fill = Around(im, tabs, 40, 56, 78, 4);
    const Box blue = Around(im, tabs, 120, 190, 255, 30);
    return fill.x0 < fill.x1 && blue.x0 < blue.x1 && blue.x0 >= fill.x0 && blue.x1 <= fill.x1 && blue.y0 >= fill.y0 &&
           blue.y1 <= fill.y1 && Near(im, tabs.x0, tabs.y0, tabs.x1, tabs.y1, 40, 56, 78, 4) > 150;
  }
  // The backpack at (10, 37), 372 x 315: its orange title and the stripes of the items in its first cells (no item
  // tables here: every item is "OTHER").
  static bool Backpack(const test::Image& im) {
    return Near(im, 10, 37, 200, 65, 255, 138, 61, 30) > 8 && Near(im, 18, 135, 200, 240, 150, 120, 255, 20) > 30;
  }
  // The notes window at (115, 82), 570 wide: its orange heading in a strip no other window covers, and (the backpack
  // closed) the amber section word.
  static bool NotesHeading(const test::Image& im) { return Near(im, 390, 112, 456, 175, 255, 138, 61, 30) > 8; }
  static bool NotesSection(const test::Image& im) { return Near(im, 118, 125, 380, 230, 243, 176, 43, 25) > 5; }
  // Waits until one of the pictures written so far (but the newest, which may be being written) passes `want`,
  // as long as the steps up to second `step` take.
  std::string ShotWhere(const std::function<bool(const test::Image&)>& want, double step = 21) {
    std::string found;
    std::size_t seen = 0;
    test::WaitUntil(
        [&] {
          const std::vector<std::string> shots = ShotsAfter("old_", std::filesystem::file_time_type::min());
          for (; seen + 1 < shots.size() && found.empty(); ++seen) {
            const test::Image im = test::LoadPng(shots[seen]);
            if (im.w == 800 && im.h == 500 && want(im)) found = shots[seen];
          }
          return !found.empty();
        },
        test::StepDeadline(step, 240));
    return found;
  }
};

TEST_F(EndToEndOlderLook, NotesOpenOnceAndF2ShowsTheBackpackAndF6TheComms) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP()
      << "its two program starts and picture waits are too slow under AddressSanitizer; the regular pass runs it";
#endif
  const std::string notes =
      "== The Orvane Wars client: what changed in this build ==\r\n"
      "New\r\n"
      "- Containers open as windows of their own\r\n"
      "  with a grid of item cells.\r\n"
      "\r\n"
      "Fixes\r\n"
      "The comms window keeps its tabs.\r\n";
  const std::string hash = std::to_string(ui::NotesHash(ui::NoteLines(notes)));
  // Rounds of F2 (the backpack, on and off) and F6 (the comms window on Global): a round in the world shows both,
  // the next one's F2 closes the backpack again. The rounds follow the measured pace, so that the notes show alone
  // for a few frames first.
  const auto at = [](double t, const char* key) {
    char step[48];
    std::snprintf(step, sizeof step, "%.2f:%s", test::StepTime(t), key);
    return std::string(step);
  };
  std::string keys;
  for (int r = 0; r < 16; ++r) {
    const int t = 5 + 8 * r;
    keys += (keys.empty() ? "" : ",") + at(t, "F2") + "," + at(t + 2, "F6");
  }
  Start("older", {}, {{"data/PATCH_NOTES.txt", notes}}, {"--screenshot", "old", "--shot-every", "0.5", "--keys", keys});
  ASSERT_TRUE(LogHas({"Session: In the world: Ada Vance"}));
  // Ada's record with two items and a stack of 2,500,000 credits in the backpack's first cells.
  std::vector<std::uint8_t> own = test::ObjectMsg(5, 4242, 11001, 6400, 6400, "Ada", "Vance");
  const std::size_t rec = own.size() - 5016;
  const struct { std::uint32_t slot, item, count; } held[] = {{38, 2001, 1}, {39, 19001, 2500000}, {41, 3001, 1}};
  for (const auto& h : held) {
    test::PutWord(own, rec + 172 + 44 * (h.slot - 1) + 4, h.item);
    test::PutWord(own, rec + 172 + 44 * (h.slot - 1) + 32, h.count);
  }
  ASSERT_TRUE(server.Send(FakeServer::kGame, own));
  EXPECT_TRUE(Wait([&] { return test::ReadFile(dir + "notes_seen.txt") == hash; }))
      << "the seen file: " << test::ReadFile(dir + "notes_seen.txt");

  const std::string notesShot = ShotWhere([](const test::Image& im) { return NotesHeading(im) && NotesSection(im); });
  EXPECT_FALSE(notesShot.empty()) << "no picture of the notes with their heading and section word";
  const std::string windowsShot =
      ShotWhere([](const test::Image& im) { return Backpack(im) && CommsOnGlobal(im) && NotesHeading(im); });
  EXPECT_FALSE(windowsShot.empty()) << "no picture of the backpack and the comms window on Global over the notes";
  kill(pid, SIGTERM);
  EXPECT_EQ(test::WaitProgram(pid, static_cast<int>(60 * test::kStretch)), 0);
  pid = -1;
  const std::string seen = test::ReadFile(dir + "notes_seen.txt");
  EXPECT_EQ(seen, hash);

  // The second run with that seen file: F6 shows the comms window, and the notes stay shut.
  keys.clear();
  for (int r = 0; r < 16; ++r) keys += (keys.empty() ? "" : ",") + at(3 + 8 * r, "F6");
  Start("older2", {}, {{"data/PATCH_NOTES.txt", notes}, {"notes_seen.txt", seen}},
        {"--screenshot", "old", "--shot-every", "0.5", "--keys", keys});
  ASSERT_TRUE(LogHas({"Session: In the world: Ada Vance"}));
  const std::string commsShot = ShotWhere([](const test::Image& im) { return CommsOnGlobal(im); });
  ASSERT_FALSE(commsShot.empty()) << "no picture of the comms window";
  const test::Image im = test::LoadPng(commsShot);
  EXPECT_FALSE(NotesHeading(im)) << commsShot;
  EXPECT_FALSE(NotesSection(im)) << commsShot;
  EXPECT_EQ(test::ReadFile(dir + "notes_seen.txt"), hash);
}

class EndToEndShipSide : public EndToEndHud {
 protected:
  EndToEndShipSide() { addressPrefix = "127.0.141."; }

  // When the server's count of a message grew: seconds since `from` and the new count.
  struct Grew {
    double at;
    std::size_t count;
  };
  void Watch(std::uint32_t id, std::vector<Grew>& seen, std::chrono::steady_clock::time_point from) const {
    const std::size_t n = server.Count(FakeServer::kGame, id);
    if (seen.empty() ? n > 0 : n > seen.back().count)
      seen.push_back({std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count(), n});
  }
  // Gaps between the polls: arrivals less than 2.5 s apart (the key's request and the window's, a few frames apart
  // on a busy machine) count as one; the polls themselves are 4 and 5 s apart.
  static std::vector<double> Gaps(const std::vector<Grew>& seen) {
    std::vector<double> gaps;
    for (std::size_t i = 1; i < seen.size(); ++i)
      if (seen[i].at - seen[i - 1].at >= 2.5) gaps.push_back(seen[i].at - seen[i - 1].at);
    return gaps;
  }
};

TEST_F(EndToEndShipSide, TheComputerAndTheRoutesWindowPollTheServer) {
  constexpr int kW = 1000, kH = 700;
  constexpr std::uint32_t kOwnShip = 777;
  Start("shipside", {}, {{"data/no_classic.txt", ""}},
        {"--size", std::to_string(kW) + "x" + std::to_string(kH), "--screenshot", "ss", "--shot-every", "0.5", "--keys",
         test::Steps({{8, "A-l"}, {18, "@Refresh access"}, {28, "@Crew roster"}, {38, "A-r"}})});
  ASSERT_TRUE(LogHas({"Session: In the world: Ada Vance"}));
  ASSERT_TRUE(server.Send(FakeServer::kGame, test::Bytes(111, wt::OwnShipRecord(kOwnShip, "Kestrel"))));
  const std::string log = test::ReadFile(dir + "ovrn.log");
  const std::size_t at = log.find("Display scale ");
  ASSERT_NE(at, std::string::npos);
  const double scale = std::atof(log.c_str() + at + 14);

  // The server's view over the run: the access and assignment requests from A-l, the roster's from its tab, the
  // route's from A-r, until the route has been asked for three times after the first.
  const auto from = std::chrono::steady_clock::now();
  std::vector<Grew> access, assignment, roster, route;
  std::filesystem::file_time_type computerShown{}, routesShown{};
  const bool watched = test::WaitUntil(
      [&] {
        Watch(279, access, from);
        Watch(231, assignment, from);
        Watch(223, roster, from);
        Watch(354, route, from);
        if (computerShown == std::filesystem::file_time_type{} && !access.empty()) computerShown = Now();
        if (routesShown == std::filesystem::file_time_type{} && !route.empty()) routesShown = Now();
        return Gaps(route).size() >= 3 && Gaps(assignment).size() >= 3;
      },
      test::StepDeadline(60, 240));
  ASSERT_TRUE(watched) << access.size() << " access, " << assignment.size() << " assignment, " << route.size()
                       << " route requests";

  // A-l: 279 {0} and 231; "Refresh access" another 279 {0}.
  const std::vector<FakeServer::Got> levels = Received(279);
  ASSERT_GE(levels.size(), 2u) << "A-l and Refresh access";
  for (const FakeServer::Got& g : levels) {
    ASSERT_EQ(g.payload.size(), 4u);
    EXPECT_EQ(test::WordAt(g.payload, 0), 0u);
  }
  EXPECT_TRUE(LogHas({"TESTCLICK Refresh access at "}, 10));
  ASSERT_FALSE(assignment.empty());
  EXPECT_LT(assignment.front().at - access.front().at, 1.0) << "231 with the opening";
  for (double gap : Gaps(assignment)) {
    EXPECT_GE(gap, 4.5) << "assignment polls about 5 s apart";
    EXPECT_LE(gap, 5 + 5 * test::kStretch);
  }
  for (double gap : Gaps(route)) {
    EXPECT_GE(gap, 3.5) << "route polls about 4 s apart";
    EXPECT_LE(gap, 4 + 5 * test::kStretch);
  }
  for (const FakeServer::Got& g : Received(354)) EXPECT_TRUE(g.payload.empty());

  // The roster tab asks every frame it shows: the rate from its first request to the end of the watch.
  ASSERT_GE(roster.size(), 2u);
  const std::vector<FakeServer::Got> asked = Received(223, 16);
  ASSERT_FALSE(asked.empty());
  EXPECT_EQ(test::WordAt(asked[0].payload, 0), 19u);
  EXPECT_EQ(test::WordAt(asked[0].payload, 4), kOwnShip);
  const double rate = (roster.back().count - roster.front().count) / (roster.back().at - roster.front().at);
  std::printf("crew roster requests: %.1f a second at %.1f frames a second\n", rate, 1 / test::MeasuredPace().frame);
  RecordProperty("roster_per_second", static_cast<int>(rate));

  // The pictures: the computer's heading (level and "(ACCESS DENIED)") in its blue before the routes opened, and the
  // route's heading in the same blue once they did (both windows open at 60, 60).
  const auto heading = [&](const std::string& shot, int w, int h) {
    const test::Image im = test::LoadPng(shot);
    if (im.w != kW || im.h != kH) return 0;
    return Near(im, 60, 60, 60 + static_cast<int>(w * scale), 60 + static_cast<int>(h * scale), 153, 217, 255, 24);
  };
  const std::vector<std::string> before = ShotsAfter("ss_", computerShown), after = ShotsAfter("ss_", routesShown);
  int computerBlue = 0, routesBlue = 0;
  for (std::size_t i = 0; i + after.size() < before.size(); ++i)
    computerBlue = std::max(computerBlue, heading(before[i], 760, 100));
  for (std::size_t i = 0; i + 1 < after.size(); ++i) routesBlue = std::max(routesBlue, heading(after[i], 700, 100));
  EXPECT_GT(computerBlue, 150) << "the computer's blue heading";
  EXPECT_GT(routesBlue, 100) << "the route's blue heading";
}

class EndToEndShipSideEconomy : public EndToEndShipSide {
 protected:
  EndToEndShipSideEconomy() { addressPrefix = "127.0.142."; }
};

TEST_F(EndToEndShipSideEconomy, TheMachinesEconomyAndFieldWindowsOpenAndTheColonyTabPolls) {
  constexpr int kW = 1000, kH = 700;
  constexpr std::uint32_t kOwnShip = 777;
  Start("economy", {}, {{"data/no_classic.txt", ""}},
        {"--size", std::to_string(kW) + "x" + std::to_string(kH), "--screenshot", "ec", "--shot-every", "1", "--keys",
         test::Steps({{6, "A-m"},
                      {10, "A-e"},
                      {16, "@Colonial administration"},
                      {32, "@Galactic marketplace"},
                      {36, "A-v"},
                      {40, "@REQUEST APPROACH"}})});
  ASSERT_TRUE(LogHas({"Session: In the world: Ada Vance", "STAT: pos 6400,6400"}));
  ASSERT_TRUE(server.Send(FakeServer::kGame, test::Bytes(111, wt::OwnShipRecord(kOwnShip, "Kestrel"))));
  // Near the player at (6400, 6400): a vehicle 3 tiles east, a corpse 5 tiles north; one far off.
  ASSERT_TRUE(server.Send(FakeServer::kGame, test::ObjectMsg(1, 501, 9002, 6700, 6400)));
  ASSERT_TRUE(server.Send(FakeServer::kGame, test::ObjectMsg(3, 502, 0, 6400, 5900)));
  ASSERT_TRUE(server.Send(FakeServer::kGame, test::ObjectMsg(3, 503, 0, 16400, 6400)));
  const std::string startLog = test::ReadFile(dir + "ovrn.log");
  const std::size_t at = startLog.find("Display scale ");
  ASSERT_NE(at, std::string::npos);
  const double scale = std::atof(startLog.c_str() + at + 14);

  // The server's view from now until a poll past the market tab's click and the approach request (the last click: no
  // window opens over its button before it ends): the seconds the scripted tab clicks were logged (a click ends some
  // frames later) and when the colony and shipyard polls arrived.
  const auto from = std::chrono::steady_clock::now();
  const auto since = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count(); };
  std::vector<Grew> colony, yard;
  double colonyAt = -1, marketAt = -1;
  // A scripted click ends some frames after its log line.
  const double slack = 2.5 + 20 * test::MeasuredPace().frame;
  const bool watched = test::WaitUntil(
      [&] {
        Watch(250, colony, from);
        Watch(322, yard, from);
        const std::string log = test::ReadFile(dir + "ovrn.log");
        if (colonyAt < 0 && log.find("TESTCLICK Colonial administration at ") != std::string::npos) colonyAt = since();
        if (marketAt < 0 && log.find("TESTCLICK Galactic marketplace at ") != std::string::npos) marketAt = since();
        return marketAt >= 0 && since() - marketAt > slack + 6 && server.Count(FakeServer::kGame, 206) > 0;
      },
      test::StepDeadline(60, 240));
  ASSERT_TRUE(watched) << colony.size() << " colony and " << yard.size() << " shipyard polls, colony tab at "
                       << colonyAt << " s, market tab at " << marketAt << " s";
  ASSERT_GE(colonyAt, 0);

  // "REQUEST APPROACH" on the field window: 206 {0}.
  EXPECT_TRUE(LogHas({"TESTCLICK REQUEST APPROACH at "}, 10));
  const std::vector<FakeServer::Got> approach = Received(206);
  ASSERT_EQ(approach.size(), 1u);
  ASSERT_EQ(approach[0].payload.size(), 4u);
  EXPECT_EQ(test::WordAt(approach[0].payload, 0), 0u);

  // The construction tab polls 322 {1, ship, 0}, the ship once the tab has drawn aboard; none after the colony tab.
  ASSERT_FALSE(yard.empty()) << "the construction tab's polls";
  EXPECT_LE(yard.back().at, colonyAt + slack) << "322 on the colony tab";
  bool aboard = false;
  for (const FakeServer::Got& g : Received(322)) {
    ASSERT_EQ(g.payload.size(), 12u);
    EXPECT_EQ(test::WordAt(g.payload, 0), 1u);
    EXPECT_EQ(test::WordAt(g.payload, 8), 0u);
    aboard = aboard || test::WordAt(g.payload, 4) == kOwnShip;
  }
  EXPECT_TRUE(aboard) << "a poll for the own ship";
  // The colony tab: 250 {0, 0, 0, 0} about every 5 s; nothing of either on the market tab.
  ASSERT_GE(Gaps(colony).size(), 2u) << colony.size() << " colony polls";
  for (double gap : Gaps(colony)) {
    EXPECT_GE(gap, 4.5) << "colony polls about 5 s apart";
    EXPECT_LE(gap, 5 + 5 * test::kStretch);
  }
  EXPECT_GE(colony.front().at, colonyAt - 1) << "250 before the colony tab";
  EXPECT_LE(colony.back().at, marketAt + slack) << "250 on the market tab";
  EXPECT_LT(yard.back().at, colony.front().at) << "a tab's polls are the one or the other";
  for (const FakeServer::Got& g : Received(250)) EXPECT_EQ(g.payload, std::vector<std::uint8_t>(16, 0));

  // The pictures: the window in front has the active title colour (not quite the borders' blue) in its title strip
  // from x 60 to its width: the machines window (760 wide), then the economy window (800) over it, then the field
  // window (560) over both.
  const auto front = [&](const std::string& shot) {
    const test::Image im = test::LoadPng(shot);
    int right = -1;
    if (im.w != kW || im.h != kH ||
        Near(im, 0, 62, kW, 62 + static_cast<int>(14 * scale), 36, 77, 128, 1, &right) < 200)
      return 0;
    for (int w : {760, 560, 800})
      if (std::abs(right - (60 + static_cast<int>(w * scale))) <= 8) return w;
    return 0;
  };
  std::vector<int> order;
  const std::vector<std::string> shots = ShotsAfter("ec_", std::filesystem::file_time_type::min());
  for (std::size_t i = 0; i + 1 < shots.size(); ++i) {
    const int w = front(shots[i]);
    if (w && (order.empty() || order.back() != w)) order.push_back(w);
  }
  EXPECT_EQ(order, (std::vector<int>{760, 800, 560})) << "the windows in front in turn";
}

}  // namespace
