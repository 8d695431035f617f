#include "platform/Process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <fstream>
#include <iterator>

extern char** environ;

namespace plat {

namespace {

// Closes every descriptor from lo to hi (inclusive); only calls that are safe after fork.
void CloseRange(int lo, int hi) {
  if (lo > hi) return;
#ifdef SYS_close_range
  if (::syscall(SYS_close_range, static_cast<unsigned>(lo), static_cast<unsigned>(hi), 0u) == 0) return;
#endif
  const long max = ::sysconf(_SC_OPEN_MAX);
  const int top = hi < max ? hi : static_cast<int>(max > 0 && max < INT_MAX ? max : 65536);
  for (int fd = lo; fd <= top; ++fd) ::close(fd);
}

}  // namespace

std::string SelfExe() {
  char buf[PATH_MAX + 1];
  const ssize_t n = ::readlink("/proc/self/exe", buf, PATH_MAX);
  if (n <= 0) return "";
  return std::string(buf, static_cast<std::size_t>(n));
}

std::vector<std::string> SelfArgs() {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> args;
  std::size_t at = 0;
  while (at < all.size()) {
    const std::size_t end = all.find('\0', at);
    if (end == std::string::npos) {
      args.push_back(all.substr(at));
      break;
    }
    args.push_back(all.substr(at, end - at));
    at = end + 1;
  }
  return args;
}

namespace {

// What a helper program's start adds to a plain one.
struct Setup {
  bool child = false;  // group, standard input, null output, parent death and folder below
  const char* folder = nullptr;
  int input = -1;  // read end of its standard input
  pid_t parent = 0;
  char* const* env = nullptr;  // the new program's environment; null: this one's
};

// A descriptor at 3 or above (close-on-exec), so the standard ones can be replaced without losing it.
int High(int fd) { return fd >= 0 && fd < 3 ? ::fcntl(fd, F_DUPFD_CLOEXEC, 3) : fd; }

[[noreturn]] void Fail(int w, int e) {
  ssize_t ignored = ::write(w, &e, sizeof e);
  (void)ignored;
  ::_exit(127);
}

// Forks and runs path; 0 with *pid set when the exec succeeded, else its system error. The child reports a
// failed exec through a pipe that a successful exec closes unwritten.
int Launch(const std::string& path, const std::vector<std::string>& args, Setup setup, pid_t* pid) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return errno ? errno : EIO;
  const pid_t child = ::fork();
  if (child < 0) {
    const int e = errno;
    ::close(fds[0]);
    ::close(fds[1]);
    return e ? e : EAGAIN;
  }
  if (child == 0) {
    int w = High(fds[1]);
    if (w < 0) ::_exit(127);
    if (setup.child) {
      ::setpgid(0, 0);
      ::prctl(PR_SET_PDEATHSIG, SIGKILL);
      if (::getppid() != setup.parent) ::_exit(127);  // the parent is already gone
      const int in = High(setup.input);
      const int nul = High(::open("/dev/null", O_WRONLY | O_CLOEXEC));
      if (in < 0 || nul < 0) Fail(w, errno);
      if (::dup2(in, 0) < 0 || ::dup2(nul, 1) < 0 || ::dup2(nul, 2) < 0) Fail(w, errno);
      if (::chdir(setup.folder) != 0) Fail(w, errno);
    }
    CloseRange(3, w - 1);
    CloseRange(w + 1, INT_MAX);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int sig = 1; sig < NSIG; ++sig) ::signal(sig, SIG_DFL);
    ::execve(path.c_str(), argv.data(), setup.env ? setup.env : environ);
    Fail(w, errno);
  }
  if (setup.child) ::setpgid(child, child);  // also here, so the group exists once this returns
  ::close(fds[1]);
  int e = 0;
  ssize_t n;
  do { n = ::read(fds[0], &e, sizeof e); } while (n < 0 && errno == EINTR);
  ::close(fds[0]);
  if (n != 0) {
    ::waitpid(child, nullptr, 0);  // it never started: collect it
    return n == static_cast<ssize_t>(sizeof e) && e ? e : EIO;
  }
  *pid = child;
  return 0;
}

// Spawn with the environment env (null: this process's).
bool SpawnIn(const std::string& path, const std::vector<std::string>& args, char* const* env, int* pid) {
  if (path.empty() || args.empty()) return false;
  Setup setup;
  setup.env = env;
  pid_t child = 0;
  if (Launch(path, args, setup, &child) != 0) return false;
  if (pid) *pid = child;
  return true;
}

}  // namespace

bool Spawn(const std::string& path, const std::vector<std::string>& args, int* pid) {
  return SpawnIn(path, args, nullptr, pid);
}

bool Spawn(const std::string& path, const std::vector<std::string>& args, const std::vector<std::string>& env,
           int* pid) {
  std::vector<char*> envp;  // built before the fork: the child may not allocate
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  return SpawnIn(path, args, envp.data(), pid);
}

int StartChild(const std::string& path, const std::vector<std::string>& args, const std::string& folder, Child* out) {
  if (path.empty() || args.empty()) return ENOENT;
  int in[2];
  if (::pipe2(in, O_CLOEXEC) != 0) return -1;
  if (::fcntl(in[1], F_SETFL, O_NONBLOCK) != 0) {
    ::close(in[0]);
    ::close(in[1]);
    return -1;
  }
  Setup setup;
  setup.child = true;
  setup.folder = folder.c_str();
  setup.input = in[0];
  setup.parent = ::getpid();
  pid_t child = 0;
  const int e = Launch(path, args, setup, &child);
  ::close(in[0]);
  if (e != 0) {
    ::close(in[1]);
    return e;
  }
  out->pid = child;
  out->input = in[1];
  return 0;
}

bool Ended(int pid) {
  if (pid <= 0) return true;
  pid_t r;
  do { r = ::waitpid(pid, nullptr, WNOHANG); } while (r < 0 && errno == EINTR);
  return r == pid || (r < 0 && errno == ECHILD);
}

void KillGroup(int group) {
  if (group > 0) ::kill(-group, SIGKILL);
}

void Reap(int pid) {
  if (pid <= 0) return;
  pid_t r;
  do { r = ::waitpid(pid, nullptr, 0); } while (r < 0 && errno == EINTR);
}

Wrote WriteAll(int fd, const void* data, std::size_t size) {
  if (fd < 0) return Wrote::Failed;
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = ::write(fd, p, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) return Wrote::Full;
      return errno == EPIPE ? Wrote::Closed : Wrote::Failed;
    }
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return Wrote::All;
}

void Close(int fd) {
  if (fd >= 0) ::close(fd);
}

void IgnoreBrokenPipes() { ::signal(SIGPIPE, SIG_IGN); }

int SelfPid() { return ::getpid(); }

std::uint32_t Tick() {
  timespec ts{};
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  const std::uint64_t ms =
      static_cast<std::uint64_t>(ts.tv_sec) * 1000u + static_cast<std::uint64_t>(ts.tv_nsec) / 1000000u;
  return static_cast<std::uint32_t>(ms);
}

}  // namespace plat
