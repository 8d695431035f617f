// The classic login layout in the real program under the test display: a fixture data folder with the numbered
// classic backgrounds, the story crawl started 20 s in, skipped with Space, the sign-in box, the character select
// with its portraits, hologram and delete question, and the loading picture while the world is entered.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/FakeServer.h"
#include "tests/support/Forward.h"
#include "tests/support/Program.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

namespace fs = std::filesystem;

namespace {

using test::Image;

// Both tests run the real program in a fresh folder against a fake server, then judge it by its
// log and by counting pixels in its pictures. OVCRAWL belongs to the whole test process, so it is
// set before each test and removed after it; a test that wants no crawl has to unset it before
// launching.
class EndToEndClassic : public testing::Test {
 protected:
  void SetUp() override {
    // GTEST_SKIP returns from SetUp here, so OVCRAWL is not set. TearDown still runs after a skip,
    // and unsetting an absent variable does no harm.
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display (run under Xvfb)";
    setenv("OVCRAWL", "20", 1);
  }
  void TearDown() override {
    unsetenv("OVCRAWL");
    // After a failure the program folder stays, so its log and pictures can be looked at.
    if (!HasFailure()) test::RemoveFolders();
  }
};

using Keep = std::function<bool(const unsigned char*)>;

// Counts the pixels that satisfy `keep` in the half-open box [x0, x1) x [y0, y1). The box is
// clamped to the picture, so one lying wholly outside counts 0.
int Count(const Image& img, int x0, int y0, int x1, int y1, const Keep& keep) {
  int n = 0;
  for (int y = std::max(y0, 0); y < std::min(y1, img.h); ++y)
    for (int x = std::max(x0, 0); x < std::min(x1, img.w); ++x)
      if (keep(img.At(x, y))) ++n;
  return n;
}

// The returned test holds copies of its arguments, so it may outlive this call. Near(20, 30, 120,
// 20) accepts red 0 to 40, green 10 to 50 and blue 100 to 140.
Keep Near(int r, int g, int b, int tol) {
  return [=](const unsigned char* p) {
    return std::abs(p[0] - r) <= tol && std::abs(p[1] - g) <= tol && std::abs(p[2] - b) <= tol;
  };
}

// The box's grey face.
const Keep kFace = [](const unsigned char* p) {
  // Only neighbouring channels are compared, so red and blue may differ by up to 12: (80, 85, 90)
  // passes, (80, 87, 90) does not.
  return p[0] >= 60 && p[0] <= 125 && std::abs(p[0] - p[1]) <= 6 && std::abs(p[1] - p[2]) <= 6;
};
// The crawl's golden text.
const Keep kGold = [](const unsigned char* p) { return p[0] > 120 && p[1] > 0.6 * p[0] && p[2] < 0.55 * p[0]; };

bool WritePicture(const std::string& path, int w, int h, unsigned char r, unsigned char g, unsigned char b) {
  fs::create_directories(fs::path(path).parent_path());
  // The cast comes first so that the whole product is computed in std::size_t rather than int.
  std::vector<unsigned char> px(static_cast<std::size_t>(w) * h * 3);
  for (std::size_t i = 0; i < px.size(); i += 3) {
    px[i] = r;
    px[i + 1] = g;
    px[i + 2] = b;
  }
  // The length check keeps the unsigned `size() - 4` from wrapping on a short path. Any ending
  // other than lower-case ".png" is written as a JPEG.
  if (path.size() > 4 && path.substr(path.size() - 4) == ".png")
    return stbi_write_png(path.c_str(), w, h, 3, px.data(), w * 3) != 0;
  return stbi_write_jpg(path.c_str(), w, h, 3, px.data(), 95) != 0;
}

// A small OVM1 body: a standing spindle 1.8 units tall (rings of 24 around the y axis, normals outward).
std::string Spindle() {
  // The layout is the four magic bytes, the vertex count, the triangle count, the height, then six
  // floats a vertex and three 16-bit indices a triangle. With 16 rings of 24 that is 384 vertices
  // and 720 triangles: 16 + 9216 + 4320 = 13552 bytes.
  std::vector<std::uint8_t> b = {'O', 'V', 'M', '1'};
  // Shifting writes the lowest byte first whatever the byte order of the machine.
  auto u32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  };
  auto f32 = [&](float f) {
    std::uint32_t v;
    std::memcpy(&v, &f, 4);
    u32(v);
  };
  const int rings = 16, seg = 24;
  u32(static_cast<std::uint32_t>(rings * seg));
  u32(static_cast<std::uint32_t>((rings - 1) * seg * 2));
  f32(1.8f);
  for (int r = 0; r < rings; ++r) {
    const float y = 1.8f * static_cast<float>(r) / (rings - 1);
    // The radius is 0.08 at both ends and swells to about 0.33 near the middle.
    const float rad = 0.08f + 0.25f * std::sin(3.14159f * static_cast<float>(r) / (rings - 1));
    for (int s = 0; s < seg; ++s) {
      const float a = 6.2831853f * static_cast<float>(s) / seg;
      // Position first, then the normal. The normal is horizontal and of unit length; it ignores
      // the slope of the taper.
      for (float f : {rad * std::cos(a), y, rad * std::sin(a), std::cos(a), 0.0f, std::sin(a)}) f32(f);
    }
  }
  // Two bytes are enough because the highest index is 383.
  auto u16 = [&](int v) {
    b.push_back(static_cast<std::uint8_t>(v & 0xFF));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
  };
  for (int r = 0; r + 1 < rings; ++r)
    for (int s = 0; s < seg; ++s) {
      // The modulo closes each ring: for r = 0 and s = 23 the corners are a = 23, c = 0, d = 47
      // and e = 24, not a step into the next ring.
      const int a = r * seg + s, c = r * seg + (s + 1) % seg, d = a + seg, e = c + seg;
      // The two triangles run along their shared edge c-d in opposite directions, which gives both
      // the same winding.
      for (int v : {a, d, c, c, d, e}) u16(v);
    }
  // The body contains zero bytes; building the string from a range keeps them, where a C string
  // would end at the first.
  return std::string(b.begin(), b.end());
}

