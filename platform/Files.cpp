/*
 * Wraps the POSIX calls for file facts, renames, permissions, removal and writing, and turns
 * failures into plain results: false, null or a record with exists unset. In builds with
 * OVRN_TEST_SETTINGS, Move first asks a mutex-guarded counter whether this call is to fail.
 * FailMoves sets the list of failing calls and restarts that count.
 */
#include "platform/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <mutex>

namespace plat {

namespace {
#ifdef OVRN_TEST_SETTINGS
std::mutex g_faultMu;
std::vector<int> g_faults;
int g_moves = 0;

bool Faulted() {
  std::lock_guard<std::mutex> lock(g_faultMu);
  // Moves are not counted while the list is empty; with a list of {2}, the first move goes through
  // and the second fails.
  if (g_faults.empty()) return false;
  ++g_moves;
  return std::find(g_faults.begin(), g_faults.end(), g_moves) != g_faults.end();
}
#endif
}  // namespace

FileInfo Stat(const std::string& path) {
  FileInfo fi;
  struct stat st {};
  // Any error, not just a missing file, leaves exists false.
  if (::stat(path.c_str(), &st) != 0) return fi;
  fi.exists = true;
  fi.regular = S_ISREG(st.st_mode);
  fi.size = static_cast<std::uint64_t>(st.st_size);
  fi.mtimeNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  fi.mode = st.st_mode & 07777;
  fi.owner = st.st_uid;
  return fi;
}

std::uint32_t UserId() { return ::getuid(); }

bool Move(const std::string& from, const std::string& to, unsigned long* err) {
#ifdef OVRN_TEST_SETTINGS
  if (Faulted()) {
    if (err) *err = EBUSY;
    return false;
  }
#endif
  if (std::rename(from.c_str(), to.c_str()) == 0) return true;
  if (err) *err = static_cast<unsigned long>(errno);
  return false;
}

bool SetMode(const std::string& path, unsigned mode) { return ::chmod(path.c_str(), mode & 07777) == 0; }

bool RemoveFile(const std::string& path) { return ::unlink(path.c_str()) == 0; }

std::FILE* CreateNew(const std::string& path) {
  ::unlink(path.c_str());
  // O_EXCL makes this fail if something has taken the name since the unlink.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return nullptr;
  std::FILE* f = ::fdopen(fd, "wb");
  // On success f owns the descriptor; on failure it must be closed here.
  if (!f) ::close(fd);
  return f;
}

bool WriteWhole(const std::string& path, const std::string& text) {
  std::FILE* f = std::fopen(path.c_str(), "w");
  if (!f) return false;
  bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  // fflush must come before fsync, which sees only what has left the stdio buffer. With ok last,
  // each step runs even after a failure, so the file is always closed.
  ok = std::fflush(f) == 0 && ok;
  ok = ::fsync(::fileno(f)) == 0 && ok;
  ok = std::fclose(f) == 0 && ok;
  return ok;
}

#ifdef OVRN_TEST_SETTINGS
void FailMoves(const std::vector<int>& calls) {
  std::lock_guard<std::mutex> lock(g_faultMu);
  g_faults = calls;
  g_moves = 0;
}
#endif

}  // namespace plat
