#pragma once
// File moves and file facts for the self-updater.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace plat {

// What stat(2) reports of a path (links followed).
struct FileInfo {
  bool exists = false;
  bool regular = false;
  std::uint64_t size = 0;
  std::int64_t mtimeNs = 0;  // last write, nanoseconds since 1970-01-01 00:00 UTC
  unsigned mode = 0;         // permission bits
  std::uint32_t owner = 0;   // user id of the owner
};
FileInfo Stat(const std::string& path);
// The real user id of this process.
std::uint32_t UserId();

// Moves from onto to, replacing a file there (rename(2)); false with *err set to the system error code.
// Every move of the updater goes through here.
bool Move(const std::string& from, const std::string& to, unsigned long* err = nullptr);

// Sets the permission bits; false on failure.
bool SetMode(const std::string& path, unsigned mode);
// Removes a file (never a folder); false when nothing was removed.
bool RemoveFile(const std::string& path);
// Creates path for binary writing, first removing a file or link that stands there, so that nothing beyond
// the path itself is written; null when it cannot.
std::FILE* CreateNew(const std::string& path);
// Writes text to path (created or truncated), flushes it to the disk and closes it; false when any step
// failed.
bool WriteWhole(const std::string& path, const std::string& text);

#ifdef OVRN_TEST_SETTINGS
// Makes the chosen calls of Move fail with EBUSY, counting from 1 at this call; an empty list ends it.
void FailMoves(const std::vector<int>& calls);
#endif

}  // namespace plat
