// Ground map files of any content, read from memory: the map either loads whole or leaves no
// arrays behind, and nothing is allocated beyond what the input holds.
#include <cstddef>
#include <cstdint>
#include <string>

#include "render/world/WorldFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  render::GroundMap map;
  const render::MapRead r = render::ReadGroundMap(data, size, map);
  if (r == render::MapRead::kOk) {
    const std::uint64_t n = std::uint64_t{map.w} * map.h;
    if (map.w == 0 || map.h == 0 || map.w > render::kMaxMapSide || map.h > render::kMaxMapSide) __builtin_trap();
    if (map.heights.size() != n || map.tiles.size() != n || size < render::GroundMapBytes(map.w, map.h))
      __builtin_trap();
  } else if (!map.heights.empty() || !map.tiles.empty()) {
    __builtin_trap();
  }
  if (render::ReadMapObjects(data, size).size() != size / 8) __builtin_trap();
  std::uint32_t id = 0;
  render::MapNumber(std::string(reinterpret_cast<const char*>(data), size), &id);
  render::ReadGroundSets(std::string(reinterpret_cast<const char*>(data), size));
  return 0;
}
