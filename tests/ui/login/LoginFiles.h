#pragma once
// Fixture files of the login tests: data folders with pictures and font copies.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

namespace loginfiles {

namespace fs = std::filesystem;

inline const std::string kRegular = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline const std::string kBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// A fresh empty folder below the test temp folder, ending in "/".
inline std::string Folder(const std::string& name) {
  const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
  fs::path p = fs::path(testing::TempDir()) / "ovrn_login" / (std::string(info->name()) + "_" + name);
  fs::remove_all(p);
  fs::create_directories(p);
  return p.string() + "/";
}

// A w x h JPEG of one colour.
inline bool WriteJpg(const std::string& path, int w, int h, unsigned char r, unsigned char g, unsigned char b) {
  fs::create_directories(fs::path(path).parent_path());
  std::vector<unsigned char> px(static_cast<std::size_t>(w) * h * 3);
  for (std::size_t i = 0; i < px.size(); i += 3) {
    px[i] = r;
    px[i + 1] = g;
    px[i + 2] = b;
  }
  return stbi_write_jpg(path.c_str(), w, h, 3, px.data(), 90) != 0;
}

// Copies `from` to `to`, cut to `bytes` bytes when that is not negative.
inline void Copy(const std::string& from, const std::string& to, long bytes = -1) {
  fs::create_directories(fs::path(to).parent_path());
  std::ifstream in(from, std::ios::binary);
  std::vector<char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes >= 0 && static_cast<std::size_t>(bytes) < data.size()) data.resize(static_cast<std::size_t>(bytes));
  std::ofstream(to, std::ios::binary).write(data.data(), static_cast<std::streamsize>(data.size()));
}

// The three data-folder fonts below root + "fonts/", as copies of a DejaVu face.
inline void DataFonts(const std::string& root) {
  Copy(kBold, root + "fonts/Antonio-Bold.ttf");
  Copy(kBold, root + "fonts/Rajdhani-Bold.ttf");
  Copy(kRegular, root + "fonts/Rajdhani-SemiBold.ttf");
}

}  // namespace loginfiles
