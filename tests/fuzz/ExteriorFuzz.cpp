// Building exteriors from deck plans of any content: a plan either builds boxes that lie inside
// the plan's square and are positive in size, or leaves the shape untouched.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "render/world/WorldBuildings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  render::WorldView::BldShape s;
  const int type = size > 12 ? 414 + data[12] : 414;
  if (!render::ExteriorFromPlan(data, size, type, s)) {
    if (s.size != 0 || !s.walls.empty() || !s.roofs.empty() || !s.windows.empty()) __builtin_trap();
    return 0;
  }
  if (s.size < 1 || s.size > 160 || !(s.height >= 3.4f && s.height <= 23.01f)) __builtin_trap();
  const float half = static_cast<float>(s.size) / 2 + 0.04f;
  for (const auto* list : {&s.walls, &s.roofs, &s.windows})
    for (const render::WorldView::Box& b : *list) {
      if (!(b.sx > 0 && b.sz > 0 && b.sy > 0)) __builtin_trap();
      if (std::fabs(b.x) + b.sx / 2 > half || std::fabs(b.z) + b.sz / 2 > half) __builtin_trap();
    }
  // Walls and roofs never overlap themselves: their areas add up to at most the square.
  float wall = 0, roof = 0;
  for (const auto& b : s.walls) wall += b.sx * b.sz;
  for (const auto& b : s.roofs) roof += b.sx * b.sz;
  const float n2 = static_cast<float>(s.size) * static_cast<float>(s.size);
  if (wall > n2 + 0.5f || roof > n2 + 0.5f || wall > roof + 0.5f) __builtin_trap();
  return 0;
}
