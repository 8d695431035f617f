// Starting the program again: the own file and arguments, and the start itself.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/Process.h"
#include "tests/support/Program.h"
#include "update/Updater.h"

namespace {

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

}  // namespace
