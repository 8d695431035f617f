// The real program in the world of a fake server loses its display: the X server under it is killed, and the
// program ends as on a quit (threads stopped, the world saved, the log closed) with the exit code of a lost
// display, instead of Xlib ending the process while the session thread still logs.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "app/DisplayLoss.h"
#include "tests/support/Program.h"
#include "tests/support/WorldRun.h"

namespace {

// An X server of the test's own, on the first free display number (Xvfb picks it and names it when ready).
struct PrivateX {
  pid_t pid = -1;
  std::string display;

  bool Start() {
    int fds[2];
    if (pipe(fds) != 0) return false;
    const std::string fd = std::to_string(fds[1]);
    pid = fork();
    if (pid == 0) {
      close(fds[0]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
             static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    char buf[32] = {};
    std::size_t got = 0;
    for (ssize_t n; got + 1 < sizeof buf && (n = read(fds[0], buf + got, sizeof buf - 1 - got)) > 0;) {
      got += static_cast<std::size_t>(n);
      if (buf[got - 1] == '\n') break;
    }
    close(fds[0]);
    if (pid < 0 || got < 2 || buf[got - 1] != '\n') return false;
    display = ":" + std::string(buf, got - 1);
    return true;
  }

  void Kill() {
    if (pid <= 0) return;
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    pid = -1;
  }
};

// The display goes away as soon as the session is in the world (its thread busy with the world's messages), or
// once the world view is drawing.
struct Moment {
  const char* name;
  const char* killAfter;
};

class EndToEndDisplayLoss : public test::WorldRun, public testing::WithParamInterface<Moment> {
 protected:
  void SetUp() override {
    const char* was = std::getenv("DISPLAY");
    if (!was) GTEST_SKIP() << "needs a display (run under Xvfb)";
    shared = was;
    if (!NewDisplay()) GTEST_SKIP() << "no Xvfb to start";
    WorldRun::SetUp();
  }
  void TearDown() override {
    x.Kill();
    setenv("DISPLAY", shared.c_str(), 1);
    WorldRun::TearDown();
  }

  // A display of its own, taken by the program started next. DISPLAY exists already: setting it only points its
  // slot elsewhere, which the fake server's running threads may meet.
  bool NewDisplay() { return x.Start() && setenv("DISPLAY", x.display.c_str(), 1) == 0; }

  PrivateX x;
  std::string shared;
};

// Where in the program's frame the break meets it varies from run to run: a few rounds, each with a display of its
// own.
TEST_P(EndToEndDisplayLoss, EndsAsOnAQuitWhenTheXServerDies) {
  constexpr int kRounds = 3;
  for (int round = 0; round < kRounds && !HasFailure(); ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    if (round > 0) { ASSERT_TRUE(NewDisplay()); }
    Start("displayloss_" + std::string(GetParam().name) + std::to_string(round), {}, {}, {});
    ASSERT_TRUE(LogHas({GetParam().killAfter}));
    x.Kill();
    const int rc = test::WaitProgram(pid, static_cast<int>(60 * test::kStretch));
    pid = -1;
    const std::string log = test::ReadFile(dir + "ovrn.log");
    EXPECT_EQ(rc, app::kDisplayLostExit) << log;
    std::string missing;
    EXPECT_TRUE(test::InOrder(log,
                              {"Session: In the world: Ada Vance", "Display: the connection to the X server was lost",
                               "Shutting down", "World data saved to world_data/"},
                              &missing))
        << missing << "\n"
        << log;
  }
}

INSTANTIATE_TEST_SUITE_P(Moments, EndToEndDisplayLoss,
                         testing::Values(Moment{"Entering", "Session: In the world: Ada Vance"},
                                         Moment{"Drawing", "Map loaded: 128x128 tiles"}),
                         [](const testing::TestParamInfo<Moment>& i) { return std::string(i.param.name); });

}  // namespace
