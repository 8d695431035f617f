/*
 * Writes a synthetic RGB picture to a given path, colouring each pixel from its own position, and
 * turns a failed write into a fatal gtest failure.
 */
#pragma once
// The icon atlas picture: 256 x 304 pixels, 16 x 19 cells of 16 pixels.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>

namespace paneltest {

inline void WriteAtlas(const std::string& path) {
  const int w = 256, h = 304;
  std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * h * 3);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      std::uint8_t* p = &px[(static_cast<std::size_t>(y) * w + x) * 3];
      p[0] = static_cast<std::uint8_t>(x);
      p[1] = static_cast<std::uint8_t>(y);
      // The last cell gives (15 + 18) * 8 = 264, which the cast wraps to 8.
      p[2] = static_cast<std::uint8_t>((x / 16 + y / 16) * 8);
    }
  ASSERT_NE(stbi_write_png(path.c_str(), w, h, 3, px.data(), w * 3), 0) << path;
}

}  // namespace paneltest
