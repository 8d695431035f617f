#pragma once
// Font files that must not stall a reader: a FIFO without a writer and a font past the size cap (sparse, so it
// costs no disk), and a guard that runs the reader and frees it when it blocks on such a FIFO.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/Fonts.h"

namespace test {

// Makes a FIFO at path (anything there first is removed); false when it cannot.
inline bool MakeFifo(const std::string& path) {
  std::error_code ec;
  std::filesystem::remove(path, ec);
  return ::mkfifo(path.c_str(), 0600) == 0;
}

// Copies the font file `font` to path and extends it with a hole to one byte past plat::kFontFileMax: whole
// enough for the rasteriser, but too big to read.
inline bool MakeOversizedFont(const std::string& font, const std::string& path) {
  std::error_code ec;
  std::filesystem::remove(path, ec);
  if (!std::filesystem::copy_file(font, path, ec)) return false;
  std::filesystem::resize_file(path, plat::kFontFileMax + 1, ec);
  return !ec;
}

// Runs read on a thread; true when it returned within `deadline`. Past it every FIFO of `fifos` is opened for
// writing and closed again, over and over, so that a reader blocked on one goes on, and false is returned once read
// has returned.
inline bool ReturnsWithoutWaiting(const std::function<void()>& read, const std::vector<std::string>& fifos,
                                  std::chrono::milliseconds deadline = std::chrono::seconds(20)) {
  std::atomic<bool> done{false};
  std::thread t([&] {
    read();
    done = true;
  });
  const auto until = std::chrono::steady_clock::now() + deadline;
  while (!done && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  const bool inTime = done;
  while (!done) {
    for (const std::string& f : fifos) {
      const int fd = ::open(f.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (fd >= 0) ::close(fd);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  t.join();
  return inTime;
}

}  // namespace test
