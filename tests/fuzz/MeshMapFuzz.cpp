// Object model maps ("mesh_map.txt") of any content.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "render/world/WorldFiles.h"

// Parses the input as one text and traps if the map ends up with more entries than the input has
// bytes.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::map<std::uint32_t, std::uint32_t> m;
  render::ReadMeshMap(std::string(reinterpret_cast<const char*>(data), size), m);
  if (m.size() > size) __builtin_trap();
  return 0;
}
