// Starting the program again: the own file and arguments, and the start itself.
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "platform/Process.h"
#include "tests/support/Program.h"
#include "update/Updater.h"

extern char** environ;

namespace {
// Writes to this process's environment while g_watchEnv is set (this program's own definitions of the three
// calls stand in for the C library's and pass them on).
std::atomic<bool> g_watchEnv{false};
std::atomic<int> g_envWrites{0};

template <typename Fn>
Fn Next(const char* name) {
  return reinterpret_cast<Fn>(::dlsym(RTLD_NEXT, name));
}
}  // namespace

extern "C" int setenv(const char* name, const char* value, int overwrite) noexcept {
  if (g_watchEnv) ++g_envWrites;
  static const auto next = Next<int (*)(const char*, const char*, int)>("setenv");
  return next(name, value, overwrite);
}
extern "C" int unsetenv(const char* name) noexcept {
  if (g_watchEnv) ++g_envWrites;
  static const auto next = Next<int (*)(const char*)>("unsetenv");
  return next(name);
}
extern "C" int putenv(char* entry) noexcept {
  if (g_watchEnv) ++g_envWrites;
  static const auto next = Next<int (*)(char*)>("putenv");
  return next(entry);
}

namespace {

std::vector<std::string> Environment() {
  std::vector<std::string> out;
  for (char** e = environ; e && *e; ++e) out.emplace_back(*e);
  std::sort(out.begin(), out.end());
  return out;
}

int Wait(int pid) {
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(UpdateRunProcess, OwnFileAndArguments) {
  const std::string exe = plat::SelfExe();
  EXPECT_TRUE(std::filesystem::equivalent(exe, "/proc/self/exe"));
  const std::vector<std::string> args = plat::SelfArgs();
  ASSERT_FALSE(args.empty());
  EXPECT_NE(args[0].find("UpdateRunProcessTest"), std::string::npos);
}

TEST(UpdateRunProcess, PathThatCannotRunGivesFalse) {
  EXPECT_FALSE(plat::Spawn("/nonexistent/ovrn", {"ovrn"}));
  const std::string plain = testing::TempDir() + "updrun_plain_" + std::to_string(getpid());
  test::WriteFile(plain, "not a program", 0644);
  EXPECT_FALSE(plat::Spawn(plain, {plain}));
  std::filesystem::remove(plain);
  EXPECT_FALSE(plat::Spawn("", {"x"}));
  core::Updater never;  // never started: nothing to start again
  EXPECT_FALSE(never.Relaunch());
}

TEST(UpdateRunProcess, StartsWithArgumentsFolderAndEnvironmentAndNoExtraDescriptors) {
  const std::string out = testing::TempDir() + "updrun_spawn_" + std::to_string(getpid());
  // A descriptor the parent leaves open and inheritable.
  const int fd = ::open("/dev/null", O_RDONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::dup2(fd, 57), 57);
  setenv("UPDRUN_MARK", "seen", 1);
  int pid = 0;
  ASSERT_TRUE(plat::Spawn("/bin/sh",
                          {"sh", "-c",
                           "{ echo \"$1\"; pwd -P; echo \"$UPDRUN_MARK\"; "
                           "[ -e /proc/$$/fd/57 ] && echo open || echo closed; } > \"$0\"",
                           out, "one arg"},
                          &pid));
  EXPECT_EQ(Wait(pid), 0);
  ::close(57);
  ::close(fd);
  unsetenv("UPDRUN_MARK");
  char cwd[4096];
  ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
  EXPECT_EQ(test::ReadFile(out), "one arg\n" + std::string(cwd) + "\nseen\nclosed\n");
  std::filesystem::remove(out);
}

// The restarted program finds the mark in its own environment; this one's is never written, so other threads
// may read it meanwhile. A mark left over from an earlier restart goes once, freshly set.
TEST(UpdateRunProcess, RestartMarkGoesOnlyIntoTheNewProgramsEnvironment) {
  const std::string out = testing::TempDir() + "updrun_mark_" + std::to_string(getpid());
  setenv("UPDRUN_KEEP", "kept", 1);
  const struct {
    const char* what;
    const char* before;  // the mark in this environment first; null: none
  } cases[] = {{"no mark here", nullptr}, {"a mark left here", "stale"}};
  for (const auto& c : cases) {
    if (c.before)
      setenv("OVRN_UPDATE_RESTART", c.before, 1);
    else
      unsetenv("OVRN_UPDATE_RESTART");
    std::filesystem::remove(out);
    core::Updater upd;
    upd.TestProgram("/bin/sh", {"sh", "-c", "env > \"$0.part\" && mv \"$0.part\" \"$0\"", out});
    const std::vector<std::string> before = Environment();
    g_envWrites = 0;
    g_watchEnv = true;
    const bool started = upd.Relaunch();
    g_watchEnv = false;
    ASSERT_TRUE(started) << c.what;
    EXPECT_EQ(g_envWrites.load(), 0) << c.what << ": this environment was written";
    EXPECT_TRUE(Environment() == before) << c.what << ": this environment changed";
    ASSERT_TRUE(test::WaitUntil([&] { return std::filesystem::exists(out); })) << c.what;
    while (::waitpid(-1, nullptr, 0) > 0) {}
    std::istringstream lines(test::ReadFile(out));
    std::vector<std::string> marks;
    bool kept = false;
    for (std::string l; std::getline(lines, l);) {
      if (l.rfind("OVRN_UPDATE_RESTART=", 0) == 0) marks.push_back(l);
      kept = kept || l == "UPDRUN_KEEP=kept";
    }
    EXPECT_EQ(marks, std::vector<std::string>{"OVRN_UPDATE_RESTART=1"}) << c.what;
    EXPECT_TRUE(kept) << c.what << ": the rest of the environment goes along";
  }
  unsetenv("OVRN_UPDATE_RESTART");
  unsetenv("UPDRUN_KEEP");
  std::filesystem::remove(out);
}

}  // namespace
