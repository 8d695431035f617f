// Deck plans of any content, read from memory and, when they load with a side of at most 64, the
// first level built on the recording fake device: a plan loads whole or changes nothing, and the
// build keeps every index inside its mesh.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "render/decks/DeckBuild.h"
#include "render/world/WorldView.h"
#include "tests/support/FakeDevice.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  test::FakeDevice dev;
  test::Install in(&dev);
  render::WorldView v;
  const bool ok = v.LoadDeckBytes(data, size, 1011);
  if (ok != v.deckMode) __builtin_trap();
  if (!ok) {
    if (!v.deckCells.empty() || v.deckSide != 0) __builtin_trap();
    return 0;
  }
  if (v.deckSide < 1 || v.deckSide > v.atlasWidth || v.deckSide > render::deck::kMaxSide) __builtin_trap();
  if (v.deckCells.size() != static_cast<std::size_t>(v.atlasWidth) * static_cast<std::size_t>(v.atlasHeight))
    __builtin_trap();
  if (v.deckSide > 64) return 0;
  v.BuildDeck(0);
  for (int level : {-1, 0, 1, v.deckCount})
    for (int x = -1; x <= v.deckSide; ++x) {
      const int cell = v.DeckCell(level, x, x), type = v.DeckType(level, x, x);
      if (cell < 0 || cell > 2 || type < 0 || type > 0x7fff || (cell != 0 && type == 0)) __builtin_trap();
    }
  for (std::uint32_t buf : {v.deckVbo, v.ceilVbo}) {
    const test::FakeDevice::Buffer* b = dev.BufferOf(buf);
    if (!b || b->data.size() % 44 != 0) __builtin_trap();
  }
  for (auto [vbo, ibo] : {std::pair{v.deckVbo, v.deckIbo}, std::pair{v.ceilVbo, v.ceilIbo}}) {
    const std::size_t verts = dev.BufferOf(vbo)->data.size() / 44;
    const std::vector<std::uint8_t>& idx = dev.BufferOf(ibo)->data;
    for (std::size_t i = 0; i + 4 <= idx.size(); i += 4) {
      std::uint32_t k;
      std::memcpy(&k, &idx[i], 4);
      if (k >= verts) __builtin_trap();
    }
  }
  if (!dev.errors.empty()) __builtin_trap();
  return 0;
}
