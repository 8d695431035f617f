/*
 * Wraps POSIX shared memory in plain descriptors that the caller has to close. One from ShmCreate
 * can go to MapShared; one from ShmOpenRead suits ShmSize and ReadAt, but MapShared fails on it
 * because it asks for write access. Listing relies on Linux showing the objects as files in
 * /dev/shm.
 */
#include "platform/Shm.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace plat {

int ShmCreate(const std::string& name, std::size_t size, unsigned mode, int* err) {
  const int fd = ::shm_open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(mode & 0777));
  if (fd < 0) {
    if (err) *err = errno;
    return -1;
  }
  // The umask may have taken bits away: set them as asked.
  if (::fchmod(fd, static_cast<mode_t>(mode & 0777)) != 0 || ::ftruncate(fd, static_cast<off_t>(size)) != 0) {
    // Saved first, since close and shm_unlink may overwrite errno. The unlink frees the name,
    // which O_EXCL would otherwise refuse on the next try.
    if (err) *err = errno;
    ::close(fd);
    ::shm_unlink(name.c_str());
    return -1;
  }
  return fd;
}

int ShmOpenRead(const std::string& name) { return ::shm_open(name.c_str(), O_RDONLY | O_CLOEXEC, 0); }

bool ShmUnlink(const std::string& name) { return ::shm_unlink(name.c_str()) == 0; }

std::vector<std::string> ShmNames(const std::string& prefix) {
  std::vector<std::string> out;
  if (prefix.empty() || prefix[0] != '/') return out;
  const std::string bare = prefix.substr(1);
  DIR* d = ::opendir("/dev/shm");
  if (!d) return out;
  while (const dirent* e = ::readdir(d)) {
    const std::string n = e->d_name;
    // A prefix of "/" leaves bare empty, which matches every entry, so the two dot entries are
    // dropped by name.
    if (n.compare(0, bare.size(), bare) == 0 && n != "." && n != "..") out.push_back("/" + n);
  }
  ::closedir(d);
  return out;
}

std::int64_t ShmSize(int fd) {
  struct stat st {};
  if (fd < 0 || ::fstat(fd, &st) != 0) return -1;
  return static_cast<std::int64_t>(st.st_size);
}

bool ReadAt(int fd, void* out, std::size_t size, std::uint64_t offset) {
  char* p = static_cast<char*>(out);
  while (size > 0) {
    const ssize_t n = ::pread(fd, p, size, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    // Zero means the object ended before size bytes were read; the buffer may then be partly
    // filled.
    if (n <= 0) return false;
    p += n;
    size -= static_cast<std::size_t>(n);
    offset += static_cast<std::uint64_t>(n);
  }
  return true;
}

unsigned char* MapShared(int fd, std::size_t size) {
  void* at = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  return at == MAP_FAILED ? nullptr : static_cast<unsigned char*>(at);
}

void Unmap(void* at, std::size_t size) {
  if (at) ::munmap(at, size);
}

}  // namespace plat
