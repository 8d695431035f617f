// Helper programs (their group, standard input, descriptors, signals, errors, end and kill), the non-blocking
// pipe writes, shared memory objects, the millisecond tick and the owner in Stat.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/Files.h"
#include "platform/Process.h"
#include "platform/Shm.h"

namespace {

namespace fs = std::filesystem;

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

bool WaitFor(const std::function<bool()>& done, int ms = 20000) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

bool Gone(int pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

// Gone, or a zombie waiting for whoever adopted it.
bool Dead(int pid) {
  if (Gone(pid)) return true;
  const std::string stat = Read("/proc/" + std::to_string(pid) + "/stat");
  const std::size_t at = stat.rfind(')');
  return at != std::string::npos && at + 2 < stat.size() && stat[at + 2] == 'Z';
}

class Child : public testing::Test {
 protected:
  void SetUp() override {
    dir = (fs::path(testing::TempDir()) / ("proc_" + std::to_string(::getpid()))).string();
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override {
    if (c.pid > 0) {
      plat::KillGroup(c.pid);
      plat::Reap(c.pid);
    }
    plat::Close(c.input);
    fs::remove_all(dir);
  }
  int Sh(const std::string& script) { return plat::StartChild("/bin/sh", {"/bin/sh", "-c", script}, dir, &c); }

  std::string dir;
  plat::Child c;
};

// The child runs in the folder, leads its own group, reads the pipe, writes to the null device, holds no other
// descriptor and has no signal ignored or blocked though the parent ignores some.
TEST_F(Child, RunsInItsFolderAndGroupWithAPipeForInputAndNothingElseOpen) {
  ::signal(SIGINT, SIG_IGN);
  plat::IgnoreBrokenPipes();
  const int extra = ::open("/dev/null", O_RDONLY);  // inheritable: the child must not get it
  ASSERT_GE(extra, 0);
  ASSERT_EQ(Sh("read line; echo \"$line\" > got; pwd > where; exec sleep 30"), 0);
  ::close(extra);
  ::signal(SIGINT, SIG_DFL);
  ASSERT_GT(c.pid, 0);
  EXPECT_EQ(::getpgid(c.pid), c.pid);
  EXPECT_NE(::fcntl(c.input, F_GETFL) & O_NONBLOCK, 0);
  EXPECT_NE(::fcntl(c.input, F_GETFD) & FD_CLOEXEC, 0);
  ASSERT_EQ(plat::WriteAll(c.input, "hello\n", 6), plat::Wrote::All);
  ASSERT_TRUE(WaitFor([&] { return Read(dir + "/got") == "hello\n" && !Read(dir + "/where").empty(); }));
  EXPECT_EQ(Read(dir + "/where"), fs::canonical(dir).string() + "\n");
  // The exec of sleep keeps what the shell had: descriptors 0 to 2 only, output and errors to the null device.
  const std::string fds = "/proc/" + std::to_string(c.pid) + "/fd";
  // Right after the exec the loader and the locale set-up of sleep open files for a moment: a descriptor the child
  // was given stays, so the listing has to settle on the three.
  ASSERT_TRUE(WaitFor([&] { return Read("/proc/" + std::to_string(c.pid) + "/comm") == "sleep\n"; }));
  std::vector<std::string> open;
  WaitFor([&] {
    open.clear();
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(fds, ec)) open.push_back(e.path().filename().string());
    std::sort(open.begin(), open.end());
    return open == std::vector<std::string>{"0", "1", "2"};
  });
  EXPECT_EQ(open, (std::vector<std::string>{"0", "1", "2"}));
  EXPECT_EQ(fs::read_symlink(fds + "/1").string(), "/dev/null");
  EXPECT_EQ(fs::read_symlink(fds + "/2").string(), "/dev/null");
  EXPECT_EQ(fs::read_symlink(fds + "/0").string().rfind("pipe:", 0), 0u);
  const std::string status = Read("/proc/" + std::to_string(c.pid) + "/status");
  EXPECT_NE(status.find("SigIgn:\t0000000000000000"), std::string::npos) << status;
  EXPECT_NE(status.find("SigBlk:\t0000000000000000"), std::string::npos) << status;
  EXPECT_FALSE(plat::Ended(c.pid));
}

TEST_F(Child, AFailedStartReportsItsError) {
  const std::string text = dir + "/text";
  { std::ofstream(text) << "just words\n"; }
  ::chmod(text.c_str(), 0700);
  const std::string locked = dir + "/locked";
  { std::ofstream(locked) << "#!/bin/sh\n"; }
  ::chmod(locked.c_str(), 0600);
  const struct {
    std::string path, folder;
    int error;
  } cases[] = {
      {"/nonexistent/python3", dir, ENOENT},
      {text, dir, ENOEXEC},  // no program and no "#!" line: the kernel refuses it, nothing falls back to a shell
      {locked, dir, EACCES},
      {"/bin/true", dir + "/missing", ENOENT},
  };
  for (const auto& k : cases) {
    plat::Child none;
    EXPECT_EQ(plat::StartChild(k.path, {k.path}, k.folder, &none), k.error) << k.path << " in " << k.folder;
    EXPECT_EQ(none.pid, 0);
    EXPECT_EQ(none.input, -1);
  }
  // No PATH search: a bare name is a file of the folder.
  plat::Child none;
  EXPECT_EQ(plat::StartChild("sh", {"sh"}, dir, &none), ENOENT);
}

TEST_F(Child, EndedCollectsTheChildOnce) {
  ASSERT_EQ(Sh("read line; exit 3"), 0);
  const int pid = c.pid;
  EXPECT_FALSE(plat::Ended(pid));
  ASSERT_EQ(plat::WriteAll(c.input, "x\n", 2), plat::Wrote::All);
  ASSERT_TRUE(WaitFor([&] { return plat::Ended(pid); }));
  EXPECT_TRUE(Gone(pid));  // collected: no zombie left
  EXPECT_TRUE(plat::Ended(pid));
  c.pid = 0;
}

TEST_F(Child, KillGroupEndsTheProgramAndWhatItStarted) {
  ASSERT_EQ(Sh("sleep 30 & echo $! > kid; wait"), 0);
  ASSERT_TRUE(WaitFor([&] { return Read(dir + "/kid").find('\n') != std::string::npos; }));
  const int kid = std::stoi(Read(dir + "/kid"));
  ASSERT_FALSE(Gone(kid));
  plat::KillGroup(c.pid);
  plat::Reap(c.pid);
  EXPECT_TRUE(Gone(c.pid));
  EXPECT_TRUE(WaitFor([&] { return Dead(kid); }));
  c.pid = 0;
}

// A parent that dies takes the child with it.
TEST_F(Child, DiesWithItsParent) {
  int report[2];
  ASSERT_EQ(::pipe(report), 0);
  const pid_t middle = ::fork();
  ASSERT_GE(middle, 0);
  if (middle == 0) {
    plat::Child k;
    const int e = plat::StartChild("/bin/sleep", {"/bin/sleep", "30"}, "/", &k);
    const int pid = e == 0 ? k.pid : -1;
    ssize_t ignored = ::write(report[1], &pid, sizeof pid);
    (void)ignored;
    ::_exit(0);
  }
  ::close(report[1]);
  int pid = -1;
  ASSERT_EQ(::read(report[0], &pid, sizeof pid), static_cast<ssize_t>(sizeof pid));
  ::close(report[0]);
  ::waitpid(middle, nullptr, 0);
  ASSERT_GT(pid, 0);
  EXPECT_TRUE(WaitFor([&] { return Dead(pid); }));
}

// The write end never blocks: a full pipe fails the write, a reader that went away gives Closed, not SIGPIPE.
TEST_F(Child, WritesNeverBlockAndAGoneReaderIsClosed) {
  plat::IgnoreBrokenPipes();
  ASSERT_EQ(Sh("exec sleep 30"), 0);
  const std::string chunk(4096, 'x');
  plat::Wrote w = plat::Wrote::All;
  int n = 0;
  for (; n < 1000 && w == plat::Wrote::All; ++n) w = plat::WriteAll(c.input, chunk.data(), chunk.size());
  EXPECT_EQ(w, plat::Wrote::Full);
  EXPECT_LT(n, 1000);
  plat::KillGroup(c.pid);
  plat::Reap(c.pid);
  c.pid = 0;
  EXPECT_EQ(plat::WriteAll(c.input, "x\n", 2), plat::Wrote::Closed);
  EXPECT_EQ(plat::WriteAll(-1, "x", 1), plat::Wrote::Failed);
}

TEST(Shm, CreatedExclusivelyReadOnlyOpensAndNamesByPrefix) {
  const std::string base = "/ovrn_shm_test_" + std::to_string(::getpid());
  const std::string a = base + "_a", b = base + "_b";
  const ::mode_t old = ::umask(077);
  int err = 0;
  const int fd = plat::ShmCreate(a, 1000, 0640, &err);
  ::umask(old);
  ASSERT_GE(fd, 0) << err;
  struct stat st {};
  ASSERT_EQ(::fstat(fd, &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);  // as asked, whatever the umask
  EXPECT_EQ(plat::ShmSize(fd), 1000);
  EXPECT_EQ(plat::ShmCreate(a, 1000, 0600, &err), -1);
  EXPECT_EQ(err, EEXIST);

  unsigned char* m = plat::MapShared(fd, 1000);
  ASSERT_NE(m, nullptr);
  for (int i = 0; i < 1000; ++i) m[i] = static_cast<unsigned char>(i);
  const int ro = plat::ShmOpenRead(a);
  ASSERT_GE(ro, 0);
  EXPECT_EQ(::write(ro, "x", 1), -1);
  EXPECT_EQ(::mmap(nullptr, 1000, PROT_READ | PROT_WRITE, MAP_SHARED, ro, 0), MAP_FAILED);
  unsigned char got[10] = {};
  ASSERT_TRUE(plat::ReadAt(ro, got, 10, 990));
  EXPECT_EQ(got[0], 990 % 256);
  EXPECT_EQ(got[9], 999 % 256);
  EXPECT_FALSE(plat::ReadAt(ro, got, 10, 995));  // a short read fails
  EXPECT_FALSE(plat::ReadAt(ro, got, 10, 5000));
  plat::Unmap(m, 1000);

  const int fb = plat::ShmCreate(b, 16, 0600);
  ASSERT_GE(fb, 0);
  std::vector<std::string> names = plat::ShmNames(base + "_");
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{a, b}));
  EXPECT_TRUE(plat::ShmNames(base + "_c").empty());
  EXPECT_TRUE(plat::ShmUnlink(a));
  EXPECT_FALSE(plat::ShmUnlink(a));
  EXPECT_TRUE(plat::ShmUnlink(b));
  EXPECT_TRUE(plat::ShmNames(base).empty());
  EXPECT_EQ(plat::ShmOpenRead(a), -1);
  for (int f : {fd, ro, fb}) plat::Close(f);
}

TEST(Tick, CountsMillisecondsOfTheMonotonicClock) {
  timespec ts{};
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  const auto before = static_cast<std::uint32_t>(static_cast<std::uint64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000);
  const std::uint32_t t0 = plat::Tick();
  std::this_thread::sleep_for(std::chrono::milliseconds(120));
  const std::uint32_t t1 = plat::Tick();
  EXPECT_LE(static_cast<std::uint32_t>(t0 - before), 1000u);
  EXPECT_GE(static_cast<std::uint32_t>(t1 - t0), 120u);
  EXPECT_LT(static_cast<std::uint32_t>(t1 - t0), 10000u);
}

TEST(Stat, GivesTheOwner) {
  const std::string path = (fs::path(testing::TempDir()) / ("owner_" + std::to_string(::getpid()))).string();
  { std::ofstream(path) << "x"; }
  EXPECT_EQ(plat::Stat(path).owner, plat::UserId());
  EXPECT_EQ(plat::UserId(), ::getuid());
  EXPECT_EQ(plat::Stat("/").owner, 0u);
  fs::remove(path);
}

}  // namespace
