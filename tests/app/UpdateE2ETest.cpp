// The self-updater end to end: the real program updates itself from the loopback server and starts again.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/HttpServer.h"
#include "tests/support/Program.h"
#include "tests/support/UpdateServer.h"

#ifdef OVRN_TEST_SETTINGS

namespace fs = std::filesystem;

namespace {

using test::HttpReply;
using test::InOrder;

// The agent name expected on each request of a full update.
constexpr char kAgent[] = "OVRN64-Updater/1.0";
// Passed to Prepare in place of the usual seed, it gives a well-formed signature from a key the
// program does not know.
constexpr char kOtherSeed[] = "some-other-signing-key-seed-0002";

// A child of this process other than the ones named, or 0.
pid_t OtherChild(pid_t known) {
  // Reads the parent of each process from /proc. A restarted program shows up here only because
  // SetUp makes this process the one that inherits orphaned descendants.
  for (const auto& e : fs::directory_iterator("/proc")) {
    const std::string name = e.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const std::string stat = test::ReadFile(e.path().string() + "/stat");
    // The command name stands in parentheses and may itself hold spaces or a ")", so the last one
    // is taken. From "12 (a) b) S 77" the state is S and the parent 77.
    const std::size_t close = stat.rfind(')');
    // Without a ")" there is nothing to parse and the entry is skipped; processes may end while
    // the folder is being listed.
    if (close == std::string::npos) continue;
    int ppid = 0;
    char st = 0;
    if (std::sscanf(stat.c_str() + close + 1, " %c %d", &st, &ppid) != 2) continue;
    const pid_t pid = std::stoi(name);
    if (ppid == getpid() && pid != known) return pid;
  }
  return 0;
}

// Looks through all subfolders for names with the updater's temporary mark; after a finished
// update none may remain.
std::vector<std::string> LeftOvers(const std::string& dir) {
  std::vector<std::string> found;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    if (e.path().filename().string().find(".upd64.") != std::string::npos) found.push_back(e.path().string());
  return found;
}

// The root window of the display as RGB rows, through xwd; empty when the grab fails.
struct Grab {
  // Both stay 0 and the pixels empty unless the whole picture passed the size checks.
  int w = 0, h = 0;
  std::vector<unsigned char> rgb;
};
Grab GrabDisplay(const std::string& file) {
  Grab g;
  const std::string cmd = "xwd -root -silent -out '" + file + "' 2>/dev/null";
  if (std::system(cmd.c_str()) != 0) return g;
  const std::string x = test::ReadFile(file);
  // Ensures that the header words read below exist: the last, word 19, takes bytes 76 to 79.
  if (x.size() < 100) return g;
  // Reads the header's 32-bit word number i, high byte first whatever the machine's own order.
  auto be = [&](std::size_t i) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(x.data()) + i * 4;
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
  };
  const std::uint32_t headerSize = be(0), width = be(4), height = be(5), byteOrder = be(7), bpp = be(11), line = be(12),
                      rmask = be(14), gmask = be(15), bmask = be(16), ncolors = be(19);
  // The pixels follow the header and a colour table of 12 bytes an entry: a header of 100 bytes
  // and 256 colours put them at 100 + 3072 = 3172.
  const std::size_t at = headerSize + std::size_t(ncolors) * 12;
  const std::size_t step = bpp / 8;  // bytes a pixel
  // A row may be padded beyond its pixels but not be shorter, and the file must hold every row, or
  // the loops below would read past its end.
  if ((bpp != 24 && bpp != 32) || std::size_t(line) < width * step || x.size() < at + std::size_t(line) * height)
    return g;
  // Counts the zero bits below a mask, 8 for 0xFF00. The test of m itself ends the loop for an
  // empty mask.
  auto shift = [](std::uint32_t m) {
    int s = 0;
    while (m && !(m & 1)) {
      m >>= 1;
      ++s;
    }
    return s;
  };
  g.w = static_cast<int>(width);
  g.h = static_cast<int>(height);
  g.rgb.resize(std::size_t(width) * height * 3);
  for (std::uint32_t y = 0; y < height; ++y)
    for (std::uint32_t i = 0; i < width; ++i) {
      const unsigned char* p = reinterpret_cast<const unsigned char*>(x.data()) + at + std::size_t(y) * line + i * step;
      std::uint32_t v = 0;
      // Puts the pixel's bytes together with the highest first; a byte order of 0 means the lowest
      // is stored first. The bytes 0F 08 05 00 then give 0x0005080F, which the usual masks split
      // into 5, 8, 15.
      for (std::size_t k = 0; k < step; ++k)
        v |= std::uint32_t(p[byteOrder ? k : step - 1 - k]) << (8 * (step - 1 - k));
      unsigned char* o = &g.rgb[(std::size_t(y) * width + i) * 3];
      o[0] = static_cast<unsigned char>((v & rmask) >> shift(rmask));
      o[1] = static_cast<unsigned char>((v & gmask) >> shift(gmask));
      o[2] = static_cast<unsigned char>((v & bmask) >> shift(bmask));
    }
  return g;
}