// A program folder with the classic login data: eight dark blue backgrounds, a dark green select picture, a green
// loading picture, the story, red and violet race 0 portraits and the terran man's body.
std::string ClassicFolder(const std::string& name, const std::string& ip) {
  const std::string dir = test::ProgramFolder(name);
  test::WriteFile(dir + "server_ip.txt", ip + "\n");
  // The first test expects this name in the login line of the log.
  test::WriteFile(dir + "last_account.txt", "pilot\n");
  for (int n = 1; n <= 8; ++n) {
    char file[64];
    std::snprintf(file, sizeof file, "data/login/login_bg_%02d.jpg", n);
    // Each kind of picture has its own flat colour, so a pixel count tells which one is on the
    // screen. At 64 x 40 the backgrounds have the same proportions as the 1280 x 800 window.
    WritePicture(dir + file, 64, 40, 20, 30, 120);
  }
  WritePicture(dir + "data/login/select.jpg", 64, 40, 10, 40, 20);
  WritePicture(dir + "data/login/loading.png", 64, 40, 30, 180, 60);
  WritePicture(dir + "data/login/portraits/0_m.jpg", 32, 40, 220, 20, 20);
  WritePicture(dir + "data/login/portraits/0_f.jpg", 32, 40, 160, 40, 220);
  std::string story = "THE ORVANE WARS\n\n";
  for (int i = 0; i < 12; ++i)
    story +=
        "In the years after the long silence the colonies of the outer rim rebuilt their fleets and the old\n"
        "alliances broke apart one by one.\n\n";
  test::WriteFile(dir + "data/login/crawl.txt", story);
  fs::create_directories(dir + "data/login/models");
  test::WriteFile(dir + "data/login/models/terran_m.ovm", Spindle());
  return dir;
}

// Sex 0 goes with the portrait 0_m.jpg and 1 with 0_f.jpg; the portrait checks on the select page
// rely on this.
test::FakeChar Meta(const std::string& first, const std::string& last, std::uint32_t id, int sex) {
  test::FakeChar c = test::Char(first, last, id);
  c.meta = true;
  c.race = 0;
  c.sex = sex;
  c.faction = "Terran Federation";
  c.rank = "Ensign";
  c.homeworld = "Earth";
  return c;
}

