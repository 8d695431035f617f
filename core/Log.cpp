#include "core/Log.h"

#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <deque>
#include <mutex>

namespace core {
namespace {

constexpr std::size_t kTailLines = 200;

struct State {
  std::mutex mu;
  std::FILE* file = nullptr;
  std::deque<std::string> tail;
};

// Made once and never destroyed: a thread may log until the process is gone, also while exit() runs the static
// destructors. The static pointer keeps it reachable for the leak checker.
State& Get() {
  static State* const state = new State;
  return *state;
}

}  // namespace

void LogInit(const std::string& path, bool append) {
  State& st = Get();
  std::lock_guard<std::mutex> lock(st.mu);
  if (st.file) std::fclose(st.file);  // a second call replaces the file, it does not leak the first
  st.file = nullptr;
  if (!append) {
    std::FILE* cut = std::fopen(path.c_str(), "w");
    if (!cut) return;
    std::fclose(cut);
  }
  // Always appending: another process writing the same file (the one that restarted this) never overwrites a line.
  st.file = std::fopen(path.c_str(), "a");
}

void LogClose() {
  State& st = Get();
  std::lock_guard<std::mutex> lock(st.mu);
  if (st.file) std::fclose(st.file);
  st.file = nullptr;
}

void Log(const char* format, ...) {
  char msg[1024];
  va_list ap;
  va_start(ap, format);
  int n = std::vsnprintf(msg, sizeof msg, format, ap);
  va_end(ap);
  if (n < 0) msg[0] = 0;
  // One entry is one line: control bytes from server or file text cannot start a line of their own.
  for (char& c : msg) {
    if (!c) break;
    const unsigned char u = static_cast<unsigned char>(c);
    if ((u < 0x20 && u != '\t') || u == 0x7F) c = ' ';
  }

  // Called from several threads at once: the re-entrant form only.
  char stamp[16] = "";
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  if (localtime_r(&now, &tm)) std::strftime(stamp, sizeof stamp, "%H:%M:%S", &tm);

  std::string line;
  line.reserve(10 + sizeof msg);
  line += stamp;
  line += "  ";
  line += msg;

  State& st = Get();
  std::lock_guard<std::mutex> lock(st.mu);
  if (st.file) {
    std::fprintf(st.file, "%s\n", line.c_str());
    std::fflush(st.file);
  }
  st.tail.push_back(std::move(line));
  while (st.tail.size() > kTailLines) st.tail.pop_front();
}

std::vector<std::string> LogTail(std::size_t n) {
  State& st = Get();
  std::lock_guard<std::mutex> lock(st.mu);
  std::size_t k = n < st.tail.size() ? n : st.tail.size();
  return std::vector<std::string>(st.tail.end() - static_cast<std::ptrdiff_t>(k), st.tail.end());
}

}  // namespace core
