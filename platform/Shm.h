#pragma once
// POSIX shared memory objects ("/name"), shared with a helper program. They outlive the processes that made
// them: whoever creates one unlinks it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace plat {

// Creates a new object of size bytes (zeros) with the permission bits mode, read-write; -1 with *err set to the
// system error when it cannot (EEXIST when the name is taken).
int ShmCreate(const std::string& name, std::size_t size, unsigned mode, int* err = nullptr);
// Opens an existing object for reading only; -1 when it cannot.
int ShmOpenRead(const std::string& name);
// Removes the name; false when nothing was removed.
bool ShmUnlink(const std::string& name);
// The names (with their "/") of the objects whose name starts with prefix (given with its "/").
std::vector<std::string> ShmNames(const std::string& prefix);
// The object's size in bytes, -1 when it cannot be read.
std::int64_t ShmSize(int fd);
// Reads exactly size bytes at offset; false on a short read or an error.
bool ReadAt(int fd, void* out, std::size_t size, std::uint64_t offset);
// Maps size bytes of the object for reading and writing; null when it cannot.
unsigned char* MapShared(int fd, std::size_t size);
void Unmap(void* at, std::size_t size);

}  // namespace plat
