// The character wizard in the real program under the test display: opened from the character list of the loopback
// game server, a race and sex chosen, the colours tab shown with the portraits and the turning figure of a fixture
// data folder, and cancelled back to the list without a creation message.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "render/people/Body.h"
#include "render/people/Race.h"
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

class EndToEndWizard : public testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display (run under Xvfb)";
  }
  void TearDown() override {
    if (!HasFailure()) test::RemoveFolders();
  }
};

int Count(const Image& img, int x0, int y0, int x1, int y1, const std::function<bool(const unsigned char*)>& keep) {
  int n = 0;
  for (int y = std::max(y0, 0); y < std::min(y1, img.h); ++y)
    for (int x = std::max(x0, 0); x < std::min(x1, img.w); ++x)
      if (keep(img.At(x, y))) ++n;
  return n;
}

std::function<bool(const unsigned char*)> Near(int r, int g, int b, int tol) {
  return [=](const unsigned char* p) {
    return std::abs(p[0] - r) <= tol && std::abs(p[1] - g) <= tol && std::abs(p[2] - b) <= tol;
  };
}

bool WriteJpg(const std::string& path, int w, int h, unsigned char r, unsigned char g, unsigned char b) {
  fs::create_directories(fs::path(path).parent_path());
  std::vector<unsigned char> px(static_cast<std::size_t>(w) * h * 3);
  for (std::size_t i = 0; i < px.size(); i += 3) {
    px[i] = r;
    px[i + 1] = g;
    px[i + 2] = b;
  }
  return stbi_write_jpg(path.c_str(), w, h, 3, px.data(), 95) != 0;
}

// A preview body file made from the procedural body of that model number: turned to face the viewer, each palette
// zone given the figure part that colours it.
bool WriteBody(const std::string& path, std::uint32_t model) {
  const int race = render::RaceFromBodyType(model);
  if (race < 0) return false;
  const render::BodyMesh m = render::BuildBody(render::Race(race), render::GenderFromBodyType(model), 0);
  if (m.verts.empty() || m.verts.size() >= 65536) return false;
  // zones: skin, mark, hair, eye white, iris, pupil, horn, lips, tunic, trousers, boots, trim, glow
  const std::uint8_t part[13] = {0, 0, 1, 5, 6, 6, 0, 0, 2, 3, 4, 2, 5};
  std::vector<std::uint8_t> b = {'O', 'V', 'M', '2'};
  auto u32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  };
  auto f32 = [&](float f) {
    std::uint32_t v;
    std::memcpy(&v, &f, 4);
    u32(v);
  };
  u32(static_cast<std::uint32_t>(m.verts.size()));
  u32(static_cast<std::uint32_t>(m.indices.size() / 3));
  f32(m.skeleton.height);
  for (const render::HVert& v : m.verts)
    for (float f : {-v.pos.x, v.pos.y, -v.pos.z, -v.nrm.x, v.nrm.y, -v.nrm.z}) f32(f);
  for (const render::HVert& v : m.verts) b.push_back(part[std::clamp(static_cast<int>(v.region), 0, 12)]);
  for (std::uint32_t i : m.indices) {
    b.push_back(static_cast<std::uint8_t>(i & 0xFF));
    b.push_back(static_cast<std::uint8_t>(i >> 8 & 0xFF));
  }
  fs::create_directories(fs::path(path).parent_path());
  test::WriteFile(path, std::string(b.begin(), b.end()));
  return true;
}

