// Preview body files of any content: a body is either empty or holds only finite floats, parts below 7, indices
// below its vertex count and a height above 0.
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "ui/login/PreviewBody.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ui::PreviewBody b;
  const bool ok = ui::ReadPreviewBody(data, size, b);
  if (!ok) {
    if (!b.verts.empty() || !b.parts.empty() || !b.tris.empty()) __builtin_trap();
    return 0;
  }
  if (!(b.height > 0) || !std::isfinite(b.height) || b.verts.size() != 6 * b.parts.size() || b.tris.size() % 3 != 0)
    __builtin_trap();
  for (float f : b.verts)
    if (!std::isfinite(f)) __builtin_trap();
  for (std::uint8_t p : b.parts)
    if (p >= ui::kPreviewParts) __builtin_trap();
  for (std::uint16_t i : b.tris)
    if (i >= b.parts.size()) __builtin_trap();
  return 0;
}
