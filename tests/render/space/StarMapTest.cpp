// The star map on the recording device: the catalogue reader, Init, Find, Click, the label pass, the orbit
// camera's input and the draw calls of a frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "render/space/StarMap.h"
#include "tests/render/LogLines.h"
#include "tests/support/FakeDevice.h"

namespace {

using render::StarMap;

// The catalogue read from text.
StarMap Read(const std::string& text) {
  StarMap m;
  // The stream reads the string's own bytes, so the text has to outlive it. Mode "rb" never
  // writes, which makes the cast harmless.
  std::FILE* f = fmemopen(const_cast<char*>(text.data()), text.size(), "rb");
  if (!f) {
    ADD_FAILURE() << "fmemopen";
    return m;
  }
  m.Read(f);
  // The reader leaves the stream open; closing it is up to the caller.
  std::fclose(f);
  return m;
}

// A map holding these systems (ids from 1, class "G"), no GPU objects.
StarMap Systems(const std::vector<std::string>& names, const std::vector<std::array<double, 3>>& at = {}) {
  StarMap m;
  // The arrays run in parallel, so index i belongs to id i + 1. Systems without a given position
  // sit at the origin.
  for (std::size_t i = 0; i < names.size(); ++i) {
    m.ids.push_back(static_cast<std::uint32_t>(i + 1));
    m.names.push_back(names[i]);
    m.classes.push_back("G");
    const std::array<double, 3> p = i < at.size() ? at[i] : std::array<double, 3>{0, 0, 0};
    m.xs.push_back(p[0]);
    m.ys.push_back(p[1]);
    m.zs.push_back(p[2]);
  }
  return m;
}

// One expected catalogue row in map coordinates, compared with the same index of the map's
// parallel arrays.
struct Entry {
  std::uint32_t id;
  std::string cls, name;
  double x, y, z;
};

// A line holds id, a, b, c, class and name, and the position becomes (-c, b, a) / 1000000: 1000000
// 2000000 3000000 gives (-3, 2, 1). A line that doesn't parse is skipped without ending the read.
// The lowest 64-bit value is accepted for a but not for c, because its negation doesn't fit.
TEST(StarMapRead, LinesGiveTheCatalogueEntries) {
  // The ten characters before the name and these 501 make exactly the 511 that are kept. What
  // follows would parse as a system of its own, so the case shows that the tail is thrown away.
  const std::string x501(501, 'x');
  struct Case {
    const char* what;
    std::string text;
    std::vector<Entry> want;
  } cases[] = {
      {"plain", "7 1000000 2000000 3000000 G2 Sol\n", {{7, "G2", "Sol", -3, 2, 1}}},
      {"comment", "#7 0 0 0 G2 Sol\n", {}},
      {"comment after blanks is a line", " 7 0 0 0 G2 Sol\n", {{7, "G2", "Sol", 0, 0, 0}}},
      {"four numbers", "7 1 2 3\n", {}},
      {"empty name", "7 0 0 0 K0\n", {{7, "K0", "", 0, 0, 0}}},
      {"empty name, blanks and CR", "7 0 0 0 K0  \r\n", {{7, "K0", "", 0, 0, 0}}},
      {"CR LF stripped, spaces kept", "7 0 0 0 G2   Alpha Centauri \t\r\n", {{7, "G2", "Alpha Centauri \t", 0, 0, 0}}},
      {"no newline at the end", "7 0 0 0 G2 Sol", {{7, "G2", "Sol", 0, 0, 0}}},
      {"signs", "+5 -1000000 +2500000 -3000000 M Sol\n", {{5, "M", "Sol", 3, 2.5, -1}}},
      {"largest id", "4294967295 0 0 0 G X\n", {{4294967295u, "G", "X", 0, 0, 0}}},
      {"id too large", "4294967296 0 0 0 G X\n", {}},
      {"negative id", "-1 0 0 0 G X\n", {}},
      {"coordinate too large", "1 9223372036854775808 0 0 G X\n", {}},
      {"c cannot be negated", "1 0 0 -9223372036854775808 G X\n", {}},
      {"a at its lowest",
       "1 -9223372036854775808 0 9223372036854775807 G X\n",
       {{1, "G", "X", -9223372036854.775807, 0, -9223372036854.775808}}},
      {"not a number", "1 0 zero 0 G X\n", {}},
      {"class cut at 31",
       "1 0 0 0 " + std::string(35, 'B') + " Sol\n",
       {{1, std::string(31, 'B'), "BBBB Sol", 0, 0, 0}}},
      {"renamed", "3 0 0 0 F Alliance Prime\n", {{3, "F", "Concord Prime", 0, 0, 0}}},
      {"long line keeps 511, tail is no line",
       "1 0 0 0 G " + x501 + "5 0 0 0 M Tail\n2 0 0 0 K Next\n",
       {{1, "G", x501, 0, 0, 0}, {2, "K", "Next", 0, 0, 0}}},
      {"skipped lines keep the order",
       "1 0 0 0 A One\nbad\n\n2 0 0 0 B Two\n",
       {{1, "A", "One", 0, 0, 0}, {2, "B", "Two", 0, 0, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const StarMap m = Read(c.text);
    // The sizes are asserted, not just expected, because the loop below indexes the arrays by the
    // expected count.
    ASSERT_EQ(m.ids.size(), c.want.size());
    ASSERT_EQ(m.names.size(), c.want.size());
    ASSERT_EQ(m.xs.size(), c.want.size());
    for (std::size_t i = 0; i < c.want.size(); ++i) {
      EXPECT_EQ(m.ids[i], c.want[i].id);
      EXPECT_EQ(m.classes[i], c.want[i].cls);
      EXPECT_EQ(m.names[i], c.want[i].name);
      EXPECT_DOUBLE_EQ(m.xs[i], c.want[i].x);
      EXPECT_DOUBLE_EQ(m.ys[i], c.want[i].y);
      EXPECT_DOUBLE_EQ(m.zs[i], c.want[i].z);
    }
  }
}

// Each test gets a directory named after itself, so catalogues of different tests don't mix. Write
// has to come before Init, which reads the file.
struct StarMapInit : ::testing::Test {
  test::FakeDevice dev;
  test::Install in{&dev};
  std::string dir =
      ::testing::TempDir() + "starmap_" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "/";
  void Write(const std::string& text) {
    std::filesystem::create_directories(dir);
    // Binary mode keeps line ends and high bytes as the test gives them.
    std::ofstream(dir + "systems.txt", std::ios::binary) << text;
  }
};

TEST_F(StarMapInit, MissingCatalogueCreatesNothing) {
  StarMap m;
  // This directory is never created. The file is looked for before any GPU object is made, so the
  // device sees no call at all.
  EXPECT_FALSE(m.Init(dir + "none/"));
  EXPECT_EQ(logcheck::LogCount("Star map: no data/systems.txt"), 1);
  EXPECT_TRUE(dev.calls.empty());
  EXPECT_EQ(m.program, 0u);
}

TEST_F(StarMapInit, BuildsStarsColouredByClassLetter) {
  // A lower-case g gets the colour of G. Q, c and a byte above 127 have no colour of their own and
  // fall back to grey at size 1.4; that high byte is negative where char is signed, so it must not
  // be used as a plain index.
  Write("1 0 0 0 g2 Low\n2 1000000 0 0 O5 Blue\n3 0 0 0 Q Odd\n4 0 0 0 c Carbon\n5 0 0 0 \xC3\x89 High\n");
  StarMap m;
  ASSERT_TRUE(m.Init(dir));
  EXPECT_EQ(logcheck::LogCount("Star map: 5 systems"), 1);
  EXPECT_NE(m.program, 0u);
  EXPECT_EQ(dev.programs.at(m.program).name, "star map");
  const auto* stars = dev.BufferOf(m.starBuf);
  ASSERT_NE(stars, nullptr);
  EXPECT_EQ(stars->usage, rhi::Usage::Static);
  // A star is seven floats, 28 bytes: position, colour and size. The blue star's first file
  // coordinate of 1000000 shows up as z = 1.
  ASSERT_EQ(stars->data.size(), 5u * 28);
  std::vector<float> f(stars->data.size() / 4);
  std::memcpy(f.data(), stars->data.data(), stars->data.size());
  const std::vector<std::vector<float>> want = {{0, 0, 0, 1.00f, 0.90f, 0.62f, 2.0f},
                                                {0, 0, 1, 0.55f, 0.65f, 1.00f, 3.2f},
                                                {0, 0, 0, 0.9f, 0.9f, 0.9f, 1.4f},
                                                {0, 0, 0, 0.9f, 0.9f, 0.9f, 1.4f},
                                                {0, 0, 0, 0.9f, 0.9f, 0.9f, 1.4f}};
  for (std::size_t i = 0; i < want.size(); ++i)
    for (std::size_t k = 0; k < 7; ++k) EXPECT_FLOAT_EQ(f[i * 7 + k], want[i][k]) << "star " << i << " float " << k;
  const auto* overlay = dev.BufferOf(m.overlayBuf);
  ASSERT_NE(overlay, nullptr);
  // Room for two vertices, as many as the route line has; a frame's markers may replace it with a
  // larger upload.
  EXPECT_EQ(overlay->data.size(), 56u);
  EXPECT_NE(overlay->usage, rhi::Usage::Static);
  // Stars and overlay share one vertex layout: three floats of position, then four floats from
  // byte 12, which fills the stride of 28.
  for (std::uint32_t g : {m.starGeo, m.overlayGeo}) {
    const auto& geo = dev.geometries.at(g);
    ASSERT_EQ(geo.attribs.size(), 2u);
    EXPECT_EQ(geo.attribs[0].components, 3);
    EXPECT_EQ(geo.attribs[1].location, 1);
    EXPECT_EQ(geo.attribs[1].components, 4);
    EXPECT_EQ(geo.attribs[1].offset, 12u);
    ASSERT_EQ(geo.slots.size(), 1u);
    EXPECT_EQ(geo.slots[0].stride, 28);
  }
  EXPECT_EQ(dev.geometries.at(m.starGeo).buffers[0], m.starBuf);
  EXPECT_EQ(dev.geometries.at(m.overlayGeo).buffers[0], m.overlayBuf);
  EXPECT_TRUE(dev.errors.empty());
}

TEST_F(StarMapInit, EmptyCatalogueOpensAndAFailedProgramDoesNot) {
  Write("# nothing\n");
  StarMap empty;
  // A catalogue with only comments is no error: the map opens with zero systems.
  EXPECT_TRUE(empty.Init(dir));
  EXPECT_EQ(logcheck::LogCount("Star map: 0 systems"), 1);
  // Set after the first map is up, so only the second one fails. Its catalogue is readable, which
  // leaves the program as the reason.
  dev.failPrograms.insert("star map");
  StarMap broken;
  EXPECT_FALSE(broken.Init(dir));
  dev.ResetCalls();
  // Drawing a map whose Init failed has to be harmless and record nothing.
  broken.Draw(100, 100, 0, false, 0, 0, 0, 0, nullptr);
  EXPECT_TRUE(dev.draws.empty());
}

TEST(StarMapFind, ShortestMatchIgnoringCase) {
  // "sol" and "SOL" are equally short, so the earlier index 1 wins over 2. Only ASCII letters are
  // folded: the upper-case accented letter matches its own bytes but not those of its lower-case
  // form. An empty query finds nothing, although it would fit any name.
  const StarMap m = Systems({"Solaris", "sol", "SOL", "Alpha SOL b", "\xC3\x89toile", "Beta"});
  struct Case {
    const char* q;
    int want;
  } cases[] = {{"Sol", 1}, {"SOL", 1},  {"solaris", 0},          {"alpha", 3}, {"\xC3\x89t", 4}, {"\xC3\xA9t", -1},
               {"", -1},   {"zzz", -1}, {"Solaris and more", -1}};
  for (const Case& c : cases) EXPECT_EQ(m.Find(c.q), c.want) << c.q;
}

// A map whose viewProj makes the screen point of (x, y, z) = (128 + 128 x, 128 - 128 y) in 256 x 256 and clip
// w = 1 - z.
StarMap Flat(std::vector<std::array<double, 3>> at) {
  StarMap m = Systems(std::vector<std::string>(at.size(), "s"), at);
  // Entry 11 feeds -z into clip w, which gives 1 - z with the default 1 in entry 15.
  m.viewProj[11] = -1;
  return m;
}

TEST(StarMapClick, NearestWithin14PixelsInFrontOfTheCamera) {
  // One pixel in map units: half of the 256-pixel frame is 128 pixels for a clip coordinate of 1.
  const double px = 1.0 / 128;
  struct Case {
    const char* what;
    std::vector<std::array<double, 3>> at;
    int want;
  } cases[] = {
      {"nearest wins", {{8 * px, 0, 0}, {-3 * px, 0, 0}, {0, 5 * px, 0}}, 1},
      {"tie: the earlier", {{0, 4 * px, 0}, {4 * px, 0, 0}, {-4 * px, 0, 0}}, 0},
      {"14 pixels is too far", {{14 * px, 0, 0}, {0, -14 * px, 0}}, -1},
      {"13.9 pixels is near enough", {{14 * px, 0, 0}, {0, -13.9 * px, 0}}, 1},
      {"behind the camera", {{0, 0, 0.95}, {10 * px, 0, 0}}, 1},
      {"w below 0.1 everywhere", {{0, 0, 0.95}, {0, 0, 2}}, -1},
  };
  // The limit is strict, so 14 pixels misses and 13.9 hits. A system at z 0.95 has w 0.05, below
  // the 0.1 limit, and is passed over even right under the cursor; the one 10 pixels away is taken
  // instead.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StarMap m = Flat(c.at);
    // No case has an index 7, so finding it afterwards proves that a missed click keeps the old
    // selection.
    m.sel = 7;
    EXPECT_EQ(m.Click(128, 128, 256, 256), c.want >= 0);
    EXPECT_EQ(m.sel, c.want >= 0 ? c.want : 7);
  }
  StarMap none;
  EXPECT_FALSE(none.Click(0, 0, 256, 256));
}

TEST(StarMapClick, ProjectsRelativeToTheCentre) {
  StarMap m = Flat({{0, 0, 0}, {5000.5, 0, 0}});
  // The second system now lies on the centre and projects to (128, 128), while the first moves
  // 640064 pixels to the left. Without the subtraction the click would pick index 0.
  m.centre[0] = 5000.5;
  ASSERT_TRUE(m.Click(128, 128, 256, 256));
  EXPECT_EQ(m.sel, 1);
}

std::vector<std::string> Texts(const std::vector<render::ScreenLabel>& ls) {
  std::vector<std::string> out;
  // A star marks labels with the own flag, so a single string comparison checks text and flag
  // together.
  for (const auto& l : ls) out.push_back(l.text + (l.own ? "*" : ""));
  return out;
}

TEST(StarMapLabels, EighteenNearestLessSelectionAndDestination) {
  // 25 systems "s0" .. "s24", system i at (i + 1) x 0.01 ly along x but stored in reverse order; two extra at the
  // same distance as the 18th nearest.
  std::vector<std::string> names;
  std::vector<std::array<double, 3>> at;
  // Index 0 is s24 and index 24 is s0 with id 25. Labels have to come out by distance, which is
  // the opposite of the stored order.
  for (int i = 24; i >= 0; --i) {
    names.push_back("s" + std::to_string(i));
    at.push_back({(i + 1) * 0.01, 0, 0});
  }
  StarMap m = Systems(names, at);
  m.dist = 1;  // candidates lie below 0.5 ly
  m.width = 256;
  m.height = 256;
  std::vector<render::ScreenLabel> ls;
  // The farthest system is at 0.25, inside the radius, so only the limit of 18 cuts the list.
  m.Labels(false, 0, 0, 0, 0, ls);
  std::vector<std::string> want;
  for (int i = 0; i < 18; ++i) want.push_back("s" + std::to_string(i));
  EXPECT_EQ(Texts(ls), want);
  ASSERT_FALSE(ls.empty());
  // At w = 1 the nearest system, 0.01 along x, lands at 129.28; its label sits 8 pixels above the
  // point.
  EXPECT_FLOAT_EQ(ls[0].x, 128 + 128 * 0.01f);
  EXPECT_FLOAT_EQ(ls[0].y, 128 - 8);
  EXPECT_EQ(ls[0].distance, 0);

  // Selection s0 (index 24) and destination s1 (id 24) count toward the 18.
  m.sel = 24;
  ls.clear();
  m.Labels(true, 0.05, 0, 0, 24, ls);
  // The two places taken by s0 and s1 are not refilled: s2 to s17 remain, 16 plain labels, and s18
  // stays out. Ship, selection and destination follow in that order.
  want.assign(want.begin() + 2, want.end());
  want.insert(want.end(), {"our ship*", "> s0*", "destination: s1*"});
  EXPECT_EQ(Texts(ls), want);

  // A destination that is also selected gets only the selection's label.
  ls.clear();
  m.Labels(false, 0, 0, 0, 25, ls);
  const std::vector<std::string> t = Texts(ls);
  EXPECT_EQ(t.back(), "> s0*");
  EXPECT_EQ(std::count(t.begin(), t.end(), "destination: s0*"), 0);
  // s1 to s17 make 17 plain labels, and the selection is the 18th.
  EXPECT_EQ(ls.size(), 18u);
}

TEST(StarMapLabels, TiesKeepTheEarlierAndTheRadiusIsStrict) {
  std::vector<std::string> names;
  std::vector<std::array<double, 3>> at;
  for (int i = 0; i < 16; ++i) {
    names.push_back("n" + std::to_string(i));
    at.push_back({0.01 * (i + 1), 0, 0});
  }
  names.insert(names.end(), {"tieA", "tieB", "front"});
  // The first 16 systems reach out to 0.16 and "front" follows at 0.2, which leaves one place for
  // two systems at exactly 0.3.
  at.insert(at.end(), {{0, 0.3, 0}, {0, -0.3, 0}, {0, 0, 0.2}});
  StarMap m = Flat(at);
  // Flat calls every system "s", so the names are put in afterwards.
  m.names = names;
  m.dist = 1;
  std::vector<render::ScreenLabel> ls;
  m.Labels(false, 0, 0, 0, 0, ls);
  // "front" (clip w 0.8) is the 17th nearest; the 18th place goes to tieA, the earlier of the tie.
  const std::vector<std::string> t = Texts(ls);
  EXPECT_EQ(t.size(), 18u);
  EXPECT_EQ(std::count(t.begin(), t.end(), "front"), 1);
  EXPECT_EQ(t.back(), "tieA");
  EXPECT_EQ(std::count(t.begin(), t.end(), "tieB"), 0);

  // Candidates lie strictly within half the camera distance; a system behind the camera gets no label.
  StarMap edge = Flat({{0.5, 0, 0}, {0.49, 0, 0}, {0, 0, 0.45}});
  edge.names = {"edge", "inside", "behind"};
  edge.dist = 1;
  edge.viewProj[15] = 0.5f;  // clip w = 0.5 - z
  ls.clear();
  edge.Labels(false, 0, 0, 0, 0, ls);
  EXPECT_EQ(Texts(ls), std::vector<std::string>{"inside"});
}

TEST(StarMapInput, TurnsAndZoomsWithinLimits) {
  StarMap m;
  m.Input(0, 0, 0);
  EXPECT_FLOAT_EQ(m.dist, 60);
  m.Input(10, 0, 0);
  // A pixel turns the camera by 0.006, against the sign of dx.
  EXPECT_FLOAT_EQ(m.yaw, 0.6f - 0.06f);
  m.Input(-10000, 0, 0);
  EXPECT_NEAR(m.yaw, 0.54f + 60, 1e-3);  // not wrapped
  m.Input(0, 50, 1);
  EXPECT_FLOAT_EQ(m.pitch, 0.7f);
  // One wheel step multiplies the distance by 0.85, so 60 becomes 51.
  EXPECT_FLOAT_EQ(m.dist, 60 * 0.85f);
  m.Input(0, 1000, 0);
  // The pitch stops at 1.5 either way, just short of a quarter turn (1.5708), so the camera can't
  // tip over the pole.
  EXPECT_FLOAT_EQ(m.pitch, 1.5f);
  m.Input(0, -5000, 0);
  EXPECT_FLOAT_EQ(m.pitch, -1.5f);
  // Repeated steps run into the distance limits, 1.5 when zooming in and 3000 when zooming out.
  for (int i = 0; i < 100; ++i) m.Input(0, 0, 2);
  EXPECT_FLOAT_EQ(m.dist, 1.5f);
  for (int i = 0; i < 100; ++i) m.Input(0, 0, -0.5f);
  EXPECT_FLOAT_EQ(m.dist, 3000);
}

TEST(StarMapSelection, DistanceNameAndClass) {
  StarMap m = Systems({"Sol", "Vega"}, {{0, 0, 0}, {3, 4, 12}});
  // With nothing selected the distance is 0 and the texts are empty, rather than values of some
  // system.
  EXPECT_EQ(m.SelDist(1, 1, 1), 0);
  EXPECT_EQ(m.SelName(), "");
  EXPECT_EQ(m.SelSpectral(), "");
  m.sel = 1;
  m.classes[1] = "A0V";
  // 9 + 16 + 144 = 169, whose root is 13.
  EXPECT_DOUBLE_EQ(m.SelDist(0, 0, 0), 13);
  EXPECT_EQ(m.SelName(), "Vega");
  EXPECT_EQ(m.SelSpectral(), "A0V");
}

// Gives a map the objects a frame needs, with the vertex layout and overlay size that Init uses,
// but without reading a catalogue. The star buffer has no contents, since these tests look at the
// draw calls and the overlay.
struct StarMapFrame : ::testing::Test {
  test::FakeDevice dev;
  test::Install in{&dev};
  StarMap m = Systems({"Sol", "Vega", "Deneb"}, {{10, 0, 0}, {12, 1, 0}, {40, 0, 3}});
  void SetUp() override {
    m.program = dev.CreateProgram("vs", "fs", "star map");
    const rhi::Attrib at[2] = {{0, 3, 0, 0}, {1, 4, 0, 12}};
    const rhi::Slot slot{28, 0};
    m.starBuf = dev.CreateBuffer(3 * 28, nullptr, rhi::Usage::Static);
    m.starGeo = dev.CreateGeometry(at, 2, &slot, 1);
    dev.GeometryBuffer(m.starGeo, 0, m.starBuf, 0);
    m.overlayBuf = dev.CreateBuffer(56, nullptr, rhi::Usage::Dynamic);
    m.overlayGeo = dev.CreateGeometry(at, 2, &slot, 1);
    dev.GeometryBuffer(m.overlayGeo, 0, m.overlayBuf, 0);
    // Forgets the setup calls, so each test sees only the calls of its own frames.
    dev.ResetCalls();
  }
  // The last value of a uniform of the program.
  std::vector<float> Uniform(const char* name) {
    auto& p = dev.programs[m.program];
    auto it = p.locations.find(name);
    // A name the program never looked up gives an empty vector, and at(0) on that throws instead
    // of reading past the end.
    if (it == p.locations.end()) return {};
    return p.values[it->second];
  }
};

TEST_F(StarMapFrame, CameraLooksAtTheCentreAndMarkersFollowTheShip) {
  m.centre[0] = 10;
  m.sel = 1;
  std::vector<render::ScreenLabel> ls;
  m.Draw(800, 600, 0, true, 11, 0, 0, 3, &ls);
  EXPECT_EQ(m.width, 800);
  EXPECT_EQ(m.height, 600);
  // The centre is at the middle of the frame, dist in front of the eye.
  const float* vp = m.viewProj;
  // Positions are taken relative to the centre, so the centre itself is the origin and projects to
  // the matrix's last column: x and y 0, w the camera distance of 60.
  EXPECT_NEAR(vp[12] / vp[15], 0, 1e-5);
  EXPECT_NEAR(vp[13] / vp[15], 0, 1e-5);
  EXPECT_NEAR(vp[15], 60, 1e-3);
  // Point sizes follow the frame height: 600 * 30 / 1080 is about 16.67.
  EXPECT_FLOAT_EQ(Uniform("uScale").at(0), 600 * 30.0f / 1080);
  EXPECT_EQ(Uniform("uCenter"), (std::vector<float>{10, 0, 0}));
  // The order is the three stars, the two-vertex line from ship to destination, then the three
  // markers.
  ASSERT_EQ(dev.draws.size(), 3u);
  EXPECT_EQ(dev.draws[0].call.Str(), "Draw(2,0,3)");
  EXPECT_EQ(dev.draws[0].state.geometry, m.starGeo);
  EXPECT_TRUE(dev.draws[0].state.blend);
  EXPECT_FALSE(dev.draws[0].state.depthTest);
  EXPECT_TRUE(dev.draws[0].state.programPointSize);
  // A destination factor of One adds each star to what is already there, so with the depth test
  // off overlapping stars don't hide each other.
  EXPECT_EQ(dev.draws[0].state.blendDst, rhi::BlendFactor::One);
  EXPECT_EQ(dev.draws[1].call.Str(), "Draw(1,0,2)");
  EXPECT_EQ(dev.draws[2].call.Str(), "Draw(2,0,3)");
  // The markers: ship (pulse 0.6 at time 0), selection, destination.
  const auto& buf = dev.BufferOf(m.overlayBuf)->data;
  ASSERT_EQ(buf.size(), 3u * 28);
  std::vector<float> f(21);
  std::memcpy(f.data(), buf.data(), buf.size());
  const std::vector<float> want = {11,    0,     0, 0.18f, 0.6f, 0.36f, 7,    12,   1, 0, 1,
                                   0.55f, 0.15f, 8, 40,    0,    3,     0.3f, 0.8f, 1, 7};
  for (std::size_t i = 0; i < want.size(); ++i) EXPECT_FLOAT_EQ(f[i], want[i]) << i;
  EXPECT_FALSE(dev.state.blend);
  EXPECT_TRUE(dev.state.depthTest);
  EXPECT_EQ(dev.state.geometry, 0u);
  // Deneb is about 30.15 from the centre, outside the label radius of 30, and still gets its label
  // as the destination. Vega is inside but appears only as the selection.
  EXPECT_EQ(Texts(ls), (std::vector<std::string>{"Sol", "our ship*", "> Vega*", "destination: Deneb*"}));
  EXPECT_TRUE(dev.errors.empty());
}

TEST_F(StarMapFrame, NoShipNoLineAndNothingForAnEmptyFrame) {
  // A frame without width draws nothing, and the stored width is held at 1 instead of 0.
  m.Draw(0, 600, 0, true, 0, 0, 0, 3, nullptr);
  EXPECT_TRUE(dev.draws.empty());
  EXPECT_EQ(m.width, 1);
  // The line needs both ends, so a destination without a ship leaves just the stars and one
  // marker.
  m.Draw(800, 600, 0, false, 0, 0, 0, 3, nullptr);
  ASSERT_EQ(dev.draws.size(), 2u);
  EXPECT_EQ(dev.draws[1].call.Str(), "Draw(2,0,1)");  // the destination marker alone
  dev.ResetCalls();
  m.Draw(800, 600, 0, true, 0, 0, 0, 999, nullptr);  // an unknown destination: ship marker, no line
  ASSERT_EQ(dev.draws.size(), 2u);
  EXPECT_EQ(dev.draws[1].call.Str(), "Draw(2,0,1)");
}

}  // namespace
