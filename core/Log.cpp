#include "core/Log.h"

#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <deque>
#include <mutex>

namespace core {
namespace {

constexpr std::size_t kTailLines = 200;

std::mutex g_mu;
std::FILE* g_file = nullptr;
std::deque<std::string> g_tail;

}  // namespace

void LogInit(const std::string& path, bool append) {
  std::lock_guard<std::mutex> lock(g_mu);
  if (g_file) std::fclose(g_file);  // a second call replaces the file, it does not leak the first
  g_file = nullptr;
  if (!append) {
    std::FILE* cut = std::fopen(path.c_str(), "w");
    if (!cut) return;
    std::fclose(cut);
  }
  // Always appending: another process writing the same file (the one that restarted this) never overwrites a line.
  g_file = std::fopen(path.c_str(), "a");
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

  std::lock_guard<std::mutex> lock(g_mu);
  if (g_file) {
    std::fprintf(g_file, "%s\n", line.c_str());
    std::fflush(g_file);
  }
  g_tail.push_back(std::move(line));
  while (g_tail.size() > kTailLines) g_tail.pop_front();
}

std::vector<std::string> LogTail(std::size_t n) {
  std::lock_guard<std::mutex> lock(g_mu);
  std::size_t k = n < g_tail.size() ? n : g_tail.size();
  return std::vector<std::string>(g_tail.end() - static_cast<std::ptrdiff_t>(k), g_tail.end());
}

}  // namespace core