// Each test calls Prepare to fill a program folder and the loopback server, starts the real
// program there, and then judges it by its exit code, log, files and the requests the server saw.
// Settings travel through the environment, which started programs inherit, so they must be set
// before the start.
class EndToEndUpdate : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display (run under Xvfb)";
    // The restarted program becomes this process's child when the first one ends.
    ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  }
  void TearDown() override {
    // The variables belong to the whole process and would reach the programs of later tests if
    // left set. The folders are kept after a failure, for a look at the log.
    srv_.Stop();
    unsetenv("OVRN_TEST_CAFILE");
    unsetenv("OVRN_NOUPDATE");
    if (!HasFailure()) test::RemoveFolders();
  }

  // A program folder whose "update64.txt" names the server, and the list of a changed program and a readme.
  void Prepare(const std::string& name, bool tls, const std::string& seed = test::kUpdateSeed) {
    if (tls) {
      test::HttpCerts certs;
      ASSERT_TRUE(test::MakeHttpCerts(certs));
      ASSERT_TRUE(srv_.Start(certs.cert, certs.key));
      // The started program gets the test's own certificate authority from here, without which the
      // server's certificate would have no known issuer.
      setenv("OVRN_TEST_CAFILE", certs.ca.c_str(), 1);
    } else {
      ASSERT_TRUE(srv_.Start());
    }
    dir_ = test::ProgramFolder(name);
    old_ = test::ReadFile(dir_ + "ovrn");
    // Text after the end of an executable does not stop it from running, so the served program
    // behaves like the old one but has another hash and counts as changed.
    fresh_ = old_ + "\n-- served program trailer --\n";
    test::WriteFile(dir_ + "update64.txt", srv_.Url("") + "/\n");
    // Kept exactly as served, since the signature is made over this text and the tests compare its
    // hash with the log and the state file.
    list_ = test::ListJson("2026-12-26T10:00:00Z", {{"ovrn", fresh_}, {"data/readme.txt", "read me\n"}});
    test::Publish(srv_, test::SigJson(list_, seed), list_);
    HttpReply p;
    p.body = fresh_;
    srv_.On(test::FilePath("ovrn"), p);
    HttpReply r;
    r.body = "read me\n";
    srv_.On(test::FilePath("data/readme.txt"), r);
  }

  void UpdatesAndRestarts(const std::string& name, bool tls) {
    Prepare(name, tls);
    // A fatal assertion inside Prepare leaves only Prepare, so the caller has to stop by itself.
    if (HasFatalFailure()) return;
    const pid_t first = test::StartProgram(dir_, {"--size", "640x400", "--screenshot", "shot.png", "--frames", "60"});
    EXPECT_EQ(test::WaitProgram(first, 180), 0);

    pid_t second = 0;
    // The first program has ended by now, so a child other than it can be the restarted one.
    ASSERT_TRUE(test::WaitUntil([&] { return (second = OtherChild(first)) != 0; }, std::chrono::seconds(20)))
        << "no restarted program";
    // The restarted program runs the new file.
    struct stat running {
    }, file{};
    // Has to come before the second program is waited for, as its /proc entry goes away with it.
    // Inode and device together identify a file, so equal pairs mean that the new file is what
    // runs.
    ASSERT_EQ(stat(("/proc/" + std::to_string(second) + "/exe").c_str(), &running), 0);
    ASSERT_EQ(stat((dir_ + "ovrn").c_str(), &file), 0);
    EXPECT_EQ(running.st_ino, file.st_ino);
    EXPECT_EQ(running.st_dev, file.st_dev);
    EXPECT_EQ(test::WaitProgram(second, 180), 0);

    const std::string log = test::ReadFile(dir_ + "ovrn.log");
    std::string missing;
    // The restarted program keeps the first one's lines of the update.
    EXPECT_TRUE(InOrder(log,
                        {"starting", "UPDATE: 2 of 2 files to download", "UPDATE: 2 files updated, 0 failed",
                         "starting", "UPDATE: up to date (" + test::Sha256Hex(list_).substr(0, 12) + ")"},
                        &missing))
        << missing << "\n"
        << log;
    EXPECT_GT(test::LoadPng(dir_ + "shot.png").w, 0);
    EXPECT_EQ(test::ReadFile(dir_ + "ovrn"), fresh_);
    EXPECT_EQ(file.st_mode & 0777, 0755u);
    EXPECT_EQ(test::ReadFile(dir_ + "data/readme.txt"), "read me\n");
    EXPECT_TRUE(LeftOvers(dir_).empty());
    // "index " has 6 characters and the hash 64 hex digits, together 70; what follows them is not
    // compared.
    EXPECT_EQ(test::ReadFile(dir_ + "update64_state.txt").substr(0, 70), "index " + test::Sha256Hex(list_));

    std::vector<std::string> paths;
    for (const test::HttpRequest& r : srv_.Requests()) {
      paths.push_back(r.path);
      EXPECT_EQ(r.agent, kAgent);
    }
    // The order counts too: signature, list, then the files. The restarted program asks for the
    // signature alone, which is enough to find itself up to date.
    EXPECT_EQ(paths, (std::vector<std::string>{test::FilePath("update/OVW_SIGNED_INDEX.sig"),
                                               test::FilePath("update/OVW_SIGNED_INDEX.json"), test::FilePath("ovrn"),
                                               test::FilePath("data/readme.txt"),
                                               test::FilePath("update/OVW_SIGNED_INDEX.sig")}));
  }

  test::HttpServer srv_;
  std::string dir_, old_, fresh_, list_;
};

