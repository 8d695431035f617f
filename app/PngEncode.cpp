// The screenshot encoder. Sanitizer builds compile it optimised and without instrumentation (see CMakeLists.txt):
// it runs on the main thread only, and instrumented it made every picture of a sanitizer test run take seconds.
#include "app/FrameEnd.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#endif
#include <stb/stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace app {

std::vector<std::uint8_t> EncodePng(const std::vector<std::uint8_t>& rgba, int w, int h) {
  std::vector<std::uint8_t> out;
  if (w <= 0 || h <= 0 || rgba.size() < static_cast<std::size_t>(w) * h * 4) return out;
  stbi_flip_vertically_on_write(1);
  int len = 0;
  unsigned char* png = stbi_write_png_to_mem(rgba.data(), w * 4, w, h, 4, &len);
  stbi_flip_vertically_on_write(0);
  if (!png) return out;
  out.assign(png, png + len);
  STBIW_FREE(png);
  return out;
}

}  // namespace app
