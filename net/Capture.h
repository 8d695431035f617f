#pragma once
// Capture of received game data: the running "capture.bin" and the summary
// files written beside it.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "net/WorldTypes.h"

namespace net {

// The open "capture.bin" of a capture folder. Each record is u32 milliseconds,
// u32 message id, u32 payload length, then the payload; flushed after each.
class Capture {
 public:
  Capture() = default;
  Capture(const Capture&) = delete;
  Capture& operator=(const Capture&) = delete;
  ~Capture() { Close(); }

  // Creates the folder (and parents) and opens folder + "/capture.bin", which grows to at most `maxBytes`.
  // False when the file cannot be opened; nothing is written then.
  bool Start(const std::string& folder, std::size_t maxBytes = SIZE_MAX);
  void Close();
  bool IsOpen() const { return file_ != nullptr; }
  // Appends one record; a record that would pass the byte cap closes the file instead, with one log line.
  void Write(u32 ms, u32 id, const std::vector<u8>& payload);

 private:
  std::FILE* file_ = nullptr;
  std::size_t bytes_ = 0;
  std::size_t max_ = SIZE_MAX;
};

// "stats.json": one line per message id, ascending.
std::string StatsJson(const std::map<u32, u32>& counts, const std::map<u32, u32>& longest);
// "objects.json": id, kind, size, updates and the hex of the first 144 record bytes.
std::string ObjectsJson(const std::map<u32, WorldObject>& objects);
// "objects.bin": per object u32 id, u32 kind, u32 length, record bytes; the objects in id order while the file
// stays within `maxBytes`.
std::vector<u8> ObjectsBin(const std::map<u32, WorldObject>& objects, std::size_t maxBytes = SIZE_MAX);
// Lines each followed by a line break.
std::string JoinLines(const std::vector<std::string>& lines);
// Lower-case hex, two digits per byte.
std::string Hex(const u8* data, std::size_t n);

// Writes (truncates) one file; `text` selects text mode. False when it cannot be opened.
bool WriteWhole(const std::string& path, const void* data, std::size_t n, bool text);

}  // namespace net
