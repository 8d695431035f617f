// The screenshot encoder. Sanitizer builds compile it optimised and without instrumentation (see CMakeLists.txt):
// it runs on the main thread only, and instrumented it made every picture of a sanitizer test run take seconds.
#include <zlib.h>

#include <cstdlib>

#include "app/FrameEnd.h"

namespace {

// zlib's fastest level in place of the writer's own deflate: a 1280x800 picture in a fifth of the time, about as
// small. The writer frees the result with free().
unsigned char* Deflate(unsigned char* data, int len, int* outLen, int /*quality*/) {
  uLongf n = compressBound(static_cast<uLong>(len));
  auto* out = static_cast<unsigned char*>(std::malloc(n));
  if (!out) return nullptr;
  if (compress2(out, &n, data, static_cast<uLong>(len), 1) != Z_OK) {
    std::free(out);
    return nullptr;
  }
  *outLen = static_cast<int>(n);
  return out;
}

}  // namespace

#define STBIW_ZLIB_COMPRESS Deflate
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
  // One filter for every row (the left neighbour's difference) instead of trying all five on each.
  stbi_write_force_png_filter = 1;
  int len = 0;
  unsigned char* png = stbi_write_png_to_mem(rgba.data(), w * 4, w, h, 4, &len);
  stbi_flip_vertically_on_write(0);
  if (!png) return out;
  out.assign(png, png + len);
  STBIW_FREE(png);
  return out;
}

}  // namespace app
