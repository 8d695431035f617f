// Kit model files of any content, read from memory: a kit either reads whole, with every index
// inside its vertices, or not at all; placing it keeps the indices inside the mesh.
#include <cstddef>
#include <cstdint>

#include "render/decks/DeckBuild.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  render::deck::KitMesh kit;
  kit.verts = {1};
  if (!render::deck::ReadKit(data, size, &kit)) {
    if (kit.verts.size() != 1) __builtin_trap();
    return 0;
  }
  const std::size_t n = kit.verts.size() / 11;
  if (kit.verts.size() % 11 != 0 || kit.indices.size() > size / 4) __builtin_trap();
  for (std::uint32_t i : kit.indices)
    if (i >= n) __builtin_trap();
  render::deck::DeckMesh m;
  const float grey[3] = {0.5f, 0.5f, 0.5f};
  m.quad({0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}, {0, 1, 0}, grey, 4, 0);
  m.kit(kit, 2, 3, 0, 1, 5);
  for (std::uint32_t i : m.indices)
    if (i >= m.VertexCount()) __builtin_trap();
  return 0;
}