TEST_F(EndToEndUpdate, UpdatesOverHttpAndRunsTheNewProgram) { UpdatesAndRestarts("upd_http", false); }

TEST_F(EndToEndUpdate, UpdatesOverHttpsAndRunsTheNewProgram) { UpdatesAndRestarts("upd_https", true); }

TEST_F(EndToEndUpdate, WrongKeyIsRefusedAndTheGamePlaysOn) {
  Prepare("upd_wrongkey", false, kOtherSeed);
  const pid_t pid = test::StartProgram(dir_, {"--size", "640x400", "--screenshot", "shot.png", "--frames", "3"});
  EXPECT_EQ(test::WaitProgram(pid, 180), 0);
  const std::string log = test::ReadFile(dir_ + "ovrn.log");
  std::string missing;
  EXPECT_TRUE(InOrder(
      log, {"UPDATE: REFUSED - the file list is not signed with a known key (sha " + test::Sha256Hex(list_) + ")"},
      &missing))
      << log;
  // A refused list must leave nothing behind: the program unchanged, no new file and no state,
  // while the game still draws its picture.
  EXPECT_EQ(test::ReadFile(dir_ + "ovrn"), old_);
  EXPECT_FALSE(fs::exists(dir_ + "data/readme.txt"));
  EXPECT_FALSE(fs::exists(dir_ + "update64_state.txt"));
  EXPECT_GT(test::LoadPng(dir_ + "shot.png").w, 0);
  // As many as the signature and the list take, so no listed file was fetched.
  EXPECT_EQ(srv_.Requests().size(), 2u);
}

