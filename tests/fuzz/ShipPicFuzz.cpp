// Ship pictures from any bytes: the first byte picks the view, the text up to the first NUL is the hull table and
// the bytes after it the model file. No crash, no read out of bounds, no more pairs than pairs of digit runs, and
// a picture is exactly 160 x 160 pixels, each uncovered (200, 200, 200, 0) or an opaque grey of 110 to 255.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "ui/panels/ShipPic.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const int view = static_cast<int>(static_cast<std::int8_t>(data[0]));
  const std::uint8_t* rest = data + 1;
  const std::size_t restSize = size - 1;
  const void* nul = std::memchr(rest, 0, restSize);
  const std::size_t textSize = nul ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(nul) - rest) : restSize;

  const std::string text(reinterpret_cast<const char*>(rest), textSize);
  std::map<std::uint32_t, std::uint32_t> hull;
  ui::ReadHulls(text, hull);
  std::size_t runs = 0;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (std::isdigit(static_cast<unsigned char>(text[i])) &&
        (i == 0 || !std::isdigit(static_cast<unsigned char>(text[i - 1]))))
      ++runs;
  if (hull.size() > runs / 2) __builtin_trap();

  // The model bytes in a buffer of their own size, so that a read past them is caught.
  const std::size_t at = nul ? textSize + 1 : restSize;
  const std::vector<std::uint8_t> model(rest + at, rest + restSize);
  std::vector<std::uint8_t> rgba;
  if (!ui::ShipPixels(model.data(), model.size(), view, rgba)) {
    if (!rgba.empty()) __builtin_trap();
    return 0;
  }
  if (rgba.size() != static_cast<std::size_t>(ui::kShipPicSize) * ui::kShipPicSize * 4) __builtin_trap();
  for (std::size_t i = 0; i < rgba.size(); i += 4) {
    const std::uint8_t r = rgba[i], g = rgba[i + 1], b = rgba[i + 2], a = rgba[i + 3];
    if (r != g || g != b) __builtin_trap();
    if (a == 0 ? r != 200 : (a != 255 || r < 110)) __builtin_trap();
  }
  return 0;
}
