// The stations window headless: its star list and search, the commands its buttons send, the tab request, the
// console flags, the long-range scope's pick, the console output and the heap allocations of a steady frame.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "tests/support/CountingNew.h"
#include "tests/support/WindowRig.h"
#include "tests/support/WorldPayload.h"
#include "ui/stations/StationsWindow.h"

namespace {

namespace fs = std::filesystem;

// Of these six entries three are kept: 7, 12 and 17. Entry 8 has too few numbers, the one with #
// is a comment, and entry 9 has no class or name. The CRLF endings on the first lines must not end
// up in a name, and the tab inside "Bad\tStar" stays part of it. The numbers are millionths of a
// light year with the axes swapped: x is minus the third, y the second, z the first, so star 7
// lies at (3, 2, 1).
const char kStars[] =
    "# id a b c class name\r\n"
    "7 1000000 2000000 -3000000 G2V Home Star\r\n"
    "8 1 2\n"
    "#9 0 0 0 K1 Commented\n"
    "9 0 0 0\n"
    "12 5000000 0 0 M4 Bad\tStar\n"
    "17 0 0 -10000000 K2 Far Away\n";

// Each test gets its own star catalogue on disk and a window drawn through the rig. Helpers feed
// server records in, click by label, and the tests then compare what was sent or shown. The star
// list belongs to the ui code and not to the fixture, so it has to be reset through SetDataDir
// between tests.
class Stations : public testing::Test {
 protected:
  // The process id keeps test processes running at the same time out of each other's files. The
  // catalogue is written before SetDataDir, so the first frame finds it.
  Stations() : dir(fs::temp_directory_path() / ("stations_" + std::to_string(::getpid()))) {
    fs::create_directories(dir);
    Write(kStars);
    ui::SetDataDir(dir.string() + "/");
  }
  // The directory setting outlives the fixture, so it is reset before the files go. The error_code
  // overload keeps a failed removal from throwing out of a destructor.
  ~Stations() override {
    ui::SetDataDir("");
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  // The stream is a temporary, so the file is flushed and closed when the statement ends and the
  // next frame can read it. Binary mode keeps the line endings as given. The old content is
  // replaced, but the window shows the new one only after SetDataDir.
  void Write(const std::string& text) { std::ofstream(dir / "systems.txt", std::ios::binary) << text; }
  void Frame() { rig.ui.Frame(draw); }
  // Shows tab i from the next frames on.
  void Tab(int i) {
    // A value of zero or more asks for that tab. The window answers by storing -1 - i, so tab 4
    // becomes -5, and setting the same number again is a new request.
    tab = i;
    rig.ui.Frames(3, draw);
  }
  // Labels can occur more than once, so nth picks the match, counted from 0. Too few matches give
  // false with no click made. The extra frame lets the result of the click be drawn before the
  // test looks.
  bool Click(const std::string& label, std::size_t nth = 0) {
    const auto found = rig.ui.Find(label);
    if (found.size() <= nth) return false;
    rig.ui.Click(found[nth].Centre().x, found[nth].Centre().y, draw);
    rig.ui.Frame(draw);
    return true;
  }
  // Clicks into the field `label` and types text in place of what it held.
  void Type(const std::string& label, const char* text) {
    // A failed assertion here leaves only this helper, and the calling test runs on. The selection
    // gets a frame of its own before the characters arrive, so that they replace the old text and
    // are not added to it.
    ASSERT_TRUE(Click(label)) << label;
    rig.ui.SelectAll(draw);
    Frame();
    rig.ui.Chars(text);
    Frame();
    rig.ui.Press(ImGuiKey_Enter, draw);
  }
  // The own ship (id 50, system 3) at (x, z) AU inside the system and at galactic (gx, gy, gz) millionths.
  void Own(const std::string& name, float x = 0, float z = 0, std::int32_t gx = 0, std::int32_t gy = 0,
           std::int32_t gz = 0) {
    wt::Bytes p = wt::OwnShipRecord(50, name, 3);
    // The casts keep the bit pattern of negative coordinates, as the record takes unsigned words.
    wt::Put(p, 76, static_cast<std::uint32_t>(gx));
    wt::Put(p, 80, static_cast<std::uint32_t>(gy));
    wt::Put(p, 84, static_cast<std::uint32_t>(gz));
    wt::PutF(p, 128, x);
    wt::PutF(p, 136, z);
    rig.Record(111, p);
  }
  void Other(std::uint32_t id, std::uint32_t system, float x, float z, std::int32_t standing,
             const std::string& name = "") {
    // The ship's fields sit 8 bytes further in than in the own ship's record, hence 8 + 128 and 8
    // + 136 for the same x and z.
    wt::Bytes p = wt::OtherShip(id, system, name, standing);
    wt::PutF(p, 8 + 128, x);
    wt::PutF(p, 8 + 136, z);
    rig.Record(171, p);
  }
  void Line(const std::string& text) {
    // The text starts at offset 4, after the leading zero word, and needs the closing zero byte.
    wt::Bytes b = wt::One(0);
    wt::PutS(b, 4, text);
    b.push_back(0);
    rig.Record(133, b);
  }
  std::string Text() { return rig.ui.Text(draw); }

  fs::path dir;
  test::WindowRig rig;
  bool open = true, intel = false, astro = false;
  bool* intelFlag = &intel;
  bool* astroFlag = &astro;
  int tab = 0;
  // The lambda reads the members anew on each frame, so a test can change tab or set a flag
  // pointer to null between two frames and the next one sees it.
  test::ImGuiHarness::Draw draw = [this] { ui::DrawStations(rig.session, 1.0f, &open, &tab, intelFlag, astroFlag); };
};

// Covers the life of the list: empty until a frame is drawn, kept while the file changes
// underneath, emptied at once by SetDataDir and read again by the next frame.
TEST_F(Stations, StarListIsReadOnFirstDrawAndAgainAfterSetDataDir) {
  EXPECT_TRUE(ui::StationStars().empty());
  Frame();
  const auto& stars = ui::StationStars();
  ASSERT_EQ(stars.size(), 3u);
  EXPECT_EQ(stars[0].id, 7u);
  EXPECT_DOUBLE_EQ(stars[0].x, 3);
  EXPECT_DOUBLE_EQ(stars[0].y, 2);
  EXPECT_DOUBLE_EQ(stars[0].z, 1);
  EXPECT_EQ(stars[0].name, "Home Star");
  EXPECT_EQ(stars[0].spectral, "G2V");
  EXPECT_EQ(stars[1].name, "Bad\tStar");

  Write("40 0 0 0 A0 Other\n");
  Frame();
  EXPECT_EQ(ui::StationStars().size(), 3u) << "kept until SetDataDir";
  ui::SetDataDir(dir.string() + "/");
  EXPECT_TRUE(ui::StationStars().empty());
  Frame();
  ASSERT_EQ(ui::StationStars().size(), 1u);
  EXPECT_EQ(ui::StationStars()[0].id, 40u);

  // A catalogue that cannot be opened leaves an empty list, and the astrogation tab then draws no
  // star rows even with an own ship present.
  ui::SetDataDir((dir / "missing").string() + "/");
  Own("Wanderer");
  Tab(5);
  EXPECT_TRUE(ui::StationStars().empty());
  EXPECT_TRUE(rig.ui.Find("Set course").empty());
}

// What each button sends, the typed numbers and texts and the chosen combo entries included.
TEST_F(Stations, ButtonsSendTheirCommands) {
  Own("Wanderer");
  struct Case {
    int tab;
    const char* label;
    std::size_t nth;
    const char* said;
  };
  // Nothing has been typed or chosen yet, so these commands carry the starting values: an empty
  // contact id goes out as 0, and the access combos as 0 and 2. Beam 1 adds no beam number, while
  // beam 2 further down adds its 2.
  const Case cases[] = {
      {0, "Status", 0, "-1 /ops"},
      {0, "Lock beam 1", 0, "-1 /ops lock 0"},
      {0, "Push", 0, "-1 /ops push 1"},
      {0, "Ship log", 0, "-1 /shiplog 8"},
      {1, "Research", 0, "-1 /research"},
      {3, "Distress", 0, "-1 /comm ch 0"},
      {3, "Preset 3", 0, "-1 /comm ch 7"},
      {3, "Fleet", 0, "-1 /comm ch 2"},
      {4, "Ship log", 0, "-1 /shiplog 10"},
      {4, "Set", 0, "-1 /access 0 2"},
      {5, "Take off", 0, "-1 /takeoff"},
      {5, "Engage route", 0, "-1 /route go"},
      {6, "LIVE 3", 0, "-1 /away send 3 live"},
      {6, "mission 2", 0, "-1 /away send 2"},
      {6, "Muster crew", 0, "-1 /crew muster"},
  };
  for (const Case& c : cases) {
    Tab(c.tab);
    // Emptying the queue after the tab change leaves just the click's own command for the
    // comparison below.
    rig.TakeSaid();
    ASSERT_TRUE(Click(c.label, c.nth)) << c.label;
    EXPECT_EQ(rig.TakeSaid(), std::vector<std::string>{c.said}) << c.label;
    EXPECT_TRUE(rig.TakeRaw().empty()) << c.label;
  }

  Tab(0);
  Type("contact id", "42");
  rig.TakeSaid();
  ASSERT_TRUE(Click("Lock beam 2"));
  EXPECT_EQ(rig.TakeSaid(), std::vector<std::string>{"-1 /ops lock 42 2"});
  Type("craft id", "9");
  ASSERT_TRUE(Click("Stow"));
  EXPECT_EQ(rig.TakeSaid(), std::vector<std::string>{"-1 /ops stow 9"});

  // The two combos stand left of "Set", 170 pixels wide each, their labels after them.
  Tab(4);
  const auto set = rig.ui.Find("Set"), first = rig.ui.Find("Show access levels");
  ASSERT_EQ(set.size(), 1u);
  ASSERT_EQ(first.size(), 1u);
  const ImGuiStyle& st = ImGui::GetStyle();
  const float y = set[0].Centre().y;
  // Walks left from "Set" over the item spacing, the label, the inner spacing and half the combo.
  // With "Set" at 400, spacings of 8 and 4 and a label 35 wide, the combo ends at 353 and its
  // middle is 353 - 85 = 268.
  const float allow = set[0].min.x - st.ItemSpacing.x - ImGui::CalcTextSize("allow").x - st.ItemInnerSpacing.x - 85;
  rig.ui.Click(first[0].min.x + 85, y, draw);
  Frame();
  ASSERT_TRUE(Click("Helm"));
  rig.ui.Click(allow, y, draw);
  Frame();
  ASSERT_TRUE(Click("Officers"));
  rig.TakeSaid();
  ASSERT_TRUE(Click("Set"));
  EXPECT_EQ(rig.TakeSaid(), std::vector<std::string>{"-1 /access 3 3"});

  Tab(5);
  rig.TakeRaw();
  ASSERT_TRUE(Click("Hyperdrive OFF"));
  ASSERT_TRUE(Click("Autopilot"));
  // These two go out as raw messages and not as chat commands, in the order of the clicks.
  EXPECT_EQ(rig.TakeRaw(), (std::vector<std::string>{"181 {0}", "192 {0}"}));
}

TEST_F(Stations, TransmitSendsTheMessageOnceAndNothingWhenEmpty) {
  Tab(3);
  rig.TakeSaid();
  // The first "Fleet" on this tab selects the channel, the second transmits the message, hence
  // index 1.
  ASSERT_TRUE(Click("Fleet", 1));
  EXPECT_TRUE(rig.TakeSaid().empty()) << "empty message";
  Type("##commmsg", "all ships %s regroup");
  rig.TakeSaid();
  ASSERT_TRUE(Click("Fleet", 1));
  EXPECT_EQ(rig.TakeSaid(), std::vector<std::string>{"-1 /comm fleet all ships %s regroup"});
  ASSERT_TRUE(Click("Intercom"));
  EXPECT_TRUE(rig.TakeSaid().empty()) << "the field was cleared";
}

TEST_F(Stations, TabRequestSelectsItsTabOnce) {
  tab = 4;
  Frame();
  EXPECT_NE(Text().find("SECURITY - who may use which station"), std::string::npos);
  // Tab 4 is stored as -1 - 4 = -5 once selected. The negative form lets tab 0, held as -1, differ
  // from a request for tab 0.
  EXPECT_EQ(tab, -5);
  EXPECT_NE(Text().find("SECURITY - who may use which station"), std::string::npos) << "held, not asked again";
  EXPECT_EQ(tab, -5);
  tab = 1;
  Frame();
  EXPECT_NE(Text().find("SCIENCE - sensors"), std::string::npos);
  EXPECT_EQ(tab, -2);
}

TEST_F(Stations, AstrogationSearchesCaseBlindAndSetsCourse) {
  std::string text;
  // Star 100 + i lies i light years from the origin, where the own ship is. Odd ones are in
  // capitals, so a search that minds the case would find too few.
  for (int i = 0; i < 15; ++i)
    text += std::to_string(100 + i) + " " + std::to_string(i * 1000000) + " 0 0 K0 " + (i % 2 ? "NOVA " : "nova ") +
            std::to_string(i) + "\n";
  text += "17 0 0 -500000 G1 Aster\x01Nova\n";
  text += "18 0 0 0 G1 Plain\n";
  Write(text);
  ui::SetDataDir(dir.string() + "/");
  // The literal is split because the d and e after \x02 are hex digits and would be read as part
  // of the escape.
  Own("Wan\x02"
      "derer",
      0, 0, 0, 0, 0);
  Tab(5);
  EXPECT_EQ(rig.ui.Find("Set course").size(), 12u) << "unfiltered: the nearest 12";
  EXPECT_NE(Text().find("in normal space   destination none"), std::string::npos);
  Type("##astfind", "nOvA");
  Frame();
  const auto rows = rig.ui.Find("Set course");
  // Sixteen names match and twelve are shown: star 100 at 0, star 17 at 0.5, then those at 1 to 10
  // light years.
  EXPECT_EQ(rows.size(), 12u);
  const std::string shown = Text();
  EXPECT_EQ(shown.find("Plain"), std::string::npos);
  EXPECT_NE(shown.find("0.50 ly"), std::string::npos) << "star 17 at half a light year";
  EXPECT_EQ(shown.find("nova 13"), std::string::npos) << "beyond the twelve nearest";
  // Star 17 is the nearest after star 100 at the origin.
  rig.TakeRaw();
  rig.TakeSaid();
  ASSERT_TRUE(Click("Set course", 1));
  EXPECT_EQ(rig.TakeRaw(), std::vector<std::string>{"183 {17, 0}"});
  EXPECT_NE(Text().find("Course set for Aster"), std::string::npos);
  ASSERT_TRUE(Click("Add waypoint", 1));
  // The control byte in the star's name is sent as a space, so it cannot reach the command line
  // raw.
  EXPECT_EQ(rig.TakeSaid(), std::vector<std::string>{"-1 /route add Aster Nova"});

  std::vector<std::pair<double, const ui::GamePanels::StarSys*>> near;
  net::SpaceContact at;
  // The ship's coordinates are in millionths too, so 500000 is half a light year along x, exactly
  // where star 17 lies, and its distance comes out as 0.
  at.galX = 500000;
  ui::Nearby(at, "", 2, near);
  ASSERT_EQ(near.size(), 2u);
  EXPECT_EQ(near[0].second->id, 17u);
  EXPECT_DOUBLE_EQ(near[0].first, 0);
  // The search text starts with bytes above 127, which the case folding must cope with. The result
  // vector still holds two entries from the call before, so this also shows that it is cleared
  // first.
  ui::Nearby(at, "\xC3\x89toile", 5, near);
  EXPECT_TRUE(near.empty());
}

// A star id the catalogue holds twice: each row's buttons act for their own row.
TEST_F(Stations, AstrogationRowsOfOneStarIdEachAct) {
  Write("7 0 0 0 G2 Twin Near\n7 2000000 0 0 K1 Twin Far\n8 9000000 0 0 M1 Other\n");
  ui::SetDataDir(dir.string() + "/");
  Own("Wanderer");
  Tab(5);
  Type("##astfind", "twin");
  Frame();
  ASSERT_EQ(rig.ui.Find("Add waypoint").size(), 2u);
  rig.TakeRaw();
  rig.TakeSaid();
  // The far row goes first, so a click that always acted for the first row of an id would show up
  // at once. The course message holds just the id and is the same for both, so the name in the
  // text tells the rows apart.
  for (std::size_t row : {1, 0}) {
    const std::string name = row == 0 ? "Twin Near" : "Twin Far";
    ASSERT_TRUE(Click("Add waypoint", row));
    EXPECT_EQ(rig.TakeSaid(), std::vector<std::string>{"-1 /route add " + name}) << row;
    ASSERT_TRUE(Click("Set course", row));
    EXPECT_EQ(rig.TakeRaw(), std::vector<std::string>{"183 {7, 0}"}) << row;
    EXPECT_NE(Text().find("Course set for " + name), std::string::npos) << row;
  }
}

TEST_F(Stations, ConsoleFlagsAndNoOwnShip) {
  Tab(2);
  EXPECT_NE(Text().find("Not aboard a ship."), std::string::npos);
  EXPECT_TRUE(rig.ui.Find("##radar").empty());
  ASSERT_TRUE(Click("Open Command Intelligence"));
  EXPECT_TRUE(intel);
  Tab(5);
  EXPECT_NE(Text().find("Not aboard a ship."), std::string::npos);
  EXPECT_TRUE(rig.ui.Find("##astfind").empty());
  ASSERT_TRUE(Click("Open Astrogation"));
  EXPECT_TRUE(astro);
  // A null flag means the caller has no such window, and the button that would open it is left
  // out.
  intelFlag = nullptr;
  astroFlag = nullptr;
  Frame();
  EXPECT_TRUE(rig.ui.Find("Open Astrogation").empty());
  Tab(2);
  EXPECT_TRUE(rig.ui.Find("Open Command Intelligence").empty());
}

// Without an own ship (its word 0) a contact whose id is 0 is not taken for it.
TEST_F(Stations, ContactZeroIsNoOwnShip) {
  Other(0, 3, 1, 1, 0, "Zero");
  Other(60, 3, 2, 1, 0, "Raider");
  for (int t : {2, 5}) {
    Tab(t);
    EXPECT_NE(Text().find("Not aboard a ship."), std::string::npos) << t;
  }
  EXPECT_TRUE(rig.ui.Find("##astfind").empty());
  Tab(2);
  EXPECT_TRUE(rig.ui.Find("##radar").empty());
}

TEST_F(Stations, ScopePicksTheNearestDotWithinTwelvePixels) {
  Own("Wan\x1f"
      "derer",
      10, 10);
  Other(60, 3, 11, 10, -2000, "Raider");  // 1 AU east: 1/5 of the radius at range 5
  Other(61, 4, 10, 10, 0, "Elsewhere");   // another system
  Tab(2);
  const auto radar = rig.ui.Find("##radar");
  ASSERT_EQ(radar.size(), 1u);
  const ImVec2 c = radar[0].Centre();
  const float r = (radar[0].max.x - radar[0].min.x) / 2;
  // The scope's centre is the own ship and its edge the range of 5 AU, so a ship 1 AU east lies a
  // fifth of the radius to the right.
  const ImVec2 dot(c.x + r / 5, c.y);
  EXPECT_NE(Text().find("Click a dot on the scope."), std::string::npos);
  rig.ui.Click(dot.x, dot.y + 13, draw);
  Frame();
  EXPECT_NE(Text().find("Click a dot on the scope."), std::string::npos) << "13 pixels off";
  // The offset of 7 and 9 pixels is sqrt(49 + 81), about 11.4, just inside the limit of twelve,
  // whereas the 13 pixels before were just outside.
  rig.ui.Click(dot.x + 7, dot.y + 9, draw);
  Frame();
  const std::string text = Text();
  EXPECT_NE(text.find("Raider  (#60)"), std::string::npos) << text;
  EXPECT_NE(text.find("Range 1.000 AU"), std::string::npos);
  EXPECT_NE(text.find("Standing -2000"), std::string::npos);
  rig.TakeSaid();
  ASSERT_TRUE(Click("Hail ship"));
  ASSERT_TRUE(Click("Tractor lock"));
  EXPECT_EQ(rig.TakeSaid(),
            (std::vector<std::string>{"-1 /hail This is Wan derer, please respond.", "-1 /ops lock 60"}));
  // The sector scan lists the stars by distance, two a line.
  EXPECT_NE(text.find("Home Star"), std::string::npos);
  EXPECT_NE(text.find("3.74 ly"), std::string::npos) << "sqrt(14)";
}

TEST_F(Stations, ConsoleOutputShowsTheLastNineSystemLinesOfTheNewestSixty) {
  for (int i = 0; i < 70; ++i) {
    if (i < 10 || i >= 60)
      Line("system line " + std::to_string(i) + "%s%n");
    else
      Line("[Global] Bo Rix: speech " + std::to_string(i));
  }
  Frame();
  const std::string text = Text();
  for (int i = 0; i < 70; ++i) {
    const bool shown = i >= 61;
    EXPECT_EQ(text.find("system line " + std::to_string(i) + "%s%n") != std::string::npos, shown) << i;
  }
  EXPECT_EQ(text.find("speech"), std::string::npos);
  rig.TakeSaid();
  ASSERT_TRUE(Click("Crew at stations"));
  EXPECT_EQ(rig.TakeSaid(), std::vector<std::string>{"-1 /crew stations"});
}

TEST_F(Stations, SteadyFrameAllocatesOnlyItsCopies) {
  Own("A ship name long enough to leave the string's own bytes", 10, 10);
  for (std::uint32_t i = 0; i < 20; ++i) Other(60 + i, 3, 10.5f + 0.1f * i, 10, static_cast<int>(i) - 10, "Ship");
  for (int i = 0; i < 30; ++i)
    Line("a server line long enough not to fit in a string's own bytes " + std::to_string(i));
  // Recording is switched off before anything is counted, so the tests by label end here.
  rig.ui.Record(false);
  for (int t : {0, 1, 2, 3, 4, 5, 6}) {
    Tab(t);
    // The extra frames let buffers grow to their lasting size before the count starts.
    rig.ui.Frames(4, draw);
    test::g_newCount = 0;
    test::g_countNew = true;
    { const auto space = rig.session.world.Space(); }
    { const auto lines = rig.session.world.ChatTail(60); }
    test::g_countNew = false;
    const long copies = test::g_newCount.load();
    test::g_newCount = 0;
    test::g_countNew = true;
    Frame();
    // Counting stops before the check, as building a failure message may itself allocate.
    test::g_countNew = false;
    EXPECT_LE(test::g_newCount.load(), copies) << "tab " << t;
  }
}

}  // namespace
