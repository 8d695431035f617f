// Deck-plan hulls from plans of any content in memory (the first two bytes choose the ship class, the rest is the
// plan): a failed build writes nothing; a built hull indexes only its own vertices, holds finite numbers and
// well-formed mounts.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "render/space/HullBuild.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::uint32_t cls = static_cast<std::uint32_t>(data[0] | data[1] << 8) % 1000u;
  render::hull::B b;
  render::hull::DeckHullOut out;
  std::vector<render::HullMount> mounts;
  const bool ok = render::hull::GenDeckHullBytes(b, data + 2, size - 2, cls, &out, &mounts);
  if (!ok) {
    if (!b.verts.empty() || !b.indices.empty() || !mounts.empty() || out.length != 0) __builtin_trap();
    return 0;
  }
  if (b.verts.size() % 11 != 0 || b.indices.size() % 3 != 0 || !(out.length > 0) || !(out.tilesPerUnit > 0))
    __builtin_trap();
  const std::size_t verts = b.VertexCount();
  for (std::uint32_t i : b.indices)
    if (i >= verts) __builtin_trap();
  for (float f : b.verts)
    if (!std::isfinite(f)) __builtin_trap();
  for (const render::HullMount& m : mounts) {
    if (m.slot < 7 || m.slot > 28 || m.kind < 0 || m.kind > 3 || (m.facing != 1 && m.facing != -1)) __builtin_trap();
    if (!std::isfinite(m.pos.x) || !std::isfinite(m.pos.y) || !std::isfinite(m.pos.z)) __builtin_trap();
  }
  return 0;
}
