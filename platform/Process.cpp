#include "platform/Process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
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

bool Spawn(const std::string& path, const std::vector<std::string>& args, int* pid) {
  if (path.empty() || args.empty()) return false;
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  // The child reports a failed exec through this pipe; a successful exec closes it unwritten.
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return false;
  const pid_t child = ::fork();
  if (child < 0) {
    ::close(fds[0]);
    ::close(fds[1]);
    return false;
  }
  if (child == 0) {
    const int w = fds[1];
    CloseRange(3, w - 1);
    CloseRange(w + 1, INT_MAX);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int sig = 1; sig < NSIG; ++sig) ::signal(sig, SIG_DFL);
    ::execve(path.c_str(), argv.data(), environ);
    const int e = errno;
    ssize_t ignored = ::write(w, &e, sizeof e);
    (void)ignored;
    ::_exit(127);
  }
  ::close(fds[1]);
  int e = 0;
  ssize_t n;
  do { n = ::read(fds[0], &e, sizeof e); } while (n < 0 && errno == EINTR);
  ::close(fds[0]);
  if (n != 0) {
    ::waitpid(child, nullptr, 0);  // it never started: collect it
    return false;
  }
  if (pid) *pid = child;
  return true;
}

}  // namespace plat