TEST_F(EndToEndClassic, CrawlSkipSignInSelectDeleteQuestionAndEnter) {
  test::FakeServer server;
  server.password = "";  // scripted input cannot type
  // The order matters: Ada's portrait is looked for above Bo's, and ENTER WORLD is expected to
  // enter Ada.
  server.chars = {Meta("Ada", "Vance", 4242, 0), Meta("Bo", "Rix", 4243, 1)};
  ASSERT_TRUE(server.Start());
  test::Forward fwd;
  const std::string ip = fwd.Start("127.0.47.", 1, server.Port(test::FakeServer::kContact));
  ASSERT_FALSE(ip.empty());
  const std::string dir = ClassicFolder("classic", ip);

  int code = -2;
  // Launch gives back the exit code only when the program has ended, so it runs on its own thread
  // while this one watches the log.
  std::thread run([&] {
    // The four PrintScreen steps, at 3, 9, 19 and 25, become shots[0] to shots[3] below: crawl,
    // sign-in box, select page and delete question. Adding or moving one shifts those indices.
    code = test::Launch(dir,
                        {"--noupdate", "--hidden", "--size", "1280x800", "--keys",
                         test::Steps({{3, "PrintScreen"},
                                      {6, "Space"},
                                      {9, "PrintScreen"},
                                      {11, "@OK"},
                                      {19, "PrintScreen"},
                                      {21, "@DELETE"},
                                      {25, "PrintScreen"},
                                      {27, "Escape"},
                                      {30, "@ENTER WORLD"}})},
                        300);
  });
  const bool world = test::WaitUntil(
      [&] { return test::ReadFile(dir + "ovrn.log").find("Session: In the world: ") != std::string::npos; },
      test::StepDeadline(30, 300));
  // The program is ended whether or not the world was reached, so a failed run need not last until
  // the launch limit.
  if (pid_t pid = test::ProgramPid(dir)) kill(pid, SIGTERM);
  // `code` may be read only after the join. The join also has to come before any ASSERT, since
  // returning with a joinable thread would terminate the test process.
  run.join();
  EXPECT_TRUE(world);
  EXPECT_EQ(code, 0);
  const std::string log = test::ReadFile(dir + "ovrn.log");
  std::string missing;
  EXPECT_TRUE(
      test::InOrder(log,
                    {"Screenshot saved: ", "Screenshot saved: ", "TESTCLICK OK at",
                     "Login screen: logging in to " + ip + " as pilot", "Screenshot saved: ", "TESTCLICK DELETE at",
                     "Screenshot saved: ", "TESTCLICK ENTER WORLD at", "Session: In the world: Ada Vance"},
                    &missing))
      << missing << "\n"
      << log;
  EXPECT_EQ(log.find("OFF SCREEN"), std::string::npos) << log;
  EXPECT_EQ(log.find("no such button"), std::string::npos) << log;
  EXPECT_EQ(server.Count(test::FakeServer::kLogin, 20), 0u) << "Escape sent no deletion";

  const std::vector<std::string> shots = test::PlayerShots(dir, log);
  ASSERT_EQ(shots.size(), 4u) << log;
  // Mid-crawl: golden receding text over black with stars, no box.
  const Image crawl = test::LoadPng(shots[0]);
  // The boxes below are fixed screen coordinates and mean nothing at another width.
  ASSERT_EQ(crawl.w, 1280);
  EXPECT_GT(Count(crawl, 0, 48, 1280, 800, kGold), 3000) << "the crawl's text";
  // The window has 1,024,000 pixels, so nearly half must be black.
  EXPECT_GT(Count(crawl, 0, 0, 1280, 800, Near(0, 0, 0, 6)), 500000) << "black behind it";
  EXPECT_LT(Count(crawl, 761, 471, 1242, 762, kFace), 2000) << "no box yet";
  // After Space: the background picture and the grey box in the lower right corner.
  const Image box = test::LoadPng(shots[1]);
  EXPECT_GT(Count(box, 761, 471, 1242, 762, kFace), 25000) << "the box's face and frames";
  EXPECT_GT(Count(box, 0, 0, 700, 400, Near(20, 30, 120, 20)), 200000) << "the classic background";
  EXPECT_LT(Count(box, 0, 48, 700, 800, kGold), 200) << "the crawl is gone";
  // The select page: red portrait for Ada (male), violet for Bo, the blue hologram at the centre.
  const Image sel = test::LoadPng(shots[2]);
  // The boxes for Ada and Bo overlap between y 170 and 260; the portraits' colours keep the two
  // counts apart.
  EXPECT_GT(Count(sel, 40, 100, 110, 260, Near(220, 20, 20, 40)), 800) << "Ada's portrait";
  EXPECT_GT(Count(sel, 40, 170, 110, 330, Near(160, 40, 220, 40)), 800) << "Bo's portrait";
  const Keep holo = [](const unsigned char* p) { return p[2] > 120 && p[2] > p[0] + 30 && p[1] > 80; };
  EXPECT_GT(Count(sel, 300, 60, 980, 700, holo), 3000) << "the hologram";
  EXPECT_GT(Count(sel, 990, 80, 1250, 360, Near(255, 255, 255, 30)), 300) << "details text";
  // The question's dark box covers the centre of the page.
  const Keep popup = [](const unsigned char* p) {
    // The select background (10, 40, 20) is dark as well, but its red and green differ by 30, so
    // it is not counted as the question's box.
    return p[0] < 45 && std::abs(p[0] - p[1]) <= 6 && std::abs(p[1] - p[2]) <= 6;
  };
  const Image ask = test::LoadPng(shots[3]);
  EXPECT_GT(Count(ask, 500, 345, 780, 455, popup), 15000) << "the delete question";
  // The same box in the picture before the click shows that the dark area came with the question.
  EXPECT_LT(Count(sel, 500, 345, 780, 455, popup), 1000) << "no question before DELETE";
}