TEST_F(EndToEndUpdate, SwitchesMakeNoRequest) {
  Prepare("upd_switches", false);
  const std::vector<std::vector<std::string>> runs = {
      {"--noupdate", "--size", "640x400", "--screenshot", "a.png", "--frames", "2"},
      {"--hidden", "--size", "640x400", "--screenshot", "b.png", "--frames", "2"},
      {"--size", "640x400", "--screenshot", "c.png", "--frames", "2"},  // with OVRN_NOUPDATE set empty
  };
  for (std::size_t i = 0; i < runs.size(); ++i) {
    // Set only before the last run, so that the first two depend on their own switch. The value is
    // empty: that the variable exists is enough.
    if (i == 2) setenv("OVRN_NOUPDATE", "", 1);
    EXPECT_EQ(test::WaitProgram(test::StartProgram(dir_, runs[i]), 180), 0) << i;
  }
  // Counts connections, so even one opened without a request would fail.
  EXPECT_EQ(srv_.Connections(), 0);
  EXPECT_EQ(test::ReadFile(dir_ + "ovrn"), old_);
}

// SIGTERM while a download is held: the window's quit ends the program at once and the target stays whole.
// A grab of the display meanwhile shows the updater screen.
TEST_F(EndToEndUpdate, TerminatedDuringAHeldDownload) {
  Prepare("upd_held", false);
  HttpReply held;
  // Replaces the reply Prepare set for the program file: the request arrives but gets no answer,
  // which keeps the download open.
  held.silent = true;
  srv_.On(test::FilePath("ovrn"), held);
  const pid_t pid = test::StartProgram(dir_, {"--size", "640x400"});
  const auto asked = [&] {
    for (const test::HttpRequest& r : srv_.Requests())
      if (r.path == test::FilePath("ovrn")) return true;
    return false;
  };
  // Only once the request is in does the signal below fall into the download.
  ASSERT_TRUE(test::WaitUntil(asked, std::chrono::seconds(120)));

  if (std::system("command -v xwd >/dev/null 2>&1") == 0) {
    const std::string file = dir_ + "../grab.xwd";
    int back = 0, title = 0;
    std::string seenColours;
    // Grabs again until the screen fits or 30 seconds pass, as the window may not be drawn yet.
    // The counts restart with each grab, and a failed one has no pixels and so never fits.
    const bool seen = test::WaitUntil(
        [&] {
          const Grab g = GrabDisplay(file);
          back = title = 0;
          // Serves the failure message only: colours covering more than 2000 pixels are listed.
          // Each is packed into one number, 5, 8, 15 into 0x05080F.
          std::map<int, int> hist;
          for (std::size_t i = 0; i + 2 < g.rgb.size(); i += 3)
            ++hist[g.rgb[i] << 16 | g.rgb[i + 1] << 8 | g.rgb[i + 2]];
          seenColours.clear();
          for (const auto& [c, n] : hist)
            if (n > 2000)
              seenColours += std::to_string(c >> 16) + "," + std::to_string((c >> 8) & 255) + "," +
                             std::to_string(c & 255) + " x" + std::to_string(n) + "; ";
          for (std::size_t i = 0; i + 2 < g.rgb.size(); i += 3) {
            const int r = g.rgb[i], gr = g.rgb[i + 1], b = g.rgb[i + 2];
            // The background is taken as 5, 8, 15 with 2 of tolerance a channel, the title as any
            // strong orange.
            if (std::abs(r - 5) <= 2 && std::abs(gr - 8) <= 2 && std::abs(b - 15) <= 2) ++back;
            if (r > 200 && gr > 100 && gr < 175 && b < 110) ++title;
          }
          // More than half of the 640 x 400 window, 128000 pixels, must be background; the title's
          // thin letters need only 21.
          return back > 640 * 400 / 2 && title > 20;
        },
        std::chrono::seconds(30));
    EXPECT_TRUE(seen) << "background pixels " << back << ", title pixels " << title << ", colours " << seenColours;
  }

  ASSERT_EQ(kill(pid, SIGTERM), 0);
  // An exit code of 0 shows that the program closed in its normal way after the signal.
  EXPECT_EQ(test::WaitProgram(pid, 60), 0);
  const std::string log = test::ReadFile(dir_ + "ovrn.log");
  EXPECT_NE(log.find("UPDATE: window closed during the update"), std::string::npos) << log;
  EXPECT_EQ(test::ReadFile(dir_ + "ovrn"), old_);
}

}  // namespace

#endif  // OVRN_TEST_SETTINGS
