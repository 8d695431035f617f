#pragma once
// Log checks for these tests: every test starts with a marker line, and LogCount looks only
// at the lines the current test wrote (the log keeps a tail of the newest 200 lines).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Log.h"

namespace logcheck {

inline constexpr const char* kMarker = "[test start]";

class Marker : public testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo&) override { core::Log("%s", kMarker); }
};

inline const bool g_installed = [] {
  testing::UnitTest::GetInstance()->listeners().Append(new Marker);
  return true;
}();

// Starts a new stretch mid-test: LogCount sees only what comes after it.
inline void Mark() { core::Log("%s", kMarker); }

// Lines of the current test (since its last Mark) containing text.
inline int LogCount(const std::string& text) {
  const std::vector<std::string> tail = core::LogTail(200);
  int n = 0;
  for (auto it = tail.rbegin(); it != tail.rend() && it->find(kMarker) == std::string::npos; ++it)
    n += it->find(text) != std::string::npos;
  return n;
}

// The newest line.
inline std::string LastLog() {
  const std::vector<std::string> tail = core::LogTail(1);
  return tail.empty() ? std::string() : tail.back();
}

}  // namespace logcheck