TEST_F(EndToEndClassic, HeldBackEntryShowsTheLoadingPicture) {
  test::FakeServer server;
  server.password = "";
  server.chars = {Meta("Ada", "Vance", 4242, 0)};
  server.On(test::FakeServer::kGame, 18, nullptr);  // the entry record never comes
  ASSERT_TRUE(server.Start());
  test::Forward fwd;
  const std::string ip = fwd.Start("127.0.47.", 101, server.Port(test::FakeServer::kContact));
  ASSERT_FALSE(ip.empty());
  const std::string dir = ClassicFolder("loading", ip);
  // This has to happen before the launch thread starts the program. TearDown unsets it again
  // without harm.
  unsetenv("OVCRAWL");  // hidden run: no crawl

  int code = -2;
  std::thread run([&] {
    code = test::Launch(dir,
                        {"--noupdate", "--hidden", "--size", "1280x800", "--keys",
                         test::Steps({{1, "@OK"}, {9, "@ENTER WORLD"}, {14, "PrintScreen"}, {16, "PrintScreen"}})},
                        240);
  });
  const bool shot = test::WaitUntil(
      [&] {
        const std::string log = test::ReadFile(dir + "ovrn.log");
        // The search for a picture starts at the click, so an earlier one cannot satisfy the wait.
        // The first of the two PrintScreens is enough to end it.
        const std::size_t at = log.find("TESTCLICK ENTER WORLD at");
        return at != std::string::npos && log.find("Screenshot saved: ", at) != std::string::npos;
      },
      test::StepDeadline(16, 240));
  if (pid_t pid = test::ProgramPid(dir)) kill(pid, SIGTERM);
  run.join();
  EXPECT_TRUE(shot);
  const std::string log = test::ReadFile(dir + "ovrn.log");
  EXPECT_EQ(log.find("Session: In the world: "), std::string::npos) << log;
  const std::size_t from = log.find("TESTCLICK ENTER WORLD at");
  ASSERT_NE(from, std::string::npos) << log;
  // Cutting the log at the click leaves only the pictures taken after it; the assertion above
  // keeps npos out of substr.
  const std::vector<std::string> shots = test::PlayerShots(dir, log.substr(from));
  ASSERT_FALSE(shots.empty()) << log;
  const Image img = test::LoadPng(shots.front());
  ASSERT_EQ(img.w, 1280);
  // About 88 percent of the window, which leaves room for the spinner and other drawing on top.
  EXPECT_GT(Count(img, 0, 0, 1280, 800, Near(30, 180, 60, 25)), 900000) << "the loading picture fills the screen";
  // An 80 x 80 box round (640, 376). The loading picture's own blue is about 60, so it cannot pass
  // for the spinner.
  EXPECT_GT(Count(img, 600, 336, 680, 416, [](const unsigned char* p) { return p[2] > 200 && p[0] < 140; }), 30)
      << "the spinner";
  EXPECT_LT(Count(img, 761, 471, 1242, 762, kFace), 2000) << "no box";
}

}  // namespace
