#pragma once
// Small data folders for the game-window tests: the four name tables and the icon atlas.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace paneltest {

// A fresh folder below the test temp dir, ending in "/".
inline std::string Folder(const std::string& name) {
  std::filesystem::path p =
      std::filesystem::path(testing::TempDir()) / ("panels_" + name + "_" + std::to_string(::getpid()));
  std::filesystem::remove_all(p);
  std::filesystem::create_directories(p / "icons");
  return p.string() + "/";
}

inline void Write(const std::string& path, const std::string& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr) << path;
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

}  // namespace paneltest
