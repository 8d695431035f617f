/*
 * Records messages to a size-capped binary file and formats counts and world objects as JSON or
 * binary dumps. Start opens the file, Write appends records until the next would pass the cap, and
 * Close ends it; without an open file Write does nothing. The dump functions need no running
 * capture and build their result in memory.
 */
#include "net/Capture.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "core/Log.h"

namespace net {

namespace {

void Put32(std::vector<u8>& out, u32 v) {
  for (int i = 0; i < 4; ++i) out.push_back(u8(v >> (8 * i)));
}

void Put32(u8* out, u32 v) {
  for (int i = 0; i < 4; ++i) out[i] = u8(v >> (8 * i));
}

}  // namespace

bool Capture::Start(const std::string& folder, std::size_t maxBytes) {
  // A capture still running is closed first, so its handle is not lost; mode "wb" then empties an
  // existing capture.bin.
  Close();
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  file_ = std::fopen((folder + "/capture.bin").c_str(), "wb");
  bytes_ = 0;
  max_ = maxBytes;
  return file_ != nullptr;
}

void Capture::Close() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
}

void Capture::Write(u32 ms, u32 id, const std::vector<u8>& payload) {
  if (!file_) return;
  // Each record is a 12-byte head plus the payload. bytes_ never exceeds max_, so the subtraction
  // cannot wrap. With a cap of 100 and 80 used, a payload of 8 fits and one of 9 closes the
  // capture, after which later calls return at once.
  if (payload.size() + 12 > max_ - bytes_) {
    core::Log("[world] capture stopped at %zu bytes: the next record would pass its cap of %zu", bytes_, max_);
    Close();
    return;
  }
  bytes_ += 12 + payload.size();
  u8 head[12];
  Put32(head, ms);
  Put32(head + 4, id);
  Put32(head + 8, u32(payload.size()));
  std::fwrite(head, 1, sizeof head, file_);
  if (!payload.empty()) std::fwrite(payload.data(), 1, payload.size(), file_);
  // Flushing hands each record to the system at once, so it is not lost in the buffer if the
  // program crashes.
  std::fflush(file_);
}

std::string StatsJson(const std::map<u32, u32>& counts, const std::map<u32, u32>& longest) {
  std::string s = "{\n \"messages\": {\n";
  char buf[128];
  const char* sep = "";
  for (const auto& [id, n] : counts) {
    auto lg = longest.find(id);
    u32 mx = lg != longest.end() ? lg->second : 0;
    std::snprintf(buf, sizeof buf, "%s  \"0x%x\": {\"count\": %u, \"max_body\": %u}", sep, unsigned(id), unsigned(n),
                  unsigned(mx));
    s += buf;
    sep = ",\n";
  }
  s += "\n }\n}\n";
  return s;
}

std::string Hex(const u8* data, std::size_t n) {
  static const char kDigits[] = "0123456789abcdef";
  std::string s(2 * n, '0');
  for (std::size_t i = 0; i < n; ++i) {
    s[2 * i] = kDigits[data[i] >> 4];
    s[2 * i + 1] = kDigits[data[i] & 15];
  }
  return s;
}

std::string ObjectsJson(const std::map<u32, WorldObject>& objects) {
  std::string s = "[\n";
  char buf[160];
  const char* sep = "";
  for (const auto& [id, o] : objects) {
    std::snprintf(buf, sizeof buf, "%s {\"id\": %u, \"kind\": %u, \"size\": %zu, \"updates\": %u, \"head\": \"", sep,
                  unsigned(id), unsigned(o.kind), o.record.size(), unsigned(o.updates));
    s += buf;
    // At most 144 bytes go out, as 288 digits, while "size" still gives the full length.
    s += Hex(o.record.data(), std::min<std::size_t>(o.record.size(), 144));
    s += "\"}";
    sep = ",\n";
  }
  s += "\n]\n";
  return s;
}

std::vector<u8> ObjectsBin(const std::map<u32, WorldObject>& objects, std::size_t maxBytes) {
  std::vector<u8> out;
  std::size_t total = 0;
  for (const auto& kv : objects) {
    // Stops at the first object that does not fit, even if a later one would. With maxBytes 50 and
    // records of 10, 20 and 5 bytes, 22 is counted, 32 exceeds the remaining 28, and just the
    // first is written.
    if (12 + kv.second.record.size() > maxBytes - total) break;
    total += 12 + kv.second.record.size();
  }
  out.reserve(total);
  for (const auto& [id, o] : objects) {
    if (out.size() + 12 + o.record.size() > total) break;
    Put32(out, id);
    Put32(out, o.kind);
    Put32(out, u32(o.record.size()));
    out.insert(out.end(), o.record.begin(), o.record.end());
  }
  return out;
}

std::string JoinLines(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& l : lines) {
    s += l;
    s += '\n';
  }
  return s;
}

bool WriteWhole(const std::string& path, const void* data, std::size_t n, bool text) {
  std::FILE* f = std::fopen(path.c_str(), text ? "w" : "wb");
  if (!f) return false;
  if (n) std::fwrite(data, 1, n, f);
  std::fclose(f);
  return true;
}

}  // namespace net