TEST_F(EndToEndWizard, ChooseRaceAndSexShowColoursThenCancelToTheList) {
  test::FakeServer server;
  server.password = "";
  server.chars = {test::Char("Ada", "Vance", 4242), test::Char("Bo", "Rix", 4243)};
  ASSERT_TRUE(server.Start());
  test::Forward fwd;
  const std::string ip = fwd.Start("127.0.45.", 1, server.Port(test::FakeServer::kContact));
  ASSERT_FALSE(ip.empty());

  std::string dir = test::ProgramFolder("wizard");
  test::WriteFile(dir + "server_ip.txt", ip + "\n");
  test::WriteFile(dir + "last_account.txt", "pilot\n");
  // Portraits of every body and sex: women's tiles red-violet, men's green; the Zhorun woman's (body 9) yellow.
  for (int body : {0, 1, 2, 3, 4, 6, 7, 8, 9, 10}) {
    ASSERT_TRUE(WriteJpg(dir + "data/login/portraits/" + std::to_string(body) + "_m.jpg", 64, 96, 40, 200, 60));
    const bool zhorun = body == 9;
    ASSERT_TRUE(WriteJpg(dir + "data/login/portraits/" + std::to_string(body) + "_f.jpg", 64, 96, zhorun ? 240 : 200,
                         zhorun ? 220 : 40, zhorun ? 30 : 200));
  }
  ASSERT_TRUE(WriteBody(dir + "data/login/viewer/zhorun_f.ovm", 11020));

  // A scripted click takes several frames and a later one replaces it: the clicks are seconds apart, for a busy
  // machine's slow frames.
  int code = -2;
  std::thread run([&] {
    code = test::Launch(dir, {"--noupdate", "--hidden", "--size", "1280x800", "--keys",
                              test::Steps({{0.5, "@LOG IN"},
                                           {8, "@Create character"},
                                           {12, "@race8"},
                                           {16, "@fem"},
                                           {20, "@tb3"},
                                           {24, "PrintScreen"},
                                           {27, "@cancel"},
                                           {31, "PrintScreen"}})});
  });
  const std::string done = "TESTCLICK cancel at";
  const bool shown = test::WaitUntil(
      [&] {
        const std::string log = test::ReadFile(dir + "ovrn.log");
        const std::size_t at = log.find(done);
        return at != std::string::npos && log.find("Screenshot saved: ", at) != std::string::npos;
      },
      test::StepDeadline(31, 200));
  // The program is closed as the window system would close it.
  if (pid_t pid = test::ProgramPid(dir)) kill(pid, SIGTERM);
  run.join();
  EXPECT_TRUE(shown);
  EXPECT_EQ(code, 0);
  const std::string log = test::ReadFile(dir + "ovrn.log");
  std::string missing;
  EXPECT_TRUE(test::InOrder(log,
                            {"TESTCLICK LOG IN at", "Login screen: logging in to " + ip + " as pilot",
                             "TESTCLICK Create character at", "TESTCLICK race8 at", "TESTCLICK fem at",
                             "TESTCLICK tb3 at", "Screenshot saved: ", "TESTCLICK cancel at", "Screenshot saved: "},
                            &missing))
      << missing << "\n"
      << log;
  EXPECT_EQ(log.find("OFF SCREEN"), std::string::npos) << log;
  EXPECT_EQ(log.find("no such button"), std::string::npos) << log;
  EXPECT_EQ(server.Count(test::FakeServer::kLogin, 19) + server.Count(test::FakeServer::kGame, 19) +
                server.Count(test::FakeServer::kContact, 19),
            0u)
      << "no creation message";

  std::vector<std::string> shots = test::PlayerShots(dir, log);
  ASSERT_EQ(shots.size(), 2u) << log;
  Image wiz = test::LoadPng(shots[0]);
  ASSERT_EQ(wiz.w, 1280);
  ASSERT_EQ(wiz.h, 800);
  // s = 2/3 at 1280 x 800: the race strip runs from y 64 to 177, the tiles 10 px inside it.
  EXPECT_GT(Count(wiz, 32, 64, 1248, 177, Near(220, 40, 215, 40)), 20000) << "the women's portraits";
  EXPECT_LT(Count(wiz, 32, 64, 1248, 177, Near(40, 210, 60, 40)), 200) << "no men's portraits";
  EXPECT_GT(Count(wiz, 900, 74, 1248, 177, Near(245, 225, 35, 40)), 4000) << "the Zhorun woman's portrait";
  // The preview between x 285 and 1021, y 193 to 407, its platform's top near y 353: above it stands the figure,
  // lit shirt blue over dark trousers, on the dark backdrop.
  const int figure = Count(wiz, 285, 193, 1021, 345, [](const unsigned char* p) {
    return (std::abs(p[0] - p[1]) > 25 || std::abs(p[1] - p[2]) > 25) && p[0] + p[1] + p[2] > 90;
  });
  const int shirt =
      Count(wiz, 285, 193, 1021, 345, [](const unsigned char* p) { return p[2] > p[0] + 40 && p[2] > 80; });
  EXPECT_GT(figure, 900) << "the figure (seen from the side it is narrow)";
  EXPECT_GT(shirt, 500) << "its shirt";
  EXPECT_LT(Count(wiz, 285, 193, 560, 345, [](const unsigned char* p) { return p[2] > p[0] + 40 && p[2] > 80; }), 50)
      << "nothing blue left of the figure";
  // The colours tab: five chips at x 56 + 111 k, y 599 to 619 (skin, hair, shirt, trousers, shoes).
  const auto shirtChip = Near(0x3A, 0x5F, 0x9E, 12);
  EXPECT_GT(Count(wiz, 49 + 2 * 111, 590, 49 + 2 * 111 + 30, 620, shirtChip), 200) << "the shirt chip";
  EXPECT_GT(Count(wiz, 49 + 1 * 111, 590, 49 + 1 * 111 + 30, 620, Near(0x3F, 0x2A, 0x1E, 12)), 200) << "hair chip";
  // After CANCEL the character list is back: the two initials discs and no wizard tiles.
  Image list = test::LoadPng(shots[1]);
  ASSERT_EQ(list.w, 1280);
  EXPECT_GT(Count(list, 440, 300, 840, 800, Near(18, 34, 72, 4)), 800) << "the list's initials discs";
  EXPECT_LT(Count(list, 32, 64, 1248, 177, Near(220, 40, 215, 40)), 100) << "no portraits";
}

}  // namespace
